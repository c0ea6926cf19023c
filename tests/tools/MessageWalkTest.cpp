#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kMessageWalkTimeout = 10;

void messageSettle(Session& s, double seconds) {
  EXPECT_EQ(s.value({{"command", "idle"}}), true);
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", seconds}}), true);
}

bool messageWait(Session& s, const std::string& text) {
  return s.waitFor("text", text, kMessageWalkTimeout);
}

void messageType(Session& s, const std::string& placeholder, const std::string& text) {
  Json field = s.value({{"command", "find"}, {"using", "text"}, {"value", placeholder}});
  ASSERT_TRUE(field.is_object()) << placeholder;
  EXPECT_EQ(s.value({{"command", "type"}, {"element", field["element"]}, {"text", text}}), true);
}

// The test owner signs in through the login screen the message tab asks for (which also
// signs in to the local chat server), then comes back to the message tab's friend page.
void messageSignInToFriends(Session& s) {
  messageSettle(s, 1);
  s.closeAdIfShown();
  ASSERT_TRUE(s.openTab(1));
  messageSettle(s, 1);
  ASSERT_TRUE(s.waitFor("id", "loginBt", kMessageWalkTimeout));
  messageType(s, "手机号码/邮箱", "13800000001");
  messageType(s, "密码", "123456");
  ASSERT_TRUE(s.tap("id", "loginBt"));
  EXPECT_EQ(s.value({{"command", "idle"}}), true);
  ASSERT_TRUE(messageWait(s, "附近经销商"));
  messageSettle(s, 1);
  ASSERT_TRUE(s.openTab(1));
  messageSettle(s, 1);
  ASSERT_TRUE(messageWait(s, "好友列表"));
  ASSERT_TRUE(s.tap("text", "好友列表"));
  messageSettle(s, 1);
}

// Signed in, the friend page lists the sandbox's friends of the test owner; its request
// row opens the pending requests; the menu's "发起群聊" marks two friends and "确认" opens
// the new group's chat, titled with its subject; "取消" leaves the selection.
TEST(MessageWalkTest, FriendsRequestsAndAGroupChatOfTwoFriends) {
  Session s(Json{{"isFirst", "isFirst"}, {"isChoiceNeed", "3"}});
  ASSERT_TRUE(s.ready());
  messageSignInToFriends(s);
  ASSERT_TRUE(messageWait(s, "老客户"));
  EXPECT_TRUE(messageWait(s, "上海浦东大众4S店"));
  EXPECT_TRUE(messageWait(s, "好友申请与通知"));
  EXPECT_TRUE(s.screenshot("message-walk-friends"));

  // The request row: the pending requests (none yet), then back.
  ASSERT_TRUE(s.tap("text", "好友申请与通知"));
  messageSettle(s, 1);
  EXPECT_TRUE(messageWait(s, "申请与通知"));
  EXPECT_TRUE(s.screenshot("message-walk-requests"));
  EXPECT_EQ(s.value({{"command", "tap"}, {"x", 18}, {"y", 42}}), true);
  messageSettle(s, 1);
  ASSERT_TRUE(messageWait(s, "好友申请与通知"));

  // The menu → "发起群聊" → "取消": marks come and go, the menu comes back.
  ASSERT_TRUE(s.tap("id", "navRightBt"));
  messageSettle(s, 1);
  ASSERT_TRUE(messageWait(s, "发起群聊"));
  EXPECT_TRUE(s.screenshot("message-walk-menu"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "发起群聊"}}), true);
  messageSettle(s, 1);
  ASSERT_TRUE(messageWait(s, "确认"));
  ASSERT_TRUE(s.tap("text", "取消"));
  messageSettle(s, 1);
  EXPECT_FALSE(s.appears("text", "确认", 1));

  // Again, with two friends marked, then "确认".
  ASSERT_TRUE(s.tap("id", "navRightBt"));
  messageSettle(s, 1);
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "发起群聊"}}), true);
  messageSettle(s, 1);
  ASSERT_TRUE(messageWait(s, "确认"));
  ASSERT_TRUE(s.tap("text", "老客户"));
  ASSERT_TRUE(s.tap("text", "上海浦东大众4S店"));
  messageSettle(s, 0.5);
  EXPECT_TRUE(s.screenshot("message-walk-choosing"));
  ASSERT_TRUE(s.tap("text", "确认"));
  EXPECT_EQ(s.value({{"command", "idle"}}), true);
  ASSERT_TRUE(messageWait(s, "临时会话组"));
  messageSettle(s, 1);
  EXPECT_TRUE(s.screenshot("message-walk-group-chat"));
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

}  // namespace
