// What only the in-process server can stage: injected failures, server events on demand
// and hostile messages.

#include "Platform/sdk/ChatHub.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using sdk::ChatBody;
using sdk::ChatKind;
using sdk::ChatMessage;

// Plays two clients, alice and bob, against one in-process hub and checks what each of them is
// told and what each keeps. A test arms a failure or stages an event on the hub, or calls a
// client, and then lets the task environment run until idle. The events that come of it reach the
// observer logs as short strings, which the tests compare by text and order. The password test is
// the exception: it talks to hub connections directly and runs no loop. Expected strings have to
// follow the wording of the log methods exactly.
class HubEventLog : public sdk::ChatClientObserver {
 public:
  // Logs the conversation and not the text: a single message from alice appears in bob's log as
  // "message alice".
  void onMessage(const std::shared_ptr<ChatMessage>& m) override { log("message " + m->conversationId); }
  // Reads the first body, so a command staged in a test needs at least one.
  void onCommandMessage(const std::shared_ptr<ChatMessage>& m) override { log("command " + m->bodies[0].text); }
  // Logs the numeric delivery state and then the error code, 0 standing for success: a send
  // refused by the server reads "sent 3 500", a good one "sent 2 0".
  void onMessageSent(const std::shared_ptr<ChatMessage>& m, const base::Status& s) override {
    log("sent " + std::to_string(static_cast<int>(m->deliveryState)) + " " +
        std::to_string(s.ok() ? 0 : s.error().code));
  }
  void onDeliveryAck(const std::string&, const std::string&, const base::Status& s) override {
    log("deliveryAck " + std::to_string(s.ok() ? 0 : s.error().code));
  }
  void onAttachmentState(const std::shared_ptr<ChatMessage>&, const base::Status& s) override {
    log("attachment " + std::to_string(s.ok() ? 0 : s.error().code));
  }
  void onOfflineMessages(const std::vector<std::shared_ptr<ChatMessage>>& list) override {
    log("offline " + std::to_string(list.size()));
  }
  void onJoinApplication(const std::string& g, const std::string&, const std::string& who, const std::string& why,
                         const base::Status&) override {
    log("joinApplication " + g + " " + who + " " + why);
  }
  void onJoinRefused(const std::string&, const std::string& name, const std::string& why,
                     const base::Status&) override {
    log("joinRefused " + name + " " + why);
  }
  void onInvitationAccepted(const sdk::ChatGroup& g, const base::Status&) override {
    log("invitationAccepted " + g.subject);
  }
  void onGroupLeft(const sdk::ChatGroup& g, int reason, const base::Status&) override {
    log("groupLeft " + g.subject + " " + std::to_string(reason));
  }
  void onKickedFromRoom(const sdk::ChatRoom& room, int) override { log("kicked " + room.roomId); }
  void onRoomMemberJoined(const sdk::ChatRoom& room, const std::string& who) override {
    log("roomJoined " + room.roomId + " " + who);
  }
  void onLoggedInElsewhere() override { log("loggedInElsewhere"); }

  std::vector<std::string> heard;
  // Called after the entry is stored, so the event that triggers it is already in the log whatever
  // the callback does.
  std::function<void()> during;  // runs inside each event

 private:
  void log(std::string e) {
    heard.push_back(std::move(e));
    if (during) { during(); }
  }
};

class ChatHubTest : public testing::Test {
 protected:
  // The accounts must exist before the clients sign in. The loop then runs until the sign-ins are
  // through, and the logs are cleared, so that a test can compare the whole log with its own
  // events only.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "chathub.XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the folder's name is known only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* user : {"alice", "bob"}) { hub_->addAccount(user, "pw"); }
    alice_ = client("alice");
    bob_ = client("bob");
    env_.runUntilIdle();
    aliceLog_->heard.clear();
    bobLog_->heard.clear();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Each user has an account file in a folder of its own. The observer is added before the sign-in
  // starts, and any user other than alice writes to bob's log.
  std::shared_ptr<sdk::ChatClient> client(const std::string& user) {
    auto c = sdk::ChatClient::create(hub_->connect(), dir_ / user / "account.json");
    c->addObserver(user == "alice" ? aliceLog_ : bobLog_);
    c->signIn(user, "pw", nullptr);
    return c;
  }

