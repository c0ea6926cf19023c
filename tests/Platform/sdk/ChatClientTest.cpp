#include "Platform/sdk/ChatClient.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/sdk/ChatStore.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using sdk::AccountInfo;

/// Writes down every event it hears, in order.
class RecordingObserver : public sdk::ChatClientObserver {
 public:
  void onLoggedInElsewhere() override { hear("loggedInElsewhere"); }
  void onAccountRemoved() override { hear("accountRemoved"); }
  void onConnectionChanged(sdk::ConnectionState state) override {
    hear(state == sdk::ConnectionState::Connected ? "connected" : "disconnected");
  }
  void onAutoLoginStarting(const AccountInfo& account, const base::Status& status) override {
    hear("autoLoginStarting " + account.username + (status.ok() ? "" : " error"));
  }
  void onAutoLoginFinished(const AccountInfo& account, const base::Status& status) override {
    hear("autoLoginFinished " + account.username +
         (status.ok() ? "" : " error " + std::to_string(status.error().code)));
  }
  void onDeviceTokenBound(const base::Status& status) override { hear(status.ok() ? "tokenBound" : "tokenBindFailed"); }
  void onMessage(const std::shared_ptr<sdk::ChatMessage>& message) override {
    messages.push_back(message);
    hear("message " + message->messageId);
  }

  std::function<void()> onHear;  // runs inside the event, after it is written down
  std::vector<std::string> heard;
  std::vector<std::shared_ptr<sdk::ChatMessage>> messages;  // as onMessage handed them out

 private:
  void hear(std::string event) {
    heard.push_back(std::move(event));
    if (onHear) { onHear(); }
  }
};

/// Answers of one completion: how often it ran and with what.
struct AccountAnswer {
  int calls = 0;
  std::optional<AccountInfo> info;
  std::optional<base::Error> error;
  sdk::ChatClient::AccountCompletion completion() {
    return [this](const base::Result<AccountInfo>& result) {
      ++calls;
      info.reset();
      error.reset();
      if (result.ok()) {
        info = result.value();
      } else {
        error = result.error();
      }
    };
  }
};

std::shared_ptr<sdk::ChatMessage> makeMessage(std::string id, std::string from, std::string to, sdk::ChatKind kind) {
  auto message = std::make_shared<sdk::ChatMessage>();
  message->messageId = std::move(id);
  message->from = std::move(from);
  message->to = std::move(to);
  message->conversationId = kind == sdk::ChatKind::Single ? message->from : message->to;
  message->kind = kind;
  return message;
}

class ChatClientTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "chattest.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    hub_->addAccount("alice", "PW1");
    hub_->addAccount("bob", "PW2");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // One launch of the app on a device: a service keeping its account under `device`.
  std::shared_ptr<sdk::ChatService> launch(const std::string& device = "phone") {
    auto service = sdk::ChatService::create(hub_->connect(), dir_ / device);
    service->registerClient("rudededu204#velotrix", "pushvrqDis", {.consoleLogging = true});
    return service;
  }

  std::shared_ptr<RecordingObserver> observe(sdk::ChatClient& client) {
    auto observer = std::make_shared<RecordingObserver>();
    client.addObserver(observer);
    return observer;
  }

  void signIn(sdk::ChatClient& client, const std::string& user, const std::string& password) {
    AccountAnswer answer;
    client.signIn(user, password, answer.completion());
    env_.runUntilIdle();
    ASSERT_EQ(answer.calls, 1);
    ASSERT_FALSE(answer.error) << answer.error->text;
  }

  base::test::TaskEnvironment env_;
  std::filesystem::path dir_;
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
};

TEST_F(ChatClientTest, SignInAnswersOnceOnALaterTurn) {
  auto service = launch();
  auto& client = *service->client();

  struct Case {
    const char* user;
    const char* password;
    bool succeeds;
  };
  for (const Case& c : {Case{"alice", "wrong", false}, Case{"nobody", "PW1", false}, Case{"alice", "PW1", true}}) {
    SCOPED_TRACE(testing::Message() << c.user << "/" << c.password);
    AccountAnswer answer;
    client.signIn(c.user, c.password, answer.completion());
    EXPECT_EQ(answer.calls, 0) << "never inside the call";
    env_.runUntilIdle();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(client.loggedIn(), c.succeeds);
    if (c.succeeds) {
      EXPECT_EQ(answer.info, AccountInfo{"alice"});
      EXPECT_FALSE(answer.error);
      EXPECT_EQ(client.accountInfo(), AccountInfo{"alice"});
    } else {
      EXPECT_FALSE(answer.info);
      ASSERT_TRUE(answer.error);
      EXPECT_EQ(answer.error->code, sdk::kChatErrorAuthentication);
      EXPECT_FALSE(client.accountInfo());
    }
  }
  EXPECT_EQ(client.calls().lastArguments("signIn")["password"].text(), "PW1");

  AccountAnswer first, second;
  client.signIn("bob", "PW2", first.completion());
  client.signIn("bob", "PW2", second.completion());
  env_.runUntilIdle();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.error->code, sdk::kChatErrorBusy);
  EXPECT_EQ(client.accountInfo(), AccountInfo{"bob"});
}

