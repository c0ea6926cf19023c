#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/store/Statement.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sdk {

/// One signed-in user's chat data in one SQLite file: conversations with their extras,
/// messages with their bodies, ext and states, the ids of deleted messages (so a message
/// the server hands out again stays deleted), known groups and contacts. Attachment files
/// live in the folder beside it. Every call is safe from any thread (one lock around the
/// connection); a page of messages reads one page through the (conversation, time) index.
///
/// Writes made on the main thread share one transaction, committed by a task posted behind
/// the turn's work, and behind whatever more work is due on the main thread by then (for at
/// most kBatchTime): a burst of incoming messages, sends and acknowledgements costs one
/// commit, not one each. Reads see what is not committed yet; writes from other threads
/// join an open batch or commit on their own; destroying the store commits what is open.
/// The write-ahead log is checkpointed on a worker, never inside a commit. Files of an
/// earlier version are brought to this one as they open.
class ChatStore : public std::enable_shared_from_this<ChatStore> {
 public:
  struct ConversationRow {
    std::string peer;
    ChatKind kind = ChatKind::Single;
    base::Value extras;  // missing when none
  };
  // What one write did to a version it may move (messagesVersion of its peer, or
  // conversationsVersion), read under the write's lock: the version just before it and just
  // after it (the same when it changed nothing counted there), and whether a statement
  // failed (the open batch, with writes made before, may have been rolled back). A copy
  // that stood at `before` and took the same change stands at `after`.
  struct Step {
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    bool failed = false;
    // insertMessage: the id the message was kept under where its own was another's (two
    // alike the server kept without ids, of one stamp); empty otherwise.
    std::string keptAs = {};
  };
  // A conversation's unread count and newest message (null when none), and the
  // messagesVersion they are as of: read together, with no write between.
  struct ConversationState {
    std::uint64_t version = 0;
    int unread = 0;
    std::shared_ptr<ChatMessage> latest;
  };

  // Opens or creates `dir`/chat.sqlite; attachments go to `dir`/files. `owner`: the user
  // whose store it is (the person's own rows are never another member's earlier ones).
  static base::Result<std::shared_ptr<ChatStore>> open(const std::filesystem::path& dir, std::string owner = {});
  ~ChatStore();
  ChatStore(const ChatStore&) = delete;
  ChatStore& operator=(const ChatStore&) = delete;

  const std::filesystem::path& filesDir() const { return filesDir_; }

  // Inserts, or replaces the stored copy of the same key. A deleted one is not stored
  // again: false then.
  bool saveMessage(const ChatMessage& message);
  // Stores a message not seen before, as the last row of its conversation; false for one
  // already stored or deleted here. `step`: the write's step of its peer's messagesVersion.
  bool insertMessage(const ChatMessage& message, Step* step = nullptr);
  // By-key calls find the one message of that id from that sender (and occupant) in that
  // conversation.
  bool hasMessage(const ChatMessageKey& key);
  bool wasDeleted(const ChatMessageKey& key);
  // The account a message kept in the room `peer` named for `occupant`, an occupant id the
  // room wrote: it names that account for good (the room writes one per account), also once
  // the member has left and nothing else tells. None when no such message was kept.
  std::optional<std::string> occupantAccount(const std::string& peer, const std::string& occupant);
  std::shared_ptr<ChatMessage> message(const ChatMessageKey& key);
  // The newest `count` messages of the conversation older than `beforeMs` (all when
  // beforeMs <= 0), oldest first; same-time messages in the order they were stored.
  std::vector<std::shared_ptr<ChatMessage>> loadMessages(const std::string& peer, int count, std::int64_t beforeMs);
  // The newest `count` messages of `before.peer` listed before the stored message `before`
  // (by time, then by arrival, as loadMessages lists them), oldest first: the page before
  // one already shown, also among messages of the same time. When that message is gone,
  // those older than `beforeMs`.
  std::vector<std::shared_ptr<ChatMessage>> loadMessagesBefore(const ChatMessageKey& before, int count,
                                                               std::int64_t beforeMs);
  std::shared_ptr<ChatMessage> latestMessage(const std::string& peer);
  // What `sender` posted that has not left yet (pending or delivering), in the order it
  // was stored; each row is first set to pending, which it stays until it is sent again,
  // so nothing keeps a "delivering" that no send of this process will end.
  std::vector<std::shared_ptr<ChatMessage>> takeUnsent(const std::string& sender);
  int unreadCount(const std::string& peer);
  ConversationState conversationState(const std::string& peer);
  // Moves on with every write that may change `peer`'s unread count or which of its
  // messages is the latest (a failed one, which may have rolled the batch back, moves every
  // peer's): equal values, the same count and latest message.
  // Delivery states, acknowledgements, exts, conversation rows, groups, contacts and
  // actions leave it.
  std::uint64_t messagesVersion(const std::string& peer);
  // Answers whether anything changed.
  bool markRead(const ChatMessageKey& key, bool read);
  bool markAllRead(const std::string& peer);
  // The peer's acknowledgements, written in place (no read of the message): delivered
  // marks it acknowledged, not delivered marks it failed. Whether a stored message sent by
  // `sender` (to `receiver`, for the delivery one) was there to mark: an ack for another
  // is forged or stale.
  bool markDeliveryAcked(const std::string& messageId, bool delivered, const std::string& sender,
                         const std::string& receiver);
  // The server's answer to a send, written in place: only the delivery state changes.
  bool setDeliveryState(const ChatMessageKey& key, ChatDeliveryState state);
  // `reader`'s read marker, written in place: it counts only for a 1:1 message `sender`
  // sent to `reader` (a group's or a room's is never marked by one). Whether there was
  // such a message to mark.
  bool markReadAcked(const std::string& messageId, const std::string& sender, const std::string& reader);
  // The account told the sender of that received message that it read it.
  bool markReadAckSent(const ChatMessageKey& key);
  bool updateExt(const ChatMessageKey& key, const base::Value& ext);
  bool deleteMessage(const ChatMessageKey& key);
  bool deleteAllMessages(const std::string& peer);

