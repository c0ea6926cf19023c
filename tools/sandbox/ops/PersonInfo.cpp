// The chat peer's card: the nickname and avatar behind a chat user name, which the chat
// screen puts on every message of a single chat.
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"
#include "tools/sandbox/ops/Rows.hpp"

#include <string>

namespace sandbox {

namespace person_info_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kPersonInfoApi = "/commons/other/Setting.quenx?behavior=getPersionInfo";
// Chat user names are the app's own ("vrq9001", a phone number, "dealer1001").
constexpr size_t kPersonInfoMaxName = 64;

// Stored pictures are paths under the context path; the app wants whole addresses.
std::string personInfoPictureUrl(const Call& call, const std::string& stored) {
  if (stored.empty() || stored.rfind("http", 0) == 0) { return stored; }
  return call.baseUrl() + (stored.front() == '/' ? "" : "/") + stored;
}

// Members first; a dealer's chat account shows the shop's name and no picture, as does the
// platform's own contact.
Reply getPersionInfo(Call& call) {
  std::string name = call.text("usernamehx", kPersonInfoMaxName);
  if (!call.valid()) { return call.invalid(); }
  if (name.empty()) { return Reply::failed("聊天账号不能为空"); }
  if (name == kPlatformContactChatName) {
    return Reply::ok(json{{"usernamehx", name}, {"nickname", kPlatformContactNickname}, {"avator", ""}});
  }
  auto rows = call.db().query(
      "SELECT nickname, avator FROM accounts WHERE usernamehx = ? "
      "UNION ALL SELECT disshopname, '' FROM dealers WHERE usernamehx = ? LIMIT 1",
      {name, name});
  if (!rows.ok()) { return Reply::failed("查询用户信息失败，请稍后再试"); }
  if (rows.value().empty()) { return Reply::failed("该用户不存在"); }
  const auto& r = rows.value()[0];
  return Reply::ok(json{{"usernamehx", name},
                        {"nickname", Database::text(r[0])},
                        {"avator", personInfoPictureUrl(call, Database::text(r[1]))}});
}

}  // namespace
}  // namespace person_info_ops

void addPersonInfoOperations(Operations& ops) {
  using namespace person_info_ops;
  ops.add(std::string(kPersonInfoApi), Access::session, getPersionInfo);
}

}  // namespace sandbox
