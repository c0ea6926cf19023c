/*
 * Fills in and submits the refund form, checking the unit counter, the amount, the chosen payment
 * method and the "refund" request built from them. open() pushes the form over a plain controller
 * and gives it a success handler that counts its runs and marks the shared record. Counter
 * messages appear in the scroll view, while submit messages appear in the form's own view, so the
 * tests look for overlays in two places. The submit button lies at the bottom, so a test that goes
 * back to the fields after submit() scrolls up again first.
 */
#include "Shopping/RVRefundReqCtr.hpp"

#include "tests/Shopping/OrderScreensFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shopping::test {
namespace {

using base::Value;

class RVRefundReqCtrTest : public OrderScreensTest {
 protected:
  void open(Value record) {
    record_ = std::move(record);
    push(ui::ViewController::create());  // the opener
    // The handler plays the opener's part. It writes through record_, so a test can see both that
    // it ran and what it changed.
    form_ = RVRefundReqCtr::initWithData(record_, [this] {
      ++handled_;
      record_.set("state", "2");
    });
    form_->setHidesBottomBarWhenPushed(true);
    push(form_);
  }
  // Taps, letting each toast go (a toast takes the touches while it shows).
  void tapTimes(const std::shared_ptr<ui::Button>& button, int times) {
    // Zero times is allowed and does nothing, which the cases that leave the counter at 1 rely on.
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(ui().tap(button));
      env_.fastForwardBy(1.5);
    }
  }
  // "申请退款" at the bottom of the form, scrolled into view.
  void submit() {
    auto scroll = form_->mainScrollView();
    // Content height minus visible height is the furthest offset: content of 800 in a frame of 500
    // scrolls to 300.
    scroll->setContentOffset({0, scroll->contentSize().height - scroll->frame().height()});
    ASSERT_TRUE(ui().tap(form_->submitButton()));
  }
  void typeAccount(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    ASSERT_TRUE(ui().tap(field));
    ASSERT_TRUE(ui().type(text));
    // Editing ends here, so the field no longer holds the focus when the next control is tapped.
    form_->view()->endEditing(true);
  }

  Value record_;
  std::shared_ptr<RVRefundReqCtr> form_;
  int handled_ = 0;
};

TEST_F(RVRefundReqCtrTest, TheCounterStaysBetweenOneAndTheUnitsBought) {
  open(orderRecord("50101", "1", 1, "500", 3));
  EXPECT_EQ(form_->lblNum()->text(), "1");
  // Before the first tap the amount is the record's own text, "500". A tap on the counter, even a
  // refused one, recalculates it with two decimals, as seen a few checks below.
  EXPECT_EQ(form_->refundMoney()->text(), "¥500");
  ASSERT_TRUE(ui().tap(form_->btnLeft()));
  EXPECT_EQ(overlayText(form_->mainScrollView()), "数量不能少于1");
  EXPECT_EQ(form_->lblNum()->text(), "1");
  EXPECT_EQ(form_->refundMoney()->text(), "¥500.00");
  env_.fastForwardBy(1.5);
  // Two taps take the count from 1 to 3, the number bought, and neither raises a message. The next
  // tap is the first one past the limit.
  tapTimes(form_->btnRight(), 2);
  EXPECT_EQ(form_->lblNum()->text(), "3");
  EXPECT_EQ(form_->refundMoney()->text(), "¥1500.00");
  EXPECT_EQ(overlayText(form_->mainScrollView()), "");
  ASSERT_TRUE(ui().tap(form_->btnRight()));
  EXPECT_EQ(overlayText(form_->mainScrollView()), "数量不能超过原购买数");
  EXPECT_EQ(form_->lblNum()->text(), "3");
}

