#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The test owner signs in through the login screen the message tab asks for (which also
// signs in to the local chat server), then comes back to the message tab's friend page.
void messageSignInToFriends(Session& s) {
  ASSERT_TRUE(s.logIn("13800000001", "123456"));
  s.settle();
  ASSERT_TRUE(s.openTab(1));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "好友列表"));
  ASSERT_TRUE(s.tap("text", "好友列表"));
  s.settle();
}

// Signed in, the friend page lists the sandbox's friends of the test owner; its request
// row opens the pending requests; the menu's "发起群聊" marks two friends and "确认" opens
// the new group's chat, titled with its subject; "取消" leaves the selection.
TEST(MessageWalkTest, FriendsRequestsAndAGroupChatOfTwoFriends) {
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  messageSignInToFriends(s);
  ASSERT_TRUE(s.waitFor("text", "老客户"));
  EXPECT_TRUE(s.waitFor("text", "上海浦东大众4S店"));
  EXPECT_TRUE(s.waitFor("text", "好友申请与通知"));
  EXPECT_TRUE(s.screenshot("message-walk-friends"));

  // The request row: the pending requests (none yet), then back.
  ASSERT_TRUE(s.tap("text", "好友申请与通知"));
  s.settle();
  EXPECT_TRUE(s.waitFor("text", "申请与通知"));
  EXPECT_TRUE(s.screenshot("message-walk-requests"));
  ASSERT_TRUE(s.back());
  ASSERT_TRUE(s.waitFor("text", "好友申请与通知"));

  // The menu → "发起群聊" → "取消": marks come and go, the menu comes back.
  ASSERT_TRUE(s.tap("id", "navRightBt"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "发起群聊"));
  EXPECT_TRUE(s.screenshot("message-walk-menu"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "发起群聊"}}), true);
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "确认"));
  ASSERT_TRUE(s.tap("text", "取消"));
  s.settle();
  EXPECT_FALSE(s.appears("text", "确认", 1));

  // Again, with two friends marked, then "确认".
  ASSERT_TRUE(s.tap("id", "navRightBt"));
  s.settle();
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "发起群聊"}}), true);
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "确认"));
  ASSERT_TRUE(s.tap("text", "老客户"));
  ASSERT_TRUE(s.tap("text", "上海浦东大众4S店"));
  s.settle(0.5);
  EXPECT_TRUE(s.screenshot("message-walk-choosing"));
  ASSERT_TRUE(s.tap("text", "确认"));
  EXPECT_TRUE(s.idle());
  ASSERT_TRUE(s.waitFor("text", "临时会话组"));
  s.settle();
  EXPECT_TRUE(s.screenshot("message-walk-group-chat"));
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

}  // namespace
