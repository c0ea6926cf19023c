// One contract for every chat backend: what two or three devices see of each other
// through the server, in the shape the chat screens rely on.

#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace sdk {
void PrintTo(const ChatGroup& group, std::ostream* os) {
  *os << "{" << group.groupId << ", " << group.subject << "}";
}
}  // namespace sdk

namespace {

using sdk::ChatBody;
using sdk::ChatBodyKind;
using sdk::ChatDeliveryState;
using sdk::ChatKind;
using sdk::ChatMessage;

/// Keeps what a device heard, by event.
class ContractObserver : public sdk::ChatClientObserver {
 public:
  void onMessage(const std::shared_ptr<ChatMessage>& m) override {
    mainThread = mainThread && base::isMainThread();
    messages.push_back(m);
    heard.push_back("message");
  }
  void onCommandMessage(const std::shared_ptr<ChatMessage>& m) override { commands.push_back(m); }
  void onMessageSent(const std::shared_ptr<ChatMessage>& m, const base::Status& status) override {
    sent.push_back({m, status.ok() ? 0 : status.error().code});
  }
  void onReadAck(const sdk::ChatReceipt& receipt) override { readAcks.push_back(receipt.messageId); }
  void onDeliveryAck(const std::string& id, const std::string&, const base::Status& status) override {
    deliveryAcks.push_back({id, status.ok() ? 0 : status.error().code});
  }
  void onAttachmentState(const std::shared_ptr<ChatMessage>&, const base::Status& status) override {
    attachmentStates.push_back(status.ok() ? 0 : status.error().code);
  }
  void onOfflineMessagesStarting() override { heard.push_back("offlineStarting"); }
  void onOfflineMessages(const std::vector<std::shared_ptr<ChatMessage>>& list) override {
    heard.push_back("offline " + std::to_string(list.size()));
  }
  void onOfflineMessagesFinished(const std::vector<std::shared_ptr<ChatMessage>>& list) override {
    heard.push_back("offlineFinished " + std::to_string(list.size()));
  }
  void onUnreadCountChanged() override { ++unreadChanges; }
  void onGroupListUpdated(const std::vector<sdk::ChatGroup>& groups) override { groupLists.push_back(groups); }
  void onGroupLeft(const sdk::ChatGroup& g, int reason, const base::Status&) override {
    heard.push_back("groupLeft " + g.groupId + " " + std::to_string(reason));
  }
  void onJoinApplication(const std::string& groupId, const std::string&, const std::string& applicant,
                         const std::string& reason, const base::Status&) override {
    heard.push_back("joinApplication " + groupId + " " + applicant + " " + reason);
  }
  void onJoinRefused(const std::string&, const std::string& name, const std::string& reason,
                     const base::Status&) override {
    heard.push_back("joinRefused " + name + " " + reason);
  }
  void onInvitationAccepted(const sdk::ChatGroup& g, const base::Status&) override {
    heard.push_back("invitationAccepted " + g.groupId);
  }
  void onRoomMemberJoined(const sdk::ChatRoom& room, const std::string& user) override {
    heard.push_back("roomJoined " + room.roomId + " " + user);
  }
  void onRoomMemberLeft(const sdk::ChatRoom& room, const std::string& user) override {
    heard.push_back("roomLeft " + room.roomId + " " + user);
  }
  void onKickedFromRoom(const sdk::ChatRoom& room, int) override { heard.push_back("kicked " + room.roomId); }
  void onBuddyRequest(const std::string& user, const std::string& message) override {
    heard.push_back("buddyRequest " + user + " " + message);
  }
  void onBuddyAccepted(const std::string& user) override { heard.push_back("buddyAccepted " + user); }
  void onActionDone(const sdk::ChatAction& action, const base::Status& status) override {
    static const char* const kKinds[] = {"acceptBuddy", "declineBuddy",      "acceptJoin",
                                         "declineJoin", "declineInvitation", "requestBuddy"};
    heard.push_back(fmt::format("done {} {} {}", kKinds[static_cast<int>(action.kind)], action.user,
                                status.ok() ? 0 : status.error().code));
  }
  void onLoggedInElsewhere() override { heard.push_back("loggedInElsewhere"); }
  void onConnectionChanged(sdk::ConnectionState state) override {
    heard.push_back(state == sdk::ConnectionState::Connected ? "connected" : "disconnected");
  }
  void onAutoLoginFinished(const sdk::AccountInfo&, const base::Status& status) override {
    heard.push_back(fmt::format("autoLoginFinished {}", status.ok() ? 0 : status.error().code));
  }

  bool heardEvent(const std::string& event) const {
    return std::find(heard.begin(), heard.end(), event) != heard.end();
  }

  std::vector<std::string> heard;
  std::vector<std::shared_ptr<ChatMessage>> messages, commands;
  std::vector<std::pair<std::shared_ptr<ChatMessage>, int>> sent;
  std::vector<std::pair<std::string, int>> deliveryAcks;
  std::vector<std::string> readAcks;
  std::vector<int> attachmentStates;
  std::vector<std::vector<sdk::ChatGroup>> groupLists;
  int unreadChanges = 0;
  bool mainThread = true;
};

/// One device: a client with its own storage folder, and what it heard.
struct ContractDevice {
  std::string user;
  std::filesystem::path dir;
  std::shared_ptr<sdk::ChatClient> client;
  std::shared_ptr<ContractObserver> observer = std::make_shared<ContractObserver>();
};

class ChatContractTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    server_ = std::string(GetParam()) == "hub" ? sdk::test::makeHubTestServer() : sdk::test::makeXmppTestServer();
    if (!server_ || !server_->available()) { GTEST_SKIP() << "no chat server on this machine"; }
    std::string pattern = (std::filesystem::temp_directory_path() / "chatcontract.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    devices_.clear();
    env_.runUntilIdle();
    if (!dir_.empty()) { std::filesystem::remove_all(dir_); }
  }

  // A new account and a device signed in to it (or only made, with signIn false).
  ContractDevice& device(const std::string& stem, bool signIn = true, const std::string& user = {}) {
    auto d = std::make_unique<ContractDevice>();
    d->user = user.empty() ? server_->uniqueName(stem) : user;
    if (user.empty()) { server_->addAccount(d->user, "pw-" + d->user); }
    d->dir = dir_ / (stem + std::to_string(devices_.size()));
    d->client = sdk::ChatClient::create(server_->connect(), d->dir / "account.json");
    d->client->addObserver(d->observer);
    devices_.push_back(std::move(d));
    if (signIn) { this->signIn(*devices_.back()); }
    return *devices_.back();
  }

