#include "Platform/sdk/ChatStore.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/store/Statement.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace sdk {

namespace {

using ChatStoreBinding = store::Statement::Binding;

ChatStoreBinding chatBind(base::Value value) {
  return {std::move(value), false};
}

// Version 6 of the file. A message row costs its table page and two index entries (by id with
// its sender, conversation and occupant, by time) and, while unread, a third; its sequence is
// the row id, so no sequence table is written beside it (a deleted newest row's number may
// come again: still after every row kept, which is all the order by (ts, seq) needs). An id
// is unique only per sender (and conversation: a room's occupant): simple clients count 1, 2,
// 3. In a room that writes occupant ids, a member is its occupant id, whatever name it went
// by, and two members may go by one nickname one after the other: the occupant is part of
// the key. `occupants` remembers which account each occupant id of a room was seen with.
constexpr int kChatStoreVersion = 6;
constexpr const char* kChatMessagesTable = R"sql(
CREATE TABLE IF NOT EXISTS messages(
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL,
  peer TEXT NOT NULL,
  kind INTEGER NOT NULL,
  sender TEXT NOT NULL,
  receiver TEXT NOT NULL,
  ts INTEGER NOT NULL,
  delivery INTEGER NOT NULL,
  isRead INTEGER NOT NULL,
  readAcked INTEGER NOT NULL,
  deliveryAcked INTEGER NOT NULL,
  groupSender TEXT NOT NULL,
  encrypted INTEGER NOT NULL,
  bodies TEXT NOT NULL,
  ext TEXT,
  occupant TEXT NOT NULL DEFAULT '',
  UNIQUE(id, sender, peer, occupant));
)sql";
constexpr const char* kChatOccupantsTable = R"sql(
CREATE TABLE IF NOT EXISTS occupants(peer TEXT NOT NULL, occupant TEXT NOT NULL, account TEXT NOT NULL,
  PRIMARY KEY(peer, occupant)) WITHOUT ROWID;
)sql";
// Which occupant id's copies were found to be an account's rows kept before occupant ids,
// where no server named the account for it (see earlierRowLocked); and the one-to-one
// messages without ids kept here that the server may hand out again, by what they say and
// the server's first stamp once one came with them (`copy`, the id that makes), and the
// hand-out (see handOut_) that made or last met each (see uncountedCopyLocked).
constexpr const char* kChatCopiesTables = R"sql(
CREATE TABLE IF NOT EXISTS earlierOccupants(peer TEXT NOT NULL, occupant TEXT NOT NULL, account TEXT NOT NULL,
  PRIMARY KEY(peer, occupant)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS uncounted(peer TEXT NOT NULL, sender TEXT NOT NULL, content TEXT NOT NULL,
  id TEXT NOT NULL, copy TEXT NOT NULL DEFAULT '', handOut INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS uncountedBySender ON uncounted(peer, sender);
)sql";
constexpr const char* kChatStoreSchema = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE INDEX IF NOT EXISTS messagesByTime ON messages(peer, ts, seq);
CREATE INDEX IF NOT EXISTS messagesUnreadOnly ON messages(peer) WHERE isRead = 0;
CREATE TABLE IF NOT EXISTS deleted(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  occupant TEXT NOT NULL DEFAULT '', PRIMARY KEY(id, sender, peer, occupant)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS conversations(peer TEXT PRIMARY KEY, kind INTEGER NOT NULL, extras TEXT);
CREATE TABLE IF NOT EXISTS groups(id TEXT PRIMARY KEY, subject TEXT NOT NULL, isPublic INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS contacts(username TEXT PRIMARY KEY, follow INTEGER NOT NULL, pending INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS actions(seq INTEGER PRIMARY KEY, kind INTEGER NOT NULL, groupId TEXT NOT NULL,
  user TEXT NOT NULL, text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS groupResume(room TEXT PRIMARY KEY, archiveId TEXT NOT NULL, ts INTEGER NOT NULL)
  WITHOUT ROWID;
)sql";

// A message without an archive id keeps the id before it: asking after that one brings it again.
constexpr const char* kChatResumeWrite =
    "INSERT INTO groupResume(room, archiveId, ts) VALUES(?, ?, ?) ON CONFLICT(room) DO UPDATE SET "
    "archiveId = CASE WHEN excluded.archiveId != '' THEN excluded.archiveId ELSE archiveId END, ts = excluded.ts";

// A file of version 1 (its messages numbered by AUTOINCREMENT, every row in an unread
// index) becomes version 2 in one transaction: the rows keep their numbers, so the order
// of messages of the same time stays.
constexpr const char* kChatStoreFromVersion1 = R"sql(
BEGIN IMMEDIATE;
ALTER TABLE messages RENAME TO messagesVersion1;
DROP INDEX IF EXISTS messagesByTime;
DROP INDEX IF EXISTS messagesUnread;
CREATE TABLE messages(
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  peer TEXT NOT NULL,
  kind INTEGER NOT NULL,
  sender TEXT NOT NULL,
  receiver TEXT NOT NULL,
  ts INTEGER NOT NULL,
  delivery INTEGER NOT NULL,
  isRead INTEGER NOT NULL,
  readAcked INTEGER NOT NULL,
  deliveryAcked INTEGER NOT NULL,
  groupSender TEXT NOT NULL,
  encrypted INTEGER NOT NULL,
  bodies TEXT NOT NULL,
  ext TEXT);
INSERT INTO messages SELECT seq, id, peer, kind, sender, receiver, ts, delivery, isRead, readAcked, deliveryAcked,
  groupSender, encrypted, bodies, ext FROM messagesVersion1;
DROP TABLE messagesVersion1;
DELETE FROM sqlite_sequence WHERE name IN ('messages', 'messagesVersion1');
COMMIT;
)sql";

// Version 2 keyed messages and deletions by id alone: the rows keep their numbers, and a
// deletion of then (sender and conversation unknown) stays one of that id from anyone.
constexpr const char* kChatStoreFromVersion2 = R"sql(
BEGIN IMMEDIATE;
ALTER TABLE messages RENAME TO messagesVersion2;
DROP INDEX IF EXISTS messagesByTime;
DROP INDEX IF EXISTS messagesUnreadOnly;
CREATE TABLE messages(
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL,
  peer TEXT NOT NULL,
  kind INTEGER NOT NULL,
  sender TEXT NOT NULL,
  receiver TEXT NOT NULL,
  ts INTEGER NOT NULL,
  delivery INTEGER NOT NULL,
  isRead INTEGER NOT NULL,
  readAcked INTEGER NOT NULL,
  deliveryAcked INTEGER NOT NULL,
  groupSender TEXT NOT NULL,
  encrypted INTEGER NOT NULL,
  bodies TEXT NOT NULL,
  ext TEXT,
  UNIQUE(id, sender, peer));
INSERT INTO messages SELECT seq, id, peer, kind, sender, receiver, ts, delivery, isRead, readAcked, deliveryAcked,
  groupSender, encrypted, bodies, ext FROM messagesVersion2;
DROP TABLE messagesVersion2;
ALTER TABLE deleted RENAME TO deletedVersion2;
CREATE TABLE deleted(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  PRIMARY KEY(id, sender, peer)) WITHOUT ROWID;
INSERT INTO deleted SELECT id, '', '' FROM deletedVersion2;
DROP TABLE deletedVersion2;
COMMIT;
)sql";

// The messages table of versions 3 to 5 (keyed without the occupant) becomes this version's:
// the rows keep their numbers, so the order of messages of the same time stays. `occupant`
// is what each row's occupant is read from.
std::string chatMessagesRebuilt(const char* occupant) {
  return std::string(R"sql(
ALTER TABLE messages RENAME TO messagesEarlier;
DROP INDEX IF EXISTS messagesByTime;
DROP INDEX IF EXISTS messagesUnreadOnly;
)sql") + kChatMessagesTable +
         fmt::format(R"sql(
INSERT INTO messages SELECT seq, id, peer, kind, sender, receiver, ts, delivery, isRead, readAcked, deliveryAcked,
  groupSender, encrypted, bodies, ext, {} FROM messagesEarlier;
DROP TABLE messagesEarlier;
)sql",
                     occupant);
}

// Versions 3 and 4 knew no occupant ids: their rows and deletions keep none.
std::string chatStoreFromVersion4() {
  return "BEGIN IMMEDIATE;" + chatMessagesRebuilt("''") + R"sql(
CREATE TABLE IF NOT EXISTS deleted(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  PRIMARY KEY(id, sender, peer)) WITHOUT ROWID;
ALTER TABLE deleted RENAME TO deletedVersion4;
CREATE TABLE deleted(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  occupant TEXT NOT NULL DEFAULT '', PRIMARY KEY(id, sender, peer, occupant)) WITHOUT ROWID;
INSERT INTO deleted(id, sender, peer) SELECT id, sender, peer FROM deletedVersion4;
DROP TABLE deletedVersion4;
COMMIT;
)sql";
}

