/*
 * Tests a progress overlay that is laid over a view: its delayed hiding, its fade, its layout and
 * the way it takes touches. Most tests go through `toast()`, which clears the view's overlays,
 * shows a new one and may schedule its end. Time is moved by hand through `env_`, so the checks
 * can look at the moments just before a deadline, during the fade and after it. An overlay passes
 * through three states: showing, faded out but still a subview, and removed from the view.
 */
#include "Platform/kit/ProgressOverlay.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/Platform/kit/KitTestSupport.hpp"

#include <gtest/gtest.h>

namespace ui {
namespace {

class ProgressOverlayTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  test::WindowFixture ui_;
  // Members are built in the order they are declared, so `ui_` has to stand above this line, whose
  // initialiser reads it.
  std::shared_ptr<View> view_ = ui_.root->view();

  // The app's toast: every overlay of the view goes at once, the new one shows and
  // removes itself after `delay` unless that is 0.
  std::shared_ptr<ProgressOverlay> toast(const std::string& text, double delay, bool spinner = false) {
    // This has to come before `showAddedTo`, since hiding all overlays afterwards would take the
    // new one away too.
    ProgressOverlay::hideAllForView(view_, /*animated=*/false);
    auto overlay = ProgressOverlay::showAddedTo(view_, /*animated=*/true);
    overlay->setMode(spinner ? ProgressOverlayMode::indeterminate : ProgressOverlayMode::text);
    overlay->setLabelText(text);
    overlay->setLabelFont(Font::named("BanglaSangamMN", 15));
    overlay->setMargin(10);
    // Without this flag an overlay that hides itself would stay in the view as a hidden subview.
    overlay->setRemoveFromSuperViewOnHide(true);
    // With a delay the hide is scheduled here and carried out by the clock later; with 0 no timer
    // is set and the overlay stays.
    if (delay > 0) { overlay->hide(/*animated=*/true, delay); }
    return overlay;
  }
};

TEST_F(ProgressOverlayTest, ANewToastRemovesTheOldOneAtOnceAndIsNeverHiddenByItsTimer) {
  auto first = toast("第一条", 2);
  // The first toast is due at 2 s. The second starts at 1 s with a delay of 5, so it is due at 6
  // s.
  env_.fastForwardBy(1);
  auto second = toast("第二条", 5);

  EXPECT_EQ(first->superview(), nullptr);  // gone without a fade
  EXPECT_FALSE(first->lastChangeAnimated());
  EXPECT_EQ(ProgressOverlay::allForView(*view_), std::vector{second});
  EXPECT_EQ(ui_.driver->ui().findByText("第一条"), nullptr);

  env_.fastForwardBy(2);  // past the first toast's own deadline
  // The time is now 3 s: the first toast's deadline has passed and the second still has 3 s to go.
  EXPECT_TRUE(second->isShowing());
  EXPECT_EQ(second->superview(), view_);
  EXPECT_EQ(test::UiDriver::textOf(*ui_.driver->ui().findByText("第二条")), "第二条");
}

TEST_F(ProgressOverlayTest, HidesItselfAfterItsDelayWithAFadeThenLeavesTheView) {
  for (double delay : {1.0, 10.0}) {
    SCOPED_TRACE(delay);
    auto overlay = toast("加载中", delay, /*spinner=*/true);
    // Stops a hundredth of a second short of the deadline, and the next step lands on it, so a
    // hide that comes early or late fails the test.
    env_.fastForwardBy(delay - 0.01);
    EXPECT_TRUE(overlay->isShowing());
    EXPECT_DOUBLE_EQ(overlay->alpha(), 1);
    env_.fastForwardBy(0.01);
    EXPECT_FALSE(overlay->isShowing());
    EXPECT_DOUBLE_EQ(overlay->alpha(), 0);  // faded: invisible, but still in the view
    EXPECT_EQ(overlay->superview(), view_);
    EXPECT_TRUE(overlay->lastChangeAnimated());
    // Removal waits for the end of the fade, which takes one animation duration after the hide
    // began.
    env_.fastForwardBy(ProgressOverlay::kAnimationDuration);
    EXPECT_EQ(overlay->superview(), nullptr);
  }
}

TEST_F(ProgressOverlayTest, WithoutADelayItStaysUntilTheViewsOverlaysAreHidden) {
  auto toastWithoutDelay = toast("请稍候", 0, /*spinner=*/true);
  // A remembered overlay that is not removed when hidden goes too.
  auto kept = ProgressOverlay::showAddedTo(view_, /*animated=*/true);
  env_.fastForwardBy(3600);
  EXPECT_TRUE(toastWithoutDelay->isShowing());
  EXPECT_TRUE(kept->isShowing());

  // The result is the number of overlays hidden: two now, and zero on the repeated call below
  // because none is left in the view.
  EXPECT_EQ(ProgressOverlay::hideAllForView(view_, /*animated=*/false), 2u);
  EXPECT_EQ(toastWithoutDelay->superview(), nullptr);
  EXPECT_EQ(kept->superview(), nullptr);
  EXPECT_TRUE(ProgressOverlay::allForView(*view_).empty());
  EXPECT_EQ(ProgressOverlay::hideAllForView(view_, false), 0u);
}

TEST_F(ProgressOverlayTest, AnOverlayShownAgainDuringItsFadeStays) {
  auto overlay = ProgressOverlay::showAddedTo(view_, /*animated=*/false);
  overlay->setRemoveFromSuperViewOnHide(true);
  overlay->hide(/*animated=*/true, 1);
  // The hide began at 1 s, so at 1.1 s the overlay is on its way out when it is shown again. The
  // end of that first fade must then neither remove it nor leave it transparent.
  env_.fastForwardBy(1.1);  // fading
  overlay->show(/*animated=*/true);
  env_.fastForwardBy(5);
  EXPECT_TRUE(overlay->isShowing());
  EXPECT_EQ(overlay->superview(), view_);
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_DOUBLE_EQ(overlay->alpha(), 1);
}

TEST_F(ProgressOverlayTest, TheBoxHoldsTheSpinnerAndTheLabelWithinTheMarginAroundTheOffsetCentre) {
  auto overlay = toast("连接超时，请稍后再试。", 1);
  overlay->setYOffset(200);
  overlay->layoutIfNeeded();
  // Measured with the same font and size that `toast()` sets; a different font here would make the
  // expected box wrong.
  Size text = TextLayout::singleLineSize("连接超时，请稍后再试。", Font::named("BanglaSangamMN", 15));
  Rect box = overlay->boxFrame();
  EXPECT_EQ(overlay->mode(), ProgressOverlayMode::text);
  EXPECT_TRUE(overlay->indicator()->isHidden());
  // The 20 is the margin of 10 on both sides. The text size is rounded up to whole points, and one
  // point of tolerance is left.
  EXPECT_NEAR(box.width(), std::ceil(text.width) + 20, 1);
  EXPECT_NEAR(box.height(), std::ceil(text.height) + 20, 1);
  EXPECT_NEAR(box.midX(), view_->bounds().midX(), 0.5);
  // A positive offset moves the box down from the view's centre; the horizontal centre is not
  // affected.
  EXPECT_NEAR(box.midY(), view_->bounds().midY() + 200, 0.5);
  EXPECT_TRUE(box.contains(overlay->label()->frame()));

  overlay->setMode(ProgressOverlayMode::indeterminate);
  // Changing the mode only affects the frames after a layout, so it is forced before the spinner's
  // frame is read.
  overlay->layoutIfNeeded();
  Rect spinner = overlay->indicator()->frame();
  EXPECT_FALSE(overlay->indicator()->isHidden());
  EXPECT_TRUE(overlay->indicator()->isAnimating());
  // The spinner sits above the label; the two may touch but not overlap.
  EXPECT_LE(spinner.maxY(), overlay->label()->frame().minY());
  EXPECT_TRUE(overlay->boxFrame().contains(spinner));
}

TEST_F(ProgressOverlayTest, TakesTheTouchesUnderItUnlessToldToPassThemOn) {
  int taps = 0;
  auto button = Button::buttonWithType(ButtonType::system);
  button->setTitle("下单");
  button->setFrame(Rect(100, 100, 120, 44));
  button->addTarget(makeTargetAction(std::static_pointer_cast<const void>(view_), "buy",
                                     [&](const std::shared_ptr<base::Object>&) { ++taps; }),
                    ControlEvent::kTouchUpInside);
  view_->addSubview(button);

  auto overlay = toast("请稍候", 0, /*spinner=*/true);
  // The overlay was added after the button and covers it, so the tap does not reach the button
  // until interaction is switched off on the overlay.
  EXPECT_FALSE(ui_.driver->ui().tap(button));
  EXPECT_EQ(taps, 0);
  overlay->setUserInteractionEnabled(false);
  EXPECT_TRUE(ui_.driver->ui().tap(button));
  EXPECT_EQ(taps, 1);
}

TEST_F(ProgressOverlayTest, RendersADarkBoxWithWhiteText) {
  auto overlay = toast("网络异常，请检查网络状况", 0, /*spinner=*/true);
  overlay->layoutIfNeeded();
  auto image = Renderer::render(*view_, 1);
  ASSERT_TRUE(image);
  Rect box = overlay->boxFrame();
  // At scale 1 points and pixels are the same. The sample is 3 points inside the left edge, within
  // the margin of 10, so no text or spinner can colour it.
  EXPECT_TRUE(test::sameColor(image->pixelAt(static_cast<int>(box.minX()) + 3, static_cast<int>(box.midY())),
                              Color::fromWhite(0.2), 0.05));  // 80 % black over white
  EXPECT_TRUE(Renderer::writePng(*view_, test::screenshotPath("kit-progress-overlay.png")));
}

}  // namespace
}  // namespace ui
