#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The social login of the app, asked of the sandbox directly (never through the app).
Json profileThirdLogin(Session& s, const std::string& openId) {
  Json reply = s.sandboxPost("/common/unvalidate/UnvalidateService.quenx?behavior=thirdLogin", {{"openid", openId}});
  return reply.is_object() ? reply : Json::object();
}

int profileLogin(Session& s, const std::string& account, const std::string& password) {
  Json reply = s.sandboxLogin(account, password);
  return reply.is_object() ? reply.value("status", 0) : 0;
}

// Restarts the app on a home holding `session` (a login reply's "data") as its session.
bool profileRestartSignedIn(Session& s, const Json& session, const std::string& userName) {
  Json defaults = tools::test::signedInDefaults({.userId = session.value("userid", ""),
                                                 .userName = userName,
                                                 .nickname = session.value("nickname", ""),
                                                 .userType = session.value("usertype", ""),
                                                 .avatar = session.value("avator", "")});
  defaults["tokenid"] = session["tokenid"];
  return s.restartApp(defaults);
}

bool profileOpenAccountList(Session& s) {
  s.settle();
  if (!s.openTab(3)) { return false; }  // the mine tab
  s.settle();
  if (!s.waitFor("text", "设置") || !s.tap("text", "设置")) { return false; }
  s.settle();
  if (!s.waitFor("text", "账号与安全") || !s.tap("text", "账号与安全")) { return false; }
  s.settle();
  return s.waitFor("text", "所在城市");
}

// On the account list: the password row → the old password and a new one twice → 修改成功！
// → back on the list once the app is idle.
bool profileChangePassword(Session& s, const std::string& old, const std::string& changed) {
  if (!s.tap("text", "修改登录密码")) { return false; }
  s.settle();
  if (!s.type("text", "请输入原密码", old, true) || !s.type("text", "请输入6-16位新密码", changed, true) ||
      !s.type("text", "再次输入新密码", changed, true) || !s.tap("text", "确定") || !s.waitFor("text", "修改成功！")) {
    return false;
  }
  if (!s.idle()) { return false; }
  s.settle(1.5);
  return s.waitFor("text", "所在城市");
}

// The returning customer (vrq9004) writes `text` to the chat user `to` from a phone of
// their own (a chat client in this process); whether the chat server took it.
bool profileFriendWrites(Session& s, const std::string& to, const std::string& text) {
  base::test::TaskEnvironment env;
  sdk::XmppServerConfig config;
  config.port = Session::chatServerPort();
  auto peer = sdk::ChatClient::create(sdk::createXmppBackend(config), s.dir() / "friend" / "account.json");
  bool signedIn = false;
  peer->signIn("vrq9004", tools::test::chatPassword("123456"),
               [&](const base::Result<sdk::AccountInfo>& result) { signedIn = result.ok(); });
  if (!env.runUntil([&] { return signedIn; }, tools::test::kHangTimeout)) { return false; }
  auto ext = base::Value::dictionary({{"username", "13800000004"}, {"nickname", "老客户"}, {"avator", ""}});
  auto sent =
      peer->postMessage(sdk::ChatMessage::create(to, sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)}, ext));
  const bool taken =
      env.runUntil([&] { return sent->deliveryState == sdk::ChatDeliveryState::Delivered; }, tools::test::kHangTimeout);
  peer.reset();
  env.runUntilIdle();
  return taken;
}

// The app quits (or, `killed`, has been killed) and starts again on its home; once its
// automatic chat sign-in has ended, no alert says it failed, and a friend's message written
// after the launch to `chatUser` shows on the message tab.
void profileRelaunchStillChats(Session& s, const std::string& chatUser, const std::string& text, bool killed = false) {
  ASSERT_TRUE(killed ? s.startApp() : s.restartApp());
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "附近经销商"));
  s.closeAdIfShown();
  EXPECT_TRUE(s.idle());  // the automatic sign-in has answered
  if (s.appears("text", "自动登录失败，请重新登录", 0)) {
    ADD_FAILURE() << "the automatic chat sign-in failed";
    EXPECT_EQ(s.value({{"command", "press"}, {"title", "确定"}}), true);  // then look for the message all the same
  }
  ASSERT_TRUE(profileFriendWrites(s, chatUser, text));
  ASSERT_TRUE(s.openTab(1));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "对话列表"));
  EXPECT_TRUE(s.waitFor("text", text));
}

