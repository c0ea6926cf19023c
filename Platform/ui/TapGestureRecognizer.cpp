/*
 * Watches one finger through began, moved and ended, and fails the gesture once the finger strays
 * over 10 points from its start or lifts with too low a tap count.
 */
#include "Platform/ui/TapGestureRecognizer.hpp"

#include <cmath>

namespace ui {

namespace {
constexpr double kTapSlop = 10;
}  // namespace

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create() {
  return std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer);
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesBegan(touches, event);
  start_ = currentTouch().location;
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesMoved(touches, event);
  Point p = currentTouch().location;
  if (state() == GestureState::possible && std::hypot(p.x - start_.x, p.y - start_.y) > kTapSlop) {
    setState(GestureState::failed);
  }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesEnded(touches, event);
  if (state() != GestureState::possible) { return; }
  // With taps_ at 2, a touch lifted with tapCount 1 fails and one with tapCount 2 is recognised.
  setState(currentTouch().tapCount >= taps_ ? kGestureRecognized : GestureState::failed);
}

}  // namespace ui
