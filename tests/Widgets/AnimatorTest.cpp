/*
 * Runs the two screen animators against a hand-built transition context, so their effect can be
 * read from plain views without a navigation controller. The context reports its end through a
 * callback that the fixture collects, and the tests decide when that end comes by moving the
 * clock. Frames are checked before time passes, because a view carries its final frame from the
 * moment the animation starts.
 */
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/Transition.hpp"
#include "Widgets/BottomAnimatior.hpp"
#include "Widgets/TopAnimatior.hpp"
#include "tests/Widgets/WidgetsFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace widgets::test {
namespace {

class AnimatorTest : public WidgetsTest {
 protected:
  // Completions go into a vector rather than a single flag, so a transition that reported its end
  // twice would fail the comparison with one element.
  std::shared_ptr<ui::TransitionContext> makeContext() {
    ui::TransitionContext::Parts parts;
    parts.container = container_;
    parts.from = from_;
    parts.to = to_;
    parts.fromInitialFrame = ui::Rect(0, 0, 320, 568);
    parts.toFinalFrame = ui::Rect(0, 0, 320, 568);
    parts.onComplete = [this](bool completed) { completions_.push_back(completed); };
    return ui::TransitionContext::create(std::move(parts));
  }

  std::shared_ptr<ui::View> container_ = ui::View::create(ui::Rect(0, 0, 320, 568));
  std::shared_ptr<TestScreen> from_ = TestScreen::create("列表");
  std::shared_ptr<TestScreen> to_ = TestScreen::create("详情");
  std::vector<bool> completions_;
};

TEST_F(AnimatorTest, BothTakeThreeTenthsOfASecond) {
  auto context = makeContext();
  EXPECT_EQ(TopAnimatior::create()->transitionDuration(*context), 0.3);
  EXPECT_EQ(BottomAnimatior::create()->transitionDuration(*context), 0.3);
}

TEST_F(AnimatorTest, TopSlidesTheArrivingScreenUpAndCompletesAtTheEnd) {
  auto context = makeContext();
  TopAnimatior::create()->animateTransition(context);
  EXPECT_EQ(to_->view()->superview(), container_);
  EXPECT_EQ(to_->view()->frame().y(), 0);
  ASSERT_TRUE(ui::AnimationLog::last());
  EXPECT_EQ(ui::AnimationLog::last()->duration, 0.3);

  env_.fastForwardBy(0.29);
  EXPECT_TRUE(completions_.empty());
  // The two steps bracket the 0.3 seconds: nothing may be reported at 0.29, and one true at 0.30.
  env_.fastForwardBy(0.01);
  EXPECT_EQ(completions_, std::vector<bool>{true});
}

TEST_F(AnimatorTest, CancelledTransitionCompletesWithFalse) {
  for (bool top : {true, false}) {
    SCOPED_TRACE(top ? "top" : "bottom");
    // Both rounds share the fixture, so the flag left by the first would otherwise be counted in
    // the second.
    completions_.clear();
    container_->addSubview(from_->view());
    auto context = makeContext();
    if (top) {
      TopAnimatior::create()->animateTransition(context);
    } else {
      BottomAnimatior::create()->animateTransition(context);
    }
    context->cancelInteractiveTransition();
    env_.fastForwardBy(0.3);
    EXPECT_EQ(completions_, std::vector<bool>{false});
  }
}

TEST_F(AnimatorTest, BottomSlidesTheDepartingScreenDownOverTheArrivingOne) {
  container_->addSubview(from_->view());
  auto context = makeContext();
  BottomAnimatior::create()->animateTransition(context);
  ASSERT_EQ(container_->subviews().size(), 2u);
  EXPECT_EQ(container_->subviews().back(), from_->view());  // it covers the destination while it slides
  // 568 is the container's height, so the view comes to rest just below its lower edge.
  EXPECT_EQ(from_->view()->frame().y(), 568);
  EXPECT_EQ(ui::AnimationLog::last()->duration, 0.3);

  env_.fastForwardBy(0.3);
  EXPECT_EQ(completions_, std::vector<bool>{true});
  EXPECT_EQ(container_->subviews(), std::vector<std::shared_ptr<ui::View>>{to_->view()});
}

}  // namespace
}  // namespace widgets::test
