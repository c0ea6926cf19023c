#pragma once

#include "AppCore/AppDelegate.hpp"
#include "AppCore/BaseController.hpp"
#include "AppCore/ThemeManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/UIViewController+WQFramework.hpp"
#include "tests/Platform/base/TempHome.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets::test {

/// A screen that records what its hooks were called with.
class TestScreen : public BaseController {
 public:
  static std::shared_ptr<TestScreen> create(std::string title = "") {
    auto screen = std::shared_ptr<TestScreen>(new TestScreen);
    screen->setTitle(std::move(title));
    return screen;
  }

  void appWillEnterForegroundNotification() override { ++foregrounds; }
  void appDidEnterBackgroundNotification() override { ++backgrounds; }
  void rightItemClick(const std::shared_ptr<base::Object>& sender) override {
    ++rightClicks;
    BaseController::rightItemClick(sender);
  }

  int foregrounds = 0;
  int backgrounds = 0;
  int rightClicks = 0;

 protected:
  TestScreen() = default;
};

/// Mock time, a fresh app home, the UI as the platform starts, and the default theme.
class WidgetsTest : public testing::Test {
 protected:
  WidgetsTest() { ThemeManager::resetForTesting(); }
  ~WidgetsTest() override {
    base::Bundle::setResourceRoot({});
    ThemeManager::resetForTesting();
  }

  // The application's delegate with a shown key window whose root is `root`, as the
  // app's launch leaves them.
  std::shared_ptr<AppDelegate> launchWith(std::shared_ptr<ui::ViewController> root) {
    auto delegate = AppDelegate::create();
    ui::Application::sharedApplication()->setDelegate(delegate);
    auto window = ui::Window::create();
    delegate->setWindow(window);
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    env_.runUntilIdle();
    return delegate;
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
};

}  // namespace widgets::test
