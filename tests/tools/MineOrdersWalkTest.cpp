#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tools::test::Session;
using Json = Session::Json;

// How many orders the sandbox lists for the test owner under the filter, paging as the app does.
int ordersInSandbox(Session& s, int type) {
  int count = 0;
  std::string start = "0";
  for (int page = 0; page < 10; ++page) {
    Json reply = s.sandboxPostAs("9001", "/commons/orders/MyOrders.quenx?behavior=getOrdersList",
                                 {{"type", std::to_string(type)}, {"startid", start}, {"offset", "10"}});
    if (!reply.is_object()) { return -1; }
    if (!reply["data"].is_array() || reply["data"].empty()) { break; }
    count += static_cast<int>(reply["data"].size());
    start = reply["data"].back()["ordersid"];
  }
  return count;
}

// The ids of the test owner's orders in `state`, in the sandbox's database.
std::vector<std::vector<std::string>> ordersInState(Session& s, int state) {
  return s.rows("SELECT ordersid FROM orders WHERE userid = 9001 AND state = " + std::to_string(state) +
                " ORDER BY ordersid");
}

// What the sandbox charges for the order (units × deposit) as "<prefix>¥%.2f".
std::string ordersTotal(Session& s, const std::string& id, const char* prefix) {
  auto found = s.rows("SELECT mounts, intention FROM orders WHERE ordersid = " + id);
  if (found.size() != 1) { return ""; }
  const long cents = std::stol(found[0][0]) * std::lround(std::stod(found[0][1]) * 100);
  char text[64];
  std::snprintf(text, sizeof text, "%s¥%ld.%02ld", prefix, cents / 100, cents % 100);
  return text;
}

// The row total my orders shows for the order.
std::string ordersRowTotal(Session& s, const std::string& id) {
  return ordersTotal(s, id, "合计:");
}

// The texts on screen that start with `prefix`.
std::vector<std::string> ordersTextsStartingWith(Session& s, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& label : s.value({{"command", "findAll"}, {"using", "class"}, {"value", "Label"}})) {
    const std::string text = label.value("text", "");
    if (label.value("visible", false) && text.rfind(prefix, 0) == 0) { found.push_back(text); }
  }
  return found;
}

// Pulls the page on screen up until it says it has no more.
bool ordersPullToTheEnd(Session& s) {
  for (int pull = 0; pull < 15; ++pull) {
    Json table = s.shownTable();
    if (!table.is_object()) { return false; }
    if (s.value({{"command", "scroll"}, {"element", table["element"]}, {"direction", "down"}, {"distance", 600}}) !=
        true) {
      return false;
    }
    if (s.appears("text", "没有更多数据了", 1.5)) { return s.idle(); }
  }
  return false;
}

