/*
 * Slides the departing view down until its top reaches the screen's height, with the arriving view
 * already waiting beneath it. The context supplies both controllers and the container, and is told
 * of the end only when the animation finishes.
 */
#include "Widgets/BottomAnimatior.hpp"

#include "Platform/ui/Screen.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/UIView+Position.hpp"
#include "Widgets/UIView+ZOrder.hpp"

std::shared_ptr<BottomAnimatior> BottomAnimatior::create() {
  return std::shared_ptr<BottomAnimatior>(new BottomAnimatior);
}

double BottomAnimatior::transitionDuration(const ui::TransitionContext& context) const {
  (void)context;
  return kDuration;
}

void BottomAnimatior::animateTransition(const std::shared_ptr<ui::TransitionContext>& context) {
  auto from = context->viewControllerForKey(ui::TransitionKey::from);
  auto to = context->viewControllerForKey(ui::TransitionKey::to);
  auto container = context->containerView();
  if (!from || !to || !container) {  // nothing to slide: end the transition rather than leave it hanging
    context->completeTransition(!context->transitionWasCancelled());
    return;
  }
  auto fromView = from->view();
  auto toView = to->view();
  container->addSubview(toView);
  ZOrder::bringToFront(*fromView);  // the departing screen covers the arriving one as it slides away
  ui::View::animateWithDuration(
      transitionDuration(*context),
      [fromView] { Position::setTop(*fromView, ui::Screen::mainScreen()->bounds().height()); },
      [context, container, fromView, toView](bool) {
        context->completeTransition(!context->transitionWasCancelled());
        // Runs after completeTransition, so the arriving view is in the container whatever
        // completion did to the hierarchy.
        container->addSubview(toView);
        fromView->removeFromSuperview();
      });
}