  // Declared first, so it is built before the hub and the clients and destroyed after them.
  base::test::TaskEnvironment env_;
  std::filesystem::path dir_;
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<HubEventLog> aliceLog_ = std::make_shared<HubEventLog>();
  std::shared_ptr<HubEventLog> bobLog_ = std::make_shared<HubEventLog>();
  std::shared_ptr<sdk::ChatClient> alice_, bob_;
};

TEST_F(ChatHubTest, InjectedFailuresReachTheirEvents) {
  // An injected failure is used up by one operation: "x" takes the refusal, while "y" is sent and
  // only its delivery acknowledgement fails.
  hub_->failNext(sdk::ChatHub::Operation::SendMessage, {sdk::kChatErrorServer, "refused"});
  auto failed = alice_->postMessage(ChatMessage::create("bob", ChatKind::Single, {ChatBody::textBody("x")}));
  hub_->failNext(sdk::ChatHub::Operation::DeliveryAck, {sdk::kChatErrorNetwork, "lost"});
  alice_->postMessage(ChatMessage::create("bob", ChatKind::Single, {ChatBody::textBody("y")}));
  env_.runUntilIdle();
  EXPECT_EQ(aliceLog_->heard, (std::vector<std::string>{"sent 3 500", "sent 2 0", "deliveryAck 300"}));
  // The conversation is read back with "x", the first posted, at index 0.
  EXPECT_EQ(alice_->openConversation("bob", ChatKind::Single)->loadMessages(5, 0).at(0)->deliveryState,
            sdk::ChatDeliveryState::Failure)
      << "stored as failed too";

  // Thumbnail and attachment failures; a missing local file fails the send visibly.
  auto image = alice_->postMessage(ChatMessage::create(
      "bob", ChatKind::Single, {ChatBody::imageBody((dir_ / "missing.jpg").string(), "image.jpg")}));
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // post below names it.
  std::ofstream(dir_ / "a.jpg") << "jpeg";
  alice_->postMessage(
      ChatMessage::create("bob", ChatKind::Single, {ChatBody::imageBody((dir_ / "a.jpg").string(), "image.jpg")}));
  env_.runUntilIdle();
  EXPECT_EQ(image->deliveryState, sdk::ChatDeliveryState::Failure);
  auto received = bob_->openConversation("alice", ChatKind::Single)->latestMessage();
  // Armed only now that the image has arrived, so the failure is there for the thumbnail fetch
  // that follows.
  hub_->failNext(sdk::ChatHub::Operation::Download, {sdk::kChatErrorNetwork, "cut"});
  int failures = 0;
  bob_->fetchThumbnail(received, [&](const auto& r) { failures += r.ok() ? 0 : 1; });
  env_.runUntilIdle();
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(received->bodies[0].thumbnailState, sdk::AttachmentState::Failed);
  EXPECT_EQ(bobLog_->heard.back(), "attachment 300");

  // Room join and buddy request failures; auto-login failure is in ChatClientTest.
  hub_->failNext(sdk::ChatHub::Operation::JoinChatRoom, {sdk::kChatErrorServer, "closed"});
  // Starts at -1, which is neither success (0) nor the expected code, so a callback that never
  // runs fails the check.
  int code = -1;
  alice_->joinChatRoom("r1", [&](const sdk::ChatRoom&, const base::Status& s) { code = s.ok() ? 0 : s.error().code; });
  env_.runUntilIdle();
  EXPECT_EQ(code, sdk::kChatErrorServer);
  // A friend request is kept until the server answers it: the refusal is its answer, and
  // takes back the mark of a request sent.
  hub_->failNext(sdk::ChatHub::Operation::RequestBuddy, {sdk::kChatErrorServer, "no"});
  // Reset, because the room's refusal left the same code here and would satisfy the next check by
  // itself.
  code = -1;
  ASSERT_TRUE(
      alice_->requestBuddy("bob", "hi", [&](const base::Status& s) { code = s.ok() ? 0 : s.error().code; }).ok());
  env_.runUntilIdle();
  EXPECT_EQ(code, sdk::kChatErrorServer);
  EXPECT_TRUE(alice_->contactList().empty());
  EXPECT_TRUE(alice_->pendingActions().empty());
}

