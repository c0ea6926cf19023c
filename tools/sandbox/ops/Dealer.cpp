// The dealer area: a dealer's shop (detail and activity news), its product list with the
// car-type filter and the product banner's ads, and the platform contact who answers for
// the dealer. Parameters, car types and news are derived from the fixtures' dealers and
// products, so every dealer has a believable shop.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"
#include "tools/sandbox/ops/Series.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sandbox {

// The series a product belongs to: "福特 蒙迪欧 2024款" → 蒙迪欧, "太平洋 全险套餐（蒙迪欧）" → 蒙迪欧,
// "蒙迪欧 常规保养套餐" → 蒙迪欧.
std::string seriesOf(const std::string& name, std::int64_t type) {
  // A bracketed series wins over the word rules for each product type. The full-width bracket
  // takes several bytes in UTF-8, so its whole byte length is skipped; adding 1 would cut into the
  // character. Without a closing bracket the rest of the name is taken.
  if (auto open = name.find("（"); open != std::string::npos) {
    auto from = open + std::string("（").size();
    auto close = name.find("）", from);
    return name.substr(from, close == std::string::npos ? std::string::npos : close - from);
  }
  std::vector<std::string> words;
  // Splits at single spaces. Two spaces in a row produce an empty word between them, while a
  // trailing space adds nothing because at then equals the size and the loop ends.
  for (size_t at = 0; at < name.size();) {
    auto space = name.find(' ', at);
    words.push_back(name.substr(at, space == std::string::npos ? std::string::npos : space - at));
    at = space == std::string::npos ? name.size() : space + 1;
  }
  // Type 0 names lead with the brand, so the series is the second word: "福特 蒙迪欧 2024款" gives
  // words[1]. Other types lead with the series itself, and a type 0 name of one word falls through
  // to that word.
  if (type == 0 && words.size() > 1) { return words[1]; }
  // An empty name yields no words and is returned as it is, which keeps words[0] from being read
  // on an empty vector.
  return words.empty() ? name : words[0];
}

namespace dealer_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kMerchant = "/commons/product/Merchant.quenx?behavior=";
constexpr std::string_view kProductList = "/commons/product/ProductList.quenx?behavior=";
constexpr std::string_view kProductDetail = "/commons/product/ProductDetail.quenx?behavior=";
// The dealer whose shop has a long news list (three pages: 10, 10 and 3).
constexpr std::string_view kBusyNewsDealer = "1001";
constexpr int kBusyNewsCount = 23;
constexpr int kNewsCount = 4;
// The newest item's day, the last day the fixtures' other records reach; each older item a day before.
constexpr std::chrono::year_month_day kNewestNewsDay{std::chrono::year{2026}, std::chrono::December,
                                                     std::chrono::day{12}};

// Subtracting on sys_days lets the calendar handle month ends: index 0 is 2026-12-12 and index 12
// is 2026-11-30. The zero-padded fields make the text sort in time order.
std::string newsTime(int index) {
  const std::chrono::year_month_day day{std::chrono::sys_days{kNewestNewsDay} - std::chrono::days{index}};
  return fmt::format("{:04}-{:02}-{:02} 10:00:00", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                     static_cast<unsigned>(day.day()));
}

std::string dealerApi(std::string_view service, std::string_view behavior) {
  return std::string(service) + std::string(behavior);
}

// findDealer fills this by position, so the order of the fields must match the order of the values
// there.
struct Dealer {
  std::string id;
  std::string name;
  std::string address;
  std::string phone;
  std::string chief;
  std::string chatName;
  std::int64_t userType = 2;
  std::string brandName;
  std::string brandUrl;
};

// A failed query and an unknown id both come back as nullopt, so callers answer them alike. The
// join also means a dealer whose brand row is missing counts as not found.
std::optional<Dealer> findDealer(Database& db, const std::string& id) {
  auto rows = db.query(
      "SELECT d.distributorid, d.disshopname, d.disaddress, d.phone, d.chief, d.usernamehx, d.usertype, b.brandname, "
      "b.brandurl FROM dealers d JOIN brands b USING (brandid) WHERE d.distributorid = ?",
      {id});
  if (!rows.ok() || rows.value().empty()) { return std::nullopt; }
  auto& r = rows.value()[0];
  return Dealer{Database::text(r[0]),    Database::text(r[1]), Database::text(r[2]),
                Database::text(r[3]),    Database::text(r[4]), Database::text(r[5]),
                Database::integer(r[6]), Database::text(r[7]), Database::text(r[8])};
}

