/*
 * Turns the moves of a touch into a drag with a translation and a velocity. touchesBegan sets the
 * starting point, and touchesMoved shifts the last position and time back before taking the new
 * ones. translationInView and velocityInView work from these on demand. All points are kept in
 * window coordinates and converted only when read, so one drag can be read in several views.
 */
#include "Platform/ui/PanGestureRecognizer.hpp"

#include "Platform/ui/View.hpp"

#include <cmath>

namespace ui {

namespace {

// A vector between two window points, in `view`'s coordinates (its transforms apply,
// its position does not).
Point vectorInView(Point from, Point to, const View* view) {
  if (!view) { return {to.x - from.x, to.y - from.y}; }
  // Both ends are converted and then subtracted, so the view's position cancels out while its
  // scale remains: in a view scaled by 2, a drag of 20 window points reads as 10.
  Point a = view->convertPointFromView(from, nullptr);
  Point b = view->convertPointFromView(to, nullptr);
  return {b.x - a.x, b.y - a.y};
}

}  // namespace

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create() {
  return std::shared_ptr<PanGestureRecognizer>(new PanGestureRecognizer);
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  return vectorInView(start_, currentTouch().location, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  Point now = currentTouch().location;
  if (view) {
    Point here = view->convertPointFromView(now, nullptr);
    // Moves the start instead of storing an offset: with the finger at (50, 80) and a translation
    // of (10, 0), the start becomes (40, 80). previous_ is untouched, so the velocity does not
    // jump.
    Point startInView{here.x - translation.x, here.y - translation.y};
    start_ = view->convertPointToView(startInView, nullptr);
  } else {
    start_ = {now.x - translation.x, now.y - translation.y};
  }
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  double dt = time_ - previousTime_;
  if (dt <= 0) { return {0, 0}; }
  Point d = vectorInView(previous_, currentTouch().location, view);
  // A move of 8 points in 0.02 seconds gives 400 points per second.
  return {d.x / dt, d.y / dt};
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesBegan(touches, event);
  start_ = previous_ = currentTouch().location;
  previousTime_ = time_ = event.timestamp;
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  // Taken before the base call, since currentTouch() is read again after it as the new position.
  previous_ = currentTouch().location;
  previousTime_ = time_;
  GestureRecognizer::touchesMoved(touches, event);
  time_ = event.timestamp;
  Point p = currentTouch().location;
  if (state() == GestureState::possible) {
    // The distance is straight-line, so a move by (6, 8) is exactly 10 and begins the drag. start_
    // stays put, so the first translation reported includes those 10 points.
    if (std::hypot(p.x - start_.x, p.y - start_.y) >= kHysteresis) { setState(GestureState::began); }
  } else if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::changed);
  }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  GestureRecognizer::touchesEnded(touches, event);
  if (state() == GestureState::began || state() == GestureState::changed) {
    setState(GestureState::ended);
  } else if (state() == GestureState::possible) {
    // The finger lifted before it had moved far enough, so no drag ever began.
    setState(GestureState::failed);
  }
}

}  // namespace ui
