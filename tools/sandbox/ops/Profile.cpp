// The profile area: phone binding, the password and nickname changes, and the QQ,
// WeChat and Weibo login and first registration.
//
// Passwords these operations set are kept as "md5:" + the upper-case digest (binding
// receives only the digest); the login compares either form. An account without a
// password of its own keeps "md5:!", which no digest matches. Social accounts map an
// openid to an account; an account without a phone keeps a user name nobody can type
// ("social:<openid>") and an empty phone. Binding and a password change set the chat
// account's password too (when the sandbox has a chat server).
#include "Platform/base/Regex.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/crypto/Md5.hpp"
#include "tools/sandbox/ChatAccounts.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <fmt/format.h>

#include <chrono>
#include <random>

namespace sandbox {

namespace profile_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kProfileThird = "/common/thirdlogin/Third.quenx?behavior=";
constexpr std::string_view kProfileUnvalidate = "/common/unvalidate/UnvalidateService.quenx?behavior=";
constexpr std::string_view kSocialAccounts = "/sandbox/SocialAccounts.quenx?behavior=list";
constexpr std::string_view kProfileAlter = "/commons/login/ClientAlter.quenx?behavior=";
constexpr std::string_view kProfileOther = "/common/other/Other.quenx?behavior=";
constexpr double kProfileCodeSeconds = 10 * 60;
constexpr double kProfileSessionSeconds = 7 * 24 * 3600.0;
// The code type binding codes are logged under (GET /sandbox/codes shows them by type).
constexpr std::string_view kProfileBindCode = "bind";
constexpr std::string_view kProfileDigestPrefix = "md5:";
constexpr int kProfileUnknownOpenId = -5;
// Longer than any code: a mistyped one is answered as a wrong code.
constexpr size_t kProfileTypedCodeBytes = 64;

// The same table registration keeps its codes in, made on first use.
constexpr const char* kProfileCodesTable =
    "CREATE TABLE IF NOT EXISTS codes (username TEXT NOT NULL, valicodetype TEXT NOT NULL, code TEXT NOT NULL, "
    "expires REAL NOT NULL, PRIMARY KEY (username, valicodetype))";
// Social accounts by openid, made on first use, with the two fixture accounts of
// accounts.json: "sandbox-qq-9101" has the phone 13800000101 (password "123456"),
// "sandbox-wx-9102" has none.
constexpr const char* kProfileSocialTable = R"(
CREATE TABLE IF NOT EXISTS social (openid TEXT PRIMARY KEY, userid INTEGER NOT NULL UNIQUE);
INSERT OR IGNORE INTO social (openid, userid) VALUES ('sandbox-qq-9101', 9101);
INSERT OR IGNORE INTO social (openid, userid) VALUES ('sandbox-wx-9102', 9102);
)";

double profileNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string profileUpper(std::string text) {
  for (char& c : text) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return text;
}

std::string profileDigest(std::string_view typed) {
  return profileUpper(crypto::md5Hex(typed));
}

// The digest of a stored password, whichever form it is kept in.
std::string storedDigest(const std::string& stored) {
  if (stored.rfind(kProfileDigestPrefix, 0) == 0) { return stored.substr(kProfileDigestPrefix.size()); }
  return profileDigest(stored);
}

bool profileIsDigest(const std::string& text) {
  return base::regexFullMatch("^[0-9A-Fa-f]{32}$", text);
}

std::string profileMobile(Call& call) {
  std::string number = call.text("username", 16);
  if (call.valid() && !base::regexFullMatch("^1[0-9]{10}$", number)) { call.reject("请输入正确的手机号码"); }
  return number;
}

// Another account than `userId` with this number as its user name or phone.
bool boundElsewhere(Database& db, const std::string& number, const std::string& userId) {
  auto rows = db.query("SELECT userid FROM accounts WHERE (username = ? OR phone = ?) AND CAST(userid AS TEXT) != ?",
                       {number, number, userId});
  return !rows.ok() || !rows.value().empty();
}

bool socialReady(Database& db) {
  return db.script(kProfileSocialTable).ok();
}

Reply getBindCode(Call& call) {
  std::string number = profileMobile(call);
  if (!call.valid()) { return call.invalid(); }
  if (boundElsewhere(call.db(), number, call.userId())) { return Reply::failed("该手机号码已绑定其他账号"); }
  std::random_device random;
  std::string code = fmt::format("{:06}", random() % 1000000);
  if (!call.db().script(kProfileCodesTable).ok() ||
      !call.db()
           .exec("INSERT OR REPLACE INTO codes (username, valicodetype, code, expires) VALUES (?, ?, ?, ?)",
                 {number, std::string(kProfileBindCode), code, profileNow() + kProfileCodeSeconds})
           .ok()) {
    return Reply::failed("验证码发送失败，请稍后再试");
  }
  return Reply::ok();
}

