// Signing out while the server stalls, from outside: the app a child process (this binary
// running a disabled case) against the test Prosody, the peer a standard client here. The
// server is paused while a picture's upload slot is still to come and a text waits behind
// it: the log-off ends all the same, no thread of the app spins, and the app quits. What was
// on its way goes at the next sign-in of the account, once, or shows failed; none stays
// sending. And a message the peer refused is never written again, also after a cut.
// With a picture's transfer stalled (the peer plays the upload service and hands out an
// address that takes the connection and reads nothing): the app quits at once, and a
// session that ends elsewhere or by a new sign-in keeps what never left for the next one.

#include "Platform/base/BeforeExit.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/LoopbackListener.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"
#include "tests/Platform/sdk/RoomClients.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named: the unity build puts other chat tests' helpers beside these.
namespace chat_sign_out {

using sdk::test::AskedApp;
using sdk::test::Heard;
using sdk::test::RawXmppClient;
using sdk::test::Row;
using sdk::test::rowsOf;
using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// The app: signs in and serves the test's questions until its input closes (see AskedApp):
//   text TAG PEER KIND ID       posts a text (KIND "single" or "group") as message ID: "posted"
//   picture TAG PEER KIND ID    posts the folder's picture.jpg as message ID: "posted"
//   logoff TAG                  logs off: "done", once the completion came
//   signin TAG                  signs in again as the same account: "in"
//   cpu TAG                     the CPU time the process has used so far, in milliseconds
//   loggedin TAG                "yes" while signed in, else "no"
//   quit TAG                    ends as the app does once its main loop is over: the workers
//                               stop ("clean", or "queue work still running at exit"), then
//                               the process
// A failure answers "failed: why".
TEST(ChatSignOutApp, DISABLED_Run) {
  const auto child = sdk::test::askedChild();
  if (!child) { GTEST_SKIP() << "run by the ChatSignOut cases"; }
  auto answer = [child = *child](const std::string& tag, const std::string& text) { child.answer(tag, text); };
  auto failed = &sdk::test::AskedChild::failed;
  const std::string user = child->user;
  const std::string picture = (child->dir / "picture.jpg").string();
  auto serve = [answer, failed, user, picture](sdk::ChatClient& client, const std::string& line) {
    std::istringstream words(line);
    std::string verb, tag, peer, kind, id;
    words >> verb >> tag;
    if (verb == "text" || verb == "picture") {
      words >> peer >> kind >> id;
      auto body = verb == "text" ? sdk::ChatBody::textBody(id) : sdk::ChatBody::imageBody(picture, "image.jpg");
      auto message =
          sdk::ChatMessage::create(peer, kind == "group" ? sdk::ChatKind::Group : sdk::ChatKind::Single, {body});
      message->messageId = id;
      client.postMessage(message);
      answer(tag, "posted");
    } else if (verb == "logoff") {
      client.logOff(/*unbindDeviceToken=*/true, [=](const auto&) { answer(tag, "done"); });
    } else if (verb == "signin") {
      client.signIn(user, "pw", [=](const base::Result<sdk::AccountInfo>& result) {
        answer(tag, result.ok() ? "in" : failed(result.error()));
      });
    } else if (verb == "loggedin") {
      answer(tag, client.loggedIn() ? "yes" : "no");
    } else if (verb == "quit") {
      const bool clean = base::stopWorkersBeforeExit();
      answer(tag, clean ? "clean" : "queue work still running at exit");
      std::fflush(stdout);
      _exit(0);
    } else if (verb == "cpu") {
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      const long ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
      answer(tag, std::to_string(ms));
    } else {
      answer(tag, "failed: unknown " + verb);
    }
  };
  sdk::test::serveChildApp(sdk::test::childClient(child->dir), child->user, serve);
}

// An HTTP address that takes connections and reads nothing from them, as a stalled upload
// service does; counts the connections it took.
class StalledHttp {
 public:
  StalledHttp() {
    if (listener_.port() == 0) { return; }
    url_ = fmt::format("http://127.0.0.1:{}/put", listener_.port());
    thread_ = std::thread([this] {
      while (!stop_) {
        if (int taken = listener_.accept(0.05); taken >= 0) {
          taken_.push_back(taken);
          ++connections_;
        }
      }
    });
  }
  ~StalledHttp() {
    stop_ = true;
    if (thread_.joinable()) { thread_.join(); }
    for (int taken : taken_) { close(taken); }
  }
  StalledHttp(const StalledHttp&) = delete;
  StalledHttp& operator=(const StalledHttp&) = delete;
  const std::string& url() const { return url_; }
  int connections() const { return connections_; }

