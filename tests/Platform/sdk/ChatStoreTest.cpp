#include "Platform/sdk/ChatStore.hpp"

#include "Platform/base/Queues.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatConversation.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tables as versions 4 (before occupant ids) and 5 (occupant ids, messages keyed without
// them) wrote them; a test adds its rows and the version.
constexpr const char* kVersion4Tables = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE messages(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, peer TEXT NOT NULL, kind INTEGER NOT NULL,
  sender TEXT NOT NULL, receiver TEXT NOT NULL, ts INTEGER NOT NULL, delivery INTEGER NOT NULL, isRead INTEGER NOT NULL,
  readAcked INTEGER NOT NULL, deliveryAcked INTEGER NOT NULL, groupSender TEXT NOT NULL, encrypted INTEGER NOT NULL,
  bodies TEXT NOT NULL, ext TEXT, UNIQUE(id, sender, peer));
CREATE INDEX messagesByTime ON messages(peer, ts, seq);
CREATE INDEX messagesUnreadOnly ON messages(peer) WHERE isRead = 0;
CREATE TABLE deleted(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  PRIMARY KEY(id, sender, peer)) WITHOUT ROWID;
)sql";
constexpr const char* kVersion5Tables = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE messages(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, peer TEXT NOT NULL, kind INTEGER NOT NULL,
  sender TEXT NOT NULL, receiver TEXT NOT NULL, ts INTEGER NOT NULL, delivery INTEGER NOT NULL, isRead INTEGER NOT NULL,
  readAcked INTEGER NOT NULL, deliveryAcked INTEGER NOT NULL, groupSender TEXT NOT NULL, encrypted INTEGER NOT NULL,
  bodies TEXT NOT NULL, ext TEXT, occupant TEXT NOT NULL DEFAULT '',
  UNIQUE(id, sender, peer));
CREATE INDEX messagesByTime ON messages(peer, ts, seq);
CREATE INDEX messagesUnreadOnly ON messages(peer) WHERE isRead = 0;
CREATE TABLE deleted(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  occupant TEXT NOT NULL DEFAULT '', PRIMARY KEY(id, sender, peer, occupant)) WITHOUT ROWID;
)sql";

class ChatStoreTest : public testing::Test {
 protected:
  ChatStoreTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "chatstore.XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~ChatStoreTest() override { std::filesystem::remove_all(dir_); }

