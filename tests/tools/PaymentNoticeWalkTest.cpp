#include "Platform/sdk/PaymentNotices.hpp"
#include "tests/tools/ConfirmScene.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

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

// Launches the app with the product server away and lets it try the waiting notice once
// (mock time: no wait of its runs out), then quits. Whether it tried and quit cleanly.
bool launchWhileTheServerIsAway(Session& s, int sendsBefore) {
  if (!s.startApp() || !s.idle()) { return false; }
  const Json kept = noticesKept(s);
  const bool tried = kept.size() == 1 && kept[0].value("attempts", 0) > sendsBefore;
  EXPECT_TRUE(tried) << kept.dump();
  return s.quit() && tried;
}

// The product server is down when the payment app answers 9000: the app says 支付成功 and
// the user quits at once. The server stays away through more launches than any count of
// tries would allow; once the server and the app are back, the payment service's notice
// reaches the server: the order is paid once, with the payment's one trade number, and my
// orders shows it paid instead of offering 付款 again.
TEST(PaymentNoticeWalkTest, APaymentToldWhileTheServerIsDownReachesItAfterLaunchesWithoutIt) {
  Session s(tools::test::signedInDefaults({.userId = "9101", .userName = "13800000101", .nickname = "QQ车友"}),
            {"--mock-time"}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.settle());  // the launch screen goes
  ASSERT_TRUE(s.openTab(2));
  ASSERT_TRUE(s.idle());
  // The first of the lines only (one dealer, ¥500).
  ASSERT_TRUE(pushConfirmation(s, Json::array({confirmCartGroups()[0]})));
  ASSERT_TRUE(s.waitFor("text", "合计：¥500.00"));
  ASSERT_TRUE(s.settle());

  // The order is made and its payment order signed; the payment app shows it.
  ASSERT_TRUE(s.tap("text", "结算"));
  ASSERT_TRUE(s.waitFor("text", "支付宝支付"));
  ASSERT_EQ(s.value({{"command", "press"}, {"title", "支付宝支付"}}), true);
  ASSERT_TRUE(s.waitFor("text", "确认支付"));
  const Session::Rows made = s.rows("SELECT ordersid FROM orders WHERE userid = 9101");
  ASSERT_EQ(made.size(), 1u);
  const std::string order = "SELECT state, orderalipay FROM orders WHERE userid = 9101";

  // The server goes down; the payment app answers paid; the user quits on 支付成功.
  ASSERT_TRUE(s.stopSandbox());
  EXPECT_EQ(s.value({{"command", "payment"}, {"resultStatus", 9000}})["handedBack"], true);
  ASSERT_TRUE(s.waitFor("text", "支付成功"));
  ASSERT_TRUE(s.quit());
  EXPECT_EQ(s.rows(order), (Session::Rows{{"0", ""}}));
  // What the payment service has still to tell, with the payment's trade number.
  Json kept = noticesKept(s);
  ASSERT_EQ(kept.size(), 1u) << kept.dump();
  const std::string tradeNo = kept[0].value("trade_no", "");
  EXPECT_FALSE(tradeNo.empty()) << kept.dump();

  // Launch after launch while the server is away: each tries, none uses the notice up.
  for (int launch = 0; launch <= sdk::PaymentNotices::kAttempts; ++launch) {
    SCOPED_TRACE(launch);
    ASSERT_TRUE(launchWhileTheServerIsAway(s, kept[0].value("attempts", 0)));
    kept = noticesKept(s);
  }
  EXPECT_GT(kept[0].value("attempts", 0), sdk::PaymentNotices::kAttempts + 1) << kept.dump();
  EXPECT_EQ(kept[0].value("trade_no", ""), tradeNo);

  ASSERT_TRUE(s.startSandbox());
  ASSERT_TRUE(s.startApp());
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.rows(order), (Session::Rows{{"1", tradeNo}})) << "paid once, by the one payment";
  // Taken, so the payment service has nothing more to tell.
  EXPECT_EQ(noticesKept(s), Json::array());

  // My orders lists it paid (a refund may be asked for), with nothing to pay.
  ASSERT_TRUE(s.settle());
  ASSERT_TRUE(s.openTab(3));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "我的订单"));
  ASSERT_TRUE(s.waitFor("text", "全部订单"));
  ASSERT_TRUE(s.settle());
  EXPECT_TRUE(s.appears("text", "申请退款", tools::test::kWalkTimeout));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "付款"}})["error"]["error"], "no such element");
  EXPECT_TRUE(s.screenshot("payment-notice-walk-orders"));
  EXPECT_TRUE(s.quit());
}

}  // namespace
