#include "tests/tools/Session.hpp"
#include "tools/sandbox/Database.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kConfirmWalkTimeout = 20;

std::string confirmShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

bool confirmWait(Session& s, const std::string& by, const std::string& what) {
  Json found = s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kConfirmWalkTimeout}});
  return found.is_object();
}

std::vector<std::vector<std::string>> confirmRows(const Session& s, const std::string& sql) {
  std::vector<std::vector<std::string>> out;
  auto db = sandbox::Database::open((s.dir() / "sandbox.sqlite").string());
  EXPECT_TRUE(db.ok());
  if (!db.ok()) { return out; }
  auto rows = db.value()->query(sql);
  EXPECT_TRUE(rows.ok());
  if (!rows.ok()) { return out; }
  for (const auto& row : rows.value()) {
    std::vector<std::string> texts;
    for (const auto& cell : row) { texts.push_back(sandbox::Database::text(cell)); }
    out.push_back(texts);
  }
  return out;
}

// Two of the user's cart lines (carts-confirm.json), grouped by dealer as the cart's
// "结算" hands them over.
Json confirmCartGroups() {
  return Json::array({
      {{"distributorid", "1001"},
       {"disshopname", "北京海淀福特4S店"},
       {"productList", Json::array({{{"cartsid", 701},
                                     {"saleproductid", "30001"},
                                     {"productname", "福特 蒙迪欧 2024款"},
                                     {"intention", "500"},
                                     {"counts", 1},
                                     {"amount", "1"},
                                     {"isSel", "1"},
                                     {"producttype", 0},
                                     {"carurl", ""}}})}},
      {{"distributorid", "1003"},
       {"disshopname", "北京海淀丰田4S店"},
       {"productList", Json::array({{{"cartsid", 703},
                                     {"saleproductid", "30013"},
                                     {"productname", "平安 全险套餐（卡罗拉）"},
                                     {"intention", "100"},
                                     {"counts", 1},
                                     {"amount", 1},
                                     {"isSel", "1"},
                                     {"producttype", 1},
                                     {"carurl", ""}}})}},
  });
}

// From the cart tab: the confirmation of two dealers' lines → "结算" → "支付宝支付" → the
// payment app answers 9000 → "支付成功" → "确认" → the order detail. The sandbox then holds
// the orders paid and the cart without those lines. The cart screen's own "结算" is not on
// this branch yet: the walk opens the confirmation with the lines the cart would give.
TEST(ConfirmWalkTest, CartLinesArePaidAndTheOrderDetailOpens) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "3"},
                {"islogin", true},
                {"userid", "9101"},
                {"tokenid", "sandbox-token-9101"},
                {"username", "13800000101"},
                {"nickname", "QQ车友"},
                {"usertype", "1"},
                {"avator", ""},
                {"mycityname9101", "上海"},
                {"mycityid9101", "2"}};
  Session s(defaults, {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(confirmWait(s, "class", "TabBar"));
  s.closeAdIfShown();
  Json bar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  const Json& frame = bar["frame"];
  ASSERT_EQ(s.value({{"command", "tap"},
                     {"x", frame[0].get<double>() + frame[2].get<double>() * 5 / 8},
                     {"y", frame[1].get<double>() + frame[3].get<double>() / 2}}),
            true);
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kConfirmWalkTimeout}}), true);

  EXPECT_EQ(
      s.call({{"command", "pushScene"}, {"storyboard", "Shopping"}, {"identifier", "NoSuchScreen"}})["error"]["error"],
      "no such element");
  EXPECT_EQ(s.call({{"command", "pushScene"},
                    {"storyboard", "Shopping"},
                    {"identifier", "RVConfirmOrder"},
                    {"messages", Json::array({{{"name", "noSuchMessage:"}}})}})["error"]["error"],
            "invalid argument");
  ASSERT_EQ(s.value({{"command", "pushScene"},
                     {"storyboard", "Shopping"},
                     {"identifier", "RVConfirmOrder"},
                     {"messages",
                      Json::array({{{"name", "setIsFromProduct:"}, {"value", true}},
                                   {{"name", "initWithArrData:andPrice:initWithBlock:"},
                                    {"value", {{"arrData", confirmCartGroups()}, {"price", "合计：¥600.00"}}}}})}}),
            true);
  ASSERT_TRUE(confirmWait(s, "text", "联系人:QQ车友"));
  ASSERT_TRUE(confirmWait(s, "text", "北京海淀丰田4S店"));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kConfirmWalkTimeout}}), true);
  s.value({{"command", "screenshot"}, {"path", confirmShot("confirm-walk-order")}});

  ASSERT_TRUE(s.tap("text", "结算"));
  ASSERT_TRUE(confirmWait(s, "text", "支付宝支付"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "支付宝支付"}}), true);
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kConfirmWalkTimeout}}), true);
  Json paid = s.value({{"command", "payment"}, {"resultStatus", 9000}});
  EXPECT_EQ(paid["handedBack"], true) << paid.dump();
  // The payment service told the sandbox before the app heard.
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kConfirmWalkTimeout}}), true);
  EXPECT_EQ(confirmRows(s, "SELECT DISTINCT state FROM orders WHERE userid = 9101"),
            (std::vector<std::vector<std::string>>{{"1"}}));
  ASSERT_TRUE(confirmWait(s, "text", "支付成功"));
  s.value({{"command", "screenshot"}, {"path", confirmShot("confirm-walk-paid")}});
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确认"}}), true);
  ASSERT_TRUE(confirmWait(s, "text", "订单详情"));

  EXPECT_EQ(confirmRows(s,
                        "SELECT saleproductid, mounts, state, orderalipay != '' FROM orders WHERE userid = 9101 "
                        "ORDER BY ordersid"),
            (std::vector<std::vector<std::string>>{{"30001", "1", "1", "1"}, {"30013", "1", "1", "1"}}));
  EXPECT_EQ(confirmRows(s, "SELECT cartsid FROM carts WHERE userid = 9101"),
            (std::vector<std::vector<std::string>>{{"702"}}));

  // A bad status is refused; nothing is waiting any more.
  EXPECT_EQ(s.call({{"command", "payment"}, {"resultStatus", "paid"}})["error"]["error"], "invalid argument");
  EXPECT_EQ(s.value({{"command", "payment"}, {"resultStatus", "6001"}})["handedBack"], false);
}

}  // namespace
