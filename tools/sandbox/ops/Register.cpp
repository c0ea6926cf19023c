// Registration with an SMS code, the code request and the password reset. The SMS goes
// nowhere: a walk reads the code from GET /sandbox/codes?username= (not an app call).
#include "Platform/base/Regex.hpp"
#include "Platform/base/Strings.hpp"
#include "tools/sandbox/ChatAccounts.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <fmt/format.h>

#include <chrono>
#include <random>

namespace sandbox {

namespace register_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kRegister = "/commons/login/ClientRegister.quenx?behavior=";
constexpr std::string_view kAlter = "/commons/login/ClientAlter.quenx?behavior=";
constexpr double kCodeSeconds = 10 * 60;
// Code types: registration refuses a registered number, recovery an unknown one.
constexpr std::string_view kForRegistration = "1";
constexpr std::string_view kForRecovery = "2";

// Codes live beside the fixtures' tables, made on first use.
// Longer than any code or user id: what a person mistypes there is answered as a wrong
// code or invitation, not as a request too long to read.
constexpr size_t kTypedCodeBytes = 64;

constexpr const char* kCodesTable =
    "CREATE TABLE IF NOT EXISTS codes (username TEXT NOT NULL, valicodetype TEXT NOT NULL, code TEXT NOT NULL, "
    "expires REAL NOT NULL, PRIMARY KEY (username, valicodetype))";

double registerNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool isMobile(const std::string& text) {
  return base::regexFullMatch("^1[0-9]{10}$", text);
}

bool registered(Database& db, const std::string& number) {
  auto rows = db.query("SELECT userid FROM accounts WHERE username = ? OR phone = ?", {number, number});
  return rows.ok() && !rows.value().empty();
}

// The number, checked for its form (recorded as the call's problem otherwise).
std::string mobileField(Call& call) {
  std::string number = call.text("username", 16);
  if (call.valid() && !isMobile(number)) { call.reject("请输入正确的手机号码"); }
  return number;
}

void passwordRules(Call& call, const std::string& password) {
  const size_t length = base::utf16Length(password);
  if (call.valid() && (length < 6 || length > 16)) { call.reject("密码长度应为 6 到 16 位"); }
}

// Takes the code if it is the live one of that number and type: a code is good once.
bool consumeCode(Database& db, const std::string& number, std::string_view type, const std::string& code) {
  if (!db.script(kCodesTable).ok()) { return false; }
  auto rows = db.query("SELECT code FROM codes WHERE username = ? AND valicodetype = ? AND expires > ?",
                       {number, std::string(type), registerNow()});
  if (!rows.ok() || rows.value().empty() || Database::text(rows.value()[0][0]) != code) { return false; }
  return db.exec("DELETE FROM codes WHERE username = ? AND valicodetype = ?", {number, std::string(type)}).ok();
}

Reply requestCode(Call& call) {
  std::string number = mobileField(call);
  std::string type = call.text("valicodetype", 1);
  if (call.valid() && type != kForRegistration && type != kForRecovery) {
    call.reject("验证码类型有误", "参数 valicodetype 应为 1 或 2");
  }
  if (!call.valid()) { return call.invalid(); }
  const bool known = registered(call.db(), number);
  if (type == kForRegistration && known) { return Reply::failed("该手机号码已注册"); }
  if (type == kForRecovery && !known) { return Reply::failed("该手机号码尚未注册"); }
  std::random_device random;
  std::string code = fmt::format("{:06}", random() % 1000000);
  if (!call.db().script(kCodesTable).ok() ||
      !call.db()
           .exec("INSERT OR REPLACE INTO codes (username, valicodetype, code, expires) VALUES (?, ?, ?, ?)",
                 {number, type, code, registerNow() + kCodeSeconds})
           .ok()) {
    return Reply::failed("验证码发送失败，请稍后再试");
  }
  return Reply::ok();
}

// The new account: the number is its user name, phone and chat user name. The password
// is kept as typed, as the fixtures keep theirs (the login compares digests of it).
Reply clientReg(Call& call) {
  std::string code = call.text("verifycode", kTypedCodeBytes);
  std::string number = mobileField(call);
  std::string nickname = call.text("nickname", 64);
  std::string password = call.text("password", 64);
  std::optional<std::string> invitation = call.optionalText("invitacode", kTypedCodeBytes);
  const size_t nickLength = base::utf16Length(nickname);
  if (call.valid() && (nickLength < 1 || nickLength > 10)) { call.reject("昵称长度应为 1 到 10 位"); }
  passwordRules(call, password);
  if (!call.valid()) { return call.invalid(); }
  // An invitation code is the user id of the member who invited.
  if (invitation) {
    auto rows = call.db().query("SELECT userid FROM accounts WHERE CAST(userid AS TEXT) = ?", {*invitation});
    if (!rows.ok() || rows.value().empty()) { return Reply::failed("邀请码无效"); }
  }
  if (registered(call.db(), number)) { return Reply::failed("该手机号码已注册"); }
  if (!consumeCode(call.db(), number, kForRegistration, code)) { return Reply::failed("验证码错误或已过期"); }
  auto next = call.db().query("SELECT COALESCE(MAX(userid), 9000) + 1 FROM accounts");
  if (!next.ok() || next.value().empty()) { return Reply::failed("注册失败，请稍后再试"); }
  const std::int64_t userId = Database::integer(next.value()[0][0]);
  if (!call.db()
           .exec("INSERT INTO accounts (userid, username, phone, password, nickname, usertype, cityid, avator, "
                 "usernamehx) VALUES (?, ?, ?, ?, ?, '1', '', '', ?)",
                 {userId, number, number, password, nickname, number})
           .ok()) {
    return Reply::failed("注册失败，请稍后再试");
  }
  createChatAccount(number, password);
  return Reply::ok();
}

Reply forgotPwd(Call& call) {
  std::string number = mobileField(call);
  std::string code = call.text("verifycode", kTypedCodeBytes);
  std::string password = call.text("password", 64);
  passwordRules(call, password);
  if (!call.valid()) { return call.invalid(); }
  if (!registered(call.db(), number)) { return Reply::failed("该手机号码尚未注册"); }
  if (!consumeCode(call.db(), number, kForRecovery, code)) { return Reply::failed("验证码错误或已过期"); }
  if (!call.db()
           .exec("UPDATE accounts SET password = ? WHERE username = ? OR phone = ?", {password, number, number})
           .ok()) {
    return Reply::failed("重置密码失败，请稍后再试");
  }
  auto chat = call.db().query("SELECT usernamehx FROM accounts WHERE username = ? OR phone = ?", {number, number});
  if (chat.ok()) {
    for (const auto& row : chat.value()) { createChatAccount(Database::text(row[0]), password); }
  }
  return Reply::ok();
}

// For walks only: the live codes sent to a number, by type.
Reply sentCodes(Call& call) {
  std::string number = call.text("username", 16);
  if (!call.valid()) { return call.invalid(); }
  if (!call.db().script(kCodesTable).ok()) { return Reply::failed("读取验证码失败"); }
  auto rows = call.db().query("SELECT valicodetype, code FROM codes WHERE username = ? AND expires > ?",
                              {number, registerNow()});
  if (!rows.ok()) { return Reply::failed("读取验证码失败"); }
  json codes = json::object();
  for (const auto& r : rows.value()) { codes[Database::text(r[0])] = Database::text(r[1]); }
  return Reply::ok(codes);
}

}  // namespace
}  // namespace register_ops

void addRegisterOperations(Operations& ops) {
  using namespace register_ops;
  ops.add(std::string(kRegister) + "getregistercode", Access::open, requestCode);
  ops.add(std::string(kRegister) + "clientreg", Access::open, clientReg);
  ops.add(std::string(kAlter) + "forgotpwd", Access::open, forgotPwd);
  ops.add(std::string(kSandboxCodes), Access::open, sentCodes);
}

}  // namespace sandbox