// The server comes back while its refusal of an answer sent when it was away is still on
// the way to the client: the answer goes out then, not at some later connection.
TEST_F(ChatHubTest, AnAnswerTheAbsentServerRefusedGoesOutWhenItIsBackMeanwhile) {
  // The request must have reached alice before the server goes away, or she would have nothing to
  // accept.
  ASSERT_TRUE(bob_->requestBuddy("alice", "hi").ok());
  env_.runUntilIdle();
  // The loop must not run between here and the server's return: the answer is given while the
  // server is away, and what comes of that is handled only once it is back. A run in between would
  // test an ordinary later reconnection instead.
  hub_->setReachable(false);
  // Empty until the callback runs, so an answer never reported differs from one reported as 0.
  std::optional<int> told;
  ASSERT_TRUE(
      alice_->acceptBuddyRequest("bob", [&](const base::Status& s) { told = s.ok() ? 0 : s.error().code; }).ok());
  hub_->setReachable(true);
  env_.runUntilIdle();
  EXPECT_EQ(told, 0);
  EXPECT_EQ(bob_->contactList(), (std::vector<sdk::ChatBuddy>{{"alice", 1, false}}));
}

TEST_F(ChatHubTest, ServerEventsOnDemand) {
  std::optional<sdk::ChatGroup> group;
  // The group is filled in by the callback, so the loop has to run before its id can be used
  // below.
  alice_->createGroup("车友", "", {"bob"}, "", {}, [&](const auto& r) { group = r.value(); });
  env_.runUntilIdle();
  hub_->applyToJoin(group->groupId, "carol", "let me in");
  hub_->refuseJoin("bob", group->groupId, "full");
  hub_->acceptInvitation(group->groupId, "bob");
  // Bob joins before dave enters, so that he hears of it, and is kicked last. That leaves dave
  // alone in the room.
  bob_->joinChatRoom("r1", nullptr);
  hub_->enterRoom("r1", "dave");
  hub_->kickFromRoom("r1", "bob");
  env_.runUntilIdle();
  EXPECT_EQ(aliceLog_->heard, (std::vector<std::string>{"joinApplication " + group->groupId + " carol let me in",
                                                        "invitationAccepted 车友"}));
  // Bob's log is checked by its first entry and by searching, which leaves the order of the room
  // events open. Alice's is compared whole, so any extra event there fails the test.
  EXPECT_EQ(bobLog_->heard.front(), "joinRefused 车友 full");
  EXPECT_TRUE(std::find(bobLog_->heard.begin(), bobLog_->heard.end(), "kicked r1") != bobLog_->heard.end());
  EXPECT_TRUE(std::find(bobLog_->heard.begin(), bobLog_->heard.end(), "roomJoined r1 dave") != bobLog_->heard.end());
  EXPECT_TRUE(hub_->roomMembers("r1") == std::vector<std::string>{"dave"});

  bool disbanded = false;
  alice_->disbandGroup(group->groupId, [&](const base::Status& s) { disbanded = s.ok(); });
  // Comes after the disbanding because the checks below expect "groupLeft" next to last and
  // "loggedInElsewhere" last.
  hub_->signInElsewhere("bob");
  env_.runUntilIdle();
  EXPECT_TRUE(disbanded);
  EXPECT_TRUE(alice_->knownGroups().empty());
  EXPECT_EQ(bobLog_->heard.back(), "loggedInElsewhere");
  EXPECT_EQ(bobLog_->heard.at(bobLog_->heard.size() - 2), "groupLeft 车友 2");
}