  static sdk::ChatMessage sent(const std::string& id) {
    sdk::ChatMessage m;
    m.messageId = id;
    m.conversationId = "peer";
    m.from = "me";
    m.to = "peer";
    m.timestamp = 1700000000000;
    m.deliveryState = sdk::ChatDeliveryState::Delivered;
    m.bodies = {sdk::ChatBody::textBody("hello")};
    return m;
  }
  // The committed message rows, as another connection (a restarted app) reads them.
  int committedRows() {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2((dir_ / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM messages", -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW) {
        rows = sqlite3_column_int(stmt, 0);
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
  }

  base::test::TaskEnvironment env_;
  std::filesystem::path dir_;
};

// The writes of one run-loop turn are one transaction: readable at once through the store,
// on disk once the turn's work has run, and on disk when the store goes mid-turn.
TEST_F(ChatStoreTest, WritesOfATurnCommitTogetherAtItsEnd) {
  auto store = sdk::ChatStore::open(dir_).value();
  for (const char* id : {"a", "b", "c"}) { EXPECT_TRUE(store->saveMessage(sent(id))); }
  EXPECT_TRUE(store->markDeliveryAcked("b", true, "me", "peer"));
  EXPECT_NE(store->message({"c", "me", "peer"}), nullptr);
  EXPECT_EQ(committedRows(), 0);
  env_.runUntilIdle();
  EXPECT_EQ(committedRows(), 3);
  EXPECT_TRUE(store->message({"b", "me", "peer"})->isDeliveryAcked);

  EXPECT_TRUE(store->saveMessage(sent("d")));
  store.reset();
  EXPECT_EQ(committedRows(), 4);
}

// An error that rolls the batch back (a full disk, an I/O error) loses what the batch held,
// though each write answered as done: what waits for its commit learns it from
// batchesLost, and the writes after it go in a batch of their own, which commits.
TEST_F(ChatStoreTest, ABatchAnErrorRolledBackIsToldLostAndTheNextOneCommits) {
  auto store = sdk::ChatStore::open(dir_).value();
  env_.runUntilIdle();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER full BEFORE INSERT ON messages WHEN NEW.id = 'boom' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  std::vector<bool> onDisk;
  EXPECT_TRUE(store->insertMessage(sent("a")));
  store->afterCommit([&, lost = store->batchesLost()] { onDisk.push_back(store->batchesLost() == lost); });
  sdk::ChatStore::Step step;
  EXPECT_FALSE(store->insertMessage(sent("boom"), &step));
  EXPECT_TRUE(step.failed);
  EXPECT_TRUE(store->insertMessage(sent("b")));
  store->afterCommit([&, lost = store->batchesLost()] { onDisk.push_back(store->batchesLost() == lost); });
  EXPECT_EQ(committedRows(), 0);
  env_.runUntilIdle();
  EXPECT_EQ(onDisk, (std::vector<bool>{false, true}));
  EXPECT_EQ(committedRows(), 1);
  EXPECT_EQ(store->message({"a", "me", "peer"}), nullptr);
}

// Where a group picks up again is written with the message it came with: it commits and is
// rolled back with it, never passes a message of the room whose write failed (the next
// catch-up must bring that one), and a message the store already holds moves it as a new
// one does. A file of before takes the time of the newest message the room sent, not of one
// of ours written later.
TEST_F(ChatStoreTest, AGroupsResumePointCommitsAndRollsBackWithItsMessage) {
  auto store = sdk::ChatStore::open(dir_).value();
  env_.runUntilIdle();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER full BEFORE INSERT ON messages WHEN NEW.id = 'boom' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  auto committedPoint = [&] {
    std::string point = "none";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT archiveId || '@' || ts FROM groupResume WHERE room = 'room'", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      point = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return point;
  };
  auto said = [](const std::string& id, const std::string& archiveId, std::int64_t time) {
    auto m = sent(id);
    m.kind = sdk::ChatKind::Group;
    m.from = "alice";
    m.to = m.conversationId = "room";
    m.roomPoint = {archiveId, time};
    return m;
  };
  // Where to pick up; what comes next is shown after is read below.
  auto points = [&] {
    auto read = store->groupResumePoints("me", {"room"});
    for (auto& [room, point] : read) { point.shownAt = 0; }
    return read;
  };
  using Points = std::map<std::string, sdk::GroupResumePoint>;

  EXPECT_TRUE(store->insertMessage(said("m1", "a1", 1000)));
  EXPECT_EQ(committedPoint(), "none") << "not before its message is on disk";
  env_.runUntilIdle();
  EXPECT_EQ(committedPoint(), "a1@1000");

  // A batch rolled back after the point moved: the point goes back with it, and what the
  // room says after it in this run does not move it past what was lost.
  EXPECT_TRUE(store->insertMessage(said("m2", "a2", 2000)));
  EXPECT_EQ(points(), (Points{{"room", {"a2", 2000}}}));
  EXPECT_FALSE(store->insertMessage(said("boom", "a3", 3000)));
  EXPECT_TRUE(store->insertMessage(said("m4", "a4", 4000)));
  env_.runUntilIdle();
  EXPECT_EQ(committedPoint(), "a1@1000");
  EXPECT_EQ(points(), (Points{{"room", {"a1", 1000}}}));

  // The next run: a repeat moves it, and a message without an archive id keeps the id.
  store.reset();
  store = sdk::ChatStore::open(dir_).value();
  EXPECT_FALSE(store->insertMessage(said("m4", "a4", 4000)));
  env_.runUntilIdle();
  EXPECT_EQ(committedPoint(), "a4@4000");
  EXPECT_TRUE(store->insertMessage(said("m5", "", 5000)));
  env_.runUntilIdle();
  EXPECT_EQ(committedPoint(), "a4@5000");
  sqlite3_close(db);

  // Kept before points were: the room's newest, not our own reply written after it.
  auto mine = said("mine", "", 0);
  mine.from = "me";
  mine.timestamp += 60000;
  auto theirs = said("theirs", "", 0);
  mine.conversationId = mine.to = theirs.conversationId = theirs.to = "old";
  EXPECT_TRUE(store->insertMessage(theirs));
  EXPECT_TRUE(store->insertMessage(mine));
  EXPECT_EQ(store->groupResumePoints("me", {"old", "never"}),
            (Points{{"room", {"a4", 5000}}, {"old", {"", theirs.timestamp, theirs.timestamp}}}));

  // An invited room that came to nothing: its point, kept at the invitation, goes.
  store->saveGroupResumePoint("invited", {"", 7000});
  EXPECT_TRUE(store->groupResumePoints("me", {}).contains("invited"));
  store->saveGroupResumePoint("invited", {});
  EXPECT_FALSE(store->groupResumePoints("me", {}).contains("invited"));
}

// A commit that fills the write-ahead log leaves moving it into the database to a worker:
// the committing (main) thread never waits for that, and the worker does it.
TEST_F(ChatStoreTest, TheLogIsCheckpointedOnAWorkerNotInTheCommit) {
  auto store = sdk::ChatStore::open(dir_).value();
  std::promise<void> gate;
  base::dispatchGlobal([opened = gate.get_future().share()] { opened.wait(); });
  // Written off the main thread, each write commits on its own (the run loop, which would
  // wait for the blocked queue, is not needed).
  std::thread writer([&] {
    for (int i = 0; i < 1200; ++i) {
      auto m = sent("m" + std::to_string(i));
      m.bodies = {sdk::ChatBody::textBody(std::string(4000, 'x'))};
      store->saveMessage(m);
    }
  });
  writer.join();
  EXPECT_EQ(committedRows(), 1200);
  auto database = dir_ / "chat.sqlite";
  EXPECT_LT(std::filesystem::file_size(database), 1u << 20);
  gate.set_value();
  base::waitForQueuesIdleForTesting();
  EXPECT_GT(std::filesystem::file_size(database), 4u << 20);
}

// Acknowledgements mark the stored row in place, and only a message we sent to the one
// acknowledging it (a read marker only for a 1:1 message): one for another is forged or
// stale and marks nothing.
TEST_F(ChatStoreTest, AcknowledgementsMarkTheStoredRow) {
  auto store = sdk::ChatStore::open(dir_).value();
  store->saveMessage(sent("mine"));
  store->saveMessage(sent("failing"));
  auto theirs = sent("theirs");
  theirs.from = "peer";
  theirs.to = "me";
  store->saveMessage(theirs);
  auto group = sent("group");
  group.kind = sdk::ChatKind::Group;
  group.to = group.conversationId = "g1";
  store->saveMessage(group);

  EXPECT_FALSE(store->markReadAcked("mine", "me", "stranger"));
  EXPECT_FALSE(store->markReadAcked("group", "me", "g1"));
  EXPECT_FALSE(store->markDeliveryAcked("group", true, "me", "g1")) << "a group's members all read its ids";
  EXPECT_TRUE(store->markReadAcked("mine", "me", "peer"));
  EXPECT_FALSE(store->markReadAcked("theirs", "me", "peer"));
  EXPECT_FALSE(store->markReadAcked("theirs", "peer", "me"));
  EXPECT_FALSE(store->markReadAcked("unknown", "me", "peer"));
  EXPECT_FALSE(store->markDeliveryAcked("unknown", true, "me", "peer"));
  EXPECT_FALSE(store->markDeliveryAcked("theirs", false, "me", "peer"));
  EXPECT_FALSE(store->markDeliveryAcked("mine", true, "me", "stranger"));
  EXPECT_TRUE(store->markDeliveryAcked("mine", true, "me", "peer"));
  EXPECT_TRUE(store->markDeliveryAcked("failing", false, "me", "peer"));

  auto mine = store->message({"mine", "me", "peer"});
  EXPECT_TRUE(mine->isReadAcked);
  EXPECT_TRUE(mine->isDeliveryAcked);
  EXPECT_EQ(mine->bodies.at(0).text, "hello");
  EXPECT_EQ(store->message({"failing", "me", "peer"})->deliveryState, sdk::ChatDeliveryState::Failure);
  EXPECT_FALSE(store->message({"theirs", "peer", "peer"})->isReadAcked);
  EXPECT_FALSE(store->message({"group", "me", "g1"})->isReadAcked);
  EXPECT_FALSE(store->message({"group", "me", "g1"})->isDeliveryAcked);
  EXPECT_EQ(store->message({"theirs", "peer", "peer"})->deliveryState, sdk::ChatDeliveryState::Delivered);
  // Our own word to the sender that we read theirs marks that message alone.
  EXPECT_TRUE(store->markReadAckSent({"theirs", "peer", "peer"}));
  EXPECT_TRUE(store->message({"theirs", "peer", "peer"})->isReadAcked);
  EXPECT_FALSE(store->markReadAckSent({"theirs", "peer", "other"}));
}

// A file of the third version kept a received group message's room nickname as its group
// sender, which the screens judge it by: opened now, each is its account's.
TEST_F(ChatStoreTest, AGroupSenderKeptAsANicknameIsTheAccountOnceOpened) {
  auto group = [](const std::string& id, const std::string& from, const std::string& nick) {
    sdk::ChatMessage m = sent(id);
    m.kind = sdk::ChatKind::Group;
    m.from = from;
    m.groupSenderName = nick;
    m.to = m.conversationId = "trip";
    return m;
  };
  {
    auto store = sdk::ChatStore::open(dir_).value();
    ASSERT_TRUE(store->saveMessage(group("own-nick", "vrq9002", "vrq9001")));    // another under the person's name
    ASSERT_TRUE(store->saveMessage(group("other-nick", "vrq9002", "vrq9004")));  // another account's name
    ASSERT_TRUE(store->saveMessage(group("mine", "vrq9001", "vrq9001")));
    ASSERT_TRUE(store->saveMessage(sent("single")));
    env_.runUntilIdle();
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "chat.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=3", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto store = sdk::ChatStore::open(dir_).value();
  EXPECT_EQ(store->message({"own-nick", "vrq9002", "trip"})->groupSenderName, "vrq9002");
  EXPECT_EQ(store->message({"other-nick", "vrq9002", "trip"})->groupSenderName, "vrq9002");
  EXPECT_EQ(store->message({"mine", "vrq9001", "trip"})->groupSenderName, "vrq9001");
}

// In a room that writes occupant ids, a member is its occupant id: the room hands a message
// out again under whatever name its member goes by then (its account, its room address, an
// earlier nickname), and that is one message; two members' same id and text are two, and a
// deletion is of one member's message only. Where no occupant id is known, the sender decides.
TEST_F(ChatStoreTest, InARoomAMessageIsItsOccupantsIdAndItsOwn) {
  auto store = sdk::ChatStore::open(dir_).value();
  auto inRoom = [](const std::string& id, const std::string& from, const std::string& occupant,
                   const std::string& text = "ok") {
    sdk::ChatMessage m = sent(id);
    m.kind = sdk::ChatKind::Group;
    m.from = m.groupSenderName = from;
    m.to = m.conversationId = "trip";
    m.occupantId = occupant;
    m.bodies = {sdk::ChatBody::textBody(text)};
    return m;
  };
  const std::string bee = "trip@conference.localhost/bee", wasp = "trip@conference.localhost/wasp";
  struct Case {
    const char* name;
    sdk::ChatMessage message;
    bool kept;
  };
  auto picture = inRoom("m2", "alice", "occA");
  picture.bodies = {sdk::ChatBody::imageBody("/tmp/seen.jpg", "image.jpg")};
  const Case cases[] = {
      {"A's", inRoom("m1", "alice", "occA"), true},
      {"A's again, under its room address", inRoom("m1", bee, "occA"), false},
      {"A's again, under another nickname", inRoom("m1", wasp, "occA", "changed on this device"), false},
      {"B's own 7, the same text", inRoom("m1", "trip@conference.localhost/b", "occB"), true},
      {"B's again", inRoom("m1", "trip@conference.localhost/b", "occB"), false},
      {"C's own 7 under the nickname B had", inRoom("m1", "trip@conference.localhost/b", "occC", "EX_C"), true},
      {"C's again", inRoom("m1", "trip@conference.localhost/b", "occC"), false},
      {"A picture", picture, true},
      {"the picture again, its bodies as they came", inRoom("m2", bee, "occA"), false},
      {"no occupant id: by sender", inRoom("m1", "carol", ""), true},
      {"no occupant id again", inRoom("m1", "carol", ""), false},
  };
  for (const auto& c : cases) { EXPECT_EQ(store->insertMessage(c.message), c.kept) << c.name; }
  // One room address, two occupants: each call by key reaches its own.
  const sdk::ChatMessageKey bs{"m1", "trip@conference.localhost/b", "trip", "occB"};
  const sdk::ChatMessageKey cs{"m1", "trip@conference.localhost/b", "trip", "occC"};
  ASSERT_NE(store->message(cs), nullptr);
  EXPECT_EQ(store->message(cs)->bodies.at(0).text, "EX_C");
  EXPECT_TRUE(store->markRead(cs, true));
  EXPECT_FALSE(store->message(bs)->isRead);
  EXPECT_TRUE(store->deleteMessage(bs));
  EXPECT_NE(store->message(cs), nullptr);
  EXPECT_FALSE(store->insertMessage(inRoom("m1", "trip@conference.localhost/b", "occB"))) << "B's stays deleted";
  auto elsewhere = inRoom("m1", "alice", "occA");
  elsewhere.to = elsewhere.conversationId = "other";
  EXPECT_TRUE(store->insertMessage(elsewhere)) << "another room";
  EXPECT_EQ(store->message({"m1", "alice", "trip", "occA"})->occupantId, "occA");

  // Deleted: that occupant's message stays deleted under any name; another's same id comes.
  EXPECT_TRUE(store->insertMessage(inRoom("m9", bee, "occA")));
  EXPECT_TRUE(store->deleteMessage({"m9", bee, "trip", "occA"}));
  const Case afterDeletion[] = {
      {"A's 9 again", inRoom("m9", bee, "occA"), false},
      {"A's 9 under its account", inRoom("m9", "alice", "occA"), false},
      {"B's 9 under the nickname A had", inRoom("m9", bee, "occB", "hello"), true},
  };
  for (const auto& c : afterDeletion) { EXPECT_EQ(store->insertMessage(c.message), c.kept) << c.name; }
  // A cleared conversation: each member's ids, not everyone's.
  EXPECT_TRUE(store->deleteAllMessages("trip"));
  EXPECT_FALSE(store->insertMessage(inRoom("m1", wasp, "occB")));
  EXPECT_FALSE(store->insertMessage(inRoom("m1", "carol", "")));
  EXPECT_TRUE(store->insertMessage(inRoom("m1", "dave", "occD")));
  env_.runUntilIdle();
}

// An occupant id seen with an account names that account for good: the store keeps which,
// from the messages it kept, also once they are deleted and after the file is opened again;
// a room address teaches nothing.
TEST_F(ChatStoreTest, AnOccupantIdKeptWithAnAccountNamesItForGood) {
  auto inRoom = [](const std::string& id, const std::string& from, const std::string& occupant) {
    sdk::ChatMessage m = sent(id);
    m.kind = sdk::ChatKind::Group;
    m.from = m.groupSenderName = from;
    m.to = m.conversationId = "trip";
    m.occupantId = occupant;
    return m;
  };
  {
    auto store = sdk::ChatStore::open(dir_).value();
    EXPECT_EQ(store->occupantAccount("trip", "occC"), std::nullopt);
    ASSERT_TRUE(store->insertMessage(inRoom("c1", "carol", "occC")));
    ASSERT_TRUE(store->insertMessage(inRoom("d1", "trip@conference.localhost/dee", "occD")));
    ASSERT_TRUE(store->deleteMessage({"c1", "carol", "trip", "occC"}));
    EXPECT_EQ(store->occupantAccount("trip", "occC"), "carol");
    EXPECT_EQ(store->occupantAccount("trip", "occD"), std::nullopt);
    EXPECT_EQ(store->occupantAccount("other", "occC"), std::nullopt) << "an occupant id is its room's";
    env_.runUntilIdle();
  }
  EXPECT_EQ(sdk::ChatStore::open(dir_).value()->occupantAccount("trip", "occC"), "carol");
}

// A file of version 5 kept occupant ids but keyed a message without them: every row and
// deletion stays, the accounts they name for an occupant id are known, and two occupants may
// now share a room address.
TEST_F(ChatStoreTest, AFileOfTheFifthVersionKeepsItsRowsAndDeletions) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "chat.sqlite").c_str(), &db), SQLITE_OK);
  const std::string version5 = std::string(kVersion5Tables) + R"sql(
