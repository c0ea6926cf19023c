#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/TouchDispatcher.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace ui {

class View;

/// Acts on a view tree as a person would: taps views with a finger (hit testing the
/// centre, so a view that is covered, hidden or outside its parent cannot be tapped),
/// long-presses, swipes and drags, types into whatever holds the focus one keystroke at
/// a time and presses alert and sheet buttons by title. After each action it settles:
/// by default the main run loop runs what is due now (the end-of-turn layout included),
/// as the app's loop would. Screen tests, the automation channel and the window host
/// share it. Failures say why, in words for people, with frames in screen points.
class Driver {
 public:
  // The error codes of the failures.
  static constexpr int kNoSuchElement = 1;    // nothing to act on (no view, no focus, no button)
  static constexpr int kNotInteractable = 2;  // there, but hidden, covered or disabled

  explicit Driver(std::shared_ptr<View> root);

  const std::shared_ptr<View>& root() const { return root_; }
  // What runs after each action (the main run loop's due tasks unless set).
  void setSettle(std::function<void()> settle) { settle_ = std::move(settle); }
  // How a long press holds the finger down for `seconds` (the mock clock moves on
  // unless set: a real-time host waits on its loop instead).
  void setHold(std::function<void(double seconds)> hold) { hold_ = std::move(hold); }

  base::Status tap(const std::shared_ptr<View>& view);
  // A tap at a point of the root's coordinates; fails when nothing takes it.
  base::Status tapAt(Point point);
  base::Status longPress(const std::shared_ptr<View>& view, double seconds = 0.6);
  // Moves the finger from the centre by `distance` points in a SwipeGestureRecognizer
  // direction, in five steps.
  base::Status swipe(const std::shared_ptr<View>& view, unsigned direction, double distance = 120);
  // Down at `from`, moves in `steps` equal steps to `to`, up; points in the view's
  // coordinates.
  base::Status drag(const std::shared_ptr<View>& view, Point from, Point to, int steps = 5);

  // The finger, one phase at a time, in the root's coordinates (the window host).
  bool touchDown(Point point) { return dispatcher_.touchDown(point); }
  void touchMove(Point point) { dispatcher_.touchMove(point); }
  void touchUp(Point point);
  bool isTouching() const { return dispatcher_.isTouching(); }

  // Typing into the focus holder (a text field or text view): one keystroke per
  // character, "\n" being the return key. Each keystroke goes where the focus is when it
  // is struck, so a return that ends the editing ends the typing: the rest is not typed
  // and the call fails saying so. Fails when nothing editable has the focus.
  base::Status type(std::string_view text);
  base::Status deleteBackward(int count = 1);
  // Empties the focus holder's text, one backward delete per character.
  base::Status clear();

  // A finger on the drawn keyboard at a point of the screen: presses the key there (shift
  // and the page key change the keys) and types what it types into the focus holder.
  // Fails when the keyboard takes no touch there (KeyboardPanel::takesTouchAt).
  base::Status pressKeyAt(Point point);

  // Taps the button with that title on the newest alert or sheet that has one; fails
  // (and says what is on screen) when none has it or the button is disabled.
  base::Status pressAlertButton(std::string_view title);

 private:
  base::Status press(const std::shared_ptr<View>& view, const std::function<void(Point)>& gesture);
  void settle();

  std::shared_ptr<View> root_;
  TouchDispatcher dispatcher_;
  std::function<void()> settle_;
  std::function<void(double)> hold_;
};

}  // namespace ui
