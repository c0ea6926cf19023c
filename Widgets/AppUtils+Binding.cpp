/*
 * Fetches a dealer's contact behind a loading toast and checks for a bound phone before a caller
 * goes on. The lookup picks one view, shows the spinner there, and both reply callbacks act on
 * that same view, even if another tab is selected by then.
 */
#include "AppCore/ComData.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/UIUtils.hpp"

namespace Binding {

void getVelotrixWithDistriId(const base::Value& distributorId, std::function<void(const base::Value& data)> block,
                             std::function<void(const std::string& message)> failure) {
  // The toasts belong to the selected tab's first screen, whichever screen asked.
  std::shared_ptr<ui::View> view;
  // With no navigation controller or an empty stack, view stays null: the request still goes out,
  // just without toasts.
  if (auto nav = UIUtils::currentNavCtr(); nav && !nav->viewControllers().empty()) {
    view = nav->viewControllers().front()->view();
  }
  AlertUtils::showLoadingWithMessage("请稍候", view);
  // Held weakly so a pending request doesn't keep the screen alive; block and failure still run
  // once the view is gone.
  std::weak_ptr<ui::View> weakView = view;
  ComData::shareInstance()->getVelotrixInfoFromDistrId(
      distributorId,
      [weakView, block = std::move(block)](const auto&, const base::Value& reply) {
        if (auto shown = weakView.lock()) { AlertUtils::hideToastInView(shown); }
        if (block) { block(reply["data"]); }
      },
      [weakView, failure = std::move(failure)](const auto&, const std::string& message) {
        auto shown = weakView.lock();
        if (!failure) {
          // No separate hide is needed, as a new toast first takes the spinner off.
          if (shown) { AlertUtils::showToastWithMessage(message, shown); }
          return;
        }
        if (shown) { AlertUtils::hideToastInView(shown); }
        failure(message);
      });
}

bool isGotoBinding() {
  const base::Value userName = SessionStore::current().userName();
  // A phone the server sent as a number counts as bound too.
  if ((userName.isText() || userName.isNumber()) && !userName.description().empty()) { return false; }
  auto binding = openers().bindingPhone();
  if (!binding) { return true; }
  binding->setHidesBottomBarWhenPushed(true);
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(binding, /*animated=*/true); }
  return true;
}

}  // namespace Binding