// One product as the list operations need it: saleId as a number for comparing with the cursor,
// row as the finished JSON that is sent, and series for the car-type filter.
struct Product {
  std::int64_t saleId = 0;
  json row;
  std::string series;
};

// The parameters a product without a configuration on file shows in the list.
json summaryParams(std::int64_t type, const std::string& name, const std::string& series) {
  json params = json::array();
  auto param = [&](std::string paramName, std::string value) {
    params.push_back(json{{"deparamname", std::move(paramName)}, {"deparamvalue", std::move(value)}});
  };
  if (type == 0) {
    param("排量", "2.0T");
    param("变速箱", "8挡手自一体");
    param("油耗", "6.8L/100km");
    param("座位数", "5座");
    param("驱动方式", "前置前驱");
    param("颜色", "珍珠白");
  } else if (type == 1) {
    // The insurer is the text before the first space, so "太平洋 全险套餐（蒙迪欧）" gives 太平洋. Without a
    // space, find returns npos and the whole name is used.
    param("保险公司", name.substr(0, name.find(' ')));
    param("险种", "交强险+商业全险");
    param("有效期", "一年");
  } else {
    // Any type other than 0 and 1 ends up here, and this is the branch that uses the series.
    param("适用车型", series);
    param("服务内容", "更换机油、机滤，检查刹车片、轮胎、灯光及底盘");
    param("工时", "1小时");
    param("质保", "3个月或5000公里");
    param("预约", "提前一天");
    param("地点", "本店售后");
  }
  return params;
}

// The dealer's products, ordered by sale id.
std::vector<Product> dealerProducts(Database& db, const std::string& dealerId) {
  auto rows = db.query(
      "SELECT saleproductid, productid, producttype, productname, price, carprice, intention, extra, carurl "
      "FROM products WHERE distributorid = ? ORDER BY saleproductid",
      {dealerId});
  std::vector<Product> products;
  // A failed query looks the same to callers as a dealer without products. In productList a
  // nonzero cursor is then refused, because it matches no product.
  if (!rows.ok()) { return products; }
  for (auto& r : rows.value()) {
    const std::int64_t type = Database::integer(r[2]);
    const std::string name = Database::text(r[3]);
    Product p;
    p.saleId = Database::integer(r[0]);
    p.series = seriesOf(name, type);
    // A product whose configuration is on file lists that; the others get a plausible summary.
    json params = productParamsRow(db, Database::text(r[1]));
    if (params.empty()) { params = summaryParams(type, name, p.series); }
    // producttype is written as text made from the integer. productList and carTypes compare it
    // with std::to_string(need), so changing it to a JSON number would make their filters drop
    // every row.
    p.row = json{{"saleproductid", Database::text(r[0])}, {"productid", Database::text(r[1])},
                 {"producttype", std::to_string(type)},   {"productname", name},
                 {"price", Database::text(r[4])},         {"carprice", Database::text(r[5])},
                 {"intention", Database::text(r[6])},     {"extra", Database::integer(r[7])},
                 {"carurl", Database::text(r[8])},        {"params", std::move(params)}};
    products.push_back(std::move(p));
  }
  return products;
}

// The dealer's car types, numbered from <dealer id>01 in the order of their names.
std::map<std::string, std::string> carTypeIds(const std::string& dealerId, const std::vector<Product>& products) {
  // The set removes duplicates and fixes the order, so the same products give the same ids on each
  // call. Nothing is stored: a new series that sorts earlier shifts the numbers after it.
  std::set<std::string> names;
  for (const auto& p : products) { names.insert(p.series); }
  std::map<std::string, std::string> ids;
  int next = 1;
  // For dealer 1001 with three series the ids are 100101, 100102 and 100103. The width of two is a
  // minimum, so a hundredth series would get three digits.
  for (const auto& name : names) { ids[name] = fmt::format("{}{:02}", dealerId, next++); }
  return ids;
}