TEST_F(ChatClientTest, ObserversAddedTwiceHearOnceAndMayLeaveDuringAnEvent) {
  auto phone = launch("phone");
  auto& client = *phone->client();
  signIn(client, "alice", "PW1");

  auto first = observe(client);
  client.addObserver(first);
  auto second = observe(client);
  auto third = observe(client);
  // The first observer, hearing the event, removes the second and itself.
  first->onHear = [&] {
    client.removeObserver(second.get());
    client.removeObserver(first.get());
  };
  client.removeObserver(nullptr);

  auto tablet = launch("tablet");
  tablet->client()->signIn("alice", "PW1", nullptr);
  env_.runUntilIdle();
  EXPECT_TRUE(tablet->client()->loggedIn());
  EXPECT_FALSE(client.loggedIn());
  EXPECT_EQ(first->heard, (std::vector<std::string>{"loggedInElsewhere"}));
  EXPECT_TRUE(second->heard.empty());
  EXPECT_EQ(third->heard, (std::vector<std::string>{"loggedInElsewhere"}));

  third.reset();  // gone without removing itself
  hub_->signInElsewhere("alice");
  EXPECT_FALSE(tablet->client()->loggedIn());
  env_.runUntilIdle();
  EXPECT_EQ(first->heard.size(), 1u);
}

TEST_F(ChatClientTest, ServerEventsArriveLaterAndInOrder) {
  auto service = launch();
  auto& client = *service->client();
  auto observer = observe(client);
  service->forwardDeviceToken("tok-1");
  signIn(client, "alice", "PW1");
  EXPECT_EQ(hub_->deviceToken("alice"), "tok-1");

  hub_->setReachable(false);
  AccountAnswer offline;
  client.signIn("alice", "PW1", offline.completion());
  hub_->setReachable(true);
  auto message = makeMessage("m1", "bob", "alice", sdk::ChatKind::Single);
  EXPECT_EQ(hub_->deliver(message), 1u);
  hub_->removeAccount("alice");
  EXPECT_EQ(observer->heard, (std::vector<std::string>{"tokenBound"})) << "nothing inside the causing calls";

  env_.runUntilIdle();
  EXPECT_EQ(offline.error->code, sdk::kChatErrorNetwork);
  EXPECT_EQ(observer->heard,
            (std::vector<std::string>{"tokenBound", "disconnected", "connected", "message m1", "accountRemoved"}));
  EXPECT_FALSE(client.loggedIn());
  EXPECT_FALSE(client.accountInfo());
  EXPECT_TRUE(client.conversationList().empty());
}

TEST_F(ChatClientTest, LogOffAnswersOnceWhateverTheServerSays) {
  auto service = launch();
  auto& client = *service->client();
  service->forwardDeviceToken("tok-1");

  struct Case {
    const char* what;
    bool signedIn;
    std::optional<base::Error> injected;
    int expectedError;  // 0: none
  };
  for (const Case& c :
       {Case{"never signed in", false, std::nullopt, sdk::kChatErrorNotLoggedIn},
        Case{"signed in", true, std::nullopt, 0},
        Case{"server unreachable", true, base::Error{sdk::kChatErrorNetwork, "down"}, sdk::kChatErrorNetwork}}) {
    SCOPED_TRACE(c.what);
    if (c.signedIn) {
      signIn(client, "alice", "PW1");
      client.setAutoLoginEnabled(true);
    }
    if (c.injected) { hub_->failNext(sdk::ChatHub::Operation::SignOut, *c.injected); }
    AccountAnswer answer;
    client.logOff(/*unbindDeviceToken=*/true, answer.completion());
    EXPECT_EQ(answer.calls, 0);
    EXPECT_FALSE(client.loggedIn()) << "forgotten here at once";
    EXPECT_FALSE(client.autoLoginEnabled());
    env_.runUntilIdle();
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.error ? answer.error->code : 0, c.expectedError);
    if (!c.expectedError) {
      EXPECT_EQ(answer.info, AccountInfo{"alice"});
      EXPECT_EQ(hub_->deviceToken("alice"), "") << "token unbound";
    }
  }
  EXPECT_EQ(client.calls().lastArguments("logOff")["unbindDeviceToken"], base::Value(true));

  // The server missed the last log-off and still counts the session; the user, logged
  // off here, must not be told of a login elsewhere.
  auto observer = observe(client);
  hub_->signInElsewhere("alice");
  env_.runUntilIdle();
  EXPECT_TRUE(observer->heard.empty());
}

