/*
 * Ends the session at the user's request by showing a spinner and then running a SessionEnd
 * prepared with a farewell toast.
 */
#include "Account/AccountLogout.hpp"

#include "AppCore/SessionEnd.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/View.hpp"
#include "Widgets/AlertUtils.hpp"

void AccountLogout::run(const std::shared_ptr<ui::View>& view) {
  base::assertMainThread();
  AlertUtils::showToastWithMessage("退出中", view, kSpinnerSeconds, /*beIndeter=*/true);
  SessionEnd logout = SessionEnd::userLogout();
  // Set before run() so that the hook is in place when the logout reaches it. It holds the view
  // weakly: a closed screen only loses the toast.
  logout.beforeForgetting = [weakView = std::weak_ptr<ui::View>(view)] {
    if (auto shown = weakView.lock()) { AlertUtils::showToastWithMessage("成功退出", shown); }
  };
  logout.run();
}
