/*
 * Exercises the product pages of the sandbox server: a dealer's offer for a car, its parameters,
 * adding it to the cart, error reports and the two web pages. Most tests only read replies, but
 * the cart test also opens the server's database file, both to check the stored count and to set
 * one up. Looking at a product needs no session, while adding to the cart does. Several tests
 * share the offers of dealer 1010, so changing one of those in the seed data affects more than one
 * test.
 */
#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/SandboxFixture.hpp"
#include "tools/sandbox/Database.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

// These paths start after /velotrix-web, which post() adds.
constexpr const char* kProductDetailApi = "/commons/product/ProductDetail.quenx?behavior=getProductDetail";
constexpr const char* kProductParamsApi = "/commons/product/ProductDetail.quenx?behavior=getCarParam";
constexpr const char* kProductErrorApi = "/commons/product/ProductDetail.quenx?behavior=pushAppErrorMsg";
constexpr const char* kProductCartApi = "/commons/orders/MyCarts.quenx?behavior=addtoshopcar";

/// The sandbox with the standing session of user 9001.
class SandboxProductTest : public sandbox::test::SandboxServerTest {
 protected:
  // The defaults are added with emplace, so fields set by the caller win. The session is that of
  // user 9001, the same user whose rows cartCount() reads.
  json post(const std::string& api, std::map<std::string, std::string> fields, bool session = true) {
    fields.emplace("os", "ios");
    if (session) {
      fields.emplace("userid", "9001");
      fields.emplace("tokenid", "sandbox-token-9001");
    }
    net::FormFields form;
    for (auto& [k, v] : fields) { form.push_back({k, v}); }
    auto res =
        client_->Post(("/velotrix-web" + api).c_str(), net::formEncode(form), "application/x-www-form-urlencoded");
    if (!res) { return json{{"transport", "failed"}}; }
    return json::parse(res->body, nullptr, false);
  }
  // The need is sent as the type field: 0, 1 or 2 selects which of the dealer's offers for the car
  // is answered. No session is sent, so the reply can't depend on a user.
  json detail(const std::string& dealer, const std::string& product, const std::string& need) {
    return post(kProductDetailApi, {{"distributorid", dealer}, {"productid", product}, {"type", need}}, false);
  }
  // The user's cart rows of a sale product: their count, or 0 for none.
  std::int64_t cartCount(const std::string& saleId) {
    // The file is opened anew for each count, so the number comes from what the server has stored
    // and not from an earlier read.
    auto db = sandbox::Database::open((dir_ / "sandbox.sqlite").string());
    // A count is never negative, so -1 makes the comparison fail even where the test expects 0.
    if (!db.ok()) { return -1; }
    auto rows = db.value()->query("SELECT counts FROM carts WHERE userid = 9001 AND saleproductid = ?", {saleId});
    if (!rows.ok() || rows.value().empty()) { return 0; }
    // A repeated product must raise the count of its row, not add a second row.
    EXPECT_EQ(rows.value().size(), 1u);
    return sandbox::Database::integer(rows.value()[0][0]);
  }
};

