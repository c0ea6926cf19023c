/*
 * Decides once per touch whether a finger's movement is a swipe. The start point is kept on touch
 * down, and moves are measured from it until the travel is long enough to judge. A touch lifted
 * before that fails.
 */
#include "Platform/ui/SwipeGestureRecognizer.hpp"

#include <cmath>

namespace ui {

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::create() {
  return std::shared_ptr<SwipeGestureRecognizer>(new SwipeGestureRecognizer);
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesBegan(touches, event);
  start_ = currentTouch().location;
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesMoved(touches, event);
  if (state() != GestureState::possible) { return; }
  double dx = currentTouch().location.x - start_.x;
  double dy = currentTouch().location.y - start_.y;
  bool horizontal = std::abs(dx) >= std::abs(dy);
  double travel = horizontal ? std::abs(dx) : std::abs(dy);
  double drift = horizontal ? std::abs(dy) : std::abs(dx);
  if (travel < kMinimumTravel) { return; }
  unsigned moved = horizontal ? (dx > 0 ? kDirectionRight : kDirectionLeft) : (dy > 0 ? kDirectionDown : kDirectionUp);
  // With right allowed, a move of 30 across and 12 down is recognised, as 12 is at most 15. With
  // 16 down it fails, as does a move in a direction not allowed.
  setState((moved & direction_) && drift <= travel / 2 ? kGestureRecognized : GestureState::failed);
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesEnded(touches, event);
  if (state() == GestureState::possible) { setState(GestureState::failed); }
}

}  // namespace ui
