/*
 * Checks how the UI helpers find the current screen and navigation controller, pop screens by
 * count or class, chain text fields through the return key, and build a placeholder picture. What
 * the first groups return depends on the window's root: a main tab bar or a plain navigation
 * controller, which each test installs through launchWith. The field tests add a form with three
 * tagged text fields on top of the same fixture. The picture test reads its two images from a
 * resource root in a temporary folder.
 */
#include "Widgets/UIUtils.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TextField.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace widgets::test {
namespace {

using ui::NavigationController;
using ui::TextField;

class UIUtilsTest : public WidgetsTest {
 protected:
  // A resource root of our own holding the given images, each of one colour.
  void writeImage(const std::string& name, ui::Size size, const ui::Color& color) {
    auto root = home_.dir() / "Resources";
    base::Bundle::setResourceRoot(root);
    // Scale 1 makes one point one pixel, so the sizes given by a test are also the pixel sizes in
    // the file.
    auto image = ui::Image::withColor(color, size, 1);
    ASSERT_TRUE(base::Files::writeAtomically(root / name, image->pngData()).ok());
  }

  // The main tab bar with a navigation controller per tab, as showMainCtr leaves it.
  std::vector<std::shared_ptr<NavigationController>> launchMainTab() {
    // The same controllers are kept in two lists because a vector of navigation controllers does
    // not convert to the vector of view controllers that the tab bar takes. The typed list goes
    // back to the test, in tab order.
    std::vector<std::shared_ptr<NavigationController>> tabs;
    std::vector<std::shared_ptr<ui::ViewController>> controllers;
    for (const char* title : {"首页", "消息", "购物车", "我的"}) {
      tabs.push_back(NavigationController::create(TestScreen::create(title)));
      controllers.push_back(tabs.back());
    }
    auto mainTab = ui::TabBarController::create();
    mainTab->setViewControllers(controllers);
    // The tab bar is installed twice over: as the window's root and as the delegate's mainTab,
    // which tests later use to select a tab.
    launchWith(mainTab)->setMainTab(mainTab);
    return tabs;
  }
};

// The two lookups serve different roots: with the tab bar at the root, the navigation controller
// is found but the current screen is null. Before launch both must return null without failing.
TEST_F(UIUtilsTest, UnderTheMainTabBarCurrentNavCtrIsTheSelectedTabsAndThereIsNoCurrentScreen) {
  EXPECT_EQ(UIUtils::currentNavCtr(), nullptr);  // before launch
  EXPECT_EQ(UIUtils::currentViewController(), nullptr);

  auto tabs = launchMainTab();
  AppDelegate::delegate()->mainTab()->setSelectedIndex(2);
  EXPECT_EQ(UIUtils::currentNavCtr(), tabs[2]);
  EXPECT_EQ(UIUtils::currentViewController(), nullptr);
}

TEST_F(UIUtilsTest, UnderARootNavigationControllerTheCurrentScreenIsItsTop) {
  auto login = TestScreen::create("登录");
  auto navigation = NavigationController::create(login);
  launchWith(navigation);
  EXPECT_EQ(UIUtils::currentViewController(), login);
  auto next = TestScreen::create("注册");
  navigation->pushViewController(next, false);
  EXPECT_EQ(UIUtils::currentViewController(), next);
  EXPECT_EQ(UIUtils::currentNavCtr(), nullptr);  // no main tab bar yet
}

// With three screens on the stack only counts 1 and 2 leave something to pop to. A count of 3
// would remove the bottom screen as well, so it is ignored like 7 and -1.
TEST_F(UIUtilsTest, PopToCountRemovesThatManyScreens) {
  auto navigation = NavigationController::create(TestScreen::create("一"));
  launchWith(navigation);
  navigation->pushViewController(TestScreen::create("二"), false);
  navigation->pushViewController(TestScreen::create("三"), false);

  for (int outOfRange : {3, 7, -1, 0}) {  // 0 pops to the top itself: nothing to do
    UIUtils::popToViewContorllerWithCount(outOfRange);
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << outOfRange;
  }
  UIUtils::popToViewContorllerWithCount(1);
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(navigation->lastTransitionAnimated());
}

// From the bottom the stack is plain, form, another TestScreen, plain. Both TestScreens match
// "BaseController", so ending on the form shows that the lowest match wins, not the one nearest
// the top. A name that matches nothing leaves all four in place.
TEST_F(UIUtilsTest, PopToClassStopsAtTheLowestScreenOfThatClass) {
  auto bottom = ui::ViewController::create();
  auto form = TestScreen::create("表单");
  auto navigation = NavigationController::create(bottom);
  launchWith(navigation);
  navigation->pushViewController(form, false);
  navigation->pushViewController(TestScreen::create("选择"), false);
  navigation->pushViewController(ui::ViewController::create(), false);

  UIUtils::popToViewContorllerWithClass("NoSuchScreen");
  EXPECT_EQ(navigation->viewControllers().size(), 4u);
  UIUtils::popToViewContorllerWithClass("BaseController");
  EXPECT_EQ(navigation->topViewController(), form);
  EXPECT_TRUE(navigation->lastTransitionAnimated());
}

// Tab 0 holds two screens, so either call would have a valid target there; the stack stays at two
// because the root is the tab bar and not a navigation controller.
TEST_F(UIUtilsTest, PopsDoNothingUnderTheMainTabBar) {
  auto tabs = launchMainTab();
  tabs[0]->pushViewController(TestScreen::create(), false);
  UIUtils::popToViewContorllerWithCount(1);
  UIUtils::popToViewContorllerWithClass("BaseController");
  EXPECT_EQ(tabs[0]->viewControllers().size(), 2u);
}

class FieldChainTest : public UIUtilsTest {
 protected:
  // The fields are siblings in one view with consecutive tags, which is what the lookup of the
  // next field depends on.
  FieldChainTest() {
    auto form = TestScreen::create();
    launchWith(form);
    for (int tag = 1; tag <= 3; ++tag) {
      fields_.push_back(TextField::create(ui::Rect(10, 40.0 * tag, 200, 30)));
      fields_.back()->setTag(tag);
      form->view()->addSubview(fields_.back());
    }
  }
  // The tag must be 1 to 3. Nothing checks it, and 0 would turn into a huge index when cast to
  // size_t.
  std::shared_ptr<TextField> field(int tag) { return fields_[static_cast<size_t>(tag - 1)]; }
  std::vector<std::shared_ptr<TextField>> fields_;
};

TEST_F(FieldChainTest, ReturnMovesTheFocusToTheFieldTaggedOneHigher) {
  UIUtils::nextBecomeFirstResponderWithCurrentTextField(field(1));
  // The field needs the focus first, as the return key is only meaningful while it is being
  // edited.
  ASSERT_TRUE(field(1)->becomeFirstResponder());
  field(1)->pressReturn();
  EXPECT_TRUE(field(2)->isFirstResponder());
}

// Fields can be linked repeatedly, for example when a form is set up again, so a new link must
// take the place of the old one; otherwise one press would try to focus both targets.
TEST_F(FieldChainTest, LinkingAgainReplacesTheLink) {
  UIUtils::nextBecomeFirstResponderWithCurrentTextField(field(1), field(2));
  UIUtils::nextBecomeFirstResponderWithCurrentTextField(field(1), field(3));
  EXPECT_EQ(field(1)->targetActions().size(), 1u);  // one return-key action, not two
  ASSERT_TRUE(field(1)->becomeFirstResponder());
  field(1)->pressReturn();
  EXPECT_TRUE(field(3)->isFirstResponder());
}

// Three ways to have no next field: the right tag on a view of the wrong type, no superview to
// search, and an explicit null. In the tagged and null cases no action may be left on the field.
TEST_F(FieldChainTest, NoLinkWithoutATextFieldTaggedOneHigher) {
  auto label = ui::Label::create();
  label->setTag(4);
  field(3)->superview()->addSubview(label);
  UIUtils::nextBecomeFirstResponderWithCurrentTextField(field(3));             // tag 4 is a label
  UIUtils::nextBecomeFirstResponderWithCurrentTextField(TextField::create());  // no superview
  UIUtils::nextBecomeFirstResponderWithCurrentTextField(field(2), nullptr);
  EXPECT_TRUE(field(3)->targetActions().empty());
  EXPECT_TRUE(field(2)->targetActions().empty());
}

TEST_F(FieldChainTest, LinkToAFieldThatIsGoneDoesNothing) {
  auto next = TextField::create();
  field(1)->superview()->addSubview(next);
  UIUtils::nextBecomeFirstResponderWithCurrentTextField(field(1), next);
  // Both the superview and the local variable hold the field, so both must let go before it can be
  // destroyed. The link itself must not keep it alive or reach for it afterwards.
  next->removeFromSuperview();
  next.reset();
  ASSERT_TRUE(field(1)->becomeFirstResponder());
  field(1)->pressReturn();
  EXPECT_FALSE(field(1)->isFirstResponder());  // the return key still closes the keyboard
}

// The 20 by 20 background has to fill the whole 320 by 160 picture, while the crossbeam keeps its
// 98 by 76 size. Centring puts its corner at ((320 - 98) / 2, (160 - 76) / 2) = (111, 42).
TEST_F(UIUtilsTest, PlaceholderPictureCentresTheCrossbeamOnTheStretchedBackground) {
  ui::Color grey = ui::Color::fromRGB(200, 200, 200);
  ui::Color red = ui::Color::fromRGB(255, 0, 0);
  writeImage("default_picture_bg.png", {20, 20}, grey);
  writeImage("default_picture_crossbeam.png", {98, 76}, red);

  auto picture = UIUtils::getDefaultImageWithFrame(ui::Rect(0, 0, 320, 160));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (ui::Size{320, 160}));
  EXPECT_EQ(picture->scale(), 1);
  EXPECT_EQ(picture->pixelAt(0, 0), grey);
  EXPECT_EQ(picture->pixelAt(319, 159), grey);
  // These four samples pin both edges: x = 110 is just outside and 111 the first red column, then
  // (208, 117) is the last red pixel and (209, 118) is background again.
  EXPECT_EQ(picture->pixelAt(110, 42), grey);
  EXPECT_EQ(picture->pixelAt(111, 42), red);
  EXPECT_EQ(picture->pixelAt(111 + 97, 42 + 75), red);
  EXPECT_EQ(picture->pixelAt(111 + 98, 42 + 76), grey);
}

}  // namespace
}  // namespace widgets::test