// Version 5 kept occupant ids but keyed a message without one; the accounts its rows and
// deletions name for an occupant id are remembered from them.
std::string chatStoreFromVersion5() {
  return "BEGIN IMMEDIATE;" + chatMessagesRebuilt("occupant") + kChatOccupantsTable + R"sql(
INSERT OR IGNORE INTO occupants SELECT peer, occupant, sender FROM messages
  WHERE occupant != '' AND instr(sender, '/') = 0 ORDER BY seq;
INSERT OR IGNORE INTO occupants SELECT peer, occupant, sender FROM deleted
  WHERE occupant != '' AND instr(sender, '/') = 0;
COMMIT;
)sql";
}

constexpr const char* kChatMessageColumns =
    "id, peer, kind, sender, receiver, ts, delivery, isRead, readAcked, deliveryAcked, groupSender, encrypted, "
    "bodies, ext, occupant";

std::shared_ptr<ChatMessage> chatMessageFromRow(const store::Statement& row) {
  auto message = std::make_shared<ChatMessage>();
  message->messageId = row.textAt(0);
  message->conversationId = row.textAt(1);
  message->kind = static_cast<ChatKind>(std::clamp<std::int64_t>(row.integerAt(2), 0, 2));
  message->from = row.textAt(3);
  message->to = row.textAt(4);
  message->timestamp = row.integerAt(5);
  message->deliveryState = static_cast<ChatDeliveryState>(std::clamp<std::int64_t>(row.integerAt(6), 0, 3));
  message->isRead = row.integerAt(7) != 0;
  message->isReadAcked = row.integerAt(8) != 0;
  message->isDeliveryAcked = row.integerAt(9) != 0;
  message->groupSenderName = row.textAt(10);
  message->isEncrypted = row.integerAt(11) != 0;
  auto bodies = base::Value::parseJson(row.textAt(12));
  if (bodies.ok()) {
    for (const auto& body : bodies.value().items()) { message->bodies.push_back(ChatBody::fromValue(body)); }
  }
  if (!row.isNullAt(13)) {
    auto ext = base::Value::parseJson(row.textAt(13));
    if (ext.ok()) { message->ext = ext.value(); }
  }
  message->occupantId = row.textAt(14);
  return message;
}

// A message's key, in the order the by-key statements name it: id, sender, peer, occupant.
std::vector<ChatStoreBinding> chatKeyBinding(const ChatMessageKey& key) {
  return {chatBind(key.messageId), chatBind(key.sender), chatBind(key.peer), chatBind(key.occupant)};
}

// What a message says, as its sender wrote it: the same for each copy the server hands out,
// whatever this device did with its files since.
std::string chatWireContent(const std::vector<ChatBody>& bodies) {
  auto list = base::Value::array();
  for (const auto& body : bodies) { list.append(body.toValue(/*forWire=*/true)); }
  return list.toJson();
}

std::string chatWireContent(const ChatMessage& message) {
  return chatWireContent(message.bodies);
}

std::string chatBodiesJson(const std::vector<ChatBody>& bodies) {
  auto list = base::Value::array();
  for (const auto& body : bodies) { list.append(body.toValue(/*forWire=*/false)); }
  return list.toJson();
}

base::Value chatExtColumn(const base::Value& ext) {
  return ext.isMissing() ? base::Value::null() : base::Value(ext.toJson());
}

// A message's ext column: the text it carries for this write when it has one.
base::Value chatExtColumn(const ChatMessage& message) {
  return message.extJson.empty() ? chatExtColumn(message.ext) : base::Value(message.extJson);
}

// Moves the write-ahead log into the database, from a connection of its own, so that a
// commit never waits for it. What is checkpointed is already committed: a checkpoint that
// does not run (the process ends, the store was removed) loses nothing.
void chatStoreCheckpoint(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    // A connection finds the log on its first read; until then it has nothing to move.
    sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
}

// Every row of a query, each made by `make` from the statement.
template <class Row, class Make>
std::vector<Row> chatReadRows(sqlite3* db, const char* sql, Make make) {
  std::vector<Row> out;
  auto statement = store::Statement::prepare(db, sql);
  if (!statement.ok()) { return out; }
  auto& s = statement.value();
  for (;;) {
    auto row = s.step();
    if (!row.ok() || !row.value()) { break; }
    out.push_back(make(s));
  }
  return out;
}

}  // namespace

// Replaces SQLite's automatic checkpoint, which runs inside the commit that crosses the
// threshold, on the main thread, and syncs the disk there: a stall of milliseconds in the
// middle of a chat.
int ChatStore::walCommitted(void* context, sqlite3*, const char*, int pages) {
  auto* self = static_cast<ChatStore*>(context);
  if (pages >= kCheckpointPages && !self->checkpointQueued_->exchange(true)) {
    base::dispatchGlobal([queued = self->checkpointQueued_, path = self->path_] {
      queued->store(false);
      chatStoreCheckpoint(path);
    });
  }
  return SQLITE_OK;
}

