#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/crypto/Md5.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The chat server every session of this binary shares (tests/tools/Session.cpp starts it
// in a folder named after the process).
int conversationWalkChatPort() {
  std::ifstream ports(std::filesystem::temp_directory_path() / ("velotrix-e2e-chat-" + std::to_string(::getpid())) /
                      "ports");
  int port = 0;
  ports >> port;
  return port;
}

// The chat password the sandbox gave a fixture account: the login digest in upper case.
std::string conversationWalkChatPassword(const std::string& password) {
  std::string digest = crypto::md5Hex(password);
  for (char& c : digest) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return digest;
}

void conversationWalkSettle(Session& s, double seconds) {
  EXPECT_EQ(s.value({{"command", "idle"}}), true);
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", seconds}}), true);
}

void conversationWalkType(Session& s, const std::string& placeholder, const std::string& text) {
  Json field = s.value({{"command", "find"}, {"using", "text"}, {"value", placeholder}});
  ASSERT_TRUE(field.is_object()) << placeholder;
  EXPECT_EQ(s.value({{"command", "type"}, {"element", field["element"]}, {"text", text}}), true);
}

// The test owner (chat user "vrq9001") logs in through the message tab's gate, which
// signs the app in to the local chat server; "新用户" (vrq9002) then writes to them from a
// second chat client in this process. The conversation list on the message tab's first
// page shows the row by the sender's nickname from the message's extension, with the
// text and an unread badge; a tap opens the chat screen titled with that name.
TEST(ConversationWalkTest, AMessageFromAnotherUserIsListedAndOpensTheChat) {
  Session s(Json{{"isFirst", "isFirst"}, {"isChoiceNeed", "3"}});
  ASSERT_TRUE(s.ready());
  conversationWalkSettle(s, 1);
  s.closeAdIfShown();
  ASSERT_TRUE(s.openTab(1));  // logged out: the login screen
  conversationWalkSettle(s, 1);
  ASSERT_TRUE(s.waitFor("id", "loginBt"));
  conversationWalkType(s, "手机号码/邮箱", "13800000001");
  conversationWalkType(s, "密码", "123456");
  ASSERT_TRUE(s.tap("id", "loginBt"));
  EXPECT_EQ(s.value({{"command", "idle"}}), true);
  ASSERT_TRUE(s.waitFor("text", "附近经销商"));  // the main screen after the chat sign-in

  // Another user writes, as their phone would.
  base::test::TaskEnvironment env;
  sdk::XmppServerConfig config;
  config.port = conversationWalkChatPort();
  ASSERT_GT(config.port, 0);
  auto peer = sdk::ChatClient::create(sdk::createXmppBackend(config), s.dir() / "peer-account.json");
  bool signedIn = false;
  peer->signIn("vrq9002", conversationWalkChatPassword("123456"),
               [&](const base::Result<sdk::AccountInfo>& result) { signedIn = result.ok(); });
  ASSERT_TRUE(env.runUntil([&] { return signedIn; }, 10));
  auto ext = base::Value::dictionary({{"username", "13800000002"}, {"nickname", "新用户"}, {"avator", ""}});
  auto sent = peer->postMessage(
      sdk::ChatMessage::create("vrq9001", sdk::ChatKind::Single, {sdk::ChatBody::textBody("周末一起去试驾吗")}, ext));
  ASSERT_TRUE(env.runUntil([&] { return sent->deliveryState == sdk::ChatDeliveryState::Delivered; }, 10));

  ASSERT_TRUE(s.openTab(1));
  conversationWalkSettle(s, 1);
  ASSERT_TRUE(s.waitFor("text", "对话列表"));
  ASSERT_TRUE(s.waitFor("text", "新用户"));
  EXPECT_TRUE(s.waitFor("text", "周末一起去试驾吗"));
  EXPECT_TRUE(s.onScreen("text", "1").is_object());  // the unread badge
  EXPECT_TRUE(s.screenshot("conversation-list"));

  ASSERT_TRUE(s.tap("text", "周末一起去试驾吗"));
  conversationWalkSettle(s, 1);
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
