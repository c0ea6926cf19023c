/*
 * Shows the toast at once, then leaves the pop to a delayed task on the main run loop.
 */
#include "Widgets/FormDone.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Widgets/AlertUtils.hpp"

namespace FormDone {

void toastThenPop(ui::ViewController& screen, const std::string& message, double delaySeconds) {
  AlertUtils::showToastWithMessage(message, screen.view());
  // The task holds the screen weakly, so waiting does not keep a closed form alive.
  base::RunLoop::main().postDelayed(delaySeconds, [weak = base::weakSelf(&screen)] {
    auto form = weak.lock();
    if (!form) { return; }
    if (auto nav = form->navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
  });
}

}  // namespace FormDone