base::Result<std::shared_ptr<ChatStore>> ChatStore::open(const std::filesystem::path& dir, std::string owner) {
  auto made = base::Files::createDirectories(dir / "files");
  if (!made.ok()) { return made.error(); }
  std::shared_ptr<ChatStore> chatStore(new ChatStore());
  chatStore->owner_ = std::move(owner);
  chatStore->filesDir_ = dir / "files";
  chatStore->path_ = dir / "chat.sqlite";
  int rc = sqlite3_open_v2(chatStore->path_.c_str(), &chatStore->db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) { return store::databaseError(chatStore->db_, rc, "open chat store"); }
  sqlite3_busy_timeout(chatStore->db_, 2000);
  auto run = [&](const char* sql) -> base::Status {
    char* error = nullptr;
    if (sqlite3_exec(chatStore->db_, sql, nullptr, nullptr, &error) == SQLITE_OK) { return base::Ok{}; }
    std::string text = error ? error : "schema";
    sqlite3_free(error);
    sqlite3_exec(chatStore->db_, "ROLLBACK", nullptr, nullptr, nullptr);  // when one was open
    return base::Error{kChatErrorFile, "chat store: " + text};
  };
  if (chatStore->version() < kChatStoreVersion && chatStore->hasVersion1Messages()) {
    if (auto migrated = run(kChatStoreFromVersion1); !migrated.ok()) { return migrated.error(); }
  }
  const int was = chatStore->version();
  if (was < kChatStoreVersion && chatStore->hasMessagesKeyedById()) {
    if (auto migrated = run(kChatStoreFromVersion2); !migrated.ok()) { return migrated.error(); }
  }
  if (was < kChatStoreVersion && chatStore->hasMessagesWithoutOccupants()) {
    if (auto migrated = run(chatStoreFromVersion4().c_str()); !migrated.ok()) { return migrated.error(); }
  } else if (was < kChatStoreVersion && chatStore->hasMessagesKeyedWithoutOccupants()) {
    if (auto migrated = run(chatStoreFromVersion5().c_str()); !migrated.ok()) { return migrated.error(); }
  }
  const std::string schema =
      std::string(kChatMessagesTable) + kChatOccupantsTable + kChatCopiesTables + kChatStoreSchema;
  if (auto made = run(schema.c_str()); !made.ok()) { return made.error(); }
  if (was < 4) {
    // Earlier versions kept a received group message's room nickname as its group sender,
    // which the screens judge it by: anyone may pick a nickname, another's or the person's
    // own. The account that said it is its sender.
    if (auto fixed = run("UPDATE messages SET groupSender = sender WHERE kind <> 0 AND groupSender <> sender");
        !fixed.ok()) {
      return fixed.error();
    }
  }
  if (was != kChatStoreVersion) {
    if (auto set = run(fmt::format("PRAGMA user_version={}", kChatStoreVersion).c_str()); !set.ok()) {
      return set.error();
    }
  }
  if (auto last = chatStore->read("SELECT COALESCE(MAX(handOut), 0) FROM uncounted")) {
    auto row = last->step();
    if (row.ok() && row.value()) { chatStore->handOut_ = last->integerAt(0); }
  }
  sqlite3_wal_hook(chatStore->db_, &ChatStore::walCommitted, chatStore.get());
  return chatStore;
}

int ChatStore::version() {
  auto statement = store::Statement::prepare(db_, "PRAGMA user_version");
  if (!statement.ok()) { return 0; }
  auto row = statement.value().step();
  return row.ok() && row.value() ? static_cast<int>(statement.value().integerAt(0)) : 0;
}

bool ChatStore::returnsARow(const char* sql) {
  auto statement = store::Statement::prepare(db_, sql);
  if (!statement.ok()) { return false; }
  auto row = statement.value().step();
  return row.ok() && row.value();
}

bool ChatStore::hasVersion1Messages() {
  return returnsARow(
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'messages' AND sql LIKE '%AUTOINCREMENT%'");
}

bool ChatStore::hasMessagesKeyedById() {
  return returnsARow(
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'messages' AND sql LIKE '%id TEXT NOT NULL "
      "UNIQUE%'");
}

bool ChatStore::hasMessagesKeyedWithoutOccupants() {
  return returnsARow(
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'messages' AND sql LIKE '%UNIQUE(id, sender, "
      "peer))%'");
}

bool ChatStore::hasMessagesWithoutOccupants() {
  return returnsARow(
      "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'messages' AND NOT EXISTS "
      "(SELECT 1 FROM pragma_table_info('messages') WHERE name = 'occupant')");
}

ChatStore::~ChatStore() {
  if (batchOpen_) { exec("COMMIT", {}, Moves::kNothing); }
  if (db_ && sqlite3_get_autocommit(db_) != 0) {
    for (auto& task : std::exchange(afterCommit_, {})) { task(); }
  }
  for (auto& [sql, stmt] : statements_) { sqlite3_finalize(stmt); }
  reads_.clear();
  if (db_) { sqlite3_close_v2(db_); }
}

ChatStore::Read ChatStore::read(const std::string& sql) {
  auto found = reads_.find(sql);
  if (found == reads_.end()) {
    auto prepared = store::Statement::prepare(db_, sql);
    if (!prepared.ok()) { return nullptr; }
    found = reads_.emplace(sql, std::move(prepared.value())).first;
  }
  return Read(&found->second);
}

std::uint64_t ChatStore::messagesVersion(const std::string& peer) {
  std::lock_guard lock(mutex_);
  return messagesVersionLocked(peer);
}

std::uint64_t ChatStore::messagesVersionLocked(const std::string& peer) const {
  auto found = peerVersions_.find(peer);
  return std::max(everyPeerAt_, found == peerVersions_.end() ? 0 : found->second);
}

std::uint64_t ChatStore::conversationsVersion() {
  std::lock_guard lock(mutex_);
  return conversationsAt_;
}

bool ChatStore::exec(const char* sql, const std::vector<ChatStoreBinding>& values, Moves moves,
                     const std::string* peer) {
  // Writes reuse their prepared statements: preparing a long statement costs more than
  // running it. The values outlive the step, so their texts are bound, not copied.
  auto& stmt = statements_[sql];
  if (!stmt) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(stmt);
      stmt = nullptr;
      // Counted as a failed write: whoever mirrors it must not take it as done.
      failed_ = true;
      ++writesFailed_;
      everyPeerAt_ = conversationsAt_ = ++versions_;
      return false;
    }
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (size_t i = 0; i < values.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    const auto& value = values[i].first;
    if (value.isInteger() || value.isBool()) {
      sqlite3_bind_int64(stmt, index, value.integerValue());
    } else if (value.isReal()) {
      sqlite3_bind_double(stmt, index, value.doubleValue());
    } else if (value.isText()) {
      sqlite3_bind_text64(stmt, index, value.text().data(), value.text().size(), SQLITE_STATIC, SQLITE_UTF8);
    } else {
      sqlite3_bind_null(stmt, index);
    }
  }
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) { rc = sqlite3_step(stmt); }
  bool changed = rc == SQLITE_DONE && sqlite3_changes(db_) > 0;
  sqlite3_reset(stmt);
  // An error may have rolled back the open batch, messages and rows written in it included.
  failed_ = rc != SQLITE_DONE;
  if (failed_) {
    ++writesFailed_;
    everyPeerAt_ = conversationsAt_ = ++versions_;
    if (batchOpen_ && sqlite3_get_autocommit(db_) != 0) {  // the next write opens another
      batchOpen_ = false;
      ++batchesLost_;
      resumeHeld_.merge(resumeInBatch_);
      resumeInBatch_.clear();
    }
  } else if (changed && moves == Moves::kConversations) {
    conversationsAt_ = ++versions_;
  } else if (changed && moves == Moves::kMessages && !peer) {
    everyPeerAt_ = ++versions_;
  } else if (changed && moves == Moves::kMessages) {
    peerVersions_[*peer] = ++versions_;
  }
  return changed;
}

