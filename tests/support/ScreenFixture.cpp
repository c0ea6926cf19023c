#include "tests/support/ScreenFixture.hpp"

#include "AppCore/DataUtils.hpp"
#include "AppCore/HttpManager.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/ui/Application.hpp"

namespace appcore::test {

ScreenTest::ScreenTest() {
  base::Environment::setLocale("zh_CN");
  base::Environment::setTimeZone("Asia/Shanghai");
  HttpManager::shareManager()->setTransport(transport_);
  DataUtils::setTempData(true, "APPConfigKeyNetworkStatus");  // the network is up
  window_ = ui::Window::create();
  nav_ = ui::NavigationController::create(ui::ViewController::create());
  window_->setRootViewController(nav_);
  appDelegate_ = AppDelegate::create();
  appDelegate_->setWindow(window_);
  ui::Application::sharedApplication()->setDelegate(appDelegate_);
  window_->makeKeyAndVisible();
  driver_ = std::make_unique<ui::test::AppDriver>(window_);
  env_.runUntilIdle();
}

ScreenTest::~ScreenTest() {
  // A pending transfer's handlers hold its request, which holds the transport: requests a
  // test left unanswered are cancelled while the run loop still runs their handlers, or
  // the two keep each other alive.
  if (transport_) {
    for (auto id : transport_->pendingIds()) { transport_->cancel(id); }
  }
  env_.runUntilIdle();
}

void ScreenTest::push(std::shared_ptr<ui::ViewController> screen) {
  nav_->pushViewController(screen, /*animated=*/false);
  env_.runUntilIdle();
}

}  // namespace appcore::test
