#pragma once

#include "Platform/base/Object.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Touch.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

enum class GestureState { possible = 0, began = 1, changed = 2, ended = 3, cancelled = 4, failed = 5 };
// A discrete gesture (tap, swipe) goes straight from possible to recognized.
inline constexpr GestureState kGestureRecognized = GestureState::ended;

/// Optional answers a recogniser asks of its delegate; the defaults let it work alone.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // Asked when the recogniser is about to leave the possible state; false fails it.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    (void)recognizer;
    return true;
  }
  // Asked when a touch goes down, before the recogniser sees it; false keeps the whole
  // touch away from it.
  virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
    (void)recognizer;
    (void)touch;
    return true;
  }
  // True lets both recognise the same touch.
  virtual bool shouldRecognizeSimultaneously(GestureRecognizer& recognizer, GestureRecognizer& other) {
    (void)recognizer;
    (void)other;
    return false;
  }
};

/// Turns the touches of its view (and the view's subviews) into a gesture and sends its
/// target-actions: continuous gestures on began, changed, ended and cancelled, discrete
/// ones once when recognised. Recognisers see a touch before the view does; once one
/// recognises, the others on the same touch fail and (cancelsTouchesInView) the view
/// gets touchesCancelled instead of the rest of the touch. After the touch the state
/// goes back to possible.
class GestureRecognizer : public base::Object {
 public:
  ~GestureRecognizer() override;
  static constexpr base::ClassInfo kClass{"GestureRecognizer", &base::Object::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Target-actions (see Action.hpp); the sender is this recogniser.
  void addTarget(TargetAction pair);
  template <class T, class Method>
  void addTarget(const std::shared_ptr<T>& target, std::string action, Method method) {
    addTarget(makeTargetAction(target, std::move(action), method));
  }
  void addTarget(const std::shared_ptr<base::Object>& target, std::string action) {
    addTarget(makeTargetAction(target, std::move(action)));
  }
  // A null target removes the action for every target; an empty action every action.
  void removeTarget(const void* target, std::string_view action);
  const std::vector<TargetAction>& targetActions() const { return targets_; }

  std::shared_ptr<View> view() const { return view_.lock(); }
  GestureState state() const { return state_; }
  bool isEnabled() const { return enabled_; }
  // Disabling a recogniser in the middle of a gesture cancels it.
  void setEnabled(bool enabled);
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

  // Where the touch is now, in `view`'s coordinates (null: the window's).
  Point locationInView(const View* view) const;
  size_t numberOfTouches() const { return touching_ ? 1 : 0; }

  // Input, from the touch dispatcher. Subclasses override and call setState.
  virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);
  // Back to possible, forgetting the touch; subclasses drop their tracking.
  virtual void reset();

  // The dispatcher's arbiter: asked before the recogniser begins or recognises, it
  // answers whether it may (another may already have won) and fails the others.
  void setArbiterForDispatch(std::function<bool(GestureRecognizer&)> arbiter) { arbiter_ = std::move(arbiter); }
  // Fails a recogniser that lost to another, without actions.
  void failForDispatch();

 protected:
  GestureRecognizer() = default;
  // Moves to `state`, asking the delegate and the arbiter when leaving possible, and
  // sends the actions that state calls for.
  void setState(GestureState state);
  void sendActions();
  const Touch& currentTouch() const { return touch_; }

 private:
  friend class View;

  std::weak_ptr<View> view_;
  std::vector<TargetAction> targets_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::function<bool(GestureRecognizer&)> arbiter_;
  GestureState state_ = GestureState::possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool touching_ = false;
  Touch touch_;
};

}  // namespace ui