Reply merchantInfo(Call& call) {
  std::string id = call.id("id");
  // type and producttype are read for their range check; their values do not affect the answer.
  call.integer("type", 0, 1);
  call.integer("producttype", 0, 3);
  if (!call.valid()) { return call.invalid(); }
  auto dealer = findDealer(call.db(), id);
  if (!dealer) { return Reply::failed("商户不存在"); }
  return Reply::ok(json{{"distributorid", dealer->id},
                        {"distributorname", dealer->name},
                        {"address", dealer->address},
                        {"phone", dealer->phone},
                        {"chief", dealer->chief},
                        {"usertype", dealer->userType},
                        {"usernamehx", dealer->chatName},
                        {"brandname", dealer->brandName},
                        {"brandurl", dealer->brandUrl},
                        {"shopimageurl", call.baseUrl() + fmt::format("/static/shop/{}.jpg", dealer->id)}});
}

Reply merchantInfoActivity(Call& call) {
  std::string id = call.id("distributorid");
  Page page = call.page();
  if (!call.valid()) { return call.invalid(); }
  auto dealer = findDealer(call.db(), id);
  if (!dealer) { return Reply::failed("商户不存在"); }
  const int count = dealer->id == kBusyNewsDealer ? kBusyNewsCount : kNewsCount;
  json rows = json::array();
  // page.start is a zero-based item index. With 23 items, a start of 20 and a size of 10 yield
  // items 20, 21 and 22; a start at or past the count yields an empty array, still a success.
  for (std::int64_t i = page.start; i < count && static_cast<std::int64_t>(rows.size()) < page.size; ++i) {
    auto news = dealerNews(call.db(), dealer->id, static_cast<int>(i));
    if (!news) { break; }
    // The id is the dealer id followed by the one-based item number in at least three digits, so
    // the first item of dealer 1001 is 1001001. The item at index 0 is the one marked as top.
    json row{{"activityid", fmt::format("{}{:03}", dealer->id, i + 1)},
             {"activityname", news->title},
             {"content", news->content},
             {"createtime", newsTime(static_cast<int>(i))},
             {"activityimg", call.baseUrl() + news->picture},
             {"istop", i == 0 ? "1" : "0"}};
    // Every fifth item is a notice without a page of its own.
    if (i % 5 != 4) { row["jumpurl"] = call.baseUrl() + news->page; }
    rows.push_back(std::move(row));
  }
  return Reply::ok(rows);
}

Reply productList(Call& call) {
  // The parameters are all read before valid() is asked, and the cursor is converted to a number
  // further down, after that check.
  std::string dealerId = call.id("distributorid");
  std::string carType = call.id("cartypeid");
  std::string cursor = call.id("startid");
  std::int64_t size = call.integer("offset", 1, 50);
  std::int64_t need = call.integer("type", 0, 2);
  if (!call.valid()) { return call.invalid(); }
  if (!findDealer(call.db(), dealerId)) { return Reply::failed("商户不存在"); }
  auto products = dealerProducts(call.db(), dealerId);
  // The numbering is built from the dealer's products of all types, before filtering, exactly as
  // carTypes does. Numbering the filtered list instead would make the ids from the two operations
  // disagree.
  auto types = carTypeIds(dealerId, products);
  // "0" means no car-type filter. A car type that the dealer has under another product type passes
  // this check and simply gives an empty list.
  if (carType != "0" && std::none_of(types.begin(), types.end(), [&](auto& t) { return t.second == carType; })) {
    return Reply::failed("该商户没有这个车型");
  }
  // The cursor is the last "saleproductid" the list shows; "0" for the first page.
  const std::int64_t after = std::stoll(cursor);
  // The cursor must still be one of this dealer's products, so a client holding a row that has
  // since gone is told to refresh instead of continuing from a place that no longer exists.
  if (after != 0 && std::none_of(products.begin(), products.end(), [&](auto& p) { return p.saleId == after; })) {
    return Reply::refused("产品列表已变化，请刷新后重试", "startid 不是该商户的产品");
  }
  json rows = json::array();
  for (auto& p : products) {
    if (static_cast<std::int64_t>(rows.size()) == size) { break; }
    // Skipping ids up to the cursor works as paging because dealerProducts sorts by sale id. With
    // ids 11, 12 and 15 and a cursor of 12, the page starts at 15. Skipped rows do not count
    // towards the size.
    if (p.saleId <= after || p.row["producttype"] != std::to_string(need)) { continue; }
    // types holds the series of each product in this list, so operator[] finds an existing entry
    // here and does not add one.
    if (carType != "0" && types[p.series] != carType) { continue; }
    rows.push_back(p.row);
  }
  return Reply::ok(rows);
}

