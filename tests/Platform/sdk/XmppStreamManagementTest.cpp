// What the server's counts and refusals end, what a cut connection sends again, and when
// the server hears its count: stream management fed as the connection would, without a server.

#include "Platform/sdk/XmppStreamManagement.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <strophe.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using sdk::ChatKind;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

/// Stream management over a connection the test plays: what it writes is kept in
/// `stanzas_` (counted, as the connection counts each) and `nonzas_`; what waits for the
/// connection in `whenOnline_`; each message's outcome in `outcome_`.
class XmppStreamManagementTest : public ::testing::Test, protected sdk::XmppStreamManagement::Link {
 protected:
  ~XmppStreamManagementTest() override { xmpp_ctx_free(ctx_); }

  // ---- Link.
  void sendStanza(const std::string& xml) override {
    stanzas_.push_back(xml);
    sm_.countOutgoing();
  }
  void sendNonza(const std::string& xml) override { nonzas_.push_back(xml); }
  bool online() const override { return online_; }
  bool signedIn() const override { return signedIn_; }
  void whenOnline(std::function<void(bool online)> job) override { whenOnline_.push_back(std::move(job)); }
  void sendAgain(std::shared_ptr<sdk::ChatMessage> message, std::shared_ptr<sdk::ChatSendReceipt>,
                 sdk::ChatBackend::Reply<sdk::ChatSendReceipt>) override {
    sentAgain_.push_back(message->messageId);
  }
  void settled(const std::vector<std::uint64_t>& kept, const std::vector<std::uint64_t>&) override {
    settledKept_ += kept.size();
  }

  // A stream whose server counts.
  void enabled() {
    sm_.enable();
    feed("<enabled xmlns='urn:xmpp:sm:3'/>");
  }
  void feed(const std::string& xml) {
    xmpp_stanza_t* element = xmpp_stanza_new_from_string(ctx_, xml.c_str());
    ASSERT_NE(element, nullptr) << xml;
    sm_.element(element);
    xmpp_stanza_release(element);
  }
  // The next stanza from the server, handed to the app.
  std::uint64_t arrive(std::string receipt = {}) {
    sm_.countIncoming();
    return sm_.handOver(std::move(receipt));
  }
  void acked(std::uint64_t h) { feed(fmt::format("<a xmlns='urn:xmpp:sm:3' h='{}'/>", h)); }

  // Writes message `id` to `to` and leaves it to stream management, as the backend does.
  void send(const std::string& id, const std::string& to = "alice", ChatKind kind = ChatKind::Single,
            Clock::time_point at = kStart) {
    auto message = std::make_shared<sdk::ChatMessage>();
    message->messageId = id;
    message->to = to;
    message->kind = kind;
    const std::string xml = "<message id='" + id + "'/>";
    sendStanza(xml);
    sm_.awaitAck(message, std::make_shared<sdk::ChatSendReceipt>(), outcomeOf(id), xml, at);
  }
  sdk::ChatBackend::Reply<sdk::ChatSendReceipt> outcomeOf(const std::string& id) {
    return [this, id](base::Result<sdk::ChatSendReceipt> result) {
      outcome_[id] += result.ok() ? "sent" : fmt::format("failed {}", result.error().code);
    };
  }
  // Everything that waited for the connection, once it is up again.
  void backOnline() {
    online_ = true;
    for (auto& job : std::exchange(whenOnline_, {})) { job(true); }
  }
  std::string lastNonza() const { return nonzas_.empty() ? "" : nonzas_.back(); }

  static constexpr Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  sdk::XmppStreamManagement sm_{*this, "localhost", "conference.localhost"};
  bool online_ = true;
  bool signedIn_ = true;
  Strings stanzas_, nonzas_, sentAgain_;
  std::vector<std::function<void(bool)>> whenOnline_;
  std::map<std::string, std::string> outcome_;
  size_t settledKept_ = 0;
};