  // Runs `task` (on this thread or the committing one) once what has been written so far
  // is committed, or lost: at once when nothing waits for a commit.
  void afterCommit(std::function<void()> task);
  // How many open batches an error rolled back (a full disk, an I/O error): their writes
  // are gone, though each answered as done. A change of several writes reads it before the
  // first of them: the same count when an afterCommit task registered after the last runs,
  // and they are all on disk. (Read after a write, it already counts a rollback that write
  // caused, of rows written before it in the batch.)
  std::uint64_t batchesLost();
  // How many statements failed, each a write lost (its batch may be lost with it).
  std::uint64_t writesFailed();

  // Moves on with every change of the conversation rows (and with every failed write): equal
  // values, the same rows in the same order. `step` below: the write's step of it.
  std::uint64_t conversationsVersion();
  // Replaces the peer's row; a peer not stored yet becomes the last row. Whether it was written.
  bool saveConversation(const ConversationRow& row, Step* step = nullptr);
  // In the order stored; `version`: the conversationsVersion they are as of.
  std::vector<ConversationRow> conversations(std::uint64_t* version = nullptr);
  void removeConversation(const std::string& peer, bool deleteMessages, Step* step = nullptr);

  // The server begins handing out what it kept for the account (offline storage), and has
  // handed it all. A one-to-one message without an id (kept live under an id of ours, or from
  // such a hand-out) may come again, until the server counts it: a connection that ends first
  // leaves it to the next hand-out, stamped as handed before. That copy, and the same copy
  // later, is the one kept. What was kept before a hand-out and came not in it was counted.
  void handOutBegins();
  void handOutEnded();

  // Friend requests and answers waiting for the server (kept as posted messages are),
  // oldest first, by their row number. addAction answers the new row's number, one never
  // handed out before by this store (also when the batch of an earlier one was lost), or the
  // error that kept it from being written.
  base::Result<std::int64_t> addAction(const ChatAction& action);
  void removeAction(std::int64_t row);
  std::vector<std::pair<std::int64_t, ChatAction>> actions();

  // Where each group picks up again: the point of the newest of its messages stored or met
  // again here (written with it, see ChatMessage::roomPoint), or one saved at its entry. A
  // group among `groups` without one: the time of its newest message not from `ownUser`.
  std::map<std::string, GroupResumePoint> groupResumePoints(const std::string& ownUser,
                                                            const std::vector<std::string>& groups);
  void saveGroupResumePoint(const std::string& room, const GroupResumePoint& point);

  void saveGroups(const std::vector<ChatGroup>& groups);
  std::vector<ChatGroup> groups();
  void saveContacts(const std::vector<ChatBuddy>& contacts);
  std::vector<ChatBuddy> contacts();

