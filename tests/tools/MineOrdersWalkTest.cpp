#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kOrdersWalkTimeout = 20;
constexpr double kOrdersWalkScreenHeight = 568;

std::string ordersShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

bool ordersWait(Session& s, const std::string& by, const std::string& what, double timeout = kOrdersWalkTimeout) {
  return s.call({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", timeout}}).contains("value");
}

bool ordersIdle(Session& s) {
  return s.value({{"command", "idle"}, {"timeout", kOrdersWalkTimeout}}) == true;
}

// The first element with that text or class wholly on screen (the four pages sit side by
// side, and rows below the screen exist too).
Json ordersOnScreen(Session& s, const std::string& by, const std::string& what) {
  Json all = s.value({{"command", "findAll"}, {"using", by}, {"value", what}});
  for (const auto& e : all) {
    const Json& f = e["frame"];
    if (e.value("visible", false) && f[0].get<double>() >= 0 &&
        f[1].get<double>() + f[3].get<double>() <= kOrdersWalkScreenHeight) {
      return e;
    }
  }
  return nullptr;
}

// Taps the on-screen control with that text once the toast over it has gone.
bool ordersTapWhenUncovered(Session& s, const std::string& text) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    Json found = ordersOnScreen(s, "text", text);
    if (found.is_object()) {
      Json reply = s.call({{"command", "tap"}, {"element", found["element"]}});
      if (reply.contains("value")) { return true; }
      if (reply["error"]["error"] != "element not interactable") { return false; }
    }
    s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", 0.1}});
  }
  return false;
}

// How many orders the sandbox still lists for the user under the filter.
int ordersInSandbox(Session& s, int type) {
  httplib::Client client("127.0.0.1", s.sandboxPort());
  int count = 0;
  std::string start = "0";
  for (int page = 0; page < 10; ++page) {
    net::FormFields form{{"type", std::to_string(type)},
                         {"startid", start},
                         {"offset", "10"},
                         {"userid", "9001"},
                         {"tokenid", "sandbox-token-9001"}};
    auto res = client.Post("/velotrix-web/commons/orders/MyOrders.quenx?behavior=getOrdersList", net::formEncode(form),
                           "application/x-www-form-urlencoded");
    if (!res) { return -1; }
    Json reply = Json::parse(res->body, nullptr, false);
    if (reply.is_discarded() || !reply["data"].is_array() || reply["data"].empty()) { break; }
    count += static_cast<int>(reply["data"].size());
    start = reply["data"].back()["ordersid"];
  }
  return count;
}

// A signed-in sandbox user opens my orders from the mine tab, pages the orders awaiting
// payment to their end, cancels one and starts paying another, on real time against the
// sandbox. The payment itself belongs to the confirmation screen.
TEST(MineOrdersWalkTest, PageCancelAndPayAWaitingOrder) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "3"},
                {"islogin", true},
                {"userid", "9001"},
                {"tokenid", "sandbox-token-9001"},
                {"username", "13800000001"},
                {"nickname", "测试车主"},
                {"usertype", "1"},
                {"avator", ""},
                {"mycityname9001", "上海"},
                {"mycityid9001", "2"}};
  Session s(defaults, {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(ordersWait(s, "class", "TabBar"));
  s.closeAdIfShown();
  Json bar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  const Json& frame = bar["frame"];
  ASSERT_EQ(s.value({{"command", "tap"},
                     {"x", frame[0].get<double>() + frame[2].get<double>() * 7 / 8},
                     {"y", frame[1].get<double>() + frame[3].get<double>() / 2}}),
            true);
  ASSERT_TRUE(ordersWait(s, "text", "我的订单"));
  ASSERT_TRUE(s.tap("text", "我的订单"));
  ASSERT_TRUE(ordersWait(s, "text", "待付款"));
  ASSERT_TRUE(ordersIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", ordersShot("orders-walk-all")}}).is_object());

  ASSERT_TRUE(ordersTapWhenUncovered(s, "待付款"));
  ASSERT_TRUE(ordersIdle(s));
  ASSERT_TRUE(ordersOnScreen(s, "text", "等待付款").is_object());

  // Pull up until the list says it has no more.
  bool end = false;
  for (int pull = 0; pull < 15 && !end; ++pull) {
    Json table = ordersOnScreen(s, "class", "TableView");
    if (!table.is_object()) {  // a part of the table runs below the screen: take the one at x 0
      for (const auto& t : s.value({{"command", "findAll"}, {"using", "class"}, {"value", "TableView"}})) {
        if (t.value("visible", false) && t["frame"][0].get<double>() == 0) { table = t; }
      }
    }
    ASSERT_TRUE(table.is_object());
    EXPECT_EQ(s.value({{"command", "scroll"}, {"element", table["element"]}, {"direction", "down"}, {"distance", 600}}),
              true);
    end = ordersWait(s, "text", "没有更多数据了", 1.5);
  }
  ASSERT_TRUE(end);
  ASSERT_TRUE(ordersIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", ordersShot("orders-walk-end")}}).is_object());

  // Cancel one: the sandbox no longer lists it.
  ASSERT_EQ(ordersInSandbox(s, 0), 12);
  ASSERT_TRUE(ordersTapWhenUncovered(s, "取消订单"));
  ASSERT_TRUE(ordersIdle(s));
  EXPECT_EQ(ordersInSandbox(s, 0), 11);

  // Pay another: the confirmation opens (its payment is joined with that screen).
  ASSERT_TRUE(ordersTapWhenUncovered(s, "付款"));
  ASSERT_TRUE(ordersWait(s, "text", "确认订单"));
  ASSERT_TRUE(ordersIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", ordersShot("orders-walk-confirm")}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

}  // namespace
