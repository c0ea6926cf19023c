#pragma once

#include "Platform/ui/Action.hpp"
#include "Platform/ui/View.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Control events, bit values as the original's.
struct ControlEvent {
  static constexpr unsigned kTouchDown = 1u << 0;
  static constexpr unsigned kTouchDownRepeat = 1u << 1;
  static constexpr unsigned kTouchDragInside = 1u << 2;
  static constexpr unsigned kTouchDragOutside = 1u << 3;
  static constexpr unsigned kTouchDragEnter = 1u << 4;
  static constexpr unsigned kTouchDragExit = 1u << 5;
  static constexpr unsigned kTouchUpInside = 1u << 6;
  static constexpr unsigned kTouchUpOutside = 1u << 7;
  static constexpr unsigned kTouchCancel = 1u << 8;
  static constexpr unsigned kValueChanged = 1u << 12;
  static constexpr unsigned kEditingDidBegin = 1u << 16;
  static constexpr unsigned kEditingChanged = 1u << 17;
  static constexpr unsigned kEditingDidEnd = 1u << 18;
  static constexpr unsigned kEditingDidEndOnExit = 1u << 19;
  static constexpr unsigned kAllTouchEvents = 0x00000FFFu;
  static constexpr unsigned kAllEditingEvents = 0x000F0000u;
  static constexpr unsigned kAllEvents = 0xFFFFFFFFu;
};

// Control states, bit values as the original's; states combine (selected | highlighted).
struct ControlState {
  static constexpr unsigned kNormal = 0;
  static constexpr unsigned kHighlighted = 1u << 0;
  static constexpr unsigned kDisabled = 1u << 1;
  static constexpr unsigned kSelected = 1u << 2;
};

enum class ContentHorizontalAlignment { center = 0, left = 1, right = 2, fill = 3 };
enum class ContentVerticalAlignment { center = 0, top = 1, bottom = 2, fill = 3 };

/// A view that turns touches into control events and sends them to its target-actions:
/// touch-down when a finger lands, drag-enter/exit as it crosses the edge (with the
/// system's 70-point allowance around the bounds), touch-up-inside or -outside when it
/// lifts, touch-cancel when a gesture recogniser takes the touch. It is highlighted
/// while the finger is on it. A disabled control takes no touches at all: they go to
/// the view behind it.
class Control : public View {
 public:
  static constexpr double kTouchAllowance = 70;

  static std::shared_ptr<Control> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"Control", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  // The combination of ControlState bits that applies now.
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
  ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment);

  // Target-actions for a set of events (see Action.hpp); the sender is this control.
  // Pairs run in the order they were added.
  void addTarget(TargetAction pair, unsigned events);
  template <class T, class Method>
  void addTarget(const std::shared_ptr<T>& target, std::string action, Method method, unsigned events) {
    addTarget(makeTargetAction(target, std::move(action), method), events);
  }
  void addTarget(const std::shared_ptr<base::Object>& target, std::string action, unsigned events) {
    addTarget(makeTargetAction(target, std::move(action)), events);
  }
  // A null target matches every target, an empty action every action; the events are
  // taken off the matching pairs, and pairs left without events go.
  void removeTarget(const void* target, std::string_view action, unsigned events);
  // Action names registered for the target and any of the events.
  std::vector<std::string> actionsForTarget(const void* target, unsigned events) const;
  unsigned allControlEvents() const;
  struct Registration {
    TargetAction pair;
    unsigned events = 0;
  };
  const std::vector<Registration>& targetActions() const { return registrations_; }

  // Runs the pairs registered for any of `events`, as if the events happened.
  void sendActionsForControlEvents(unsigned events);
  // Runs one pair with this control as the sender; override to watch or divert them.
  virtual void sendAction(const TargetAction& pair);

  // Tracking, as subclasses see it. beginTracking answering false stops the control
  // from following this touch (it still gets touch-down).
  virtual bool beginTrackingWithTouch(const Touch& touch, const Event& event);
  virtual bool continueTrackingWithTouch(const Touch& touch, const Event& event);
  virtual void endTrackingWithTouch(const Touch& touch, const Event& event);
  virtual void cancelTrackingWithEvent(const Event* event);

  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

  std::shared_ptr<View> hitTest(Point point, const Event* event) override;
  bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;

 protected:
  explicit Control(const Rect& frame);
  // Called when enabled, selected or highlighted changed.
  virtual void stateDidChange() {}

 private:
  bool inside(const Touch& touch) const;

  std::vector<Registration> registrations_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::center;
  ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::center;
};

}  // namespace ui
