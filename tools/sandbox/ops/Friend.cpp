// The friend list of the message tab: the signed-in user's friends (paged by the last
// row's "maillistid", newest first, searchable by nickname or phone), adding a friend by
// chat user name when a friend request is accepted, and deleting one.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <fmt/format.h>

namespace sandbox {

namespace friend_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kFriendList = "/commons/message/FriendList.quenx?behavior=";
constexpr std::int64_t kFriendMaxPage = 50;

std::string friendPictureUrl(const Call& call, const std::string& stored) {
  if (stored.empty() || stored.rfind("http", 0) == 0) { return stored; }
  return call.baseUrl() + (stored.front() == '/' ? "" : "/") + stored;
}

// A LIKE pattern that matches the keyword literally anywhere.
std::string friendLikePattern(const std::string& keyword) {
  std::string pattern = "%";
  for (char c : keyword) {
    if (c == '%' || c == '_' || c == '\\') { pattern += '\\'; }
    pattern += c;
  }
  return pattern + "%";
}

// A friend that has an account here shows the account's current name and picture.
Reply getFriendList(Call& call) {
  const std::string keyword = call.text("keyword", 64);
  const std::string start = call.id("startid");
  const std::int64_t size = call.integer("offset", 1, kFriendMaxPage);
  if (!call.valid()) { return call.invalid(); }
  auto rows = call.db().query(
      "SELECT f.maillistid, f.friendid, COALESCE(a.usernamehx, f.usernamehx), COALESCE(a.username, f.username), "
      "COALESCE(a.nickname, f.nickname), COALESCE(a.avator, f.avator), COALESCE(a.phone, f.username) "
      "FROM friends f LEFT JOIN accounts a ON a.userid = f.frienduserid "
      "WHERE f.userid = ? AND (? = 0 OR f.maillistid < ?) "
      "AND (? = '' OR COALESCE(a.nickname, f.nickname) LIKE ? ESCAPE '\\' "
      "     OR COALESCE(a.phone, f.username) LIKE ? ESCAPE '\\') "
      "ORDER BY f.maillistid DESC LIMIT ?",
      {call.userId(), std::stoll(start), std::stoll(start), keyword, friendLikePattern(keyword),
       friendLikePattern(keyword), size});
  if (!rows.ok()) { return Reply::failed("获取好友列表失败"); }
  json list = json::array();
  for (const auto& r : rows.value()) {
    list.push_back(json{{"maillistid", Database::text(r[0])},
                        {"friendid", Database::text(r[1])},
                        {"usernamehx", Database::text(r[2])},
                        {"username", Database::text(r[3])},
                        {"nickname", Database::text(r[4])},
                        {"avator", friendPictureUrl(call, Database::text(r[5]))}});
  }
  return Reply::ok(list);
}

// One side of a friendship, unless it is there already.
base::Status addFriendRow(Database& db, const std::string& owner, const std::string& other) {
  return db.exec(
      "INSERT OR IGNORE INTO friends (friendid, userid, frienduserid, usernamehx, username, nickname, avator) "
      "SELECT (SELECT COALESCE(MAX(friendid), 7000) + 1 FROM friends), ?, userid, usernamehx, username, nickname, "
      "avator FROM accounts WHERE userid = ?",
      {owner, other});
}

// Accepting a friend request: both become friends of each other.
Reply addFriend(Call& call) {
  const std::string name = call.text("friendusernamehx", 64);
  if (!call.valid()) { return call.invalid(); }
  if (name.empty()) { return Reply::failed("缺少好友的聊天账号"); }
  auto found = call.db().query("SELECT userid FROM accounts WHERE usernamehx = ?", {name});
  if (!found.ok()) { return Reply::failed("添加好友失败"); }
  if (found.value().empty()) { return Reply::failed("该用户不存在"); }
  const std::string other = Database::text(found.value()[0][0]);
  if (other == call.userId()) { return Reply::failed("不能添加自己为好友"); }
  if (!addFriendRow(call.db(), call.userId(), other).ok() || !addFriendRow(call.db(), other, call.userId()).ok()) {
    return Reply::failed("添加好友失败");
  }
  return Reply::ok();
}

// Ends the friendship on both sides.
Reply deleteFriend(Call& call) {
  const std::string id = call.id("friendid");
  if (!call.valid()) { return call.invalid(); }
  auto found =
      call.db().query("SELECT frienduserid FROM friends WHERE friendid = ? AND userid = ?", {id, call.userId()});
  if (!found.ok()) { return Reply::failed("删除好友失败"); }
  if (found.value().empty()) { return Reply::failed("好友不存在"); }
  const std::string other = Database::text(found.value()[0][0]);
  if (!call.db()
           .exec("DELETE FROM friends WHERE (userid = ? AND frienduserid = ?) OR (userid = ? AND frienduserid = ?)",
                 {call.userId(), other, other, call.userId()})
           .ok()) {
    return Reply::failed("删除好友失败");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace friend_ops

void addFriendOperations(Operations& ops) {
  using namespace friend_ops;
  ops.add(std::string(kFriendList) + "getFriendList", Access::session, getFriendList);
  ops.add(std::string(kFriendList) + "addfriend", Access::session, addFriend);
  ops.add(std::string(kFriendList) + "delfriend", Access::session, deleteFriend);
}

}  // namespace sandbox
