#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kCartWalkTimeout = 20;

std::string cartShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

bool cartWait(Session& s, const std::string& by, const std::string& what) {
  return s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kCartWalkTimeout}}).is_object();
}

bool cartIdle(Session& s) {
  return s.value({{"command", "idle"}, {"timeout", kCartWalkTimeout}}) == true;
}

// Taps the element once the toast over it has gone (a toast stays a second of real time).
bool cartTapWhenUncovered(Session& s, const std::string& by, const std::string& what) {
  Json found = s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kCartWalkTimeout}});
  if (!found.is_object()) { return false; }
  for (int attempt = 0; attempt < 40; ++attempt) {
    Json reply = s.call({{"command", "tap"}, {"element", found["element"]}});
    if (reply.contains("value")) { return true; }
    if (reply["error"]["error"] != "element not interactable") { return false; }
    s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", 0.1}});
  }
  return false;
}

// The cart tab: the tab bar's third item (its items carry images, no titles).
bool openCartTab(Session& s) {
  if (!cartWait(s, "class", "TabBar")) { return false; }
  s.closeAdIfShown();
  Json bar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  const Json& frame = bar["frame"];
  double x = frame[0].get<double>() + frame[2].get<double>() * 5 / 8;
  double y = frame[1].get<double>() + frame[3].get<double>() / 2;
  return s.value({{"command", "tap"}, {"x", x}, {"y", y}}) == true;
}

// The sale products left in the test account's cart at the sandbox.
std::string cartAtSandbox(Session& s) {
  httplib::Client client("127.0.0.1", s.sandboxPort());
  net::FormFields form{{"os", "ios"}, {"userid", "9001"}, {"tokenid", "sandbox-token-9001"}};
  auto res = client.Post("/velotrix-web/commons/orders/MyCarts.quenx?behavior=getCartsList", net::formEncode(form),
                         "application/x-www-form-urlencoded");
  if (!res) { return "(no reply)"; }
  Json reply = Json::parse(res->body, nullptr, false);
  std::string ids;
  for (const auto& group : reply["data"]) {
    for (const auto& line : group["productList"]) { ids += line["saleproductid"].get<std::string>() + " "; }
  }
  return ids;
}

// The test account's cart, on real time against the sandbox: its lines by dealer, select
// all and the total, a quantity up in edit mode, a line deleted, then the settle.
TEST(CartWalkTest, SelectEditDeleteAndSettle) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "0"},
                {"islogin", true},
                {"userid", "9001"},
                {"tokenid", "sandbox-token-9001"},
                {"username", "13800000001"},
                {"nickname", "测试车主"},
                {"usertype", "1"},
                {"avator", ""},
                {"mycityname9001", "北京"},
                {"mycityid9001", "1"}};
  Session s(defaults, {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(cartIdle(s));
  ASSERT_TRUE(openCartTab(s));
  ASSERT_TRUE(cartWait(s, "text", "吉利 星越L 2025款 旗舰型"));
  ASSERT_TRUE(cartWait(s, "text", "星越L 深度保养套餐"));
  ASSERT_TRUE(cartIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", cartShot("cart-walk-loaded")}}).is_object());

  // Everything: 1000.50 + 299.90 + 2 × 200.
  ASSERT_TRUE(s.tap("text", "全选"));
  ASSERT_TRUE(cartWait(s, "text", "合计：¥1700.40"));
  ASSERT_TRUE(cartWait(s, "text", "全不选"));

  // The first dealer's edit mode; one more of its car.
  ASSERT_TRUE(s.tap("id", "shopGroupEdit.1002"));
  ASSERT_TRUE(cartWait(s, "text", "完成"));
  ASSERT_TRUE(s.tap("id", "shopItemPlus.30201"));
  ASSERT_TRUE(cartWait(s, "text", "合计：¥2700.90"));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", cartShot("cart-walk-edit")}}).is_object());

  // The maintenance package goes, at the sandbox too.
  ASSERT_TRUE(s.tap("id", "shopItemDelete.30202"));
  ASSERT_TRUE(cartWait(s, "text", "删除成功"));
  ASSERT_TRUE(cartWait(s, "text", "合计：¥2401.00"));
  EXPECT_EQ(cartAtSandbox(s), "30201 30203 ");
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "星越L 深度保养套餐"}})["error"]["error"],
            "no such element");

  // Settle: the confirmation is pushed.
  ASSERT_TRUE(cartTapWhenUncovered(s, "text", "结算"));
  ASSERT_TRUE(cartWait(s, "text", "确认订单"));
  ASSERT_TRUE(cartIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", cartShot("cart-walk-settled")}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

}  // namespace