INSERT INTO messages VALUES(7, 'm1', 'trip', 1, 'alice', 'trip', 1000, 2, 0, 0, 0, 'alice', 0,
  '[{"kind":0,"text":"ok"}]', NULL, 'occA');
INSERT INTO messages VALUES(9, 'm5', 'trip', 1, 'trip@conference.localhost/b', 'trip', 1000, 2, 1, 0, 0,
  'trip@conference.localhost/b', 0, '[{"kind":0,"text":"EX_B"}]', NULL, 'occB');
INSERT INTO deleted VALUES('m2', 'carol', 'trip', 'occC');
PRAGMA user_version=5;
)sql";
  ASSERT_EQ(sqlite3_exec(db, version5.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  auto store = sdk::ChatStore::open(dir_).value();
  ASSERT_EQ(store->loadMessages("trip", 10, 0).size(), 2u);
  EXPECT_EQ(store->unreadCount("trip"), 1);
  EXPECT_EQ(store->message({"m1", "alice", "trip", "occA"})->bodies.at(0).text, "ok");
  EXPECT_EQ(store->occupantAccount("trip", "occA"), "alice");
  EXPECT_EQ(store->occupantAccount("trip", "occC"), "carol") << "from the deletion";
  EXPECT_EQ(store->occupantAccount("trip", "occB"), std::nullopt);
  auto again = *store->message({"m1", "alice", "trip", "occA"});
  again.from = "trip@conference.localhost/bee";
  EXPECT_FALSE(store->insertMessage(again)) << "A's, under another name";
  again.messageId = "m2";
  again.occupantId = "occC";
  EXPECT_FALSE(store->insertMessage(again)) << "C's, deleted";
  auto theirs = *store->message({"m5", "trip@conference.localhost/b", "trip", "occB"});
  theirs.occupantId = "occC";
  EXPECT_TRUE(store->insertMessage(theirs)) << "another occupant under B's address";
  theirs.messageId = "m6";
  EXPECT_TRUE(store->insertMessage(theirs)) << "new rows come after the old";
  EXPECT_EQ(store->loadMessages("trip", 10, 0).back()->messageId, "m6");
}

// A file of version 4 kept no occupant ids: its rows and deletions stay as they were, known
// by their senders.
TEST_F(ChatStoreTest, AFileOfTheFourthVersionKeepsItsRowsAndDeletions) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "chat.sqlite").c_str(), &db), SQLITE_OK);
  const std::string version4 = std::string(kVersion4Tables) + R"sql(
