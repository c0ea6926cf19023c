/*
 * Runs view animations, view transitions and layer animations against a clock that moves only when
 * a test moves it. A test starts an animation, checks what holds as soon as the call returns, then
 * steps env_ to just short of the expected end and on to it. AnimationLog shows what was
 * requested, and the callbacks show when and how it ended. The log and the animations switch are
 * static and outlive a test, so the fixture resets both.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/View.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ui {
namespace {

class AnimationTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  std::shared_ptr<View> view_ = View::create(Rect(0, 0, 100, 100));
  AnimationTest() {
    // Records left by an earlier test would upset the exact record count that the transitions test
    // expects.
    AnimationLog::clear();
    View::setAnimationsEnabled(true);
  }
  ~AnimationTest() override { View::setAnimationsEnabled(true); }
};

TEST_F(AnimationTest, EndStateAtOnceCompletionAfterDelayPlusDuration) {
  std::vector<bool> finished;
  View::animateWithDuration(
      0.3, 0.2, AnimationOption::kCurveEaseOut, [&] { view_->setAlpha(0); },
      [&](bool done) { finished.push_back(done); });
  EXPECT_EQ(view_->alpha(), 0);  // the end state is there when the call returns
  EXPECT_TRUE(finished.empty());
  // Delay and duration add up: 0.2 + 0.3 = 0.5. The clock stops at 0.49 first, and the last 0.01
  // lands on the end.
  env_.fastForwardBy(0.49);
  EXPECT_TRUE(finished.empty());
  env_.fastForwardBy(0.01);
  EXPECT_EQ(finished, (std::vector<bool>{true}));

  const auto* record = AnimationLog::last();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, AnimationLog::Kind::animation);
  EXPECT_DOUBLE_EQ(record->duration, 0.3);
  EXPECT_DOUBLE_EQ(record->delay, 0.2);
  // The literal is 2 << 16, so this pins the numeric value of kCurveEaseOut as well as its being
  // passed on.
  EXPECT_EQ(record->options, 0x20000u);
}

TEST_F(AnimationTest, CompletionNeverRunsInsideTheCall) {
  int completions = 0;
  // Even a zero duration defers the completion: the count is still 0 on return and becomes 1 once
  // the queue has run.
  View::animateWithDuration(
      0, [] {}, [&](bool) { ++completions; });
  EXPECT_EQ(completions, 0);
  env_.runUntilIdle();
  EXPECT_EQ(completions, 1);

  View::animateWithDuration(
      1, 0, AnimationOption::kRepeat, [] {}, [&](bool) { ++completions; });
  env_.fastForwardBy(100);
  EXPECT_EQ(completions, 1);  // a repeating animation never completes
}

TEST_F(AnimationTest, DisabledAnimationsCompleteAtTheNextTurnAndAreRecordedAsSuch) {
  int completions = 0;
  View::performWithoutAnimation([&] {
    EXPECT_FALSE(View::areAnimationsEnabled());
    View::animateWithDuration(
        0.3,
        [&] {
          view_->setCenter({10, 10});
        },
        [&](bool) { ++completions; });
  });
  EXPECT_TRUE(View::areAnimationsEnabled());
  // The clock is not advanced here, although 0.3 seconds were requested.
  env_.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(AnimationLog::last()->animated);
  EXPECT_DOUBLE_EQ(AnimationLog::last()->duration, 0.3);  // what was asked for
}

TEST_F(AnimationTest, TransitionsRecordTheirViewAndOptions) {
  auto parent = View::create();
  auto from = View::create();
  auto to = View::create();
  auto sibling = View::create();
  parent->addSubview(from);
  parent->addSubview(sibling);
  bool done = false;
  View::transitionFromView(from, to, 0.25, AnimationOption::kTransitionCrossDissolve, [&](bool) { done = true; });
  // The new view takes the old one's place at index 0, in front of sibling, instead of being
  // appended.
  EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<View>>{to, sibling}));
  EXPECT_EQ(from->superview(), nullptr);
  const auto* record = AnimationLog::last();
  EXPECT_EQ(record->kind, AnimationLog::Kind::transition);
  EXPECT_EQ(record->options, AnimationOption::kTransitionCrossDissolve);
  // The record names the container of the swap, not either swapped view, and refers to it weakly.
  EXPECT_EQ(record->view.lock(), parent);
  env_.fastForwardBy(0.24);
  EXPECT_FALSE(done);
  env_.fastForwardBy(0.01);
  EXPECT_TRUE(done);

  View::transitionWithView(view_, 0.25, 5u << 20, [&] { view_->setHidden(true); });
  EXPECT_TRUE(view_->isHidden());
  EXPECT_EQ(AnimationLog::records().size(), 2u);
}

TEST_F(AnimationTest, LayerAnimationsStayForTheirDurationUnderTheirKey) {
  std::vector<std::string> stops;
  LayerAnimation push;
  push.type = "push";
  push.subtype = "fromRight";
  push.timing = "linear";
  push.duration = 0.3;
  push.didStop = [&](bool finished) { stops.push_back(finished ? "first finished" : "first cut"); };
  view_->layer().addAnimation(push, "animationID");
  ASSERT_NE(view_->layer().animationForKey("animationID"), nullptr);
  EXPECT_EQ(view_->layer().animationForKey("animationID")->subtype, "fromRight");
  EXPECT_EQ(AnimationLog::last()->kind, AnimationLog::Kind::layer);
  EXPECT_EQ(AnimationLog::last()->key, "animationID");

  push.didStop = [&](bool finished) { stops.push_back(finished ? "second finished" : "second cut"); };
  env_.fastForwardBy(0.2);
  view_->layer().addAnimation(push, "animationID");  // replaces the running one
  env_.fastForwardBy(0.29);
  // The replacement started at 0.2 and so ends at 0.5. At 0.49 the first animation's own end, 0.3,
  // has passed, so its stale end must not have removed the entry now under the same key.
  EXPECT_NE(view_->layer().animationForKey("animationID"), nullptr);
  env_.fastForwardBy(0.01);
  EXPECT_EQ(view_->layer().animationForKey("animationID"), nullptr);
  EXPECT_EQ(stops, (std::vector<std::string>{"first cut", "second finished"}));

  LayerAnimation spin;
  spin.keyPath = "transform.rotation";
  spin.repeatCount = INFINITY;
  view_->layer().addAnimation(spin, "");
  // An infinite repeat count has no end to reach, so only explicit removal clears the entry.
  env_.fastForwardBy(1000);
  EXPECT_EQ(view_->layer().animationKeys().size(), 1u);
  view_->layer().removeAllAnimations();
  EXPECT_TRUE(view_->layer().animationKeys().empty());
}

TEST_F(AnimationTest, PendingLayerAnimationsDieWithTheirView) {
  LayerAnimation fade;
  fade.duration = 1;
  bool stopped = false;
  fade.didStop = [&](bool) { stopped = true; };
  view_->layer().addAnimation(fade, "fade");
  view_.reset();
  env_.fastForwardBy(2);  // the pending end must not touch the destroyed layer
  // Destroying the view drops the callback altogether: it is not called with false either, unlike
  // when an animation is replaced.
  EXPECT_FALSE(stopped);
}

}  // namespace
}  // namespace ui