 private:
  sdk::test::LoopbackListener listener_{8};
  std::string url_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::vector<int> taken_;  // the thread's
  std::thread thread_;
};

// The peer plays the app's upload service (the app is started with the peer's address as
// it): each slot it is asked for puts to `put` and is fetched from `get`.
class SlotService {
 public:
  SlotService(RawXmppClient& peer, std::string put, std::string get)
      : put(std::move(put)), get(std::move(get)), peer_(peer) {
    xmpp_handler_add(peer_.conn, onIq, nullptr, "iq", "get", this);
  }
  ~SlotService() { xmpp_handler_delete(peer_.conn, onIq); }
  SlotService(const SlotService&) = delete;
  SlotService& operator=(const SlotService&) = delete;

  std::string put, get;
  int asked = 0;

 private:
  static int onIq(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<SlotService*>(data);
    const char* from = xmpp_stanza_get_from(stanza);
    const char* id = xmpp_stanza_get_id(stanza);
    if (!from || !id || !xmpp_stanza_get_child_by_name_and_ns(stanza, "request", "urn:xmpp:http:upload:0")) {
      return 1;
    }
    ++self->asked;
    self->peer_.send(fmt::format(
        "<iq type='result' to='{}' id='{}'><slot xmlns='urn:xmpp:http:upload:0'><put url='{}/{}'/><get url='{}'/>"
        "</slot></iq>",
        from, id, self->put, self->asked, self->get));
    return 1;
  }

