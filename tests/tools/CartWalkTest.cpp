#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The sale products left in the test account's cart at the sandbox.
std::string cartAtSandbox(Session& s) {
  Json reply = s.sandboxPostAs("9001", "/commons/orders/MyCarts.quenx?behavior=getCartsList", {});
  if (!reply.is_object()) { return "(no reply)"; }
  std::string ids;
  for (const auto& group : reply["data"]) {
    for (const auto& line : group["productList"]) { ids += line["saleproductid"].get<std::string>() + " "; }
  }
  return ids;
}

// The test account's cart, on real time against the sandbox: its lines by dealer, select
// all and the total, a quantity up in edit mode, a line deleted, then the settle.
TEST(CartWalkTest, SelectEditDeleteAndSettle) {
  tools::test::FixtureAccount owner = tools::test::kTestOwner;
  owner.choiceNeed = "0";
  owner.cityName = "北京";
  owner.cityId = "1";
  Session s(tools::test::signedInDefaults(owner), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.openTab(2));
  ASSERT_TRUE(s.waitFor("text", "吉利 星越L 2025款 旗舰型"));
  ASSERT_TRUE(s.waitFor("text", "星越L 深度保养套餐"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("cart-walk-loaded"));

  // Everything: 1000.50 + 299.90 + 2 × 200.
  ASSERT_TRUE(s.tap("text", "全选"));
  ASSERT_TRUE(s.waitFor("text", "合计：¥1700.40"));
  ASSERT_TRUE(s.waitFor("text", "全不选"));

  // The first dealer's edit mode; one more of its car.
  ASSERT_TRUE(s.tap("id", "shopGroupEdit.1002"));
  ASSERT_TRUE(s.waitFor("text", "完成"));
  ASSERT_TRUE(s.tap("id", "shopItemPlus.30201"));
  ASSERT_TRUE(s.waitFor("text", "合计：¥2700.90"));
  EXPECT_TRUE(s.screenshot("cart-walk-edit"));

  // The maintenance package goes, at the sandbox too.
  ASSERT_TRUE(s.tap("id", "shopItemDelete.30202"));
  ASSERT_TRUE(s.waitFor("text", "删除成功"));
  ASSERT_TRUE(s.waitFor("text", "合计：¥2401.00"));
  EXPECT_EQ(cartAtSandbox(s), "30201 30203 ");
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "星越L 深度保养套餐"}})["error"]["error"],
            "no such element");

  // Settle: the confirmation is pushed.
  ASSERT_TRUE(s.tapWhenUncovered("text", "结算"));
  ASSERT_TRUE(s.waitFor("text", "确认订单"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("cart-walk-settled"));
  EXPECT_TRUE(s.quit());
}

}  // namespace
