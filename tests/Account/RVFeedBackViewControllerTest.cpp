/*
 * Drives the feedback form through simulated taps and typing, answers its network call by hand and
 * reads the overlay text to tell which stage it has reached. The constructor pushes a form, so a
 * test begins with one on the navigation stack. The clock moves when the test moves it, which lets
 * the delay before closing be checked to a hundredth of a second.
 */
#include "Account/RVFeedBackViewController.hpp"

#include "Widgets/UIPlaceHolderTextView.hpp"
#include "tests/Account/MineTabFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace account::test {
namespace {

constexpr std::string_view kFeedbackCall = "Setting.quenx?behavior=feedback";

class RVFeedBackViewControllerTest : public MineTabTest {
 protected:
  RVFeedBackViewControllerTest() {
    feedback_ = RVFeedBackViewController::create();
    push(feedback_);
  }
  void typeFeedback(const std::string& text) {
    ASSERT_TRUE(ui().tap(feedback_->placeHolderTextView()));
    ASSERT_TRUE(ui().type(text));
  }
  // Runs the submit action directly with a null sender; the empty-text test is the one that goes
  // through the button.
  void submit() { feedback_->qureyPromt(nullptr); }

  std::shared_ptr<RVFeedBackViewController> feedback_;
};

TEST_F(RVFeedBackViewControllerTest, TheFormHasItsTextAndSubmitButton) {
  EXPECT_EQ(feedback_->title(), "意见反馈");
  auto text = feedback_->placeHolderTextView();
  EXPECT_EQ(text->frame(), ui::Rect(0, 10, 320, 170));
  EXPECT_EQ(text->placeholder(), "请输入宝贵意见或者建议");
  auto button = ui().findByText("确认提交");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->frame(), ui::Rect(20, 200, 280, 40));
  shot("feedback-empty");
}

TEST_F(RVFeedBackViewControllerTest, AnEmptyTextIsRefusedAndNothingIsSent) {
  ASSERT_TRUE(ui().tapText("确认提交"));
  EXPECT_EQ(overlayText(feedback_->view()), "内容不能为空");
  EXPECT_TRUE(transport_->started().empty());
}

TEST_F(RVFeedBackViewControllerTest, TheTextGoesAsTypedAndTheFormClosesASecondAfterSuccess) {
  // Whitespace alone counts as content, and the spaces around the second text must arrive
  // untrimmed.
  for (const char* typed : {"  \n ", " 希望增加违章查询 "}) {
    SCOPED_TRACE(typed);
    auto screen = RVFeedBackViewController::create();
    push(screen);
    // The typing and submit helpers act on this field, so it must follow the newly pushed form.
    feedback_ = screen;
    typeFeedback(typed);
    submit();
    EXPECT_EQ(overlayText(feedback_->view()), "请稍候..");
    const auto id = pending(kFeedbackCall);
    EXPECT_EQ(field(id, "feedbackcontent"), typed);
    replyOk(id);
    EXPECT_EQ(overlayText(feedback_->view()), "反馈成功");
    // 0.99 + 0.01 reaches exactly one second, so closing early or late fails.
    env_.fastForwardBy(0.99);
    EXPECT_EQ(nav_->topViewController(), screen);
    env_.fastForwardBy(0.01);
    EXPECT_NE(nav_->topViewController(), screen);
    env_.fastForwardBy(1);
  }
}

TEST_F(RVFeedBackViewControllerTest, AFailureShowsTheMessageAndKeepsTheText) {
  typeFeedback("导航不准");
  submit();
  replyFailure(pending(kFeedbackCall), "内容含有敏感词");
  EXPECT_EQ(overlayText(feedback_->view()), "内容含有敏感词");
  EXPECT_EQ(feedback_->placeHolderTextView()->text(), "导航不准");
  // Twice the delay used after success, so a close scheduled on failure too would show here.
  env_.fastForwardBy(2);
  EXPECT_EQ(nav_->topViewController(), feedback_);
  shot("feedback-failed");
}

}  // namespace
}  // namespace account::test
