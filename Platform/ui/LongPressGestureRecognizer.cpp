/*
 * Decides a long press from touch events and one delayed run-loop call. Touch down stores the
 * start point and schedules the call; if it fires while the state is still possible, the press
 * begins. A lift or too large a move before that fails the press and cancels the timer.
 */
#include "Platform/ui/LongPressGestureRecognizer.hpp"

#include <cmath>

namespace ui {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::create() {
  return std::shared_ptr<LongPressGestureRecognizer>(new LongPressGestureRecognizer);
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() {
  timer_.cancel();
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesBegan(touches, event);
  start_ = currentTouch().location;
  timer_.cancel();
  // The weak reference keeps a waiting timer from holding the recognizer alive, and the state
  // check makes a late call do nothing.
  std::weak_ptr<base::Object> weak = weak_from_this();
  timer_ = base::RunLoop::main().postDelayed(minimumPressDuration_, [weak] {
    auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
    if (self && self->state() == GestureState::possible) { self->setState(GestureState::began); }
  });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesMoved(touches, event);
  Point p = currentTouch().location;
  if (state() == GestureState::possible) {
    // Distance is taken from the first touch, not the last move. A shift of (6, 8) is exactly 10
    // and still allowed by default.
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
      timer_.cancel();
      setState(GestureState::failed);
    }
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesEnded(touches, event);
  timer_.cancel();
  if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::ended);
  } else if (state() == GestureState::possible) {
    setState(GestureState::failed);
  }
}

void LongPressGestureRecognizer::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  timer_.cancel();
  GestureRecognizer::touchesCancelled(touches, event);
}

void LongPressGestureRecognizer::reset() {
  timer_.cancel();
  GestureRecognizer::reset();
}

}  // namespace ui