  void signIn(ContractDevice& d) {
    bool done = false;
    base::Status status = base::Ok{};
    d.client->signIn(d.user, "pw-" + d.user, [&](const base::Result<sdk::AccountInfo>& r) {
      done = true;
      if (!r.ok()) { status = r.error(); }
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    ASSERT_TRUE(status.ok()) << status.error().text;
  }

  // Runs the main loop until the condition holds (real time for a real server).
  bool waitFor(const std::function<bool()>& condition, double seconds = 10.0) {
    env_.runUntilIdle();
    if (condition()) { return true; }
    return env_.runUntil(condition, seconds);
  }

  std::string writeFile(const std::string& name, const std::string& bytes) {
    auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::shared_ptr<ChatMessage> post(ContractDevice& from, const std::string& to, std::vector<ChatBody> bodies,
                                    base::Value ext = base::Value::dictionary(), ChatKind kind = ChatKind::Single) {
    return from.client->postMessage(ChatMessage::create(to, kind, std::move(bodies), std::move(ext)));
  }

  bool isHub() const { return server_->hub() != nullptr; }

  // Whether the device's network thread has written out what it was given before: it
  // answers a join of a room that cannot be only after that.
  bool writtenOut(ContractDevice& d) {
    bool synced = false;
    d.client->joinChatRoom("no room", [&](const auto&, const auto&) { synced = true; });
    return waitFor([&] { return synced; });
  }
  // Ends a stall of the server when it goes, so a failed test leaves none for the next.
  struct StallEnds {
    sdk::test::ChatTestServer* server;
    ~StallEnds() { server->stall(false); }
  };

  // `from` asks `to` for friendship and `to` hears it.
  bool askFriendship(ContractDevice& from, ContractDevice& to) {
    return from.client->requestBuddy(to.user, "我是alice").ok() &&
           waitFor([&] { return to.observer->heardEvent("buddyRequest " + from.user + " 我是alice"); });
  }
  // `to` accepts the friendship `from` asked for and `from` hears it.
  bool acceptFriendship(ContractDevice& to, ContractDevice& from, double seconds = 10.0) {
    return to.client->acceptBuddyRequest(from.user).ok() &&
           waitFor([&] { return from.observer->heardEvent("buddyAccepted " + to.user); }, seconds);
  }

  // The server goes away (the hub refuses everyone, Prosody stops) until serverBack(); the
  // devices given have heard it.
  bool serverAway(std::initializer_list<ContractDevice*> hearing) {
    if (auto* hub = server_->hub()) {
      hub->setReachable(false);
      return true;
    }
    return server_->stop() && waitFor([&] {
             return std::all_of(hearing.begin(), hearing.end(),
                                [](ContractDevice* d) { return d->observer->heardEvent("disconnected"); });
           });
  }
  bool serverBack() {
    if (auto* hub = server_->hub()) {
      hub->setReachable(true);
      return true;
    }
    return server_->start();
  }

  sdk::ChatGroup createGroup(ContractDevice& owner, const std::string& subject, std::vector<std::string> invitees) {
    std::optional<sdk::ChatGroup> group;
    owner.client->createGroup(subject, subject, invitees, "欢迎", {}, [&](const base::Result<sdk::ChatGroup>& r) {
      group = r.ok() ? r.value() : sdk::ChatGroup{};
    });
    EXPECT_TRUE(waitFor([&] { return group.has_value(); }));
    return group.value_or(sdk::ChatGroup{});
  }

  // The device's groups as the server lists them now.
  std::vector<sdk::ChatGroup> fetchGroups(ContractDevice& d) {
    std::optional<std::vector<sdk::ChatGroup>> groups;
    d.client->fetchMyGroups([&](const auto& r) { groups = r.ok() ? r.value() : std::vector<sdk::ChatGroup>{}; });
    EXPECT_TRUE(waitFor([&] { return groups.has_value(); }));
    return groups.value_or(std::vector<sdk::ChatGroup>{});
  }

  // The app quits and starts again: a new client over the same folder, signed in again.
  void relaunch(ContractDevice& d) {
    d.client.reset();
    env_.runUntilIdle();
    d.observer = std::make_shared<ContractObserver>();
    d.client = sdk::ChatClient::create(server_->connect(), d.dir / "account.json");
    d.client->addObserver(d.observer);
    signIn(d);
  }
  // The app quits and starts again with the account it kept: it signs in by itself.
  void relaunchSigningInByItself(ContractDevice& d) {
    d.client.reset();
    env_.runUntilIdle();
    d.observer = std::make_shared<ContractObserver>();
    auto service = sdk::ChatService::create(server_->connect(), d.dir);
    d.client = service->client();
    d.client->addObserver(d.observer);
    service->registerClient("key", "cert", {});
  }

  // Runs `sql` on the device's store behind its client's back, between two of its batches
  // (a trigger that fails a write as a full disk would).
  void behindTheClient(ContractDevice& d, const std::string& sql) {
    env_.runUntilIdle();
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2((d.dir / "users" / d.user / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    if (opened == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
    EXPECT_EQ(opened, SQLITE_OK);
    sqlite3_free(error);
    sqlite3_close(db);
  }
  // A trigger that rolls back the batch of the write it fails, as a full disk does.
  static std::string lose(const std::string& what) {
    return "CREATE TRIGGER full " + what + " BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END";
  }

  std::vector<std::string> texts(ContractDevice& d, const std::string& peer, ChatKind kind) {
    std::vector<std::string> out;
    if (auto conversation = d.client->openConversation(peer, kind, /*create=*/false)) {
      for (const auto& m : conversation->loadMessages(50, 0)) { out.push_back(m->bodies.at(0).text); }
    }
    return out;
  }

  base::test::TaskEnvironment env_;
  std::unique_ptr<sdk::test::ChatTestServer> server_;
  std::filesystem::path dir_;
  std::vector<std::unique_ptr<ContractDevice>> devices_;
};

// The sending time and the encryption flag travel with a text whether or not it carries
// an extension, and a plain text stays plain.
TEST_P(ChatContractTest, TimeAndEncryptionFlagTravelWithAndWithoutExtension) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  struct Case {
    base::Value ext;
    bool encrypted;
  };
  const Case cases[] = {
      {base::Value::dictionary({{"nickname", "A"}}), true}, {base::Value(), true}, {base::Value(), false}};
  std::vector<std::shared_ptr<ChatMessage>> sent;
  for (const auto& c : cases) {
    auto message = ChatMessage::create(bob.user, ChatKind::Single, {ChatBody::textBody("t")}, c.ext);
    message->isEncrypted = c.encrypted;
    sent.push_back(alice.client->postMessage(message));
  }
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == std::size(cases); }));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& got = bob.observer->messages[i];
    EXPECT_EQ(got->timestamp, sent[i]->timestamp) << i;
    EXPECT_EQ(got->isEncrypted, cases[i].encrypted) << i;
    EXPECT_EQ(got->ext.isMissing(), cases[i].ext.isMissing()) << i;
  }
}

TEST_P(ChatContractTest, TwoDevicesExchangeEveryBodyKindWithTheSameFiles) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  std::string image = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\x01');
  std::string video = std::string(70000, 'v') + std::string("\0\xff", 2);
  std::string still = "jpeg-still";
  std::string voice = "#!AMR\n" + std::string(1600, '\x3c');

  auto text =
      post(alice, bob.user, {ChatBody::textBody("你好 [:D] <&\"'>")}, base::Value::dictionary({{"nickname", "A\"<&"}}));
  EXPECT_EQ(text->deliveryState, ChatDeliveryState::Delivering) << "on its way at once";
  EXPECT_EQ(alice.client->openConversation(bob.user, ChatKind::Single)->latestMessage(), text);
  EXPECT_TRUE(alice.observer->sent.empty()) << "never inside the call";
  post(alice, bob.user, {ChatBody::imageBody(writeFile("a.png", image), "image.jpg", 0.6)});
  post(alice, bob.user, {ChatBody::videoBody(writeFile("v.mp4", video), "video.mp4", writeFile("v.jpg", still), 3)});
  auto place = post(alice, bob.user, {ChatBody::locationBody(31.2304, 121.4737, "上海 人民广场")}, base::Value());
  post(alice, bob.user, {ChatBody::voiceBody(writeFile("a.amr", voice), "audio", 2)});

  ASSERT_TRUE(waitFor([&] { return alice.observer->sent.size() == 5 && bob.observer->messages.size() == 5; }));
  for (const auto& [message, code] : alice.observer->sent) {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(message->deliveryState, ChatDeliveryState::Delivered);
  }
  EXPECT_TRUE(bob.observer->mainThread);
  const auto& got = bob.observer->messages;
  EXPECT_EQ(got[0]->bodies.size(), 1u);
  EXPECT_EQ(got[0]->bodies[0].text, "你好 [:D] <&\"'>");
  EXPECT_EQ(got[0]->ext, base::Value::dictionary({{"nickname", "A\"<&"}}));
  EXPECT_EQ(got[0]->timestamp, text->timestamp) << "the sending time travels with the message";
  EXPECT_EQ(got[3]->timestamp, place->timestamp);
  EXPECT_EQ(got[0]->from, alice.user);
  EXPECT_EQ(got[0]->conversationId, alice.user);
  EXPECT_FALSE(got[0]->isRead);
  EXPECT_EQ(got[3]->bodies[0].kind, ChatBodyKind::Location);
  EXPECT_DOUBLE_EQ(got[3]->bodies[0].latitude, 31.2304);
  EXPECT_DOUBLE_EQ(got[3]->bodies[0].longitude, 121.4737);
  EXPECT_EQ(got[3]->bodies[0].address, "上海 人民广场");
  EXPECT_TRUE(got[3]->ext.isMissing()) << "no extension stays none";
  EXPECT_EQ(got[4]->bodies[0].duration, 2);

  // Files: the thumbnail first (as the chat screen asks), then the file itself.
  struct FileCase {
    size_t index;
    std::string bytes;
    std::string thumbnail;  // empty: none expected
  };
  for (const auto& c : {FileCase{1, image, image}, FileCase{2, video, still}, FileCase{4, voice, ""}}) {
    SCOPED_TRACE(c.index);
    auto message = got[c.index];
    auto& body = message->bodies[0];
    EXPECT_TRUE(body.localPath.empty());
    EXPECT_EQ(body.attachmentState, sdk::AttachmentState::Pending);
    int answers = 0;
    if (!c.thumbnail.empty()) {
      bob.client->fetchThumbnail(message, [&](const auto& r) { answers += r.ok() ? 1 : 100; });
      ASSERT_TRUE(waitFor([&] { return answers == 1; }));
      EXPECT_EQ(body.thumbnailState, sdk::AttachmentState::Done);
      EXPECT_EQ(base::Files::readFile(body.thumbnailPath).value(), c.thumbnail);
    }
    answers = 0;
    bob.client->fetchAttachment(message, [&](const auto& r) { answers += r.ok() ? 1 : 100; });
    ASSERT_TRUE(waitFor([&] { return answers == 1; }));
    EXPECT_EQ(body.attachmentState, sdk::AttachmentState::Done);
    EXPECT_EQ(base::Files::readFile(body.localPath).value(), c.bytes);
    // The store keeps where the file is.
    auto stored = bob.client->openConversation(alice.user, ChatKind::Single)->loadMessages(5, 0).at(c.index);
    EXPECT_EQ(stored->bodies[0].localPath, body.localPath);
  }
  EXPECT_EQ(bob.observer->attachmentStates, std::vector<int>(5, 0));
}

