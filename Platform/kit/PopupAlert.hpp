#pragma once

#include "Platform/ui/ModalAlert.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Label;

// How the panel comes in; numbered as the app's values (1 slides in from the top).
enum class PopupTransitionStyle { slideFromBottom = 0, slideFromTop = 1, fade = 2, bounce = 3, dropDown = 4 };

enum class PopupButtonType { defaultType = 0, destructive = 1, cancel = 2 };

/// An alert with a title, a message and buttons that each carry their own handler. A
/// pressed button first dismisses the alert (animated) and then runs its handler, so a
/// handler may show another alert or replace the whole screen. Several may be open at
/// once. Shown alerts are registered on the application like the system alerts, so the
/// UI driver presses their buttons by title and the window renderer draws them.
class PopupAlert : public ModalAlert {
 public:
  static constexpr double kWidth = 280;
  static constexpr double kAnimationDuration = 0.3;

  using Handler = std::function<void(PopupAlert& alert)>;

  static std::shared_ptr<PopupAlert> create(std::string title, std::string message);

  static constexpr base::ClassInfo kClass{"PopupAlert", &ModalAlert::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  PopupTransitionStyle transitionStyle() const { return transition_; }
  void setTransitionStyle(PopupTransitionStyle style) { transition_ = style; }

  // Appends a button; answers its index. The handler may be empty (the button only
  // dismisses). Buttons added while shown appear the next time the alert shows.
  long addButtonWithTitle(std::string title, PopupButtonType type, Handler handler);
  // defaultType for an index out of range.
  PopupButtonType buttonTypeAtIndex(long index) const;

  // Shows the alert animated with its transition; a shown alert stays as it is.
  void show();
  // Takes the alert off the screen without running a handler; nothing when not shown.
  void dismissAnimated(bool animated);
  // Whether the last dismissal was animated.
  bool lastDismissAnimated() const { return lastDismissAnimated_; }

 protected:
  PopupAlert();
  void buildPanel() override;
  void notifyClicked(long index) override;

 private:
  // Which buttons share a row: two buttons sit side by side, more are stacked.
  bool sideBySide() const { return numberOfButtons() == 2; }

  std::string message_;
  PopupTransitionStyle transition_ = PopupTransitionStyle::slideFromBottom;
  std::vector<PopupButtonType> types_;
  std::vector<Handler> handlers_;
  bool lastDismissAnimated_ = false;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
};

}  // namespace ui
