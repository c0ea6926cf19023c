#include "tests/tools/ConfirmScene.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tools::test::confirmCartGroups;
using tools::test::pushConfirmation;
using tools::test::Session;
using Json = Session::Json;

// From the cart tab: the confirmation of two dealers' lines → "结算" → "支付宝支付" → the
// payment app answers 9000 → "支付成功" → "确认" → the order detail. The sandbox then holds
// the orders paid and the cart without those lines. The walk opens the confirmation
// directly, as a second account (the purchase walk's owner keeps its own cart), with lines
// of two seeded dealers as the cart's "结算" would hand them over.
TEST(ConfirmWalkTest, CartLinesArePaidAndTheOrderDetailOpens) {
  Session s(tools::test::signedInDefaults({.userId = "9101", .userName = "13800000101", .nickname = "QQ车友"}), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openTab(2));
  EXPECT_TRUE(s.idle());

  EXPECT_EQ(
      s.call({{"command", "pushScene"}, {"storyboard", "Shopping"}, {"identifier", "NoSuchScreen"}})["error"]["error"],
      "no such element");
  EXPECT_EQ(s.call({{"command", "pushScene"},
                    {"storyboard", "Shopping"},
                    {"identifier", "RVConfirmOrder"},
                    {"messages", Json::array({{{"name", "noSuchMessage:"}}})}})["error"]["error"],
            "invalid argument");
  ASSERT_TRUE(pushConfirmation(s, confirmCartGroups()));
  ASSERT_TRUE(s.waitFor("text", "联系人:QQ车友"));
  ASSERT_TRUE(s.waitFor("text", "北京海淀丰田4S店"));
  EXPECT_TRUE(s.waitFor("text", "合计：¥600.00"));  // worked out from the lines
  EXPECT_TRUE(s.idle());
  s.screenshot("confirm-walk-order");

  ASSERT_TRUE(s.payWithAlipay(9000));
  // The payment service told the sandbox before the app heard.
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.rows("SELECT DISTINCT state FROM orders WHERE userid = 9101"),
            (std::vector<std::vector<std::string>>{{"1"}}));
  ASSERT_TRUE(s.waitFor("text", "支付成功"));
  s.screenshot("confirm-walk-paid");
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确认"}}), true);
  ASSERT_TRUE(s.waitFor("text", "订单详情"));

  EXPECT_EQ(s.rows("SELECT saleproductid, mounts, state, orderalipay != '' FROM orders WHERE userid = 9101 "
                   "ORDER BY ordersid"),
            (std::vector<std::vector<std::string>>{{"30001", "1", "1", "1"}, {"30013", "1", "1", "1"}}));
  EXPECT_EQ(s.rows("SELECT cartsid FROM carts WHERE userid = 9101"), (std::vector<std::vector<std::string>>{{"702"}}));

  // A bad status is refused; nothing is waiting any more.
  EXPECT_EQ(s.call({{"command", "payment"}, {"resultStatus", "paid"}})["error"]["error"], "invalid argument");
  EXPECT_EQ(s.value({{"command", "payment"}, {"resultStatus", "6001"}})["handedBack"], false);
}

}  // namespace