TEST_F(ChatClientTest, AutomaticLoginResumesTheKeptAccountOnTheNextLaunch) {
  {
    auto first = launch();
    signIn(*first->client(), "alice", "PW1");
    first->client()->setAutoLoginEnabled(true);
  }
  auto second = launch();
  auto& client = *second->client();
  EXPECT_EQ(client.accountInfo(), AccountInfo{"alice"}) << "known at once, before the login ends";
  EXPECT_TRUE(client.autoLoginEnabled());
  EXPECT_FALSE(client.loggedIn());
  auto observer = observe(client);
  env_.runUntilIdle();
  EXPECT_EQ(observer->heard, (std::vector<std::string>{"autoLoginStarting alice", "autoLoginFinished alice"}));
  EXPECT_TRUE(client.loggedIn());

  // The account went meanwhile: the login fails and the account is forgotten.
  hub_->removeAccount("alice");
  env_.runUntilIdle();
  hub_->addAccount("alice", "PW1");
  signIn(client, "alice", "PW1");
  client.setAutoLoginEnabled(true);
  hub_->signInElsewhere("alice");
  auto third = launch();
  auto thirdObserver = observe(*third->client());
  env_.runUntilIdle();
  EXPECT_EQ(thirdObserver->heard,
            (std::vector<std::string>{"autoLoginStarting alice", "autoLoginFinished alice error 202"}));
  EXPECT_FALSE(third->client()->accountInfo());
  EXPECT_FALSE(third->client()->autoLoginEnabled());

  // Logged off: no automatic login afterwards.
  signIn(*third->client(), "alice", "PW1");
  third->client()->setAutoLoginEnabled(true);
  third->client()->logOff(true, nullptr);
  env_.runUntilIdle();
  auto fourth = launch();
  auto fourthObserver = observe(*fourth->client());
  env_.runUntilIdle();
  EXPECT_TRUE(fourthObserver->heard.empty());
  EXPECT_FALSE(fourth->client()->accountInfo());
}

// A burst of messages, answered, leaves nothing behind for the send time-out's length:
// no task per message on the run loop, no message held (a phone sending fast would
// otherwise hold every message of the last half minute).
TEST_F(ChatClientTest, AnsweredSendsLeaveNothingBehind) {
  auto service = launch();
  auto& client = *service->client();
  signIn(client, "alice", "PW1");
  env_.runUntilIdle();
  const size_t before = base::RunLoop::main().pendingCount();
  std::vector<std::weak_ptr<sdk::ChatMessage>> sent;
  for (int i = 0; i < 200; ++i) {
    sent.push_back(
        client.postMessage(sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody("burst")})));
  }
  env_.runUntilIdle();
  sent.pop_back();  // the conversation keeps its latest message
  for (const auto& message : sent) { EXPECT_TRUE(message.expired()); }
  EXPECT_LE(base::RunLoop::main().pendingCount(), before + 1);  // the one deadline timer
}

// A failed message sent again keeps its place among the others (its time and order in the
// store): the conversation's last message stays the one the chat lists last, also when
// both were sent in the same millisecond.
TEST_F(ChatClientTest, AResentMessageLeavesTheLastMessageWhereTheChatListsIt) {
  auto service = launch();
  auto& client = *service->client();
  signIn(client, "alice", "PW1");
  hub_->setReachable(false);
  auto first =
      client.postMessage(sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody("1")}));
  auto second =
      client.postMessage(sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody("2")}));
  env_.runUntilIdle();
  ASSERT_EQ(first->deliveryState, sdk::ChatDeliveryState::Failure);
  ASSERT_EQ(first->timestamp, second->timestamp);
  client.repostMessage(first);
  env_.runUntilIdle();
  auto conversation = client.openConversation("bob", sdk::ChatKind::Single, /*create=*/false);
  ASSERT_TRUE(conversation);
  auto listed = conversation->loadMessages(10, 0);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed.back()->messageId, second->messageId);
  ASSERT_TRUE(conversation->latestMessage());
  EXPECT_EQ(conversation->latestMessage()->messageId, listed.back()->messageId);
}

/// One account's conversations as a list shows them: in order, each with its unread count,
/// its latest message and its extras.
std::string listed(const std::vector<std::shared_ptr<sdk::ChatConversation>>& conversations) {
  std::string out;
  for (const auto& c : conversations) {
    auto latest = c->latestMessage();
    out += c->peer() + " kind " + std::to_string(static_cast<int>(c->kind())) + " unread " +
           std::to_string(c->unreadMessagesCount()) + " latest " +
           (latest ? latest->messageId + " from " + latest->from + " at " + std::to_string(latest->timestamp) : "-") +
           " extras " + (c->extras().isMissing() ? "-" : c->extras().toJson()) + "\n";
  }
  return out;
}