Reply carTypes(Call& call) {
  std::string dealerId = call.id("distributorid");
  std::int64_t need = call.integer("type", 0, 2);
  if (!call.valid()) { return call.invalid(); }
  if (!findDealer(call.db(), dealerId)) { return Reply::failed("商户不存在"); }
  auto products = dealerProducts(call.db(), dealerId);
  auto types = carTypeIds(dealerId, products);
  json rows = json::array();
  std::set<std::string> listed;
  for (auto& p : products) {
    // The type test must come first. insert also records the series, so running it for a product
    // of another type would hide the series when a product of the wanted type follows. Each series
    // is listed once, in the order of its first matching product.
    if (p.row["producttype"] != std::to_string(need) || !listed.insert(p.series).second) { continue; }
    rows.push_back(json{{"cartypeid", types[p.series]}, {"cartypename", p.series}});
  }
  return Reply::ok(rows);
}

Reply velotrixContact(Call& call) {
  std::string dealerId = call.id("distributorid");
  if (!call.valid()) { return call.invalid(); }
  // The dealer is looked up just to confirm that it exists; the contact returned is the same for
  // each dealer.
  auto dealer = findDealer(call.db(), dealerId);
  if (!dealer) { return Reply::failed("商户不存在"); }
  return Reply::ok(json{{"usernamehx", kPlatformContactChatName}, {"nickname", kPlatformContactNickname}});
}

}  // namespace
}  // namespace dealer_ops

std::optional<DealerNews> dealerNews(Database& db, const std::string& dealerId, int index) {
  using namespace dealer_ops;
  static const char* const kTopics[] = {"新车到店，欢迎品鉴", "冬季关怀：保养工时八折", "周末试驾送好礼",
                                        "老客户转介绍有奖",   "金融购车零首付",         "延保服务限时优惠"};
  auto dealer = findDealer(db, dealerId);
  const int count = dealerId == kBusyNewsDealer ? kBusyNewsCount : kNewsCount;
  // The range check has to precede kTopics[index % 6], since a negative index would give a
  // negative remainder. merchantInfoActivity treats nullopt as the end of the list.
  if (!dealer || index < 0 || index >= count) { return std::nullopt; }
  const char* topic = kTopics[index % 6];
  // Topic and picture repeat every six items while the page number does not: index 6 reuses topic
  // 0 and the picture ending in -0.jpg, but its page ends in -7.html.
  return DealerNews{fmt::format("{}·{}", dealer->name, topic),
                    fmt::format("{}。联系{}，电话{}。", topic, dealer->chief, dealer->phone), topic,
                    fmt::format("/static/news/{}-{}.jpg", dealer->id, index % 6),
                    fmt::format("/static/news/{}-{}.html", dealer->id, index + 1)};
}

void addDealerOperations(Operations& ops) {
  using namespace dealer_ops;
  ops.add(dealerApi(kMerchant, "merchantInfo"), Access::open, merchantInfo);
  ops.add(dealerApi(kMerchant, "merchantInfoActivity"), Access::open, merchantInfoActivity);
  ops.add(dealerApi(kProductList, "getProductList"), Access::open, productList);
  ops.add(dealerApi(kProductList, "getCarType"), Access::open, carTypes);
  // Of the dealer operations, this one is registered for signed-in callers; the others are open.
  ops.add(dealerApi(kProductDetail, "getVelotrix"), Access::session, velotrixContact);
}

}  // namespace sandbox
