#pragma once

#include "AppCore/AppDelegate.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Application.hpp"
#include "tests/Platform/base/TempHome.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace chat::test {

/// Hears the messages a client receives.
class ReceivedMessages : public sdk::ChatClientObserver {
 public:
  void onMessage(const std::shared_ptr<sdk::ChatMessage>& message) override { messages.push_back(message); }
  std::vector<std::shared_ptr<sdk::ChatMessage>> messages;
};

/// The app signed in to an in-process chat server as "hx13800000001" (its chat client is
/// the application delegate's), and a peer device "hx13800000004" on the same server.
class ChatModelTest : public testing::Test {
 protected:
  static constexpr const char* kMe = "hx13800000001";
  static constexpr const char* kPeer = "hx13800000004";

  ChatModelTest() {
    hub_->addAccount(kMe, "pw1");
    hub_->addAccount(kPeer, "pw4");
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    ui::Application::sharedApplication()->setDelegate(appDelegate_);
    peerService_ = sdk::ChatService::create(hub_->connect(), home_.dir() / "peer");
    signIn(*me(), kMe, "pw1");
    signIn(*peer(), kPeer, "pw4");
    peer()->addObserver(peerHeard_);
    me()->addObserver(iHeard_);
  }

  const std::shared_ptr<sdk::ChatClient>& me() const { return appDelegate_->chatService()->client(); }
  const std::shared_ptr<sdk::ChatClient>& peer() const { return peerService_->client(); }

  void signIn(sdk::ChatClient& client, const std::string& name, const std::string& password) {
    bool done = false;
    client.signIn(name, password, [&](const base::Result<sdk::AccountInfo>& result) {
      EXPECT_TRUE(result.ok());
      done = true;
    });
    env_.runUntilIdle();
    ASSERT_TRUE(done);
  }

  // The peer sends `message` to the app; answers the app's copy as it arrived.
  std::shared_ptr<sdk::ChatMessage> receiveFromPeer(std::shared_ptr<sdk::ChatMessage> message) {
    const size_t before = iHeard_->messages.size();
    peer()->postMessage(message);
    env_.runUntilIdle();
    if (iHeard_->messages.size() != before + 1) { return nullptr; }
    return iHeard_->messages.back();
  }

  // The app's stored copy of a message, read afresh from its chat store.
  std::shared_ptr<sdk::ChatMessage> storedCopy(const sdk::ChatMessage& message) const {
    auto conversation = me()->openConversation(message.conversationId, message.kind, /*create=*/false);
    if (!conversation) { return nullptr; }
    for (const auto& stored : conversation->loadMessages(100, message.timestamp + 1)) {
      if (stored->messageId == message.messageId) { return stored; }
    }
    return nullptr;
  }

  base::test::TaskEnvironment env_;
  base::test::TempHome home_;
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<AppDelegate> appDelegate_ = AppDelegate::create();
  std::shared_ptr<sdk::ChatService> peerService_;
  std::shared_ptr<ReceivedMessages> iHeard_ = std::make_shared<ReceivedMessages>();
  std::shared_ptr<ReceivedMessages> peerHeard_ = std::make_shared<ReceivedMessages>();
};

}  // namespace chat::test