// Runs SQL on the store's file from a connection of its own (what the client has written
// is committed first): a change the client does not know of.
void behindTheClientsBack(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

/// A signed-in account with a hub of its own, and what a peer or the test does to it.
struct Account {
  base::test::TaskEnvironment& env;
  std::filesystem::path dir;
  std::shared_ptr<sdk::ChatHub> hub = sdk::ChatHub::create();
  std::shared_ptr<sdk::ChatService> service;
  int received = 0;

  Account(base::test::TaskEnvironment& e, std::filesystem::path d) : env(e), dir(std::move(d)) {
    for (const char* user : {"alice", "bob", "carol", "dave"}) { hub->addAccount(user, "pw"); }
    service = sdk::ChatService::create(hub->connect(), dir);
    client().signIn("alice", "pw", [](const auto&) {});
    env.runUntilIdle();
  }
  sdk::ChatClient& client() { return *service->client(); }
  std::filesystem::path storeDir() const { return dir / "users" / "alice"; }
  std::shared_ptr<sdk::ChatMessage> say(const std::string& to, const std::string& text, const std::string& id = {}) {
    auto message = sdk::ChatMessage::create(to, sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)});
    if (!id.empty()) { message->messageId = id; }
    return client().postMessage(message);
  }
  // A message from `from` with this id, stamped `ago` ms before now.
  void hear(const std::string& from, const std::string& id, std::int64_t ago = 0) {
    auto message = makeMessage(id, from, "alice", sdk::ChatKind::Single);
    message->timestamp = static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000.0) - ago;
    message->bodies = {sdk::ChatBody::textBody("heard " + id)};
    hub->deliver(message);
  }
  std::shared_ptr<sdk::ChatConversation> with(const std::string& peer) {
    return client().openConversation(peer, sdk::ChatKind::Single, /*create=*/false);
  }
  // The list as the store alone gives it, read by a connection of its own.
  std::string fresh() {
    auto store = sdk::ChatStore::open(storeDir()).value();
    std::vector<std::shared_ptr<sdk::ChatConversation>> conversations;
    for (auto& row : store->conversations()) {
      conversations.push_back(sdk::ChatConversation::create(row.peer, row.kind, store, {}, row.extras));
    }
    return listed(conversations);
  }
};