TEST_F(RVRefundReqCtrTest, TheAmountIsThatManyDepositsToTheCent) {
  struct Case {
    const char* intention;
    int units;
    const char* shown;
  };
  // 0.1 × 3 is not exactly 0.3 in binary, so the case checks the rounding to 0.30. A deposit that
  // is no number counts as zero and gives 0.00 instead of an error.
  const Case cases[] = {
      {"33333.33", 3, "¥99999.99"}, {"0.1", 3, "¥0.30"}, {"1000.5", 2, "¥2001.00"}, {"abc", 2, "¥0.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intention);
    open(orderRecord("50101", "1", 1, c.intention, c.units));
    // The counter starts at 1, so one tap fewer than the units reaches them all: 3 units take 2
    // taps.
    tapTimes(form_->btnRight(), c.units - 1);
    EXPECT_EQ(form_->refundMoney()->text(), c.shown);
    // Back to the root, so that the next case opens on a clean stack rather than over the last
    // form.
    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

TEST_F(RVRefundReqCtrTest, TheRequestCarriesTheCountAmountMethodAccountAndReason) {
  struct Case {
    const char* name;
    int plus;     // taps on "+"
    bool wechat;  // switch to WeChat
    int reason;   // row picked
    const char* count;
    const char* money;
    const char* type;
    const char* accounts;
    const char* grounds;
  };
  // The amount goes out without the currency sign, 33333.33 × 2 as "66666.66". The type is "0" for
  // Alipay and "1" for WeChat.
  const Case cases[] = {
      {"untouched", 0, false, 0, "1", "33333.33", "0", "ali@example.com", "买多了／买错了"},
      {"two by WeChat", 1, true, 5, "2", "66666.66", "1", "wx_buyer", "其他原因"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(orderRecord("50101", "1", 1, "33333.33", 3));
    tapTimes(form_->btnRight(), c.plus);
    // The Alipay account is typed in the WeChat case too, which proves that the request takes the
    // account of the selected method and not simply the first one filled in.
    typeAccount(form_->alipayField(), "ali@example.com");
    if (c.wechat) {
      ASSERT_TRUE(ui().tap(form_->wechatpayBt()));
      typeAccount(form_->wechatField(), "wx_buyer");
    }
    form_->didSelectRowAtIndexPath(*form_->reasonTable(), ui::IndexPath{0, c.reason});
    submit();
    ASSERT_FALSE(sent("refund").empty());
    // Sent requests pile up over the loop, so the last one belongs to this case.
    const auto fields = sent("refund").back();
    EXPECT_EQ(field(fields, "ordersid"), "50101");
    EXPECT_EQ(field(fields, "count"), c.count);
    EXPECT_EQ(field(fields, "money"), c.money);
    EXPECT_EQ(field(fields, "type"), c.type);
    EXPECT_EQ(field(fields, "accounts"), c.accounts);
    EXPECT_EQ(field(fields, "grounds"), c.grounds);
    // Answering ends the pending request. A failure is used because a success would make the form
    // pop itself a second later, mixing with the pop below.
    ASSERT_TRUE(replyFail("refund", "stop"));
    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

TEST_F(RVRefundReqCtrTest, OneMethodIsAlwaysSelectedAndItsAccountIsRequired) {
  open(orderRecord("50101", "1", 1, "500", 1));
  EXPECT_TRUE(form_->alipayBt()->isSelected());
  EXPECT_TRUE(form_->wechatField()->isHidden());
  submit();
  EXPECT_EQ(overlayText(form_->view()), "请填写退款帐户");
  env_.fastForwardBy(1.5);
  // submit() left the form scrolled to the bottom; the account field has to be back in view before
  // it can be tapped.
  form_->mainScrollView()->setContentOffset({0, 0});
  typeAccount(form_->alipayField(), "ali");
  ASSERT_TRUE(ui().tap(form_->alipayBt()));  // tapping the selected one switches over
  EXPECT_TRUE(form_->wechatpayBt()->isSelected());
  EXPECT_FALSE(form_->alipayBt()->isSelected());
  EXPECT_TRUE(form_->alipayField()->isHidden());
  EXPECT_FALSE(form_->wechatField()->isHidden());
  env_.fastForwardBy(1);
  submit();
  EXPECT_EQ(overlayText(form_->view()), "请填写退款帐户");
  env_.fastForwardBy(1.5);
  form_->mainScrollView()->setContentOffset({0, 0});
  typeAccount(form_->wechatField(), " \u3000 ");  // blanks only
  submit();
  EXPECT_EQ(overlayText(form_->view()), "请填写退款帐户");
  EXPECT_TRUE(sent("refund").empty());
  env_.fastForwardBy(1.5);
  form_->mainScrollView()->setContentOffset({0, 0});
  ASSERT_TRUE(ui().tap(form_->wechatpayBt()));
  EXPECT_TRUE(form_->alipayBt()->isSelected());
  // Switching only hides a field; what was typed in it is there again on return.
  EXPECT_EQ(form_->alipayField()->text(), "ali");
}

TEST_F(RVRefundReqCtrTest, ASuccessRunsTheHandlerOnceAndTheFormLeavesASecondLater) {
  open(orderRecord("50101", "1", 1, "500", 2));
  typeAccount(form_->alipayField(), "ali");
  submit();
  EXPECT_EQ(overlayText(form_->view()), "请稍候");
  // Called directly rather than by a tap, so the pending check itself is tested and not the
  // overlay that covers the button.
  form_->refundReq();  // pending: ignored
  // Gives a wrongly queued second request the chance to go out before the count is taken.
  env_.runUntilIdle();
  EXPECT_EQ(sent("refund").size(), 1u);
  ASSERT_TRUE(replyOk("refund"));
  EXPECT_EQ(overlayText(form_->view()), "申请退款成功");
  // The handler has run as soon as the reply is in, before the form leaves.
  EXPECT_EQ(handled_, 1);
  EXPECT_EQ(record_["state"].text(), "2");
  env_.fastForwardBy(0.99);
  EXPECT_EQ(top(), form_);
  // 0.99 + 0.01 completes the one-second delay; the animation gets a step of its own.
  env_.fastForwardBy(0.01);
  env_.fastForwardBy(0.5);  // the pop's animation
  EXPECT_NE(top(), form_);
  EXPECT_EQ(handled_, 1);
}

TEST_F(RVRefundReqCtrTest, AFailureKeepsTheEntriesForAnotherTry) {
  open(orderRecord("50101", "1", 1, "500", 2));
  typeAccount(form_->alipayField(), "ali");
  tapTimes(form_->btnRight(), 1);
  submit();
  ASSERT_TRUE(replyFail("refund", "订单状态不允许退款"));
  EXPECT_EQ(overlayText(form_->view()), "订单状态不允许退款");
  EXPECT_EQ(handled_, 0);
  EXPECT_EQ(form_->lblNum()->text(), "2");
  // Two seconds is longer than the delay after a success, so a form still on top was not going to
  // leave.
  env_.fastForwardBy(2);
  EXPECT_EQ(top(), form_);
  // Nothing is entered again: the account must have survived, or the missing-account message would
  // stop this second request.
  submit();
  EXPECT_EQ(sent("refund").size(), 2u);
}

TEST_F(RVRefundReqCtrTest, Pictures) {
  open(orderRecord("50101", "1", 1, "500", 3));
  tapTimes(form_->btnRight(), 1);
  typeAccount(form_->alipayField(), "buyer@example.com");
  env_.fastForwardBy(2);
  picture("shopping-refund-form-alipay.png");
  ASSERT_TRUE(ui().tap(form_->wechatpayBt()));
  typeAccount(form_->wechatField(), "wx_buyer");
  form_->didSelectRowAtIndexPath(*form_->reasonTable(), ui::IndexPath{0, 5});
  form_->mainScrollView()->setContentOffset({0, 200});
  env_.fastForwardBy(2);
  picture("shopping-refund-form-wechat.png");
}

}  // namespace
}  // namespace shopping::test