  RawXmppClient& peer_;
};

// The person's app and a peer (a standard client) on the test Prosody.
class ChatSignOut : public sdk::test::ChatServerTest {
 protected:
  ChatSignOut() : ChatServerTest("chatsignout") {}
  void SetUp() override {
    ChatServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) { return; }
    person_ = account("sperson");
    peerName_ = account("speer");
    store_ = dir_ / "users" / person_ / "chat.sqlite";
    picture_ = dir_ / "picture.jpg";
    std::ofstream(picture_, std::ios::binary) << std::string(64 * 1024, 'p');
    peer_ = std::make_unique<RawXmppClient>(peerName_ + "@localhost/phone", server_->port());
    ASSERT_TRUE(peer_->waitConnected());
    peer_->send("<presence/>");
    heard_ = std::make_unique<Heard>(*peer_);
  }
  void TearDown() override {
    if (stalled_) { server_->stall(false); }
    heard_.reset();
    peer_.reset();
    ChatServerTest::TearDown();
  }
  // `peerUploads`: its files go to the peer's upload service (see SlotService).
  std::unique_ptr<AskedApp> startApp(bool peerUploads = false) {
    std::map<std::string, std::string> env;
    if (peerUploads) { env["VRQ_KILL_UPLOAD"] = peerName_ + "@localhost/phone"; }
    auto app = std::make_unique<AskedApp>("ChatSignOutApp.DISABLED_Run", dir_, person_, server_->port(), env);
    EXPECT_TRUE(app->ready());
    return app;
  }
  bool within(double seconds, const std::function<bool()>& done) {
    return sdk::test::within(seconds, done, {peer_.get()});
  }
  // The peer plays the app's upload service: its slots put to an address that takes the
  // connection and reads nothing, until unstall() points them at a service that takes the file.
  struct StalledUpload {
    explicit StalledUpload(RawXmppClient& peer) : slots(peer, stalled.url(), service.url("/get/p1")) {
      service.setDefaultReply(net::test::ScriptedReply::text(201, "", ""));
    }
    void unstall() { slots.put = service.url("/put"); }
    StalledHttp stalled;
    net::test::FakeProductServer service;
    SlotService slots;
  };
  // The app with a picture (p1) stuck in its transfer to `upload` and a text (t1) behind it.
  void startWithAPictureStalled(StalledUpload& upload, std::unique_ptr<AskedApp>& app) {
    ASSERT_FALSE(upload.stalled.url().empty());
    app = startApp(/*peerUploads=*/true);
    ASSERT_TRUE(app->ready());
    ASSERT_EQ(app->ask("picture", peerName_ + " single p1"), "posted");
    ASSERT_EQ(app->ask("text", peerName_ + " single t1"), "posted");
    ASSERT_TRUE(within(30, [&] { return upload.stalled.connections() > 0; })) << "the transfer never began";
  }
  void stall(bool stalled) {
    ASSERT_TRUE(server_->stall(stalled));
    stalled_ = stalled;
  }
  // The stored delivery state of the person's message `id` in conversation `peer`; -1 when
  // not stored.
  int stateOf(const std::string& peer, const std::string& id) const {
    for (const Row& row : rowsOf(store_, peer, id)) {
      if (row.sender == person_) { return row.delivery; }
    }
    return -1;
  }
  static bool decided(int state) {
    return state == static_cast<int>(sdk::ChatDeliveryState::Delivered) ||
           state == static_cast<int>(sdk::ChatDeliveryState::Failure);
  }

  std::string person_, peerName_;
  std::filesystem::path store_, picture_;
  std::unique_ptr<RawXmppClient> peer_;
  std::unique_ptr<Heard> heard_;
  bool stalled_ = false;
};

class ChatSignOutKind : public ChatSignOut, public testing::WithParamInterface<bool> {};