// The client keeps its conversations' unread counts and latest messages in step with what
// it writes, so that the list's next load reads none of them again: whatever the writes,
// that list is the one the store gives on its own. Messages of the same time, older ones,
// repeats and deleted ids, a replaced row, marks by id, a removed conversation, extras
// (which move the stored row), writes from another thread, and a failed write that rolls
// back the turn's batch with what was written before it.
TEST_F(ChatClientTest, TheConversationsKeptAlongsideTheStoreAreTheOnesItHolds) {
  struct Case {
    const char* name;
    std::function<void(Account&)> writes;
  };
  const std::vector<Case> cases = {
      {"sent",
       [](Account& a) {
         a.say("bob", "again");
         a.say("dave", "new");
       }},
      {"received",
       [](Account& a) {
         a.hear("bob", "b3");
         a.hear("bob", "b4");
         a.hear("dave", "d1");
       }},
      {"sent and received in the same millisecond",
       [](Account& a) {
         a.say("bob", "mine");
         a.hear("bob", "b3");
         a.say("bob", "mine too");
       }},
      {"received older than the latest",
       [](Account& a) {
         a.hear("bob", "b3", 60000);
         a.hear("carol", "c2", 1);
       }},
      {"a repeat, and a deleted id again",
       [](Account& a) {
         a.hear("bob", "b3");
         a.hear("bob", "b3");
         a.with("bob")->deleteMessage("b2", "bob");
         a.hear("bob", "b2");
       }},
      {"sent with an id stored before, now the latest",
       [](Account& a) {
         a.env.fastForwardBy(1);
         a.say("bob", "replaced", "a1");
       }},
      {"sent with a deleted id",
       [](Account& a) {
         a.with("carol")->deleteMessage("a2", "alice");
         a.say("carol", "not kept", "a2");
       }},
      {"marked by id, and receipts",
       [](Account& a) {
         a.with("bob")->markMessageRead("b1", "bob", true);
         a.client().acknowledgeRead(a.with("bob")->latestMessage());
         a.hub->setReachable(false);
         a.say("bob", "fails");
       }},
      {"marked read on another thread",
       [](Account& a) { std::thread([conversation = a.with("bob")] { conversation->markAllRead(); }).join(); }},
      {"removed, then heard from again",
       [](Account& a) {
         a.client().removeConversation("bob", /*deleteMessages=*/true);
         a.hear("bob", "b3");
         a.client().removeConversation("carol", /*deleteMessages=*/false);
       }},
      {"extras",
       [](Account& a) {
         a.with("bob")->setExtras(base::Value::dictionary({{"groupSubject", "周末"}}));
       }},
      {"a failed write rolls the turn back",
       [](Account& a) {
         behindTheClientsBack(a.storeDir() / "chat.sqlite",
                              "CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.bodies LIKE '%boom%' "
                              "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END");
         a.hear("bob", "b3");
         a.say("dave", "new");
         a.say("carol", "boom");
         a.hear("carol", "c2");
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Account account(env_, dir_ / ("case" + std::to_string(n++)));
    // Two conversations, read as the list reads them.
    account.say("bob", "hi", "a1");
    account.hear("bob", "b1");
    env_.fastForwardBy(1);
    account.hear("bob", "b2");
    account.say("carol", "hello", "a2");
    account.hear("carol", "c1");
    env_.runUntilIdle();
    account.client().loadConversations();

    c.writes(account);
    env_.runUntilIdle();
    account.client().loadConversations();
    EXPECT_EQ(listed(account.client().conversationList()), account.fresh());
  }
}

// What the client wrote itself, and took on in its conversations, is not read back from the
// store when the list loads again (a change made behind its back shows that nothing was).
TEST_F(ChatClientTest, TheClientsOwnSendsAndReceiptsAreNotReadBackWhenTheListLoads) {
  Account account(env_, dir_ / "phone");
  account.say("bob", "hi");
  account.hear("bob", "b1");
  account.hear("carol", "c1");
  env_.runUntilIdle();
  account.client().loadConversations();
  account.say("bob", "again");
  account.hear("bob", "b2");
  account.say("dave", "new");
  env_.runUntilIdle();
  const std::string shown = listed(account.client().conversationList());

  behindTheClientsBack(account.storeDir() / "chat.sqlite", "UPDATE messages SET isRead = 1; DELETE FROM messages");
  account.client().loadConversations();
  EXPECT_EQ(listed(account.client().conversationList()), shown);
  EXPECT_NE(account.fresh(), shown);
}

TEST_F(ChatClientTest, CreateGroupAnswersWithTheNewGroup) {
  auto service = launch();
  auto& client = *service->client();
  int calls = 0;
  std::optional<sdk::ChatGroup> group;
  std::optional<base::Error> error;
  auto completion = [&](const base::Result<sdk::ChatGroup>& result) {
    ++calls;
    if (result.ok()) {
      group = result.value();
    } else {
      error = result.error();
    }
  };

  client.createGroup("临时会话组", "临时会话组", {"bob"}, "邀请您进入临时群聊", {}, completion);
  env_.runUntilIdle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(error->code, sdk::kChatErrorNotLoggedIn);

  signIn(client, "alice", "PW1");
  client.createGroup("临时会话组", "临时会话组", {"bob", "stranger"}, "邀请您进入临时群聊", {.style = 0}, completion);
  EXPECT_EQ(calls, 1);
  env_.runUntilIdle();
  EXPECT_EQ(calls, 2);
  ASSERT_TRUE(group);
  EXPECT_FALSE(group->groupId.empty());
  EXPECT_EQ(group->subject, "临时会话组");
  ASSERT_EQ(hub_->groups().size(), 1u);
  EXPECT_EQ(hub_->groups()[0].members, (std::vector<std::string>{"alice", "bob"}));
  EXPECT_EQ(client.calls().lastArguments("createGroup")["invitees"], base::Value::array({"bob", "stranger"}));

  // Group messages reach the other members' devices.
  auto bob = launch("bob");
  auto bobObserver = observe(*bob->client());
  signIn(*bob->client(), "bob", "PW2");
  auto message = makeMessage("g1", "alice", group->groupId, sdk::ChatKind::Group);
  EXPECT_EQ(hub_->deliver(message), 1u);
  env_.runUntilIdle();
  EXPECT_EQ(bobObserver->heard, (std::vector<std::string>{"message g1"}));
}

// An answer the store cannot keep is refused at once, and takes no other's place: the one
// waiting before it stays waiting, and goes once the server is back.
TEST_F(ChatClientTest, AnAnswerTheStoreCannotKeepIsRefusedAndTakesNoOthersPlace) {
  auto service = launch();
  auto& client = *service->client();
  signIn(client, "alice", "PW1");
  hub_->setReachable(false);
  const sdk::ChatAction waiting{sdk::ChatAction::Kind::DeclineBuddy, {}, "bob", "later"};
  ASSERT_TRUE(client.declineBuddyRequest("bob", "later").ok());
  env_.runUntilIdle();
  // From now on the disk takes no new action.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "phone" / "users" / "alice" / "chat.sqlite").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "CREATE TRIGGER full BEFORE INSERT ON actions BEGIN SELECT RAISE(ABORT, 'full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  int told = 0;
  auto refused = client.acceptJoinApplication("g1", "车友会", "carol", [&](const base::Status&) { ++told; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, sdk::kChatErrorFile);
  EXPECT_EQ(client.pendingActions(), std::vector<sdk::ChatAction>{waiting});

  hub_->setReachable(true);
  env_.runUntilIdle();
  EXPECT_TRUE(client.pendingActions().empty());
  EXPECT_EQ(told, 0);
}

/// A backend that keeps every reply for the test to answer (or drop).
class HeldBackend : public sdk::ChatBackend {
 public:
  void setSink(std::weak_ptr<sdk::ChatBackendSink> to) override { sink = std::move(to); }
  void signIn(const std::string& user, const std::string&, Reply<sdk::ChatSession> reply) override {
    signIns.push_back({user, std::move(reply)});
  }
  void resume(const std::string&, const std::string&, Reply<sdk::ChatSession>) override {}
  void signOut(bool, Reply<base::Ok>) override {}  // dropped unanswered
  void bindDeviceToken(const std::string&, Reply<base::Ok>) override {}
  void createGroup(const sdk::ChatGroupRequest&, Reply<sdk::ChatGroup>) override {}
  void sendMessage(const sdk::ChatMessage& message, Reply<sdk::ChatSendReceipt> reply) override {
    if (onSend) { onSend(message); }
    if (holdSends) { sends.emplace_back(message.messageId, std::move(reply)); }
  }
  base::Status sendReadAck(const sdk::ChatMessage&) override { return base::Ok{}; }
  void download(const std::string&, const std::string&, Reply<base::Ok>) override {}
  void fetchMyGroups(Reply<std::vector<sdk::ChatGroup>>) override {}
  void disbandGroup(const std::string&, Reply<base::Ok>) override {}
  void perform(const sdk::ChatAction&, Reply<base::Ok>) override {}
  void joinChatRoom(const std::string&, Reply<sdk::ChatRoom>) override {}
  void leaveChatRoom(const std::string&, Reply<base::Ok>) override {}
  void fetchContacts(Reply<std::vector<sdk::ChatBuddy>>) override {}
  std::vector<std::pair<std::string, Reply<sdk::ChatSession>>> signIns;
  std::function<void(const sdk::ChatMessage&)> onSend;
  bool holdSends = false;  // else a send's reply is dropped unanswered
  std::vector<std::pair<std::string, Reply<sdk::ChatSendReceipt>>> sends;
  std::weak_ptr<sdk::ChatBackendSink> sink;
};

TEST(ChatClientBackendTest, CompletionsRunOnceEvenWhenTheBackendMisbehaves) {
  base::test::TaskEnvironment env;
  auto backend = std::make_shared<HeldBackend>();
  auto client = sdk::ChatClient::create(backend, {});

  AccountAnswer doubled, dropped;
  client->signIn("alice", "x", doubled.completion());
  auto reply = backend->signIns.at(0).second;
  reply(sdk::ChatSession{"alice", "t"});
  reply(base::Error{sdk::kChatErrorNetwork, "late duplicate"});
  EXPECT_EQ(doubled.calls, 0);
  env.runUntilIdle();
  EXPECT_EQ(doubled.calls, 1);
  EXPECT_FALSE(doubled.error);

  client->logOff(true, dropped.completion());
  env.runUntilIdle();
  EXPECT_EQ(dropped.calls, 1);
  EXPECT_EQ(dropped.error->code, sdk::kChatErrorCancelled);
}

// A message goes to the wire once it is on disk, so a peer never has one missing from the
// sender's history: the messages of a burst share one commit, and go out after it.
TEST(ChatClientBackendTest, AMessageGoesOutOnceItIsOnDisk) {
  base::test::TaskEnvironment env;
  std::string pattern = (std::filesystem::temp_directory_path() / "chatsend.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  auto backend = std::make_shared<HeldBackend>();
  std::vector<bool> onDisk;
  backend->onSend = [&](const sdk::ChatMessage& message) {
    sqlite3* db = nullptr;
    bool found = false;
    if (sqlite3_open_v2((dir / "users" / "alice" / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT 1 FROM messages WHERE id = ?", -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, message.messageId.c_str(), -1, SQLITE_TRANSIENT);
        found = sqlite3_step(stmt) == SQLITE_ROW;
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    onDisk.push_back(found);
  };
  auto client = sdk::ChatClient::create(backend, dir / "account.json");
  client->signIn("alice", "x", nullptr);
  backend->signIns.at(0).second(sdk::ChatSession{"alice", "t"});
  env.runUntilIdle();

  for (const char* text : {"one", "two", "three"}) {
    client->postMessage(sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)}));
  }
  EXPECT_TRUE(onDisk.empty());
  env.runUntilIdle();
  EXPECT_EQ(onDisk, (std::vector<bool>{true, true, true}));

  // An error that rolls the burst's batch back takes the messages written before it along:
  // none of them goes out, each fails, and the burst after it goes.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "users" / "alice" / "chat.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER full BEFORE INSERT ON messages WHEN NEW.id = 'boom' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  onDisk.clear();
  std::vector<std::shared_ptr<sdk::ChatMessage>> burst;
  for (const char* id : {"before", "boom"}) {
    burst.push_back(sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody(id)}));
    burst.back()->messageId = id;
    client->postMessage(burst.back());
  }
  env.runUntilIdle();
  EXPECT_TRUE(onDisk.empty());
  for (const auto& message : burst) { EXPECT_EQ(message->deliveryState, sdk::ChatDeliveryState::Failure); }
  client->postMessage(sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody("after")}));
  env.runUntilIdle();
  EXPECT_EQ(onDisk, std::vector<bool>{true});
  client.reset();
  std::filesystem::remove_all(dir);
}

