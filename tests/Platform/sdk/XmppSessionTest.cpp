// An account's session over a connection the test plays: signing in (in, refused, the
// server away), a cut and the reconnects, and the ends that never wait on the server.

#include "Platform/sdk/XmppSession.hpp"

#include "Platform/sdk/ChatTypes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

/// The session over a connection the test plays: what the session does is kept in `did_`,
/// in order.
class XmppSessionTest : public ::testing::Test, protected sdk::XmppSession::Link {
 protected:
  bool serverReachable() override { return reachable_; }
  bool connect(const std::string& user, const std::string&) override {
    did_.push_back("connect " + user);
    return true;
  }
  void disconnect() override { did_.push_back("disconnect"); }
  bool reachedServer() const override { return reached_; }
  void sessionBegins(const std::string& user) override { did_.push_back("begins " + user); }
  void connectionUp() override { did_.push_back("up"); }
  void connectionDown(bool resend) override { did_.push_back(resend ? "down, sends again" : "down"); }
  void sessionEnds(bool online) override { did_.push_back(online ? "ends, online" : "ends"); }
  void answer(const sdk::XmppSession::SignInReply& reply, base::Result<sdk::ChatSession> result) override {
    reply(std::move(result));
  }
  void tell(std::function<void(sdk::ChatBackendSink&)> event) override {
    struct Sink : sdk::ChatBackendSink {
      Strings* told;
      void connectionChanged(sdk::ConnectionState state) override {
        told->push_back(state == sdk::ConnectionState::Connected ? "connected" : "disconnected");
      }
      void loggedInElsewhere() override { told->push_back("elsewhere"); }
      void accountRemoved() override {}
      void messageReceived(std::shared_ptr<sdk::ChatMessage>) override {}
    } sink;
    sink.told = &did_;
    event(sink);
  }

  // Signs in as bob; the answer goes to `answered_`.
  void signIn(bool waitForServer = false) {
    session_.signIn(
        "bob", "pw",
        [this](base::Result<sdk::ChatSession> result) {
          answered_.push_back(result.ok() ? "in as " + result.value().username
                                          : fmt::format("failed {}", result.error().code));
        },
        waitForServer);
  }
  // Jobs waiting for the connection record how they ended.
  void waitForConnection(const std::string& name) {
    session_.whenOnline([this, name](bool online) { did_.push_back(name + (online ? " online" : " ended")); });
  }

  sdk::XmppSession session_{*this};
  bool reachable_ = true, reached_ = true;
  Strings did_, answered_;
};

// In once the server has taken the presence, not when the connection is up; a sign-out then
// ends the parts' waits at once (the stream closes after what they write) and disconnects.
TEST_F(XmppSessionTest, ASignInEndsWithTheServersAnswerAndASignOutEndsAtOnce) {
  signIn();
  EXPECT_EQ(did_, (Strings{"ends", "begins bob", "connect bob"}));
  waitForConnection("job");
  session_.connected();
  EXPECT_TRUE(answered_.empty()) << "the presence is not taken yet";
  session_.signInAnswered();
  session_.signInAnswered();
  EXPECT_EQ(answered_, Strings{"in as bob"});
  EXPECT_EQ(session_.connection(), std::optional<std::uint64_t>(1));
  did_.clear();

  EXPECT_TRUE(session_.signOut());
  EXPECT_EQ(did_, (Strings{"ends, online", "disconnect"}));
  EXPECT_FALSE(session_.wanted());
  EXPECT_FALSE(session_.signOut()) << "no session any more";
  did_.clear();
  session_.connectionEnded(/*elsewhere=*/false);
  EXPECT_EQ(did_, Strings{"down"}) << "nothing goes again, nothing reconnects";
  session_.connectIfDue(Clock::now() + std::chrono::hours(1));
  EXPECT_EQ(session_.phase(), sdk::XmppSession::Phase::Idle) << "nothing reconnects";
}

