#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The test owner (chat user "vrq9001") logs in through the message tab's gate, which
// signs the app in to the local chat server; "新用户" (vrq9002) then writes to them from a
// second chat client in this process. The conversation list on the message tab's first
// page shows the row by the sender's nickname from the message's extension, with the
// text and an unread badge; a tap opens the chat screen titled with that name.
TEST(ConversationWalkTest, AMessageFromAnotherUserIsListedAndOpensTheChat) {
  Session s(tools::test::returningUser());
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.logIn("13800000001", "123456"));  // the main screen after the chat sign-in

  // Another user writes, as their phone would.
  base::test::TaskEnvironment env;
  sdk::XmppServerConfig config;
  config.port = Session::chatServerPort();
  ASSERT_GT(config.port, 0);
  auto peer = sdk::ChatClient::create(sdk::createXmppBackend(config), s.dir() / "peer-account.json");
  bool signedIn = false;
  peer->signIn("vrq9002", tools::test::chatPassword("123456"),
               [&](const base::Result<sdk::AccountInfo>& result) { signedIn = result.ok(); });
  ASSERT_TRUE(env.runUntil([&] { return signedIn; }, 10));
  auto ext = base::Value::dictionary({{"username", "13800000002"}, {"nickname", "新用户"}, {"avator", ""}});
  auto sent = peer->postMessage(
      sdk::ChatMessage::create("vrq9001", sdk::ChatKind::Single, {sdk::ChatBody::textBody("周末一起去试驾吗")}, ext));
  ASSERT_TRUE(env.runUntil([&] { return sent->deliveryState == sdk::ChatDeliveryState::Delivered; }, 10));

  ASSERT_TRUE(s.openTab(1));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "对话列表"));
  ASSERT_TRUE(s.waitFor("text", "新用户"));
  EXPECT_TRUE(s.waitFor("text", "周末一起去试驾吗"));
  EXPECT_TRUE(s.onScreen("text", "1").is_object());  // the unread badge
  EXPECT_TRUE(s.screenshot("conversation-list"));

  ASSERT_TRUE(s.tap("text", "周末一起去试驾吗"));
  s.settle();
  // The chat screen, titled with the sender's name, without the tab bar.
  Json title = s.onScreen("text", "新用户");
  ASSERT_TRUE(title.is_object());
  EXPECT_LT(title["frame"][1].get<double>(), 64);
  EXPECT_TRUE(s.screenshot("conversation-chat"));

  peer.reset();
  env.runUntilIdle();
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

}  // namespace