// A session that ends while the account's store stays open (signed in elsewhere, then the
// alert's log-off and a login; or a new sign-in of the account, as after a password change):
// what never left is not failed but waits, and goes once at the account's next sign-in;
// what was written but not counted shows failed and is not written again.
TEST(ChatClientBackendTest, WhatASessionsEndLeftUnsentGoesOnceAtTheNextSignIn) {
  for (const bool elsewhere : {true, false}) {
    SCOPED_TRACE(elsewhere ? "signed in elsewhere" : "a new sign-in of the account");
    base::test::TaskEnvironment env;
    std::string pattern = (std::filesystem::temp_directory_path() / "chatunsent.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    auto backend = std::make_shared<HeldBackend>();
    backend->holdSends = true;
    auto client = sdk::ChatClient::create(backend, dir / "account.json");
    client->signIn("alice", "x", nullptr);
    backend->signIns.at(0).second(sdk::ChatSession{"alice", "x"});
    env.runUntilIdle();
    for (const char* id : {"written", "picture", "text"}) {
      auto message = sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody(id)});
      message->messageId = id;
      client->postMessage(message);
    }
    env.runUntilIdle();
    ASSERT_EQ(backend->sends.size(), 3u);

    if (elsewhere) {
      backend->sink.lock()->loggedInElsewhere();
    } else {
      client->signIn("alice", "y", nullptr);
    }
    backend->sends[0].second(base::Error{sdk::kChatErrorNetwork, "signed out before the server said it had it"});
    backend->sends[1].second(base::Error{sdk::kChatErrorNotLoggedIn, "signed out"});
    backend->sends[2].second(base::Error{sdk::kChatErrorNotLoggedIn, "signed out"});
    env.runUntilIdle();
    std::map<std::string, sdk::ChatDeliveryState> stored;
    for (const auto& m : client->openConversation("bob", sdk::ChatKind::Single)->loadMessages(10, 0)) {
      stored[m->messageId] = m->deliveryState;
    }
    EXPECT_EQ(stored["written"], sdk::ChatDeliveryState::Failure);
    EXPECT_NE(stored["picture"], sdk::ChatDeliveryState::Failure);
    EXPECT_NE(stored["text"], sdk::ChatDeliveryState::Failure);

    if (elsewhere) {  // the alert's 重新登录: a log-off, then the login screen
      client->logOff(/*unbindDeviceToken=*/true, nullptr);
      env.runUntilIdle();
      client->signIn("alice", "x", nullptr);
    }
    backend->signIns.back().second(sdk::ChatSession{"alice", "x"});
    env.runUntilIdle();
    std::vector<std::string> again;
    for (size_t i = 3; i < backend->sends.size(); ++i) { again.push_back(backend->sends[i].first); }
    EXPECT_EQ(again, (std::vector<std::string>{"picture", "text"}));
    client.reset();
    env.runUntilIdle();
    std::filesystem::remove_all(dir);
  }
}