// A WeChat account without a phone (the sandbox's "sandbox-wx-9102", signed in through its
// thirdLogin): mine → settings → account and security → its phone row, the guarded action
// that opens the binding → the code the sandbox logged → bind; then the nickname.
//
// The binding signs in to the local chat server with the new password's digest (the
// sandbox set it on the account's chat user) before the screen stores the number.
TEST(ProfileWalkTest, APhoneIsBoundThenTheNicknameAndPasswordChange) {
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  Json social = profileThirdLogin(s, "sandbox-wx-9102");
  ASSERT_EQ(social.value("status", 0), 1) << social.dump();
  ASSERT_EQ(social["data"]["username"], "");
  ASSERT_TRUE(profileRestartSignedIn(s, social["data"], ""));
  ASSERT_TRUE(profileOpenAccountList(s));

  // The phone row: no phone is stored, so the binding screen opens.
  ASSERT_TRUE(s.tap("text", "手机号码"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "绑定手机号码"));
  ASSERT_TRUE(s.type("text", "请输入手机号码", "13800000555", true));
  ASSERT_TRUE(s.tap("text", "获取验证码"));
  s.settle(0.5);
  ASSERT_TRUE(s.waitFor("text", "59(S)"));
  const std::string code = s.sandboxCode("13800000555", "bind");
  ASSERT_EQ(code.size(), 6u);
  s.settle(2);  // the toast goes
  ASSERT_TRUE(s.type("text", "请输入6-16位密码", "newpass1", true));
  ASSERT_TRUE(s.type("text", "请输入验证码", code, true));
  ASSERT_TRUE(s.tap("text", "绑定"));
  // Not a look for 绑定中: a quick answer can take it down between two looks. The binding's end is waited for.
  EXPECT_TRUE(s.idle());
  // The server bound the number: the platform login now answers it.
  Json bound = profileThirdLogin(s, "sandbox-wx-9102");
  EXPECT_EQ(bound["data"]["username"], "13800000555");
  EXPECT_EQ(profileLogin(s, "13800000555", "newpass1"), 1);
  // Signed in to chat, the screen stores the number and pops itself 1 s later: the list
  // shows the number.
  s.settle(1.5);
  ASSERT_TRUE(s.waitFor("text", "所在城市"));
  EXPECT_TRUE(s.waitFor("text", "13800000555"));
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "text"}, {"value", "绑定手机号码"}}).contains("value"));

  // The nickname.
  ASSERT_TRUE(s.tap("text", "昵称"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "修改昵称"));
  ASSERT_TRUE(s.type("text", "微信车友", "新的昵称", true));
  ASSERT_TRUE(s.tap("text", "确定"));
  ASSERT_TRUE(s.waitFor("text", "修改成功"));
  s.settle(1.5);
  ASSERT_TRUE(s.waitFor("text", "新的昵称"));  // back on the list, read again
  EXPECT_EQ(profileThirdLogin(s, "sandbox-wx-9102")["data"]["nickname"], "新的昵称");

  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

// A WeChat account with a bound phone ("sandbox-qq-9101", password "123456"), signed in
// through the sandbox's thirdLogin, which stores the phone as the user name: account and
// security → the password row → a new password → logged out → logged in with it.
TEST(ProfileWalkTest, ThePasswordChangesAndTheNewOneLogsIn) {
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  Json social = profileThirdLogin(s, "sandbox-qq-9101");
  ASSERT_EQ(social.value("status", 0), 1) << social.dump();
  ASSERT_TRUE(profileRestartSignedIn(s, social["data"], social["data"].value("username", "")));
  ASSERT_TRUE(profileOpenAccountList(s));
  ASSERT_TRUE(s.waitFor("text", "13800000101"));
  ASSERT_TRUE(profileChangePassword(s, "123456", "newpass2"));
  EXPECT_EQ(profileLogin(s, "13800000101", "newpass2"), 1);
  EXPECT_EQ(profileLogin(s, "13800000101", "123456"), -1);

  // Logged out, then in again with the new password.
  ASSERT_TRUE(s.back());
  ASSERT_TRUE(s.waitFor("text", "退出登录"));
  ASSERT_TRUE(s.tap("text", "退出登录"));
  s.settle(2);
  ASSERT_TRUE(s.waitFor("text", "附近经销商"));
  ASSERT_TRUE(s.openLoginGate());
  Json account = s.value({{"command", "find"}, {"using", "text"}, {"value", "13800000101"}});
  ASSERT_TRUE(account.is_object());  // the stored user name, filled in
  ASSERT_TRUE(s.type("text", "密码", "newpass2", true));
  ASSERT_TRUE(s.tap("id", "loginBt"));
  EXPECT_TRUE(s.idle());
  // Signed in to chat with the new password's digest: the main screen on its home tab.
  ASSERT_TRUE(s.waitFor("text", "附近经销商"));
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "id"}, {"value", "loginBt"}}).contains("value"));
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

