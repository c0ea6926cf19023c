#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

using tools::test::returningUser;

// Tab 1 → login gate → 注册 → the code the sandbox sent → register. The app then logs in
// with the new account and signs in to the local chat server, where the sandbox made the
// account's chat user; an account without a registered city goes on to the city list.
TEST(AccountWalkTest, ANewUserRegistersWithTheCodeTheSandboxSent) {
  Session s(returningUser());
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openLoginGate());
  ASSERT_TRUE(s.tap("text", "注册"));
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  ASSERT_TRUE(s.type("text", "请输入手机号码", "13900000007"));
  ASSERT_TRUE(s.tap("id", "getCodeBt"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.waitFor("text", "59(S)", 5));
  const std::string code = s.sandboxCode("13900000007", "1");
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 2}}), true);  // the toast goes
  ASSERT_TRUE(s.type("text", "请输入昵称", "新车主"));
  ASSERT_TRUE(s.type("text", "请输入密码", "secret1"));
  ASSERT_TRUE(s.type("text", "请输入验证码", code));
  s.value({{"command", "screenshot"}, {"path", (s.dir() / "register.png").string()}});
  ASSERT_TRUE(s.tap("id", "signUpBtn"));
  // Idle only once the registration, the login and the chat sign-in have all answered.
  EXPECT_TRUE(s.idle());
  auto session = s.sandboxLogin("13900000007", "secret1");
  ASSERT_TRUE(session.is_object());
  EXPECT_EQ(session["status"], 1) << session.dump();
  EXPECT_EQ(session["data"]["usernamehx"], "13900000007");
  // The chat sign-in, then the registration city: none yet, so the city list.
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.waitFor("text", "城市列表", 10));
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "id"}, {"value", "signUpBtn"}}).contains("value"));
  // 上海 → "cannot be changed" → 确认: the sandbox binds the city, the app goes on to the main
  // screen on its home tab.
  ASSERT_TRUE(s.tap("text", "上海"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确认"}}), true);
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  EXPECT_TRUE(s.waitFor("text", "附近经销商", 10));
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "text"}, {"value", "城市列表"}}).contains("value"));
  EXPECT_TRUE(s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}}).is_object());
  // The server keeps 上海 as the account's registered city.
  Json again = s.sandboxLogin("13900000007", "secret1");
  ASSERT_TRUE(again.is_object() && again["data"].is_object()) << again.dump();
  Json city =
      s.sandboxPost("/commons/home/Home.quenx?behavior=downCity",
                    {{"tokenid", again["data"].value("tokenid", "")}, {"userid", again["data"].value("userid", "")}});
  EXPECT_EQ(city["data"].value("cityname", ""), "上海") << city.dump();
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

// On a fresh home: login gate → 忘记密码 → code of type 2 → reset → back on the home tab →
// login gate → the new password. The sandbox takes the new password, not the old one, and
// so does the chat server: the login goes on to the main screen (the user has a city).
TEST(AccountWalkTest, AForgottenPasswordIsResetWithTheCodeTheSandboxSent) {
  Session s(returningUser());
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openLoginGate());
  ASSERT_TRUE(s.tap("text", "忘记密码"));
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  ASSERT_TRUE(s.type("text", "请输入手机号码", "13800000001"));
  ASSERT_TRUE(s.tap("id", "getCodeBt"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.waitFor("text", "59(S)", 5));
  const std::string code = s.sandboxCode("13800000001", "2");
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 2}}), true);
  ASSERT_TRUE(s.type("text", "请输入验证码", code));
  ASSERT_TRUE(s.tap("id", "nextBtn"));
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  ASSERT_TRUE(s.type("text", "请输入密码", "newpass9"));
  ASSERT_TRUE(s.type("text", "请再次输入密码", "newpass9"));
  ASSERT_TRUE(s.tap("id", "sureBtn"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.waitFor("text", "请记牢您的密码哦", 5));
  // Back to the first screen of the stack the login screen was pushed on: the home tab.
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 2}}), true);
  EXPECT_TRUE(s.waitFor("text", "附近经销商", 5));
  ASSERT_TRUE(s.openLoginGate());
  ASSERT_TRUE(s.type("text", "手机号码/邮箱", "13800000001"));
  ASSERT_TRUE(s.type("text", "密码", "newpass9"));
  ASSERT_TRUE(s.tap("id", "loginBt"));
  // Not a look for 登录中: a quick answer can take it down between two looks. The login's end is waited for.
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.sandboxLogin("13800000001", "newpass9")["status"], 1);
  EXPECT_EQ(s.sandboxLogin("13800000001", "123456")["status"], -1);
  // The chat sign-in with the new password's digest, then the main screen on its home tab.
  EXPECT_TRUE(s.waitFor("text", "附近经销商", 10));
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "id"}, {"value", "loginBt"}}).contains("value"));
  EXPECT_TRUE(s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

}  // namespace
