/*
 * Checks when a screen hears that the application went to the background and came back. The
 * fixture loads the framework's hooks, a test then makes a screen appear, disappear or die, and a
 * round trip through both application states shows on the screen's counters whether it was
 * registered at that moment.
 */
#include "Platform/ui/NavigationController.hpp"
#include "Widgets/UIViewController+WQFramework.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace widgets::test {
namespace {

/// A screen whose viewWillAppear forgets to pass the call on.
class ForgetfulScreen : public TestScreen {
 public:
  static std::shared_ptr<ForgetfulScreen> create() { return std::shared_ptr<ForgetfulScreen>(new ForgetfulScreen); }
  void viewWillAppear(bool animated) override { (void)animated; }
};

class AppearanceHooksTest : public WidgetsTest {
 protected:
  // The fixture is built anew for each test, so load() runs repeatedly in one process and has to
  // tolerate that.
  AppearanceHooksTest() { WQFramework::load(); }

  void backgroundAndBack() {
    auto app = ui::Application::sharedApplication();
    app->enterBackground();
    app->enterForeground();
  }
};

TEST_F(AppearanceHooksTest, OnScreenControllerHearsBothApplicationHooks) {
  auto screen = TestScreen::create();
  launchWith(screen);
  backgroundAndBack();
  EXPECT_EQ(screen->backgrounds, 1);
  EXPECT_EQ(screen->foregrounds, 1);
}

TEST_F(AppearanceHooksTest, RepeatedWillAppearRegistersOnceAndOneWillDisappearRemoves) {
  auto screen = TestScreen::create();
  screen->viewWillAppear(false);
  screen->viewWillAppear(false);  // an observer is registered at most once: each hook runs once
  backgroundAndBack();
  EXPECT_EQ(screen->backgrounds, 1);
  EXPECT_EQ(screen->foregrounds, 1);

  // Registration is not counted: one disappearance ends it even after two appearances, so the
  // second round trip leaves both counters at 1.
  screen->viewWillDisappear(false);
  backgroundAndBack();
  EXPECT_EQ(screen->backgrounds, 1);
  EXPECT_EQ(screen->foregrounds, 1);
}

TEST_F(AppearanceHooksTest, ScreenPushedOverStopsHearing) {
  auto list = TestScreen::create();
  auto detail = TestScreen::create();
  auto navigation = ui::NavigationController::create(list);
  launchWith(navigation);
  navigation->pushViewController(detail, false);
  // The round trip comes after the push, when the list has already left the screen, so its counter
  // stays at 0.
  backgroundAndBack();
  EXPECT_EQ(list->backgrounds, 0);
  EXPECT_EQ(detail->backgrounds, 1);
}

TEST_F(AppearanceHooksTest, ControllerThatSkipsItsBaseWillAppearIsNeverRegistered) {
  auto screen = ForgetfulScreen::create();
  // The screen is visible here, yet registration hangs on the base viewWillAppear, which the
  // override never reaches.
  launchWith(screen);
  backgroundAndBack();
  EXPECT_EQ(screen->backgrounds, 0);
  EXPECT_EQ(screen->foregrounds, 0);
}

TEST_F(AppearanceHooksTest, LoadingTwiceRegistersOnce) {
  // This is the second load after the one in the fixture's constructor; hooks that ran twice would
  // show as a count of 2.
  WQFramework::load();
  auto screen = TestScreen::create();
  screen->viewWillAppear(false);
  backgroundAndBack();
  EXPECT_EQ(screen->backgrounds, 1);
}

TEST_F(AppearanceHooksTest, ControllerGoneIsNotCalled) {
  auto screen = TestScreen::create();
  screen->viewWillAppear(false);
  // Dropped without a viewWillDisappear, so the registration has to end with the object itself.
  screen.reset();
  backgroundAndBack();  // would touch a destroyed screen if the registration outlived it
  SUCCEED();
}

TEST_F(AppearanceHooksTest, PageHooksDoNothingUntilAScreenReplacesThem) {
  auto page = TestScreen::create();
  page->UIInitWithFrame(ui::Rect(0, 0, 320, 400));
  page->subReloadData();
  EXPECT_TRUE(page->view()->subviews().empty());
}

}  // namespace
}  // namespace widgets::test
