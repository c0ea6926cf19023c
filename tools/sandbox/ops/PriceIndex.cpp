// The price index of a car at a dealer: a month of daily prices, made up from the product
// and the month so the same question always gets the same answer. Prices wander around the
// dealer's price within a few percent; some days have a second, later record; a few days
// have none. Months before 2014 have no records, nor has anything after now.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace sandbox {

namespace price_index_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kPriceIndexApi = "/commons/product/ProductDetail.quenx?behavior=getCarPriceIndex";
constexpr int kPriceIndexFirstYear = 2014;

// splitmix64: a small, well-mixed generator seeded from product and month.
struct PriceIndexRandom {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

int priceIndexDaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `now` is the server's time as its records write it ("yyyy-MM-dd HH:mm:ss"): no quote lies after it.
json priceSeries(std::int64_t productId, double basePrice, int year, int month, const std::string& now) {
  json rows = json::array();
  if (year < kPriceIndexFirstYear) { return rows; }
  PriceIndexRandom random{static_cast<std::uint64_t>(productId) * 1000003u + static_cast<std::uint64_t>(year) * 12u +
                          static_cast<std::uint64_t>(month)};
  // The month's level: within ±3 % of the dealer's price, then a walk of at most ±0.6 % a day.
  double level = basePrice * (0.97 + 0.06 * random.unit());
  const int days = priceIndexDaysInMonth(year, month);
  for (int day = 1; day <= days; ++day) {
    level *= 1 + (random.unit() - 0.5) * 0.012;
    level = std::clamp(level, basePrice * 0.9, basePrice * 1.1);
    const double roll = random.unit();
    if (roll < 0.12) { continue; }  // no record that day
    const auto price = static_cast<std::int64_t>(std::llround(level / 100) * 100);
    const std::string morning = fmt::format("{:04}-{:02}-{:02} 10:00:00", year, month, day);
    if (morning > now) { break; }
    rows.push_back(json{{"price", price}, {"date", morning}});
    if (roll > 0.85) {  // a second quote later that day
      const auto later =
          static_cast<std::int64_t>(std::llround(level * (1 + (random.unit() - 0.5) * 0.01) / 100) * 100);
      const std::string afternoon = fmt::format("{:04}-{:02}-{:02} 16:30:00", year, month, day);
      if (afternoon > now) { break; }
      rows.push_back(json{{"price", later}, {"date", afternoon}});
    }
  }
  return rows;
}

Reply carPriceIndex(Call& call) {
  const std::string productId = call.id("productid");
  const std::string dealerId = call.id("distributorid");
  const std::string year = call.text("year", 8);
  const std::string month = call.text("month", 8);
  if (!call.valid()) { return call.invalid(); }
  if (year.size() != 4 || !allDigits(year)) { return Reply::refused("年份有误", "参数 year 应为四位数字的年份"); }
  if (month.size() != 2 || !allDigits(month) || month < "01" || month > "12") {
    return Reply::refused("月份有误", "参数 month 应为 01 到 12 的两位月份");
  }
  auto rows = call.db().query(
      "SELECT carprice, price FROM products WHERE productid = ? AND distributorid = ? ORDER BY saleproductid LIMIT 1",
      {productId, dealerId});
  if (!rows.ok()) { return Reply::failed("查询失败"); }
  if (rows.value().empty()) { return Reply::failed("该商户没有这个产品"); }
  const auto& row = rows.value()[0];
  double basePrice = std::atof(Database::text(row[0]).c_str());
  if (basePrice <= 0) { basePrice = std::atof(Database::text(row[1]).c_str()); }
  return Reply::ok(json{{"priceindex", priceSeries(std::stoll(productId), basePrice, std::stoi(year), std::stoi(month),
                                                   serverNowText())}});
}

}  // namespace
}  // namespace price_index_ops

void addPriceIndexOperations(Operations& ops) {
  using namespace price_index_ops;
  ops.add(std::string(kPriceIndexApi), Access::open, carPriceIndex);
}

}  // namespace sandbox
