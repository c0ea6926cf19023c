#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The chat screen with `chatter`, as the dealer pages open it: the scene, then its peer.
void chatWalkOpenChat(Session& s, const std::string& chatter, const std::string& title) {
  Json scene{{"command", "pushScene"},
             {"storyboard", "Chat"},
             {"identifier", "ChatViewController"},
             {"messages", Json::array({Json{{"name", "initWithChatter:isGroup:"},
                                            {"value", Json{{"chatter", chatter}, {"isGroup", false}}}}})}};
  ASSERT_EQ(s.value(scene), true);
  EXPECT_EQ(s.value({{"command", "idle"}}), true);
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  ASSERT_TRUE(s.waitFor("id", "chatTable", 5)) << title;
}

// Types into the tool bar's input and sends with the return key.
void chatWalkSend(Session& s, const std::string& text) {
  Json input = s.value({{"command", "find"}, {"using", "class"}, {"value", "ChatInputTextView"}});
  ASSERT_TRUE(input.is_object());
  EXPECT_EQ(s.value({{"command", "type"}, {"element", input["element"]}, {"text", text + "\n"}}), true);
  EXPECT_EQ(s.value({{"command", "idle"}}), true);
}

// Two apps on two homes, signed in as the test owner (vrq9001) and the returning
// customer (vrq9004) on the same Prosody: the owner opens the chat with the customer,
// types and sends; the customer's chat screen shows it and answers; the owner sees the
// answer. Each side's chat screen also asked its sandbox for the peer's card.
TEST(ChatWalkTest, TwoSignedInUsersExchangeTextsThroughTheChatServer) {
  Session owner(tools::test::returningUser());
  ASSERT_TRUE(owner.ready());
  Session customer(tools::test::returningUser());
  ASSERT_TRUE(customer.ready());
  ASSERT_TRUE(owner.logIn("13800000001", "123456"));
  ASSERT_TRUE(customer.logIn("13800000004", "123456"));

  chatWalkOpenChat(owner, "vrq9004", "owner");
  chatWalkSend(owner, "你好，车还在店里吗？");
  EXPECT_TRUE(owner.waitFor("text", "你好，车还在店里吗？", 5));

  chatWalkOpenChat(customer, "vrq9001", "customer");
  EXPECT_TRUE(customer.waitFor("text", "你好，车还在店里吗？", 15));
  chatWalkSend(customer, "在的，欢迎来看车");
  EXPECT_TRUE(owner.waitFor("text", "在的，欢迎来看车", 15));
  EXPECT_TRUE(owner.screenshot("chat-walk-owner"));

  // The owner's position through the more panel and the location screen.
  ASSERT_TRUE(owner.tap("id", "moreButton"));
  ASSERT_TRUE(owner.tap("id", "locationAction"));
  ASSERT_TRUE(owner.waitFor("text", "位置信息", 5));
  ASSERT_TRUE(owner.tapWhenUncovered("text", "发送"));
  EXPECT_TRUE(owner.waitFor("id", "chatTable", 5));
  EXPECT_TRUE(customer.waitFor("class", "VXChatLocationBubbleView", 15));
  EXPECT_TRUE(owner.screenshot("chat-walk-location"));
  EXPECT_TRUE(customer.screenshot("chat-walk-customer"));
  EXPECT_EQ(owner.value({{"command", "quit"}}), true);
  EXPECT_EQ(customer.value({{"command", "quit"}}), true);
}

// What the owner typed while the chat server was down is kept when the app quits: the
// next run signs in and sends it, and the customer's open chat shows it.
TEST(ChatWalkTest, AMessageTypedWhileTheServerIsDownGoesOutWhenTheAppStartsAgain) {
  Session owner(tools::test::returningUser());
  ASSERT_TRUE(owner.ready());
  Session customer(tools::test::returningUser());
  ASSERT_TRUE(customer.ready());
  ASSERT_TRUE(owner.logIn("13800000001", "123456"));
  ASSERT_TRUE(customer.logIn("13800000004", "123456"));
  chatWalkOpenChat(customer, "vrq9001", "customer");
  chatWalkOpenChat(owner, "vrq9004", "owner");

  ASSERT_TRUE(Session::stopChatServer());
  struct Restart {
    bool stopped = true;
    ~Restart() {
      if (stopped) { Session::startChatServer(); }  // the server the other walks share comes back
    }
  } server;
  // Typed and sent; the app is not idle after it: the message waits for the server.
  Json input = owner.value({{"command", "find"}, {"using", "class"}, {"value", "ChatInputTextView"}});
  ASSERT_TRUE(input.is_object());
  EXPECT_EQ(owner.value({{"command", "type"}, {"element", input["element"]}, {"text", "服务器停了也要送到\n"}}), true);
  EXPECT_TRUE(owner.waitFor("text", "服务器停了也要送到", 5));

  server.stopped = false;
  ASSERT_TRUE(Session::startChatServer());
  ASSERT_TRUE(owner.restartApp());  // quits, as the user does, and starts again
  EXPECT_TRUE(customer.waitFor("text", "服务器停了也要送到", 30));
  EXPECT_TRUE(customer.screenshot("chat-walk-after-restart"));
  EXPECT_EQ(owner.value({{"command", "quit"}}), true);
  EXPECT_EQ(customer.value({{"command", "quit"}}), true);
}

}  // namespace
