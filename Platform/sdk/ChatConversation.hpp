#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdk {

class ChatStore;

/// The messages exchanged with one peer (a user, a group or a room) as the local chat
/// store keeps them. Shared by the client and the screens listing it. Every call is safe
/// from any thread (the chat screen loads and marks on its own queue); changes of the
/// unread count reach the client's observers on the main thread.
class ChatConversation {
 public:
  // A conversation over `store`; `unreadChanged` runs (on any thread) after a call here
  // changed the unread count. Without a store it holds nothing. `extras`: as the store
  // keeps them (not written again).
  static std::shared_ptr<ChatConversation> create(std::string peer, ChatKind kind, std::weak_ptr<ChatStore> store = {},
                                                  std::function<void()> unreadChanged = {}, base::Value extras = {});

  const std::string& peer() const { return peer_; }
  ChatKind kind() const { return kind_; }
  // The newest stored message; null when there is none.
  std::shared_ptr<ChatMessage> latestMessage() const;
  int unreadMessagesCount() const;
  // The app's extras (group subject and public flag), kept in the store; missing when none.
  base::Value extras() const;
  void setExtras(base::Value extras);

  // Each answers whether something changed. A message is named by its id, sender and
  // occupant id (ChatMessage::occupantId, empty for most): ids are unique only per sender,
  // and in a room per occupant.
  bool markAllRead();
  bool markMessageRead(const std::string& messageId, const std::string& sender, bool read,
                       const std::string& occupant = {});
  // A deleted message stays deleted, also when the server hands it out again.
  bool deleteMessage(const std::string& messageId, const std::string& sender, const std::string& occupant = {});
  bool deleteAllMessages();
  // The newest `count` messages older than `beforeMs` (every time when beforeMs <= 0),
  // oldest first, sent and received alike. Reads one page from the store.
  std::vector<std::shared_ptr<ChatMessage>> loadMessages(int count, std::int64_t beforeMs) const;
  // The `count` messages listed before `message` (one loaded from here), oldest first:
  // the page of history before it. Reads one page from the store.
  std::vector<std::shared_ptr<ChatMessage>> loadMessagesBefore(int count, const ChatMessage& message) const;

  // From the client: the store may have changed under this conversation. Reads it again
  // unless neither its messages in the store nor this object moved since the last read.
  void reload();
  // Made the latest (unless an older one), without reading the store; the next reload reads it.
  void setLatestMessage(std::shared_ptr<ChatMessage> message);
  // The client stored `message` as a new row here (ChatStore::insertMessage), the write
  // moving the store's messagesVersion of this peer from `before` to `after`: counted when
  // unread and made the latest unless a later one is, without reading the store. That is
  // what the store then holds, so a conversation read as of `before` counts as read as of
  // `after`, and one read as of `after` has it already.
  void noteInserted(std::shared_ptr<ChatMessage> message, std::uint64_t before, std::uint64_t after);

 private:
  ChatConversation(std::string peer, ChatKind kind, std::weak_ptr<ChatStore> store, std::function<void()> unreadChanged,
                   base::Value extras)
      : peer_(std::move(peer)),
        kind_(kind),
        store_(std::move(store)),
        unreadChanged_(std::move(unreadChanged)),
        extras_(std::move(extras)) {}
  // Re-reads the unread count and the newest message; tells the client when the count moved.
  void refresh(bool tell);

  const std::string peer_;
  const ChatKind kind_;
  const std::weak_ptr<ChatStore> store_;
  const std::function<void()> unreadChanged_;
  mutable std::mutex mutex_;
  std::shared_ptr<ChatMessage> latest_;
  std::int64_t latestTime_ = 0;  // latest_'s time in the store (the app may change the object's)
  int unread_ = 0;
  // The store's messagesVersion of this peer when unread_ and latest_ were last read as they stand;
  // kUnread once either was changed without a read.
  static constexpr std::uint64_t kUnread = ~std::uint64_t{0};
  std::uint64_t readAt_ = kUnread;
  base::Value extras_;
};

}  // namespace sdk
