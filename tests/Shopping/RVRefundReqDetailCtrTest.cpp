/*
 * Opens the refund detail page, answers its "getRefundInfo" request and checks the three-step
 * progress display and the values shown. Pushing the page is enough to send the request, so open()
 * must come before a reply. The state in the reply picks the single lit step, and a failed reply
 * leaves the page without one.
 */
#include "Shopping/RVRefundReqDetailCtr.hpp"

#include "Widgets/UIColor+WQFramework.hpp"
#include "tests/Shopping/OrderScreensFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shopping::test {
namespace {

using base::Value;

class RVRefundReqDetailCtrTest : public OrderScreensTest {
 protected:
  void open(const std::string& orderId = "50191") {
    detail_ = RVRefundReqDetailCtr::create();
    detail_->setOrderId(orderId);
    detail_->setHidesBottomBarWhenPushed(true);
    push(detail_);
  }
  static Value info(Value state) {
    Value data = Value::dictionary(
        {{"money", "100"}, {"count", "2"}, {"orderalipay", "2026121221001004"}, {"accounts", "wx_buyer"}});
    // A missing state leaves the key out of the reply altogether, instead of storing an empty
    // value.
    if (!state.isMissing()) { data.set("state", state); }
    return data;
  }
  std::shared_ptr<RVRefundReqDetailCtr> detail_;
};

TEST_F(RVRefundReqDetailCtrTest, ExactlyTheCurrentStepIsLit) {
  struct Case {
    Value state;
    int lit;
  };
  // States 0, 1 and 2 light steps 1, 2 and 3. The unknown "9", given as text, falls to the last
  // step, and a reply without a state falls to the first.
  const Case cases[] = {{Value(0), 1}, {Value(1), 2}, {Value(2), 3}, {Value("9"), 3}, {Value(), 1}};
  const ui::Color idle = ui::Color::fromRGB(187, 187, 187);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lit);
    open();
    EXPECT_EQ(field(sent("getRefundInfo").back(), "ordersid"), "50191");
    ASSERT_TRUE(replyOk("getRefundInfo", info(c.state)));
    EXPECT_EQ(detail_->litStepForTesting(), c.lit);
    for (int step = 1; step <= 3; ++step) {
      const bool lit = step == c.lit;
      // Comparing the match with lit checks both directions: the current step must have the theme
      // colour and the other two must not.
      EXPECT_EQ(detail_->marker(step)->backgroundColor() == WQFramework::themeColor(), lit) << step;
      EXPECT_EQ(detail_->marker(step)->backgroundColor() == idle, !lit) << step;
      EXPECT_EQ(detail_->stepStatus(step)->textColor() == WQFramework::themeTxtDarkColor(), lit) << step;
    }
    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

TEST_F(RVRefundReqDetailCtrTest, TheValuesAndStepThreeShowTheAmount) {
  open();
  EXPECT_EQ(detail_->title(), "退款详情");
  EXPECT_EQ(overlayText(detail_->view()), "请稍候");
  ASSERT_TRUE(replyOk("getRefundInfo", info(Value(2))));
  EXPECT_EQ(overlayText(detail_->view()), "");
  EXPECT_EQ(detail_->money()->text(), "¥100");
  EXPECT_EQ(detail_->num()->text(), "2");
  EXPECT_EQ(detail_->orderNum()->text(), "2026121221001004");
  EXPECT_EQ(detail_->payType()->text(), "wx_buyer");
  // The amount, 100, is set into the sentence without the currency sign that money() shows.
  EXPECT_EQ(detail_->stepContent(3)->text(),
            "微信（支付宝）处理完成后100元退款会在3-5个工作日内退到您的微信（支付宝）账户");
}

TEST_F(RVRefundReqDetailCtrTest, AFailureSaysWhyAndLightsNothing) {
  open();
  ASSERT_TRUE(replyFail("getRefundInfo", "没有退款记录"));
  EXPECT_EQ(overlayText(detail_->view()), "没有退款记录");
  // Zero means that no step is lit, as steps count from 1.
  EXPECT_EQ(detail_->litStepForTesting(), 0);
  EXPECT_EQ(detail_->money()->text(), "");
}

TEST_F(RVRefundReqDetailCtrTest, Pictures) {
  for (int state : {0, 1, 2}) {
    open();
    ASSERT_TRUE(replyOk("getRefundInfo", info(Value(state))));
    // Pictures are numbered by step, so state 0 gives step1.
    picture("shopping-refund-detail-step" + std::to_string(state + 1) + ".png");
    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

}  // namespace
}  // namespace shopping::test
