/*
 * Checks a tab bar controller in a visible window: which screen shows, in what order appearance
 * calls arrive, when the delegate is asked and what the buttons display. The fixture fills four
 * tabs with navigation controllers whose root screens write to one shared log, and a driver taps
 * the bar as a user would. A gate delegate can refuse a tab and push a login screen on the first
 * one instead. Showing the window already logs events, so a test that looks at later ones clears
 * the log first.
 */
#include "Platform/ui/TabBar.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/Platform/ui/ControllerTestSupport.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using test::LoggingController;
using Log = std::vector<std::string>;

// The app's login gate: only tab 0 while logged out; refused taps push a screen on tab 0.
class Gate : public TabBarControllerDelegate {
 public:
  // The title is recorded before the decision, so asked holds refused tabs too, while selected
  // holds those that went through. Tab 0 is recognised by comparing pointers and is allowed
  // whether logged in or not. On a refusal tab 0 must hold a NavigationController, because the
  // login screen is pushed on it.
  bool shouldSelectViewController(TabBarController& tabs, const std::shared_ptr<ViewController>& c) override {
    asked.push_back(c->title());
    if (loggedIn || c == tabs.viewControllers()[0]) { return true; }
    auto home = std::dynamic_pointer_cast<NavigationController>(tabs.viewControllers()[0]);
    auto login = ViewController::create();
    login->setTitle("login");
    // Set before the push, so that the bottom bar is hidden once this screen is on top.
    login->setHidesBottomBarWhenPushed(true);
    home->pushViewController(login, true);
    return false;
  }
  void didSelectViewController(TabBarController&, const std::shared_ptr<ViewController>& c) override {
    selected.push_back(c->title());
  }
  bool loggedIn = false;
  Log asked;
  Log selected;
};

class TabBarTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  // The titles go on the navigation controllers because those are what the delegate receives; the
  // roots are kept apart so tests can reach them without going through a stack. By the time a test
  // body runs, the window is visible and the first tab's load and appearance events are in the
  // log.
  TabBarTest() {
    tabs_ = TabBarController::create();
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (const char* name : {"首页", "消息", "购物车", "我的"}) {
      auto root = LoggingController::create(name, &log_);
      auto nav = NavigationController::create(root);
      nav->setTitle(name);
      roots_.push_back(root);
      controllers.push_back(nav);
    }
    tabs_->setViewControllers(controllers);
    window_ = Window::create();
    window_->setRootViewController(tabs_);
    window_->makeKeyAndVisible();
    driver_ = std::make_unique<test::AppDriver>(window_);
  }

  std::shared_ptr<NavigationController> nav(size_t i) {
    return std::dynamic_pointer_cast<NavigationController>(tabs_->viewControllers()[i]);
  }

  // Declared before the screens that were given its address: members are destroyed in reverse
  // order, so the log outlives the fixture's own references to them.
  Log log_;
  std::vector<std::shared_ptr<LoggingController>> roots_;
  std::shared_ptr<TabBarController> tabs_;
  std::shared_ptr<Window> window_;
  std::unique_ptr<test::AppDriver> driver_;
};

TEST_F(TabBarTest, FirstTabShowsAboveTheBarAndOnlyItAppears) {
  EXPECT_EQ(tabs_->selectedIndex(), 0u);
  EXPECT_EQ(log_, (Log{"首页 didLoad", "首页 willAppear", "首页 didAppear"}));
  // The bar takes the bottom 49 points of a 568 high window: 568 - 49 = 519.
  EXPECT_EQ(tabs_->tabBar()->frame(), Rect(0, 519, 320, 49));
  EXPECT_EQ(tabs_->tabBar()->buttons().size(), 4u);
  EXPECT_TRUE(tabs_->tabBar()->buttons()[0]->isSelected());
  EXPECT_EQ(nav(0)->view()->frame(), Rect(0, 0, 320, 568));  // under the translucent bar
  // The root's view stops above the tab bar when it does not extend under it.
  roots_[0]->setEdgesForExtendedLayout(RectEdge::kTop);
  EXPECT_EQ(roots_[0]->view()->frame(), Rect(0, 0, 320, 519));
}

TEST_F(TabBarTest, PickingATabSwitchesAppearanceAndTellsTheDelegate) {
  auto gate = std::make_shared<Gate>();
  gate->loggedIn = true;
  tabs_->setDelegate(gate);
  log_.clear();
  EXPECT_TRUE(driver_->pickTab(2));
  EXPECT_EQ(tabs_->selectedIndex(), 2u);
  // The new screen loads before the old one hears anything. Then both will-calls come, the leaving
  // screen first, and the did-calls follow in the same order.
  EXPECT_EQ(log_, (Log{"购物车 didLoad", "首页 willDisappear", "购物车 willAppear", "首页 didDisappear",
                       "购物车 didAppear"}));
  EXPECT_EQ(gate->asked, Log{"购物车"});
  EXPECT_EQ(gate->selected, Log{"购物车"});
  // The view of the tab that was left is taken out of the view tree, not just covered.
  EXPECT_FALSE(nav(0)->view()->superview());
  EXPECT_TRUE(driver_->pickTab("我的"));
  EXPECT_EQ(tabs_->selectedIndex(), 3u);
}