// What a room hands out is kept once, by whom it names: the person's own words (from another
// device, or this one's echo, which it holds already) are the person's, read and sent; a
// message under the room address with an occupant id the store kept with an account is that
// account's, also in the next run.
TEST(ChatClientBackendTest, ARoomsMessageIsThePersonsOrTheAccountItsOccupantWasKeptWith) {
  base::test::TaskEnvironment env;
  std::string pattern = (std::filesystem::temp_directory_path() / "chatroom.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const std::string cee = "trip@conference.localhost/cee";
  auto inRoom = [](const std::string& id, const std::string& from, const std::string& occupant) {
    auto message = makeMessage(id, from, "trip", sdk::ChatKind::Group);
    message->groupSenderName = from;
    message->occupantId = occupant;
    message->timestamp = 1'700'000'000'000;
    message->bodies = {sdk::ChatBody::textBody(id)};
    return message;
  };
  auto run = [&](const std::function<void(sdk::ChatClient&, sdk::ChatBackendSink&)>& test) {
    auto backend = std::make_shared<HeldBackend>();
    auto client = sdk::ChatClient::create(backend, dir / "account.json");
    auto observer = std::make_shared<RecordingObserver>();
    client->addObserver(observer);
    client->signIn("alice", "x", nullptr);
    backend->signIns.at(0).second(sdk::ChatSession{"alice", "t"});
    env.runUntilIdle();
    test(*client, *backend->sink.lock());
    env.runUntilIdle();
    return observer->heard;
  };
  auto rowsOf = [](sdk::ChatClient& client) {
    std::string rows;
    for (const auto& m : client.openConversation("trip", sdk::ChatKind::Group)->loadMessages(20, 0)) {
      rows += fmt::format("{}:{}{}{} ", m->messageId, m->from, m->isRead ? " read" : "",
                          m->deliveryState == sdk::ChatDeliveryState::Delivered ? " sent" : "");
    }
    return rows;
  };
  std::string rows;
  auto heard = run([&](sdk::ChatClient& client, sdk::ChatBackendSink& sink) {
    auto mine = sdk::ChatMessage::create("trip", sdk::ChatKind::Group, {sdk::ChatBody::textBody("mine")});
    mine->messageId = "mine";
    client.postMessage(mine);
    env.runUntilIdle();
    sink.messageReceived(inRoom("mine", "alice", ""));
    sink.messageReceived(inRoom("elsewhere", "alice", ""));
    sink.messageReceived(inRoom("c1", "carol", "occC"));
    sink.messageReceived(inRoom("c2", cee, "occC"));
    sink.messageReceived(inRoom("d1", "trip@conference.localhost/dee", "occD"));
    rows = rowsOf(client);
  });
  EXPECT_EQ(rows,
            "elsewhere:alice read sent c1:carol sent c2:carol sent d1:trip@conference.localhost/dee sent mine:alice "
            "read ");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "message mine"), 0) << "the echo is the message sent";
  run([&](sdk::ChatClient& client, sdk::ChatBackendSink& sink) {
    sink.messageReceived(inRoom("c3", cee, "occC"));
    env.runUntilIdle();
    rows = rowsOf(client);
  });
  EXPECT_NE(rows.find("c3:carol sent"), std::string::npos) << rows;
  std::filesystem::remove_all(dir);
}