// One request at a time: its answer covers what was sent before it; what is still waiting
// asks again after it.
TEST_F(XmppStreamManagementTest, AMessageIsSentOnceTheServersCountCoversIt) {
  enabled();
  EXPECT_EQ(nonzas_, (Strings{"<enable xmlns='urn:xmpp:sm:3'/>"}));
  send("m1");
  send("m2");
  sm_.requestAck();
  EXPECT_EQ(lastNonza(), "<r xmlns='urn:xmpp:sm:3'/>");
  send("m3");
  sm_.requestAck();
  EXPECT_EQ(nonzas_.size(), 2u) << "one request out at a time";
  EXPECT_TRUE(outcome_.empty()) << "written is not handled";

  acked(1);
  EXPECT_EQ(outcome_, (std::map<std::string, std::string>{{"m1", "sent"}}));
  sm_.requestAck();
  EXPECT_EQ(nonzas_.size(), 3u) << "m2 and m3 still wait: asked again";
  acked(3);
  acked(3);
  EXPECT_EQ(outcome_, (std::map<std::string, std::string>{{"m1", "sent"}, {"m2", "sent"}, {"m3", "sent"}}))
      << "each answered once";
  sm_.requestAck();
  EXPECT_EQ(nonzas_.size(), 3u) << "nothing waits: nothing asked";
}

// The server's h is modulo 2^32, ours is not: an h is the nearest count at or below what was
// sent, across the wrap.
TEST_F(XmppStreamManagementTest, TheServersCountWrapsAt2To32) {
  enabled();
  sm_.countOutgoingForTesting((std::uint64_t{1} << 32) - 2);
  send("before");  // our 2^32 - 1st
  send("at");      // 2^32nd: h 0
  send("after");   // h 1
  acked(0xFFFFFFFFu);
  EXPECT_EQ(outcome_, (std::map<std::string, std::string>{{"before", "sent"}}));
  acked(0);
  EXPECT_EQ(outcome_.count("at"), 1u);
  EXPECT_EQ(outcome_.count("after"), 0u);
  acked(1);
  EXPECT_EQ(outcome_["after"], "sent");
  feed("<a xmlns='urn:xmpp:sm:3'/>");  // no h: nothing
}

// A server that does not serve stream management (or stops): what waits counts as done at
// once, and what is sent from then on is done once written.
TEST_F(XmppStreamManagementTest, FailedAnswersEverythingAtOnceAndCountsNoMore) {
  std::vector<bool> told;
  enabled();
  send("m1");
  sm_.awaitAction([&](bool counted) { told.push_back(counted); });
  sm_.sendKept("<message id='rc1'/>");
  feed("<failed xmlns='urn:xmpp:sm:3'/>");
  EXPECT_EQ(outcome_["m1"], "sent");
  EXPECT_EQ(told, std::vector<bool>{true});

  send("m2");
  sm_.awaitAction([&](bool counted) { told.push_back(counted); });
  EXPECT_EQ(outcome_["m2"], "sent");
  EXPECT_EQ(told, (std::vector<bool>{true, true}));
  sm_.stop();
  sm_.cut(/*resend=*/true);
  EXPECT_TRUE(sentAgain_.empty()) << "nothing left waiting for a count";
}

// A cut connection: what the server acknowledged without a receipt coming back goes again
// first, then what it never acknowledged, in order; an action hears it was not counted.
TEST_F(XmppStreamManagementTest, ACutSendsAgainWhatTheServerDidNotCountAndWhatGotNoReceipt) {
  std::vector<bool> told;
  enabled();
  send("received");
  send("delivered");
  send("peerMixedUp");
  send("group", "trip", ChatKind::Group);
  sm_.receiptCame("received", "alice");
  sm_.receiptCame("peerMixedUp", "mallory");  // not whom it went to
  acked(4);
  sm_.sendKept("<message id='rd1'/>");
  send("unacked");
  sm_.awaitAction([&](bool counted) { told.push_back(counted); });
  stanzas_.clear();

  online_ = false;
  sm_.stop();
  sm_.cut(/*resend=*/true);
  EXPECT_EQ(told, std::vector<bool>{false});
  EXPECT_EQ(sentAgain_, Strings{"unacked"});
  EXPECT_EQ(outcome_.count("unacked"), 0u) << "answered by its send again";
  EXPECT_TRUE(stanzas_.empty()) << "offline: they wait for the connection";
  backOnline();
  EXPECT_EQ(stanzas_, (Strings{"<message id='delivered'/>", "<message id='peerMixedUp'/>", "<message id='rd1'/>"}));

  const size_t sent = stanzas_.size();
  sm_.stop();
  sm_.cut(/*resend=*/true);
  EXPECT_EQ(stanzas_.size(), sent) << "sent again once, not for every cut after";
  EXPECT_TRUE(whenOnline_.empty());
}

