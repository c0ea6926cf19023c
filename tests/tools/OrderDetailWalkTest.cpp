#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The order detail as the payment opens it; until the product detail leads there on the
// fixture buyer's account, the walk opens its scene directly.
bool openOrderDetail(Session& s, Json orders, int flag) {
  return s.value({{"command", "pushScene"},
                  {"storyboard", "Shopping"},
                  {"identifier", "RVNewOrderDetailCtr"},
                  {"messages", Json::array({{{"name", "initWithOrderArr:with:"},
                                             {"value", {{"orders", orders}, {"flag", flag}}}}})}}) == true;
}

// The element with that text on the same row line as `other` (a row's footer holds its
// total and its buttons side by side), or null.
Json orderWalkBeside(Session& s, const Json& other, const std::string& text) {
  const auto middle = [](const Json& e) { return e["frame"][1].get<double>() + e["frame"][3].get<double>() / 2; };
  for (const auto& e : s.value({{"command", "findAll"}, {"using", "text"}, {"value", text}})) {
    if (e.value("visible", false) && std::abs(middle(e) - middle(other)) < 10) { return e; }
  }
  return nullptr;
}

// The fixture buyer sees the detail of three dealers' paid orders after a payment; then,
// from my orders, opens a paid order of two units, asks for its refund to a WeChat
// account, finds its row waiting for the refund and follows it to the refund detail.
TEST(OrderDetailWalkTest, PaidOrdersThenARefundFollowedToStepOne) {
  Session s(tools::test::signedInDefaults(tools::test::kPaidOrdersBuyer), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.waitFor("class", "TabBar"));
  s.closeAdIfShown();

  // After a payment: the banner, the buyer and the first of three dealers.
  ASSERT_TRUE(openOrderDetail(s, Json::array({"50101", "50102", "50103"}), 1));
  ASSERT_TRUE(s.waitFor("text", "支付成功"));
  ASSERT_TRUE(s.waitFor("text", "上海徐汇奔驰4S店"));
  EXPECT_TRUE(s.waitFor("text", "13800000004"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("order-detail-walk-paid"));
  ASSERT_TRUE(s.tap("id", "back"));
  ASSERT_TRUE(s.idle());

  // My orders → "已付款" → the newest paid order's "查看详情": 50104, two units of 500.
  ASSERT_TRUE(s.openTab(3));
  ASSERT_TRUE(s.idle());  // the profile's spinner goes
  ASSERT_TRUE(s.tapWhenUncovered("text", "我的订单"));
  ASSERT_TRUE(s.waitFor("text", "已付款"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "已付款"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("order-detail-walk-paid-page"));
  ASSERT_TRUE(s.tapWhenUncovered("text", "查看详情"));
  ASSERT_TRUE(s.waitFor("text", "订单详情"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("order-detail-walk-detail"));
  ASSERT_TRUE(s.waitFor("text", "合计:¥1000.00"));

  // The refund of both units to a WeChat account.
  ASSERT_TRUE(s.tap("text", "申请退款"));
  Json form = s.element("id", "refundForm");
  ASSERT_TRUE(form.is_object());
  ASSERT_TRUE(s.tap("id", "refundMore"));
  ASSERT_TRUE(s.waitFor("text", "¥1000.00"));
  ASSERT_TRUE(s.tap("id", "wechat"));
  ASSERT_TRUE(s.type("id", "wechatAccount", "wx_testowner"));
  EXPECT_EQ(s.value({{"command", "scroll"}, {"element", form["element"]}, {"direction", "down"}, {"distance", 400}}),
            true);
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("order-detail-walk-refund-form"));
  ASSERT_TRUE(s.tap("id", "refundSubmit"));
  ASSERT_TRUE(s.waitFor("text", "申请退款成功"));
  EXPECT_EQ(s.rows("SELECT o.state, r.count, r.money, r.type, r.accounts, r.state FROM orders o JOIN refunds r "
                   "USING (ordersid) WHERE ordersid = 50104"),
            (std::vector<std::vector<std::string>>{{"2", "2", "1000.00", "1", "wx_testowner", "0"}}));

  // The form has gone; the detail's row waits for its refund.
  ASSERT_TRUE(s.waitFor("text", "待退款"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("order-detail-walk-refund-asked"));

  // Back in my orders the order has left "已付款"; under "全部订单" its row waits for the
  // refund (its total is the only 1000.00 of the buyer's orders).
  ASSERT_TRUE(s.tap("id", "back"));
  ASSERT_TRUE(s.waitFor("text", "全部订单"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.onScreen("text", "合计:¥200.00").is_object());  // the paid page, 50103 now first
  EXPECT_TRUE(s.scrollToOnPage("text", "合计:¥1000.00", 0).is_null());
  ASSERT_TRUE(s.tapWhenUncovered("text", "全部订单"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("order-detail-walk-all-page"));
  Json total = s.scrollToOnPage("text", "合计:¥1000.00");
  ASSERT_TRUE(total.is_object());
  Json waiting = orderWalkBeside(s, total, "待退款");
  ASSERT_TRUE(waiting.is_object());
  EXPECT_TRUE(s.screenshot("order-detail-walk-refund-row"));

  // Its refund detail: step one lit.
  ASSERT_EQ(s.value({{"command", "tap"}, {"element", waiting["element"]}}), true);
  ASSERT_TRUE(s.waitFor("text", "退款详情"));
  ASSERT_TRUE(s.waitFor("text", "¥1000.00"));
  EXPECT_TRUE(s.waitFor("text", "wx_testowner"));
  Json step = s.element("id", "currentRefundStep");
  ASSERT_TRUE(step.is_object());
  EXPECT_EQ(step["text"], "退款申请已提交");
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("order-detail-walk-refund-detail"));
  EXPECT_TRUE(s.quit());
}

}  // namespace
