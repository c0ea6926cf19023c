#pragma once

#include "Platform/ui/Geometry.hpp"

#include <memory>

namespace ui {

class View;

/// Delivers one finger to a view tree as the system does. The finger goes down on the
/// view that the root's hitTest finds; the gesture recognisers of that view and of its
/// ancestors (deepest first) see each phase before the view does, except those a view
/// in between refuses (a control keeps single taps from its ancestors' tap
/// recognisers, so a button inside a tappable panel still gets its tap) and those
/// whose delegate declines the touch. The first recogniser to begin or recognise wins:
/// the others fail and, when it cancels touches in view, the view gets
/// touchesCancelled and nothing more of the touch. Quick taps in one place count up
/// in Touch::tapCount. Points are in the root's coordinates; main thread only.
class TouchDispatcher {
 public:
  explicit TouchDispatcher(std::weak_ptr<View> root);
  ~TouchDispatcher();  // cancels a touch still down
  TouchDispatcher(const TouchDispatcher&) = delete;
  TouchDispatcher& operator=(const TouchDispatcher&) = delete;

  // False when no view takes the point (nothing is delivered then). A touch still down
  // is cancelled first.
  bool touchDown(Point point);
  // Ignored while no touch is down.
  void touchMove(Point point);
  void touchUp(Point point);
  void touchCancel();

  bool isTouching() const { return sequence_ != nullptr; }
  // The view the current touch went down on, or null.
  std::shared_ptr<View> touchedView() const;

 private:
  struct Sequence;
  void finish();

  std::weak_ptr<View> root_;
  std::shared_ptr<Sequence> sequence_;
  Point lastTapPoint_;
  double lastTapTime_ = -1e9;
  int lastTapCount_ = 0;
};

}  // namespace ui
