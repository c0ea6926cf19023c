/*
 * Checks what a buyer can do with an order already placed: read its detail, ask for a refund,
 * follow that refund and comment on the product. Requests go through post(), by default as 9004;
 * other users appear where access must be refused. An order and its refund each have a "state" of
 * their own with separate numbers, so several tests read both replies to see that they agree. Most
 * refusals are made by spoiling one field of a good request, and one test reads the orders
 * straight from the database to cover every account.
 */
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace {

using nlohmann::json;

constexpr const char* kOrderDetailApi = "/commons/orders/MyOrders.quenx?behavior=getorderdetail";
constexpr const char* kOrderRefundApi = "/commons/orders/MyOrders.quenx?behavior=refund";
constexpr const char* kOrderRefundInfoApi = "/commons/orders/MyOrders.quenx?behavior=getRefundInfo";
constexpr const char* kOrderCommentApi = "/common/shopping/Order.quenx?behavior=commenting";

/// The sandbox's order detail, refund and comment operations for the buyer with paid orders (9004)
/// and his orders 50101–50114.
class SandboxOrderDetailTest : public sandbox::test::SandboxServerTest {
 protected:
  json post(const std::string& api, std::map<std::string, std::string> fields, const std::string& user = "9004") {
    return postAs(user, api, std::move(fields));
  }
  // Two of the three pieces bought in order 50101 at 33333.33 each, hence 66666.66. The refusal
  // cases depend on these numbers.
  static std::map<std::string, std::string> goodRefund() {
    return {{"ordersid", "50101"}, {"count", "2"},           {"money", "66666.66"},
            {"type", "1"},         {"accounts", "wx_owner"}, {"grounds", "其他原因"}};
  }
};

TEST_F(SandboxOrderDetailTest, TheDetailOfThreeDealersOrdersCarriesDealerProductAndBuyer) {
  // The list is JSON text in a form field. Line breaks and a mix of quoted and bare ids must both
  // be understood.
  json reply = post(kOrderDetailApi, {{"orders", "[\n  \"50101\",\n  \"50102\",\n  50103\n]"}});
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  const json& data = reply["data"];
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0]["nickname"], "老客户");
  EXPECT_EQ(data[0]["phone"], "13800000004");
  // The buyer's name belongs to the first row and must not be repeated on the second.
  EXPECT_FALSE(data[1].contains("nickname"));
  // Checked on the last row, so the full set of keys is not a privilege of the first.
  for (const char* key :
       {"ordersid",   "ordernum",     "createtime", "state",         "productstate", "distributorid", "disshopname",
        "disaddress", "dischiefname", "disphone",   "disusernamehx", "productid",    "productname",   "producttype",
        "carurl",     "intention",    "mounts",     "params",        "promoteList",  "discountLabel"}) {
    EXPECT_TRUE(data[2].contains(key)) << key;
  }
  EXPECT_NE(data[0]["distributorid"], data[1]["distributorid"]);
  EXPECT_NE(data[1]["distributorid"], data[2]["distributorid"]);
  EXPECT_EQ(data[0]["intention"], "33333.33");
  EXPECT_EQ(data[0]["mounts"], "3");
  EXPECT_EQ(data[0]["params"].size(), 6u);
  EXPECT_EQ(data[0]["params"][0]["deparamname"], "厂商指导价");
  // The list of promotions is there in both rows, filled for the first order and empty for the
  // third.
  EXPECT_FALSE(data[0]["promoteList"].empty());
  EXPECT_TRUE(data[2]["promoteList"].empty());
}

TEST_F(SandboxOrderDetailTest, UnknownForeignOrBadOrderListsFail) {
  struct Case {
    const char* orders;
    const char* user;
  };
  // In turn: an order that is not found, one of another user, an empty list, a bare number instead
  // of a list, an id that is no number, and an object instead of a list.
  for (const Case& c : {Case{"[\"50199\"]", "9004"}, Case{"[\"50101\"]", "9002"}, Case{"[]", "9004"},
                        Case{"50101", "9004"}, Case{"[\"5x\"]", "9004"}, Case{"{\"a\":1}", "9004"}}) {
    json reply = post(kOrderDetailApi, {{"orders", c.orders}}, c.user);
    EXPECT_EQ(reply["status"], 0) << c.orders << " " << reply.dump();
    EXPECT_FALSE(reply["msg"].get<std::string>().empty());
  }
}

TEST_F(SandboxOrderDetailTest, ARefundIsCheckedFieldByField) {
  struct Case {
    const char* field;
    const char* value;
  };
  // Against the good request, a count of 4 exceeds the 3 pieces bought and 66666.67 is a cent too
  // much. The sum of 33333.33 is refused although it is lower, as it pays for one piece while the
  // count says two. Order 50111 already has a refund in the fixtures.
  const Case cases[] = {{"count", "0"},          {"count", "4"},        {"money", "66666.67"}, {"money", "abc"},
                        {"money", "33333.33"},   {"type", "2"},         {"accounts", ""},      {"accounts", " \t\n"},
                        {"grounds", "不想要了"}, {"ordersid", "50113"}, {"ordersid", "50111"}, {"ordersid", "50199"},
                        {"ordersid", "x"}};
  for (const Case& c : cases) {
    auto fields = goodRefund();
    fields[c.field] = c.value;
    json reply = post(kOrderRefundApi, fields);
    EXPECT_EQ(reply["status"], 0) << c.field << "=" << c.value << " " << reply.dump();
    EXPECT_FALSE(reply["msg"].get<std::string>().empty()) << c.field;
  }
  // The form is good and only the user differs, so the refusal comes from ownership.
  EXPECT_EQ(post(kOrderRefundApi, goodRefund(), "9002")["status"], 0);  // not his order
  // Still paid: the refused requests changed nothing.
  EXPECT_EQ(post(kOrderDetailApi, {{"orders", "[\"50101\"]"}})["data"][0]["state"], 1);
}