TEST_F(ChatHubTest, HostileMessagesAreDroppedOrKeptHarmlessly) {
  // Fills the fields directly instead of using ChatMessage::create, so that the id and the sender
  // can be left empty.
  auto wire = [](std::string id, std::string from, std::string to, ChatKind kind) {
    auto m = std::make_shared<ChatMessage>();
    m->messageId = std::move(id);
    m->from = std::move(from);
    m->to = std::move(to);
    m->kind = kind;
    return m;
  };
  auto noSender = wire("h1", "", "bob", ChatKind::Single);
  auto noId = wire("", "alice", "bob", ChatKind::Single);
  auto textExt = wire("h2", "alice", "bob", ChatKind::Single);
  // A string where the app expects a dictionary.
  textExt->ext = base::Value("{not json");
  auto huge = wire("h3", "alice", "bob", ChatKind::Single);
  ChatBody video;
  video.kind = sdk::ChatBodyKind::Video;
  video.remotePath = "http://127.0.0.1:1/50MB.mp4";
  video.localPath = "/etc/passwd";  // the sender's path means nothing here
  video.fileLength = 50LL * 1024 * 1024;
  huge->bodies = {video};
  auto stranger = wire("h4", "alice", "no-such-group", ChatKind::Group);
  auto command = wire("h5", "alice", "bob", ChatKind::Single);
  command->bodies = {ChatBody::commandBody("refresh")};
  // Six entries go in and four are reported: the one without a sender and the null one are
  // dropped, while the one without an id, the odd extension, the video and the unknown group's
  // message count.
  hub_->sendOfflineBatch("bob", {noSender, noId, nullptr, textExt, huge, stranger});
  hub_->deliver(command);
  // Its id, h2, already came in the batch, so it adds neither a log entry nor a stored row.
  hub_->deliver(textExt);  // again: a duplicate
  env_.runUntilIdle();
  EXPECT_EQ(bobLog_->heard, (std::vector<std::string>{"offline 4", "command refresh"}));
  // Three of the four are here, in the batch's order; the fourth belongs to the group's
  // conversation. The command was announced but is not kept.
  auto kept = bob_->openConversation("alice", ChatKind::Single)->loadMessages(10, 0);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_FALSE(kept[0]->messageId.empty()) << "one without an id is kept under an id of ours";
  EXPECT_EQ(kept[1]->ext, base::Value("{not json")) << "kept as it came; the app reads dictionaries only";
  EXPECT_TRUE(kept[2]->bodies[0].localPath.empty());
  int code = 0;
  bob_->fetchAttachment(kept[2], [&](const auto& r) { code = r.ok() ? 0 : r.error().code; });
  env_.runUntilIdle();
  EXPECT_EQ(code, sdk::kChatErrorNotFound);
  // With creation off, a conversation is returned only if the message itself brought it into
  // being, although no such group is known.
  EXPECT_TRUE(bob_->openConversation("no-such-group", ChatKind::Group, /*create=*/false));
}

// A new password ends the sign-in kept with the old one, as on a server whose kept
// sign-in is the password itself; the session signed in goes on, and a sign-in with the
// new password is kept again.
TEST_F(ChatHubTest, ANewPasswordEndsTheSignInKeptWithTheOldOne) {
  auto phone = hub_->connect();
  // The token is captured by reference and returned at once, so this relies on the hub calling
  // back before signIn returns. A refused sign-in gives an empty token.
  auto signIn = [&](const std::string& password) {
    std::string token;
    phone->signIn("alice", password, [&](base::Result<sdk::ChatSession> r) { token = r.ok() ? r.value().token : ""; });
    return token;
  };
  // Uses a new connection each time, so the token alone decides whether the session resumes.
  auto resumes = [&](const std::string& token) {
    bool in = false;
    hub_->connect()->resume("alice", token, [&](base::Result<sdk::ChatSession> r) { in = r.ok(); });
    return in;
  };
  const std::string kept = signIn("pw");
  ASSERT_FALSE(kept.empty());
  hub_->addAccount("alice", "pw");  // the same password: nothing changes
  EXPECT_TRUE(resumes(kept));

  const std::string again = signIn("pw");
  hub_->addAccount("alice", "new");
  // Still one session after the change: the password ends the kept token, not the session that is
  // signed in.
  EXPECT_EQ(hub_->signedInSessions("alice"), 1u);
  EXPECT_FALSE(resumes(again));
  EXPECT_TRUE(signIn("pw").empty());
  const std::string renewed = signIn("new");
  ASSERT_FALSE(renewed.empty());
  EXPECT_TRUE(resumes(renewed));
}

TEST_F(ChatHubTest, AnObserverMayRemoveItselfDuringAnEvent) {
  // Registered after bobLog_, so it would show if a removal in the middle of an event made the
  // client skip the next observer.
  auto second = std::make_shared<HubEventLog>();
  bob_->addObserver(second);
  // Removes the observer from inside its own callback. The fixture still holds bobLog_, so the
  // object outlives the call. Of the two messages it hears the first only, while the second
  // observer hears both.
  bobLog_->during = [&] { bob_->removeObserver(bobLog_.get()); };
  for (int i = 0; i < 2; ++i) {
    alice_->postMessage(ChatMessage::create("bob", ChatKind::Single, {ChatBody::textBody("x")}));
  }
  env_.runUntilIdle();
  EXPECT_EQ(bobLog_->heard, std::vector<std::string>{"message alice"});
  EXPECT_EQ(second->heard, (std::vector<std::string>{"message alice", "message alice"}));
}

}  // namespace
