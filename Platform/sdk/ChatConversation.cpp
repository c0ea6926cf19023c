/*
 * Caches the unread count and the newest message of one peer, so that reading them needs no store
 * access. The marking and deleting calls change the store first and then have refresh() read the
 * result back. reload() compares the store's version with the one last read and skips the read
 * when they agree, while noteInserted() carries the cache over one insert without reading. The
 * mutex guards only the cached values; refresh() reads the store and runs the callback outside it.
 */
#include "Platform/sdk/ChatConversation.hpp"

#include "Platform/sdk/ChatStore.hpp"

namespace sdk {

std::shared_ptr<ChatConversation> ChatConversation::create(std::string peer, ChatKind kind,
                                                           std::weak_ptr<ChatStore> store,
                                                           std::function<void()> unreadChanged, base::Value extras) {
  std::shared_ptr<ChatConversation> conversation(
      new ChatConversation(std::move(peer), kind, std::move(store), std::move(unreadChanged), std::move(extras)));
  // The first read is silent: from the initial count of 0, stored unread messages would otherwise
  // pass for a change.
  conversation->refresh(/*tell=*/false);
  return conversation;
}

std::shared_ptr<ChatMessage> ChatConversation::latestMessage() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

int ChatConversation::unreadMessagesCount() const {
  std::lock_guard lock(mutex_);
  return unread_;
}

base::Value ChatConversation::extras() const {
  std::lock_guard lock(mutex_);
  return extras_;
}

void ChatConversation::setExtras(base::Value extras) {
  {
    std::lock_guard lock(mutex_);
    extras_ = extras;
  }
  // Written after the lock is released, so readers do not wait for the store. Once the store is
  // gone, the extras live only in this object.
  if (auto store = store_.lock()) { store->saveConversation({peer_, kind_, std::move(extras)}); }
}

bool ChatConversation::markAllRead() {
  auto store = store_.lock();
  if (!store || !store->markAllRead(peer_)) { return false; }
  refresh(/*tell=*/true);
  return true;
}

bool ChatConversation::markMessageRead(const std::string& messageId, const std::string& sender, bool read,
                                       const std::string& occupant) {
  auto store = store_.lock();
  if (!store || !store->markRead({messageId, sender, peer_, occupant}, read)) { return false; }
  refresh(/*tell=*/true);
  return true;
}

bool ChatConversation::deleteMessage(const std::string& messageId, const std::string& sender,
                                     const std::string& occupant) {
  auto store = store_.lock();
  if (!store) { return false; }
  const ChatMessageKey key{messageId, sender, peer_, occupant};
  // Read before the deletion, because afterwards the store can no longer say whether the message
  // was unread.
  auto message = store->message(key);
  if (!message || !store->deleteMessage(key)) { return false; }
  refresh(/*tell=*/!message->isRead);
  return true;
}

bool ChatConversation::deleteAllMessages() {
  auto store = store_.lock();
  if (!store) { return false; }
  // Taken before the deletion: it decides whether refresh() may report a change.
  bool hadUnread = unreadMessagesCount() > 0;
  bool changed = store->deleteAllMessages(peer_);
  refresh(/*tell=*/hadUnread);
  return changed;
}

std::vector<std::shared_ptr<ChatMessage>> ChatConversation::loadMessages(int count, std::int64_t beforeMs) const {
  auto store = store_.lock();
  return store ? store->loadMessages(peer_, count, beforeMs) : std::vector<std::shared_ptr<ChatMessage>>{};
}

std::vector<std::shared_ptr<ChatMessage>> ChatConversation::loadMessagesBefore(int count,
                                                                               const ChatMessage& message) const {
  auto store = store_.lock();
  return store ? store->loadMessagesBefore({message.messageId, message.from, peer_, message.occupantId}, count,
                                           message.timestamp)
               : std::vector<std::shared_ptr<ChatMessage>>{};
}

void ChatConversation::reload() {
  if (auto store = store_.lock()) {
    const std::uint64_t version = store->messagesVersion(peer_);
    // With readAt_ 7 and a store version of 7 nothing is read. After setLatestMessage() readAt_ is
    // kUnread, so the same version leads to a read.
    std::lock_guard lock(mutex_);
    if (readAt_ != kUnread && readAt_ == version) { return; }
  }
  refresh(/*tell=*/false);
}

void ChatConversation::setLatestMessage(std::shared_ptr<ChatMessage> message) {
  std::lock_guard lock(mutex_);
  readAt_ = kUnread;
  // A null message clears the latest. The same message replaces its own object even when its time
  // is now older.
  if (!latest_ || !message || message->timestamp >= latestTime_ || message->key() == latest_->key()) {
    latestTime_ = message ? message->timestamp : 0;
    latest_ = std::move(message);
  }
}

void ChatConversation::noteInserted(std::shared_ptr<ChatMessage> message, std::uint64_t before, std::uint64_t after) {
  if (!message) { return; }
  std::lock_guard lock(mutex_);
  if (readAt_ != kUnread && readAt_ == after) {
    // Read since the write: counted already; the live object stands for the stored copy.
    if (latest_ && latest_->key() == message->key()) { latest_ = std::move(message); }
    return;
  }
  // A new row is the last of the conversation (the store numbers rows in the order they
  // come): the newest unless an older time.
  readAt_ = readAt_ != kUnread && readAt_ == before && before != after ? after : kUnread;
  if (!message->isRead) { ++unread_; }
  if (!latest_ || message->timestamp >= latestTime_) {
    latestTime_ = message->timestamp;
    latest_ = std::move(message);
  }
}

void ChatConversation::refresh(bool tell) {
  auto store = store_.lock();
  if (!store) { return; }
  // The version with what was read under it, so a write of the client's own between the
  // two is never counted twice (see noteInserted).
  auto read = store->conversationState(peer_);
  int before = 0;
  {
    std::lock_guard lock(mutex_);
    before = unread_;
    unread_ = read.unread;
    readAt_ = read.version;
    // The live object the app already holds stays the latest when it is the same message.
    if (!read.latest || !latest_ || latest_->key() != read.latest->key()) { latest_ = read.latest; }
    latestTime_ = read.latest ? read.latest->timestamp : 0;
  }
  // Called with the lock released, so the callback may ask for unreadMessagesCount(), which takes
  // the same non-recursive mutex.
  if (tell && before != read.unread && unreadChanged_) { unreadChanged_(); }
}

}  // namespace sdk