TEST_P(ChatContractTest, ReadAndDeliveryAcksAndUnreadCounts) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto first = post(alice, bob.user, {ChatBody::textBody("one")});
  auto second = post(alice, bob.user, {ChatBody::textBody("two")});
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 2 && alice.observer->deliveryAcks.size() == 2; }));
  EXPECT_EQ(alice.observer->deliveryAcks[0], (std::pair<std::string, int>{first->messageId, 0}));
  EXPECT_TRUE(first->isDeliveryAcked);

  auto conversation = bob.client->openConversation(alice.user, ChatKind::Single, /*create=*/false);
  ASSERT_TRUE(conversation);
  EXPECT_EQ(conversation->unreadMessagesCount(), 2);
  EXPECT_GE(bob.observer->unreadChanges, 1);
  EXPECT_EQ(conversation->latestMessage()->messageId, second->messageId);

  bob.client->acknowledgeRead(bob.observer->messages[0]);
  bob.client->acknowledgeRead(bob.observer->messages[0]);  // once only
  ASSERT_TRUE(waitFor([&] { return !alice.observer->readAcks.empty(); }));
  EXPECT_EQ(alice.observer->readAcks, std::vector<std::string>{first->messageId});
  EXPECT_TRUE(first->isReadAcked);
  EXPECT_FALSE(second->isReadAcked);

  int changes = bob.observer->unreadChanges;
  EXPECT_TRUE(conversation->markMessageRead(first->messageId, alice.user, true));
  EXPECT_EQ(conversation->unreadMessagesCount(), 1);
  EXPECT_TRUE(conversation->markAllRead());
  EXPECT_FALSE(conversation->markAllRead());
  EXPECT_EQ(conversation->unreadMessagesCount(), 0);
  // The two changes of one turn make one event.
  ASSERT_TRUE(waitFor([&] { return bob.observer->unreadChanges > changes; }));
  EXPECT_EQ(bob.observer->unreadChanges, changes + 1);
}

TEST_P(ChatContractTest, OfflineMessagesArriveInOneBatchAfterSignIn) {
  auto& alice = device("alice");
  auto& bob = device("bob", /*signIn=*/false);
  for (const char* text : {"a", "b", "c"}) { post(alice, bob.user, {ChatBody::textBody(text)}); }
  ASSERT_TRUE(waitFor([&] { return alice.observer->sent.size() == 3; }));
  signIn(bob);
  ASSERT_TRUE(waitFor([&] { return bob.observer->heardEvent("offlineFinished 3"); }));
  EXPECT_EQ(bob.observer->heard, (std::vector<std::string>{"offlineStarting", "offline 3", "offlineFinished 3"}));
  auto page = bob.client->openConversation(alice.user, ChatKind::Single)->loadMessages(10, 0);
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0]->bodies[0].text, "a");
  EXPECT_EQ(page[2]->bodies[0].text, "c");
  EXPECT_EQ(bob.client->openConversation(alice.user, ChatKind::Single)->unreadMessagesCount(), 3);
}

TEST_P(ChatContractTest, DeletionsAndExtrasSurviveARestart) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  post(alice, bob.user, {ChatBody::textBody("none")}, base::Value());
  auto sentEmpty = post(alice, bob.user, {ChatBody::textBody("empty")}, base::Value::dictionary());
  post(alice, bob.user, {ChatBody::textBody("gone")});
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 3; }));
  auto conversation = bob.client->openConversation(alice.user, ChatKind::Single);
  EXPECT_TRUE(conversation->deleteMessage(bob.observer->messages[2]->messageId, alice.user));
  auto voice = bob.observer->messages[1];
  voice->ext.set("isPlayed", true);
  EXPECT_TRUE(voice->saveExtras());
  EXPECT_EQ(sentEmpty->ext, base::Value::dictionary());  // the receiver's extras are its own

  // The next launch of bob's app: a new client over the same folder.
  std::string user = bob.user;
  auto dir = bob.dir;
  bob.client.reset();
  auto client = sdk::ChatClient::create(server_->connect(), dir / "account.json");
  bool done = false;
  client->signIn(user, "pw-" + user, [&](const auto&) { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  client->loadConversations();
  auto again = client->openConversation(alice.user, ChatKind::Single, /*create=*/false);
  ASSERT_TRUE(again);
  auto page = again->loadMessages(10, 0);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_TRUE(page[0]->ext.isMissing());
  EXPECT_EQ(page[1]->ext, base::Value::dictionary({{"isPlayed", true}}));
  EXPECT_EQ(again->latestMessage()->bodies[0].text, "empty");
  if (auto* hub = server_->hub()) {
    // The server hands the deleted one out again: it stays deleted.
    auto copy = std::make_shared<ChatMessage>(
        *alice.client->openConversation(user, ChatKind::Single)->loadMessages(1, 0).at(0));
    hub->deliver(copy);
    env_.runUntilIdle();
    EXPECT_EQ(again->loadMessages(10, 0).size(), 2u);
  }
}

TEST_P(ChatContractTest, AGroupOfThreeTalks) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto& carol = device("carol");
  std::optional<sdk::ChatGroup> group;
  alice.client->createGroup("临时会话组", "临时会话组", {bob.user, carol.user}, "邀请您进入临时群聊", {},
                            [&](const base::Result<sdk::ChatGroup>& r) {
                              ASSERT_TRUE(r.ok()) << r.error().text;
                              group = r.value();
                            });
  ASSERT_TRUE(waitFor([&] { return group.has_value(); }));
  EXPECT_EQ(alice.client->knownGroups(), std::vector<sdk::ChatGroup>{*group});
  for (auto* member : {&bob, &carol}) {
    bool fetched = false;
    member->client->fetchMyGroups([&](const auto&) { fetched = true; });
    ASSERT_TRUE(waitFor([&] { return fetched; }));
    EXPECT_EQ(member->client->knownGroups().size(), 1u);
    ASSERT_FALSE(member->observer->groupLists.empty());
  }
  auto sent = post(alice, group->groupId, {ChatBody::textBody("大家好")}, base::Value::dictionary(), ChatKind::Group);
  EXPECT_EQ(sent->groupSenderName, alice.user) << "own name on own group messages";
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 1 && carol.observer->messages.size() == 1; }));
  auto got = bob.observer->messages[0];
  EXPECT_EQ(got->kind, ChatKind::Group);
  EXPECT_EQ(got->conversationId, group->groupId);
  EXPECT_EQ(got->groupSenderName, alice.user);
  EXPECT_EQ(got->bodies[0].text, "大家好");
  // The room hands out in order: an echo of alice's message would come before bob's answer.
  post(bob, group->groupId, {ChatBody::textBody("你好")}, base::Value::dictionary(), ChatKind::Group);
  ASSERT_TRUE(waitFor([&] { return !alice.observer->messages.empty(); }));
  ASSERT_EQ(alice.observer->messages.size(), 1u) << "no echo of one's own group message";
  EXPECT_EQ(alice.observer->messages[0]->bodies[0].text, "你好");
}

TEST_P(ChatContractTest, JoiningARoomTwiceAnswersAlreadyJoined) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  std::string room = server_->uniqueName("room");
  std::vector<int> codes;
  auto join = [&](ContractDevice& d) {
    d.client->joinChatRoom(room, [&](const sdk::ChatRoom& r, const base::Status& s) {
      EXPECT_EQ(r.roomId, room);
      codes.push_back(s.ok() ? 0 : s.error().code);
    });
  };
  join(alice);
  ASSERT_TRUE(waitFor([&] { return codes.size() == 1; }));
  join(alice);
  ASSERT_TRUE(waitFor([&] { return codes.size() == 2; }));
  EXPECT_EQ(codes, (std::vector<int>{0, sdk::kChatErrorAlreadyJoined}));
  join(bob);
  ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("roomJoined " + room + " " + bob.user); }));
  post(bob, room, {ChatBody::textBody("hi room")}, base::Value::dictionary(), ChatKind::ChatRoom);
  ASSERT_TRUE(waitFor([&] { return alice.observer->messages.size() == 1; }));
  EXPECT_EQ(alice.observer->messages[0]->kind, ChatKind::ChatRoom);
  bool left = false;
  bob.client->leaveChatRoom(room, [&](const base::Status& s) { left = s.ok(); });
  ASSERT_TRUE(waitFor([&] { return left && alice.observer->heardEvent("roomLeft " + room + " " + bob.user); }));
}

TEST_P(ChatContractTest, BuddyRequestThenAccept) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  EXPECT_FALSE(alice.client->requestBuddy("", "x").ok());
  ASSERT_TRUE(askFriendship(alice, bob));
  ASSERT_EQ(alice.client->contactList().size(), 1u);
  EXPECT_TRUE(alice.client->contactList()[0].isPendingApproval);
  ASSERT_TRUE(acceptFriendship(bob, alice));
  EXPECT_EQ(alice.client->contactList(), (std::vector<sdk::ChatBuddy>{{bob.user, 1, false}}));
}

// An answered request is over on the server: after both apps start again neither side
// hears it, and both see a friend, not a request still pending.
TEST_P(ChatContractTest, AnAcceptedFriendRequestDoesNotComeBackWhenBothStartAgain) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  ASSERT_TRUE(askFriendship(alice, bob));
  ASSERT_TRUE(acceptFriendship(bob, alice));
  // A round trip for each: what the answer set off has been through the server.
  for (auto* d : {&alice, &bob}) {
    bool fetched = false;
    d->client->fetchMyGroups([&](const auto&) { fetched = true; });
    ASSERT_TRUE(waitFor([&] { return fetched; }));
  }
  EXPECT_EQ(std::count_if(alice.observer->heard.begin(), alice.observer->heard.end(),
                          [](const std::string& e) { return e.rfind("buddyRequest", 0) == 0; }),
            0);

  std::vector<std::unique_ptr<ContractDevice>> again;
  for (auto* d : {&alice, &bob}) {
    d->client.reset();
    auto next = std::make_unique<ContractDevice>();
    next->user = d->user;
    next->dir = d->dir;
    next->client = sdk::ChatClient::create(server_->connect(), d->dir / "account.json");
    next->client->enableContactAutoFetch(true);
    next->client->addObserver(next->observer);
    again.push_back(std::move(next));
  }
  for (auto& d : again) { signIn(*d); }
  for (auto& d : again) {
    SCOPED_TRACE(d->user);
    const std::string other = d->user == alice.user ? bob.user : alice.user;
    ASSERT_TRUE(waitFor([&] {
      auto list = d->client->contactList();
      return d->observer->heardEvent("offlineFinished 0") && list.size() == 1 && list[0].followState == 1;
    }));
    EXPECT_EQ(d->client->contactList(), (std::vector<sdk::ChatBuddy>{{other, 1, false}}));
    for (const auto& event : d->observer->heard) { EXPECT_EQ(event.rfind("buddyRequest", 0), std::string::npos); }
  }
}

