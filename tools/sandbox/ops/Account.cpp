// The account area: login (issues the session's token) and logout.
#include "Platform/base/Strings.hpp"
#include "Platform/crypto/Md5.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <fmt/format.h>

#include <random>

namespace sandbox {

namespace account_ops {
namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view kLogin = "/commons/login/ClientLogin.quenx?behavior=";
constexpr double kSessionSeconds = 7 * 24 * 3600.0;

std::string newToken() {
  std::random_device random;
  return fmt::format("{:08x}{:08x}{:08x}{:08x}", random(), random(), random(), random());
}

std::string upper(std::string text) {
  for (char& c : text) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return text;
}

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "password" is the upper-case hexadecimal MD5 of what the user typed.
Reply login(Call& call) {
  std::string username = call.text("username", 64);
  std::string password = call.text("password", 32);
  if (call.valid() && (username.empty() || password.size() != 32)) {
    call.reject(username.empty() ? "请输入账号" : "密码有误",
                username.empty() ? "缺少参数 username" : "参数 password 应为 32 位摘要");
  }
  if (!call.valid()) { return call.invalid(); }
  // An e-mail address names its account in any case: a phone keyboard capitalises the
  // first letter, and mail servers ignore the case of addresses.
  const bool email = username.find('@') != std::string::npos;
  auto rows = call.db().query(
      email ? "SELECT userid, password, avator, usertype, nickname, usernamehx FROM accounts "
              "WHERE lower(username) = lower(?)"
            : "SELECT userid, password, avator, usertype, nickname, usernamehx FROM accounts "
              "WHERE username = ? OR phone = ?",
      email ? std::vector<Database::Param>{username} : std::vector<Database::Param>{username, username});
  if (!rows.ok() || rows.value().empty()) { return Reply::failed("用户名或密码错误", Reply::kDenied); }
  auto& r = rows.value()[0];
  // A password set by binding or a change is kept as "md5:" and its digest.
  const std::string stored = Database::text(r[1]);
  const std::string digest = stored.rfind("md5:", 0) == 0 ? stored.substr(4) : upper(crypto::md5Hex(stored));
  if (digest != upper(password)) { return Reply::failed("用户名或密码错误", Reply::kDenied); }
  std::string token = newToken();
  if (!call.db()
           .exec("INSERT INTO sessions (tokenid, userid, expires) VALUES (?, ?, ?)",
                 {token, Database::text(r[0]), nowSeconds() + kSessionSeconds})
           .ok()) {
    return Reply::failed("登录失败，请稍后再试");
  }
  return Reply::ok(json{{"userid", Database::text(r[0])},
                        {"avator", Database::text(r[2])},
                        {"tokenid", token},
                        {"usertype", Database::text(r[3])},
                        {"nickname", Database::text(r[4])},
                        {"usernamehx", Database::text(r[5])}});
}

// Ends the session it carries; a session already gone is no failure (the app tells the
// server after it has logged out on the device).
Reply logout(Call& call) {
  if (!call.userId().empty()) {
    auto token = call.optionalText("tokenid", 64);
    if (token) { (void)call.db().exec("DELETE FROM sessions WHERE tokenid = ? AND expires < 1e17", {*token}); }
  }
  return Reply::ok();
}

}  // namespace
}  // namespace account_ops

void addAccountOperations(Operations& ops) {
  using namespace account_ops;
  ops.add(std::string(kLogin) + "login", Access::open, login);
  ops.add(std::string(kLogin) + "logout", Access::open, logout);
}

}  // namespace sandbox
