/*
 * Hands an animation the controllers, views and frames kept in parts_, and lets the transition end
 * once, with the first result passed to completeTransition.
 */
#include "Platform/ui/Transition.hpp"

#include "Platform/ui/ViewController.hpp"

namespace ui {

std::shared_ptr<TransitionContext> TransitionContext::create(Parts parts) {
  return std::shared_ptr<TransitionContext>(new TransitionContext(std::move(parts)));
}

std::shared_ptr<ViewController> TransitionContext::viewControllerForKey(TransitionKey key) const {
  return key == TransitionKey::from ? parts_.from : parts_.to;
}

std::shared_ptr<View> TransitionContext::viewForKey(TransitionKey key) const {
  auto controller = viewControllerForKey(key);
  return controller ? controller->view() : nullptr;
}

Rect TransitionContext::initialFrameForViewController(const ViewController& controller) const {
  return &controller == parts_.from.get() ? parts_.fromInitialFrame : Rect();
}

Rect TransitionContext::finalFrameForViewController(const ViewController& controller) const {
  return &controller == parts_.to.get() ? parts_.toFinalFrame : Rect();
}

// The flag is set and the callback moved out before the call, so a callback that calls back in
// returns at once, and its captures are released when this call ends.
void TransitionContext::completeTransition(bool didComplete) {
  if (complete_) { return; }
  complete_ = true;
  if (parts_.onComplete) {
    auto done = std::move(parts_.onComplete);
    parts_.onComplete = nullptr;
    done(didComplete);
  }
}

}  // namespace ui