TEST_P(ChatContractTest, ASecondSignInEndsTheFirstWithLoggedInElsewhere) {
  auto& phone = device("alice");
  auto& tablet = device("alice", /*signIn=*/false, phone.user);
  signIn(tablet);
  ASSERT_TRUE(waitFor([&] { return phone.observer->heardEvent("loggedInElsewhere"); }));
  EXPECT_FALSE(phone.client->loggedIn());
  EXPECT_TRUE(tablet.client->loggedIn());
  EXPECT_FALSE(tablet.observer->heardEvent("loggedInElsewhere"));
}

TEST_P(ChatContractTest, NothingSentIsLostWhenTheServerGoesAway) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  if (auto* hub = server_->hub()) {
    hub->setReachable(false);
    auto message = post(alice, bob.user, {ChatBody::textBody("while away")});
    ASSERT_TRUE(waitFor([&] { return alice.observer->sent.size() == 1; }));
    EXPECT_EQ(alice.observer->sent[0].second, sdk::kChatErrorNetwork) << "fails visibly";
    EXPECT_EQ(message->deliveryState, ChatDeliveryState::Failure);
    hub->setReachable(true);
    alice.client->repostMessage(message);
  } else {
    // The server goes away and comes back: what was posted meanwhile goes out then.
    ASSERT_TRUE(server_->stop());
    ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("disconnected"); }));
    auto message = post(alice, bob.user, {ChatBody::textBody("while away")});
    EXPECT_EQ(message->deliveryState, ChatDeliveryState::Delivering);
    ASSERT_TRUE(server_->start());
    ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("connected"); }, 20));
  }
  // Live or in the offline batch, depending on who is back first.
  auto conversation = bob.client->openConversation(alice.user, ChatKind::Single);
  ASSERT_TRUE(waitFor(
      [&] {
        auto latest = conversation->latestMessage();
        return latest && latest->bodies[0].text == "while away";
      },
      20));
}

// What the app posted while the server was away stays in the store when the app quits;
// the next run shows it pending (resend offered, no spinner that nothing will end) and
// sends it after sign-in, in order, once.
TEST_P(ChatContractTest, WhatWasOnItsWayWhenTheAppQuitGoesOutOnceInOrderAfterTheNextSignIn) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  ASSERT_TRUE(serverAway({&alice}));
  auto first = post(alice, bob.user, {ChatBody::textBody("one")});
  post(alice, bob.user, {ChatBody::textBody("two")});
  EXPECT_EQ(first->deliveryState, ChatDeliveryState::Delivering);
  const std::string user = alice.user;
  alice.client.reset();  // quits before any answer
  ASSERT_TRUE(serverBack());

  auto client = sdk::ChatClient::create(server_->connect(), alice.dir / "account.json");
  auto observer = std::make_shared<ContractObserver>();
  client->addObserver(observer);
  bool signedIn = false;
  client->signIn(user, "pw-" + user, [&](const auto& r) { signedIn = r.ok(); });
  auto mine = client->openConversation(bob.user, ChatKind::Single);
  ASSERT_EQ(mine->loadMessages(10, 0).size(), 2u);
  for (const auto& m : mine->loadMessages(10, 0)) { EXPECT_EQ(m->deliveryState, ChatDeliveryState::Pending); }
  ASSERT_TRUE(waitFor([&] { return signedIn; }, 20));

  auto theirs = bob.client->openConversation(user, ChatKind::Single);
  ASSERT_TRUE(waitFor([&] { return observer->sent.size() == 2 && theirs->loadMessages(10, 0).size() == 2; }, 30));
  std::vector<std::string> texts;
  for (const auto& m : theirs->loadMessages(10, 0)) { texts.push_back(m->bodies[0].text); }
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
  for (const auto& [m, code] : observer->sent) { EXPECT_EQ(code, 0) << m->bodies[0].text; }
  for (const auto& m : mine->loadMessages(10, 0)) { EXPECT_EQ(m->deliveryState, ChatDeliveryState::Delivered); }
  // Sent one at a time and in order: a second copy of either would go before this one.
  client->postMessage(ChatMessage::create(bob.user, ChatKind::Single, {ChatBody::textBody("three")}));
  ASSERT_TRUE(waitFor([&] { return theirs->loadMessages(10, 0).size() >= 3 && observer->sent.size() >= 3; }, 30));
  std::vector<std::string> sentTexts;
  for (const auto& [m, code] : observer->sent) { sentTexts.push_back(m->bodies[0].text); }
  EXPECT_EQ(sentTexts, (std::vector<std::string>{"one", "two", "three"})) << "sent once";
  EXPECT_EQ(theirs->loadMessages(10, 0).size(), 3u);
  client.reset();
}

// Written to the connection is not delivered: a message the server has not acknowledged
// shows sending, and past the send time-out failed with its resend button. The server's
// late acknowledgement still counts.
TEST_P(ChatContractTest, AStalledServerLeavesAMessageSendingUntilTheTimeOutThenFailed) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  ASSERT_TRUE(server_->stall(true));
  StallEnds wake{server_.get()};
  auto message = post(alice, bob.user, {ChatBody::textBody("stalled")});
  ASSERT_TRUE(writtenOut(alice));
  env_.runUntilIdle();
  EXPECT_TRUE(alice.observer->sent.empty()) << "written is not delivered";
  EXPECT_EQ(message->deliveryState, ChatDeliveryState::Delivering);
  env_.fastForwardBy(29);
  EXPECT_EQ(message->deliveryState, ChatDeliveryState::Delivering);
  env_.fastForwardBy(1);
  ASSERT_EQ(alice.observer->sent.size(), 1u);
  EXPECT_EQ(alice.observer->sent[0].second, sdk::kChatErrorNetwork);
  EXPECT_EQ(message->deliveryState, ChatDeliveryState::Failure);
  auto stored = alice.client->openConversation(bob.user, ChatKind::Single)->loadMessages(1, 0);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->deliveryState, ChatDeliveryState::Failure);

  ASSERT_TRUE(server_->stall(false));
  // A server woken from a stall works through its backlog first: slow on a loaded machine.
  ASSERT_TRUE(waitFor(
      [&] { return bob.observer->messages.size() == 1 && message->deliveryState == ChatDeliveryState::Delivered; },
      30));
  EXPECT_EQ(bob.observer->messages[0]->bodies[0].text, "stalled");
}

// A message that showed failed after a long stall may still be with the server: the resend
// the user taps meanwhile keeps its id and does not go out a second time while the first is
// still unanswered, so once the server wakes the peer gets it once, and the sender hears it
// sent once.
TEST_P(ChatContractTest, AResendDuringAStallEndsDeliveredOnce) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  ASSERT_TRUE(server_->stall(true));
  StallEnds wake{server_.get()};
  auto message = post(alice, bob.user, {ChatBody::textBody("stalled, then resent")});
  const std::string id = message->messageId;
  ASSERT_TRUE(writtenOut(alice));
  env_.fastForwardBy(31);
  ASSERT_EQ(message->deliveryState, ChatDeliveryState::Failure);
  alice.client->repostMessage(message);
  EXPECT_EQ(message->messageId, id);
  ASSERT_TRUE(writtenOut(alice));

  ASSERT_TRUE(server_->stall(false));
  ASSERT_TRUE(waitFor(
      [&] { return !bob.observer->messages.empty() && message->deliveryState == ChatDeliveryState::Delivered; }, 30));
  // Sent, delivered and answered after it: a second copy, or a second answer, would be in
  // before this one's.
  auto after = post(alice, bob.user, {ChatBody::textBody("after")});
  ASSERT_TRUE(
      waitFor([&] { return after->isDeliveryAcked && texts(bob, alice.user, ChatKind::Single).size() >= 2; }, 30));
  EXPECT_EQ(bob.observer->messages.size(), 2u);
  EXPECT_EQ(texts(bob, alice.user, ChatKind::Single), (std::vector<std::string>{"stalled, then resent", "after"}));
  EXPECT_EQ(message->deliveryState, ChatDeliveryState::Delivered);
  int delivered = 0;
  for (const auto& [m, code] : alice.observer->sent) { delivered += m == message && code == 0 ? 1 : 0; }
  EXPECT_EQ(delivered, 1);
  // One stanza reached the peer, whose device answered it once.
  EXPECT_EQ(alice.observer->deliveryAcks, (std::vector<std::pair<std::string, int>>{{id, 0}, {after->messageId, 0}}));
  auto mine = alice.client->openConversation(bob.user, ChatKind::Single)->loadMessages(10, 0);
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]->deliveryState, ChatDeliveryState::Delivered);
}