INSERT INTO messages VALUES(1, 'm1', 'trip', 1, 'alice', 'trip', 1000, 2, 1, 0, 0, 'alice', 0,
  '[{"kind":0,"text":"ok"}]', NULL);
INSERT INTO deleted VALUES('m2', 'trip@conference.localhost/bee', 'trip');
PRAGMA user_version=4;
)sql";
  ASSERT_EQ(sqlite3_exec(db, version4.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  auto store = sdk::ChatStore::open(dir_).value();
  ASSERT_NE(store->message({"m1", "alice", "trip"}), nullptr);
  EXPECT_EQ(store->message({"m1", "alice", "trip"})->occupantId, "");
  auto again = *store->message({"m1", "alice", "trip"});
  again.occupantId = "occA";
  EXPECT_FALSE(store->insertMessage(again)) << "the same sender's id";
  again.messageId = "m2";
  again.from = "trip@conference.localhost/bee";
  EXPECT_FALSE(store->insertMessage(again)) << "deleted then, by its sender";
  again.from = "trip@conference.localhost/wasp";
  EXPECT_TRUE(store->insertMessage(again));
  EXPECT_TRUE(store->deleteMessage({"m2", "trip@conference.localhost/wasp", "trip", "occA"}));
  store.reset();
  EXPECT_FALSE(sdk::ChatStore::open(dir_).value()->insertMessage(again)) << "opens again as it is";
}

// Kept before occupant ids, a room that showed its members' addresses kept each message under
// its account. The room hands it out again (its history) under the room address with the
// occupant id once the member has left: what says the same under that id is the same message,
// and a deletion of then still holds for that occupant. A member known here under another
// occupant id of the room is someone else.
TEST_F(ChatStoreTest, RowsKeptBeforeOccupantIdsAreTheRoomsLaterCopies) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "chat.sqlite").c_str(), &db), SQLITE_OK);
  const std::string version4 = std::string(kVersion4Tables) + R"sql(
