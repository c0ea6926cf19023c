/*
 * Drives the order comment form by simulated taps and typing, then checks the overlay texts and
 * the "commenting" requests that come out. The tests start with open(), which leaves the form on
 * top with its text view focused, so typing can follow at once. A request stays pending until the
 * test answers it with replyOk or replyFail, and fastForwardBy carries the form past its toasts
 * and its delayed exit.
 */
#include "Shopping/RVOrderCommentCtr.hpp"

#include "Shopping/RVCommentCtr.hpp"
#include "tests/Shopping/OrderScreensFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shopping::test {
namespace {

using base::Value;

class RVOrderCommentCtrTest : public OrderScreensTest {
 protected:
  void open() {
    // A plain controller lies beneath the form, so top() changes when the form pops itself.
    push(ui::ViewController::create());
    Value record = orderRecord("50101", "1", 4, "500", 1);
    comment_ = RVOrderCommentCtr::initWithDic(record);
    push(comment_);
    // A failed ASSERT here leaves only open(), not the test that called it.
    ASSERT_TRUE(ui().tap(comment_->textView()));
  }
  std::shared_ptr<RVOrderCommentCtr> comment_;
};

TEST_F(RVOrderCommentCtrTest, AnEmptyCommentIsRefusedAndSpacesAreSent) {
  open();
  ASSERT_TRUE(ui().tap(comment_->commentButton()));
  EXPECT_EQ(overlayText(comment_->view()), "内容不能为空");
  EXPECT_TRUE(sent("commenting").empty());
  env_.fastForwardBy(1.5);  // the toast takes the touches while it shows
  ASSERT_TRUE(ui().tap(comment_->textView()));
  // Two spaces are not empty: they pass the check and go out untrimmed.
  ASSERT_TRUE(ui().type("  "));
  ASSERT_TRUE(ui().tap(comment_->commentButton()));
  ASSERT_EQ(sent("commenting").size(), 1u);
  const auto fields = sent("commenting")[0];
  EXPECT_EQ(field(fields, "commentcontent"), "  ");
  EXPECT_EQ(field(fields, "productid"), "p50101");
  EXPECT_EQ(field(fields, "distributorid"), "d1");
  EXPECT_EQ(field(fields, "userid"), "9001");
}

TEST_F(RVOrderCommentCtrTest, ThePromptFollowsTheTextAndReturnEndsEditing) {
  open();
  EXPECT_FALSE(comment_->lblPromt()->isHidden());
  ASSERT_TRUE(ui().type("好"));
  EXPECT_TRUE(comment_->lblPromt()->isHidden());
  ASSERT_TRUE(ui().deleteBackward());
  EXPECT_FALSE(comment_->lblPromt()->isHidden());
  ASSERT_TRUE(ui().type("好车"));
  ASSERT_TRUE(ui().pressReturn());
  EXPECT_EQ(comment_->textView()->text(), "好车");
  EXPECT_FALSE(comment_->textView()->isFirstResponder());
}

TEST_F(RVOrderCommentCtrTest, ADoubleTapSendsOnceAndASuccessLeavesASecondLater) {
  open();
  ASSERT_TRUE(ui().type("服务很好"));
  ASSERT_TRUE(ui().tap(comment_->commentButton()));
  env_.fastForwardBy(1.5);  // "请稍候.." has gone, the request is still pending
  ASSERT_TRUE(ui().tap(comment_->commentButton()));
  EXPECT_EQ(sent("commenting").size(), 1u);
  ASSERT_TRUE(replyOk("commenting"));
  EXPECT_EQ(overlayText(comment_->view()), "评论成功");
  env_.fastForwardBy(0.99);
  EXPECT_EQ(top(), comment_);
  // 0.99 + 0.51 makes 1.5 s: the one-second delay runs out and about half a second is left for the
  // pop.
  env_.fastForwardBy(0.51);
  EXPECT_NE(top(), comment_);
}

TEST_F(RVOrderCommentCtrTest, AFailureKeepsTheTextForAnotherTry) {
  open();
  ASSERT_TRUE(ui().type("服务很好"));
  ASSERT_TRUE(ui().tap(comment_->commentButton()));
  ASSERT_TRUE(replyFail("commenting", "没有购买过该商品"));
  EXPECT_EQ(overlayText(comment_->view()), "没有购买过该商品");
  EXPECT_EQ(comment_->textView()->text(), "服务很好");
  env_.fastForwardBy(1.5);
  // The text is not typed again, so a second request proves that the failure kept it and cleared
  // the pending state.
  ASSERT_TRUE(ui().tap(comment_->commentButton()));
  EXPECT_EQ(sent("commenting").size(), 2u);
}

TEST_F(RVOrderCommentCtrTest, Pictures) {
  open();
  picture("shopping-order-comment-empty.png");
  ASSERT_TRUE(ui().type("提车很顺利，服务周到"));
  comment_->view()->endEditing(true);
  env_.fastForwardBy(1);
  picture("shopping-order-comment.png");
  push(RVCommentCtr::create());
  picture("shopping-comment-stub.png");
}

}  // namespace
}  // namespace shopping::test
