#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <memory>
#include <string>
#include <vector>

namespace sdk {

/// What the chat client tells its observers, always on the main thread and never
/// inside the call that caused it. Every event has an empty default, so an observer
/// answers only what it needs.
class ChatClientObserver {
 public:
  virtual ~ChatClientObserver() = default;

  // The same account signed in on another device; this client is signed out.
  virtual void onLoggedInElsewhere() {}
  // The server deleted the account; this client is signed out and forgets it.
  virtual void onAccountRemoved() {}
  virtual void onConnectionChanged(ConnectionState /*state*/) {}
  // Automatic login of the account kept from the last run: starting, then finished;
  // a failure is in `status` (a kChatError... code).
  virtual void onAutoLoginStarting(const AccountInfo& /*account*/, const base::Status& /*status*/) {}
  virtual void onAutoLoginFinished(const AccountInfo& /*account*/, const base::Status& /*status*/) {}
  // The push device token was bound to the signed-in account, or failed to be.
  virtual void onDeviceTokenBound(const base::Status& /*status*/) {}
  virtual void onRemoteNotification(const base::Value& /*payload*/) {}

  // A message arrived (stored already, counted unread).
  virtual void onMessage(const std::shared_ptr<ChatMessage>& /*message*/) {}
  // A command message arrived (not stored).
  virtual void onCommandMessage(const std::shared_ptr<ChatMessage>& /*message*/) {}
  // The server took a posted message (delivery state 2) or it failed (3, with the error).
  virtual void onMessageSent(const std::shared_ptr<ChatMessage>& /*message*/, const base::Status& /*status*/) {}
  virtual void onReadAck(const ChatReceipt& /*receipt*/) {}
  // The peer's device got the message, or the server could not hand it over (error).
  virtual void onDeliveryAck(const std::string& /*messageId*/, const std::string& /*peer*/,
                             const base::Status& /*status*/) {}
  // A fetch of a thumbnail or an attachment ended (the body's states tell which).
  virtual void onAttachmentState(const std::shared_ptr<ChatMessage>& /*message*/, const base::Status& /*status*/) {}
  virtual void onAttachmentProgress(const std::shared_ptr<ChatMessage>& /*message*/, double /*progress*/) {}
  // The batch kept by the server while signed out: starting, the messages, finished.
  virtual void onOfflineMessagesStarting() {}
  virtual void onOfflineMessages(const std::vector<std::shared_ptr<ChatMessage>>& /*messages*/) {}
  virtual void onOfflineMessagesFinished(const std::vector<std::shared_ptr<ChatMessage>>& /*messages*/) {}
  // The unread count of some conversation changed.
  virtual void onUnreadCountChanged() {}

  virtual void onGroupListUpdated(const std::vector<ChatGroup>& /*groups*/) {}
  // reason 1: removed by the owner; 2: the group was disbanded; 0: left by ourselves.
  virtual void onGroupLeft(const ChatGroup& /*group*/, int /*reason*/, const base::Status& /*status*/) {}
  virtual void onGroupUpdated(const ChatGroup& /*group*/, const base::Status& /*status*/) {}
  virtual void onJoinApplication(const std::string& /*groupId*/, const std::string& /*groupName*/,
                                 const std::string& /*applicant*/, const std::string& /*reason*/,
                                 const base::Status& /*status*/) {}
  virtual void onJoinRefused(const std::string& /*sender*/, const std::string& /*groupName*/,
                             const std::string& /*reason*/, const base::Status& /*status*/) {}
  virtual void onInvitationAccepted(const ChatGroup& /*group*/, const base::Status& /*status*/) {}
  virtual void onRoomMemberJoined(const ChatRoom& /*room*/, const std::string& /*username*/) {}
  virtual void onRoomMemberLeft(const ChatRoom& /*room*/, const std::string& /*username*/) {}
  virtual void onKickedFromRoom(const ChatRoom& /*room*/, int /*reason*/) {}

  virtual void onBuddyRequest(const std::string& /*username*/, const std::string& /*message*/) {}
  virtual void onBuddyAccepted(const std::string& /*username*/) {}
  // A friend request or an answer kept until the server had it is over: the server has it
  // (ok), or refused it for good (its error). Told once for each, after the completions
  // given with it, also for one taken in an earlier run (whose completion went with that
  // run), while its account is still the one signed in.
  virtual void onActionDone(const ChatAction& /*action*/, const base::Status& /*status*/) {}
};

}  // namespace sdk
