#pragma once

#include "Platform/sdk/CallClient.hpp"
#include "Platform/sdk/ChatClientObserver.hpp"

#include <memory>
#include <string>
#include <vector>

class ChatViewController;

namespace sdk {
class ChatConversation;
}  // namespace sdk

/// What the chat service tells the open chat screen, and the chat room the screen is in.
/// Messages of its conversation join the rows (acknowledged and marked read while shown),
/// sending and receipt states reach their rows, offline batches reload the list, group
/// and room changes retitle or close the screen, a call stops the voice playing. A room
/// is joined when the screen loads and left when it goes. Main thread only.
class ChatServiceEvents : public sdk::ChatClientObserver,
                          public sdk::CallClientObserver,
                          public std::enable_shared_from_this<ChatServiceEvents> {
 public:
  // A join answered with this counts as joined.
  static constexpr int kJoinedAlreadyCode = 1044;

  static std::shared_ptr<ChatServiceEvents> create(std::weak_ptr<ChatViewController> screen);
  ~ChatServiceEvents() override;

  // Listens to the chat and call clients. Once, when the view loads.
  void install();
  bool isKicked() const { return isKicked_; }
  void joinChatroom(const std::string& chatroomId);
  // Remembers the room among the ones this account joined once (user defaults).
  void saveChatroom(const sdk::ChatRoom& chatroom);
  // Leaves the conversation's room, when it is one and we were not put out of it.
  void leaveRoom(const sdk::ChatConversation& conversation);

  void onMessage(const std::shared_ptr<sdk::ChatMessage>& message) override;
  void onCommandMessage(const std::shared_ptr<sdk::ChatMessage>& message) override;
  void onMessageSent(const std::shared_ptr<sdk::ChatMessage>& message, const base::Status& status) override;
  void onReadAck(const sdk::ChatReceipt& receipt) override;
  void onDeliveryAck(const std::string& messageId, const std::string& peer, const base::Status& status) override;
  void onAttachmentState(const std::shared_ptr<sdk::ChatMessage>& message, const base::Status& status) override;
  void onOfflineMessages(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) override;
  void onOfflineMessagesFinished(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) override;
  void onGroupLeft(const sdk::ChatGroup& group, int reason, const base::Status& status) override;
  void onGroupUpdated(const sdk::ChatGroup& group, const base::Status& status) override;
  void onLoggedInElsewhere() override;
  void onAccountRemoved() override;
  void onRoomMemberJoined(const sdk::ChatRoom& room, const std::string& username) override;
  void onRoomMemberLeft(const sdk::ChatRoom& room, const std::string& username) override;
  void onKickedFromRoom(const sdk::ChatRoom& room, int reason) override;
  void onCallStatusChanged(const sdk::CallSession& session, int reason, const base::Status& status) override;

 private:
  explicit ChatServiceEvents(std::weak_ptr<ChatViewController> screen) : screen_(std::move(screen)) {}
  // The screen when the message belongs to its conversation, else null.
  std::shared_ptr<ChatViewController> screenOf(const sdk::ChatMessage& message) const;
  // A hint raised above the tool bar.
  void raisedHint(const std::string& hint);

  std::weak_ptr<ChatViewController> screen_;
  std::shared_ptr<sdk::CallClient> callClient_;
  bool isKicked_ = false;
};
