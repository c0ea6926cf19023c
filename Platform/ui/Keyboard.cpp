/*
 * Keeps one process-wide record of the input focus and turns each change of it into responder
 * callbacks and keyboard notifications. Focus moves go through moveFocus, which settles every
 * refusal first, then changes the record and calls out. Those callbacks run inside the move and
 * may move the focus themselves, so a generation counter tells the outer move that it was
 * overtaken. The record holds its responder weakly, so visibility is checked against the
 * responder's lifetime whenever it is asked for.
 */
#include "Platform/ui/Keyboard.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/GeometryValue.hpp"
#include "Platform/ui/Responder.hpp"

#include <cstdint>
#include <string>

namespace ui {

namespace {

struct FocusState {
  std::weak_ptr<Responder> first;
  bool visible = false;
  std::uint64_t generation = 0;  // bumped by every focus move, to notice moves made from callbacks
  Size screen{320, 568};
};

FocusState& state() {
  static FocusState* s = new FocusState;  // process-wide, never destroyed
  base::registerResetForTesting("ui::Keyboard", &Keyboard::resetForTesting);
  return *s;
}

// On the default 320 × 568 screen this is y = 568 - 216 = 352; the hidden frame has the same size
// at y = 568.
Rect shownFrame() {
  Size screen = state().screen;
  return {0, screen.height - Keyboard::kHeight, screen.width, Keyboard::kHeight};
}

Rect hiddenFrame() {
  Size screen = state().screen;
  return {0, screen.height, screen.width, Keyboard::kHeight};
}

void post(std::string_view name, const Rect& begin, const Rect& end) {
  base::Value info = base::Value::dictionary({
      {std::string(Keyboard::kFrameBeginUserInfoKey), valueWithRect(begin)},
      {std::string(Keyboard::kFrameEndUserInfoKey), valueWithRect(end)},
      {std::string(Keyboard::kAnimationDurationUserInfoKey), Keyboard::kAnimationDuration},
      {std::string(Keyboard::kAnimationCurveUserInfoKey), Keyboard::kAnimationCurve},
  });
  base::NotificationCenter::defaultCenter().postNotificationName(std::string(name), {}, info);
}

}  // namespace

std::shared_ptr<Responder> Keyboard::firstResponder() {
  return state().first.lock();
}

bool Keyboard::isVisible() {
  // A focus holder that went away without resigning (a test's screen torn down) takes
  // the keyboard with it.
  auto& s = state();
  // This drop posts no hide notifications. The next responder that shows the keyboard then finds
  // it down and posts the full show sequence.
  if (s.visible && s.first.expired()) { s.visible = false; }
  return s.visible;
}

Rect Keyboard::frame() {
  return isVisible() ? shownFrame() : hiddenFrame();
}

void Keyboard::setScreenSize(Size size) {
  state().screen = size;
}

Size Keyboard::screenSize() {
  return state().screen;
}

bool Keyboard::resignFocus(bool forced) {
  return moveFocus(nullptr, forced);
}

void Keyboard::resetForTesting() {
  auto& s = state();
  s.first.reset();
  s.visible = false;
  // Makes a moveFocus still on the stack stop at its next generation check.
  ++s.generation;
}

bool Keyboard::moveFocus(Responder* target, bool forced) {
  base::assertMainThread();
  auto& s = state();
  bool wasUp = isVisible();
  auto current = s.first.lock();
  // Also covers null to null: resigning when nobody holds the focus succeeds without callbacks.
  if (target == current.get()) { return true; }
  std::shared_ptr<Responder> next;
  if (target) {
    // The record needs a shared owner to point at weakly, so a target without one is refused. Both
    // refusals come before any state changes, leaving the old focus intact.
    next = base::weakSelf(target).lock();
    if (!next || !next->canBecomeFirstResponder()) { return false; }
  }
  // `forced` overrides only the holder's refusal, not that of the target above.
  if (current && !forced && !current->canResignFirstResponder()) { return false; }

  bool willBeUp = next && next->showsKeyboard();
  std::uint64_t generation = ++s.generation;
  bool hiding = wasUp && !willBeUp;
  if (current) {
    // Cleared before the calls below, so hide observers and the resigning responder already see no
    // first responder.
    s.first.reset();
    if (hiding) {
      s.visible = false;
      post(kWillHideNotification, shownFrame(), hiddenFrame());
      post(kWillChangeFrameNotification, shownFrame(), hiddenFrame());
    }
    current->didResignFirstResponder(forced);
    // A callback that moved the focus itself wins over this move.
    if (s.generation != generation) { return next ? s.first.lock() == next : s.first.expired(); }
  }
  if (next) {
    s.first = next;
    next->didBecomeFirstResponder();
    // didBecomeFirstResponder may have moved the focus on; the answer is then whether `next` still
    // holds it, and the show notifications are left out.
    if (s.generation != generation) { return s.first.lock() == next; }
    if (!wasUp && willBeUp) {
      s.visible = true;
      post(kWillShowNotification, hiddenFrame(), shownFrame());
      post(kWillChangeFrameNotification, hiddenFrame(), shownFrame());
      post(kDidShowNotification, hiddenFrame(), shownFrame());
    }
  }
  // Comes last, so when the focus passes to a responder without a keyboard, that one has already
  // begun.
  if (hiding) { post(kDidHideNotification, shownFrame(), hiddenFrame()); }
  return true;
}

}  // namespace ui