TEST_F(SandboxProductTest, EachNeedAnswersTheDealersOfferForTheSameCar) {
  struct Case {
    const char* need;
    const char* saleId;
  };
  // One car, three needs, three different sale products: the product id alone does not say which
  // offer is meant.
  for (const Case c : {Case{"0", "30150"}, Case{"1", "30151"}, Case{"2", "30152"}}) {
    SCOPED_TRACE(c.need);
    json reply = detail("1010", "20150", c.need);
    ASSERT_EQ(reply["status"], 1) << reply.dump();
    const json& record = reply["data"];
    EXPECT_EQ(record["saleproductid"], c.saleId);
    EXPECT_EQ(record["usernamehx"], "dealer1010");
    EXPECT_EQ(record["chief"], "张经理");
    EXPECT_FALSE(record["deparam"]["params"].empty());
    EXPECT_FALSE(record["promoteList"].empty());
    EXPECT_FALSE(record["discountLabel"].empty());
    EXPECT_NE(record["teambuyUrl"].get<std::string>().find("/commons/product/TeamBuy.quenx?saleproductid="),
              std::string::npos);
  }
  const json insurance = detail("1010", "20150", "1")["data"]["insuranceIndex"];
  EXPECT_EQ(insurance["basic"].size(), 3u);
  // One price per insurer of the chart's legend.
  for (const char* key : {"price0", "price1", "price2"}) {
    // The price lists are the levels of cover, and the position inside a list is the insurer.
    ASSERT_EQ(insurance[key].size(), 3u) << key;
    for (const auto& price : insurance[key]) { EXPECT_TRUE(price.is_number()) << key << " " << price.dump(); }
  }
  const json maintenance = detail("1010", "20150", "2")["data"];
  // The size is asserted first because front() and back() further down are undefined on an empty
  // array.
  ASSERT_GE(maintenance["maintainIndex"].size(), 4u);
  ASSERT_LE(maintenance["maintainIndex"].size(), 6u);
  for (const auto& row : maintenance["maintainIndex"]) {
    EXPECT_TRUE(row.contains("km") && row.contains("bytype") && row.contains("price")) << row.dump();
  }
  // The range ends repeat the km of the first and last rows, so the rows have to stay in order of
  // distance.
  EXPECT_EQ(maintenance["min"], maintenance["maintainIndex"].front()["km"]);
  EXPECT_EQ(maintenance["max"], maintenance["maintainIndex"].back()["km"]);
  EXPECT_TRUE(maintenance.contains("distance"));
}

TEST_F(SandboxProductTest, TheSpecialOffersAreWhereTheScreensExpectThem) {
  // A sold out offer is still answered with its details; it is told by extra being 0, and its
  // group-buy title is empty.
  json soldOut = detail("1010", "20153", "0")["data"];
  EXPECT_EQ(soldOut["extra"], 0);
  EXPECT_EQ(soldOut["teambuyTitle"], "");
  // The same car under another need is a different offer, 30154: it has promotions but no
  // discount, and its chart lacks the prices of one level.
  json promotionsOnly = detail("1010", "20153", "1")["data"];
  EXPECT_EQ(promotionsOnly["saleproductid"], "30154");
  EXPECT_TRUE(promotionsOnly["discountLabel"].empty());
  EXPECT_FALSE(promotionsOnly["promoteList"].empty());
  EXPECT_TRUE(promotionsOnly["insuranceIndex"]["price1"].empty());
  EXPECT_EQ(detail("1010", "20153", "2")["data"]["maintainIndex"].size(), 5u);
  EXPECT_EQ(detail("1010", "20152", "2")["data"]["maintainIndex"].size(), 6u);
}

// The full cover of the offer's own insurer costs what the offer does; the other insurers
// quote near it, and a smaller set costs less than a larger one at every insurer.
TEST_F(SandboxProductTest, TheInsurancePricesAgreeWithTheOffer) {
  json record = detail("1010", "20034", "1")["data"];  // 平安 全险套餐（GLC）, 4560.00 at this dealer
  ASSERT_EQ(record["saleproductid"], "30036") << record.dump();
  const json& index = record["insuranceIndex"];
  // Position 1 is the offer's own insurer, so its price must match exactly. The others only have
  // to come within 10 percent, which is 456 either way.
  EXPECT_EQ(index["price2"][1], 4560);
  for (size_t insurer = 0; insurer < 3; ++insurer) {
    SCOPED_TRACE(insurer);
    const double full = index["price2"][insurer].get<double>();
    EXPECT_NEAR(full, 4560, 4560 * 0.1);
    EXPECT_LT(index["price1"][insurer].get<double>(), full);
    EXPECT_LT(index["price0"][insurer].get<double>(), index["price1"][insurer].get<double>());
  }
}