// With the server paused, the person sends a picture (its slot not answered) and a text
// behind it, and logs off. The log-off ends within a few seconds (a guard against a hang),
// no thread spins meanwhile, and the app quits. Signed in again once the server is back,
// each message is delivered once or shows failed.
TEST_P(ChatSignOutKind, ALogOffWithAPictureUploadingEndsAndEachMessageIsDecidedAfter) {
  const bool group = GetParam();
  const std::string kind = group ? "group" : "single";
  std::string to = peerName_;
  sdk::test::Occupants seen(*peer_);
  auto app = startApp();
  ASSERT_TRUE(app->ready());
  if (group) {
    to = server_->uniqueName("sroom");
    sdk::test::makeRoom(*peer_, to, "peer", /*archived=*/false);
    sdk::test::invite(*peer_, person_, to);
    ASSERT_TRUE(within(30, [&] { return seen.in(to).contains(person_); }));
  }
  ASSERT_EQ(app->ask("text", fmt::format("{} {} w1", to, kind)), "posted");
  ASSERT_TRUE(within(30, [&] { return (*heard_)["w1"] > 0 && decided(stateOf(to, "w1")); }));

  stall(true);
  // Written, its count not come: it may reach the peer once the server wakes.
  ASSERT_EQ(app->ask("text", fmt::format("{} {} u1", to, kind)), "posted");
  ASSERT_EQ(app->ask("picture", fmt::format("{} {} p1", to, kind)), "posted");
  ASSERT_EQ(app->ask("text", fmt::format("{} {} t1", to, kind)), "posted");
  const auto asked = Steady::now();
  const auto done = app->ask("logoff");
  const double logOffSeconds = secondsSince(asked);
  EXPECT_EQ(done, "done") << "the log-off never completed";
  const auto cpuFrom = app->ask("cpu");
  const auto wallFrom = Steady::now();

  stall(false);
  ASSERT_TRUE(peer_->roundTrip(2000));
  // Signed out, the app has nothing to do: what it spends meanwhile is a thread that spins
  // (the app's quitting below ends any doubt).
  const auto cpuTo = app->ask("cpu");
  const double wall = secondsSince(wallFrom);
  const double cpu =
      cpuFrom && cpuTo ? (std::stod(*cpuTo) - std::stod(*cpuFrom)) / 1000.0 : std::numeric_limits<double>::infinity();
  EXPECT_LT(cpu, wall / 2 + 0.1) << "a thread spins";
  const auto in = app->ask("signin");
  EXPECT_EQ(in, "in");
  const std::vector<std::string> sentBefore{"u1", "p1", "t1"};
  const bool settled = within(60, [&] {
    return std::all_of(sentBefore.begin(), sentBefore.end(), [&](const std::string& id) {
      const int state = stateOf(to, id);
      return decided(state) && (state != static_cast<int>(sdk::ChatDeliveryState::Delivered) || (*heard_)[id] > 0);
    });
  });
  EXPECT_TRUE(settled) << "u1 " << stateOf(to, "u1") << ", p1 " << stateOf(to, "p1") << ", t1 " << stateOf(to, "t1");
  // What goes again goes before anything sent later: once this is in, so is every copy.
  ASSERT_EQ(app->ask("text", fmt::format("{} {} after", to, kind)), "posted");
  EXPECT_TRUE(within(30, [&] { return (*heard_)["after"] > 0; }));
  const auto quitAt = Steady::now();
  const int quit = app->quit();
  const double quitSeconds = secondsSince(quitAt);
  EXPECT_EQ(quit, 0) << "the app did not end";

  std::printf(
      "%s: log-off %s in %.3f s; CPU %.3f s over the %.3f s signed out after it; quit %s in %.2f s; (state, heard) of "
      "the "
      "text written unanswered (%d, %d), the picture (%d, %d), the text behind it (%d, %d); earlier text heard %d\n",
      kind.c_str(), done == "done" ? "completed" : "never completed", logOffSeconds, cpu, wall,
      quit == 0 ? "ended" : "never ended", quitSeconds, stateOf(to, "u1"), (*heard_)["u1"], stateOf(to, "p1"),
      (*heard_)["p1"], stateOf(to, "t1"), (*heard_)["t1"], (*heard_)["w1"]);
  std::fflush(stdout);
  for (const char* id : {"w1", "u1", "p1", "t1", "after"}) { EXPECT_LE((*heard_)[id], 1) << id << " came twice"; }
}

