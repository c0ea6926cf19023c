#pragma once

#include <memory>
#include <string>

#include "Platform/sdk/ChatTypes.hpp"

namespace sdk {

/// The messages exchanged with one peer (a user, a group or a room) as the local chat
/// store keeps them. Shared by the client and the screens listing it.
class ChatConversation {
 public:
  static std::shared_ptr<ChatConversation> create(std::string peer, ChatKind kind) {
    return std::shared_ptr<ChatConversation>(new ChatConversation(std::move(peer), kind));
  }
  const std::string& peer() const { return peer_; }
  ChatKind kind() const { return kind_; }
  int unreadMessagesCount() const { return unread_; }

 private:
  ChatConversation(std::string peer, ChatKind kind) : peer_(std::move(peer)), kind_(kind) {}
  std::string peer_;
  ChatKind kind_;
  int unread_ = 0;
};

}  // namespace sdk
