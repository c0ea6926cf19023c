#pragma once

#include "Platform/ui/Geometry.hpp"

#include <memory>
#include <string_view>

namespace ui {

class Responder;

/// The simulated on-screen keyboard and the input focus it follows. There is one
/// focus for the process. When a responder that shows the keyboard gets the focus and
/// no keyboard is up, the keyboard posts will-show, will-change-frame and did-show
/// (after the responder reported its editing began); moving the focus between such
/// responders posts nothing; when the last one gives it up the keyboard posts
/// will-hide and will-change-frame before the responder reports its editing ended, and
/// did-hide after. All of it happens inside the call that moved the focus; the
/// keyboard is 216 points high and as wide as the screen.
class Keyboard {
 public:
  static constexpr std::string_view kWillShowNotification = "UIKeyboardWillShowNotification";
  static constexpr std::string_view kDidShowNotification = "UIKeyboardDidShowNotification";
  static constexpr std::string_view kWillHideNotification = "UIKeyboardWillHideNotification";
  static constexpr std::string_view kDidHideNotification = "UIKeyboardDidHideNotification";
  static constexpr std::string_view kWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
  // User-info keys: frames are rect values (GeometryValue.hpp) in screen coordinates.
  static constexpr std::string_view kFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
  static constexpr std::string_view kFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
  static constexpr std::string_view kAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
  static constexpr std::string_view kAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;
  static constexpr int kAnimationCurve = 7;  // the keyboard's own curve number

  Keyboard() = delete;

  // The responder holding the focus, or null.
  static std::shared_ptr<Responder> firstResponder();
  static bool isVisible();
  // Where the keyboard is: on screen when visible, just below the screen otherwise.
  static Rect frame();

  // The screen the keyboard sits on (320 × 568 points unless set).
  static void setScreenSize(Size size);
  static Size screenSize();

  // Takes the focus away from whoever holds it. Unless `forced`, the holder may refuse
  // (canResignFirstResponder); true when no one holds the focus afterwards.
  static bool resignFocus(bool forced);

  // Forgets the focus and the keyboard without any notification (between tests).
  static void resetForTesting();

 private:
  friend class Responder;
  // Moves the focus to `target` (null: nobody); see the class comment for the order.
  static bool moveFocus(Responder* target, bool forced);
};

}  // namespace ui
