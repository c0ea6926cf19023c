#pragma once

#include "Platform/ui/Image.hpp"
#include "tests/support/UiDriver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace ui {
class ActionSheet;
class AlertView;
class ModalAlert;
class NavigationController;
class TabBarController;
class ViewController;
class Window;
}  // namespace ui

namespace ui::test {

// Puts the process-wide UI state back as the platform starts: a fresh application, the
// default screen and device, empty pasteboard, menu, appearance registry, scene
// registry and appearance steps, no focus, animations on. Each TaskEnvironment already
// does this (with every other reset hook) at its start and end; call it for a fresh UI
// in the middle of a test.
void resetUiForTesting();

/// Acts on a whole app as a person would, on top of UiDriver (which it holds for the
/// window): presses alert and sheet buttons by title, picks tabs, goes back, and finds
/// the controller on screen. Every action taps the view that shows the control (hit
/// testing it, so a covered or hidden control cannot be used) and then runs what is due
/// on the main run loop.
class AppDriver {
 public:
  explicit AppDriver(std::shared_ptr<Window> window);

  const std::shared_ptr<Window>& window() const { return window_; }
  UiDriver& ui() { return ui_; }
  // Runs what is due now on the main run loop.
  void settle();

  // Alerts and sheets on screen, oldest first; the newest alert / sheet or null.
  std::vector<std::shared_ptr<ModalAlert>> alerts() const;
  std::shared_ptr<AlertView> topAlert() const;
  std::shared_ptr<ActionSheet> topSheet() const;
  // Taps the button with that title on the newest alert or sheet that has one; fails
  // (and says what is on screen) when none has it or the button is disabled.
  ::testing::AssertionResult pressAlertButton(std::string_view title);

  // The tab bar controller at the root of the window, or null.
  std::shared_ptr<TabBarController> tabBarController() const;
  // Taps tab `index` (or the tab with that title) in the tab bar.
  ::testing::AssertionResult pickTab(size_t index);
  ::testing::AssertionResult pickTab(std::string_view title);

  // The controller the user looks at: through presented controllers, the selected tab
  // and the top of navigation stacks.
  std::shared_ptr<ViewController> visibleViewController() const;
  // The navigation controller around the visible controller, or null.
  std::shared_ptr<NavigationController> visibleNavigationController() const;
  // Taps the back button of that navigation bar; fails when none is shown.
  ::testing::AssertionResult goBack();
  // Taps the bar button item view titled `title` in the visible navigation bar.
  ::testing::AssertionResult tapBarButton(std::string_view title);

  // The window as the phone shows it (WindowRenderer).
  ImagePtr screenshot() const;
  // Written for a person to look at and compared with its reference picture
  // (ReferencePicture.hpp): a mismatch fails the test.
  bool writeScreenshot(const std::filesystem::path& path) const;

 private:
  std::shared_ptr<Window> window_;
  UiDriver ui_;
};

}  // namespace ui::test