// The account's chat password follows its password, so chat goes on signing in.
void profileSetChatPassword(Database& db, const std::string& userId, const std::string& digest) {
  auto rows = db.query("SELECT usernamehx FROM accounts WHERE CAST(userid AS TEXT) = ?", {userId});
  if (!rows.ok() || rows.value().empty()) { return; }
  setChatPassword(Database::text(rows.value()[0][0]), digest);
}

// The number becomes the account's phone, user name and chat user name (the app signs in
// to chat as the bound number), the digest its password.
Reply bindWithPhone(Call& call) {
  std::string code = call.text("valicode", kProfileTypedCodeBytes);
  std::string number = profileMobile(call);
  std::string digest = call.text("password", 32);
  if (call.valid() && !profileIsDigest(digest)) { call.reject("密码有误", "参数 password 应为 32 位摘要"); }
  if (!call.valid()) { return call.invalid(); }
  Database& db = call.db();
  if (boundElsewhere(db, number, call.userId())) { return Reply::failed("该手机号码已绑定其他账号"); }
  if (!db.script(kProfileCodesTable).ok()) { return Reply::failed("绑定失败，请稍后再试"); }
  auto rows = db.query("SELECT code FROM codes WHERE username = ? AND valicodetype = ? AND expires > ?",
                       {number, std::string(kProfileBindCode), profileNow()});
  if (!rows.ok() || rows.value().empty() || Database::text(rows.value()[0][0]) != code) {
    return Reply::failed("验证码错误或已过期");
  }
  if (!db.exec("DELETE FROM codes WHERE username = ? AND valicodetype = ?", {number, std::string(kProfileBindCode)})
           .ok() ||
      !db.exec("UPDATE accounts SET phone = ?, username = ?, password = ?, usernamehx = ? WHERE userid = ?",
               {number, number, std::string(kProfileDigestPrefix) + profileUpper(digest), number, call.userId()})
           .ok()) {
    return Reply::failed("绑定失败，请稍后再试");
  }
  profileSetChatPassword(db, call.userId(), profileUpper(digest));
  return Reply::ok();
}

Reply alterPwd(Call& call) {
  std::string oldPassword = call.text("oldpassword", 64);
  std::string newPassword = call.text("newpassword", 64);
  const size_t length = base::utf16Length(newPassword);
  if (call.valid() && (length < 6 || length > 16)) { call.reject("新密码长度应为 6 到 16 位"); }
  if (!call.valid()) { return call.invalid(); }
  auto rows = call.db().query("SELECT password FROM accounts WHERE userid = ?", {call.userId()});
  if (!rows.ok() || rows.value().empty()) { return Reply::failed("修改失败，请稍后再试"); }
  if (storedDigest(Database::text(rows.value()[0][0])) != profileDigest(oldPassword)) {
    return Reply::failed("原密码错误");
  }
  if (!call.db()
           .exec("UPDATE accounts SET password = ? WHERE userid = ?",
                 {std::string(kProfileDigestPrefix) + profileDigest(newPassword), call.userId()})
           .ok()) {
    return Reply::failed("修改失败，请稍后再试");
  }
  profileSetChatPassword(call.db(), call.userId(), profileDigest(newPassword));
  return Reply::ok();
}

Reply modifyNickname(Call& call) {
  std::string nickname = call.text("nickname", 64);
  const size_t length = base::utf16Length(nickname);
  if (call.valid() && (length < 1 || length > 10)) { call.reject("昵称长度应为 1 到 10 位"); }
  if (!call.valid()) { return call.invalid(); }
  if (!call.db().exec("UPDATE accounts SET nickname = ? WHERE userid = ?", {nickname, call.userId()}).ok()) {
    return Reply::failed("修改失败，请稍后再试");
  }
  return Reply::ok();
}

// The social platforms' own accounts, for the sharing stand-in's authorisation screen
// (not an operation of the app's): every openid the sandbox knows, with its nickname.
Reply socialAccounts(Call& call) {
  if (!call.valid()) { return call.invalid(); }
  Database& db = call.db();
  if (!socialReady(db)) { return Reply::failed("服务器繁忙，请稍后再试"); }
  auto rows =
      db.query("SELECT s.openid, a.nickname FROM social s JOIN accounts a ON a.userid = s.userid ORDER BY s.openid");
  if (!rows.ok()) { return Reply::failed("服务器繁忙，请稍后再试"); }
  json list = json::array();
  for (const auto& r : rows.value()) {
    list.push_back(json{{"openid", Database::text(r[0])}, {"nickname", Database::text(r[1])}});
  }
  return Reply::ok(list);
}

