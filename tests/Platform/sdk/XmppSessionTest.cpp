// An account's session over a connection the test plays: signing in (in, refused, the
// server away), a cut and the reconnects, and the ends that never wait on the server.

#include "Platform/sdk/XmppSession.hpp"

#include "Platform/sdk/ChatTypes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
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
  static constexpr sdk::XmppSession::Timing kTiming{std::chrono::seconds(15), std::chrono::seconds(15),
                                                    std::chrono::seconds(45)};

  bool serverReachable() override { return reachable_; }
  bool connect(const std::string& user, const std::string&) override {
    did_.push_back("connect " + user);
    return true;
  }
  void disconnect() override { did_.push_back("disconnect"); }
  void cut() override { did_.push_back("cut"); }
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

  sdk::XmppSession session_{*this, kTiming};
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
    EXPECT_EQ(session_.waitMs(after + std::chrono::milliseconds(ms)), 15000) << "until the connection is due up";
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

// A connection the server took and says nothing on is cut once it is overdue, never twice
// and never with a wait of 0 after (the loop would spin until its end came). The cut is no
// refusal: a sign-in the person asked for hears that the server is away, the app's own
// goes on trying on the back-off.
TEST_F(XmppSessionTest, AConnectionNotUpInTimeIsCutAndMadeAgain) {
  for (const bool waitForServer : {false, true}) {
    SCOPED_TRACE(waitForServer ? "the app's sign-in" : "the person's sign-in");
    did_.clear();
    answered_.clear();
    const auto before = Clock::now();
    signIn(waitForServer);
    const auto after = Clock::now();
    // The deadline counts from the connection's start, somewhere between the two readings.
    const auto spent = std::chrono::ceil<std::chrono::milliseconds>(after - before).count();
    EXPECT_GE(session_.waitMs(after), 15000 - spent);
    EXPECT_LE(session_.waitMs(after), 15000) << "until the connection is due up";
    session_.cutIfOverdue(before + std::chrono::milliseconds(14999));
    EXPECT_EQ(did_.back(), "connect bob") << "not overdue yet";
    session_.cutIfOverdue(after + std::chrono::seconds(15));
    EXPECT_EQ(did_.back(), "cut");
    session_.cutIfOverdue(after + std::chrono::seconds(16));
    EXPECT_EQ(std::count(did_.begin(), did_.end(), "cut"), 1) << "cut once";
    EXPECT_EQ(session_.waitMs(after + std::chrono::seconds(16)), -1) << "the cut's end is the socket's";
    session_.connectionEnded(/*elsewhere=*/false);  // reached, then ended: but by the cut, no refusal
    if (waitForServer) {
      EXPECT_TRUE(answered_.empty()) << "still waits";
      EXPECT_EQ(session_.waitMs(Clock::now() + std::chrono::seconds(1)), 0) << "tried again on the back-off";
      session_.signOut();
    } else {
      EXPECT_EQ(answered_, Strings{fmt::format("failed {}", sdk::kChatErrorNetwork)});
      EXPECT_FALSE(session_.wanted());
    }
  }
}

// Online, the session asks the server after a quiet spell, and a question left unanswered
// (that one, or an ack asked for after a send) cuts the connection: what the server did
// not count goes again on the next, made on the back-off. Anything heard, or an answer,
// starts the quiet spell again.
TEST_F(XmppSessionTest, AQuestionLeftUnansweredCutsTheConnection) {
  using std::chrono::seconds;
  signIn();
  session_.connected();
  session_.signInAnswered();
  const auto t = Clock::now() + seconds(1);
  session_.heard(t);
  EXPECT_EQ(session_.waitMs(t), 45000) << "until the quiet spell is over";
  EXPECT_FALSE(session_.quiet(t + seconds(44)));
  session_.heard(t + seconds(30));
  EXPECT_FALSE(session_.quiet(t + seconds(74))) << "heard since";
  ASSERT_TRUE(session_.quiet(t + seconds(75)));
  session_.asked(t + seconds(75));
  EXPECT_FALSE(session_.quiet(t + seconds(80))) << "asked already";
  EXPECT_EQ(session_.waitMs(t + seconds(80)), 10000) << "until the answer is overdue";
  session_.answered(t + seconds(85));
  session_.cutIfOverdue(t + seconds(100));
  EXPECT_EQ(did_.back(), "up") << "answered in time";
  EXPECT_EQ(session_.waitMs(t + seconds(85)), 45000);

  session_.asked(t + seconds(90));  // an ack asked for after a send
  session_.asked(t + seconds(95));  // the wait runs from the oldest question
  session_.heard(t + seconds(100));
  session_.cutIfOverdue(t + seconds(104));
  EXPECT_EQ(did_.back(), "up") << "not overdue yet, whatever else came";
  session_.cutIfOverdue(t + seconds(105));
  EXPECT_EQ(did_.back(), "cut");
  EXPECT_EQ(session_.waitMs(t + seconds(106)), -1) << "the cut's end is the socket's";
  EXPECT_FALSE(session_.quiet(t + seconds(200)));
  did_.clear();
  session_.connectionEnded(/*elsewhere=*/false);
  EXPECT_EQ(did_, (Strings{"down, sends again", "disconnected"}));
  EXPECT_TRUE(session_.wanted());
  session_.connectIfDue(Clock::now() + std::chrono::milliseconds(250));
  EXPECT_EQ(did_.back(), "connect bob");
  session_.connected();
  session_.cutIfOverdue(Clock::now() + seconds(40));
  EXPECT_EQ(did_.back(), "connected") << "the old question is gone with its connection";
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