INSERT INTO messages VALUES(1, 'c1', 'trip', 1, 'carol', 'trip', 1000, 2, 1, 0, 0, 'carol', 0,
  '[{"kind":0,"text":"one"}]', NULL);
INSERT INTO messages VALUES(2, 'a1', 'trip', 1, 'alice', 'trip', 1000, 2, 1, 0, 0, 'alice', 0,
  '[{"kind":0,"text":"one"}]', NULL);
INSERT INTO messages VALUES(3, 'h1', 'trip', 1, 'trip@conference.localhost/hid', 'trip', 1000, 2, 1, 0, 0,
  'trip@conference.localhost/hid', 0, '[{"kind":0,"text":"one"}]', NULL);
INSERT INTO messages VALUES(4, 'p1', 'trip', 1, 'me', 'trip', 1000, 2, 1, 0, 0, 'me', 0,
  '[{"kind":0,"text":"one"}]', NULL);
INSERT INTO deleted VALUES('c3', 'carol', 'trip');
PRAGMA user_version=4;
)sql";
  ASSERT_EQ(sqlite3_exec(db, version4.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto store = sdk::ChatStore::open(dir_, "me").value();
  auto copy = [](const std::string& id, const std::string& from, const std::string& occupant) {
    sdk::ChatMessage m = sent(id);
    m.kind = sdk::ChatKind::Group;
    m.from = m.groupSenderName = from;
    m.to = m.conversationId = "trip";
    m.occupantId = occupant;
    m.bodies = {sdk::ChatBody::textBody("one")};
    m.handedAgain = true;
    return m;
  };
  // Alice is here under her occupant id now: her old rows are hers alone.
  ASSERT_TRUE(store->insertMessage(copy("a2", "alice", "occA")));
  const std::string cee = "trip@conference.localhost/cee";
  struct Case {
    const char* name;
    sdk::ChatMessage message;
    bool kept;
  };
  const Case cases[] = {
      {"C's, under the room address", copy("c1", cee, "occC"), false},
      {"C's deleted one", copy("c3", cee, "occC"), false},
      {"C's new one", copy("c4", cee, "occC"), true},
      {"another's same id as alice's old one", copy("a1", cee, "occC"), true},
      {"an account's same id as carol's old one", copy("c1", "dave", "occD"), true},
      {"the hidden room's address, by sender", copy("h1", "trip@conference.localhost/hid", "occH"), false},
      {"another address's same id", copy("h1", cee, "occC"), true},
      {"a member's same id as the person's own", copy("p1", cee, "occC"), true},
  };
  for (const auto& c : cases) { EXPECT_EQ(store->insertMessage(c.message), c.kept) << c.name; }
  EXPECT_EQ(store->loadMessages("trip", 20, 0).size(), 10u);
}

// A file as versions 4 and 5 wrote it, holding what a room said before occupant ids: the
// older member Xena's first words (ids 1 and 2, as simple clients count) and her id 3, which
// the person deleted, each under her account (the room showed it then).
bool writeBeforeOccupantIds(const std::filesystem::path& file, int version) {
  const std::string version4 = std::string(kVersion4Tables) + R"sql(
INSERT INTO messages VALUES(1, '1', 'trip', 1, 'xena', 'trip', 1000, 2, 1, 0, 0, 'xena', 0,
  '[{"kind":0,"text":"x-one","state":2,"thumbState":2}]', NULL);
INSERT INTO messages VALUES(2, '2', 'trip', 1, 'xena', 'trip', 1001, 2, 1, 0, 0, 'xena', 0,
  '[{"kind":0,"text":"x-two","state":2,"thumbState":2}]', NULL);
INSERT INTO deleted VALUES('3', 'xena', 'trip');
PRAGMA user_version=4;
)sql";
  // Version 5 kept its version 4 rows and deletions without an occupant.
  const std::string version5 = std::string(kVersion5Tables) + R"sql(
INSERT INTO messages VALUES(1, '1', 'trip', 1, 'xena', 'trip', 1000, 2, 1, 0, 0, 'xena', 0,
  '[{"kind":0,"text":"x-one","state":2,"thumbState":2}]', NULL, '');
INSERT INTO messages VALUES(2, '2', 'trip', 1, 'xena', 'trip', 1001, 2, 1, 0, 0, 'xena', 0,
  '[{"kind":0,"text":"x-two","state":2,"thumbState":2}]', NULL, '');
INSERT INTO deleted VALUES('3', 'xena', 'trip', '');
PRAGMA user_version=5;
)sql";
  sqlite3* db = nullptr;
  bool done = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, (version == 4 ? version4 : version5).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

