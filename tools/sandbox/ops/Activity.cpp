// The activity news area: the brands' activity news of the message tab, filtered by need,
// brand and keyword, ten at a time, and a small web page per news item.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/StaticFiles.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

namespace activity_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kActivityInfo = "/commons/message/ActivityInfo.quenx?behavior=";
constexpr std::string_view kActivityPage = "/commons/message/ActivityDetail.quenx";
constexpr std::int64_t kActivityAnyNeed = 3;
constexpr size_t kActivityKeywordBytes = 90;  // 30 Chinese characters

std::string activityPictureUrl(const Call& call, const std::string& stored) {
  if (stored.empty() || stored.rfind("http", 0) == 0) { return stored; }
  return call.baseUrl() + (stored.front() == '/' ? "" : "/") + stored;
}

// Pinned items first, then the newest. A need filter keeps that need's items and those for
// every need (reqtype 3); brand "0" is any brand; the keyword is looked for in the title
// and the text.
Reply activityList(Call& call) {
  Page page = call.page();
  const std::int64_t need = call.integer("protype", 0, kActivityAnyNeed);
  const std::string brand = call.id("brandid");
  const std::string keyword = call.text("keyword", kActivityKeywordBytes);
  if (!call.valid()) { return call.invalid(); }
  if (brand != "0") {
    auto known = call.db().query("SELECT 1 FROM brands WHERE brandid = ?", {brand});
    if (!known.ok() || known.value().empty()) { return Reply::failed("品牌不存在"); }
  }
  auto rows = call.db().query(
      "SELECT activityid, activityname, content, createtime, activityimg, istop FROM activities "
      "WHERE (? = 3 OR reqtype = ? OR reqtype = 3) AND (? = '0' OR brandid = ?) "
      "AND (? = '' OR instr(activityname, ?) > 0 OR instr(content, ?) > 0) "
      "ORDER BY istop DESC, createtime DESC, activityid DESC LIMIT ? OFFSET ?",
      {need, need, brand, brand, keyword, keyword, keyword, page.size, page.start});
  if (!rows.ok()) { return Reply::failed("读取资讯失败"); }
  json list = json::array();
  for (const auto& r : rows.value()) {
    list.push_back(json{{"activityid", Database::text(r[0])},
                        {"activityname", Database::text(r[1])},
                        {"content", Database::text(r[2])},
                        {"createtime", Database::text(r[3])},
                        {"activityimg", activityPictureUrl(call, Database::text(r[4]))},
                        {"istop", Database::integer(r[5])}});
  }
  return Reply::ok(list);
}

std::optional<std::string> activityPage(Call& call) {
  const std::string id = call.id("activityid");
  if (!call.valid()) { return std::nullopt; }
  auto rows = call.db().query(
      "SELECT a.activityname, a.content, a.createtime, COALESCE(b.brandname, '') FROM activities a "
      "LEFT JOIN brands b ON b.brandid = a.brandid WHERE a.activityid = ?",
      {id});
  if (!rows.ok() || rows.value().empty()) { return std::nullopt; }
  const auto& r = rows.value()[0];
  const std::string title = htmlEscape(Database::text(r[0]));
  return fmt::format(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>{}</title></head><body><h1>{}</h1>"
      "<p>{} · {}</p><p>{}</p><p>活动详情以门店公告为准，欢迎到店咨询。</p></body></html>",
      title, title, htmlEscape(Database::text(r[3])), htmlEscape(Database::text(r[2]).substr(0, 10)),
      htmlEscape(Database::text(r[1])));
}

}  // namespace
}  // namespace activity_ops

void addActivityOperations(Operations& ops) {
  using namespace activity_ops;
  ops.add(std::string(kActivityInfo) + "getInfoList", Access::open, activityList);
  ops.addPage(std::string(kActivityPage), activityPage);
}

}  // namespace sandbox