// A picture whose upload the server's crash cut short (its upload slot asked for, never
// answered) is uploaded once the server is back, and the text posted after it still
// arrives after it: neither fails, nothing overtakes.
TEST_P(ChatContractTest, APictureCutShortByACrashGoesOutOnceTheServerIsBackAheadOfWhatFollowed) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub neither uploads nor crashes"; }
  auto& alice = device("alice");
  auto& bob = device("bob");
  ASSERT_TRUE(server_->stall(true));
  auto picture =
      post(alice, bob.user, {ChatBody::imageBody(writeFile("cut.png", std::string(5000, '\x02')), "image.jpg")});
  post(alice, bob.user, {ChatBody::textBody("after the picture")});
  ASSERT_TRUE(writtenOut(alice));
  ASSERT_TRUE(server_->crash());
  ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("disconnected"); }));
  ASSERT_TRUE(server_->start());
  ASSERT_TRUE(waitFor([&] { return alice.observer->sent.size() == 2; }, 30));
  for (const auto& [message, code] : alice.observer->sent) { EXPECT_EQ(code, 0); }
  EXPECT_EQ(picture->deliveryState, ChatDeliveryState::Delivered);
  auto theirs = bob.client->openConversation(alice.user, ChatKind::Single);
  ASSERT_TRUE(waitFor([&] { return theirs->loadMessages(10, 0).size() == 2; }, 30));
  auto got = theirs->loadMessages(10, 0);
  EXPECT_EQ(got[0]->bodies.at(0).kind, ChatBodyKind::Image);
  EXPECT_FALSE(got[0]->bodies.at(0).remotePath.empty());
  EXPECT_EQ(got[1]->bodies.at(0).text, "after the picture");
}

// A receipt that comes after the app started again (the peer was away when it was sent)
// still marks the message of the earlier run.
TEST_P(ChatContractTest, AReceiptForAMessageOfAnEarlierRunStillMarksIt) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub acknowledges at once or never"; }
  auto& alice = device("alice");
  auto& bob = device("bob", /*signIn=*/false);
  auto message = post(alice, bob.user, {ChatBody::textBody("while you were away")});
  ASSERT_TRUE(waitFor([&] { return message->deliveryState == ChatDeliveryState::Delivered; }));
  const std::string user = alice.user;
  alice.client.reset();  // quits before the receipt
  signIn(bob);
  ASSERT_TRUE(waitFor([&] { return bob.observer->heardEvent("offlineFinished 1"); }));

  auto client = sdk::ChatClient::create(server_->connect(), alice.dir / "account.json");
  auto observer = std::make_shared<ContractObserver>();
  client->addObserver(observer);
  bool signedIn = false;
  client->signIn(user, "pw-" + user, [&](const auto& r) { signedIn = r.ok(); });
  ASSERT_TRUE(waitFor([&] { return signedIn && observer->deliveryAcks.size() == 1; }, 20));
  EXPECT_EQ(observer->deliveryAcks[0], (std::pair<std::string, int>{message->messageId, 0}));
  auto kept = client->openConversation(bob.user, ChatKind::Single)->loadMessages(1, 0);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0]->isDeliveryAcked);
  client.reset();
}

// A read marker (as a receipt) written to a server that crashed before it read it goes
// again on the next connection: the server never acknowledged it.
TEST_P(ChatContractTest, AReadMarkerTheServerLostInACrashGoesAgain) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub does not crash"; }
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto message = post(alice, bob.user, {ChatBody::textBody("read me")});
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 1; }));
  ASSERT_TRUE(server_->stall(true));
  bob.client->acknowledgeRead(bob.observer->messages[0]);
  ASSERT_TRUE(writtenOut(bob));
  ASSERT_TRUE(server_->crash());
  ASSERT_TRUE(server_->start());
  ASSERT_TRUE(waitFor([&] { return !alice.observer->readAcks.empty(); }, 30));
  EXPECT_EQ(alice.observer->readAcks, std::vector<std::string>{message->messageId});
  EXPECT_TRUE(message->isReadAcked);
}

// A write that fails after others in the store's batch (a full disk, an I/O error) rolls the
// batch back with what was written before it. The first message to a new peer is written
// before its conversation's row: when that row fails, the message is not on disk, so it does
// not go out either, and fails as a message the store refused does.
TEST_P(ChatContractTest, AMessageTheStoreLostWithItsNewConversationIsNotSent) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  behindTheClient(alice, lose(fmt::format("BEFORE INSERT ON conversations WHEN NEW.peer = '{}'", bob.user)));
  auto lost = post(alice, bob.user, {ChatBody::textBody("lost")});
  ASSERT_TRUE(waitFor([&] { return !alice.observer->sent.empty(); }));
  EXPECT_EQ(alice.observer->sent[0].first, lost);
  EXPECT_EQ(alice.observer->sent[0].second, sdk::kChatErrorFile);
  EXPECT_EQ(lost->deliveryState, ChatDeliveryState::Failure);

  behindTheClient(alice, "DROP TRIGGER full");
  post(alice, bob.user, {ChatBody::textBody("after")});
  ASSERT_TRUE(waitFor([&] { return !texts(bob, alice.user, ChatKind::Single).empty(); }));
  EXPECT_EQ(texts(bob, alice.user, ChatKind::Single), std::vector<std::string>{"after"});
}

// The same on the receiving side: a message from a new peer whose conversation row failed is
// not on disk, so it is neither shown nor receipted, nor counted for the server, which hands
// it out again once the app starts again; it is kept then.
TEST_P(ChatContractTest, AMessageTheStoreLostWithItsNewConversationComesAgainAndIsKeptThen) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub never hands a message out again"; }
  auto& alice = device("alice");
  auto& bob = device("bob");
  behindTheClient(bob, lose(fmt::format("BEFORE INSERT ON conversations WHEN NEW.peer = '{}'", alice.user)));
  auto lost = post(alice, bob.user, {ChatBody::textBody("lost")});
  auto after = post(alice, bob.user, {ChatBody::textBody("after")});
  // Receipted in order: the first one's would be in by now.
  ASSERT_TRUE(waitFor([&] { return after->isDeliveryAcked; }));
  EXPECT_FALSE(lost->isDeliveryAcked);
  ASSERT_EQ(bob.observer->messages.size(), 1u);
  EXPECT_EQ(bob.observer->messages[0]->bodies.at(0).text, "after");

  behindTheClient(bob, "DROP TRIGGER full");
  relaunch(bob);
  ASSERT_TRUE(waitFor([&] { return lost->isDeliveryAcked; }, 20));
  auto kept = texts(bob, alice.user, ChatKind::Single);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"after", "lost"}));
}

// An event the app writes down (here a receipt) whose write failed, alone or with its batch,
// is not counted for the server: it comes again once the app starts again, and marks the
// message then.
TEST_P(ChatContractTest, AReceiptTheStoreLostComesAgainAndMarksTheMessageThen) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub never hands a receipt out again"; }
  for (const char* raise : {"ABORT", "ROLLBACK"}) {
    SCOPED_TRACE(raise);
    auto& alice = device("alice");
    auto& bob = device("bob");
    auto lost = ChatMessage::create(bob.user, ChatKind::Single, {ChatBody::textBody("its receipt is lost")});
    lost->messageId = server_->uniqueName("lost");
    behindTheClient(alice, fmt::format("CREATE TRIGGER full BEFORE UPDATE OF deliveryAcked ON messages "
                                       "WHEN NEW.id = '{}' BEGIN SELECT RAISE({}, 'disk full'); END",
                                       lost->messageId, raise));
    alice.client->postMessage(lost);
    ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 1; }));
    // Bob's receipt leaves before his reply: alice has taken it in once the reply is in.
    post(bob, alice.user, {ChatBody::textBody("reply")});
    ASSERT_TRUE(waitFor([&] { return alice.observer->messages.size() == 1; }));
    EXPECT_FALSE(lost->isDeliveryAcked);

    behindTheClient(alice, "DROP TRIGGER full");
    relaunch(alice);
    ASSERT_TRUE(waitFor(
        [&] {
          for (const auto& [id, code] : alice.observer->deliveryAcks) {
            if (id == lost->messageId) { return true; }
          }
          return false;
        },
        20));
    auto kept = alice.client->openConversation(bob.user, ChatKind::Single)->loadMessages(10, 0);
    auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& m) { return m->messageId == lost->messageId; });
    ASSERT_NE(it, kept.end());
    EXPECT_TRUE((*it)->isDeliveryAcked);
  }
}

// The longest text a message may carry, made of the character that costs most on the
// wire, still fits the server's stanza limit and arrives whole; a longer one fails at once
// instead of ending the connection.
TEST_P(ChatContractTest, TheLongestTextArrivesWholeAndALongerOneFailsAtOnce) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  const std::string longest(sdk::kChatTextLimit, '&');
  auto tooLong = post(alice, bob.user, {ChatBody::textBody(longest + "&")});
  post(alice, bob.user, {ChatBody::textBody(longest)},
       base::Value::dictionary({{"nickname", "测试车主"}, {"username", "13800000001"}}));
  ASSERT_TRUE(waitFor([&] { return alice.observer->sent.size() == 2 && bob.observer->messages.size() == 1; }));
  EXPECT_EQ(alice.observer->sent[0].second, sdk::kChatErrorTooLarge);
  EXPECT_EQ(tooLong->deliveryState, ChatDeliveryState::Failure);
  EXPECT_EQ(alice.observer->sent[1].second, 0);
  EXPECT_EQ(bob.observer->messages[0]->bodies[0].text, longest);
}