// A message is known by its id, sender and conversation, and every member of a group sees
// every id: another account's message with the id of a file the person already has gets a
// file of its own, and the earlier message keeps its file as it was (a picture fetched as
// the screen does, by its thumbnail; a voice message by its file).
TEST_F(ChatClientTest, AnotherAccountsMessageWithTheSameIdNeverReplacesTheFileOfOne) {
  hub_->addAccount("carol", "PW3");
  auto service = launch();
  auto& client = *service->client();
  auto observer = observe(client);
  signIn(client, "carol", "PW3");
  struct Case {
    const char* what;
    std::function<sdk::ChatBody(std::string remote)> body;
    bool thumbnail;
  };
  const Case cases[] = {
      {"a picture",
       [](std::string remote) {
         auto body = sdk::ChatBody::imageBody("", "photo.jpg");
         body.remotePath = body.thumbnailRemotePath = std::move(remote);
         return body;
       },
       true},
      {"a voice message",
       [](std::string remote) {
         auto body = sdk::ChatBody::voiceBody("", "voice.amr", 3);
         body.remotePath = std::move(remote);
         return body;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    observer->messages.clear();
    const std::string id = std::string("same-") + (c.thumbnail ? "picture" : "voice");
    for (const char* sender : {"alice", "bob"}) {
      auto message = makeMessage(id, sender, "carol", sdk::ChatKind::Single);
      message->bodies = {c.body(hub_->putFile(std::string(sender) + "'s file"))};
      hub_->deliver(message);
      env_.runUntilIdle();
    }
    ASSERT_EQ(observer->messages.size(), 2u);
    auto fetch = [&](const std::shared_ptr<sdk::ChatMessage>& message) {
      int answers = 0;
      auto done = [&](const auto& r) { answers += r.ok() ? 1 : 100; };
      c.thumbnail ? client.fetchThumbnail(message, done) : client.fetchAttachment(message, done);
      env_.runUntilIdle();
      EXPECT_EQ(answers, 1);
      const auto& body = message->bodies.at(0);
      return c.thumbnail ? body.thumbnailPath : body.localPath;
    };
    const auto first = observer->messages[0], second = observer->messages[1];
    const std::string firstPath = fetch(first);
    ASSERT_EQ(base::Files::readFile(firstPath).value(), "alice's file");
    const std::string secondPath = fetch(second);
    EXPECT_NE(secondPath, firstPath);
    EXPECT_EQ(base::Files::readFile(secondPath).value(), "bob's file");
    EXPECT_EQ(base::Files::readFile(firstPath).value(), "alice's file");
    auto stored = first->store.lock()->message(first->key());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(c.thumbnail ? stored->bodies.at(0).thumbnailPath : stored->bodies.at(0).localPath, firstPath);
  }
}

// A read marker counts only from the account a 1:1 message went to: one from another
// account, one for a group's message or for a message the person received marks nothing.
TEST_F(ChatClientTest, OnlyTheReceiverOfAOneToOneMessageMarksItRead) {
  hub_->addAccount("carol", "PW3");
  auto service = launch();
  auto& client = *service->client();
  signIn(client, "alice", "PW1");
  auto toBob =
      client.postMessage(sdk::ChatMessage::create("bob", sdk::ChatKind::Single, {sdk::ChatBody::textBody("to bob")}));
  auto toGroup = client.postMessage(
      sdk::ChatMessage::create("1420000000001", sdk::ChatKind::Group, {sdk::ChatBody::textBody("to the group")}));
  auto fromBob = makeMessage("from-bob", "bob", "alice", sdk::ChatKind::Single);
  fromBob->bodies = {sdk::ChatBody::textBody("to alice")};
  hub_->deliver(fromBob);
  env_.runUntilIdle();
  auto store = toBob->store.lock();
  ASSERT_NE(store, nullptr);
  const sdk::ChatMessageKey received{"from-bob", "bob", "bob"};
  ASSERT_NE(store->message(received), nullptr);

  // The readers' devices, as raw sessions of their own.
  std::map<std::string, std::shared_ptr<sdk::ChatBackend>> readers;
  for (auto [user, password] : {std::pair{"bob", "PW2"}, std::pair{"carol", "PW3"}}) {
    readers[user] = hub_->connect();
    readers[user]->signIn(user, password, [](const auto& r) { ASSERT_TRUE(r.ok()); });
  }
  struct Case {
    const char* what;
    std::string reader;
    sdk::ChatMessageKey key;
    std::shared_ptr<sdk::ChatMessage> live;  // the app's copy, when it holds one
    bool marks;
  };
  const Case cases[] = {
      {"another account", "carol", toBob->key(), toBob, false},
      {"a group member", "bob", toGroup->key(), toGroup, false},
      {"another group member", "carol", toGroup->key(), toGroup, false},
      {"the sender of a message the person received", "bob", received, nullptr, false},
      {"the receiver", "bob", toBob->key(), toBob, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto seen = makeMessage(c.key.messageId, "alice", c.reader, sdk::ChatKind::Single);
    ASSERT_TRUE(readers[c.reader]->sendReadAck(*seen).ok());
    env_.runUntilIdle();
    EXPECT_EQ(store->message(c.key)->isReadAcked, c.marks);
    if (c.live) { EXPECT_EQ(c.live->isReadAcked, c.marks); }
  }
}

}  // namespace
