#include "tests/tools/ConfirmScene.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tools::test::confirmCartGroups;
using tools::test::pushConfirmation;
using tools::test::Session;
using Json = Session::Json;

// The notices the payment service keeps under the app home (null when there is no file).
Json noticesKept(Session& s) {
  std::ifstream file(s.dir() / "home" / "Library" / "appdata" / "paymentnotices.json");
  const Json kept = Json::parse(file, nullptr, /*allow_exceptions=*/false);
  return kept.is_object() ? kept.value("notices", Json()) : Json();
}

// Whether the query's rows in the sandbox's database become `expected`, looked at every
// fifth of a second for up to a minute (a launch on a loaded machine takes its time).
bool noticeRowsBecome(Session& s, const std::string& sql, const Session::Rows& expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (s.rows(sql) != expected) {
    if (std::chrono::steady_clock::now() > deadline) { return false; }
    s.pause(0.2);
  }
  return true;
}

// The product server is down when the payment app answers 9000: the app says 支付成功 and
// the user quits at once. Once the server and the app are back, the payment service's
// notice reaches the server: the order is paid, with the payment's one trade number, and
// my orders shows it paid instead of offering 付款 again. On real time against the sandbox.
TEST(PaymentNoticeWalkTest, APaymentToldWhileTheServerIsDownReachesItAfterTheNextLaunch) {
  Session s(tools::test::signedInDefaults({.userId = "9101", .userName = "13800000101", .nickname = "QQ车友"}), {}, {},
            /*chat=*/false);
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openTab(2));
  ASSERT_TRUE(s.idle());
  // The first of the lines only (one dealer, ¥500).
  ASSERT_TRUE(pushConfirmation(s, Json::array({confirmCartGroups()[0]})));
  ASSERT_TRUE(s.waitFor("text", "合计：¥500.00"));
  ASSERT_TRUE(s.idle());

  // The order is made and its payment order signed; the payment app shows it.
  ASSERT_TRUE(s.tap("text", "结算"));
  ASSERT_TRUE(s.waitFor("text", "支付宝支付"));
  ASSERT_EQ(s.value({{"command", "press"}, {"title", "支付宝支付"}}), true);
  ASSERT_TRUE(s.waitFor("text", "确认支付"));
  const Session::Rows made = s.rows("SELECT ordersid FROM orders WHERE userid = 9101");
  ASSERT_EQ(made.size(), 1u);
  const std::string order = "SELECT state, orderalipay FROM orders WHERE ordersid = " + made[0][0];

  // The server goes down; the payment app answers paid; the user quits on 支付成功.
  ASSERT_TRUE(s.stopSandbox());
  EXPECT_EQ(s.value({{"command", "payment"}, {"resultStatus", 9000}})["handedBack"], true);
  ASSERT_TRUE(s.waitFor("text", "支付成功"));
  ASSERT_TRUE(s.quit());
  EXPECT_EQ(s.rows(order), (Session::Rows{{"0", ""}}));
  // What the payment service has still to tell, with the payment's trade number.
  const Json kept = noticesKept(s);
  const std::string tradeNo = kept.size() == 1 ? kept[0].value("trade_no", "") : "";
  EXPECT_FALSE(tradeNo.empty()) << kept.dump();

  ASSERT_TRUE(s.startSandbox());
  ASSERT_TRUE(s.startApp());
  ASSERT_TRUE(s.waitFor("class", "TabBar"));
  EXPECT_TRUE(noticeRowsBecome(s, order, {{"1", tradeNo}})) << "the order is still " << Json(s.rows(order)).dump();

  // My orders lists it paid (a refund may be asked for), with nothing to pay.
  ASSERT_TRUE(s.openTab(3));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "我的订单"));
  ASSERT_TRUE(s.waitFor("text", "全部订单"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.appears("text", "申请退款", tools::test::kWalkTimeout));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "付款"}})["error"]["error"], "no such element");
  EXPECT_TRUE(s.screenshot("payment-notice-walk-orders"));

  // Taken, so the payment service has nothing more to tell.
  EXPECT_EQ(noticesKept(s), Json::array());
  EXPECT_TRUE(s.quit());
}

}  // namespace
