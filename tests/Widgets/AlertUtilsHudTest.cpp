/*
 * Checks two kinds of overlay from AlertUtils: the spinner that a controller remembers, and the
 * short text hint placed in the window. A spinner goes from showHudInView to hideHud, with hud()
 * returning the one remembered for that controller; it stays until hidden. A hint belongs to no
 * controller, needs a window to appear in and removes itself after its time. The tests launch a
 * window only where a hint needs one.
 */
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace widgets::test {
namespace {

using ui::ProgressOverlay;

class AlertUtilsHudTest : public WidgetsTest {
 protected:
  // The spinner is remembered for this controller but drawn in view_, which is a separate view and
  // not the controller's own.
  std::shared_ptr<TestScreen> screen_ = TestScreen::create();
  std::shared_ptr<ui::View> view_ = ui::View::create(ui::Rect(0, 0, 320, 400));
};

TEST_F(AlertUtilsHudTest, ShowHudRemembersASpinnerSizedToTheView) {
  AlertUtils::showHudInView(*screen_, view_, "正在加载");
  auto hud = AlertUtils::hud(*screen_);
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->superview(), view_);
  EXPECT_EQ(hud->frame(), view_->bounds());
  EXPECT_EQ(hud->mode(), ui::ProgressOverlayMode::indeterminate);
  EXPECT_EQ(hud->labelText(), "正在加载");
  EXPECT_TRUE(hud->isShowing());
  EXPECT_TRUE(hud->lastChangeAnimated());
  env_.fastForwardBy(3600);
  EXPECT_TRUE(hud->isShowing());  // no time limit of its own
}

TEST_F(AlertUtilsHudTest, HideHudHidesAnimatedButKeepsTheSpinnerRememberedAndInItsView) {
  AlertUtils::hideHud(*screen_);  // none yet: nothing happens
  AlertUtils::showHudInView(*screen_, view_, "请稍候");
  auto hud = AlertUtils::hud(*screen_);
  AlertUtils::hideHud(*screen_);
  // Even after the fade has run its full time the spinner is only hidden: it stays in the view,
  // and hud() still returns it.
  env_.fastForwardBy(ProgressOverlay::kAnimationDuration);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_TRUE(hud->lastChangeAnimated());
  EXPECT_EQ(hud->superview(), view_);
  EXPECT_EQ(AlertUtils::hud(*screen_), hud);
}

// A second call before hideHud used to forget the first spinner while it stayed on
// screen, taking touches for the life of the view.
TEST_F(AlertUtilsHudTest, SecondShowHudTakesThePreviousSpinnerAway) {
  auto otherView = ui::View::create(ui::Rect(0, 0, 320, 200));
  AlertUtils::showHudInView(*screen_, view_, "发送中");
  auto first = AlertUtils::hud(*screen_);
  AlertUtils::showHudInView(*screen_, otherView, "加载中");

  // The first spinner must be out of its view altogether, not merely hidden, although the second
  // one was shown in a different view.
  EXPECT_FALSE(first->isShowing());
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_TRUE(ProgressOverlay::allForView(*view_).empty());
  ASSERT_EQ(ProgressOverlay::allForView(*otherView).size(), 1u);
  EXPECT_EQ(AlertUtils::hud(*screen_), ProgressOverlay::forView(*otherView));
  // Acts on the remembered spinner, which is now the second one.
  AlertUtils::hideHud(*screen_);
  EXPECT_FALSE(AlertUtils::hud(*screen_)->isShowing());
}

TEST_F(AlertUtilsHudTest, EachControllerRemembersItsOwnSpinner) {
  auto other = TestScreen::create();
  AlertUtils::showHudInView(*screen_, view_, "甲");
  EXPECT_EQ(AlertUtils::hud(*other), nullptr);
  AlertUtils::showHudInView(*other, view_, "乙");
  EXPECT_EQ(AlertUtils::hud(*screen_)->labelText(), "甲");
  // Both spinners sit in one view. Showing one replaces only the spinner of the same controller,
  // so the other stays.
  EXPECT_EQ(ProgressOverlay::allForView(*view_).size(), 2u);
}

struct HintCase {
  double screenHeight;
  float extraOffset;
  double expectedOffset;
};

TEST_F(AlertUtilsHudTest, HintSitsBelowTheCentreOfTheWindowByScreenHeight) {
  // Height 568 starts from 200 and the others from 150, and the extra is added: 568 with 30 gives
  // 230, 480 with -20 gives 130. The taller 667 also starts from 150, so the base does not simply
  // grow with the height.
  for (const HintCase& c : {HintCase{568, 0, 200}, HintCase{480, 0, 150}, HintCase{667, 0, 150}, HintCase{568, 30, 230},
                            HintCase{480, -20, 130}}) {
    SCOPED_TRACE(testing::Message() << c.screenHeight << " + " << c.extraOffset);
    // Starts each case with a fresh application. The screen size follows the reset and comes
    // before the launch, so the window and the hint meet the new height.
    ui::test::resetUiForTesting();
    ui::Screen::mainScreen()->setSize({320, c.screenHeight});
    auto window = launchWith(TestScreen::create())->window();
    // Zero goes through the form without an offset, so both forms are covered.
    if (c.extraOffset == 0) {
      AlertUtils::showHint("已复制");
    } else {
      AlertUtils::showHint("已复制", c.extraOffset);
    }
    auto hint = ProgressOverlay::forView(*window);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->yOffset(), c.expectedOffset);
  }
}

TEST_F(AlertUtilsHudTest, HintIsTextOnlyLetsTouchesThroughAndGoesAfterTwoSeconds) {
  auto window = launchWith(TestScreen::create())->window();
  AlertUtils::showHint("该用户已在群中");
  auto hint = ProgressOverlay::forView(*window);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->mode(), ui::ProgressOverlayMode::text);
  EXPECT_EQ(hint->labelText(), "该用户已在群中");
  EXPECT_EQ(hint->margin(), 10);
  // With interaction off, touches reach the screen beneath while the hint is up.
  EXPECT_FALSE(hint->isUserInteractionEnabled());
  EXPECT_TRUE(hint->lastChangeAnimated());

  env_.fastForwardBy(AlertUtils::kHintSeconds - 0.01);
  EXPECT_TRUE(hint->isShowing());
  // Passes the end of the showing time and then the fade, since the hint leaves the window only
  // when the fade is over.
  env_.fastForwardBy(0.01 + ProgressOverlay::kAnimationDuration);
  EXPECT_EQ(hint->superview(), nullptr);
}

TEST_F(AlertUtilsHudTest, HintWithoutAWindowShowsNothing) {
  AlertUtils::showHint("无窗口");  // no application delegate yet
  // Now there is a delegate but still no window, the second way to have nowhere to show a hint.
  ui::Application::sharedApplication()->setDelegate(AppDelegate::create());
  AlertUtils::showHint("无窗口");
  EXPECT_EQ(AlertUtils::hud(*screen_), nullptr);  // a hint is no spinner of the screen
  EXPECT_TRUE(ProgressOverlay::allForView(*view_).empty());
  // Nothing was kept to show once a window comes.
  auto window = launchWith(TestScreen::create())->window();
  // Runs whatever might have been queued, so a hint held back for later would be caught by the
  // next check.
  env_.runUntilIdle();
  EXPECT_TRUE(ProgressOverlay::allForView(*window).empty());
}

}  // namespace
}  // namespace widgets::test
