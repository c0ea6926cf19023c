// The home area: cities, the user's city and position, ads, brands, nearby dealers and
// car mates (the home tab's operations and the list pages that page them).
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace sandbox {

namespace home_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kHome = "/commons/home/Home.quenx?behavior=";
constexpr std::string_view kNoLoginHome = "/common/other/Home.quenx?behavior=";
constexpr std::string_view kUserList = "/common/userlist/UserListService.quenx?behavior=";
constexpr std::string_view kMerchant = "/commons/product/Merchant.quenx?behavior=";
// Rows farther away than this are dropped, and a distance of exactly 30 km is kept.
constexpr double kNearbyKm = 30;
// The cap applies before paging, so the paged lists also end after 50 rows however many are in
// range.
constexpr size_t kNearbyMax = 50;

std::string api(std::string_view service, std::string_view behavior) {
  return std::string(service) + std::string(behavior);
}

std::string coordinate(double v) {
  return fmt::format("{:.6f}", v);
}

// Great-circle distance by the haversine formula, from degrees to kilometres, with 6371 as the
// Earth's mean radius. One degree of latitude on the same meridian gives about 111.2 km.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRadians = M_PI / 180;
  double a = std::sin((lat2 - lat1) * kRadians / 2);
  double b = std::sin((lon2 - lon1) * kRadians / 2);
  double h = a * a + std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * b * b;
  // Rounding can push the square root slightly above 1 for points on opposite sides of the globe,
  // and asin would then return NaN; min keeps it in range.
  return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

struct Position {
  double latitude = 0;
  double longitude = 0;
};

// Out-of-range values are left for call.valid() to report, so callers must check that before using
// the position.
Position readPosition(Call& call) {
  Position p;
  p.longitude = call.decimal("longtitude", -180, 180);  // key spelt as the app sends it
  p.latitude = call.decimal("latitude", -90, 90);
  return p;
}

// Dealers around a position, nearest first: those that serve the need (3: any) and
// The rows by distance, nearest first, at most kNearbyMax of them.
json nearestFirst(std::vector<std::pair<double, json>> found) {
  // Compares the distance alone, so the JSON rows are never ordered against each other. The sort
  // is stable: rows at equal distance keep the order in which the query returned them.
  std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  json list = json::array();
  for (auto& [km, row] : found) {
    if (list.size() == kNearbyMax) { break; }
    list.push_back(std::move(row));
  }
  return list;
}

// sell the brand (0: any).
json nearbyDealers(Database& db, Position at, std::int64_t need, std::int64_t brand) {
  // brand is bound twice, once for the "any brand" test and once for the match, so the values must
  // stay in step with the question marks.
  auto rows = db.query(
      "SELECT d.distributorid, d.disshopname, d.disaddress, d.disstarrate, d.hadpay, d.usertype, d.needs, "
      "d.latitude, d.longitude, b.brandname, b.brandurl, d.brandid FROM dealers d JOIN brands b USING (brandid) "
      "WHERE (? = 0 OR d.brandid = ?)",
      {brand, brand});
  std::vector<std::pair<double, json>> found;
  // A failed query gives an empty list, which callers cannot tell from having no dealer in range.
  if (!rows.ok()) { return json::array(); }
  for (auto& r : rows.value()) {
    std::string needs = Database::text(r[6]);
    // needs is text holding the digits of the needs served, and the test is a substring search:
    // "02" matches need 0 and need 2. This relies on need being a single digit, which the callers
    // ensure by limiting it to 0 to 3.
    if (need != 3 && needs.find(std::to_string(need)) == std::string::npos) { continue; }
    double lat = Database::real(r[7]), lon = Database::real(r[8]);
    double km = distanceKm(at.latitude, at.longitude, lat, lon);
    // The distance is computed here and not in the query, so the radius test has to come after the
    // rows are read.
    if (km > kNearbyKm) { continue; }
    json row;
    row["usertype"] = Database::integer(r[5]);
    row["distributorid"] = Database::text(r[0]);
    row["disshopname"] = Database::text(r[1]);
    row["disaddress"] = Database::text(r[2]);
    row["disstarrate"] = Database::text(r[3]);
    row["hadpay"] = Database::integer(r[4]);
    row["level1url"] = Database::text(r[10]);
    // level2 is an array even though a dealer has one brand, so its single entry is wrapped.
    row["level2"] = json::array({json{{"level2id", Database::text(r[11])}, {"level2name", Database::text(r[9])}}});
    row["latitude"] = coordinate(lat);
    row["longtitude"] = coordinate(lon);
    found.emplace_back(km, std::move(row));
  }
  return nearestFirst(std::move(found));
}

// Car mates around a position, nearest first, with the need (3: any) and brand (0: any);
// never the member who asks (`self`, "" for nobody signed in).
json nearbyMates(Database& db, Position at, std::int64_t need, std::int64_t brand, const std::string& self) {
  // need and brand are each bound twice, for the "any" test and for the match. userid is cast so
  // that it is compared as text with self, which is a string.
  auto rows = db.query(
      "SELECT userid, nickname, avator, reqbrandname, latitude, longitude FROM mates "
      "WHERE (? = 3 OR reqtype = ?) AND (? = 0 OR reqbrandid = ?) AND CAST(userid AS TEXT) != ?",
      {need, need, brand, brand, self});
  std::vector<std::pair<double, json>> found;
  if (!rows.ok()) { return json::array(); }
  for (auto& r : rows.value()) {
    double lat = Database::real(r[4]), lon = Database::real(r[5]);
    double km = distanceKm(at.latitude, at.longitude, lat, lon);
    if (km > kNearbyKm) { continue; }
    json row;
    row["usertype"] = 1;
    row["userid"] = Database::text(r[0]);
    row["nickname"] = Database::text(r[1]);
    row["avator"] = Database::text(r[2]);
    row["reqbrandname"] = Database::text(r[3]);
    row["latitude"] = coordinate(lat);
    row["longtitude"] = coordinate(lon);
    found.emplace_back(km, std::move(row));
  }
  return nearestFirst(std::move(found));
}

// Cuts a page out of a complete list. With 50 rows, a start of 45 and a size of 10 give the last
// five rows; a start past the end gives an empty array. The casts to size_t assume that start and
// size are not negative.
json pageOf(const json& list, Page page) {
  json out = json::array();
  for (auto i = static_cast<size_t>(page.start); i < list.size() && out.size() < static_cast<size_t>(page.size); ++i) {
    out.push_back(list[i]);
  }
  return out;
}

// Where a logged-in user is: the last uploaded position, else the registered city's centre.
std::optional<Position> userPosition(Database& db, const std::string& userId) {
  // The left join keeps an account that has no matching city, so an uploaded position still counts
  // without a registered city.
  auto rows = db.query(
      "SELECT a.latitude, a.longitude, c.latitude, c.longitude FROM accounts a LEFT JOIN cities c "
      "ON c.cityid = CAST(a.cityid AS INTEGER) WHERE a.userid = ?",
      {userId});
  if (!rows.ok() || rows.value().empty()) { return std::nullopt; }
  auto& r = rows.value()[0];
  // Columns 0 and 1 are the account's own position and 2 and 3 the city's, so the order of this
  // list is the order of preference. The null test looks at the latitude alone and takes the
  // longitude along with it; updateLocation writes both together.
  for (size_t i : {size_t{0}, size_t{2}}) {
    if (!std::holds_alternative<std::nullptr_t>(r[i])) {
      return Position{Database::real(r[i]), Database::real(r[i + 1])};
    }
  }
  return std::nullopt;
}

Reply cityList(Call& call) {
  auto rows = call.db().query("SELECT cityid, cityname, pinyin, hot FROM cities ORDER BY pinyin");
  if (!rows.ok()) { return Reply::failed("读取城市失败"); }
  json hot = json::array(), all = json::array();
  for (auto& r : rows.value()) {
    json city{{"cityname", Database::text(r[1])}, {"cityid", Database::text(r[0])}, {"pinyin", Database::text(r[2])}};
    // The hot list takes a copy, and this must run before the move on the next line, which leaves
    // city empty. A hot city therefore appears in both lists.
    if (Database::integer(r[3]) != 0) { hot.push_back(city); }
    all.push_back(std::move(city));
  }
  // The two lists are told apart by position: hot cities first, then all cities, each in pinyin
  // order.
  return Reply::ok(json::array({hot, all}));
}

Reply uploadCity(Call& call) {
  std::string cityId = call.id("cityid");
  if (!call.valid()) { return call.invalid(); }
  auto city = call.db().query("SELECT cityname FROM cities WHERE cityid = ?", {cityId});
  if (!city.ok() || city.value().empty()) { return Reply::failed("城市不存在"); }
  auto current = call.db().query("SELECT cityid FROM accounts WHERE userid = ?", {call.userId()});
  // The city can be set once. An empty cityid means none is bound yet; anything else refuses the
  // change, even when the same city is sent again.
  if (current.ok() && !current.value().empty() && !Database::text(current.value()[0][0]).empty()) {
    return Reply::failed("注册城市已绑定，不能修改");
  }
  if (!call.db().exec("UPDATE accounts SET cityid = ? WHERE userid = ?", {cityId, call.userId()}).ok()) {
    return Reply::failed("保存失败");
  }
  return Reply::ok();
}

Reply downCity(Call& call) {
  // Account city ids are stored as text and are cast to match the numeric key. The test for an
  // empty string is separate because SQLite casts an empty string to 0, which would otherwise be
  // looked up as a city id.
  auto rows = call.db().query(
      "SELECT c.cityname, c.cityid FROM accounts a JOIN cities c ON c.cityid = CAST(a.cityid AS INTEGER) "
      "WHERE a.userid = ? AND a.cityid != ''",
      {call.userId()});
  if (!rows.ok()) { return Reply::failed("读取注册城市失败"); }
  if (rows.value().empty()) { return Reply::ok(); }  // no city registered yet
  auto& r = rows.value()[0];
  return Reply::ok(json{{"cityname", Database::text(r[0])}, {"cityid", Database::text(r[1])}});
}

// A picture path kept relative to the context path, as an address the app can load.
std::string pictureUrl(const Call& call, const std::string& stored) {
  // Empty paths and full addresses pass through unchanged; rfind with position 0 tests the start
  // of the string only. Other paths get exactly one slash after the base, so "a/b.jpg" and
  // "/a/b.jpg" give the same address.
  if (stored.empty() || stored.rfind("http", 0) == 0) { return stored; }
  return call.baseUrl() + (stored.front() == '/' ? "" : "/") + stored;
}

json ads(Database& db) {
  auto rows = db.query("SELECT value FROM settings WHERE key = 'ads'");
  if (!rows.ok() || rows.value().empty()) { return json::object(); }
  // Parsing with exceptions turned off yields a discarded value for malformed text, which becomes
  // an empty object so that the callers' value() lookups return their defaults.
  auto parsed = json::parse(Database::text(rows.value()[0][0]), nullptr, false);
  return parsed.is_discarded() ? json::object() : parsed;
}

Reply adsColumn(Call& call) {
  return Reply::ok(json{{"adsContent", ads(call.db()).value("adsContent", "")}});
}

// The pop-up images (type 0) or the product list banner (type 1), with their
// pictures and link pages as addresses under the sandbox.
Reply adsPhoto(Call& call) {
  std::int64_t type = call.integer("type", 0, 1);
  if (!call.valid()) { return call.invalid(); }
  json list = json::array();
  // value() returns a copy, and the loop keeps that copy alive. Taking a reference into the object
  // returned by ads() would leave it dangling, because that temporary is gone before the first
  // pass.
  for (const json& record : ads(call.db()).value(type == 0 ? "photos" : "banner", json::array())) {
    json out;
    out["adsurls"] = pictureUrl(call, record.value("adsurls", ""));
    // The link is sent only when the record has one, so an image without a link lacks the key
    // instead of carrying an empty address.
    if (record.contains("adsurllink")) { out["adsurllink"] = pictureUrl(call, record.value("adsurllink", "")); }
    list.push_back(std::move(out));
  }
  return Reply::ok(list);
}

Reply updateLocation(Call& call) {
  Position p = readPosition(call);
  if (!call.valid()) { return call.invalid(); }
  // Both coordinates are written in one statement, so userPosition never pairs a new latitude with
  // an old longitude. The stored position then takes precedence over the registered city.
  if (!call.db()
           .exec("UPDATE accounts SET latitude = ?, longitude = ? WHERE userid = ?",
                 {p.latitude, p.longitude, call.userId()})
           .ok()) {
    return Reply::failed("保存位置失败");
  }
  return Reply::ok();
}

Reply userAndDis(Call& call) {
  Position p = readPosition(call);
  std::int64_t need = call.integer("reqtype", 0, 3);
  std::int64_t brand = call.integer("brandid", 0, 999'999'999);
  std::int64_t kind = call.integer("usertype", 0, 1);
  if (!call.valid()) { return call.invalid(); }
  // A usertype of 1 asks for dealers and 0 for car mates. The list is sent whole, without paging,
  // so kNearbyMax bounds the size of the answer.
  return Reply::ok(kind == 1 ? nearbyDealers(call.db(), p, need, brand)
                             : nearbyMates(call.db(), p, need, brand, call.userId()));
}

// A member's profile as the profile screen shows it. "requirementtype" and
// "requirementbatch" repeat "reqtype" and "reqbrandname" under the names the profile
// reads; "isfriend" is 1 when the member is on the caller's friend list.
Reply carMateInfo(Call& call) {
  std::string member = call.id("memberid");
  if (!call.valid()) { return call.invalid(); }
  // Looks for the member among the car mates and among the accounts, so the id is bound twice.
  // Both halves must list the same columns in the same order. An account has no stored need here,
  // so it reports an empty brand and need 3. COALESCE covers a car mate without a profile row.
  auto rows = call.db().query(
      "SELECT m.userid, m.nickname, m.avator, m.bgurl, m.reqbrandname, m.reqtype, m.ischat, "
      "COALESCE(p.username, ''), COALESCE(p.usernamehx, '') "
      "FROM mates m LEFT JOIN mateprofiles p ON p.userid = m.userid WHERE m.userid = ? "
      "UNION ALL SELECT userid, nickname, avator, bgurl, '', 3, 1, username, usernamehx "
      "FROM accounts WHERE userid = ?",
      {member, member});
  if (!rows.ok() || rows.value().empty()) { return Reply::failed("用户不存在"); }
  auto& r = rows.value()[0];
  auto friendship =
      call.db().query("SELECT 1 FROM friends WHERE userid = ? AND frienduserid = ?", {call.userId(), member});
  // A failed lookup counts as not being friends, so the profile is still shown.
  const bool isFriend = friendship.ok() && !friendship.value().empty();
  return Reply::ok(json{{"userid", Database::text(r[0])},
                        {"nickname", Database::text(r[1])},
                        {"avator", pictureUrl(call, Database::text(r[2]))},
                        {"bgurl", pictureUrl(call, Database::text(r[3]))},
                        {"reqbrandname", Database::text(r[4])},
                        {"reqtype", Database::integer(r[5])},
                        {"ischat", Database::integer(r[6])},
                        {"username", Database::text(r[7])},
                        {"usernamehx", Database::text(r[8])},
                        {"requirementtype", Database::integer(r[5])},
                        {"requirementbatch", Database::text(r[4])},
                        {"isfriend", isFriend ? 1 : 0}});
}

// The review state of the user's merchant information, which the home tab asks a
// merchant for at start: a submission's own state (ops/Merchant.cpp) first; otherwise
// dealer accounts (types 2 and 3) are approved ("1"), members have none under review ("0").
Reply informationAudit(Call& call) {
  auto submitted = call.db().query("SELECT state FROM merchantinfo WHERE userid = ?", {call.userId()});
  // A submission's state is returned as stored and ends the check. Without one, or when that
  // lookup fails, the account type decides below.
  if (submitted.ok() && !submitted.value().empty()) { return Reply::ok(json(Database::text(submitted.value()[0][0]))); }
  auto rows = call.db().query("SELECT usertype FROM accounts WHERE userid = ?", {call.userId()});
  if (!rows.ok() || rows.value().empty()) { return Reply::failed("用户不存在"); }
  std::string type = Database::text(rows.value()[0][0]);
  return Reply::ok(json(type == "2" || type == "3" ? "1" : "0"));
}

// "seleted" (spelt as the app reads it) marks the brands the caller's merchant
// submission sells: all "0" without one.
Reply brandList(Call& call) {
  auto rows = call.db().query("SELECT brandid, brandname, brandurl FROM brands ORDER BY pinyin");
  if (!rows.ok()) { return Reply::failed("读取品牌失败"); }
  std::set<std::string> sold;
  auto range = call.db().query("SELECT operaterange FROM merchantinfo WHERE userid = ?", {call.userId()});
  if (range.ok() && !range.value().empty()) {
    // Malformed text gives a discarded value, which is not an object, so the check below skips it
    // and the brands stay unmarked instead of the request failing.
    const json stored = json::parse(Database::text(range.value()[0][0]), nullptr, /*allow_exceptions=*/false);
    if (stored.is_object() && stored.contains("batch") && stored["batch"].is_array()) {
      // Stored ids may be strings or numbers. dump() turns the number 12 into "12", which matches
      // the text ids below, but it would put quotes around a string, so strings are taken by get.
      for (const auto& id : stored["batch"]) { sold.insert(id.is_string() ? id.get<std::string>() : id.dump()); }
    }
  }
  json list = json::array();
  for (auto& r : rows.value()) {
    const std::string id = Database::text(r[0]);
    list.push_back(json{{"brandid", id},
                        {"brandname", Database::text(r[1])},
                        {"brandurl", pictureUrl(call, Database::text(r[2]))},
                        {"seleted", sold.count(id) ? "1" : "0"}});
  }
  return Reply::ok(list);
}

// The paged near lists: "chooseid" the need, "brandtype" the brand; around the position
// sent, or the logged-in user's own.
enum class Near { dealers, mates };
// Shared by the four near lists. positionSent says whether the position comes from the request or
// from the caller's account.
Reply nearPage(Call& call, Near kind, bool positionSent) {
  std::optional<Position> at;
  // The position is read before valid() is checked, so a bad coordinate is rejected together with
  // the other parameters.
  if (positionSent) { at = readPosition(call); }
  std::int64_t need = call.integer("chooseid", 0, 3);
  std::int64_t brand = call.integer("brandtype", 0, 999'999'999);
  Page page = call.page();
  if (!call.valid()) { return call.invalid(); }
  // The stored position is looked up only after the parameters pass. It can still be absent, when
  // the account has neither an uploaded position nor a known city, and the next check then refuses
  // the request.
  if (!at) { at = userPosition(call.db(), call.userId()); }
  if (!at) { return Reply::failed("请先上传位置或绑定注册城市"); }
  // The full list is rebuilt and sorted for each page and then cut. If the position changes
  // between two pages, rows can shift, so one may repeat or be skipped.
  json all = kind == Near::dealers ? nearbyDealers(call.db(), *at, need, brand)
                                   : nearbyMates(call.db(), *at, need, brand, call.userId());
  return Reply::ok(pageOf(all, page));
}

}  // namespace
}  // namespace home_ops