// Upgraded, a member never seen before, Nova, says its first words under ids 1, 2 and 3:
// live, and from the room's history (she left while the app was away). Then Xena's own
// copies come: under her account with her occupant id where the room shows addresses (its
// archive), under her room address where it hides them (its history). Neither member's
// words are taken for the other's, and Xena's copies are kept once; where the room named her
// account, it is known for her occupant id from then on.
TEST_F(ChatStoreTest, AMembersWordsAreNeverTakenForAnotherMembersRowsOfBeforeOccupantIds) {
  struct Case {
    const char* name;
    int version;
    bool showing;  // the room shows its members' addresses
  };
  const Case cases[] = {{"version 4, showing addresses", 4, true},
                        {"version 4, hiding addresses", 4, false},
                        {"version 5, showing addresses", 5, true},
                        {"version 5, hiding addresses", 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = dir_ / std::to_string(&c - cases);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(writeBeforeOccupantIds(dir / "chat.sqlite", c.version));
    auto store = sdk::ChatStore::open(dir, "me").value();
    auto said = [](const std::string& id, const std::string& from, const std::string& occupant, const std::string& text,
                   bool handedAgain) {
      sdk::ChatMessage m = sent(id);
      m.kind = sdk::ChatKind::Group;
      m.from = m.groupSenderName = from;
      m.to = m.conversationId = "trip";
      m.occupantId = occupant;
      m.bodies = {sdk::ChatBody::textBody(text)};
      m.handedAgain = handedAgain;
      return m;
    };
    const std::string nova = "trip@conference.localhost/nova";
    int novasKept = 0;
    novasKept += store->insertMessage(said("1", nova, "occN", "n-one", /*handedAgain=*/false));
    novasKept += store->insertMessage(said("2", nova, "occN", "n-two", /*handedAgain=*/true));
    novasKept += store->insertMessage(said("3", nova, "occN", "n-three", /*handedAgain=*/true));
    EXPECT_EQ(novasKept, 3) << "Nova's first words";
    EXPECT_FALSE(store->insertMessage(said("2", nova, "occN", "n-two", /*handedAgain=*/true))) << "Nova's again";

    const std::string xena = c.showing ? "xena" : "trip@conference.localhost/xena";
    int xenasKept = 0;
    xenasKept += store->insertMessage(said("1", xena, "occX", "x-one", /*handedAgain=*/true));
    xenasKept += store->insertMessage(said("2", xena, "occX", "x-two", /*handedAgain=*/true));
    xenasKept += store->insertMessage(said("3", xena, "occX", "x-three", /*handedAgain=*/true));
    EXPECT_EQ(xenasKept, 0) << "Xena's copies of what is kept or deleted";
    EXPECT_EQ(store->occupantAccount("trip", "occX"), c.showing ? std::optional<std::string>("xena") : std::nullopt);
    EXPECT_TRUE(store->insertMessage(said("4", xena, "occX", "x-four", /*handedAgain=*/false))) << "Xena's new words";
    EXPECT_EQ(store->loadMessages("trip", 20, 0).size(), 6u);
  }
}

// A standard client may send without an id. Kept live, such a message is under an id of the
// app's own; one the server kept while the app was away, under one made of the server's first
// stamp (two alike of one second share it). A connection that ends before the server counted
// what was kept leaves it to be handed out again, stamped as handed before: each copy is one
// kept, two alike included, however often it comes. One the server hands out for the first
// time, or never kept here, is new words.
TEST_F(ChatStoreTest, AMessageWithoutAnIdHandedOutAgainIsTheOneKept) {
  auto store = sdk::ChatStore::open(dir_, "me").value();
  auto from = [](const std::string& id, const std::string& text, bool handedAgain, bool handedBefore) {
    sdk::ChatMessage m = sent(id);
    m.from = m.conversationId = "bob";
    m.to = "me";
    m.bodies = {sdk::ChatBody::textBody(text)};
    m.withoutId = true;
    m.handedAgain = handedAgain;
    m.handedBefore = handedBefore;
    return m;
  };
  auto again = [&](const std::string& id, const std::string& text) { return from(id, text, true, true); };
  struct Step {
    const char* name;
    sdk::ChatMessage message;
    bool kept;
  };
  auto handOut = [&](const std::vector<Step>& steps) {
    store->handOutBegins();
    for (const auto& step : steps) { EXPECT_EQ(store->insertMessage(step.message), step.kept) << step.name; }
    store->handOutEnded();
  };
  // Kept live, not counted yet: the connection ends.
  for (auto [id, text] : {std::pair{"r1", "ok"}, {"r2", "ok"}, {"r3", "fine"}, {"r4", "later"}}) {
    ASSERT_TRUE(store->insertMessage(from(id, text, false, false)));
  }
  handOut({{"the first ok again", again("dg-ok", "ok"), false},
           {"the second ok again, of the same second", again("dg-ok", "ok"), false},
           {"a third ok of that second, never kept", again("dg-ok", "ok"), true},
           {"fine again", again("dg-fine", "fine"), false},
           {"later, said while away", from("dg-later", "later", true, false), true},
           {"later once more in that second", from("dg-later", "later", true, false), true}});
  // Killed before the server counted any: each copy once more.
  handOut({{"ok 1", again("dg-ok", "ok"), false},
           {"ok 2", again("dg-ok", "ok"), false},
           {"ok 3", again("dg-ok", "ok"), false},
           {"fine", again("dg-fine", "fine"), false},
           {"later 1", again("dg-later", "later"), false},
           {"later 2", again("dg-later", "later"), false}});
  // The server counted them: what comes now is new.
  handOut({{"ok, handed before and never kept", again("dg-ok-later", "ok"), true},
           {"later, said while away again", from("dg-later-again", "later", true, false), true}});
  EXPECT_EQ(store->loadMessages("bob", 20, 0).size(), 9u);
  EXPECT_NE(store->message({"dg-later-2", "bob", "bob"}), nullptr);
}

}  // namespace

