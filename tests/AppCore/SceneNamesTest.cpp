/*
 * Drives AppDelegate with screens that ui::SceneRegistry finds by storyboard and identifier. A
 * test registers a factory under one of the scenes constants, calls the delegate, and reads the
 * title of the first screen in the window's navigation controller. The registry is global, so the
 * fixture empties it before and after each test.
 */
#include "AppCore/SceneNames.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/PendingRequests.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace appcore::test {
namespace {

// The app core opens the screens of the libraries above it by scene name only.
class SceneNamesTest : public AppCoreTest {
 protected:
  SceneNamesTest() {
    ui::SceneRegistry::clearForTesting();
    delegate_->setWindow(window_);
  }
  ~SceneNamesTest() override { ui::SceneRegistry::clearForTesting(); }

  static void registerTitled(scenes::Name name, const std::string& title) {
    // The title is captured by value because the factory runs later, when the string behind the
    // reference may be gone. Each call builds a new screen.
    ui::SceneRegistry::registerScene(name.storyboard, name.identifier, [title] {
      auto screen = ui::ViewController::create();
      screen->setTitle(title);
      return screen;
    });
  }
  std::string rootTitle() const {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window_->rootViewController());
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front()->title() : "";
  }

  std::shared_ptr<AppDelegate> delegate_ = AppDelegate::create();
  std::shared_ptr<ui::Window> window_ = ui::Window::create();
};

TEST_F(SceneNamesTest, RootOperationsShowTheRegisteredScenesAndKeepTheRootWithoutThem) {
  auto before = ui::ViewController::create();
  window_->setRootViewController(before);
  delegate_->showLoginView();
  delegate_->showCityList();
  delegate_->showEditInFor();
  // Compares pointers: with no scene registered, all three calls must leave the very same
  // controller in place, not an equal or empty one.
  EXPECT_EQ(window_->rootViewController(), before);

  registerTitled(scenes::kLogin, "login");
  delegate_->showLoginView();
  EXPECT_EQ(rootTitle(), "login");
  registerTitled(scenes::kRegistrationCity, "cities");
  delegate_->showCityList();
  EXPECT_EQ(rootTitle(), "cities");
}

TEST_F(SceneNamesTest, PendingRequestsAreFoundOnlyWhenTheirScreenAnswersTheInterface) {
  EXPECT_EQ(PendingRequests::shared(), nullptr);
  // A scene of another kind under the name is not taken for the list.
  registerTitled(scenes::kPendingRequests, "requests");
  EXPECT_EQ(PendingRequests::shared(), nullptr);
}

}  // namespace
}  // namespace appcore::test
