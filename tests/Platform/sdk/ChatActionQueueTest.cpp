#include "Platform/sdk/ChatActionQueue.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatStore.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using sdk::ChatAction;

/// A queue over a store of its own, whose server replies when the test says so.
class ChatActionQueueTest : public testing::Test {
 protected:
  using Reply = std::function<void(const base::Result<base::Ok>&)>;

  ChatActionQueueTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "chatactions.XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    store_ = sdk::ChatStore::open(dir_ / "a").value();
    queue_ = makeQueue();
    queue_->open(store_);
  }
  ~ChatActionQueueTest() override { std::filesystem::remove_all(dir_); }

  std::shared_ptr<sdk::ChatActionQueue> makeQueue() {
    return sdk::ChatActionQueue::create(
        [this](const ChatAction& action, Reply reply) {
          performed_.push_back({action, std::move(reply)});
        },
        [this](const ChatAction& action, const base::Status& status) {
          ended_.push_back(action.user + (status.ok() ? " ok" : " " + std::to_string(status.error().code)));
        });
  }
  // Answers the oldest action on the wire.
  void answer(const base::Result<base::Ok>& result) {
    ASSERT_FALSE(performed_.empty());
    auto reply = std::move(performed_.front().second);
    performed_.erase(performed_.begin());
    reply(result);
  }

  base::test::TaskEnvironment env_;
  std::filesystem::path dir_;
  std::shared_ptr<sdk::ChatStore> store_;
  std::shared_ptr<sdk::ChatActionQueue> queue_;
  std::vector<std::pair<ChatAction, Reply>> performed_;
  std::vector<std::string> ended_;
  const ChatAction accept_{ChatAction::Kind::AcceptBuddy, {}, "bob", {}};
  const ChatAction decline_{ChatAction::Kind::DeclineJoin, "g1", "carol", "full"};
};

// Kept in the store from the moment it is queued (a queue opened on it later, as the next
// launch's, has it), sent again after each failure to reach the server, and gone from the
// store once the server has it.
TEST_F(ChatActionQueueTest, AnActionWaitsInTheStoreUntilTheServerHasIt) {
  std::vector<std::string> told;
  ASSERT_TRUE(queue_
                  ->add(
                      accept_, [&](const base::Status& s) { told.push_back(s.ok() ? "ok" : "error"); },
                      /*sendNow=*/false)
                  .ok());
  ASSERT_TRUE(queue_->add(decline_, nullptr, /*sendNow=*/false).ok());
  EXPECT_TRUE(performed_.empty());
  EXPECT_EQ(queue_->pending(), (std::vector<ChatAction>{accept_, decline_}));
  env_.runUntilIdle();
  auto nextLaunch = makeQueue();
  nextLaunch->open(store_);
  EXPECT_EQ(nextLaunch->pending(), (std::vector<ChatAction>{accept_, decline_}));
  EXPECT_TRUE(queue_->answerWaits({}, "bob"));
  EXPECT_TRUE(queue_->answerWaits("g1", "carol"));
  EXPECT_FALSE(queue_->answerWaits({}, "carol"));

  queue_->sendAll();
  ASSERT_EQ(performed_.size(), 2u);
  EXPECT_EQ(performed_[0].first, accept_);
  answer(base::Error{sdk::kChatErrorNetwork, "away"});
  EXPECT_TRUE(told.empty());
  queue_->sendAll();  // back: the one kept goes again, the one on its way does not
  ASSERT_EQ(performed_.size(), 2u);
  answer(base::Error{sdk::kChatErrorNotFound, "no such group"});
  answer(base::Ok{});
  EXPECT_EQ(told, std::vector<std::string>{"ok"});
  EXPECT_EQ(ended_, (std::vector<std::string>{"carol " + std::to_string(sdk::kChatErrorNotFound), "bob ok"}));
  EXPECT_TRUE(queue_->pending().empty());
  EXPECT_TRUE(store_->actions().empty());
}

// The same action while one waits is that one: one send, every caller told.
TEST_F(ChatActionQueueTest, TheSameActionAgainGoesOutOnceAndTellsEveryCaller) {
  int told = 0;
  ASSERT_TRUE(queue_
                  ->add(
                      accept_, [&](const base::Status&) { ++told; }, /*sendNow=*/true)
                  .ok());
  ASSERT_TRUE(queue_
                  ->add(
                      accept_, [&](const base::Status&) { ++told; }, /*sendNow=*/true)
                  .ok());
  EXPECT_EQ(performed_.size(), 1u);
  EXPECT_EQ(store_->actions().size(), 1u);
  answer(base::Ok{});
  EXPECT_EQ(told, 2);
  EXPECT_EQ(ended_.size(), 1u);
}

// A failure to reach the server that crossed a new sign-in on the wire goes again at once;
// a reply to what another account's store holds changes nothing.
TEST_F(ChatActionQueueTest, RepliesThatCrossedASignInOrAnotherAccount) {
  ASSERT_TRUE(queue_->add(accept_, nullptr, /*sendNow=*/true).ok());
  queue_->sendAll();  // signed in again while it is on its way
  EXPECT_EQ(performed_.size(), 1u);
  answer(base::Error{sdk::kChatErrorNotLoggedIn, "signed out"});
  ASSERT_EQ(performed_.size(), 1u);

  auto other = sdk::ChatStore::open(dir_ / "b").value();
  queue_->open(other);
  EXPECT_TRUE(queue_->pending().empty());
  answer(base::Ok{});
  EXPECT_TRUE(ended_.empty());
  EXPECT_EQ(store_->actions().size(), 1u);  // the first account's next sign-in sends it
}

// A batch the store lost (an error on a later write rolled it back) takes the row of an
// action queued in it along; the next action's row is another, so the answer to the lost one
// settles that one only, and the next stays waiting, in the store too.
TEST_F(ChatActionQueueTest, AnActionOfABatchTheStoreLostTakesNoOthersPlace) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_ / "a" / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER full BEFORE INSERT ON messages WHEN NEW.id = 'boom' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(queue_->add(accept_, nullptr, /*sendNow=*/true).ok());
  sdk::ChatMessage boom;
  boom.messageId = "boom";
  boom.conversationId = boom.to = "peer";
  boom.from = "me";
  ASSERT_FALSE(store_->insertMessage(boom));
  ASSERT_TRUE(queue_->add(decline_, nullptr, /*sendNow=*/true).ok());
  ASSERT_EQ(performed_.size(), 2u);

  answer(base::Ok{});
  EXPECT_EQ(ended_, std::vector<std::string>{"bob ok"});
  EXPECT_EQ(queue_->pending(), std::vector<ChatAction>{decline_});
  env_.runUntilIdle();
  ASSERT_EQ(store_->actions().size(), 1u);
  EXPECT_EQ(store_->actions()[0].second, decline_);
  answer(base::Ok{});
  EXPECT_TRUE(queue_->pending().empty());
  EXPECT_TRUE(store_->actions().empty());
}

}  // namespace
