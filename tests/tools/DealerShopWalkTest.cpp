#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kShopWalkTimeout = 20;

std::string shopShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

bool shopWait(Session& s, const std::string& by, const std::string& what) {
  return s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kShopWalkTimeout}}).is_object();
}

bool shopIdle(Session& s) {
  return s.value({{"command", "idle"}, {"timeout", kShopWalkTimeout}}) == true;
}

// Taps the control once the toast over it has gone (a toast stays a second of real time).
bool shopTapWhenUncovered(Session& s, const std::string& text) {
  Json found = s.value({{"command", "wait"}, {"using", "text"}, {"value", text}, {"timeout", kShopWalkTimeout}});
  if (!found.is_object()) { return false; }
  for (int attempt = 0; attempt < 40; ++attempt) {
    Json reply = s.call({{"command", "tap"}, {"element", found["element"]}});
    if (reply.contains("value")) { return true; }
    if (reply["error"]["error"] != "element not interactable") { return false; }
    // Let a little real time pass: a wait for what never shows ends after its time-out.
    s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", 0.1}});
  }
  return false;
}

// A signed-in sandbox user with a bound phone goes from the dealer list to a dealer's
// products, filters them by car type, opens a product and its dealer's shop, pages the
// shop's news and contacts the dealer, on real time against the sandbox.
TEST(DealerShopWalkTest, FromTheDealerListToAChatWithTheDealer) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "0"},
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
  ASSERT_TRUE(shopWait(s, "class", "TabBar"));
  ASSERT_TRUE(shopIdle(s));
  s.closeAdIfShown();

  // The dealer list, then a dealer.
  ASSERT_TRUE(s.tap("id", "mapListButton"));
  ASSERT_TRUE(shopWait(s, "text", "上海浦东丰田4S店"));
  ASSERT_TRUE(s.tap("text", "上海浦东丰田4S店"));
  ASSERT_TRUE(shopWait(s, "text", "丰田 卡罗拉 2024款"));
  ASSERT_TRUE(shopIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", shopShot("dealer-walk-products")}}).is_object());

  // A car type narrows the list to it.
  ASSERT_TRUE(s.tap("text", "筛选"));
  ASSERT_TRUE(shopWait(s, "text", "凯美瑞"));
  ASSERT_TRUE(shopIdle(s));
  ASSERT_TRUE(s.tap("text", "凯美瑞"));
  ASSERT_TRUE(shopWait(s, "text", "丰田 凯美瑞 2024款"));
  ASSERT_TRUE(shopIdle(s));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "丰田 卡罗拉 2024款"}})["error"]["error"],
            "no such element");

  // The product, then its dealer's shop.
  ASSERT_TRUE(s.tap("text", "丰田 凯美瑞 2024款"));
  ASSERT_TRUE(shopWait(s, "text", "店铺"));
  ASSERT_TRUE(s.tap("text", "店铺"));
  ASSERT_TRUE(shopWait(s, "text", "商铺详情"));
  ASSERT_TRUE(shopWait(s, "text", "王经理"));  // the header's person in charge
  ASSERT_TRUE(shopIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", shopShot("dealer-walk-shop")}}).is_object());

  // The news has one page: pulling up for more says so.
  ASSERT_TRUE(shopIdle(s));  // the news, asked for a second after the shop, has come
  Json table = s.value({{"command", "find"}, {"using", "class"}, {"value", "TableView"}});
  ASSERT_TRUE(table.is_object());
  EXPECT_EQ(s.value({{"command", "scroll"}, {"element", table["element"]}, {"direction", "down"}, {"distance", 300}}),
            true);
  ASSERT_TRUE(shopWait(s, "text", "上海浦东丰田4S店·新车到店..."));  // the first news row, its title cut
  ASSERT_TRUE(shopIdle(s));
  EXPECT_EQ(s.value({{"command", "scroll"}, {"element", table["element"]}, {"direction", "down"}, {"distance", 600}}),
            true);
  ASSERT_TRUE(shopWait(s, "text", "没有数据"));
  ASSERT_TRUE(shopIdle(s));

  // Contact: the sheet, then a chat with the dealer titled with its person in charge.
  ASSERT_TRUE(shopTapWhenUncovered(s, "马上联系"));
  ASSERT_TRUE(shopWait(s, "text", "联系商户"));  // the sheet, once the platform contact is known
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "联系商户"}}), true);
  ASSERT_TRUE(shopWait(s, "text", "王经理"));
  ASSERT_TRUE(shopIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", shopShot("dealer-walk-chat")}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

}  // namespace
