#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The cart's select-all bar and the tab bar, over the table's bottom.
constexpr double kPurchaseBottomBars = 100;

// The node of the source tree whose child has the id, or null.
const Json* purchaseParentOf(const Json& node, const std::string& id) {
  if (!node.is_object() || !node.contains("children")) { return nullptr; }
  for (const auto& child : node["children"]) {
    if (child.value("id", "") == id) { return &node; }
  }
  for (const auto& child : node["children"]) {
    if (const Json* found = purchaseParentOf(child, id)) { return found; }
  }
  return nullptr;
}

// The quantity a cart line's stepper shows: the label between its "-" and "+".
std::string purchaseQuantity(Session& s, const std::string& saleId) {
  Json tree = s.value({{"command", "source"}});
  for (const auto& root : tree) {
    const Json* stepper = purchaseParentOf(root, "shopItemPlus." + saleId);
    if (!stepper) { continue; }
    for (const auto& child : (*stepper)["children"]) {
      if (child.value("class", "") == "Label") { return child.value("text", ""); }
    }
  }
  return "(no stepper)";
}

// The test account buys from the home tab to the paid order: a car put in the cart twice,
// the cart with the fixture lines of two more dealers, all selected, one more of the car,
// the maintenance package deleted, the rest settled, confirmed and paid; the order detail
// opens with its banner. On real time against the sandbox.
TEST(PurchaseWalkTest, FromTheCartToThePaidOrderDetail) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwnerCarNeed), {});
  ASSERT_TRUE(s.ready());
  const Session::Rows ordersBefore = s.rows("SELECT COALESCE(MAX(ordersid), 0) FROM orders");
  ASSERT_EQ(ordersBefore.size(), 1u);
  const std::string lastOrder = ordersBefore[0][0];

  // A car of a Shanghai dealer, into the cart twice.
  ASSERT_TRUE(s.openProduct("上海徐汇奔驰4S店", "奔驰 E级 2024款"));
  ASSERT_TRUE(s.waitFor("text", "意向金:¥1000.50"));
  ASSERT_TRUE(s.idle());
  for (int time = 0; time < 2; ++time) {
    ASSERT_TRUE(s.tapWhenUncovered("text", "加入购物车"));
    ASSERT_TRUE(s.waitFor("text", "加入成功"));
    ASSERT_TRUE(s.idle());
  }
  EXPECT_EQ(s.rows("SELECT counts FROM carts WHERE userid = 9001 AND saleproductid = 30150"), (Session::Rows{{"2"}}));

  // Back to the home tab's root, then the cart tab.
  for (int back = 0; back < 5 && s.call({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}})["value"].value(
                                     "visible", false) == false;
       ++back) {
    ASSERT_TRUE(s.back());
  }
  ASSERT_TRUE(s.openTab(2));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.waitFor("text", "吉利 星越L 2025款 旗舰型"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.scrollIntoView("text", "奔驰 E级 2024款", kPurchaseBottomBars));
  EXPECT_TRUE(s.screenshot("purchase-walk-cart"));

  // Everything: 2 × 1000.50 + 1000.50 + 299.90 + 2 × 200.
  ASSERT_TRUE(s.tapWhenUncovered("text", "全选"));
  ASSERT_TRUE(s.waitFor("text", "合计：¥3701.40"));

  // The Shanghai dealer's edit mode: the car's quantity 2, then one more.
  ASSERT_TRUE(s.scrollIntoView("id", "shopGroupEdit.1010", kPurchaseBottomBars));
  ASSERT_TRUE(s.tapWhenUncovered("id", "shopGroupEdit.1010"));
  ASSERT_TRUE(s.scrollIntoView("id", "shopItemPlus.30150", kPurchaseBottomBars));
  EXPECT_EQ(purchaseQuantity(s, "30150"), "2");
  ASSERT_TRUE(s.tapWhenUncovered("id", "shopItemPlus.30150"));
  ASSERT_TRUE(s.waitFor("text", "合计：¥4701.90"));
  EXPECT_EQ(purchaseQuantity(s, "30150"), "3");

  // The maintenance package of another dealer goes.
  ASSERT_TRUE(s.scrollIntoView("id", "shopGroupEdit.1002", kPurchaseBottomBars));
  ASSERT_TRUE(s.tapWhenUncovered("id", "shopGroupEdit.1002"));
  ASSERT_TRUE(s.scrollIntoView("id", "shopItemDelete.30202", kPurchaseBottomBars));
  ASSERT_TRUE(s.tapWhenUncovered("id", "shopItemDelete.30202"));
  ASSERT_TRUE(s.waitFor("text", "删除成功"));
  ASSERT_TRUE(s.waitFor("text", "合计：¥4402.00"));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "星越L 深度保养套餐"}})["error"]["error"],
            "no such element");
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("purchase-walk-edited"));

  // Settle: the confirmation lists the selected lines.
  ASSERT_TRUE(s.tapWhenUncovered("text", "结算"));
  ASSERT_TRUE(s.waitFor("text", "确认订单"));
  ASSERT_TRUE(s.waitFor("text", "奔驰 E级 2024款"));
  ASSERT_TRUE(s.waitFor("text", "吉利 星越L 2025款 旗舰型"));
  ASSERT_TRUE(s.waitFor("text", "x 3"));
  ASSERT_TRUE(s.waitFor("text", "x 2"));
  EXPECT_TRUE(s.waitFor("text", "合计：¥4402.00"));  // the cart's total, as charged
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "星越L 深度保养套餐"}})["error"]["error"],
            "no such element");
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("purchase-walk-confirmation"));

  // Pay with the payment app, which answers 9000.
  ASSERT_TRUE(s.payWithAlipay(9000));
  ASSERT_TRUE(s.waitFor("text", "支付成功"));
  EXPECT_TRUE(s.screenshot("purchase-walk-paid"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确认"}}), true);
  ASSERT_TRUE(s.waitFor("text", "订单详情"));
  ASSERT_TRUE(s.waitFor("text", "支付成功"));          // the banner
  EXPECT_TRUE(s.waitFor("text", "北京东城吉利4S店"));  // the first of three dealers
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("purchase-walk-order-detail"));

  // The sandbox: one paid order per line with its quantity, and none of them left in the cart.
  EXPECT_EQ(s.rows("SELECT saleproductid, mounts, state, orderalipay != '' FROM orders WHERE userid = 9001 "
                   "AND ordersid > " +
                   lastOrder + " ORDER BY saleproductid"),
            (Session::Rows{{"30150", "3", "1", "1"}, {"30201", "1", "1", "1"}, {"30203", "2", "1", "1"}}));
  EXPECT_EQ(s.rows("SELECT saleproductid FROM carts WHERE userid = 9001"), Session::Rows{});
  EXPECT_TRUE(s.quit());
}

}  // namespace
