/*
 * Runs the resend countdown of a verification-code button on mock time and reads back its title
 * and enabled state. A start shows 59 at once, each second takes one off, and after 59 seconds the
 * button is enabled again with the idle title. The tests stop a millisecond before a change and
 * then step over it, which pins the exact moment.
 */
#include "Account/CodeCountdown.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CodeCountdownTest : public testing::Test {
 protected:
  CodeCountdownTest() { button_->setTitle(std::string("免费获取")); }

  std::string title() const { return button_->currentTitle(); }

  base::test::TaskEnvironment env_;
  // Must stay declared before `countdown_`, whose initialiser uses the button.
  std::shared_ptr<ui::Button> button_ = ui::Button::create(ui::Rect(0, 0, 70, 30));
  std::unique_ptr<CodeCountdown> countdown_ = CodeCountdown::create(button_, "免费获取");
};

TEST_F(CodeCountdownTest, CountsFrom59AtOnceToOneThenEndsWithTheIdleTitle) {
  countdown_->start(nullptr);
  EXPECT_EQ(title(), "59(S)");
  EXPECT_FALSE(button_->isEnabled());
  EXPECT_TRUE(countdown_->isRunning());
  // 59 shows at 0 s and 2 from 57 s, so 57.999 s is the last millisecond before 1.
  env_.fastForwardBy(57.999);
  EXPECT_EQ(title(), "2(S)");
  env_.fastForwardBy(0.001);
  EXPECT_EQ(title(), "1(S)");
  EXPECT_EQ(countdown_->timeCount(), 1);
  env_.fastForwardBy(0.999);
  EXPECT_FALSE(button_->isEnabled());
  env_.fastForwardBy(0.001);  // 59 s after the code was sent
  EXPECT_EQ(title(), "免费获取");
  EXPECT_TRUE(button_->isEnabled());
  EXPECT_FALSE(countdown_->isRunning());
  // The counter is back at 60, not left at 0, once the countdown has ended.
  EXPECT_EQ(countdown_->timeCount(), 60);
  env_.fastForwardBy(5);
  EXPECT_EQ(title(), "免费获取");
}

TEST_F(CodeCountdownTest, ASecondStartLeavesOneTimerThatEnds59SecondsAfterIt) {
  countdown_->start(nullptr);
  env_.fastForwardBy(1);
  EXPECT_EQ(title(), "58(S)");
  countdown_->start(nullptr);
  EXPECT_EQ(title(), "59(S)");
  env_.fastForwardBy(1);
  EXPECT_EQ(title(), "58(S)");  // one step a second: a second timer would make it 57
  env_.fastForwardBy(57.999);
  EXPECT_FALSE(button_->isEnabled());
  env_.fastForwardBy(0.001);
  EXPECT_TRUE(button_->isEnabled());
  EXPECT_EQ(title(), "免费获取");
}

TEST_F(CodeCountdownTest, TheEndTitleIsTheScreensAndALabelCanCarryTheText) {
  auto label = ui::Label::create();
  label->setText("获取验证码");
  auto binding = CodeCountdown::create(button_, "重新获取", label);
  binding->start(nullptr);
  EXPECT_EQ(label->text(), "59(S)");
  EXPECT_EQ(title(), "免费获取");  // the button's own title stays
  env_.fastForwardBy(59);
  EXPECT_EQ(label->text(), "重新获取");
  EXPECT_TRUE(button_->isEnabled());
}

TEST_F(CodeCountdownTest, TheRunningCountdownKeepsItsScreenAliveUntilItEnds) {
  auto screen = std::make_shared<int>(1);
  std::weak_ptr<int> watch = screen;
  countdown_->start(screen);
  // Drops the test's own reference, so from here only the countdown can keep the object alive.
  screen.reset();
  env_.fastForwardBy(58);
  EXPECT_FALSE(watch.expired());
  env_.fastForwardBy(1);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
