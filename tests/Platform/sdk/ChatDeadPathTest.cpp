// A path to the server that dies without a word, from outside: the app a child process
// (this binary running a disabled case) signed in through a relay that goes silent both
// ways with its sockets kept open, the peer a standard client on the same Prosody. A text
// sent into the dead path reaches the peer once, one the peer writes reaches the app while
// it sends nothing, and signing in again completes; a server that takes the connection and
// says nothing costs the app no CPU while it waits.

#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "tests/Platform/sdk/ChatRelay.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/LoopbackListener.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"
#include "tests/Platform/sdk/RoomClients.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Named: the unity build puts other chat tests' helpers beside these.
namespace chat_dead_path {

using sdk::test::AskedApp;
using sdk::test::CuttableLink;
using sdk::test::Heard;
using sdk::test::RawXmppClient;
using sdk::test::Row;
using Steady = std::chrono::steady_clock;

constexpr const char* kApp = "ChatDeadPathApp.DISABLED_Run";

double secondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// The app: signs in and serves the test's questions until its input closes (see AskedApp):
//   text TAG PEER ID    posts a text to PEER as message ID: "posted"
//   logoff TAG          logs off: "done", once the completion came
//   signin TAG          signs in again as the same account: "in"
// A failure answers "failed: why".
TEST(ChatDeadPathApp, DISABLED_Run) {
  const auto child = sdk::test::askedChild();
  if (!child) { GTEST_SKIP() << "run by the ChatDeadPath cases"; }
  auto serve = [child = *child](sdk::ChatClient& client, const std::string& line) {
    std::istringstream words(line);
    std::string verb, tag, peer, id;
    words >> verb >> tag;
    if (verb == "text") {
      words >> peer >> id;
      auto message = sdk::ChatMessage::create(peer, sdk::ChatKind::Single, {sdk::ChatBody::textBody(id)});
      message->messageId = id;
      client.postMessage(message);
      child.answer(tag, "posted");
    } else if (verb == "logoff") {
      client.logOff(/*unbindDeviceToken=*/true, [child, tag](const auto&) { child.answer(tag, "done"); });
    } else if (verb == "signin") {
      client.signIn(child.user, "pw", [child, tag](const base::Result<sdk::AccountInfo>& result) {
        child.answer(tag, result.ok() ? "in" : sdk::test::AskedChild::failed(result.error()));
      });
    } else {
      child.answer(tag, "failed: unknown " + verb);
    }
  };
  sdk::test::serveChildApp(sdk::test::childClient(child->dir), child->user, serve);
}

// The CPU time process `pid` has used so far, in seconds (its threads' user and system time).
double cpuSecondsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t afterName = text.rfind(')');
  if (afterName == std::string::npos) { return -1; }
  std::istringstream fields(text.substr(afterName + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) { utime = std::stol(field); }
    if (i == 15) { stime = std::stol(field); }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The person's app behind a relay and a peer (a standard client) straight on the test Prosody.
class ChatDeadPath : public sdk::test::ChatServerTest {
 protected:
  ChatDeadPath() : ChatServerTest("chatdeadpath") {}
  void SetUp() override {
    ChatServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) { return; }
    person_ = account("dperson");
    peerName_ = account("dpeer");
    store_ = dir_ / "users" / person_ / "chat.sqlite";
    peer_ = std::make_unique<RawXmppClient>(peerName_ + "@localhost/phone", server_->port());
    ASSERT_TRUE(peer_->waitConnected());
    peer_->send("<presence/>");
    heard_ = std::make_unique<Heard>(*peer_);
    link_ = std::make_unique<CuttableLink>(server_->port());
  }
  void TearDown() override {
    link_.reset();
    heard_.reset();
    peer_.reset();
    ChatServerTest::TearDown();
  }
  // The app through the relay, its first text heard by the peer and counted by the server:
  // the path works, and no question of the app's is left open on it.
  std::unique_ptr<AskedApp> startApp(std::map<std::string, std::string> env = {}) {
    auto app = std::make_unique<AskedApp>(kApp, dir_, person_, link_->port(), std::move(env));
    EXPECT_TRUE(app->ready());
    EXPECT_EQ(app->ask("text", peerName_ + " first"), "posted");
    EXPECT_TRUE(within(30, [&] {
      return (*heard_)["first"] > 0 && stateOf("first") == static_cast<int>(sdk::ChatDeliveryState::Delivered);
    }));
    return app;
  }
  bool within(double seconds, const std::function<bool()>& done) {
    return sdk::test::within(seconds, done, {peer_.get()});
  }
  // The stored delivery state of the person's message `id` to the peer; -1 when not stored.
  int stateOf(const std::string& id) const {
    for (const Row& row : sdk::test::rowsOf(store_, peerName_, id)) {
      if (row.sender == person_) { return row.delivery; }
    }
    return -1;
  }

  std::string person_, peerName_;
  std::filesystem::path store_;
  std::unique_ptr<RawXmppClient> peer_;
  std::unique_ptr<Heard> heard_;
  std::unique_ptr<CuttableLink> link_;
};

// A text sent into the dead path: the ack the app asks for goes unanswered, the app cuts the
// connection and makes a new one, and the text reaches the peer there, once, and shows
// delivered. The connection's own times, as the app ships.
TEST_F(ChatDeadPath, ATextSentIntoADeadPathReachesThePeerOnce) {
  auto app = startApp();
  ASSERT_FALSE(HasFailure());
  const int connectionsBefore = link_->connections();
  link_->silence();
  const auto sentAt = Steady::now();
  ASSERT_EQ(app->ask("text", peerName_ + " dead1"), "posted");
  const bool reached = within(60, [&] { return (*heard_)["dead1"] > 0; });
  const double seconds = secondsSince(sentAt);
  EXPECT_TRUE(reached) << "never reached the peer";
  EXPECT_TRUE(within(30, [&] { return stateOf("dead1") == static_cast<int>(sdk::ChatDeliveryState::Delivered); }))
      << "stored state " << stateOf("dead1");
  // What goes again goes before anything sent later: once this is in, so is every copy.
  ASSERT_EQ(app->ask("text", peerName_ + " after"), "posted");
  EXPECT_TRUE(within(30, [&] { return (*heard_)["after"] > 0; }));
  std::printf("into a dead path: %s after %.2f s, heard %d times; connections %d before, %d after\n",
              reached ? "reached the peer" : "never reached the peer", seconds, (*heard_)["dead1"], connectionsBefore,
              link_->connections());
  std::fflush(stdout);
  EXPECT_EQ((*heard_)["dead1"], 1);
  EXPECT_GT(link_->connections(), connectionsBefore) << "no new connection";
  EXPECT_EQ(app->quit(), 0);
}

// The peer writes while the person's path is dead and the app sends nothing: after a quiet
// spell the app asks the server, hears nothing, and its new connection gets the text. The
// quiet spell and the wait for an answer are shortened to 5 s each (the app ships 45 s and
// 15 s: the text then comes within about a minute).
TEST_F(ChatDeadPath, ATextThePeerWritesReachesTheAppWhileItSendsNothing) {
  auto app = startApp({{"VRQ_CHAT_QUIET_MS", "5000"}, {"VRQ_CHAT_ANSWER_MS", "5000"}});
  ASSERT_FALSE(HasFailure());
  link_->silence();
  const auto writtenAt = Steady::now();
  peer_->send(fmt::format("<message to='{}@localhost' type='chat' id='peer1'><body>在吗</body></message>", person_));
  const bool kept = within(180, [&] { return sdk::test::storedFrom(store_, peerName_).first.contains("peer1"); });
  const double seconds = secondsSince(writtenAt);
  std::printf("written to a dead path: %s after %.2f s\n", kept ? "kept by the app" : "never kept", seconds);
  std::fflush(stdout);
  EXPECT_TRUE(kept);
  EXPECT_EQ(sdk::test::storedFrom(store_, peerName_).second, 1);
  EXPECT_EQ(app->quit(), 0);
}

// Signing in again after the path died: after a log-off, or straight away as the password
// change does. The old connection's close goes unanswered; it ends at libstrophe's close
// deadline all the same, and the new sign-in completes within seconds.
class ChatDeadPathSignIn : public ChatDeadPath, public testing::WithParamInterface<bool> {};

TEST_P(ChatDeadPathSignIn, SigningInAgainCompletes) {
  const bool logOffFirst = GetParam();
  auto app = startApp();
  ASSERT_FALSE(HasFailure());
  link_->silence();
  if (logOffFirst) { ASSERT_EQ(app->ask("logoff"), "done"); }
  const auto askedAt = Steady::now();
  const auto in = app->ask("signin");
  const double seconds = secondsSince(askedAt);
  std::printf("%s: signing in again %s after %.2f s\n", logOffFirst ? "logged off first" : "straight away",
              in ? in->c_str() : "never answered", seconds);
  std::fflush(stdout);
  ASSERT_EQ(in, "in");
  EXPECT_LT(seconds, 20);  // the old connection's close deadline (2 s), on a busy machine
  ASSERT_EQ(app->ask("text", peerName_ + " after"), "posted");
  EXPECT_TRUE(within(30, [&] { return (*heard_)["after"] > 0; }));
  EXPECT_EQ(app->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ChatDeadPathSignIn, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return info.param ? "AfterALogOff" : "Straight";
});

// A server that takes the connection and says nothing: the app signing in to it uses next to
// no CPU while it waits, and gives the sign-in up at its connect deadline (4 s here; the app
// ships 15 s) as a server that cannot be reached.
TEST(ChatDeadPathSilentServer, ConnectingToIt) {
  sdk::test::LoopbackListener listener;
  ASSERT_NE(listener.port(), 0);
  const auto dir = sdk::test::freshFolder("chatsilentserver");
  ASSERT_FALSE(dir.empty());
  sdk::test::ChildApp app(kApp, {{"VRQ_KILL_DIR", dir.string()},
                                 {"VRQ_KILL_USER", "silent"},
                                 {"VRQ_KILL_PORT", std::to_string(listener.port())},
                                 {"VRQ_CHAT_CONNECT_MS", "4000"}});
  // Taken and never answered: the reachability probe's, then the sign-in's.
  std::vector<int> taken;
  for (auto until = Steady::now() + std::chrono::seconds(30); taken.size() < 2 && Steady::now() < until;) {
    if (int fd = listener.accept(0.1); fd >= 0) { taken.push_back(fd); }
  }
  ASSERT_EQ(taken.size(), 2u) << "the app never connected";
  const auto connectedAt = Steady::now();
  const double cpuFrom = cpuSecondsOf(app.pid());
  // The window the CPU is read over: the sign-in ends only at its deadline, after it.
  const bool endedEarly = app.waitForLine("failed", 2);
  const double window = secondsSince(connectedAt);
  const double cpu = cpuSecondsOf(app.pid()) - cpuFrom;
  const bool ended = endedEarly || app.waitForLine("failed", 60);
  const double endedAfter = secondsSince(connectedAt);
  std::printf("a silent server: CPU %.3f s over %.2f s (%.1f %% of a core); the sign-in %s after %.2f s\n", cpu, window,
              100 * cpu / window, ended ? "failed" : "never ended", endedAfter);
  std::fflush(stdout);
  EXPECT_FALSE(endedEarly);
  EXPECT_LT(cpu, window * 0.05) << "a thread spins while the server says nothing";
  EXPECT_TRUE(ended) << "the sign-in was never given up";
  EXPECT_LT(endedAfter, 30);  // the 4 s deadline, on a busy machine
  EXPECT_EQ(app.quit(), 0);
  for (int fd : taken) { close(fd); }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace chat_dead_path