// A known openid answers a new session with "username" (the bound phone or "") and
// "password" (the chat password's digest); an unknown one the status -5.
Reply thirdLogin(Call& call) {
  std::string openId = call.text("openid", 64);
  if (call.valid() && openId.find_first_not_of(" \t\r\n") == std::string::npos) {
    call.reject("授权信息有误，请重新授权", "openid 为空");
  }
  if (!call.valid()) { return call.invalid(); }
  Database& db = call.db();
  if (!socialReady(db)) { return Reply::failed("登录失败，请稍后再试"); }
  auto rows = db.query(
      "SELECT a.userid, a.phone, a.password, a.avator, a.usertype, a.nickname, a.usernamehx FROM social s "
      "JOIN accounts a ON a.userid = s.userid WHERE s.openid = ?",
      {openId});
  if (!rows.ok()) { return Reply::failed("登录失败，请稍后再试"); }
  if (rows.value().empty()) { return Reply::failed("该账号尚未注册", kProfileUnknownOpenId); }
  auto& r = rows.value()[0];
  std::random_device random;
  std::string token = fmt::format("{:08x}{:08x}{:08x}{:08x}", random(), random(), random(), random());
  if (!db.exec("INSERT INTO sessions (tokenid, userid, expires) VALUES (?, ?, ?)",
               {token, Database::text(r[0]), profileNow() + kProfileSessionSeconds})
           .ok()) {
    return Reply::failed("登录失败，请稍后再试");
  }
  const std::string phone = Database::text(r[1]);
  return Reply::ok(json{{"userid", Database::text(r[0])},
                        {"avator", Database::text(r[3])},
                        {"tokenid", token},
                        {"usertype", Database::text(r[4])},
                        {"nickname", Database::text(r[5])},
                        {"usernamehx", Database::text(r[6])},
                        {"username", phone},
                        {"password", phone.empty() ? "" : storedDigest(Database::text(r[2]))}});
}

// A new account without a phone for the openid; the requirement and brand may be empty.
Reply thirdReg(Call& call) {
  std::string openId = call.text("openid", 64);
  std::string nickname = call.text("nickname", 64);
  std::optional<std::string> requirement = call.optionalText("requirementtype", 4);
  std::optional<std::string> brand = call.optionalText("reqbrandid", 18);
  if (call.valid() && openId.find_first_not_of(" \t\r\n") == std::string::npos) {
    call.reject("授权信息有误，请重新授权", "openid 为空");
  }
  if (call.valid() && requirement && !requirement->empty() && !base::regexFullMatch("^[0-9]+$", *requirement)) {
    call.reject("填写的内容有误", "参数 requirementtype 应为整数");
  }
  if (call.valid() && brand && !brand->empty() && !base::regexFullMatch("^[0-9]+$", *brand)) {
    call.reject("填写的内容有误", "参数 reqbrandid 应为整数");
  }
  if (!call.valid()) { return call.invalid(); }
  Database& db = call.db();
  if (!socialReady(db)) { return Reply::failed("注册失败，请稍后再试"); }
  auto known = db.query("SELECT userid FROM social WHERE openid = ?", {openId});
  if (!known.ok()) { return Reply::failed("注册失败，请稍后再试"); }
  if (!known.value().empty()) { return Reply::failed("该账号已注册"); }
  // A platform name too long for a nickname keeps what fits in ten units, never half of a
  // character (a surrogate pair across the cut goes whole).
  if (base::utf16Length(nickname) > 10) { nickname.resize(base::utf16Offset(nickname, 10)); }
  if (nickname.empty()) { nickname = "车友"; }
  auto next = db.query("SELECT COALESCE(MAX(userid), 9000) + 1 FROM accounts");
  if (!next.ok() || next.value().empty()) { return Reply::failed("注册失败，请稍后再试"); }
  const std::int64_t userId = Database::integer(next.value()[0][0]);
  // No digest equals "!": the account logs in through its platform until it binds a phone.
  const std::string password = std::string(kProfileDigestPrefix) + "!";
  if (!db.exec("INSERT INTO accounts (userid, username, phone, password, nickname, usertype, cityid, avator, "
               "usernamehx) VALUES (?, ?, '', ?, ?, '1', '', '', '')",
               {userId, std::string("social:") + openId, password, nickname})
           .ok() ||
      !db.exec("INSERT INTO social (openid, userid) VALUES (?, ?)", {openId, userId}).ok()) {
    return Reply::failed("注册失败，请稍后再试");
  }
  return Reply::ok();
}

}  // namespace
}  // namespace profile_ops

void addProfileOperations(Operations& ops) {
  using namespace profile_ops;
  ops.add(std::string(kProfileThird) + "getBindCode", Access::session, getBindCode);
  ops.add(std::string(kProfileThird) + "bindWithPhone", Access::session, bindWithPhone);
  ops.add(std::string(kProfileAlter) + "alterpwd", Access::session, alterPwd);
  ops.add(std::string(kProfileOther) + "modifynickname", Access::session, modifyNickname);
  ops.add(std::string(kProfileUnvalidate) + "thirdLogin", Access::open, thirdLogin);
  ops.add(std::string(kProfileUnvalidate) + "thirdReg", Access::open, thirdReg);
  ops.add(std::string(kSocialAccounts), Access::open, socialAccounts);
}

}  // namespace sandbox
