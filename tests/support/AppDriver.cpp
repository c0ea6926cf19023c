/*
 * Resets the UI state that tests share and drives one window much as a person would. Lookups find
 * the front alert, sheet or controller and give null when there is none; actions build on them,
 * tap through ui_, and return a gtest result that says what was missing. Navigation actions start
 * from visibleViewController(), so they follow whatever is in front at the time of the call.
 * Alerts are read from the shared Application rather than from the window.
 */
#include "tests/support/AppDriver.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/Driver.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/MenuController.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Pasteboard.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBar.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "tests/support/ReferencePicture.hpp"

namespace ui::test {

// Appearance steps registered earlier are removed too, so a test that relies on them has to
// register them again after this call.
void resetUiForTesting() {
  Keyboard::resetForTesting();
  Application::resetForTesting();
  Screen::resetForTesting();
  Device::resetForTesting();
  Pasteboard::resetForTesting();
  MenuController::resetForTesting();
  Appearance::resetForTesting();
  SceneRegistry::clearForTesting();
  ViewController::removeAllAppearanceStepsForTesting();
  AnimationLog::clear();
  // The switch is static, so a test that turned animations off would otherwise change the tests
  // after it.
  View::setAnimationsEnabled(true);
}

// window_ has to be declared before ui_, since members are initialised in declaration order and
// the parameter is moved from for ui_.
AppDriver::AppDriver(std::shared_ptr<Window> window) : window_(window), ui_(std::move(window)) {}

void AppDriver::settle() {
  base::RunLoop::main().runUntilIdle();
}

std::vector<std::shared_ptr<ModalAlert>> AppDriver::alerts() const {
  return Application::sharedApplication()->alerts();
}

// Searches from the back and skips other kinds of modal: with an AlertView followed by an
// ActionSheet in the list, it still returns the AlertView.
std::shared_ptr<AlertView> AppDriver::topAlert() const {
  auto shown = alerts();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (auto alert = std::dynamic_pointer_cast<AlertView>(*it)) { return alert; }
  }
  return nullptr;
}

// The counterpart of topAlert(): the last ActionSheet is found even when an AlertView comes after
// it.
std::shared_ptr<ActionSheet> AppDriver::topSheet() const {
  auto shown = alerts();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (auto sheet = std::dynamic_pointer_cast<ActionSheet>(*it)) { return sheet; }
  }
  return nullptr;
}

::testing::AssertionResult AppDriver::pressAlertButton(std::string_view title) {
  Driver driver(window_);
  auto status = driver.pressAlertButton(title);
  // The driver's own error text becomes the failure message, so the test log tells why the press
  // did not work.
  if (!status.ok()) { return ::testing::AssertionFailure() << status.error().text; }
  return ::testing::AssertionSuccess();
}

// Null when the root is some other kind of controller; both pickTab() overloads turn that into a
// failure.
std::shared_ptr<TabBarController> AppDriver::tabBarController() const {
  return std::dynamic_pointer_cast<TabBarController>(window_->rootViewController());
}

::testing::AssertionResult AppDriver::pickTab(size_t index) {
  auto tabs = tabBarController();
  if (!tabs) { return ::testing::AssertionFailure() << "the window's root is not a tab bar controller"; }
  auto button = tabs->tabBar()->buttonAtIndex(index);
  if (!button) { return ::testing::AssertionFailure() << "no tab " << index; }
  return ui_.tap(button);
}

::testing::AssertionResult AppDriver::pickTab(std::string_view title) {
  auto tabs = tabBarController();
  if (!tabs) { return ::testing::AssertionFailure() << "the window's root is not a tab bar controller"; }
  auto& items = tabs->tabBar()->items();
  for (size_t i = 0; i < items.size(); ++i) {
    // The first match wins when titles repeat. The item's position is reused as the button index,
    // so items and buttons must keep the same order.
    if (items[i]->title() == title) { return pickTab(i); }
  }
  return ::testing::AssertionFailure() << "no tab titled \"" << title << "\"";
}

// Walks from the root towards the front, one container at a time. With a tab bar root whose
// selected tab is a navigation controller, it goes root, selected tab, top controller, and then on
// to anything that one presents.
std::shared_ptr<ViewController> AppDriver::visibleViewController() const {
  auto controller = window_->rootViewController();
  // The limit of 64 steps ends the walk even if controllers refer to each other in a circle.
  for (int guard = 0; controller && guard < 64; ++guard) {
    // Checked before the container cases because a presented controller covers the tabs or stack
    // of the one presenting it.
    if (auto presented = controller->presentedViewController()) {
      controller = presented;
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller);
               tabs && tabs->selectedViewController()) {
      controller = tabs->selectedViewController();
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller);
               nav && nav->topViewController()) {
      controller = nav->topViewController();
    } else {
      break;
    }
  }
  return controller;
}

// Asks the front controller for its navigation controller, so the answer changes when something is
// presented over a stack.
std::shared_ptr<NavigationController> AppDriver::visibleNavigationController() const {
  auto visible = visibleViewController();
  if (!visible) { return nullptr; }
  return visible->navigationController();
}

::testing::AssertionResult AppDriver::goBack() {
  auto nav = visibleNavigationController();
  if (!nav) { return ::testing::AssertionFailure() << "no navigation controller on screen"; }
  // A tap on a hidden bar is refused here, as a person could not reach its button.
  if (nav->isNavigationBarHidden()) { return ::testing::AssertionFailure() << "the navigation bar is hidden"; }
  auto back = nav->navigationBar()->backButton();
  if (!back) { return ::testing::AssertionFailure() << "the navigation bar shows no back button"; }
  return ui_.tap(back);
}

::testing::AssertionResult AppDriver::tapBarButton(std::string_view title) {
  auto nav = visibleNavigationController();
  if (!nav) { return ::testing::AssertionFailure() << "no navigation controller on screen"; }
  auto bar = nav->navigationBar();
  // Left items are searched before right ones, so a title found on both sides taps the left.
  for (auto* views : {&bar->leftItemViews(), &bar->rightItemViews()}) {
    for (auto& view : *views) {
      if (UiDriver::textOf(*view) == title) { return ui_.tap(view); }
      // The title may sit on a direct subview, such as a label inside the item. The tap still goes
      // to the item view, and deeper levels are not searched.
      for (auto& sub : view->subviews()) {
        if (UiDriver::textOf(*sub) == title) { return ui_.tap(view); }
      }
    }
  }
  return ::testing::AssertionFailure() << "no bar button \"" << title << "\"";
}

// Does not call settle(), so run that first when queued work should show in the picture.
ImagePtr AppDriver::screenshot() const {
  return WindowRenderer::render(*window_);
}

bool AppDriver::writeScreenshot(const std::filesystem::path& path) const {
  return writePicture(screenshot(), path);
}

}  // namespace ui::test