// A message to a user the server does not know ends failed, and the server's later count
// of it does not make it sent.
TEST_P(ChatContractTest, AMessageToAnUnknownUserEndsFailed) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub takes messages for any name"; }
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto lost = post(alice, "nobody", {ChatBody::textBody("anyone there?")});
  auto after = post(alice, bob.user, {ChatBody::textBody("after it")});
  // The second is counted by the server after the first: once it is sent, so is the
  // count of the first.
  ASSERT_TRUE(waitFor(
      [&] { return after->deliveryState == ChatDeliveryState::Delivered && bob.observer->messages.size() == 1; }));
  env_.runUntilIdle();
  EXPECT_EQ(lost->deliveryState, ChatDeliveryState::Failure);
  for (const auto& [message, code] : alice.observer->sent) { EXPECT_TRUE(message != lost || code != 0); }
  // The refusal itself comes as the message's delivery acknowledgement (bob's receipt
  // for the second may come too).
  const auto& acks = alice.observer->deliveryAcks;
  EXPECT_NE(std::find(acks.begin(), acks.end(), std::pair<std::string, int>{lost->messageId, sdk::kChatErrorServer}),
            acks.end());
  auto stored = alice.client->openConversation("nobody", ChatKind::Single)->loadMessages(1, 0);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->deliveryState, ChatDeliveryState::Failure);
}

// A peer's clock that runs ahead, by minutes or by a year, must not date a message in the
// future here: it is taken at its arrival, so it neither shows a time still to come nor
// stays the conversation's last message after later ones. A time behind is kept.
TEST_P(ChatContractTest, APeerTimeAheadIsTakenAsTheArrivalTime) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto now = [] { return static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000); };
  struct Case {
    const char* text;
    std::int64_t offset;  // from the sender's clock, ms
  };
  const Case cases[] = {{"next year", 365LL * 24 * 3600 * 1000},
                        {"eight minutes fast", 8 * 60 * 1000},
                        {"a second fast", 1000},
                        {"five minutes slow", -5 * 60 * 1000}};
  std::int64_t before = now();
  std::vector<std::shared_ptr<ChatMessage>> sent;
  for (const auto& c : cases) {
    auto message = ChatMessage::create(bob.user, ChatKind::Single, {ChatBody::textBody(c.text)});
    message->timestamp = now() + c.offset;
    sent.push_back(alice.client->postMessage(message));
  }
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == std::size(cases); }));
  post(alice, bob.user, {ChatBody::textBody("later")});
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == std::size(cases) + 1; }));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    const auto& got = bob.observer->messages[i];
    if (cases[i].offset > 0) {
      EXPECT_GE(got->timestamp, before);
      EXPECT_LE(got->timestamp, now());
    } else {
      EXPECT_EQ(got->timestamp, sent[i]->timestamp);
    }
  }
  auto conversation = bob.client->openConversation(alice.user, ChatKind::Single);
  ASSERT_NE(conversation->latestMessage(), nullptr);
  EXPECT_EQ(conversation->latestMessage()->bodies[0].text, "later");
  auto page = conversation->loadMessages(10, 0);
  ASSERT_EQ(page.size(), std::size(cases) + 1);
  EXPECT_EQ(page.back()->bodies[0].text, "later");
}

// Ids are unique only per sender (simple clients and bots count 1, 2, 3): the same id from
// two senders is two messages, each kept and receipted; the same id again from one sender is
// a repeat, kept once.
TEST_P(ChatContractTest, TheSameIdFromTwoSendersIsTwoMessages) {
  auto& bob = device("bob");
  const std::string alice = server_->uniqueName("alice"), carol = server_->uniqueName("carol");
  const std::pair<std::string, std::string> sends[] = {
      {alice, "from alice"}, {carol, "from carol"}, {alice, "alice again"}};
  std::map<std::string, std::vector<std::string>> receipts;  // by sender
  if (isHub()) {
    server_->addAccount(alice, "pw-" + alice);
    server_->addAccount(carol, "pw-" + carol);
    std::map<std::string, ContractDevice*> senders{{alice, &device("alice", true, alice)},
                                                   {carol, &device("carol", true, carol)}};
    for (const auto& [who, text] : sends) {
      auto message = ChatMessage::create(bob.user, ChatKind::Single, {ChatBody::textBody(text)});
      message->messageId = "1";
      senders[who]->client->postMessage(message);
    }
    ASSERT_TRUE(waitFor([&] {
      return senders[alice]->observer->deliveryAcks.size() >= 1 && senders[carol]->observer->deliveryAcks.size() == 1;
    }));
    for (auto& [who, d] : senders) {
      for (const auto& [id, code] : d->observer->deliveryAcks) { receipts[who].push_back(id); }
    }
  } else {
    std::map<std::string, std::unique_ptr<sdk::test::RawXmppClient>> senders;
    for (const auto& who : {alice, carol}) {
      server_->addAccount(who, "pw");
      senders[who] = std::make_unique<sdk::test::RawXmppClient>(who + "@localhost/raw", server_->port(), "pw");
      ASSERT_TRUE(senders[who]->waitConnected());
      xmpp_handler_add(
          senders[who]->conn,
          [](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
            xmpp_stanza_t* received = xmpp_stanza_get_child_by_name_and_ns(stanza, "received", "urn:xmpp:receipts");
            const char* id = received ? xmpp_stanza_get_attribute(received, "id") : nullptr;
            if (id) { static_cast<std::vector<std::string>*>(data)->push_back(id); }
            return 1;
          },
          nullptr, "message", nullptr, &receipts[who]);
      senders[who]->send("<presence/>");
    }
    for (const auto& [who, text] : sends) {
      senders[who]->send(
          fmt::format("<message to='{}@localhost' type='chat' id='1'><body>{}</body>"
                      "<request xmlns='urn:xmpp:receipts'/></message>",
                      bob.user, text));
      ASSERT_TRUE(senders[who]->roundTrip());
    }
    ASSERT_TRUE(waitFor([&] {
      for (auto& [who, raw] : senders) { raw->pump(); }
      return receipts[alice].size() >= 1 && receipts[carol].size() == 1;
    }));
    waitFor(
        [&] {
          for (auto& [who, raw] : senders) { raw->pump(); }
          return false;
        },
        0.3);
  }
  EXPECT_EQ(texts(bob, alice, ChatKind::Single), std::vector<std::string>{"from alice"});
  EXPECT_EQ(texts(bob, carol, ChatKind::Single), std::vector<std::string>{"from carol"});
  EXPECT_EQ(bob.observer->messages.size(), 2u);
  EXPECT_EQ(receipts[carol], std::vector<std::string>{"1"});
  for (const auto& id : receipts[alice]) { EXPECT_EQ(id, "1"); }
}

TEST_P(ChatContractTest, PagesAreTheNewestBeforeAStampOldestFirst) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  for (int i = 0; i < 30; ++i) {
    post(alice, bob.user, {ChatBody::textBody(std::to_string(i))});
    env_.fastForwardBy(0.01);
  }
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 30; }, 20));
  auto conversation = bob.client->openConversation(alice.user, ChatKind::Single);
  auto page = conversation->loadMessages(10, 0);
  ASSERT_EQ(page.size(), 10u);
  EXPECT_EQ(page.front()->bodies[0].text, "20");
  EXPECT_EQ(page.back()->bodies[0].text, "29");
  auto older = conversation->loadMessages(10, page.front()->timestamp);
  ASSERT_EQ(older.size(), 10u);
  EXPECT_EQ(older.back()->bodies[0].text, "19");
  // The chat screen reads from its own queue while messages keep arriving.
  std::vector<size_t> sizes;
  std::thread reader([&] {
    for (int i = 0; i < 50; ++i) { sizes.push_back(conversation->loadMessages(20, 0).size()); }
  });
  for (int i = 0; i < 5; ++i) { post(alice, bob.user, {ChatBody::textBody("more")}); }
  reader.join();
  for (auto size : sizes) { EXPECT_EQ(size, 20u); }
}

// Groups live on the server: after a restart each member's app lists them by name,
// receives in them, and gets what was said while it was away, once.
TEST_P(ChatContractTest, GroupsOutlastARestartWithWhatWasSaidMeanwhile) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto group = createGroup(alice, "周末自驾", {bob.user});
  ASSERT_FALSE(group.groupId.empty());
  ASSERT_EQ(fetchGroups(bob), std::vector<sdk::ChatGroup>{group});
  post(alice, group.groupId, {ChatBody::textBody("before")}, base::Value::dictionary(), ChatKind::Group);
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 1; }));

  bob.client.reset();  // bob's app quits
  for (const char* text : {"away 1", "away 2"}) {
    post(alice, group.groupId, {ChatBody::textBody(text)}, base::Value::dictionary(), ChatKind::Group);
  }
  ASSERT_TRUE(waitFor([&] { return alice.observer->sent.size() == 3; }));
  relaunch(bob);
  relaunch(alice);
  for (auto* member : {&alice, &bob}) {
    SCOPED_TRACE(member->user);
    EXPECT_EQ(fetchGroups(*member), std::vector<sdk::ChatGroup>{group}) << "listed by its name";
    EXPECT_EQ(member->client->knownGroups(), std::vector<sdk::ChatGroup>{group});
  }
  const std::vector<std::string> missed{"before", "away 1", "away 2"};
  ASSERT_TRUE(waitFor([&] { return texts(bob, group.groupId, ChatKind::Group) == missed; }));

  post(alice, group.groupId, {ChatBody::textBody("back")}, base::Value::dictionary(), ChatKind::Group);
  ASSERT_TRUE(waitFor([&] { return texts(bob, group.groupId, ChatKind::Group).size() == 4; }));
  EXPECT_EQ(texts(bob, group.groupId, ChatKind::Group).back(), "back");
  fetchGroups(bob);  // a round trip: a second copy would be in by now
  EXPECT_EQ(texts(bob, group.groupId, ChatKind::Group),
            (std::vector<std::string>{"before", "away 1", "away 2", "back"}))
      << "nothing twice";
}