bool ChatStore::joinBatch() {
  ++writes_;
  if (!batchOpen_) {
    if (!base::isMainThread()) { return false; }
    exec("BEGIN", {}, Moves::kNothing);
    batchOpen_ = sqlite3_get_autocommit(db_) == 0;
    batchOpenedAt_ = std::chrono::steady_clock::now();
  }
  if (batchOpen_ && !commitPosted_ && base::isMainThread()) {
    commitPosted_ = true;
    postCommit(writes_, false);
  }
  return batchOpen_;
}

void ChatStore::postCommit(std::uint64_t writesBefore, bool yielded) {
  base::RunLoop::main().post([weak = weak_from_this(), writesBefore, yielded] {
    auto self = weak.lock();
    if (!self) { return; }
    // The batch waits behind the main thread's work due now (the events of what was just
    // written go first), and while writes go on behind that (a burst of messages, their
    // acknowledgements): one commit for the burst rather than one per turn, which writes
    // each page it touched to the log once. It commits after a pass without writes, and
    // never later than kBatchTime after the first write.
    std::uint64_t writes = 0;
    bool young = false;
    {
      std::lock_guard lock(self->mutex_);
      writes = self->writes_;
      young = std::chrono::steady_clock::now() - self->batchOpenedAt_ < kBatchTime;
    }
    const bool moreDue = base::RunLoop::main().nextDueTime() <= base::Clock::current().now();
    if (moreDue && young && (writes != writesBefore || !yielded)) { return self->postCommit(writes, true); }
    self->commitBatch();
  });
}

void ChatStore::commitBatch() {
  std::vector<std::function<void()>> committed;
  {
    std::lock_guard lock(mutex_);
    commitPosted_ = false;
    if (batchOpen_) {
      exec("COMMIT", {}, Moves::kNothing);
      // Still open when the disk refused: the next write asks for another commit.
      batchOpen_ = sqlite3_get_autocommit(db_) == 0;
      if (!batchOpen_ && !failed_) { resumeInBatch_.clear(); }
    }
    // Also after a batch an error rolled back: the tasks see it in batchesLost.
    if (!batchOpen_) { committed.swap(afterCommit_); }
  }
  for (auto& task : committed) { task(); }
}

std::uint64_t ChatStore::batchesLost() {
  std::lock_guard lock(mutex_);
  return batchesLost_;
}

std::uint64_t ChatStore::writesFailed() {
  std::lock_guard lock(mutex_);
  return writesFailed_;
}

void ChatStore::afterCommit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (batchOpen_) { return afterCommit_.push_back(std::move(task)); }
  }
  task();
}

bool ChatStore::saveMessage(const ChatMessage& m) {
  return writeMessage(m, /*replace=*/true, nullptr);
}

bool ChatStore::insertMessage(const ChatMessage& m, Step* step) {
  return writeMessage(m, /*replace=*/false, step);
}

bool ChatStore::writeMessage(const ChatMessage& m, bool replace, Step* step) {
  std::lock_guard lock(mutex_);
  joinBatch();
  const std::uint64_t before = messagesVersionLocked(m.conversationId);
  // A one-to-one message without an id that the server kept is known by what it says and the
  // server's first stamp, which two alike may share: each copy is one kept here until the
  // server counts it, or new words, under an id of its own.
  const bool keptByServerWithoutId = m.kind == ChatKind::Single && m.withoutId && m.handedAgain;
  if (keptByServerWithoutId && !replace && !inHandOut_) { ++handOut_; }
  std::string id = m.messageId;
  // Known here under another key: a copy handed out again of a row kept before occupant ids
  // or under another id, or of one such deleted.
  const bool known = !replace && (earlierRowLocked(m) || (keptByServerWithoutId && uncountedCopyLocked(m)));
  if (!known && !replace && keptByServerWithoutId) { id = freeIdLocked(m); }
  const bool changed = !known && insertLocked(m, id, replace);
  if (step) {
    *step = {before, messagesVersionLocked(m.conversationId), failed_};
    if (changed && id != m.messageId) { step->keptAs = id; }
  }
  // A repeat or a deleted one is kept as far as the room goes: the point passes it too.
  if (m.kind == ChatKind::Group && !m.roomPoint.empty()) {
    if (failed_) {
      resumeHeld_.insert(m.conversationId);
    } else {
      writeResumePointLocked(m.conversationId, m.roomPoint);
    }
  }
  return changed;
}

bool ChatStore::insertLocked(const ChatMessage& m, const std::string& id, bool replace) {
  // A deleted id is never stored again; an upsert keeps the row's sequence, so a re-saved
  // message keeps its place in the page. Where the room wrote an occupant id, a deletion is
  // that occupant's alone; a deletion or a message of no known occupant goes by its sender.
  std::string sql =
      "INSERT INTO messages(id, peer, kind, sender, receiver, ts, delivery, isRead, readAcked, deliveryAcked, "
      "groupSender, encrypted, bodies, ext, occupant) SELECT ?,?,?,?,?,?,?,?,?,?,?,?,?,?,? "
      "WHERE NOT EXISTS (SELECT 1 FROM deleted WHERE id = ?1 AND peer IN (?2, '') AND "
      "((?15 != '' AND occupant = ?15) OR (sender IN (?4, '') AND (occupant = '' OR ?15 = '')))) ";
  // The room hands a message out again (its history, its archive) under whatever name its
  // member goes by now: the same occupant's id is the same message. Without an occupant on
  // either side, the same sender's.
  if (!replace) {
    sql +=
        "AND (?15 = '' OR NOT EXISTS (SELECT 1 FROM messages WHERE id = ?1 AND peer = ?2 AND occupant = ?15)) "
        "AND NOT EXISTS (SELECT 1 FROM messages WHERE id = ?1 AND peer = ?2 AND sender = ?4 AND "
        "(occupant = '' OR ?15 = '')) ";
  }
  sql += replace ? "ON CONFLICT(id, sender, peer, occupant) DO UPDATE SET peer=excluded.peer, kind=excluded.kind, "
                   "sender=excluded.sender, "
                   "receiver=excluded.receiver, ts=excluded.ts, delivery=excluded.delivery, isRead=excluded.isRead, "
                   "readAcked=excluded.readAcked, deliveryAcked=excluded.deliveryAcked, "
                   "groupSender=excluded.groupSender, encrypted=excluded.encrypted, bodies=excluded.bodies, "
                   "ext=excluded.ext"
                 : "ON CONFLICT(id, sender, peer, occupant) DO NOTHING";
  const bool changed = exec(
      sql.c_str(),
      {chatBind(id), chatBind(m.conversationId), chatBind(static_cast<int>(m.kind)), chatBind(m.from), chatBind(m.to),
       chatBind(static_cast<long long>(m.timestamp)), chatBind(static_cast<int>(m.deliveryState)), chatBind(m.isRead),
       chatBind(m.isReadAcked), chatBind(m.isDeliveryAcked), chatBind(m.groupSenderName), chatBind(m.isEncrypted),
       chatBind(chatBodiesJson(m.bodies)), chatBind(chatExtColumn(m)), chatBind(m.occupantId)},
      Moves::kMessages, &m.conversationId);
  if (!failed_ && !m.occupantId.empty() && chatSenderIsAccount(m.from)) {
    // The occupant id names that account from now on, also once the member has left the room;
    // a copy of one kept before tells it as well as new words do.
    exec("INSERT OR IGNORE INTO occupants(peer, occupant, account) VALUES(?, ?, ?)",
         {chatBind(m.conversationId), chatBind(m.occupantId), chatBind(m.from)}, Moves::kNothing);
  }
  if (changed && !failed_ && m.withoutId && m.kind == ChatKind::Single) {
    // Until the server counts it, it may hand this one out again (see uncountedCopyLocked).
    exec("INSERT INTO uncounted(peer, sender, content, id, copy, handOut) VALUES(?, ?, ?, ?, ?, ?)",
         {chatBind(m.conversationId), chatBind(m.from), chatBind(chatWireContent(m)), chatBind(id),
          chatBind(m.handedAgain ? m.messageId : std::string()), chatBind(static_cast<long long>(handOut_))},
         Moves::kNothing);
  }
  return changed;
}