 private:
  ChatStore() = default;
  // The file's schema version (PRAGMA user_version); whether it holds version 1's table.
  int version();
  // Whether `sql`, a query of the file's own make-up, returns a row.
  bool returnsARow(const char* sql);
  bool hasVersion1Messages();
  // Whether its messages are keyed by id alone (version 2).
  bool hasMessagesKeyedById();
  // A file of version 3 or 4, which kept no occupant ids.
  bool hasMessagesWithoutOccupants();
  // A file of version 5, which kept them but keyed a message without one.
  bool hasMessagesKeyedWithoutOccupants();
  bool writeMessage(const ChatMessage& message, bool replace, Step* step);
  // Under mutex_: writes the row of `message` under `id` (see writeMessage), and what it tells.
  bool insertLocked(const ChatMessage& message, const std::string& id, bool replace);
  // Under mutex_: whether `message`, a room's copy under its occupant's room address, is a row
  // (or deletion) kept before occupant ids of an account, which the room hands out again.
  bool earlierRowLocked(const ChatMessage& message);
  // Under mutex_: whether `message`, one-to-one without an id and kept by the server, is a
  // copy of one kept here (live, or from an earlier hand-out) that the server had not counted.
  bool uncountedCopyLocked(const ChatMessage& message);
  // Under mutex_: the id to keep `message` (new words of that kind) under: its own, or with a
  // number where that is another's.
  std::string freeIdLocked(const ChatMessage& message);
  static constexpr int kFreeIdTries = 100;
  // Under mutex_: what the public calls of the same name answer.
  std::uint64_t messagesVersionLocked(const std::string& peer) const;
  int unreadCountLocked(const std::string& peer);
  // `before`: the anchor (its peer is the conversation read); no id: none.
  std::vector<std::shared_ptr<ChatMessage>> loadMessagesLocked(const ChatMessageKey& before, int count,
                                                               std::int64_t beforeMs);
  // Under mutex_: opens the turn's transaction when on the main thread; whether one is
  // open (statements that group themselves then run inside it).
  bool joinBatch();
  // The batch's commit, behind the main thread's work due now.
  void postCommit(std::uint64_t writesBefore, bool yielded);
  void commitBatch();
  struct ResetRead {
    void operator()(store::Statement* statement) const { statement->reset(); }
  };
  using Read = std::unique_ptr<store::Statement, ResetRead>;
  // Under mutex_: the query `sql`, prepared on its first read and kept (preparing costs more
  // than a read by an index); the handle resets it when it goes. Null when it does not prepare.
  Read read(const std::string& sql);
  // Which version a statement moves when it changed rows: kMessages moves messagesVersion,
  // of `peer` when given (null: every peer's). A failed statement moves all of them; it
  // leaves failed_ set until the next statement.
  enum class Moves { kNothing, kMessages, kConversations };
  bool exec(const char* sql, const std::vector<std::pair<base::Value, bool>>& values = {},
            Moves moves = Moves::kMessages, const std::string* peer = nullptr);
  // Rewrites a small table whole (`clear`, then `insert` per row), in the open batch or in
  // a transaction of its own.
  void replaceRows(const char* clear, const char* insert,
                   const std::vector<std::vector<std::pair<base::Value, bool>>>& rows);
  // Under mutex_: moves the room's point, in the open batch.
  void writeResumePointLocked(const std::string& room, const GroupResumePoint& point);
  // After each commit: queues a checkpoint on a worker once the log holds enough pages.
  static int walCommitted(void* context, sqlite3* db, const char* name, int pages);
  static constexpr int kCheckpointPages = 1000;
  static constexpr std::chrono::milliseconds kBatchTime{20};

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;  // exec's prepared writes, by their text
  std::map<std::string, store::Statement> reads_;    // read's prepared queries, by their text
  std::filesystem::path filesDir_;
  std::filesystem::path path_;
  std::string owner_;
  std::shared_ptr<std::atomic<bool>> checkpointQueued_ = std::make_shared<std::atomic<bool>>(false);
  bool batchOpen_ = false;                                       // under mutex_
  bool commitPosted_ = false;                                    // under mutex_
  std::chrono::steady_clock::time_point batchOpenedAt_;          // under mutex_
  std::uint64_t writes_ = 0;                                     // under mutex_
  std::vector<std::function<void()>> afterCommit_;               // under mutex_
  std::uint64_t versions_ = 0;                                   // under mutex_: the last handed out
  std::uint64_t everyPeerAt_ = 0;                                // under mutex_
  std::uint64_t conversationsAt_ = 0;                            // under mutex_
  bool failed_ = false;                                          // under mutex_: by the last statement
  std::uint64_t batchesLost_ = 0;                                // under mutex_
  std::uint64_t writesFailed_ = 0;                               // under mutex_
  std::int64_t lastActionRow_ = 0;                               // under mutex_: the last handed out
  std::unordered_map<std::string, std::uint64_t> peerVersions_;  // under mutex_
  std::set<std::string> resumeInBatch_;                          // under mutex_: rooms whose point the open batch moved
  std::set<std::string> resumeHeld_;                             // under mutex_: rooms whose point stays for this run
  // Under mutex_: the number of the server's hand-out under way (inHandOut_) or of the last one
  // (a copy that comes outside one takes the next), growing across runs.
  std::int64_t handOut_ = 0;
  bool inHandOut_ = false;
};

}  // namespace sdk