// A sign-out never waits for the server: one whose sign-in waits for an away server answers
// it at once, as does one whose connection is still being made.
TEST_F(XmppSessionTest, ASignOutAnswersTheSignInUnderWayAtOnce) {
  reachable_ = false;
  signIn(/*waitForServer=*/true);
  waitForConnection("job");
  EXPECT_TRUE(answered_.empty()) << "waits for the server";
  EXPECT_TRUE(session_.signOut());
  EXPECT_EQ(answered_, Strings{fmt::format("failed {}", sdk::kChatErrorNotLoggedIn)});
  EXPECT_EQ(did_.back(), "job ended");

  reachable_ = true;
  answered_.clear();
  signIn();
  session_.signOut();
  session_.connectionEnded(/*elsewhere=*/false);
  EXPECT_EQ(answered_, Strings{fmt::format("failed {}", sdk::kChatErrorNotLoggedIn)});
}

// A sign-in the person asked for hears at once that the server is away, or that it refused
// the account; one of the app's own waits for the server.
TEST_F(XmppSessionTest, ASignInFailsAtOnceUnlessItWaitsForTheServer) {
  reachable_ = false;
  signIn();
  EXPECT_EQ(answered_, Strings{fmt::format("failed {}", sdk::kChatErrorNetwork)});
  EXPECT_TRUE(did_.empty());

  reachable_ = true;
  answered_.clear();
  signIn();
  session_.connectionEnded(/*elsewhere=*/false);  // reached, then closed: the account refused
  EXPECT_EQ(answered_, Strings{fmt::format("failed {}", sdk::kChatErrorAuthentication)});
  EXPECT_FALSE(session_.wanted());

  answered_.clear();
  reachable_ = reached_ = false;
  signIn(/*waitForServer=*/true);
  EXPECT_EQ(session_.phase(), sdk::XmppSession::Phase::Idle);
  session_.connectIfDue(Clock::now() + std::chrono::seconds(1));
  EXPECT_EQ(session_.phase(), sdk::XmppSession::Phase::Connecting) << "connects when due";
  session_.connectionEnded(/*elsewhere=*/false);
  EXPECT_TRUE(answered_.empty()) << "still waits";
  EXPECT_TRUE(session_.wanted());
}

// A cut: the parts let go of the connection and send again on the next, the app hears of it,
// and the connection comes back after a back-off that doubles up to 4 s.
TEST_F(XmppSessionTest, ACutReconnectsWithBackOff) {
  signIn();
  session_.connected();
  session_.signInAnswered();
  did_.clear();
  auto before = Clock::now();
  session_.connectionEnded(/*elsewhere=*/false);
  auto after = Clock::now();
  EXPECT_EQ(did_, (Strings{"down, sends again", "disconnected"}));
  for (const int ms : {250, 500, 1000, 2000, 4000, 4000}) {
    SCOPED_TRACE(ms);
    EXPECT_GE(session_.waitMs(before + std::chrono::milliseconds(ms - 100)), 100) << "not due yet";
    did_.clear();
    session_.connectIfDue(before + std::chrono::milliseconds(ms - 100));
    EXPECT_TRUE(did_.empty());
    session_.connectIfDue(after + std::chrono::milliseconds(ms));
    EXPECT_EQ(did_, Strings{"connect bob"});
    EXPECT_EQ(session_.waitMs(after), 1) << "a connection under way";
    before = Clock::now();
    session_.connectionEnded(/*elsewhere=*/false);
    after = Clock::now();
  }
  session_.connectIfDue(after + std::chrono::seconds(5));
  session_.connected();
  EXPECT_EQ(did_.back(), "connected");
  EXPECT_EQ(session_.connection(), std::optional<std::uint64_t>(2));
  session_.connectionEnded(/*elsewhere=*/false);
  did_.clear();
  session_.connectIfDue(Clock::now() + std::chrono::milliseconds(250));
  EXPECT_EQ(did_, Strings{"connect bob"}) << "the shortest back-off again";
}

// Signed in elsewhere: the session ends as a sign-out does, nothing is sent again, and the
// app hears why.
TEST_F(XmppSessionTest, ASignInElsewhereEndsTheSession) {
  signIn();
  session_.connected();
  session_.signInAnswered();
  did_.clear();
  session_.connectionEnded(/*elsewhere=*/true);
  EXPECT_EQ(did_, (Strings{"down", "ends", "elsewhere"}));
  EXPECT_FALSE(session_.wanted());
  session_.connectIfDue(Clock::now() + std::chrono::hours(1));
  EXPECT_EQ(session_.phase(), sdk::XmppSession::Phase::Idle) << "nothing reconnects";
}

}  // namespace
