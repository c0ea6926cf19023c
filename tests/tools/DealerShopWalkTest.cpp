#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// A signed-in sandbox user with a bound phone goes from the dealer list to a dealer's
// products, filters them by car type, opens a product and its dealer's shop, pages the
// shop's news and contacts the dealer, on real time against the sandbox.
TEST(DealerShopWalkTest, FromTheDealerListToAChatWithTheDealer) {
  tools::test::FixtureAccount owner = tools::test::kTestOwner;
  owner.choiceNeed = "0";
  Session s(tools::test::signedInDefaults(owner), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.waitFor("class", "TabBar"));
  ASSERT_TRUE(s.idle());
  s.closeAdIfShown();

  // The dealer list, then a dealer.
  ASSERT_TRUE(s.tap("id", "mapListButton"));
  ASSERT_TRUE(s.waitFor("text", "上海浦东丰田4S店"));
  ASSERT_TRUE(s.tap("text", "上海浦东丰田4S店"));
  ASSERT_TRUE(s.waitFor("text", "丰田 卡罗拉 2024款"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("dealer-walk-products"));

  // A car type narrows the list to it.
  ASSERT_TRUE(s.tap("text", "筛选"));
  ASSERT_TRUE(s.waitFor("text", "凯美瑞"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tap("text", "凯美瑞"));
  ASSERT_TRUE(s.waitFor("text", "丰田 凯美瑞 2024款"));
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "丰田 卡罗拉 2024款"}})["error"]["error"],
            "no such element");

  // The product, then its dealer's shop.
  ASSERT_TRUE(s.tap("text", "丰田 凯美瑞 2024款"));
  // The detail's full-window "加载中" spinner can still cover "店铺" once it shows.
  ASSERT_TRUE(s.waitFor("text", "店铺"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "店铺"));
  ASSERT_TRUE(s.waitFor("text", "商铺详情"));
  ASSERT_TRUE(s.waitFor("text", "王经理"));  // the header's person in charge
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("dealer-walk-shop"));

  // The news has one page: pulling up for more says so.
  ASSERT_TRUE(s.idle());  // the news, asked for a second after the shop, has come
  Json table = s.value({{"command", "find"}, {"using", "class"}, {"value", "TableView"}});
  ASSERT_TRUE(table.is_object());
  EXPECT_EQ(s.value({{"command", "scroll"}, {"element", table["element"]}, {"direction", "down"}, {"distance", 300}}),
            true);
  ASSERT_TRUE(s.waitFor("text", "上海浦东丰田4S店·新车到店..."));  // the first news row, its title cut
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.value({{"command", "scroll"}, {"element", table["element"]}, {"direction", "down"}, {"distance", 600}}),
            true);
  ASSERT_TRUE(s.waitFor("text", "没有数据"));
  ASSERT_TRUE(s.idle());

  // Contact: the sheet, then a chat with the dealer titled with its person in charge.
  ASSERT_TRUE(s.tapWhenUncovered("text", "马上联系"));
  ASSERT_TRUE(s.waitFor("text", "联系商户"));  // the sheet, once the platform contact is known
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "联系商户"}}), true);
  ASSERT_TRUE(s.waitFor("text", "王经理"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("dealer-walk-chat"));
  EXPECT_TRUE(s.quit());
}

}  // namespace