bool ChatStore::earlierRowLocked(const ChatMessage& m) {
  // A room's copy under its occupant's room address: no server named the account. Words said
  // now are new; only what the room kept and hands out again may be a row kept before.
  if (m.kind == ChatKind::Single || m.occupantId.empty() || chatSenderIsAccount(m.from) || !m.handedAgain) {
    return false;
  }
  // A row or deletion kept before occupant ids that names an account: not the person's (whose
  // words carry none), nor one known here under another occupant id (its copies come under it).
  constexpr const char* kEarlier =
      "occupant = '' AND sender NOT IN ('', ?3) AND instr(sender, '/') = 0 AND "
      "sender NOT IN (SELECT account FROM occupants WHERE peer = ?2) AND "
      "sender NOT IN (SELECT account FROM earlierOccupants WHERE peer = ?2 AND occupant != ?4)";
  const std::vector<ChatStoreBinding> binds = {chatBind(m.messageId), chatBind(m.conversationId), chatBind(owner_),
                                               chatBind(m.occupantId)};
  std::string claimed;  // the account this occupant's copies were found to be, if any
  if (auto known = read("SELECT account FROM earlierOccupants WHERE peer = ? AND occupant = ?")) {
    if (known->bind({chatBind(m.conversationId), chatBind(m.occupantId)}).ok()) {
      auto row = known->step();
      if (row.ok() && row.value()) { claimed = known->textAt(0); }
    }
  }
  // The same message only where it says what the row says: a member who counts its ids 1, 2,
  // 3 as another did before says other words under them.
  std::string account;
  if (auto rows =
          read(fmt::format("SELECT sender, bodies FROM messages WHERE id = ?1 AND peer = ?2 AND {}", kEarlier))) {
    if (rows->bind(binds).ok()) {
      const std::string content = chatWireContent(m);
      for (;;) {
        auto row = rows->step();
        if (!row.ok() || !row.value()) { break; }
        std::vector<ChatBody> bodies;
        auto stored = base::Value::parseJson(rows->textAt(1));
        if (stored.ok()) {
          for (const auto& body : stored.value().items()) { bodies.push_back(ChatBody::fromValue(body)); }
        }
        if ((claimed.empty() || claimed == rows->textAt(0)) && chatWireContent(bodies) == content) {
          account = rows->textAt(0);
          break;
        }
      }
    }
  }
  if (!account.empty()) {
    // Its deletions of then are this occupant's from now on; nobody else's copies are its rows.
    if (claimed.empty()) {
      exec("INSERT OR IGNORE INTO earlierOccupants(peer, occupant, account) VALUES(?, ?, ?)",
           {chatBind(m.conversationId), chatBind(m.occupantId), chatBind(account)}, Moves::kNothing);
    }
    return true;
  }
  // A deletion names no words: only the account this occupant's other copies were found to be.
  if (claimed.empty()) { return false; }
  auto deleted =
      read(fmt::format("SELECT 1 FROM deleted WHERE id = ?1 AND peer = ?2 AND sender = ?5 AND {}", kEarlier));
  if (!deleted) { return false; }
  auto withClaim = binds;
  withClaim.push_back(chatBind(claimed));
  if (!deleted->bind(withClaim).ok()) { return false; }
  auto row = deleted->step();
  return row.ok() && row.value();
}

bool ChatStore::uncountedCopyLocked(const ChatMessage& m) {
  // Handed out by the server for the first time: new words, whatever it says.
  if (!m.handedBefore) { return false; }
  // Each entry stands for one copy a hand-out (a copy outside one is a hand-out of its own):
  // the oldest of this one's stamp (handed out
  // again, kept here before), else the oldest of those words kept live, which had none; the
  // server hands out again what it had not counted in the order it first did.
  std::int64_t entry = 0;
  const std::pair<const char*, std::string> byStampThenWords[] = {
      {"SELECT rowid FROM uncounted WHERE peer = ? AND sender = ? AND copy = ? AND handOut != ? ORDER BY rowid "
       "LIMIT 1",
       m.messageId},
      {"SELECT rowid FROM uncounted WHERE peer = ? AND sender = ? AND content = ? AND copy = '' AND handOut != ? "
       "ORDER BY rowid LIMIT 1",
       chatWireContent(m)}};
  for (const auto& [sql, value] : byStampThenWords) {
    auto oldest = read(sql);
    if (!oldest || !oldest
                        ->bind({chatBind(m.conversationId), chatBind(m.from), chatBind(value),
                                chatBind(static_cast<long long>(handOut_))})
                        .ok()) {
      continue;
    }
    auto row = oldest->step();
    if (row.ok() && row.value()) {
      entry = oldest->integerAt(0);
      break;
    }
  }
  if (entry == 0) { return false; }  // never kept here: it did not reach the app before
  // It stays for a later hand-out (it may come again), and meets no other copy of this one.
  exec("UPDATE uncounted SET copy = ?, handOut = ? WHERE rowid = ?",
       {chatBind(m.messageId), chatBind(static_cast<long long>(handOut_)), chatBind(static_cast<long long>(entry))},
       Moves::kNothing);
  return true;
}