// The test owner, logged in (so signed in to chat, automatic sign-in on), changes the
// password; the sandbox gives the account's chat user the new password's digest. A
// friend's message still comes, and after a quit and a launch the chat signs in by itself
// and a friend's message comes again.
TEST(ProfileWalkTest, AfterAPasswordChangeTheNextLaunchStillSignsInToChat) {
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.logIn("13800000001", "123456"));
  ASSERT_TRUE(profileOpenAccountList(s));
  ASSERT_TRUE(profileChangePassword(s, "123456", "newpass3"));
  EXPECT_EQ(profileLogin(s, "13800000001", "newpass3"), 1);
  // The chat, signed in again with the new password, goes on in this run.
  ASSERT_TRUE(profileFriendWrites(s, "vrq9001", "改密码的时候也收得到"));
  for (int screen = 0; screen < 2; ++screen) {  // to settings, then to the mine tab
    ASSERT_TRUE(s.back());
    s.settle();
  }
  ASSERT_TRUE(s.openTab(1));
  s.settle();
  EXPECT_TRUE(s.waitFor("text", "改密码的时候也收得到"));
  profileRelaunchStillChats(s, "vrq9001", "改了密码也收得到");
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

// The test owner changes the password while the chat server is away (the sandbox still gives
// the account's chat user the new digest); the server comes back. Left running, the app's
// chat signs in by itself with the new password on its back-off, and a friend's message
// comes; killed right after 修改成功 instead, the next launch's automatic sign-in works.
// Either way a later launch signs in by itself too.
class ProfileWalkPasswordAway : public testing::TestWithParam<bool> {};

TEST_P(ProfileWalkPasswordAway, TheChatSignsInByItselfWithTheNewPassword) {
  const bool killed = GetParam();
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.logIn("13800000001", "123456"));
  ASSERT_TRUE(profileOpenAccountList(s));
  Session::ChatServerAway away;
  ASSERT_TRUE(away.down());
  ASSERT_TRUE(s.tap("text", "修改登录密码"));
  s.settle();
  ASSERT_TRUE(s.type("text", "请输入原密码", "123456", true));
  ASSERT_TRUE(s.type("text", "请输入6-16位新密码", "newpass5", true));
  ASSERT_TRUE(s.type("text", "再次输入新密码", "newpass5", true));
  ASSERT_TRUE(s.tap("text", "确定"));
  ASSERT_TRUE(s.waitFor("text", "修改成功！"));
  if (killed) {
    ::kill(s.app().pid(), SIGKILL);
    s.app().wait(30);
  }
  ASSERT_TRUE(away.back());
  EXPECT_EQ(profileLogin(s, "13800000001", "newpass5"), 1);
  if (!killed) {
    s.settle(1.5);
    ASSERT_TRUE(s.waitFor("text", "所在城市"));
    ASSERT_TRUE(profileFriendWrites(s, "vrq9001", "服务器回来了自己登上"));
    for (int screen = 0; screen < 2; ++screen) {  // to settings, then to the mine tab
      ASSERT_TRUE(s.back());
      s.settle();
    }
    ASSERT_TRUE(s.openTab(1));
    s.settle();
    EXPECT_TRUE(s.waitFor("text", "服务器回来了自己登上"));
  }
  profileRelaunchStillChats(s, "vrq9001", killed ? "杀掉了也自己登上" : "再开一次也登上", killed);
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

INSTANTIATE_TEST_SUITE_P(, ProfileWalkPasswordAway, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "Killed" : "LeftRunning";
});

// The WeChat account without a phone binds one (the sandbox sets the bound number's chat
// user to the password's digest); after a quit and a launch the chat signs in by itself
// as the number, and a friend's message to it comes.
TEST(ProfileWalkTest, AfterAPhoneIsBoundTheNextLaunchStillSignsInToChat) {
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  Json social = profileThirdLogin(s, "sandbox-wx-9102");
  ASSERT_EQ(social.value("status", 0), 1) << social.dump();
  ASSERT_TRUE(profileRestartSignedIn(s, social["data"], ""));
  ASSERT_TRUE(profileOpenAccountList(s));
  ASSERT_TRUE(s.tap("text", "手机号码"));
  s.settle();
  ASSERT_TRUE(s.type("text", "请输入手机号码", "13800000556", true));
  ASSERT_TRUE(s.tap("text", "获取验证码"));
  s.settle(0.5);
  ASSERT_TRUE(s.waitFor("text", "59(S)"));
  const std::string code = s.sandboxCode("13800000556", "bind");
  ASSERT_EQ(code.size(), 6u);
  s.settle(2);
  ASSERT_TRUE(s.type("text", "请输入6-16位密码", "newpass4", true));
  ASSERT_TRUE(s.type("text", "请输入验证码", code, true));
  ASSERT_TRUE(s.tap("text", "绑定"));
  EXPECT_TRUE(s.idle());
  s.settle(1.5);
  ASSERT_TRUE(s.waitFor("text", "所在城市"));
  EXPECT_TRUE(s.waitFor("text", "13800000556"));
  profileRelaunchStillChats(s, "13800000556", "绑了手机也收得到");
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

}  // namespace
