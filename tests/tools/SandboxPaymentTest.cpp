#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Both paths lack the /velotrix-web prefix, which api() puts in front. Notices go through post()
// instead, because the notify_url they are sent to already carries it.
constexpr const char* kPaymentGenerate = "/commons/orders/MyCarts.quenx?behavior=generateorder";
constexpr const char* kPaymentRequest = "/commons/pay/alipay/AlipayRequest.quenx?behavior=alipayrequest";

/// The sandbox with user 9101 (cart lines 701 to 703 of carts-confirm.json) on its standing session.
class SandboxPaymentTest : public sandbox::test::SandboxServerTest {
 protected:
  // Sends the fields as a form and returns the parsed reply. The defaults are added with emplace,
  // which leaves a key alone when the caller has set it, so a test can send its own userid or os.
  // With session false neither userid nor tokenid is sent.
  json post(const std::string& target, std::map<std::string, std::string> fields, bool session = true) {
    fields.emplace("os", "ios");
    if (session) {
      fields.emplace("userid", "9101");
      fields.emplace("tokenid", "sandbox-token-9101");
    }
    net::FormFields form;
    for (auto& [k, v] : fields) { form.push_back({k, v}); }
    auto res = client_->Post(target.c_str(), net::formEncode(form), "application/x-www-form-urlencoded");
    // Without a response the caller still gets an object. It has no status, so the status checks
    // fail and their dump shows the transport failure.
    if (!res) { return json{{"transport", "failed"}}; }
    // The false turns exceptions off: a body that is not JSON gives a discarded value here instead
    // of throwing.
    return json::parse(res->body, nullptr, false);
  }
  json api(const std::string& api, std::map<std::string, std::string> fields, bool session = true) {
    return post("/velotrix-web" + api, std::move(fields), session);
  }
  // Sends the groups as indented JSON text inside one form field, so the server has to accept line
  // breaks and spaces in orderjson. The default type "0" is the purchase that takes the lines out
  // of the cart.
  json generate(const json& groups, const std::string& type = "0") {
    return api(kPaymentGenerate, {{"orderjson", groups.dump(2)}, {"type", type}});
  }
  // The ids come back as text in ascending order, so a test can compare them with a fixed list.
  std::vector<std::string> cart() {
    std::vector<std::string> ids;
    for (const auto& row : rows("SELECT cartsid FROM carts WHERE userid = 9101 ORDER BY cartsid")) {
      ids.push_back(row[0]);
    }
    return ids;
  }
  // The key="value" pairs of a signed order string.
  static std::map<std::string, std::string> pairs(const std::string& order) {
    // The string is split by the form decoder, then one pair of surrounding quotes is taken off:
    // total_fee="1100.00" is stored as 1100.00. A name that comes twice keeps its last value.
    std::map<std::string, std::string> out;
    for (const auto& field : net::formDecode(order)) {
      std::string value = field.value;
      // A lone quote is both front and back of its value; the size test keeps it from being taken
      // for a pair.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
      }
      out[field.name] = value;
    }
    return out;
  }
  // Two dealers as the confirmation sends them: a text quantity, and a number one with a
  // number deposit.
  static json twoDealers() {
    // The groups add up to 2 × 500 + 1 × 100 = 1100, the total the payment tests rely on. The
    // second group also leaves out the shop name, so that field must stay optional.
    return json::array({
        {{"distributorid", "1001"},
         {"disshopname", "北京海淀福特4S店"},
         {"productList",
          json::array(
              {{{"saleproductid", "30001"}, {"amount", "2"}, {"intention", "500"}, {"counts", 1}, {"isSel", "1"}}})}},
        {{"distributorid", 1003},
         {"productList", json::array({{{"saleproductid", 30013}, {"amount", 1}, {"intention", 100}}})}},
    });
  }
};

TEST_F(SandboxPaymentTest, GeneratesOneWaitingOrderPerLineAndTakesCartLinesOutOfTheCart) {
  json reply = generate(twoDealers(), "0");
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  ASSERT_EQ(reply["data"].size(), 2u);
  const std::string first = reply["data"][0];
  const std::string second = reply["data"][1];
  // The query sorts by id, so the first group's product must have got the lower id. The text and
  // number forms of amount and intention must both be stored as the same plain values.
  EXPECT_EQ(
      rows("SELECT saleproductid, mounts, state, intention, userid FROM orders WHERE ordersid IN (?, ?) "
           "ORDER BY ordersid",
           {first, second}),
      (std::vector<std::vector<std::string>>{{"30001", "2", "0", "500", "9101"}, {"30013", "1", "0", "100", "9101"}}));
  EXPECT_EQ(cart(), (std::vector<std::string>{"702"}));

  // From a product detail ("type" 1) the cart stays as it is.
  reply = generate(
      json::array(
          {{{"distributorid", "1001"},
            {"productList", json::array({{{"saleproductid", "30002"}, {"amount", "1"}, {"intention", "500.00"}}})}}}),
      "1");
  // The deposit was sent as 500.00 here and as 500 above; both ways of writing an amount are
  // accepted.
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  EXPECT_EQ(cart(), (std::vector<std::string>{"702"}));
}