namespace {

// Pages before a shown message walk the list's order (time, then arrival), so messages of
// the same millisecond split across two pages are neither lost nor shown twice; a shown
// message that has gone since pages by its time.
TEST_F(ChatStoreTest, APageBeforeAShownMessageTakesTheListsOrderAcrossEqualTimes) {
  auto store = sdk::ChatStore::open(dir_).value();
  for (int i = 0; i < 7; ++i) {
    auto m = sent("m" + std::to_string(i));
    m.timestamp = i < 5 ? 1000 : 2000 + i;  // five of the same time
    ASSERT_TRUE(store->saveMessage(m));
  }
  auto ids = [](const std::vector<std::shared_ptr<sdk::ChatMessage>>& page) {
    std::string out;
    for (const auto& m : page) { out += m->messageId + " "; }
    return out;
  };
  EXPECT_EQ(ids(store->loadMessages("peer", 3, 0)), "m4 m5 m6 ");
  EXPECT_EQ(ids(store->loadMessagesBefore({"m4", "me", "peer"}, 3, 1000)), "m1 m2 m3 ");
  EXPECT_EQ(ids(store->loadMessagesBefore({"m1", "me", "peer"}, 3, 1000)), "m0 ");
  EXPECT_EQ(ids(store->loadMessagesBefore({"m0", "me", "peer"}, 3, 1000)), "");
  EXPECT_EQ(ids(store->loadMessagesBefore({"gone", "me", "peer"}, 3, 2006)), "m3 m4 m5 ");
  EXPECT_EQ(ids(store->loadMessagesBefore({"m4", "me", "other"}, 3, 1000)), "");
}

}  // namespace

namespace {

// A store written by the first version of the file (messages numbered by AUTOINCREMENT,
// every row in the unread index) opens: its rows keep their order, unread counts and
// states, and the file is the current version from then on, new rows after the old.
TEST_F(ChatStoreTest, AFileOfTheFirstVersionOpensWithItsMessages) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "chat.sqlite").c_str(), &db), SQLITE_OK);
  const char* version1 = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE messages(seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, peer TEXT NOT NULL,
  kind INTEGER NOT NULL, sender TEXT NOT NULL, receiver TEXT NOT NULL, ts INTEGER NOT NULL, delivery INTEGER NOT NULL,
  isRead INTEGER NOT NULL, readAcked INTEGER NOT NULL, deliveryAcked INTEGER NOT NULL, groupSender TEXT NOT NULL,
  encrypted INTEGER NOT NULL, bodies TEXT NOT NULL, ext TEXT);
CREATE INDEX messagesByTime ON messages(peer, ts, seq);
CREATE INDEX messagesUnread ON messages(peer, isRead);
CREATE TABLE deleted(id TEXT PRIMARY KEY) WITHOUT ROWID;
CREATE TABLE conversations(peer TEXT PRIMARY KEY, kind INTEGER NOT NULL, extras TEXT);
INSERT INTO messages VALUES(7, 'late', 'peer', 0, 'peer', 'me', 1000, 2, 0, 0, 0, '', 0,
  '[{"kind":0,"text":"second"}]', '{"nickname":"车友"}');
INSERT INTO messages VALUES(3, 'early', 'peer', 0, 'peer', 'me', 1000, 2, 0, 0, 0, '', 0,
  '[{"kind":0,"text":"first"}]', NULL);
INSERT INTO messages VALUES(9, 'mine', 'peer', 0, 'me', 'peer', 900, 1, 1, 0, 0, '', 0,
  '[{"kind":0,"text":"unsent"}]', NULL);
INSERT INTO conversations VALUES('peer', 0, NULL);
INSERT INTO deleted VALUES('gone');
)sql";
  ASSERT_EQ(sqlite3_exec(db, version1, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  auto store = sdk::ChatStore::open(dir_).value();
  auto page = store->loadMessages("peer", 10, 0);
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0]->messageId, "mine");
  EXPECT_EQ(page[1]->bodies.at(0).text, "first");  // same time: stored order
  EXPECT_EQ(page[2]->ext["nickname"].text(), "车友");
  EXPECT_EQ(store->unreadCount("peer"), 2);
  EXPECT_EQ(store->takeUnsent("me").size(), 1u);
  EXPECT_EQ(store->conversations().size(), 1u);

  auto newer = sent("newer");
  newer.timestamp = 1000;
  newer.isRead = false;
  ASSERT_TRUE(store->saveMessage(newer));
  EXPECT_EQ(store->loadMessages("peer", 1, 0).at(0)->messageId, "newer");
  EXPECT_EQ(store->unreadCount("peer"), 3);
  EXPECT_TRUE(store->markAllRead("peer"));
  EXPECT_EQ(store->unreadCount("peer"), 0);
  // Ids are kept per sender now; what was deleted then stays deleted from anyone.
  auto sameId = sent("late");
  sameId.from = "other";
  sameId.conversationId = "other";
  EXPECT_TRUE(store->insertMessage(sameId));
  EXPECT_FALSE(store->saveMessage(sent("gone")));
  store.reset();

  ASSERT_EQ(sqlite3_open((dir_ / "chat.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT (SELECT user_version FROM pragma_user_version), "
                               "(SELECT count(*) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%')",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 6);
  EXPECT_EQ(sqlite3_column_int(stmt, 1), 0);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ(sdk::ChatStore::open(dir_).value()->loadMessages("peer", 10, 0).size(), 4u);  // opens again as it is
}

}  // namespace