// The doubled deposit of the discount is the deposit times two, to the fen.
TEST_F(SandboxProductTest, TheDoubledDepositIsTwiceTheDeposit) {
  // The amounts cover three forms: 1000.50 doubles to 2001, written without decimals; 33333.33
  // doubles to 66666.66, which keeps them; and 500 is whole before and after.
  for (const auto& [product, text] :
       std::vector<std::pair<std::string, std::string>>{{"20150", "交意向金¥1000.50，到店购买抵¥2001。"},
                                                        {"20401", "交意向金¥33333.33，到店购买抵¥66666.66。"},
                                                        {"20033", "交意向金¥500，到店购买抵¥1000。"}}) {
    json record = detail("1010", product, "0")["data"];
    ASSERT_FALSE(record["discountLabel"].empty()) << product;
    EXPECT_EQ(record["discountLabel"][0]["labelContent"], text) << product;
  }
}

TEST_F(SandboxProductTest, BadDetailRequestsFailWithAMessage) {
  struct Case {
    const char* dealer;
    const char* product;
    const char* need;
    const char* msg;
  };
  // The last three cases name things that exist or look valid on their own: an unknown dealer, a
  // dealer who does not sell the car, and a car sold there without an insurance offer. Each has
  // its own message.
  const Case cases[] = {
      {"1010", "20150", "3", "填写的内容有误"},     {"1010", "x", "0", "填写的内容有误"},
      {"9999", "20150", "0", "商户不存在"},         {"1001", "20150", "0", "该商户没有这个产品"},
      {"1005", "20019", "1", "该车型暂无车险报价"},
  };
  for (const auto& c : cases) {
    json reply = detail(c.dealer, c.product, c.need);
    EXPECT_EQ(reply["status"], 0) << c.msg;
    EXPECT_EQ(reply["msg"], c.msg);
  }
}

TEST_F(SandboxProductTest, ParametersComeInOrderAndOneCarHasNoneOnTheFirstAsk) {
  json params = post(kProductParamsApi, {{"productid", "20150"}}, false);
  ASSERT_EQ(params["status"], 1);
  ASSERT_FALSE(params["data"].empty());
  EXPECT_EQ(params["data"][0]["deparamname"], "厂商");
  // The two identical requests must give different results, so the order counts: the server
  // remembers the first ask. Another request for 20153 placed before these would use up the empty
  // answer.
  EXPECT_TRUE(post(kProductParamsApi, {{"productid", "20153"}}, false)["data"].empty());
  EXPECT_FALSE(post(kProductParamsApi, {{"productid", "20153"}}, false)["data"].empty());
  EXPECT_EQ(post(kProductParamsApi, {{"productid", "29999"}}, false)["msg"], "产品不存在");
}