void addHomeOperations(Operations& ops) {
  using namespace home_ops;
  ops.add(api(kHome, "getCityList"), Access::open, cityList);
  ops.add(api(kHome, "uploadCity"), Access::session, uploadCity);
  ops.add(api(kHome, "downCity"), Access::session, downCity);
  ops.add(api(kHome, "getAdsColumn"), Access::open, adsColumn);
  ops.add(api(kHome, "getAdsPhoto"), Access::open, adsPhoto);
  ops.add(api(kHome, "updateLocation"), Access::session, updateLocation);
  ops.add(api(kHome, "getUserAndDis"), Access::open, userAndDis);
  ops.add(api(kHome, "getCarMateInfo"), Access::open, carMateInfo);
  ops.add(api(kMerchant, "informationAudit"), Access::session, informationAudit);
  ops.add(api(kHome, "getBrandList"), Access::open, brandList);
  // The open variants pass true because a caller who is not signed in has no account position to
  // fall back on. The session variants below pass false and use the stored one.
  ops.add(api(kNoLoginHome, "getmerchantlist"), Access::open, [](Call& c) { return nearPage(c, Near::dealers, true); });
  ops.add(api(kNoLoginHome, "nearfrilist"), Access::open, [](Call& c) { return nearPage(c, Near::mates, true); });
  ops.add(api(kUserList, "nearmerchantlist"), Access::session,
          [](Call& c) { return nearPage(c, Near::dealers, false); });
  ops.add(api(kUserList, "nearfrilist"), Access::session, [](Call& c) { return nearPage(c, Near::mates, false); });
}

}  // namespace sandbox
