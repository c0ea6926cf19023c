#pragma once

#include "Platform/ui/Geometry.hpp"

#include <memory>
#include <vector>

namespace ui {

class View;

enum class TouchPhase { began = 0, moved = 1, stationary = 2, ended = 3, cancelled = 4 };

/// One finger on the screen: the view it went down on (kept for the whole touch, as
/// the system does), where it is now in the coordinates of that view's root (the
/// window), where it was at the previous event, and how many quick taps it ends.
struct Touch {
  std::shared_ptr<View> view;
  Point location;          // in the root's coordinates
  Point previousLocation;  // in the root's coordinates
  TouchPhase phase = TouchPhase::began;
  int tapCount = 1;
  double timestamp = 0;  // run-loop clock seconds

  // The location in `target`'s bounds coordinates; a null target gives the root's.
  Point locationInView(const View* target) const;
  Point previousLocationInView(const View* target) const;
};

/// The touches of one delivery (the finger's state now) and when it happened.
struct Event {
  std::vector<Touch> touches;
  double timestamp = 0;
};

}  // namespace ui
