// The car-mate talks: the paged list with its filters, one talk's detail, praises (one
// per user), the numbered comments and publishing a talk with the user's uploaded photos.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string>

namespace sandbox {

namespace topic_ops {
namespace {

using json = nlohmann::ordered_json;

// Prefix shared by the topic operations; addTopicOperations appends each operation's name to it,
// so the full key ends in "behavior=" plus the name.
constexpr std::string_view kTopic = "/commons/message/TopicInfo.quenx?behavior=";
// Does two jobs: it is the largest "protype" accepted, and in getInfoList the value that drops the
// filter. putInfo accepts it too, and a talk stored with 3 shows up only in a list asked for with
// 3, since 0 to 2 filter by equality.
constexpr std::int64_t kTopicAnyNeed = 3;
constexpr size_t kTopicMaxContentBytes = 3000;
constexpr size_t kTopicMaxCommentBytes = 1000;
constexpr size_t kTopicMaxKeywordBytes = 100;
constexpr size_t kTopicMaxPhotos = 6;
constexpr size_t kTopicPraiseAvatars = 20;

// A stored picture path as an address the app can load; "" stays "".
std::string topicPictureUrl(const Call& call, const std::string& stored) {
  // An address that is already absolute passes unchanged, and the empty test comes first because
  // front() below needs at least one character. A stored "up/a.jpg" gets a slash put in front,
  // "/up/a.jpg" does not.
  if (stored.empty() || stored.rfind("http", 0) == 0) { return stored; }
  return call.baseUrl() + (stored.front() == '/' ? "" : "/") + stored;
}

bool topicIsBlank(const std::string& text) {
  // all_of is true for an empty range, so empty text counts as blank as well. Only these four
  // ASCII characters count: a full-width space is other bytes in UTF-8 and makes the text
  // non-blank.
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// Provinces of the fixture cities; the municipalities have none of their own.
std::string topicProvince(const std::string& city) {
  static const std::map<std::string, std::string> kProvinces{
      {"广州", "广东"}, {"深圳", "广东"}, {"杭州", "浙江"}, {"成都", "四川"},     {"南京", "江苏"},  {"苏州", "江苏"},
      {"武汉", "湖北"}, {"西安", "陕西"}, {"长沙", "湖南"}, {"郑州", "河南"},     {"青岛", "山东"},  {"厦门", "福建"},
      {"大连", "辽宁"}, {"沈阳", "辽宁"}, {"昆明", "云南"}, {"哈尔滨", "黑龙江"}, {"张家口", "河北"}};
  auto it = kProvinces.find(city);
  // A city that is not in the table, a municipality or the empty name gives "", which getDetails
  // passes on as the province.
  return it == kProvinces.end() ? std::string() : it->second;
}

/// What a talk or comment shows of its writer: an account of the app or a fixture mate.
struct TopicUser {
  std::string nickname;
  std::string avator;
  std::string cityname;
  std::string brandimg;  // the logo of the brand the user wants; "" for none
};

TopicUser topicUser(Call& call, const std::string& userId) {
  // The user may be in either table, so both are searched and one row is taken. Accounts have no
  // wanted brand and supply 0 in its place. The left joins keep a user whose city or brand has no
  // row; those fields then come back as "".
  auto rows = call.db().query(
      "SELECT u.nickname, u.avator, IFNULL(c.cityname, ''), IFNULL(b.brandurl, '') FROM ("
      " SELECT nickname, avator, CAST(cityid AS TEXT) AS cityid, reqbrandid AS brandid FROM mates WHERE userid = ?"
      " UNION ALL SELECT nickname, avator, cityid, 0 FROM accounts WHERE userid = ?) u"
      " LEFT JOIN cities c ON c.cityid = CAST(u.cityid AS INTEGER)"
      " LEFT JOIN brands b ON b.brandid = u.brandid LIMIT 1",
      {userId, userId});
  // A failed query and an unknown user both give a placeholder name with empty fields, so one
  // missing writer does not fail a whole list.
  if (!rows.ok() || rows.value().empty()) { return TopicUser{"车友", "", "", ""}; }
  const auto& r = rows.value()[0];
  return TopicUser{Database::text(r[0]), topicPictureUrl(call, Database::text(r[1])), Database::text(r[2]),
                   topicPictureUrl(call, Database::text(r[3]))};
}

json topicPhotos(const Call& call, const std::string& stored) {
  json list = json::array();
  // Without exceptions, malformed text parses to a discarded value, which is no array, so the talk
  // is shown without photos instead of failing.
  auto paths = json::parse(stored, nullptr, /*allow_exceptions=*/false);
  if (!paths.is_array()) { return list; }
  for (const auto& p : paths) {
    if (p.is_string()) { list.push_back(topicPictureUrl(call, p.get<std::string>())); }
  }
  return list;
}

// topicRow reads these columns by position, 0 for the id up to 8 for the praise count, so a column
// added or moved here must be matched there. The text runs on through FROM and the join; a caller
// adds only its WHERE and what follows.
constexpr const char* kTopicColumns =
    "t.carmatetopicid, t.userid, t.topicisgood, t.content, IFNULL(b.brandurl, ''), t.imgs, t.createtime,"
    " (SELECT COUNT(*) FROM topiccomments c WHERE c.topicid = t.carmatetopicid),"
    " (SELECT COUNT(*) FROM topicpraises p WHERE p.topicid = t.carmatetopicid)"
    " FROM topics t LEFT JOIN brands b ON b.brandid = t.brandid";

// The list keys of one talk, every value a text but the photo list.
json topicRow(Call& call, const Database::Row& r) {
  const std::string userId = Database::text(r[1]);
  // Runs a query of its own for each talk, so a page of ten talks costs ten more queries.
  const TopicUser user = topicUser(call, userId);
  return json{{"carmatetopicid", Database::text(r[0])},
              {"userid", userId},
              {"avator", user.avator},
              {"nickname", user.nickname},
              {"topicisgood", Database::text(r[2])},
              {"topiccontent", Database::text(r[3])},
              {"probrandimg", topicPictureUrl(call, Database::text(r[4]))},
              {"topicimgarr", topicPhotos(call, Database::text(r[5]))},
              {"topiccomnum", Database::text(r[7])},
              {"topiczan", Database::text(r[8])},
              {"createtime", Database::text(r[6])}};
}

// A failed query also answers false, so the callers then report the talk as missing.
bool topicExists(Call& call, const std::string& topicId) {
  auto rows = call.db().query("SELECT 1 FROM topics WHERE carmatetopicid = ?", {topicId});
  return rows.ok() && !rows.value().empty();
}

bool topicBrandKnown(Call& call, const std::string& brandId) {
  // "0" has no row to look up: in the list it means no filter, and in putInfo it is stored as the
  // talk's brand.
  if (brandId == "0") { return true; }
  auto rows = call.db().query("SELECT 1 FROM brands WHERE brandid = ?", {brandId});
  return rows.ok() && !rows.value().empty();
}

// Newest first; need 3 and brand "0" match every talk; the keyword is looked for in the
// text and the writer's nickname.
Reply getInfoList(Call& call) {
  const Page page = call.page();
  const std::int64_t need = call.integer("protype", 0, kTopicAnyNeed);
  const std::string brandId = call.id("brandid");
  const std::string keyword = call.optionalText("keyword", kTopicMaxKeywordBytes).value_or("");
  // Asked once after the parameters have been read and before any of them reaches the database;
  // the other operations keep the same order.
  if (!call.valid()) { return call.invalid(); }
  if (!topicBrandKnown(call, brandId)) { return Reply::failed("品牌不存在"); }
  // The condition that always holds lets each filter below append itself with " AND", whichever of
  // them are in use. Parameters are pushed in the order their marks appear: need 1, brand "5" and
  // keyword "x" give 1, "5", "x", "x", size, start.
  std::string sql = fmt::format("SELECT {} WHERE 1 = 1", kTopicColumns);
  std::vector<Database::Param> params;
  if (need != kTopicAnyNeed) {
    sql += " AND t.protype = ?";
    params.push_back(need);
  }
  if (brandId != "0") {
    sql += " AND t.brandid = ?";
    params.push_back(brandId);
  }
  if (!keyword.empty()) {
    // instr looks for plain text, so "%" and "_" in a keyword stand for themselves. The nickname
    // comes from accounts first and then from mates; a writer found in neither gives NULL, and the
    // talk then matches by its content alone.
    sql +=
        " AND (instr(t.content, ?) > 0 OR instr(IFNULL((SELECT nickname FROM accounts a WHERE a.userid = t.userid),"
        " (SELECT nickname FROM mates m WHERE m.userid = t.userid)), ?) > 0)";
    params.push_back(keyword);
    params.push_back(keyword);
  }
  sql += " ORDER BY t.carmatetopicid DESC LIMIT ? OFFSET ?";
  params.push_back(page.size);
  params.push_back(page.start);
  auto rows = call.db().query(sql, params);
  if (!rows.ok()) { return Reply::failed("读取话题失败"); }
  json list = json::array();
  for (const auto& r : rows.value()) { list.push_back(topicRow(call, r)); }
  return Reply::ok(list);
}

Reply getDetails(Call& call) {
  const std::string topicId = call.id("topicid");
  if (!call.valid()) { return call.invalid(); }
  auto rows = call.db().query(fmt::format("SELECT {} WHERE t.carmatetopicid = ?", kTopicColumns), {topicId});
  if (!rows.ok()) { return Reply::failed("读取话题失败"); }
  if (rows.value().empty()) { return Reply::failed("话题不存在"); }
  json row = topicRow(call, rows.value()[0]);
  // Looked up a second time because topicRow's result carries no city, and only the detail shows
  // the city and province.
  const TopicUser poster = topicUser(call, row["userid"].get<std::string>());
  row["province"] = topicProvince(poster.cityname);
  row["cityname"] = poster.cityname;
  json praise = json::array();
  // The latest praises come first and the avatars stop at the limit, while "topiczan" counts them
  // all: with 35 praises it says "35" and this list has 20 entries. A praiser without a picture
  // still takes an entry, as "".
  auto praisers = call.db().query("SELECT userid FROM topicpraises WHERE topicid = ? ORDER BY rowid DESC LIMIT ?",
                                  {topicId, static_cast<std::int64_t>(kTopicPraiseAvatars)});
  if (praisers.ok()) {
    for (const auto& p : praisers.value()) { praise.push_back(topicUser(call, Database::text(p[0])).avator); }
  }
  row["praise"] = praise;
  bool praised = false;
  // The operation is open, so there may be no user; "isPraise" is then "0" without a query.
  if (!call.userId().empty()) {
    auto mine =
        call.db().query("SELECT 1 FROM topicpraises WHERE topicid = ? AND userid = ?", {topicId, call.userId()});
    praised = mine.ok() && !mine.value().empty();
  }
  row["isPraise"] = praised ? "1" : "0";
  return Reply::ok(row);
}

Reply putPraise(Call& call) {
  const std::string topicId = call.id("topicid");
  if (!call.valid()) { return call.invalid(); }
  if (!topicExists(call, topicId)) { return Reply::failed("话题不存在"); }
  auto mine = call.db().query("SELECT 1 FROM topicpraises WHERE topicid = ? AND userid = ?", {topicId, call.userId()});
  // A failed look must not pass for "not praised yet", or the insert below could store a second
  // praise for the same user.
  if (!mine.ok()) { return Reply::failed("点赞失败"); }
  if (!mine.value().empty()) { return Reply::failed("您已经赞过了"); }
  if (!call.db().exec("INSERT INTO topicpraises (topicid, userid) VALUES (?, ?)", {topicId, call.userId()}).ok()) {
    return Reply::failed("点赞失败");
  }
  return Reply::ok();
}

// Oldest first, so the first comment is the "沙发".
Reply getComList(Call& call) {
  const std::string topicId = call.id("topicid");
  const Page page = call.page();
  if (!call.valid()) { return call.invalid(); }
  if (!topicExists(call, topicId)) { return Reply::failed("话题不存在"); }
  // Sorting by id before LIMIT and OFFSET keeps the comments in one order across pages, so a
  // comment's place in the list follows from the page start.
  auto rows = call.db().query(
      "SELECT userid, content, createtime FROM topiccomments WHERE topicid = ? ORDER BY id LIMIT ? OFFSET ?",
      {topicId, page.size, page.start});
  if (!rows.ok()) { return Reply::failed("读取评论失败"); }
  json list = json::array();
  for (const auto& r : rows.value()) {
    const std::string userId = Database::text(r[0]);
    const TopicUser user = topicUser(call, userId);
    list.push_back(json{{"avator", user.avator},
                        {"nickname", user.nickname},
                        {"probrandimg", user.brandimg},
                        {"userid", userId},
                        {"trcontent", Database::text(r[1])},
                        {"createtime", Database::text(r[2])},
                        {"cityname", user.cityname}});
  }
  return Reply::ok(list);
}

Reply putComment(Call& call) {
  const std::string topicId = call.id("topicid");
  const std::string content = call.text("content", kTopicMaxCommentBytes);
  if (!call.valid()) { return call.invalid(); }
  // Done before the talk is looked up, so a blank comment costs no query.
  if (topicIsBlank(content)) { return Reply::failed("评论内容不能为空"); }
  if (!topicExists(call, topicId)) { return Reply::failed("话题不存在"); }
  if (!call.db()
           .exec("INSERT INTO topiccomments (topicid, userid, content, createtime) VALUES (?, ?, ?, ?)",
                 {topicId, call.userId(), content, serverNowText()})
           .ok()) {
    return Reply::failed("评论失败");
  }
  return Reply::ok();
}

// "topicimgarr" is the JSON text of a list of upload ids (texts or numbers), each one of
// this user's own uploads, at most six and none twice.
Reply putInfo(Call& call) {
  const std::string content = call.text("content", kTopicMaxContentBytes);
  // The limit is on the JSON text in bytes, brackets and quotes included; the number of photos is
  // checked separately after parsing.
  const std::string imgArr = call.text("topicimgarr", 1000);
  const std::int64_t need = call.integer("protype", 0, kTopicAnyNeed);
  const std::string brandId = call.id("brandid");
  if (!call.valid()) { return call.invalid(); }
  if (topicIsBlank(content)) { return Reply::failed("话题内容不能为空"); }
  if (!topicBrandKnown(call, brandId)) { return Reply::failed("品牌不存在"); }
  auto ids = json::parse(imgArr, nullptr, /*allow_exceptions=*/false);
  // A talk without photos must send "[]". Empty text is not JSON and ends here, like an object or
  // a bare number.
  if (!ids.is_array()) { return Reply::refused("图片信息有误", "topicimgarr 应为图片编号的 JSON 列表"); }
  // Checked before the loop, so one request makes at most six upload queries.
  if (ids.size() > kTopicMaxPhotos) { return Reply::failed(fmt::format("图片不能超过{}张", kTopicMaxPhotos)); }
  json paths = json::array();
  std::set<std::string> seen;
  for (const auto& id : ids) {
    std::string text;
    if (id.is_string()) {
      text = id.get<std::string>();
    } else if (auto number = idInJson(id)) {
      text = *number;
    } else {
      return Reply::refused("图片信息有误", "topicimgarr 应为图片编号的 JSON 列表");
    }
    // Ids are compared as texts, after a number has been turned into one, so the form in which an
    // id was sent does not hide a repeat.
    if (!seen.insert(text).second) { return Reply::failed("图片重复"); }
    // The user id in the condition ties the upload to its owner: somebody else's upload gets the
    // same answer as one that does not exist.
    auto owned = call.db().query("SELECT path FROM uploads WHERE id = ? AND userid = ?", {text, call.userId()});
    if (!owned.ok() || owned.value().empty()) { return Reply::failed("图片不存在，请重新上传"); }
    // The talk keeps the stored paths in the order given, not the upload ids; topicPhotos turns
    // them into full addresses each time the talk is read.
    paths.push_back(Database::text(owned.value()[0][0]));
  }
  if (!call.db()
           .exec("INSERT INTO topics (userid, protype, brandid, content, imgs, topicisgood, createtime) "
                 "VALUES (?, ?, ?, ?, ?, 0, ?)",
                 {call.userId(), need, brandId, content, paths.dump(), serverNowText()})
           .ok()) {
    return Reply::failed("发布失败");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace topic_ops

void addTopicOperations(Operations& ops) {
  using namespace topic_ops;
  // Reading is open to callers without a session. The three operations that write need one,
  // because they store call.userId() as the praiser or writer.
  ops.add(std::string(kTopic) + "getInfoList", Access::open, getInfoList);
  ops.add(std::string(kTopic) + "getDetails", Access::open, getDetails);
  ops.add(std::string(kTopic) + "putPraise", Access::session, putPraise);
  ops.add(std::string(kTopic) + "getComList", Access::open, getComList);
  ops.add(std::string(kTopic) + "putComment", Access::session, putComment);
  ops.add(std::string(kTopic) + "putInfo", Access::session, putInfo);
}

}  // namespace sandbox
