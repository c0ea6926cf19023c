/*
 * Slides the incoming controller's view up from below the screen to the top of the container, then
 * reports the end of the transition to its context.
 */
#include "Widgets/TopAnimatior.hpp"

#include "Platform/ui/Screen.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/UIView+Position.hpp"

std::shared_ptr<TopAnimatior> TopAnimatior::create() {
  return std::shared_ptr<TopAnimatior>(new TopAnimatior);
}

double TopAnimatior::transitionDuration(const ui::TransitionContext& context) const {
  (void)context;
  return kDuration;
}

void TopAnimatior::animateTransition(const std::shared_ptr<ui::TransitionContext>& context) {
  auto to = context->viewControllerForKey(ui::TransitionKey::to);
  auto container = context->containerView();
  if (!to || !container) {  // nothing to slide in: end the transition rather than leave it hanging
    context->completeTransition(!context->transitionWasCancelled());
    return;
  }
  auto view = to->view();
  container->addSubview(view);
  // Starts one screen height down, so the view is out of sight when the slide begins.
  Position::setTop(*view, ui::Screen::mainScreen()->bounds().height());
  ui::View::animateWithDuration(
      transitionDuration(*context), [view] { Position::setTop(*view, 0); },
      [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
}