// A member's message stamped a year ahead hides nothing said after it: when the server
// restarts, the app enters the group again asking for what came since its newest message
// as dated here, and gets what was said before it was back.
TEST_P(ChatContractTest, AGroupMessageStampedAheadHidesNothingSaidAfterAServerRestart) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub neither restarts nor keeps room history"; }
  // The server compares the time asked from with its own clock.
  env_.clock().setWallNow(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto group = createGroup(alice, "夜骑", {bob.user});
  ASSERT_FALSE(group.groupId.empty());
  ASSERT_EQ(fetchGroups(bob), std::vector<sdk::ChatGroup>{group});
  auto ahead =
      ChatMessage::create(group.groupId, ChatKind::Group, {ChatBody::textBody("next year")}, base::Value::dictionary());
  ahead->timestamp = static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000) + 365LL * 24 * 3600 * 1000;
  bob.client->postMessage(ahead);
  ASSERT_TRUE(waitFor([&] { return alice.observer->messages.size() == 1; }));

  alice.observer->heard.clear();
  bob.observer->heard.clear();
  ASSERT_TRUE(server_->stop());
  ASSERT_TRUE(
      waitFor([&] { return alice.observer->heardEvent("disconnected") && bob.observer->heardEvent("disconnected"); }));
  // Alice's app is kept out (her password changes meanwhile) until bob has spoken.
  server_->addAccount(alice.user, "held");
  ASSERT_TRUE(server_->start());
  ASSERT_TRUE(waitFor([&] { return bob.observer->heardEvent("connected"); }, 20));
  post(bob, group.groupId, {ChatBody::textBody("meanwhile")}, base::Value::dictionary(), ChatKind::Group);
  ASSERT_TRUE(waitFor([&] { return bob.observer->sent.size() == 2; }, 20));
  EXPECT_EQ(bob.observer->sent[1].second, 0);
  server_->addAccount(alice.user, "pw-" + alice.user);
  ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("connected"); }, 20));
  EXPECT_TRUE(waitFor(
      [&] {
        auto said = texts(alice, group.groupId, ChatKind::Group);
        return std::find(said.begin(), said.end(), "meanwhile") != said.end();
      },
      10));
}

// On a server that keeps bookmarks only in the older private list, a group the app makes
// or disbands changes its own entry alone: a room of another service, a room the app could
// not enter this time and whatever else the list holds stay as they were.
TEST_P(ChatContractTest, ThePrivateBookmarkListKeepsTheEntriesTheAppDidNotChange) {
  if (server_->hub()) { GTEST_SKIP() << "the in-process hub keeps no bookmarks"; }
  server_ = server_->withPrivateBookmarksOnly();
  if (!server_ || !server_->available()) { GTEST_SKIP() << "no such server on this machine"; }
  auto& carol = device("carol");
  auto closed = createGroup(carol, "只限会员", {});  // members only, and alice is none
  ASSERT_FALSE(closed.groupId.empty());
  auto& alice = device("alice", /*signIn=*/false);
  sdk::test::RawXmppClient raw(alice.user + "@localhost/raw", server_->port(), "pw-" + alice.user);
  ASSERT_TRUE(raw.waitConnected());
  const std::string query = "<query xmlns='jabber:iq:private'><storage xmlns='storage:bookmarks'>";
  const std::string foreign = "lounge@rooms.example.net";
  const std::string closedJid = closed.groupId + "@conference.localhost";
  const std::string link = "http://example.net/";
  ASSERT_NE(raw.ask("<iq type='set' id='rawask'>" + query + "<conference jid='" + foreign +
                    "' name='别处' autojoin='true'><nick>a</nick></conference><conference jid='" + closedJid +
                    "' name='只限会员' autojoin='true'/><url name='站点' url='" + link + "'/></storage></query></iq>")
                .find("result"),
            std::string::npos);
  auto listed = [&] { return raw.ask("<iq type='get' id='rawask'>" + query + "</storage></query></iq>"); };

  signIn(alice);
  EXPECT_TRUE(fetchGroups(alice).empty()) << "the members-only room let alice in";
  auto made = createGroup(alice, "新群", {});
  ASSERT_FALSE(made.groupId.empty());
  const std::string madeJid = made.groupId + "@conference.localhost";
  std::string list = listed();
  for (const auto& entry : {foreign, closedJid, link, madeJid}) {
    EXPECT_NE(list.find(entry), std::string::npos) << entry << " in " << list;
  }

  bool disbanded = false;
  alice.client->disbandGroup(made.groupId, [&](const base::Status& status) { disbanded = status.ok(); });
  ASSERT_TRUE(waitFor([&] { return disbanded; }));
  fetchGroups(alice);  // a round trip after the list was written
  list = listed();
  for (const auto& entry : {foreign, closedJid, link}) {
    EXPECT_NE(list.find(entry), std::string::npos) << entry << " in " << list;
  }
  EXPECT_EQ(list.find(madeJid), std::string::npos) << list;
}

// An application reaches the group's owner as the join-application event; accepting lets
// the applicant in, declining tells them why.
TEST_P(ChatContractTest, AJoinApplicationReachesTheOwnerAndIsAnswered) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto& carol = device("carol");
  auto group = createGroup(alice, "车友会", {});
  ASSERT_FALSE(group.groupId.empty());
  server_->applyToJoin(alice.user, group.groupId, bob.user, "pw-" + bob.user, "我是bob");
  server_->applyToJoin(alice.user, group.groupId, carol.user, "pw-" + carol.user, "");
  ASSERT_TRUE(waitFor([&] {
    return alice.observer->heardEvent("joinApplication " + group.groupId + " " + bob.user + " 我是bob") &&
           alice.observer->heardEvent("joinApplication " + group.groupId + " " + carol.user + " ");
  }));
  // Not the owner's group: nothing to raise.
  server_->applyToJoin(bob.user, group.groupId, carol.user, "pw-" + carol.user, "x");

  EXPECT_TRUE(alice.client->acceptJoinApplication(group.groupId, group.subject, bob.user).ok());
  EXPECT_TRUE(alice.client->declineJoinApplication(group.groupId, group.subject, carol.user, "人满了").ok());
  ASSERT_TRUE(waitFor([&] { return carol.observer->heardEvent("joinRefused 车友会 人满了"); }));
  std::vector<sdk::ChatGroup> listed;
  for (int i = 0; i < 20 && listed.empty(); ++i) { listed = fetchGroups(bob); }
  EXPECT_EQ(listed, std::vector<sdk::ChatGroup>{group});
  EXPECT_TRUE(fetchGroups(carol).empty());
  EXPECT_FALSE(bob.observer->heardEvent("joinApplication " + group.groupId + " " + carol.user + " x"));

  post(alice, group.groupId, {ChatBody::textBody("欢迎bob")}, base::Value::dictionary(), ChatKind::Group);
  ASSERT_TRUE(waitFor([&] { return bob.observer->messages.size() == 1; }));
  EXPECT_EQ(bob.observer->messages[0]->bodies[0].text, "欢迎bob");
  EXPECT_TRUE(carol.observer->messages.empty());
}

// Answers given while the server is away wait in the app's store, also across a quit, and
// reach the server after the next sign-in (the owner's group answers once its groups are
// known again): the requester is a friend, the applicants are let in and told no, the
// declined group stays away, and no answered request comes back.
TEST_P(ChatContractTest, AnswersGivenWhileTheServerIsAwayReachItAfterTheAppStartsAgain) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  auto& carol = device("carol");
  auto& dave = device("dave");
  ASSERT_TRUE(askFriendship(alice, bob));
  auto club = createGroup(alice, "车友会", {});
  auto trip = createGroup(alice, "周末自驾", {bob.user});
  ASSERT_FALSE(club.groupId.empty());
  ASSERT_EQ(fetchGroups(bob), std::vector<sdk::ChatGroup>{trip});
  server_->applyToJoin(alice.user, club.groupId, carol.user, "pw-" + carol.user, "我是carol");
  server_->applyToJoin(alice.user, club.groupId, dave.user, "pw-" + dave.user, "我是dave");
  ASSERT_TRUE(waitFor([&] {
    return alice.observer->heardEvent("joinApplication " + club.groupId + " " + carol.user + " 我是carol") &&
           alice.observer->heardEvent("joinApplication " + club.groupId + " " + dave.user + " 我是dave");
  }));

  ASSERT_TRUE(serverAway({&alice, &bob}));
  EXPECT_TRUE(bob.client->acceptBuddyRequest(alice.user).ok());
  EXPECT_TRUE(bob.client->declineGroupInvitation(trip.groupId, alice.user, "").ok());
  EXPECT_TRUE(alice.client->acceptJoinApplication(club.groupId, club.subject, carol.user).ok());
  EXPECT_TRUE(alice.client->declineJoinApplication(club.groupId, club.subject, dave.user, "人满了").ok());
  ASSERT_TRUE(writtenOut(alice) && writtenOut(bob));  // handed to the network, which cannot send them
  for (auto* d : {&alice, &bob}) {                    // both apps quit before the server is back
    d->client.reset();
    env_.runUntilIdle();
  }
  ASSERT_TRUE(serverBack());
  relaunch(alice);
  relaunch(bob);

  ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("buddyAccepted " + bob.user); }, 20));
  ASSERT_TRUE(waitFor([&] { return dave.observer->heardEvent("joinRefused 车友会 人满了"); }, 20));
  // Carol's own connection is back too (a fetch while away lists only what is known here).
  ASSERT_TRUE(waitFor([&] { return carol.observer->heardEvent("connected"); }, 20));
  std::vector<sdk::ChatGroup> listed;
  for (int i = 0; i < 20 && listed.empty(); ++i) { listed = fetchGroups(carol); }
  EXPECT_EQ(listed, std::vector<sdk::ChatGroup>{club});
  EXPECT_TRUE(fetchGroups(dave).empty());
  auto bobs = fetchGroups(bob);
  for (int i = 0; i < 20 && !bobs.empty(); ++i) { bobs = fetchGroups(bob); }
  EXPECT_TRUE(bobs.empty()) << "the declined group stays away";
  EXPECT_EQ(bob.client->contactList(), (std::vector<sdk::ChatBuddy>{{alice.user, 1, false}}));
  EXPECT_FALSE(bob.observer->heardEvent("buddyRequest " + alice.user + " 我是alice")) << "answered already";
  // Their completions went with the run that gave them: the observers hear them end.
  EXPECT_TRUE(waitFor([&] {
    return bob.observer->heardEvent("done acceptBuddy " + alice.user + " 0") &&
           bob.observer->heardEvent("done declineInvitation " + alice.user + " 0") &&
           alice.observer->heardEvent("done acceptJoin " + carol.user + " 0") &&
           alice.observer->heardEvent("done declineJoin " + dave.user + " 0");
  }));
  EXPECT_TRUE(alice.client->pendingActions().empty());
  EXPECT_TRUE(bob.client->pendingActions().empty());
}

