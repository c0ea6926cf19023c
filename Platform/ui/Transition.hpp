#pragma once

#include "Platform/ui/Geometry.hpp"

#include <functional>
#include <memory>

namespace ui {

class View;
class ViewController;

enum class TransitionKey { from, to };

/// What a custom push or pop animation works with: the container view (the navigation
/// controller's view), the departing and arriving controllers, their frames, and the
/// call that ends the transition. The navigation controller finishes the push or pop
/// (or undoes it) when the animator calls completeTransition; a second call does
/// nothing.
class TransitionContext {
 public:
  struct Parts {
    std::shared_ptr<View> container;
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    Rect fromInitialFrame;
    Rect toFinalFrame;
    bool animated = true;
    std::function<void(bool completed)> onComplete;
  };
  static std::shared_ptr<TransitionContext> create(Parts parts);

  const std::shared_ptr<View>& containerView() const { return parts_.container; }
  std::shared_ptr<ViewController> viewControllerForKey(TransitionKey key) const;
  // The controller's view.
  std::shared_ptr<View> viewForKey(TransitionKey key) const;
  // Where the departing view starts and the arriving one ends (zero rects otherwise).
  Rect initialFrameForViewController(const ViewController& controller) const;
  Rect finalFrameForViewController(const ViewController& controller) const;
  bool isAnimated() const { return parts_.animated; }
  bool isInteractive() const { return false; }

  // Marks the transition as cancelled; the animator then completes it with false.
  void cancelInteractiveTransition() { cancelled_ = true; }
  bool transitionWasCancelled() const { return cancelled_; }
  // Ends the transition: true finishes the push or pop, false undoes it.
  void completeTransition(bool didComplete);
  bool isComplete() const { return complete_; }

 private:
  explicit TransitionContext(Parts parts) : parts_(std::move(parts)) {}
  Parts parts_;
  bool cancelled_ = false;
  bool complete_ = false;
};

/// A custom push or pop animation (the original's animated-transitioning interface).
class AnimatedTransitioning {
 public:
  virtual ~AnimatedTransitioning() = default;
  virtual double transitionDuration(const TransitionContext& context) const = 0;
  // Adds the arriving view to the container, animates, and calls completeTransition.
  virtual void animateTransition(const std::shared_ptr<TransitionContext>& context) = 0;
  virtual void animationEnded(bool transitionCompleted) { (void)transitionCompleted; }
};

}  // namespace ui