namespace {

// A conversation read once and not changed since skips the store when the list loads
// again; every write to the store that moves its unread count or latest message, made
// behind its back (from another thread too), shows on the next load.
TEST_F(ChatStoreTest, EveryWriteThatMovesAConversationShowsOnItsNextReload) {
  auto store = sdk::ChatStore::open(dir_).value();
  auto received = [](const std::string& peer, const std::string& id, long long ts, bool read) {
    sdk::ChatMessage m;
    m.messageId = id;
    m.conversationId = peer;
    m.from = peer;
    m.to = "me";
    m.timestamp = ts;
    m.isRead = read;
    m.bodies = {sdk::ChatBody::textBody(id)};
    return m;
  };
  struct Case {
    const char* name;
    std::function<void(sdk::ChatStore&, const std::string& peer)> write;
    int unread;
    const char* latest;  // empty: none
  };
  const std::vector<Case> cases = {
      {"new message", [&](auto& s, auto& p) { s.saveMessage(received(p, "new", 3000, false)); }, 2, "new"},
      {"inserted message", [&](auto& s, auto& p) { s.insertMessage(received(p, "new", 3000, true)); }, 1, "new"},
      {"stored copy replaced", [&](auto& s, auto& p) { s.saveMessage(received(p, "old", 4000, false)); }, 2, "old"},
      {"read",
       [](auto& s, auto& p) {
         s.markRead({"unread", p, p}, true);
       },
       0, "unread"},
      {"unread",
       [](auto& s, auto& p) {
         s.markRead({"old", p, p}, false);
       },
       2, "unread"},
      {"all read", [](auto& s, auto& p) { s.markAllRead(p); }, 0, "unread"},
      {"deleted",
       [](auto& s, auto& p) {
         s.deleteMessage({"unread", p, p});
       },
       0, "old"},
      {"all deleted", [](auto& s, auto& p) { s.deleteAllMessages(p); }, 0, ""},
      {"conversation removed with its messages", [](auto& s, auto& p) { s.removeConversation(p, true); }, 0, ""},
      {"written off the main thread",
       [&](auto& s, auto& p) { std::thread([&] { s.saveMessage(received(p, "new", 3000, false)); }).join(); }, 2,
       "new"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string peer = "p" + std::to_string(n++);
    store->saveMessage(received(peer, "old", 1000, true));
    store->saveMessage(received(peer, "unread", 2000, false));
    auto conversation = sdk::ChatConversation::create(peer, sdk::ChatKind::Single, store);
    env_.runUntilIdle();
    conversation->reload();
    auto shown = conversation->latestMessage();
    conversation->reload();
    EXPECT_EQ(conversation->latestMessage(), shown);  // the same live message

    c.write(*store, peer);
    conversation->reload();
    EXPECT_EQ(conversation->unreadMessagesCount(), c.unread);
    auto latest = conversation->latestMessage();
    EXPECT_EQ(latest ? latest->messageId : "", c.latest);
    env_.runUntilIdle();
  }
}

}  // namespace

namespace {

// Two members of a room who both number their messages "1": each call by key reaches the
// message of that sender only.
TEST_F(ChatStoreTest, CallsByKeyReachTheSendersMessageOnly) {
  auto store = sdk::ChatStore::open(dir_).value();
  struct Case {
    const char* name;
    std::function<bool(sdk::ChatStore&, const sdk::ChatMessageKey&)> write;
    std::function<bool(const sdk::ChatMessage*)> written;
  };
  const std::vector<Case> cases = {
      {"deleted", [](auto& s, auto& key) { return s.deleteMessage(key); }, [](auto* m) { return !m; }},
      {"read", [](auto& s, auto& key) { return s.markRead(key, true); }, [](auto* m) { return m->isRead; }},
      {"ext",
       [](auto& s, auto& key) {
         return s.updateExt(key, base::Value::dictionary({{"isPlayed", true}}));
       },
       [](auto* m) { return m->ext["isPlayed"].boolValue(); }},
      {"delivery state", [](auto& s, auto& key) { return s.setDeliveryState(key, sdk::ChatDeliveryState::Failure); },
       [](auto* m) { return m->deliveryState == sdk::ChatDeliveryState::Failure; }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string room = "room" + std::to_string(n++);
    for (const char* member : {"amy", "ben"}) {
      auto m = sent("1");
      m.from = m.groupSenderName = member;
      m.conversationId = m.to = room;
      m.kind = sdk::ChatKind::Group;
      m.deliveryState = sdk::ChatDeliveryState::Delivered;
      m.timestamp = member == std::string("amy") ? 2000 : 1000;
      ASSERT_TRUE(store->insertMessage(m));
    }
    const sdk::ChatMessageKey amy{"1", "amy", room}, ben{"1", "ben", room};
    EXPECT_TRUE(c.write(*store, amy));
    EXPECT_TRUE(c.written(store->message(amy).get()));
    auto other = store->message(ben);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->from, "ben");
    EXPECT_FALSE(c.written(other.get()));
    EXPECT_EQ(store->wasDeleted(amy), store->message(amy) == nullptr);
    EXPECT_FALSE(store->wasDeleted(ben));
  }
  // The page before a shown message starts at that sender's.
  auto page = store->loadMessagesBefore({"1", "amy", "room1"}, 10, 2000);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0]->from, "ben");
}

}  // namespace