std::string ChatStore::freeIdLocked(const ChatMessage& m) {
  // Two alike of one stamp (the server's stamps count seconds) have one id: the second and
  // later get a number. A deletion of the id, or a row of it, is another message's.
  for (int n = 1; n <= kFreeIdTries; ++n) {
    std::string id = n == 1 ? m.messageId : fmt::format("{}-{}", m.messageId, n);
    auto taken = read(
        "SELECT 1 FROM messages WHERE id = ?1 AND sender = ?2 AND peer = ?3 UNION ALL "
        "SELECT 1 FROM deleted WHERE id = ?1 AND sender IN (?2, '') AND peer IN (?3, '') LIMIT 1");
    if (!taken || !taken->bind({chatBind(id), chatBind(m.from), chatBind(m.conversationId)}).ok()) { break; }
    auto row = taken->step();
    if (row.ok() && !row.value()) { return id; }
  }
  return newChatMessageId();
}

void ChatStore::handOutBegins() {
  std::lock_guard lock(mutex_);
  joinBatch();
  ++handOut_;
  inHandOut_ = true;
}

void ChatStore::handOutEnded() {
  std::lock_guard lock(mutex_);
  joinBatch();
  exec("DELETE FROM uncounted WHERE handOut < ?", {chatBind(static_cast<long long>(handOut_))}, Moves::kNothing);
  inHandOut_ = false;
}

void ChatStore::writeResumePointLocked(const std::string& room, const GroupResumePoint& point) {
  // Once a message of the room failed to be written, or a batch that moved its point was
  // rolled back, the point stays where the disk has it: the next catch-up brings the lost one.
  if (resumeHeld_.contains(room)) { return; }
  const bool inBatch = joinBatch();
  if (point.empty()) {  // none any more: the room came to nothing
    exec("DELETE FROM groupResume WHERE room = ?", {chatBind(room)}, Moves::kNothing);
  } else {
    exec(kChatResumeWrite, {chatBind(room), chatBind(point.archiveId), chatBind(static_cast<long long>(point.time))},
         Moves::kNothing);
  }
  if (failed_) {
    resumeHeld_.insert(room);
  } else if (inBatch) {
    resumeInBatch_.insert(room);
  }
}

void ChatStore::saveGroupResumePoint(const std::string& room, const GroupResumePoint& point) {
  std::lock_guard lock(mutex_);
  writeResumePointLocked(room, point);
}

std::map<std::string, GroupResumePoint> ChatStore::groupResumePoints(const std::string& ownUser,
                                                                     const std::vector<std::string>& groups) {
  std::lock_guard lock(mutex_);
  std::map<std::string, GroupResumePoint> out;
  if (auto rows = read("SELECT room, archiveId, ts FROM groupResume")) {
    for (;;) {
      auto row = rows->step();
      if (!row.ok() || !row.value()) { break; }
      out[rows->textAt(0)] = GroupResumePoint{rows->textAt(1), rows->integerAt(2)};
    }
  }
  // What comes next is shown after the newest message the room sent; where no point was
  // kept yet (a store of an earlier version), its time is also where to pick up (not one of
  // our own: written while away, it may be later than what we missed).
  for (const auto& room : groups) {
    auto newest = read("SELECT ts FROM messages WHERE peer = ? AND sender != ? ORDER BY ts DESC, seq DESC LIMIT 1");
    if (!newest || !newest->bind({chatBind(room), chatBind(ownUser)}).ok()) { continue; }
    auto row = newest->step();
    if (!row.ok() || !row.value()) { continue; }
    const std::int64_t shownAt = newest->integerAt(0);
    auto [point, added] = out.try_emplace(room, GroupResumePoint{{}, shownAt});
    point->second.shownAt = shownAt;
  }
  return out;
}

bool ChatStore::hasMessage(const ChatMessageKey& key) {
  return message(key) != nullptr;
}

bool ChatStore::wasDeleted(const ChatMessageKey& key) {
  std::lock_guard lock(mutex_);
  // A deletion from a file of version 2 names no sender nor conversation: it stands for any.
  auto statement = read(
      "SELECT 1 FROM deleted WHERE id = ?1 AND peer IN (?3, '') AND ((?4 != '' AND occupant = ?4) OR "
      "(sender IN (?2, '') AND (occupant = '' OR ?4 = '')))");
  if (!statement) { return false; }
  auto& s = *statement;
  if (!s.bind(chatKeyBinding(key)).ok()) { return false; }
  auto row = s.step();
  return row.ok() && row.value();
}

std::optional<std::string> ChatStore::occupantAccount(const std::string& peer, const std::string& occupant) {
  if (occupant.empty()) { return std::nullopt; }
  std::lock_guard lock(mutex_);
  auto statement = read("SELECT account FROM occupants WHERE peer = ? AND occupant = ?");
  if (!statement || !statement->bind({chatBind(peer), chatBind(occupant)}).ok()) { return std::nullopt; }
  auto row = statement->step();
  if (!row.ok() || !row.value()) { return std::nullopt; }
  return statement->textAt(0);
}

std::shared_ptr<ChatMessage> ChatStore::message(const ChatMessageKey& key) {
  std::lock_guard lock(mutex_);
  auto statement = read(std::string("SELECT ") + kChatMessageColumns +
                        " FROM messages WHERE id = ? AND sender = ? AND peer = ? AND occupant = ?");
  if (!statement) { return nullptr; }
  auto& s = *statement;
  if (!s.bind(chatKeyBinding(key)).ok()) { return nullptr; }
  auto row = s.step();
  if (!row.ok() || !row.value()) { return nullptr; }
  auto found = chatMessageFromRow(s);
  found->store = weak_from_this();
  return found;
}

std::vector<std::shared_ptr<ChatMessage>> ChatStore::loadMessages(const std::string& peer, int count,
                                                                  std::int64_t beforeMs) {
  std::lock_guard lock(mutex_);
  return loadMessagesLocked({{}, {}, peer}, count, beforeMs);
}

std::vector<std::shared_ptr<ChatMessage>> ChatStore::loadMessagesBefore(const ChatMessageKey& before, int count,
                                                                        std::int64_t beforeMs) {
  std::lock_guard lock(mutex_);
  return loadMessagesLocked(before, count, beforeMs);
}