// Signed out (or signed in elsewhere): what waits for the server fails, and nothing goes again.
TEST_F(XmppStreamManagementTest, ACutWhenSignedOutFailsWhatWaitsAndSendsNothing) {
  std::vector<bool> told;
  enabled();
  send("acked");
  acked(1);
  send("waiting");
  sm_.sendKept("<message id='rd1'/>");
  sm_.awaitAction([&](bool counted) { told.push_back(counted); });
  stanzas_.clear();
  online_ = signedIn_ = false;
  sm_.stop();
  sm_.cut(/*resend=*/false);
  EXPECT_EQ(outcome_["waiting"], fmt::format("failed {}", sdk::kChatErrorNetwork)) << "written: maybe taken";
  EXPECT_EQ(told, std::vector<bool>{false});
  EXPECT_TRUE(sentAgain_.empty());
  EXPECT_TRUE(whenOnline_.empty());
  EXPECT_TRUE(stanzas_.empty());

  sm_.sendKept("<message id='rd2'/>");
  EXPECT_TRUE(whenOnline_.empty()) << "a receipt of a session that ended goes nowhere";
}

// A sign-in (as anyone) may come before the old connection's end: nothing the session that
// ended sent goes again on it.
TEST_F(XmppStreamManagementTest, NothingOfASessionThatEndedGoesAgain) {
  enabled();
  send("acked");
  acked(1);
  send("waiting");
  sm_.sendKept("<message id='rd1'/>");
  sm_.signedOut();
  EXPECT_EQ(outcome_["waiting"], fmt::format("failed {}", sdk::kChatErrorNetwork)) << "written: maybe taken";
  stanzas_.clear();
  online_ = false;
  sm_.stop();
  sm_.cut(/*resend=*/true);
  backOnline();
  EXPECT_TRUE(stanzas_.empty());
  EXPECT_TRUE(sentAgain_.empty());
}

// A refusal is final: a one-to-one message its peer refused, before the server's count or
// after it, is not written again by a cut; one "refused" by anyone else goes again.
TEST_F(XmppStreamManagementTest, AMessageItsPeerRefusedIsNotWrittenAgainByACut) {
  enabled();
  send("refusedAfterCount");
  send("refusedByAnother");
  acked(2);
  send("refusedBeforeCount");
  EXPECT_FALSE(sm_.refused("refusedAfterCount", "alice@localhost/phone")) << "its send ended already";
  EXPECT_FALSE(sm_.refused("refusedByAnother", "mallory@localhost"));
  EXPECT_TRUE(sm_.refused("refusedBeforeCount", "alice@localhost"));
  stanzas_.clear();
  online_ = false;
  sm_.stop();
  sm_.cut(/*resend=*/true);
  backOnline();
  EXPECT_EQ(stanzas_, Strings{"<message id='refusedByAnother'/>"});
  EXPECT_TRUE(sentAgain_.empty());
}

// Only the messages of the last receipt window go again; one sent again counts from then.
TEST_F(XmppStreamManagementTest, TheReceiptWindowKeepsOnlyRecentOneToOneMessages) {
  const auto window = sdk::XmppStreamManagement::kReceiptWindow;
  enabled();
  send("old", "alice", ChatKind::Single, kStart);
  send("renewed", "alice", ChatKind::Single, kStart);
  send("renewed", "alice", ChatKind::Single, kStart + window);
  send("edge", "alice", ChatKind::Single, kStart + window);
  send("now", "alice", ChatKind::Single, kStart + window + std::chrono::seconds(1));
  acked(5);
  stanzas_.clear();
  sm_.stop();
  sm_.cut(/*resend=*/true);
  EXPECT_EQ(stanzas_, (Strings{"<message id='renewed'/>", "<message id='edge'/>", "<message id='now'/>"}));
}