TEST_F(SandboxOrderDetailTest, AnAcceptedRefundWaitsAtStepOne) {
  json reply = post(kOrderRefundApi, goodRefund());
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  // The order moves from 1 to 2 on the request, while the refund itself starts at 0, as checked
  // below.
  EXPECT_EQ(post(kOrderDetailApi, {{"orders", "[\"50101\"]"}})["data"][0]["state"], 2);
  json info = post(kOrderRefundInfoApi, {{"ordersid", "50101"}});
  ASSERT_EQ(info["status"], 1) << info.dump();
  EXPECT_EQ(info["data"]["money"], "66666.66");
  EXPECT_EQ(info["data"]["count"], "2");
  EXPECT_EQ(info["data"]["accounts"], "wx_owner");
  EXPECT_EQ(info["data"]["state"], 0);
  EXPECT_FALSE(info["data"]["orderalipay"].get<std::string>().empty());
  EXPECT_EQ(post(kOrderRefundApi, goodRefund())["status"], 0);  // no second request
}

TEST_F(SandboxOrderDetailTest, TheFixtureRefundsStandAtStepsTwoAndThree) {
  // The refund's state counts from 0, so step two reads 1 and step three reads 2. When it reaches
  // 2, the order itself stands at 3.
  json pending = post(kOrderRefundInfoApi, {{"ordersid", "50111"}});
  ASSERT_EQ(pending["status"], 1) << pending.dump();
  EXPECT_EQ(pending["data"]["state"], 1);
  json done = post(kOrderRefundInfoApi, {{"ordersid", "50112"}});
  EXPECT_EQ(done["data"]["state"], 2);
  EXPECT_EQ(done["data"]["money"], "200.00");
  EXPECT_EQ(post(kOrderDetailApi, {{"orders", "[\"50112\"]"}})["data"][0]["state"], 3);
  EXPECT_EQ(post(kOrderRefundInfoApi, {{"ordersid", "50104"}})["status"], 0);
  EXPECT_EQ(post(kOrderRefundInfoApi, {{"ordersid", "50111"}}, "9002")["status"], 0);
}

// Every account's orders: a refund requested or done has its refund to show, on the
// payment's trade number; a refunded order's refund stands at the last step.
TEST_F(SandboxOrderDetailTest, EveryFixtureOrderInRefundHasItsRefund) {
  // Columns come back as texts in the order selected: order[0] is the order, order[1] its owner,
  // order[2] its state. Each request is sent as the owner, so every such owner needs a standing
  // session.
  const auto orders = rows("SELECT ordersid, userid, state FROM orders WHERE state IN (2, 3)");
  // Without any rows the loop would pass without checking anything.
  ASSERT_FALSE(orders.empty());
  for (const auto& order : orders) {
    json info = post(kOrderRefundInfoApi, {{"ordersid", order[0]}}, order[1]);
    ASSERT_EQ(info["status"], 1) << order[0] << " " << info.dump();
    EXPECT_FALSE(info["data"]["orderalipay"].get<std::string>().empty()) << order[0];
    // Compares two truths, so it holds in both directions: a refund at 2 needs an order at 3, and
    // an order at 2 needs a refund at some other step.
    EXPECT_EQ(info["data"]["state"] == 2, order[2] == "3") << order[0];
  }
}

TEST_F(SandboxOrderDetailTest, OnlyABoughtProductTakesAComment) {
  const std::map<std::string, std::string> bought{
      {"commentcontent", "提车很顺利"}, {"productid", "20404"}, {"distributorid", "1010"}};
  EXPECT_EQ(post(kOrderCommentApi, bought)["status"], 1);
  // The last text begins with the ideographic space U+3000, so trimming ASCII blanks alone would
  // let it through.
  for (const char* blank : {"", " ", "\u3000\n\t"}) {
    auto empty = bought;
    empty["commentcontent"] = blank;
    json reply = post(kOrderCommentApi, empty);
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_EQ(reply["msg"], "内容不能为空");
  }
  auto other = bought;
  // The comment text stays good, so the refusal comes from the product and dealer, which this user
  // has not bought. After that the bought pair is refused for another user.
  other["productid"] = "20001";
  other["distributorid"] = "1001";
  EXPECT_EQ(post(kOrderCommentApi, other)["status"], 0);
  EXPECT_EQ(post(kOrderCommentApi, bought, "9002")["status"], 0);
}

}  // namespace
