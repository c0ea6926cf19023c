#pragma once

#include "Platform/ui/Transition.hpp"

#include <memory>

/// A custom push or pop that slides the departing screen down off the screen in 0.3 s,
/// uncovering the arriving one; afterwards only the arriving screen's view is left in
/// the container.
class BottomAnimatior : public ui::AnimatedTransitioning {
 public:
  static constexpr double kDuration = 0.3;

  static std::shared_ptr<BottomAnimatior> create();

  // 0.3 whatever the context.
  double transitionDuration(const ui::TransitionContext& context) const override;
  // Completes the transition once the slide has ended, unless the context was
  // cancelled meanwhile (then it completes with false).
  void animateTransition(const std::shared_ptr<ui::TransitionContext>& context) override;

 private:
  BottomAnimatior() = default;
};