// A friend request made while the server is away, twice, reaches the one asked once, after
// the app quit and started again; until then the user shows as asked.
TEST_P(ChatContractTest, AFriendRequestMadeWhileTheServerIsAwayReachesItAfterTheAppStartsAgain) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  ASSERT_TRUE(serverAway({&alice}));
  std::vector<int> told;
  auto tell = [&](const base::Status& s) { told.push_back(s.ok() ? 0 : s.error().code); };
  ASSERT_TRUE(alice.client->requestBuddy(bob.user, "我是alice", tell).ok());
  ASSERT_TRUE(alice.client->requestBuddy(bob.user, "我是alice", tell).ok()) << "the same request again";
  EXPECT_EQ(alice.client->contactList(), (std::vector<sdk::ChatBuddy>{{bob.user, 0, true}}));
  EXPECT_EQ(alice.client->pendingActions().size(), 1u);
  ASSERT_TRUE(writtenOut(alice));  // what the network answers at once is in by now
  EXPECT_TRUE(told.empty()) << "the server does not have it yet";
  alice.client.reset();  // the app quits before the server is back
  env_.runUntilIdle();
  ASSERT_TRUE(serverBack());
  relaunch(alice);
  EXPECT_EQ(alice.client->contactList(), (std::vector<sdk::ChatBuddy>{{bob.user, 0, true}}));

  ASSERT_TRUE(waitFor([&] { return bob.observer->heardEvent("buddyRequest " + alice.user + " 我是alice"); }, 20));
  ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("done requestBuddy " + bob.user + " 0"); }, 20));
  EXPECT_TRUE(alice.client->pendingActions().empty());
  for (auto* d : {&alice, &bob}) { fetchGroups(*d); }  // a round trip: a second copy would be in by now
  auto count = [](const ContractObserver& o, const std::string& event) {
    return std::count(o.heard.begin(), o.heard.end(), event);
  };
  EXPECT_EQ(count(*bob.observer, "buddyRequest " + alice.user + " 我是alice"), 1);
  EXPECT_EQ(count(*alice.observer, "done requestBuddy " + bob.user + " 0"), 1);

  // An ordinary request from here on: accepted, they are friends.
  ASSERT_TRUE(acceptFriendship(bob, alice, 20));
  EXPECT_EQ(alice.client->contactList(), (std::vector<sdk::ChatBuddy>{{bob.user, 1, false}}));
}

// An answer is told done once the server has it, not before; one that cannot be done
// there says so, and one that cannot be taken at all says so at once.
TEST_P(ChatContractTest, AnAnswerIsToldDoneOnceTheServerHasIt) {
  auto& alice = device("alice");
  auto& bob = device("bob");
  ASSERT_TRUE(askFriendship(alice, bob));
  ASSERT_TRUE(serverAway({&bob}));
  std::vector<int> told;
  auto tell = [&](const base::Status& s) { told.push_back(s.ok() ? 0 : s.error().code); };
  ASSERT_TRUE(bob.client->acceptBuddyRequest(alice.user, tell).ok());
  ASSERT_TRUE(bob.client->acceptBuddyRequest(alice.user, tell).ok()) << "the same answer again";
  ASSERT_TRUE(writtenOut(bob));  // what the network answers at once is in by now
  EXPECT_TRUE(told.empty()) << "the server does not have it yet";
  ASSERT_TRUE(serverBack());
  ASSERT_TRUE(waitFor([&] { return told.size() == 2; }, 20));
  EXPECT_EQ(told, (std::vector<int>{0, 0}));

  // Not a group of bob's: nothing to grant.
  std::optional<int> refused;
  ASSERT_TRUE(bob.client
                  ->acceptJoinApplication("g-none", "无", alice.user,
                                          [&](const base::Status& s) { refused = s.ok() ? 0 : s.error().code; })
                  .ok());
  ASSERT_TRUE(waitFor([&] { return refused.has_value(); }, 20));
  EXPECT_EQ(refused, sdk::kChatErrorNotFound);
  auto& carol = device("carol", /*signIn=*/false);
  EXPECT_EQ(carol.client->acceptBuddyRequest(alice.user).error().code, sdk::kChatErrorNotLoggedIn);
  EXPECT_EQ(bob.client->declineBuddyRequest("", "").error().code, sdk::kChatErrorInvalidArgument);
}

// An app started while the server is away signs in by itself once the server is back, and
// goes on as after any sign-in: what a peer sent meanwhile arrives, and the answer given
// before the quit to an application to join its group reaches the server. Only the
// server's refusal of the account, or the user logging off, ends it.
TEST_P(ChatContractTest, AnAutomaticSignInWhileTheServerIsAwayGetsInOnceItIsBack) {
  enum class Then { LetIn, Refused, LoggedOff };
  for (Then then : {Then::LetIn, Then::Refused, Then::LoggedOff}) {
    SCOPED_TRACE(static_cast<int>(then));
    auto& alice = device("alice");
    auto& bob = device("bob");
    auto& carol = device("carol");
    auto club = createGroup(alice, "车友会", {});
    ASSERT_FALSE(club.groupId.empty());
    server_->applyToJoin(alice.user, club.groupId, carol.user, "pw-" + carol.user, "我是carol");
    ASSERT_TRUE(waitFor([&] {
      return alice.observer->heardEvent("joinApplication " + club.groupId + " " + carol.user + " 我是carol");
    }));
    alice.client->setAutoLoginEnabled(true);
    ASSERT_TRUE(serverAway({&alice, &bob}));
    EXPECT_TRUE(alice.client->declineJoinApplication(club.groupId, club.subject, carol.user, "人满了").ok());
    relaunchSigningInByItself(alice);
    ASSERT_TRUE(writtenOut(alice));  // the first try has found the server away
    EXPECT_FALSE(alice.client->loggedIn());
    EXPECT_TRUE(alice.observer->heard.empty()) << "the sign-in has not ended";
    if (then == Then::LoggedOff) {
      bool loggedOff = false;
      alice.client->logOff(/*unbindDeviceToken=*/true, [&](const auto&) { loggedOff = true; });
      ASSERT_TRUE(waitFor([&] { return loggedOff; }));
      ASSERT_TRUE(serverBack());
      signIn(alice);  // by hand: nothing waits any more
      EXPECT_FALSE(alice.observer->heardEvent("autoLoginFinished 0"));
      continue;
    }
    if (then == Then::Refused) {
      if (auto* hub = server_->hub()) {
        hub->signInElsewhere(alice.user);  // the kept login no longer works
      } else {
        server_->addAccount(alice.user, "changed");
      }
    }
    ASSERT_TRUE(serverBack());
    post(bob, alice.user, {ChatBody::textBody("meanwhile")});
    if (then == Then::Refused) {
      ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("autoLoginFinished 202"); }, 20));
      EXPECT_FALSE(alice.client->accountInfo());
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return alice.observer->heardEvent("autoLoginFinished 0"); }, 20));
    EXPECT_TRUE(alice.client->loggedIn());
    ASSERT_TRUE(waitFor([&] { return texts(alice, bob.user, ChatKind::Single).size() == 1; }, 20));
    EXPECT_EQ(texts(alice, bob.user, ChatKind::Single), std::vector<std::string>{"meanwhile"});
    ASSERT_TRUE(waitFor(
        [&] {
          return carol.observer->heardEvent("joinRefused 车友会 人满了") &&
                 alice.observer->heardEvent("done declineJoin " + carol.user + " 0");
        },
        20));
    EXPECT_EQ(std::count(alice.observer->heard.begin(), alice.observer->heard.end(), "autoLoginFinished 0"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ChatContractTest, testing::Values("hub", "xmpp"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