TEST_F(SandboxProductTest, AddingToTheCartChecksTheOfferAndCountsRepeats) {
  // The deposit is written as 1000.5 here and 1000.50 below. Both are the same amount, so the
  // second call raises the count from 1 to 2.
  EXPECT_EQ(post(kProductCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.5"}})["status"], 1);
  EXPECT_EQ(cartCount("30150"), 1);
  EXPECT_EQ(post(kProductCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.50"}})["status"], 1);
  EXPECT_EQ(cartCount("30150"), 2);
  struct Case {
    const char* saleId;
    const char* deposit;
    const char* msg;
  };
  // 1000.494 rounds down to 1000.49, one fen below the deposit, and is refused; 1000.495, tried
  // after the loop, rounds up to 1000.50 and passes. The twenty nines exceed the largest signed
  // 64-bit number, about 9.2 × 10^18.
  const Case cases[] = {
      {"30153", "2000", "该产品已抢光"},
      {"30150", "1000.49", "意向金与产品不符"},
      {"30150", "1000.494", "意向金与产品不符"},
      {"30150", "abc", "意向金有误"},
      // Beyond any amount: refused, not wrapped to some other number.
      {"30150", "99999999999999999999", "意向金有误"},
      {"30150", "-99999999999999999999", "意向金有误"},
      {"39999", "1", "产品不存在"},
  };
  for (const auto& c : cases) {
    json reply = post(kProductCartApi, {{"saleproductid", c.saleId}, {"deposit", c.deposit}});
    EXPECT_EQ(reply["status"], 0) << c.deposit;
    EXPECT_EQ(reply["msg"], c.msg);
  }
  // Half a cent rounds up, as the app rounds money.
  EXPECT_EQ(post(kProductCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.495"}})["status"], 1);
  // Two earlier additions plus the rounded one make 3, so none of the refused requests in between
  // was counted.
  EXPECT_EQ(cartCount("30150"), 3);
  EXPECT_EQ(cartCount("30153"), 0);
  // A line holds no more than an order takes.
  {
    auto db = sandbox::Database::open((dir_ / "sandbox.sqlite").string());
    ASSERT_TRUE(db.ok());
    // Raises the line from 3 to 98 directly, which saves 95 requests. The block closes this
    // connection before the server is asked to write again.
    ASSERT_TRUE(db.value()->exec("UPDATE carts SET counts = 98 WHERE userid = 9001 AND saleproductid = 30150").ok());
  }
  // 98 + 1 = 99 is still accepted and the next one is refused, so the limit itself is allowed. The
  // refused request must leave the count at 99.
  EXPECT_EQ(post(kProductCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.50"}})["status"], 1);
  json full = post(kProductCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.50"}});
  EXPECT_EQ(full["status"], 0);
  EXPECT_EQ(full["msg"], "购物车中该产品已达 99 件");
  EXPECT_EQ(cartCount("30150"), 99);
  // The line is full at this point, yet the answer is -899: the missing session is reported ahead
  // of the limit.
  EXPECT_EQ(post(kProductCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.50"}}, false)["status"], -899);
}

TEST_F(SandboxProductTest, ErrorReportsNeedADealerAndAText) {
  // A report is accepted without a session. An empty text and a missing text field are refused
  // with different messages.
  EXPECT_EQ(post(kProductErrorApi, {{"distributorid", "1010"}, {"errorContent", "商户重复"}}, false)["status"], 1);
  json empty = post(kProductErrorApi, {{"distributorid", "1010"}, {"errorContent", ""}}, false);
  EXPECT_EQ(empty["msg"], "错误信息不能为空");
  EXPECT_EQ(post(kProductErrorApi, {{"distributorid", "9999"}, {"errorContent", "x"}}, false)["msg"], "商户不存在");
  EXPECT_EQ(post(kProductErrorApi, {{"distributorid", "1010"}}, false)["msg"], "请求不完整，请更新应用后重试");
}

TEST_F(SandboxProductTest, TheExplanationAndGroupBuyPagesAreServed) {
  auto page = client_->Get("/velotrix-web/commons/product/BuyExplanation.quenx");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<title>购买说明</title>"), std::string::npos);
  const std::string link = detail("1010", "20150", "0")["data"]["teambuyUrl"];
  // The link is a full address; everything before /velotrix-web is cut off so that the request
  // goes through the test's own client.
  auto teamBuy = client_->Get(link.substr(link.find("/velotrix-web")).c_str());
  ASSERT_TRUE(teamBuy);
  EXPECT_EQ(teamBuy->status, 200);
  EXPECT_NE(teamBuy->body.find("奔驰 E级 2024款团购"), std::string::npos);
  // 30153 is the offer the cart refuses as sold out. Its group-buy page answers 404, although the
  // product detail still shows the offer.
  auto soldOut = client_->Get("/velotrix-web/commons/product/TeamBuy.quenx?saleproductid=30153");
  ASSERT_TRUE(soldOut);
  EXPECT_EQ(soldOut->status, 404);
}

}  // namespace
