/*
 * Plays a person's taps, swipes, drags and typing on a view tree and reports each outcome as a
 * status. Gestures aimed at a view's centre go through press, which lays out the tree, hit-tests
 * that point and then runs the gesture on the dispatcher; tapAt and drag use the dispatcher
 * directly. Typing goes to the text field or text view that holds the focus. Delivered input is
 * followed by settle, so the next step sees its effects.
 */
#include "Platform/ui/Driver.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/KeyboardPanel.hpp"
#include "Platform/ui/ModalAlert.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextInput.hpp"
#include "Platform/ui/TextView.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewQuery.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ui {

namespace {

std::string number(double v) {
  return fmt::format("{:g}", v);
}

std::string frameText(const Rect& r) {
  return fmt::format("({}, {}, {}, {})", number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

base::Error failure(int code, std::string text) {
  return base::Error{code, std::move(text)};
}

// The focus holder when it takes typing; both null otherwise.
struct Focus {
  std::shared_ptr<TextField> field;
  std::shared_ptr<TextView> textView;
  explicit operator bool() const { return field || textView; }
  // Call this, backspace and text only on a Focus that tested true: with both pointers null they
  // would dereference a null textView.
  bool insert(const std::string& key) const { return field ? field->insertText(key) : textView->insertText(key); }
  bool backspace() const { return field ? field->deleteBackward() : textView->deleteBackward(); }
  const std::string& text() const { return field ? field->text() : textView->text(); }
};

Focus focus() {
  auto responder = Keyboard::firstResponder();
  return Focus{std::dynamic_pointer_cast<TextField>(responder), std::dynamic_pointer_cast<TextView>(responder)};
}

}  // namespace

// The dispatcher is built from the member because the parameter has already been moved from; this
// needs root_ to be declared before dispatcher_ in the class.
Driver::Driver(std::shared_ptr<View> root) : root_(std::move(root)), dispatcher_(root_) {}

void Driver::settle() {
  if (settle_) {
    settle_();
  } else {
    base::RunLoop::main().runUntilIdle();
  }
}

base::Status Driver::press(const std::shared_ptr<View>& view, const std::function<void(Point)>& gesture) {
  if (!view) { return failure(kNoSuchElement, "no view to touch"); }
  if (!root_ || (view != root_ && !view->isDescendantOfView(root_.get()))) {
    return failure(kNoSuchElement, view->className() + " is not in the tree on screen");
  }
  // Pending layout could still move the view, so it runs before the centre is worked out.
  root_->layoutIfNeeded();
  Rect b = view->bounds();
  Point centre = view->convertPointToView(Point{b.midX(), b.midY()}, root_.get());
  Event probe;
  auto hit = root_->hitTest(centre, &probe);
  // Frames as a script finds them: in screen points, not in the superview's coordinates.
  const std::string where = view->className() + " at " + frameText(ViewQuery::frameOnScreen(*view));
  if (!hit) {
    return failure(kNotInteractable,
                   where + " takes no touch at its centre (hidden, disabled, outside its parent or not interactive)");
  }
  if (!ViewQuery::isShown(*view)) { return failure(kNotInteractable, where + " is hidden"); }
  // A view that takes no touches itself (a label in a cell) is tapped by touching what
  // holds it, as a finger on it would. Judged before the touch: the gesture may take
  // either view out of the tree.
  bool fallsThrough = false;
  // Walks from the view up to the hit ancestor. For a label with interaction off in a cell, the
  // hit is the cell and the label's flag makes this a valid tap. If every view on the way accepts
  // touches, the ancestor counts as covering the view.
  if (view->isDescendantOfView(hit.get())) {
    for (auto v = view; v && v != hit; v = v->superview()) {
      if (!v->isUserInteractionEnabled()) { fallsThrough = true; }
    }
  }
  // A hit on one of the view's own descendants counts as landing on the view.
  bool covered = !fallsThrough && hit != view && !hit->isDescendantOfView(view.get());
  std::string coveredBy = covered ? hit->className() + " at " + frameText(ViewQuery::frameOnScreen(*hit)) : "";
  gesture(centre);  // delivered even when covered: the finger lands where it lands
  settle();
  // The gesture has already run by now, so this failure does not mean that nothing happened on
  // screen.
  if (covered) { return failure(kNotInteractable, "the finger landed on " + coveredBy + ", which covers " + where); }
  return base::Ok{};
}

base::Status Driver::tap(const std::shared_ptr<View>& view) {
  return press(view, [this](Point p) {
    if (dispatcher_.touchDown(p)) { dispatcher_.touchUp(p); }
  });
}

base::Status Driver::tapAt(Point point) {
  if (!dispatcher_.touchDown(point)) {
    return failure(kNotInteractable,
                   fmt::format("nothing takes a touch at ({}, {})", number(point.x), number(point.y)));
  }
  dispatcher_.touchUp(point);
  settle();
  return base::Ok{};
}

void Driver::touchUp(Point point) {
  dispatcher_.touchUp(point);
  settle();
}

base::Status Driver::longPress(const std::shared_ptr<View>& view, double seconds) {
  return press(view, [this, seconds](Point p) {
    if (!dispatcher_.touchDown(p)) { return; }
    // When hold_ is set it does the waiting; otherwise the main loop's time is moved on while the
    // finger is still down, so the hold passes before the lift.
    if (hold_) {
      hold_(seconds);
    } else {
      base::RunLoop::main().fastForwardBy(seconds);
    }
    dispatcher_.touchUp(p);
  });
}

base::Status Driver::swipe(const std::shared_ptr<View>& view, unsigned direction, double distance) {
  return press(view, [this, direction, distance](Point p) {
    // The directions are bits and the two axes are independent: right with down and a distance of
    // 100 moves 100 on both. Left is tested after right and up after down, so the later one wins
    // when opposites are combined.
    double dx = 0, dy = 0;
    if (direction & SwipeGestureRecognizer::kDirectionRight) { dx = distance; }
    if (direction & SwipeGestureRecognizer::kDirectionLeft) { dx = -distance; }
    if (direction & SwipeGestureRecognizer::kDirectionDown) { dy = distance; }
    if (direction & SwipeGestureRecognizer::kDirectionUp) { dy = -distance; }
    if (!dispatcher_.touchDown(p)) { return; }
    constexpr int kSteps = 5;
    for (int i = 1; i <= kSteps; ++i) { dispatcher_.touchMove(Point{p.x + dx * i / kSteps, p.y + dy * i / kSteps}); }
    // The finger rests before it lifts: on a real clock the steps come microseconds apart,
    // and their speed would fling the content an unforeseeable way past the distance.
    dispatcher_.touchMove(Point{p.x + dx, p.y + dy});
    dispatcher_.touchUp(Point{p.x + dx, p.y + dy});
  });
}

base::Status Driver::drag(const std::shared_ptr<View>& view, Point from, Point to, int steps) {
  if (!view || !root_) { return failure(kNoSuchElement, "no view to drag"); }
  // Both ends are given in the view's coordinates and converted before the touch, since the moves
  // may scroll the view and shift what those coordinates mean on screen.
  Point start = view->convertPointToView(from, root_.get());
  Point end = view->convertPointToView(to, root_.get());
  if (!dispatcher_.touchDown(start)) {
    return failure(kNotInteractable,
                   fmt::format("nothing takes a touch at ({}, {})", number(start.x), number(start.y)));
  }
  // Zero or negative steps become one move straight to the end, which also keeps the division
  // below from dividing by zero.
  steps = std::max(1, steps);
  // From x 10 to x 50 in 4 steps the finger visits 20, 30, 40 and 50; the last move is at the end
  // point, where the finger then lifts.
  for (int i = 1; i <= steps; ++i) {
    dispatcher_.touchMove(Point{start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps});
  }
  dispatcher_.touchUp(end);
  settle();
  return base::Ok{};
}

base::Status Driver::type(std::string_view text) {
  if (!focus()) { return failure(kNoSuchElement, "no text field or text view has the focus"); }
  const auto keys = keystrokes(text);
  for (size_t i = 0; i < keys.size(); ++i) {
    // A return may have ended the editing (the keyboard went with it) or moved the focus
    // on: what follows goes where a person's next keystroke would, or nowhere.
    auto target = focus();
    if (!target) {
      std::string rest;
      // Starts at the key that found no focus: if the return in "ab", return, "cd" ends the
      // editing, the message quotes "cd".
      for (size_t j = i; j < keys.size(); ++j) { rest += keys[j]; }
      return failure(kNotInteractable, fmt::format("the editing ended before \"{}\" was typed", rest));
    }
    // The result of insert is not looked at, so Ok means that the keys were delivered, not that
    // the text changed.
    target.insert(keys[i]);
    settle();
  }
  return base::Ok{};
}

base::Status Driver::pressKeyAt(Point point) {
  if (!KeyboardPanel::takesTouchAt(point)) {
    return failure(kNotInteractable,
                   fmt::format("the keyboard takes no touch at ({}, {})", number(point.x), number(point.y)));
  }
  const Rect frame = Keyboard::frame();
  // The panel works in its own coordinates: with the keyboard's top at 352, a touch at y 400 is
  // passed on as 48.
  const auto press = KeyboardPanel::shared().pressAt(Point{point.x - frame.x(), point.y - frame.y()});
  // A character key takes the same path as type, so it fails in the same way when nothing holds
  // the focus.
  if (press.type) { return type(*press.type); }
  if (press.deleteBackward) { return deleteBackward(); }
  settle();  // shift or the page key: only the keys changed
  return base::Ok{};
}

base::Status Driver::deleteBackward(int count) {
  // The target is looked up once, so all the deletions go to the same view even if the focus moves
  // on between them, unlike in type. A count of zero or less deletes nothing and still gives Ok.
  auto target = focus();
  if (!target) { return failure(kNoSuchElement, "no text field or text view has the focus"); }
  for (int i = 0; i < count; ++i) {
    target.backspace();
    settle();
  }
  return base::Ok{};
}

// The limit is the text's length in UTF-16 units, and the text is read again on each pass. If one
// backspace removes a two-unit emoji, the loop ends early on the empty text. Ok is returned even
// if some text remains.
base::Status Driver::clear() {
  auto target = focus();
  if (!target) { return failure(kNoSuchElement, "no text field or text view has the focus"); }
  // Bounded: a delegate that refuses the change must not keep us here.
  for (size_t left = base::utf16Length(target.text()); left > 0 && !target.text().empty(); --left) {
    target.backspace();
    settle();
  }
  return base::Ok{};
}

base::Status Driver::pressAlertButton(std::string_view title) {
  auto shown = Application::sharedApplication()->alerts();
  // Goes from the back of the list, so when two alerts have a button with this title, the later
  // one in the list gets the tap.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    auto& alert = *it;
    long index = alert->indexOfButtonWithTitle(title);
    if (index == ModalAlert::kNoButton) { continue; }
    auto& buttons = alert->buttonViews();
    // The index comes from the titles, so it is checked against the list of views before it is
    // used there.
    if (static_cast<size_t>(index) >= buttons.size()) {
      return failure(kNotInteractable, "the alert's buttons are not built");
    }
    auto button = buttons[static_cast<size_t>(index)];
    if (!button->isEnabled()) { return failure(kNotInteractable, fmt::format("button \"{}\" is disabled", title)); }
    // The button's frame is read next, so the layout has to be up to date first.
    alert->layoutIfNeeded();
    // Tap the button where it is on the panel (the panel is its own root).
    Rect frame = button->frame();
    Point centre{frame.midX(), frame.midY()};
    // The member dispatcher is bound to root_, so the alert gets one of its own for this tap.
    TouchDispatcher dispatcher(alert);
    if (!dispatcher.touchDown(centre)) {
      return failure(kNotInteractable, fmt::format("nothing takes a touch at button \"{}\"", title));
    }
    dispatcher.touchUp(centre);
    settle();
    return base::Ok{};
  }
  // Lists what could have been pressed: an alert titled "Delete?" adds its class name, that title,
  // and then its buttons, such as "Cancel" "OK", in one pair of brackets.
  std::string onScreen;
  for (auto& alert : shown) {
    onScreen += fmt::format(" [{} \"{}\":", alert->className(), alert->title());
    for (auto& t : alert->buttonTitles()) { onScreen += fmt::format(" \"{}\"", t); }
    onScreen += "]";
  }
  return failure(kNoSuchElement, fmt::format("no alert or sheet has a button \"{}\"; on screen:{}", title,
                                             onScreen.empty() ? " nothing" : onScreen));
}

}  // namespace ui