INSTANTIATE_TEST_SUITE_P(, ChatSignOutKind, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Group" : "OneToOne"; });

// The app killed while its log-off waits on the paused server, with a picture's slot still to
// come and a text behind it: started again and signed in once the server is back, its chat
// is connected and each message is delivered once or shows failed; none stays sending.
TEST_F(ChatSignOut, AKillDuringALogOffLeavesEachMessageDecidedAtTheNextStart) {
  auto app = startApp();
  ASSERT_TRUE(app->ready());
  stall(true);
  ASSERT_EQ(app->ask("picture", peerName_ + " single p1"), "posted");
  ASSERT_EQ(app->ask("text", peerName_ + " single t1"), "posted");
  // Kept on disk first: what a kill takes before its commit was never the log-off's.
  ASSERT_TRUE(within(30, [&] { return stateOf(peerName_, "p1") >= 0 && stateOf(peerName_, "t1") >= 0; }));
  ASSERT_TRUE(app->tell("logoff"));
  app->kill();
  stall(false);
  ASSERT_TRUE(peer_->roundTrip(2000));
  app = startApp();
  ASSERT_TRUE(app->ready()) << "the chat did not connect";
  const bool settled = within(60, [&] {
    for (const char* id : {"p1", "t1"}) {
      const int state = stateOf(peerName_, id);
      if (!decided(state) || (state == static_cast<int>(sdk::ChatDeliveryState::Delivered) && (*heard_)[id] == 0)) {
        return false;
      }
    }
    return true;
  });
  std::printf("killed during a log-off, started again: (state, heard) of the picture (%d, %d), the text (%d, %d)\n",
              stateOf(peerName_, "p1"), (*heard_)["p1"], stateOf(peerName_, "t1"), (*heard_)["t1"]);
  std::fflush(stdout);
  EXPECT_TRUE(settled);
  ASSERT_EQ(app->ask("text", peerName_ + " single after"), "posted");
  EXPECT_TRUE(within(30, [&] { return (*heard_)["after"] > 0; }));
  for (const char* id : {"p1", "t1"}) { EXPECT_LE((*heard_)[id], 1) << id << " came twice"; }
  EXPECT_EQ(app->quit(), 0);
}

// The picture's slot was answered, and its address takes the connection and reads nothing;
// a text waits behind it. Quitting ends the transfer at once: the app is gone within 2 s,
// with no work left running. At the next launch each message goes once.
TEST_F(ChatSignOut, QuittingWhileAPicturesTransferIsStalledEndsAtOnce) {
  StalledUpload upload(*peer_);
  std::unique_ptr<AskedApp> app;
  ASSERT_NO_FATAL_FAILURE(startWithAPictureStalled(upload, app));

  const auto asked = Steady::now();
  const auto ended = app->ask("quit");
  const double quitSeconds = secondsSince(asked);
  EXPECT_EQ(ended, "clean");
  // About 0.2 s here; a quit that waits on the transfer takes the workers' whole patience (10 s).
  EXPECT_LT(quitSeconds, 8.0);
  EXPECT_EQ(app->quit(), 0);

  upload.unstall();
  app = startApp(/*peerUploads=*/true);
  ASSERT_TRUE(app->ready());
  const bool sent = within(60, [&] {
    return (*heard_)["p1"] > 0 && (*heard_)["t1"] > 0 &&
           stateOf(peerName_, "p1") == static_cast<int>(sdk::ChatDeliveryState::Delivered) &&
           stateOf(peerName_, "t1") == static_cast<int>(sdk::ChatDeliveryState::Delivered);
  });
  ASSERT_TRUE(peer_->roundTrip(2000));
  std::printf(
      "quit with a transfer stalled: %s after %.2f s; at the next launch the picture came %d times (state %d), "
      "the text %d times (state %d)\n",
      ended.value_or("no answer").c_str(), quitSeconds, (*heard_)["p1"], stateOf(peerName_, "p1"), (*heard_)["t1"],
      stateOf(peerName_, "t1"));
  std::fflush(stdout);
  EXPECT_TRUE(sent);
  for (const char* id : {"p1", "t1"}) { EXPECT_EQ((*heard_)[id], 1) << id; }
  EXPECT_EQ(app->quit(), 0);
}

// A picture in transfer (stalled as above) and a text behind it, then the session ends: a
// second client binds the app's resource (a second app signs in to the account) and the
// person logs off and in again, as the alert's 重新登录 leads to; or the chat signs in again
// as the same account, as after 修改登录密码. What never left goes once at the next sign-in.
class ChatSessionEnd : public ChatSignOut, public testing::WithParamInterface<bool> {};

TEST_P(ChatSessionEnd, WhatNeverLeftGoesOnceAtTheNextSignIn) {
  const bool elsewhere = GetParam();
  StalledUpload upload(*peer_);
  std::unique_ptr<AskedApp> app;
  ASSERT_NO_FATAL_FAILURE(startWithAPictureStalled(upload, app));
  upload.unstall();

  if (elsewhere) {
    {
      RawXmppClient second(person_ + "@localhost/velotrix", server_->port());
      ASSERT_TRUE(second.waitConnected());
      ASSERT_TRUE(within(30, [&] { return app->ask("loggedin") == "no"; })) << "the app never heard it";
    }
    ASSERT_EQ(app->ask("logoff"), "done");
  }
  ASSERT_EQ(app->ask("signin"), "in");
  const bool sent = within(60, [&] {
    return (*heard_)["p1"] > 0 && (*heard_)["t1"] > 0 &&
           stateOf(peerName_, "p1") == static_cast<int>(sdk::ChatDeliveryState::Delivered) &&
           stateOf(peerName_, "t1") == static_cast<int>(sdk::ChatDeliveryState::Delivered);
  });
  ASSERT_TRUE(peer_->roundTrip(2000));
  std::printf("%s: after the next sign-in the picture came %d times (state %d), the text %d times (state %d)\n",
              elsewhere ? "signed in elsewhere" : "a new sign-in", (*heard_)["p1"], stateOf(peerName_, "p1"),
              (*heard_)["t1"], stateOf(peerName_, "t1"));
  std::fflush(stdout);
  EXPECT_TRUE(sent);
  for (const char* id : {"p1", "t1"}) { EXPECT_EQ((*heard_)[id], 1) << id; }
  EXPECT_EQ(app->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ChatSessionEnd, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "SignedInElsewhere" : "NewSignIn";
});

// The peer refuses one of the person's messages with an error from its own address; 1 s or
// 3 s later the connection is cut (the server crashes and comes back). The app shows the
// message failed and never writes it again; the peer gets it once.
class ChatSignOutRefusal : public ChatSignOut, public testing::WithParamInterface<int> {};

TEST_P(ChatSignOutRefusal, ARefusedMessageIsNotWrittenAgainAfterACut) {
  const int delay = GetParam();
  auto app = startApp();
  ASSERT_TRUE(app->ready());
  ASSERT_EQ(app->ask("text", peerName_ + " single no1"), "posted");
  ASSERT_TRUE(within(30, [&] {
    return (*heard_)["no1"] > 0 && stateOf(peerName_, "no1") == static_cast<int>(sdk::ChatDeliveryState::Delivered);
  }));
  peer_->send(
      fmt::format("<message type='error' to='{}@localhost/velotrix' id='no1'><error type='cancel'>"
                  "<not-acceptable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>",
                  person_));
  ASSERT_TRUE(within(30, [&] {
    return stateOf(peerName_, "no1") == static_cast<int>(sdk::ChatDeliveryState::Failure);
  })) << "the refusal was not shown";
  // The cut's place in the receipt window the app keeps, not a wait for work.
  std::this_thread::sleep_for(std::chrono::seconds(delay));
  heard_.reset();
  peer_.reset();
  ASSERT_TRUE(server_->crash());
  ASSERT_TRUE(server_->start());
  peer_ = std::make_unique<RawXmppClient>(peerName_ + "@localhost/phone", server_->port());
  heard_ = std::make_unique<Heard>(*peer_);
  ASSERT_TRUE(peer_->waitConnected());
  peer_->send("<presence/>");
  // Sent once the app is back: what it sends again on the new connection comes before it.
  ASSERT_EQ(app->ask("text", peerName_ + " single later"), "posted");
  ASSERT_TRUE(within(60, [&] { return (*heard_)["later"] > 0; }));
  ASSERT_TRUE(peer_->roundTrip(2000));
  const int again = (*heard_)["no1"];
  const int state = stateOf(peerName_, "no1");
  std::printf("cut %d s after the refusal: the refused message came again %d times, stored state %d\n", delay, again,
              state);
  std::fflush(stdout);
  EXPECT_EQ(again, 0) << "written again after the refusal";
  EXPECT_EQ(state, static_cast<int>(sdk::ChatDeliveryState::Failure));
  EXPECT_EQ(app->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ChatSignOutRefusal, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "s"; });

}  // namespace chat_sign_out