// A signed-in sandbox user opens my orders from the mine tab, pages the orders awaiting
// payment to their end, cancels one and pays another through the confirmation and the
// payment app, lands on the order's detail and finds it back in my orders as paid, on
// real time against the sandbox.
TEST(MineOrdersWalkTest, PageCancelAndPayAWaitingOrder) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwner), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openTab(3));
  // The mine tab's loading overlay covers the row until the user's data has come.
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "我的订单"));
  ASSERT_TRUE(s.waitFor("text", "待付款"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("orders-walk-all"));

  ASSERT_TRUE(s.tapWhenUncovered("text", "待付款"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.onScreen("text", "等待付款").is_object());
  ASSERT_TRUE(ordersPullToTheEnd(s));
  EXPECT_TRUE(s.screenshot("orders-walk-end"));

  // Cancel one: the sandbox no longer lists it.
  ASSERT_EQ(ordersInSandbox(s, 0), 12);
  ASSERT_TRUE(s.tapWhenUncovered("text", "取消订单"));
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(ordersInSandbox(s, 0), 11);
  const auto paidBefore = ordersInState(s, 1);
  const auto waitingBefore = ordersInState(s, 0);

  // Pay another: the confirmation, the payment app's 9000 given beforehand, the order detail.
  ASSERT_TRUE(s.tapWhenUncovered("text", "付款"));
  ASSERT_TRUE(s.waitFor("text", "确认订单"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("orders-walk-confirm"));
  const std::vector<std::string> confirmTotals = ordersTextsStartingWith(s, "合计：");
  ASSERT_TRUE(s.payWithPreset(9000));
  ASSERT_TRUE(s.waitFor("text", "支付成功"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("orders-walk-paid"));
  ASSERT_EQ(s.value({{"command", "press"}, {"title", "确认"}}), true);
  ASSERT_TRUE(s.waitFor("text", "订单详情"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("orders-walk-detail"));

  // The sandbox moved exactly one waiting order to paid.
  const auto paidAfter = ordersInState(s, 1);
  const auto waitingAfter = ordersInState(s, 0);
  ASSERT_EQ(paidAfter.size(), paidBefore.size() + 1);
  ASSERT_EQ(waitingAfter.size() + 1, waitingBefore.size());
  std::string paidId;
  for (const auto& row : paidAfter) {
    if (std::find(paidBefore.begin(), paidBefore.end(), row) == paidBefore.end()) { paidId = row[0]; }
  }
  ASSERT_FALSE(paidId.empty());
  EXPECT_NE(std::find(waitingBefore.begin(), waitingBefore.end(), std::vector<std::string>{paidId}),
            waitingBefore.end());
  // The confirmation showed what was charged: every unit of the order, in the cart's format.
  EXPECT_EQ(s.rows("SELECT mounts > 1 FROM orders WHERE ordersid = " + paidId), (Session::Rows{{"1"}}));
  EXPECT_EQ(confirmTotals, std::vector<std::string>{ordersTotal(s, paidId, "合计：")});

  // Back to my orders: the order is under "已付款", no more under "待付款", as the sandbox
  // lists them. On screen the paid page shows its row, known by its total (no other paid
  // order of the fixtures has it).
  ASSERT_TRUE(s.tap("id", "back"));
  ASSERT_TRUE(s.waitFor("text", "已付款"));
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(ordersInSandbox(s, 0), 10);
  EXPECT_EQ(ordersInSandbox(s, 1), static_cast<int>(paidAfter.size()));
  const std::string total = ordersRowTotal(s, paidId);
  int paidWithThatTotal = 0;
  for (const auto& row : paidAfter) { paidWithThatTotal += ordersRowTotal(s, row[0]) == total ? 1 : 0; }
  ASSERT_EQ(paidWithThatTotal, 1) << total;
  ASSERT_TRUE(s.tapWhenUncovered("text", "已付款"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("orders-walk-paid-page"));
  EXPECT_TRUE(s.scrollToOnPage("text", total).is_object()) << total;
  EXPECT_TRUE(s.screenshot("orders-walk-paid-row"));
  ASSERT_TRUE(s.tapWhenUncovered("text", "待付款"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("orders-walk-waiting-page"));
  EXPECT_TRUE(s.quit());
}

}  // namespace

namespace {

// The comment screen as a walk opens it (the app has no way in yet), for one order's record.
bool openOrderComment(Session& s, const std::string& productId, const std::string& dealerId) {
  return s.value({{"command", "pushScene"},
                  {"storyboard", "Shopping"},
                  {"identifier", "RVOrderCommentCtr"},
                  {"messages", Json::array({{{"name", "initWithDic:"},
                                             {"value", {{"productid", productId}, {"distributorid", dealerId}}}}})}}) ==
         true;
}

// The buyer of paid orders comments: an empty text is refused before any request, a
// product never bought is refused by the server with the text kept, and a bought one is
// stored as typed (the return key ends editing, no line break) and the screen leaves.
TEST(MineOrdersWalkTest, TheOrderCommentChecksItsInput) {
  Session s(tools::test::signedInDefaults(tools::test::kPaidOrdersBuyer));  // mock time: toasts go when told
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.idle());
  ASSERT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  s.closeAdIfShown();
  ASSERT_TRUE(s.waitFor("class", "TabBar"));
  const auto bought = s.rows(
      "SELECT p.productid, p.distributorid FROM orders o JOIN products p USING (saleproductid) WHERE o.ordersid = "
      "50104");
  ASSERT_EQ(bought.size(), 1u);
  const auto comments = [&] { return s.rows("SELECT productid, content FROM comments WHERE userid = 9004"); };
  ASSERT_TRUE(comments().empty());
  const auto toastGoes = [&] { return s.value({{"command", "advance"}, {"seconds", 2}}) == true; };
  const auto type = [&](const std::string& text) {
    return s.value({{"command", "type"}, {"element", s.element("id", "commentText")["element"]}, {"text", text}}) ==
           true;
  };

  ASSERT_TRUE(openOrderComment(s, "999999", bought[0][1]));
  ASSERT_TRUE(s.waitFor("text", "请留下您的评论"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("id", "commentSubmit"));
  ASSERT_TRUE(s.waitFor("text", "内容不能为空"));
  EXPECT_TRUE(s.screenshot("order-comment-empty"));
  ASSERT_TRUE(toastGoes());
  ASSERT_TRUE(type("很满意"));
  ASSERT_TRUE(s.tapWhenUncovered("id", "commentSubmit"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.waitFor("text", "没有购买过该商品"));
  EXPECT_EQ(s.element("id", "commentText")["text"], "很满意");
  EXPECT_TRUE(comments().empty());
  ASSERT_TRUE(toastGoes());
  ASSERT_TRUE(s.tap("id", "navigation.back"));
  ASSERT_TRUE(toastGoes());
  ASSERT_TRUE(s.waitFor("class", "TabBar"));

  ASSERT_TRUE(openOrderComment(s, bought[0][0], bought[0][1]));
  ASSERT_TRUE(s.waitFor("text", "请留下您的评论"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(type("车况很好\n"));
  EXPECT_EQ(s.element("id", "commentText")["text"], "车况很好");  // the return key ends editing
  ASSERT_TRUE(s.tapWhenUncovered("id", "commentSubmit"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.waitFor("text", "评论成功"));
  EXPECT_TRUE(s.screenshot("order-comment-sent"));
  EXPECT_EQ(comments(), (Session::Rows{{bought[0][0], "车况很好"}}));
  ASSERT_TRUE(toastGoes());  // the screen leaves a second after the server took it
  EXPECT_TRUE(s.waitFor("class", "TabBar"));
  EXPECT_TRUE(s.quit());
}

}  // namespace