// The server asks for its count: the answer waits until the app has kept what came before
// the request, and a receipt leaves only for a message the app kept.
TEST_F(XmppStreamManagementTest, TheServerHearsItsCountOnlyAfterTheAppsWords) {
  enabled();
  EXPECT_FALSE(sm_.noteKept({}, {})) << "nothing waits for a word";
  sm_.settle();
  sm_.countIncoming();  // the roster, say: not the app's
  const std::uint64_t first = arrive("<message id='rc1'/>");
  const std::uint64_t second = arrive("<message id='rc2'/>");
  EXPECT_TRUE(sm_.noteKept({second}, {})) << "a receipt waits for it: the loop must wake";
  sm_.settle();
  EXPECT_EQ(stanzas_, Strings{"<message id='rc2'/>"});

  feed("<r xmlns='urn:xmpp:sm:3'/>");
  const std::uint64_t later = arrive();
  EXPECT_EQ(lastNonza(), "<enable xmlns='urn:xmpp:sm:3'/>") << "the first is not kept yet";
  EXPECT_TRUE(sm_.noteKept({}, {first}));
  sm_.settle();
  EXPECT_EQ(stanzas_, Strings{"<message id='rc2'/>"}) << "no receipt for a message dropped";
  EXPECT_EQ(lastNonza(), "<a xmlns='urn:xmpp:sm:3' h='3'/>") << "what came after the request holds nothing up";
  EXPECT_EQ(settledKept_, 1u);

  EXPECT_FALSE(sm_.noteKept({later}, {})) << "nothing waits for this one";
  sm_.settle();
  EXPECT_EQ(nonzas_.size(), 2u) << "answered once";
  sm_.closingAnswer();
  EXPECT_EQ(lastNonza(), "<a xmlns='urn:xmpp:sm:3' h='4'/>");
}

// An error message ends a send only from where the message went: a room's members all read
// the ids of its messages off the room, and any account may send an error with one.
TEST_F(XmppStreamManagementTest, AnErrorEndsASendOnlyFromWhereTheMessageWent) {
  struct Case {
    const char* to;
    ChatKind kind;
    const char* from;
    bool ends;
  };
  const Case cases[] = {
      {"trip", ChatKind::Group, "trip@conference.localhost", true},
      {"trip", ChatKind::ChatRoom, "trip@conference.localhost", true},
      {"trip", ChatKind::Group, "trip@conference.localhost/mallory", false},  // a member
      {"trip", ChatKind::Group, "other@conference.localhost", false},
      {"trip", ChatKind::Group, "Trip@conference.localhost", false},
      {"trip", ChatKind::Group, "trip@localhost", false},
      {"alice", ChatKind::Group, "alice@localhost", false},  // the peer of a one-to-one message
      {"alice", ChatKind::Single, "alice@localhost", true},
      {"alice", ChatKind::Single, "alice@localhost/phone", true},
      {"alice", ChatKind::Single, "alice@otherdomain", false},
      {"alice", ChatKind::Single, "Alice@localhost", false},
      {"alice", ChatKind::Single, "alice@conference.localhost", false},
      {"alice", ChatKind::Single, "mallory@localhost", false},
  };
  enabled();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string id = fmt::format("m{}", ++n);
    send(id, c.to, c.kind);
    EXPECT_EQ(sm_.refused(id, c.from), c.ends);
    EXPECT_EQ(outcome_[id], c.ends ? fmt::format("failed {}", sdk::kChatErrorServer) : "");
  }
  EXPECT_FALSE(sm_.refused("m1", "trip@conference.localhost")) << "ended once";
  acked(n);
  for (int i = 1; i <= n; ++i) {
    const std::string id = fmt::format("m{}", i);
    EXPECT_EQ(outcome_[id], cases[i - 1].ends ? fmt::format("failed {}", sdk::kChatErrorServer) : "sent") << id;
  }
}

}  // namespace