std::vector<std::shared_ptr<ChatMessage>> ChatStore::loadMessagesLocked(const ChatMessageKey& before, int count,
                                                                        std::int64_t beforeMs) {
  std::vector<std::shared_ptr<ChatMessage>> out;
  if (count <= 0) { return out; }
  const std::string& peer = before.peer;
  // The shown message's place in the list, when it is still stored; (ts, seq) walks the
  // list's index from there.
  long long anchorTs = 0;
  long long anchorSeq = 0;
  bool anchored = false;
  if (!before.messageId.empty()) {
    auto anchor = read("SELECT ts, seq FROM messages WHERE id = ? AND sender = ? AND peer = ? AND occupant = ?");
    if (anchor && anchor->bind(chatKeyBinding(before)).ok()) {
      auto row = anchor->step();
      if (row.ok() && row.value()) {
        anchorTs = anchor->integerAt(0);
        anchorSeq = anchor->integerAt(1);
        anchored = true;
      }
    }
  }
  auto statement = read(std::string("SELECT ") + kChatMessageColumns +
                        (anchored ? " FROM messages WHERE peer = ?1 AND (ts, seq) < (?2, ?4)"
                                  : " FROM messages WHERE peer = ?1 AND (?2 <= 0 OR ts < ?2)") +
                        " ORDER BY ts DESC, seq DESC LIMIT ?3");
  if (!statement) { return out; }
  auto& s = *statement;
  std::vector<ChatStoreBinding> binds = {
      chatBind(peer), chatBind(anchored ? anchorTs : static_cast<long long>(beforeMs)), chatBind(count)};
  if (anchored) { binds.push_back(chatBind(anchorSeq)); }
  if (!s.bind(binds).ok()) { return out; }
  for (;;) {
    auto row = s.step();
    if (!row.ok() || !row.value()) { break; }
    out.push_back(chatMessageFromRow(s));
    out.back()->store = weak_from_this();
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<std::shared_ptr<ChatMessage>> ChatStore::takeUnsent(const std::string& sender) {
  std::vector<std::shared_ptr<ChatMessage>> out;
  std::lock_guard lock(mutex_);
  // Once per sign-in: a scan, rather than an index every message would pay for.
  auto statement =
      store::Statement::prepare(db_, std::string("SELECT ") + kChatMessageColumns +
                                         " FROM messages WHERE sender = ?1 AND delivery IN (?2, ?3) " + "ORDER BY seq");
  if (!statement.ok()) { return out; }
  auto& s = statement.value();
  if (!s.bind({chatBind(sender), chatBind(static_cast<int>(ChatDeliveryState::Pending)),
               chatBind(static_cast<int>(ChatDeliveryState::Delivering))})
           .ok()) {
    return out;
  }
  for (;;) {
    auto row = s.step();
    if (!row.ok() || !row.value()) { break; }
    out.push_back(chatMessageFromRow(s));
    out.back()->store = weak_from_this();
    out.back()->deliveryState = ChatDeliveryState::Pending;
  }
  if (out.empty()) { return out; }
  joinBatch();
  exec("UPDATE messages SET delivery = ? WHERE sender = ? AND delivery = ?",
       {chatBind(static_cast<int>(ChatDeliveryState::Pending)), chatBind(sender),
        chatBind(static_cast<int>(ChatDeliveryState::Delivering))});
  return out;
}

std::shared_ptr<ChatMessage> ChatStore::latestMessage(const std::string& peer) {
  auto page = loadMessages(peer, 1, 0);
  return page.empty() ? nullptr : page.front();
}

int ChatStore::unreadCount(const std::string& peer) {
  std::lock_guard lock(mutex_);
  return unreadCountLocked(peer);
}

ChatStore::ConversationState ChatStore::conversationState(const std::string& peer) {
  std::lock_guard lock(mutex_);
  auto latest = loadMessagesLocked({{}, {}, peer}, 1, 0);
  return {messagesVersionLocked(peer), unreadCountLocked(peer), latest.empty() ? nullptr : latest.front()};
}

int ChatStore::unreadCountLocked(const std::string& peer) {
  auto statement = read("SELECT COUNT(*) FROM messages WHERE peer = ? AND isRead = 0");
  if (!statement) { return 0; }
  auto& s = *statement;
  if (!s.bind({chatBind(peer)}).ok()) { return 0; }
  auto row = s.step();
  return row.ok() && row.value() ? static_cast<int>(s.integerAt(0)) : 0;
}

bool ChatStore::markRead(const ChatMessageKey& key, bool read) {
  std::lock_guard lock(mutex_);
  joinBatch();
  return exec(
      "UPDATE messages SET isRead = ?1 WHERE id = ?2 AND sender = ?3 AND peer = ?4 AND occupant = ?5 AND isRead != ?1",
      {chatBind(read), chatBind(key.messageId), chatBind(key.sender), chatBind(key.peer), chatBind(key.occupant)},
      Moves::kMessages, &key.peer);
}

bool ChatStore::markDeliveryAcked(const std::string& messageId, bool delivered, const std::string& sender,
                                  const std::string& receiver) {
  std::lock_guard lock(mutex_);
  joinBatch();
  // Only a one-to-one message to that peer: a group's members all read its ids off the room.
  const char* where = " WHERE id = ?2 AND sender = ?3 AND peer = ?4 AND receiver = ?4 AND kind = ?5";
  const std::string sql = delivered ? std::string("UPDATE messages SET deliveryAcked = ?1") + where
                                    : std::string("UPDATE messages SET delivery = ?1") + where;
  return exec(sql.c_str(),
              {chatBind(delivered ? 1 : static_cast<int>(ChatDeliveryState::Failure)), chatBind(messageId),
               chatBind(sender), chatBind(receiver), chatBind(static_cast<int>(ChatKind::Single))},
              Moves::kNothing);
}

bool ChatStore::setDeliveryState(const ChatMessageKey& key, ChatDeliveryState state) {
  std::lock_guard lock(mutex_);
  joinBatch();
  auto values = chatKeyBinding(key);
  values.insert(values.begin(), chatBind(static_cast<int>(state)));
  return exec("UPDATE messages SET delivery = ? WHERE id = ? AND sender = ? AND peer = ? AND occupant = ?", values,
              Moves::kNothing);
}

bool ChatStore::markReadAcked(const std::string& messageId, const std::string& sender, const std::string& reader) {
  std::lock_guard lock(mutex_);
  joinBatch();
  return exec(
      "UPDATE messages SET readAcked = 1 WHERE id = ?1 AND sender = ?2 AND peer = ?3 AND receiver = ?3 AND kind = ?4",
      {chatBind(messageId), chatBind(sender), chatBind(reader), chatBind(static_cast<int>(ChatKind::Single))},
      Moves::kNothing);
}

bool ChatStore::markReadAckSent(const ChatMessageKey& key) {
  std::lock_guard lock(mutex_);
  joinBatch();
  return exec("UPDATE messages SET readAcked = 1 WHERE id = ? AND sender = ? AND peer = ? AND occupant = ?",
              chatKeyBinding(key), Moves::kNothing);
}

bool ChatStore::markAllRead(const std::string& peer) {
  std::lock_guard lock(mutex_);
  joinBatch();
  return exec("UPDATE messages SET isRead = 1 WHERE peer = ? AND isRead = 0", {chatBind(peer)}, Moves::kMessages,
              &peer);
}

bool ChatStore::updateExt(const ChatMessageKey& key, const base::Value& ext) {
  std::lock_guard lock(mutex_);
  joinBatch();
  auto values = chatKeyBinding(key);
  values.insert(values.begin(), chatBind(chatExtColumn(ext)));
  return exec("UPDATE messages SET ext = ? WHERE id = ? AND sender = ? AND peer = ? AND occupant = ?", values,
              Moves::kNothing);
}

bool ChatStore::deleteMessage(const ChatMessageKey& key) {
  std::lock_guard lock(mutex_);
  joinBatch();
  const std::vector<ChatStoreBinding> where = chatKeyBinding(key);
  exec(
      "INSERT OR IGNORE INTO deleted(id, sender, peer, occupant) SELECT id, sender, peer, occupant FROM messages "
      "WHERE id = ? AND sender = ? AND peer = ? AND occupant = ?",
      where, Moves::kMessages, &key.peer);
  return exec("DELETE FROM messages WHERE id = ? AND sender = ? AND peer = ? AND occupant = ?", where, Moves::kMessages,
              &key.peer);
}

bool ChatStore::deleteAllMessages(const std::string& peer) {
  std::lock_guard lock(mutex_);
  const bool inBatch = joinBatch();
  if (!inBatch) { exec("BEGIN", {}, Moves::kNothing); }
  exec(
      "INSERT OR IGNORE INTO deleted(id, sender, peer, occupant) SELECT id, sender, peer, occupant FROM messages "
      "WHERE peer = ?",
      {chatBind(peer)}, Moves::kMessages, &peer);
  bool changed = exec("DELETE FROM messages WHERE peer = ?", {chatBind(peer)}, Moves::kMessages, &peer);
  if (!inBatch) { exec("COMMIT", {}, Moves::kNothing); }
  return changed;
}

bool ChatStore::saveConversation(const ConversationRow& row, Step* step) {
  std::lock_guard lock(mutex_);
  joinBatch();
  const std::uint64_t before = conversationsAt_;
  const bool changed =
      exec("INSERT OR REPLACE INTO conversations(peer, kind, extras) VALUES(?,?,?)",
           {chatBind(row.peer), chatBind(static_cast<int>(row.kind)), chatBind(chatExtColumn(row.extras))},
           Moves::kConversations);
  if (step) { *step = {before, conversationsAt_, failed_}; }
  return changed;
}

std::vector<ChatStore::ConversationRow> ChatStore::conversations(std::uint64_t* version) {
  std::vector<ConversationRow> out;
  std::lock_guard lock(mutex_);
  if (version) { *version = conversationsAt_; }
  auto statement = store::Statement::prepare(db_, "SELECT peer, kind, extras FROM conversations ORDER BY rowid");
  if (!statement.ok()) { return out; }
  auto& s = statement.value();
  for (;;) {
    auto row = s.step();
    if (!row.ok() || !row.value()) { break; }
    ConversationRow c;
    c.peer = s.textAt(0);
    c.kind = static_cast<ChatKind>(std::clamp<std::int64_t>(s.integerAt(1), 0, 2));
    if (!s.isNullAt(2)) {
      auto extras = base::Value::parseJson(s.textAt(2));
      if (extras.ok()) { c.extras = extras.value(); }
    }
    out.push_back(std::move(c));
  }
  return out;
}

void ChatStore::removeConversation(const std::string& peer, bool deleteMessages, Step* step) {
  if (deleteMessages) { deleteAllMessages(peer); }
  std::lock_guard lock(mutex_);
  joinBatch();
  const std::uint64_t before = conversationsAt_;
  exec("DELETE FROM conversations WHERE peer = ?", {chatBind(peer)}, Moves::kConversations);
  if (step) { *step = {before, conversationsAt_, failed_}; }
}

void ChatStore::replaceRows(const char* clear, const char* insert,
                            const std::vector<std::vector<ChatStoreBinding>>& rows) {
  std::lock_guard lock(mutex_);
  const bool inBatch = joinBatch();
  if (!inBatch) { exec("BEGIN", {}, Moves::kNothing); }
  exec(clear, {}, Moves::kNothing);
  for (const auto& row : rows) { exec(insert, row, Moves::kNothing); }
  if (!inBatch) { exec("COMMIT", {}, Moves::kNothing); }
}

base::Result<std::int64_t> ChatStore::addAction(const ChatAction& action) {
  std::lock_guard lock(mutex_);
  joinBatch();
  // Numbered here, not by SQLite: a rolled-back batch gives its rows' numbers back to it (an
  // AUTOINCREMENT counter rolls back with them), while the queue still holds the lost action
  // under its number, and an answer to it would settle the next action given that number.
  std::int64_t stored = 0;
  if (auto last = read("SELECT COALESCE(MAX(seq), 0) FROM actions")) {
    auto row = last->step();
    if (row.ok() && row.value()) { stored = last->integerAt(0); }
  }
  const std::int64_t row = std::max(stored, lastActionRow_) + 1;
  if (!exec("INSERT INTO actions(seq, kind, groupId, user, text) VALUES(?,?,?,?,?)",
            {chatBind(static_cast<long long>(row)), chatBind(static_cast<int>(action.kind)), chatBind(action.groupId),
             chatBind(action.user), chatBind(action.text)},
            Moves::kNothing)) {
    return base::Error{kChatErrorFile, std::string("chat store: the action was not kept: ") + sqlite3_errmsg(db_)};
  }
  lastActionRow_ = row;
  return row;
}

void ChatStore::removeAction(std::int64_t row) {
  std::lock_guard lock(mutex_);
  joinBatch();
  exec("DELETE FROM actions WHERE seq = ?", {chatBind(static_cast<long long>(row))}, Moves::kNothing);
}

std::vector<std::pair<std::int64_t, ChatAction>> ChatStore::actions() {
  std::lock_guard lock(mutex_);
  return chatReadRows<std::pair<std::int64_t, ChatAction>>(
      db_, "SELECT seq, kind, groupId, user, text FROM actions ORDER BY seq", [](store::Statement& s) {
        ChatAction action;
        action.kind = static_cast<ChatAction::Kind>(
            std::clamp<std::int64_t>(s.integerAt(1), 0, static_cast<int>(ChatAction::Kind::RequestBuddy)));
        action.groupId = s.textAt(2);
        action.user = s.textAt(3);
        action.text = s.textAt(4);
        return std::pair{s.integerAt(0), action};
      });
}

void ChatStore::saveGroups(const std::vector<ChatGroup>& groups) {
  std::vector<std::vector<ChatStoreBinding>> rows;
  for (const auto& g : groups) { rows.push_back({chatBind(g.groupId), chatBind(g.subject), chatBind(g.isPublic)}); }
  replaceRows("DELETE FROM groups", "INSERT OR REPLACE INTO groups(id, subject, isPublic) VALUES(?,?,?)", rows);
}

std::vector<ChatGroup> ChatStore::groups() {
  std::lock_guard lock(mutex_);
  return chatReadRows<ChatGroup>(db_, "SELECT id, subject, isPublic FROM groups ORDER BY rowid",
                                 [](store::Statement& s) {
                                   return ChatGroup{s.textAt(0), s.textAt(1), s.integerAt(2) != 0};
                                 });
}

void ChatStore::saveContacts(const std::vector<ChatBuddy>& contacts) {
  std::vector<std::vector<ChatStoreBinding>> rows;
  for (const auto& c : contacts) {
    rows.push_back({chatBind(c.username), chatBind(c.followState), chatBind(c.isPendingApproval)});
  }
  replaceRows("DELETE FROM contacts", "INSERT OR REPLACE INTO contacts(username, follow, pending) VALUES(?,?,?)", rows);
}

std::vector<ChatBuddy> ChatStore::contacts() {
  std::lock_guard lock(mutex_);
  return chatReadRows<ChatBuddy>(db_, "SELECT username, follow, pending FROM contacts ORDER BY rowid",
                                 [](store::Statement& s) {
                                   return ChatBuddy{s.textAt(0), static_cast<int>(s.integerAt(1)), s.integerAt(2) != 0};
                                 });
}

}  // namespace sdk
