/*
 * Checks the helpers that put buttons into a screen's navigation bar and the hooks those buttons
 * call. The fixture launches a stack with two screens, so the upper one has something to go back
 * to, and the tests install items on it and trigger them by a tap on the bar or by an event sent
 * to the button. Right items are judged by the click count of the screen, back items by which
 * screen is on top afterwards.
 */
#include "Platform/ui/NavigationItem.hpp"

#include "Platform/base/Files.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace widgets::test {
namespace {

class NavigationItemTest : public WidgetsTest {
 protected:
  // The members below are already built when this body runs. The push is made without animation,
  // which also lets a later check tell an animated pop from this transition.
  NavigationItemTest() {
    launchWith(navigation_);
    navigation_->pushViewController(second_, false);
  }

  ui::test::AppDriver app() { return ui::test::AppDriver(AppDelegate::delegate()->window()); }

  // Gives null when there is no right item or when its custom view is not a button, so callers
  // assert on the result before using it.
  std::shared_ptr<ui::Button> rightButton(const std::shared_ptr<BaseController>& screen) {
    auto item = screen->navigationItem()->rightBarButtonItem();
    return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
  }

  // Declaration order matters: members are initialised from top to bottom, and navigation_ takes
  // first_ as its root.
  std::shared_ptr<TestScreen> first_ = TestScreen::create("车友圈");
  std::shared_ptr<TestScreen> second_ = TestScreen::create("详情");
  std::shared_ptr<ui::NavigationController> navigation_ = ui::NavigationController::create(first_);
};

TEST_F(NavigationItemTest, LeftItemClickPopsExceptOnTheBottomScreen) {
  second_->leftItemClick(nullptr);
  EXPECT_EQ(navigation_->topViewController(), first_);
  // The fixture's push was not animated, so a true here comes from the pop that leftItemClick
  // made.
  EXPECT_TRUE(navigation_->lastTransitionAnimated());
  first_->leftItemClick(nullptr);
  EXPECT_EQ(navigation_->topViewController(), first_);
  TestScreen::create()->leftItemClick(nullptr);  // outside any stack: nothing
}

TEST_F(NavigationItemTest, TitledItemsCallTheScreensHooks) {
  NavigationItem::addRightButtonItemWithTitle(second_, "完成");
  NavigationItem::addBackButtonItemWithTitle(second_, "返回");
  auto right = second_->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(right);
  EXPECT_EQ(right->style(), ui::BarButtonItemStyle::bordered);
  EXPECT_EQ(right->action().action, "rightItemClick:");
  EXPECT_EQ(second_->navigationItem()->leftBarButtonItem()->action().action, "leftItemClick:");

  ASSERT_TRUE(app().tapBarButton("完成"));
  EXPECT_EQ(second_->rightClicks, 1);
  // The back button is tapped last, because it takes second_ off the stack and its right item
  // leaves the bar with it.
  ASSERT_TRUE(app().tapBarButton("返回"));
  EXPECT_EQ(navigation_->topViewController(), first_);
}

TEST_F(NavigationItemTest, ImageItemsAre21PointButtonsCallingTheHooks) {
  auto icon = ui::Image::withColor(ui::Color::red(), {21, 21}, 2);
  NavigationItem::addRightButtonItemWithImage(second_, icon);
  auto button = rightButton(second_);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame().size, (ui::Size{21, 21}));
  EXPECT_EQ(button->backgroundImageForState(ui::ControlState::kNormal), icon);
  // Sends the touch event straight to the button, so this checks the button's wiring to the hook
  // without searching the bar for it.
  button->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  EXPECT_EQ(second_->rightClicks, 1);

  NavigationItem::addBackButtonItemWithImage(second_, icon);
  auto back = std::dynamic_pointer_cast<ui::Button>(second_->navigationItem()->leftBarButtonItem()->customView());
  ASSERT_TRUE(back);
  back->sendActionsForControlEvents(ui::ControlEvent::kTouchUpInside);
  EXPECT_EQ(navigation_->topViewController(), first_);
}

TEST_F(NavigationItemTest, BackItemTitledAfterTheScreenBelow) {
  // The lower screen gets a back item whose title differs from its own, so the two helpers can be
  // told apart: one takes the screen's title, the other the title of this item. The second call
  // replaces the left item set by the first.
  first_->navigationItem()->setBackBarButtonItem(ui::BarButtonItem::create("上一页", ui::BarButtonItemStyle::plain));
  NavigationItem::setNavBackItemByLastControllerTitle(second_);
  EXPECT_EQ(second_->navigationItem()->leftBarButtonItem()->title(), "车友圈");
  NavigationItem::setNavBackItemByLastControllerBackTitle(second_);
  EXPECT_EQ(second_->navigationItem()->leftBarButtonItem()->title(), "上一页");

  // With second_ popped, first_ has no screen below it to take a title from, and both helpers must
  // leave its left item unset.
  navigation_->popViewControllerAnimated(false);
  NavigationItem::setNavBackItemByLastControllerTitle(first_);  // alone in its stack
  NavigationItem::setNavBackItemByLastControllerBackTitle(first_);
  EXPECT_EQ(first_->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(NavigationItemTest, ReadyMadeRightButtonsSizeToTheirContentOnTheBarImage) {
  auto root = home_.dir() / "Resources";
  // The bar images are looked up under the resource root, so the root is set and the two files are
  // written before a helper asks for them.
  base::Bundle::setResourceRoot(root);
  for (const char* name : {"nav_top_detail_btn.png", "nav_top_right_arrow_btn.png"}) {
    ASSERT_TRUE(
        base::Files::writeAtomically(root / name, ui::Image::withColor(ui::Color::gray(), {40, 30})->pngData()).ok());
  }

  auto icon = ui::Image::withColor(ui::Color::red(), {20, 18}, 1);
  NavigationItem::setNavRightItemWithImage(second_, icon);
  auto imageButton = rightButton(second_);
  ASSERT_TRUE(imageButton);
  // The width is the icon's 20 plus 24, so 44. The height is 30 whatever the icon's own height,
  // here 18. The 40-wide bar image has to stretch to fit, hence the check for a resizable
  // background.
  EXPECT_EQ(imageButton->frame().size, (ui::Size{20 + 24, 30}));
  EXPECT_EQ(imageButton->imageForState(ui::ControlState::kNormal), icon);
  EXPECT_TRUE(imageButton->backgroundImageForState(ui::ControlState::kNormal)->isResizable());

  NavigationItem::setNavRightArrowItemWithTitle(second_, "筛选");
  auto arrow = rightButton(second_);
  ASSERT_TRUE(arrow);
  // Measured without the two spaces that the helper appends to the title: the button's width
  // follows the bare text in bold 12 plus 24, while the tap below has to name the title with its
  // spaces.
  double titleWidth = ui::TextLayout::singleLineSize("筛选", ui::Font::boldSystem(12)).width;
  EXPECT_EQ(arrow->frame().size, (ui::Size{titleWidth + 24, 30}));
  EXPECT_EQ(arrow->titleForState(ui::ControlState::kNormal), "筛选  ");
  EXPECT_EQ(arrow->titleColorForState(ui::ControlState::kHighlighted), ui::Color::black());
  EXPECT_TRUE(arrow->titleLabel()->font().isBold());
  ASSERT_TRUE(app().tapBarButton("筛选  "));
  // The image button before it was not tapped, so this one tap makes the count 1.
  EXPECT_EQ(second_->rightClicks, 1);
}

}  // namespace
}  // namespace widgets::test
