#include "Platform/sdk/ChatStore.hpp"

#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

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
  EXPECT_TRUE(store->markDeliveryAcked("b", true));
  EXPECT_NE(store->message("c"), nullptr);
  EXPECT_EQ(committedRows(), 0);
  env_.runUntilIdle();
  EXPECT_EQ(committedRows(), 3);
  EXPECT_TRUE(store->message("b")->isDeliveryAcked);

  EXPECT_TRUE(store->saveMessage(sent("d")));
  store.reset();
  EXPECT_EQ(committedRows(), 4);
}

// Acknowledgements mark the stored row in place; a read ack only for a message we sent.
TEST_F(ChatStoreTest, AcknowledgementsMarkTheStoredRow) {
  auto store = sdk::ChatStore::open(dir_).value();
  store->saveMessage(sent("mine"));
  auto theirs = sent("theirs");
  theirs.from = "peer";
  store->saveMessage(theirs);

  EXPECT_TRUE(store->markReadAcked("mine", "me"));
  EXPECT_FALSE(store->markReadAcked("theirs", "me"));
  EXPECT_FALSE(store->markReadAcked("unknown", "me"));
  EXPECT_FALSE(store->markDeliveryAcked("unknown", true));
  EXPECT_TRUE(store->markDeliveryAcked("theirs", false));

  auto mine = store->message("mine");
  EXPECT_TRUE(mine->isReadAcked);
  EXPECT_FALSE(mine->isDeliveryAcked);
  EXPECT_EQ(mine->bodies.at(0).text, "hello");
  EXPECT_FALSE(store->message("theirs")->isReadAcked);
  EXPECT_EQ(store->message("theirs")->deliveryState, sdk::ChatDeliveryState::Failure);
}

}  // namespace
