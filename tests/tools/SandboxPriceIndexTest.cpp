/*
 * Asks the sandbox server for a car's price records of one month and checks the refusals, the
 * shape of the daily series and its limits in time. The requests carry no session. The series must
 * come out the same on every request, yet differ by month and product, so the tests compare whole
 * replies with each other.
 */
#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <map>
#include <set>
#include <string>

namespace {

using nlohmann::json;

constexpr const char* kPriceIndexPath = "/velotrix-web/commons/product/ProductDetail.quenx?behavior=getCarPriceIndex";

/// getCarPriceIndex as the price index page asks it: no session, the product of a dealer,
/// a four-digit year and a two-digit month.
class SandboxPriceIndexTest : public sandbox::test::SandboxServerTest {
 protected:
  // Adds the os field and nothing else, so a case can leave out a required field and have the
  // server notice it.
  json ask(std::map<std::string, std::string> fields) {
    fields.emplace("os", "ios");
    net::FormFields form;
    for (auto& [k, v] : fields) { form.push_back({k, v}); }
    auto res = client_->Post(kPriceIndexPath, net::formEncode(form), "application/x-www-form-urlencoded");
    if (!res) { return json{{"transport", "failed"}}; }
    return json::parse(res->body, nullptr, false);
  }
  // Product 20001 at dealer 1001 is the default because the server knows that pair; the same
  // product at dealer 1002 is refused.
  json month(const std::string& year, const std::string& month, const std::string& product = "20001",
             const std::string& dealer = "1001") {
    return ask({{"productid", product}, {"distributorid", dealer}, {"year", year}, {"month", month}});
  }
};

TEST_F(SandboxPriceIndexTest, BadFieldsFailWithAClearMessage) {
  struct Case {
    std::map<std::string, std::string> fields;
    const char* msgPart;
  };
  // The year "2O15" has a letter O in it: four characters are not enough, they must be digits.
  // Months 00 and 13 lie just outside the range on either side.
  const Case cases[] = {
      {{{"distributorid", "1001"}, {"year", "2015"}, {"month", "05"}}, "请求不完整"},
      {{{"productid", "20001"}, {"distributorid", "1001"}, {"year", "15"}, {"month", "05"}}, "年份有误"},
      {{{"productid", "20001"}, {"distributorid", "1001"}, {"year", "2O15"}, {"month", "05"}}, "年份有误"},
      {{{"productid", "20001"}, {"distributorid", "1001"}, {"year", "2015"}, {"month", "5"}}, "月份有误"},
      {{{"productid", "20001"}, {"distributorid", "1001"}, {"year", "2015"}, {"month", "13"}}, "月份有误"},
      {{{"productid", "20001"}, {"distributorid", "1001"}, {"year", "2015"}, {"month", "00"}}, "月份有误"},
      {{{"productid", "20001"}, {"distributorid", "1002"}, {"year", "2015"}, {"month", "05"}}, "没有这个产品"},
      {{{"productid", "99999"}, {"distributorid", "1001"}, {"year", "2015"}, {"month", "05"}}, "没有这个产品"},
  };
  for (const auto& c : cases) {
    json reply = ask(c.fields);
    SCOPED_TRACE(reply.dump());
    EXPECT_NE(reply["status"], 1);
    EXPECT_NE(reply["msg"].get<std::string>().find(c.msgPart), std::string::npos);
  }
}

TEST_F(SandboxPriceIndexTest, AMonthIsABelievableDailySeriesTheSameEachTime) {
  json may = month("2015", "05");
  ASSERT_EQ(may["status"], 1) << may.dump();
  const json& rows = may["data"]["priceindex"];
  ASSERT_GT(rows.size(), 20u);
  EXPECT_EQ(month("2015", "05"), may);
  EXPECT_NE(month("2015", "06")["data"], may["data"]);
  EXPECT_NE(month("2015", "05", "20002")["data"], may["data"]);

  std::set<std::string> days;
  int repeated = 0;
  for (const auto& row : rows) {
    const std::string date = row["date"];
    ASSERT_EQ(date.size(), 19u) << date;
    EXPECT_EQ(date.substr(0, 8), "2015-05-");
    // The first ten characters are the day. insert() reports false for a day already in the set,
    // which counts a second record on it.
    if (!days.insert(date.substr(0, 10)).second) { ++repeated; }
    const double price = row["price"].get<double>();
    // The bounds are 270560 and 337440, 11 percent either side of 304000.
    EXPECT_GT(price, 304000 * 0.89) << date;  // around the dealer's price of the car
    EXPECT_LT(price, 304000 * 1.11) << date;
  }
  EXPECT_GT(repeated, 0) << "some days carry a second record";
}

TEST_F(SandboxPriceIndexTest, MonthsBefore2014HaveNoRecords) {
  // December 2013 and January 2014 lie on either side of the limit. A month before it is a success
  // with an empty list, not an error.
  json old = month("2013", "12");
  ASSERT_EQ(old["status"], 1) << old.dump();
  EXPECT_TRUE(old["data"]["priceindex"].empty());
  EXPECT_FALSE(month("2014", "01")["data"]["priceindex"].empty());
}

// A price is quoted once its day has come: nothing for the months ahead, and this month's
// records stop at the server's now (Beijing time, as the records are written).
TEST_F(SandboxPriceIndexTest, NoRecordLiesAfterNow) {
  auto beijing = [](const char* format) {
    // Eight hours are added before gmtime_r splits the time as UTC, so the result is Beijing time
    // whatever zone the test machine is set to.
    const std::time_t now = std::time(nullptr) + 8 * 3600;
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return std::string(text);
  };
  json ahead = month("2999", "01");
  ASSERT_EQ(ahead["status"], 1) << ahead.dump();
  EXPECT_TRUE(ahead["data"]["priceindex"].empty());
  json current = month(beijing("%Y"), beijing("%m"));
  ASSERT_EQ(current["status"], 1) << current.dump();
  // Read after the reply has arrived, so a record written up to the moment of the answer is not
  // later than this.
  const std::string now = beijing("%Y-%m-%d %H:%M:%S");
  // Both texts have fixed width and run from year to second, so comparing them as strings compares
  // the times.
  for (const auto& row : current["data"]["priceindex"]) { EXPECT_LE(row["date"].get<std::string>(), now); }
}

}  // namespace