TEST_F(SandboxPaymentTest, RefusesGroupsThatDoNotMatchTheShopAndChangesNothing) {
  // Builds a fresh valid request and replaces one field of its first line, so a refusal can only
  // come from that field. A null value leaves the key in place with null in it.
  auto with = [](const char* key, json value) {
    json groups = twoDealers();
    groups[0]["productList"][0][key] = std::move(value);
    return groups;
  };
  // Product 30013 is moved from dealer 1003 to dealer 1001, while the product and its deposit stay
  // valid.
  json wrongDealer = twoDealers();
  wrongDealer[1]["distributorid"] = "1001";
  json noLines = twoDealers();
  // Only the second group is emptied. The first is still good, so the whole request has to be
  // refused and not just the bad group.
  noLines[1]["productList"] = json::array();
  struct Case {
    const char* name;
    std::string orderjson;
    std::string type;
    const char* msg;
  };
  // Each msg is a fragment looked for in the reply, not the full text. The cases share one
  // database, and the checks after the loop hold only if none of them stored anything.
  const Case cases[] = {
      {"not JSON", "[{", "0", "订单信息有误"},
      {"no groups", "[]", "0", "没有要生成的订单"},
      {"a group without lines", noLines.dump(), "0", "没有商品"},
      {"another dealer's product", wrongDealer.dump(), "0", "不属于经销商"},
      {"unknown product", with("saleproductid", "39999").dump(), "0", "不属于经销商"},
      // Named as sent, past what 64 signed bits hold too.
      {"a product id past 2^63 - 1", with("saleproductid", 18446744073709551615u).dump(), "0",
       "商品 18446744073709551615 不属于"},
      {"a product id of 2^63", with("saleproductid", 9223372036854775808u).dump(), "0",
       "商品 9223372036854775808 不属于"},
      {"no product", with("saleproductid", nullptr).dump(), "0", "请求有误"},
      {"zero", with("amount", "0").dump(), "0", "数量"},
      {"a fraction", with("amount", "1.5").dump(), "0", "数量"},
      {"a negative number", with("amount", -1).dump(), "0", "数量"},
      {"no amount", with("amount", nullptr).dump(), "0", "数量"},
      {"a deposit not the product's", with("intention", "499").dump(), "0", "意向金"},
      {"a buy type out of range", twoDealers().dump(), "2", "填写的内容有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json reply = api(kPaymentGenerate, {{"orderjson", c.orderjson}, {"type", c.type}});
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_NE(reply["msg"].get<std::string>().find(c.msg), std::string::npos) << reply["msg"];
  }
  // The groups are valid here, so the missing session alone causes the refusal, and it has its own
  // status -899 instead of 0.
  EXPECT_EQ(api(kPaymentGenerate, {{"orderjson", twoDealers().dump()}, {"type", "0"}}, /*session=*/false)["status"],
            -899);
  // Checked once after all the cases: a single order left behind, or a cart line removed before a
  // later check failed, shows up here.
  EXPECT_TRUE(rows("SELECT ordersid FROM orders WHERE userid = 9101").empty());
  EXPECT_EQ(cart(), (std::vector<std::string>{"701", "702", "703"}));
}

// The order of the notices matters. Those that must change nothing come first, while both orders
// still wait; then the right one, its repeat, and a new attempt to sign what is now paid.
TEST_F(SandboxPaymentTest, ASignedOrderIsPaidOnlyByANoticeOfItsTotal) {
  json generated = generate(twoDealers());
  ASSERT_EQ(generated["status"], 1) << generated.dump();
  // One id as a number, one as text: both are how the app may send them.
  const json ids = json::array({std::stoll(generated["data"][0].get<std::string>()), generated["data"][1]});
  json reply = api(kPaymentRequest, {{"ordersid", ids.dump(2)}, {"type", "android"}});
  ASSERT_EQ(reply["status"], 1) << reply.dump();
  auto order = pairs(reply["data"]);
  EXPECT_EQ(order["total_fee"], "1100.00");  // 2 × 500 + 1 × 100
  EXPECT_FALSE(order["sign"].empty());
  EXPECT_FALSE(order["out_trade_no"].empty());
  const std::string notify = order["notify_url"];
  const std::string base = "http://127.0.0.1:" + std::to_string(server_->port());
  // An rfind that may only match at position 0 is a starts-with test. It is an ASSERT because the
  // next step cuts base off by its length.
  ASSERT_EQ(notify.rfind(base + "/velotrix-web/", 0), 0u) << notify;
  const std::string target = notify.substr(base.size());

  // Plays the payment service, which has no user session. The order number comes from the signed
  // string, and only the status and the fee vary.
  auto notice = [&](const std::string& status, const std::string& fee) {
    return post(target,
                {{"out_trade_no", order["out_trade_no"]},
                 {"trade_no", "2026121222001"},
                 {"total_fee", fee},
                 {"resultStatus", status}},
                /*session=*/false);
  };
  auto states = [&] { return rows("SELECT state, orderalipay FROM orders WHERE userid = 9101 ORDER BY ordersid"); };
  const std::vector<std::vector<std::string>> waiting{{"0", ""}, {"0", ""}};
  // 1000.00 is the first order's share alone, 100 short of the signed 1100.00, so not even that
  // order may be marked paid.
  EXPECT_EQ(notice("9000", "1000.00")["status"], 0);  // not the total
  // The notice is accepted with status 1 although no payment took place: the answer says that it
  // was taken, not that the orders are paid.
  EXPECT_EQ(notice("6001", "1100.00")["status"], 1);  // not paid: nothing changes
  EXPECT_EQ(
      post(target, {{"out_trade_no", "VT9101-1x"}, {"trade_no", "1"}, {"total_fee", "1"}, {"resultStatus", "9000"}},
           false)["status"],
      0);
  EXPECT_EQ(states(), waiting);

  // One notice pays every order in the signed string, and both rows receive the same trade number.
  EXPECT_EQ(notice("9000", "1100.00")["status"], 1);
  const std::vector<std::vector<std::string>> paid{{"1", "2026121222001"}, {"1", "2026121222001"}};
  EXPECT_EQ(states(), paid);
  EXPECT_EQ(notice("9000", "1100.00")["status"], 1) << "a notice sent again";
  EXPECT_EQ(states(), paid);
  // Paid orders can't be signed a second time, which keeps a new payment from being started for
  // them.
  json again = api(kPaymentRequest, {{"ordersid", ids.dump()}, {"type", "android"}});
  EXPECT_EQ(again["status"], 0);
  EXPECT_NE(again["msg"].get<std::string>().find("不是待付款订单"), std::string::npos) << again.dump();
}

// The payment service tells a payment until the merchant takes it, so the same notice may
// come again: taken as a repeat. A paid order told of another payment was charged twice:
// that notice is refused as paid already, changes nothing, and the order keeps its first
// trade number.
TEST_F(SandboxPaymentTest, OnlyTheSameTradeNumberIsARepeatForAPaidOrder) {
  json generated = generate(twoDealers());
  ASSERT_EQ(generated["status"], 1) << generated.dump();
  const std::string first = generated["data"][0];
  const std::string second = generated["data"][1];
  // Two payment orders signed while both wait: both orders, and the first alone.
  auto sign = [&](const json& ids) {
    json reply = api(kPaymentRequest, {{"ordersid", ids.dump()}, {"type", "android"}});
    EXPECT_EQ(reply["status"], 1) << reply.dump();
    // The lambda returns a value, so it can't use ASSERT. When the reply has no data, value()
    // supplies an empty string and the map comes out empty.
    return pairs(reply.value("data", ""));
  };
  // Both strings must be signed before the first notice, since a paid order is refused for
  // signing. Their totals differ: 1100.00 for both orders, 1000.00 for the first alone.
  auto both = sign(json::array({first, second}));
  auto alone = sign(json::array({first}));
  const std::string base = "http://127.0.0.1:" + std::to_string(server_->port());
  auto notice = [&](std::map<std::string, std::string>& order, const std::string& tradeNo) {
    return post(order["notify_url"].substr(base.size()),
                {{"out_trade_no", order["out_trade_no"]},
                 {"trade_no", tradeNo},
                 {"total_fee", order["total_fee"]},
                 {"resultStatus", "9000"}},
                /*session=*/false);
  };
  // The message must name the first order. For the notice covering both orders this shows which
  // one blocked the payment.
  auto refusedAsPaid = [&](std::map<std::string, std::string>& order, const std::string& tradeNo) {
    const json reply = notice(order, tradeNo);
    return reply["status"] == 0 &&
           reply["msg"].get<std::string>().find("订单 " + first + " 已支付") != std::string::npos;
  };
  auto states = [&] { return rows("SELECT state, orderalipay FROM orders WHERE userid = 9101 ORDER BY ordersid"); };

  EXPECT_EQ(notice(alone, "2026121222002")["status"], 1);
  const std::vector<std::vector<std::string>> paidAlone{{"1", "2026121222002"}, {"0", ""}};
  EXPECT_EQ(states(), paidAlone);
  EXPECT_EQ(notice(alone, "2026121222002")["status"], 1) << "the same notice again";
  // The payment of both, told late: the first order was paid already, so nothing changes.
  EXPECT_TRUE(refusedAsPaid(both, "2026121222001"));
  EXPECT_TRUE(refusedAsPaid(alone, "2026121222003"));
  // The second order still waits, although a notice with the right total named it: a payment
  // covering a paid order is refused as a whole.
  EXPECT_EQ(states(), paidAlone);

  // The same once the order has moved on.
  ASSERT_EQ(api("/commons/orders/MyOrders.quenx?behavior=tradestate",
                {{"ordersid", first}, {"password", "123456"}})["status"],
            1);
  // The first order is now in state 4. A repeat is still recognised by its trade number, and must
  // not set the state back to 1.
  EXPECT_EQ(notice(alone, "2026121222002")["status"], 1);
  EXPECT_TRUE(refusedAsPaid(alone, "2026121222004"));
  EXPECT_EQ(rows("SELECT state, orderalipay FROM orders WHERE ordersid = ?", {first}),
            (std::vector<std::vector<std::string>>{{"4", "2026121222002"}}));
}

TEST_F(SandboxPaymentTest, APaymentOrderNeedsTheUsersOwnDistinctWaitingOrders) {
  json generated = generate(twoDealers());
  ASSERT_EQ(generated["status"], 1) << generated.dump();
  const std::string id = generated["data"][0];
  struct Case {
    const char* name;
    std::string ordersid;
    std::string type;
    const char* msg;
  };
  // The first case sends the bare id, which is valid JSON but not an array. In the last one the id
  // is good and only the platform "ios" is refused.
  const Case cases[] = {
      {"no list", id, "android", "订单信息有误"},
      {"an empty list", "[]", "android", "没有要支付的订单"},
      {"twice the same", json::array({id, id}).dump(), "android", "重复"},
      {"not an id", R"(["12a"])", "android", "订单信息有误"},
      {"somebody else's", R"(["999999"])", "android", "不存在"},
      {"another platform", json::array({id}).dump(), "ios", "支付请求有误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json reply = api(kPaymentRequest, {{"ordersid", c.ordersid}, {"type", c.type}});
    EXPECT_EQ(reply["status"], 0) << reply.dump();
    EXPECT_NE(reply["msg"].get<std::string>().find(c.msg), std::string::npos) << reply["msg"];
  }
}

// A cancelled order's id is not handed out again: a confirmation still holding it must not
// pay a newer order of something else under the old number.
TEST_F(SandboxPaymentTest, ACancelledOrdersIdIsNeverGivenToANewOrder) {
  const json oneCar = json::array(
      {{{"distributorid", "1001"},
        {"productList", json::array({{{"saleproductid", "30001"}, {"amount", "1"}, {"intention", "500"}}})}}});
  json first = generate(oneCar, "1");
  ASSERT_EQ(first["status"], 1) << first.dump();
  const std::string cancelled = first["data"][0];
  ASSERT_EQ(api("/commons/orders/MyOrders.quenx?behavior=delOrder", {{"ordersid", cancelled}})["status"], 1);
  // The cancelled order was the last one made, so an id taken as the highest present plus one
  // would come out the same again here.
  json second = generate(oneCar, "1");
  ASSERT_EQ(second["status"], 1) << second.dump();
  EXPECT_NE(second["data"][0], cancelled);
  json pay = api(kPaymentRequest, {{"ordersid", json::array({cancelled}).dump()}, {"type", "android"}});
  EXPECT_EQ(pay["status"], 0) << pay.dump();
}

}  // namespace