// A tab bar screen of the app's own, made by its own factory, not TabBarController::create.
class OwnTabs : public TabBarController {
 public:
  static std::shared_ptr<OwnTabs> create() { return std::shared_ptr<OwnTabs>(new OwnTabs); }
};

// A plain TEST, since the fixture makes its tabs with TabBarController::create. It therefore needs
// its own environment, window and driver, and resets the UI state before and after itself.
TEST(OwnTabBarTest, ASubclassMadeByItsOwnFactoryHearsTaps) {
  base::test::TaskEnvironment env;
  test::resetUiForTesting();
  auto tabs = OwnTabs::create();
  tabs->setViewControllers({ViewController::create(), ViewController::create()});
  auto window = Window::create();
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  test::AppDriver driver(window);
  EXPECT_TRUE(driver.pickTab(1));
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  test::resetUiForTesting();
}

TEST_F(TabBarTest, ShouldSelectVetoKeepsTheTabAndMayPushOnTheHomeTab) {
  auto gate = std::make_shared<Gate>();
  tabs_->setDelegate(gate);
  // True here means that the tap landed, not that the tab changed: the gate refuses it and the
  // index stays 0. The tap on the hidden bar further down returns false.
  EXPECT_TRUE(driver_->pickTab(3));
  EXPECT_EQ(tabs_->selectedIndex(), 0u);
  EXPECT_TRUE(gate->selected.empty());
  EXPECT_EQ(nav(0)->topViewController()->title(), "login");
  EXPECT_TRUE(tabs_->tabBar()->isHidden());  // the login screen hides the bottom bar
  EXPECT_EQ(driver_->visibleViewController()->title(), "login");
  EXPECT_FALSE(driver_->pickTab(1));  // the hidden bar cannot be tapped
  EXPECT_TRUE(driver_->goBack());
  EXPECT_FALSE(tabs_->tabBar()->isHidden());
  // Selecting from code asks no one.
  tabs_->setSelectedIndex(1);
  EXPECT_EQ(tabs_->selectedIndex(), 1u);
  // Still the single title from the first tap. The tap on the hidden bar asked nothing, and
  // setSelectedIndex(1) went through although the gate would have refused that tab while logged
  // out.
  EXPECT_EQ(gate->asked, Log{"我的"});
}

TEST_F(TabBarTest, TappingTheSelectedTabPopsItsStackToTheRoot) {
  nav(0)->pushViewController(ViewController::create(), false);
  // The tap on the tab already showing takes the stack from two screens back to one.
  EXPECT_TRUE(driver_->pickTab(0));
  EXPECT_EQ(nav(0)->viewControllers().size(), 1u);
}

TEST_F(TabBarTest, ItemsShowTitlesImagesAndBadges) {
  auto item = nav(1)->tabBarItem();
  auto image = Image::withColor(Color::black(), {25, 25}, 2);
  auto selectedImage =
      Image::withColor(Color::red(), {25, 25}, 2)->withRenderingMode(Image::RenderingMode::alwaysOriginal);
  item->setImage(image);
  item->setSelectedImage(selectedImage);
  // Fetched once, before the badge is set, so the checks below show that changes to the item reach
  // a button that already exists.
  auto button = tabs_->tabBar()->buttonAtIndex(1);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->titleLabel()->text(), "消息");
  EXPECT_FALSE(button->badgeView());
  item->setBadgeValue("5");
  ASSERT_TRUE(button->badgeLabel());
  EXPECT_EQ(button->badgeLabel()->text(), "5");
  EXPECT_EQ(button->badgeView()->superview(), button);
  EXPECT_TRUE(driver_->ui().findByText("5"));
  // No value removes the badge view altogether; it does not leave an empty badge behind.
  item->setBadgeValue(std::nullopt);
  EXPECT_FALSE(button->badgeView());
  tabs_->setSelectedIndex(1);
  EXPECT_EQ(button->imageView()->image(), selectedImage);  // drawn in its own colours
}

TEST_F(TabBarTest, TitleAttributesComeFromTheItemOrTheRegistry) {
  Appearance::tabBarItem().titleTextAttributes[ControlState::kNormal] = TextAttributes{.color = Color::white()};
  // Called after the registry change and before the button is read. The item's own attributes
  // further down show without such a call and win over the registry.
  tabs_->tabBarItemsChanged();
  auto button = tabs_->tabBar()->buttonAtIndex(2);
  EXPECT_EQ(button->titleLabel()->textColor(), Color::white());
  nav(2)->tabBarItem()->setTitleTextAttributes(TextAttributes{.color = Color::red()}, ControlState::kNormal);
  EXPECT_EQ(button->titleLabel()->textColor(), Color::red());
}

}  // namespace
}  // namespace ui
