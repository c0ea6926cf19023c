// What a message from the server is and what becomes of it, judged on stanzas alone.

#include "Platform/sdk/XmppInbound.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/XmppMessageForm.hpp"
#include "Platform/sdk/XmppOccupants.hpp"
#include "Platform/sdk/XmppRooms.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <strophe.h>

#include <string>
#include <vector>

namespace inbound_test {

using Kind = sdk::XmppInbound::Read::Kind;

class XmppInboundTest : public ::testing::Test, public sdk::XmppRooms::Link, public sdk::XmppInbound::Link {
 protected:
  static constexpr const char* kRoom = "trip@conference.localhost";

  XmppInboundTest() {
    env_.setWallNow(1'800'000'000);
    rooms_.setUser("bob");
    occupants_.setUser("bob");
    form_.setUser("bob");
  }
  ~XmppInboundTest() override {
    for (auto* s : live_) { xmpp_stanza_release(s); }
    xmpp_ctx_free(ctx_);
  }

  // ---- XmppRooms::Link: what the rooms send is recorded; nothing is answered.
  void sendStanza(const std::string& xml) override { sent_.push_back(xml); }
  void sendRequest(const std::string&, std::string xml, std::function<void(xmpp_stanza_t*)>) override {
    sent_.push_back(std::move(xml));
  }
  void enterRoom(const std::string& room, std::function<void(base::Status)>) override {
    sent_.push_back("enter " + room);
  }
  bool inRoom(const std::string&) const override { return false; }
  void tellSink(std::function<void(sdk::ChatBackendSink&)>) override {}
  xmpp_ctx_t* context() const override { return ctx_; }
  void leaveRoom(const std::string&) override {}
  void deliver(std::shared_ptr<sdk::ChatMessage>) override {}
  void letGo(std::uint64_t) override {}
  void later(double, std::function<void()>) override {}
  // ---- XmppInbound::Link: each hand-over is a mark; its receipt waits here.
  std::uint64_t handOver(std::string receipt) override {
    receipts_.push_back(std::move(receipt));
    return receipts_.size();
  }

  sdk::XmppInbound::Read read(const std::string& xml, bool offlineBatch = false, bool taking = true) {
    live_.push_back(xmpp_stanza_new_from_string(ctx_, xml.c_str()));
    return inbound_.read(live_.back(), offlineBatch, taking);
  }
  // We are in the room as "bob", which writes occupant ids; alice is there, her address shown.
  void inTheRoom() {
    occupants_.presence("trip", "bee", "alice@localhost", "occA", true, false);
    occupants_.entered("trip", "bob", "occBob");
  }

  base::test::TaskEnvironment env_;
  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  sdk::XmppRooms rooms_{*this, "localhost", "conference.localhost"};
  sdk::XmppOccupants occupants_{"localhost", "conference.localhost"};
  sdk::XmppMessageForm form_{"localhost", "conference.localhost"};
  sdk::XmppInbound inbound_{*this, rooms_, occupants_, form_, "localhost", "conference.localhost"};
  std::vector<std::string> sent_, receipts_;
  std::vector<xmpp_stanza_t*> live_;
};

// Receipts, read markers and errors: what they are about and from whom, counted only from a
// person of our server one to one; an error is told with its address as the server wrote it,
// for whoever ends the send to decide.
TEST_F(XmppInboundTest, ReceiptsMarkersAndErrorsCountOnlyFromWhereTheServerSaysTheyCame) {
  struct Case {
    const char* name;
    std::string xml;
    Kind kind;
    const char* id;
    const char* from;
  };
  const std::string receipt = "<received xmlns='urn:xmpp:receipts' id='m1'/>";
  const std::string marker = "<displayed xmlns='urn:xmpp:chat-markers:0' id='m1'/>";
  const Case cases[] = {
      {"receipt", "<message from='alice@localhost/phone' type='chat'>" + receipt + "</message>", Kind::Receipt, "m1",
       "alice"},
      {"receipt without a type", "<message from='alice@localhost'>" + receipt + "</message>", Kind::Receipt, "m1",
       "alice"},
      {"receipt from another server", "<message from='alice@evil.example' type='chat'>" + receipt + "</message>",
       Kind::None, "", ""},
      {"receipt from our server in capitals", "<message from='alice@LOCALHOST' type='chat'>" + receipt + "</message>",
       Kind::None, "", ""},
      {"receipt through a room",
       "<message from='trip@conference.localhost/bee' type='groupchat'>" + receipt + "</message>", Kind::None, "", ""},
      {"receipt of the server itself", "<message from='localhost' type='chat'>" + receipt + "</message>", Kind::None,
       "", ""},
      {"receipt without an id", "<message from='alice@localhost'><received xmlns='urn:xmpp:receipts'/></message>",
       Kind::None, "", ""},
      {"marker", "<message from='alice@localhost/phone' type='chat'>" + marker + "</message>", Kind::Displayed, "m1",
       "alice"},
      {"marker through a room",
       "<message from='trip@conference.localhost/bee' type='groupchat'>" + marker + "</message>", Kind::None, "", ""},
      {"error", "<message from='trip@conference.localhost' type='error' id='m1'><error type='cancel'/></message>",
       Kind::Error, "m1", "trip@conference.localhost"},
      {"a member's error", "<message from='trip@conference.localhost/bee' type='error' id='m1'/>", Kind::Error, "m1",
       "trip@conference.localhost/bee"},
      {"no sender", "<message type='chat' id='m1'><body>hi</body></message>", Kind::None, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = this->read(c.xml);
    EXPECT_EQ(read.kind, c.kind);
    EXPECT_EQ(read.id, c.id);
    EXPECT_EQ(read.from, c.from);
    EXPECT_EQ(read.message, nullptr);
  }
  EXPECT_TRUE(receipts_.empty()) << "none of these goes to the app as a message";
}

// A person's message goes to the app with the receipt its sender asked for, which waits for
// the app to keep it; in the offline batch only what the server stamped waits for the batch.
TEST_F(XmppInboundTest, APersonsMessageGoesNowOrWithTheOfflineBatch) {
  const std::string asked = "<request xmlns='urn:xmpp:receipts'/>";
  auto now =
      read("<message from='alice@localhost/phone' type='chat' id='a&apos;1'><body>hi</body>" + asked + "</message>");
  ASSERT_EQ(now.kind, Kind::Message);
  EXPECT_EQ(now.message->from, "alice");
  EXPECT_EQ(now.message->wireMark, 1u);
  EXPECT_NE(receipts_.at(0).find("to='alice@localhost'"), std::string::npos) << receipts_.at(0);
  EXPECT_NE(receipts_.at(0).find("id='a&apos;1'"), std::string::npos) << receipts_.at(0);

  const std::string servers = "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2027-01-15T07:00:00Z'/>";
  const std::string senders = "<delay xmlns='urn:xmpp:delay' from='alice@localhost' stamp='2027-01-15T07:00:00Z'/>";
  EXPECT_EQ(
      read("<message from='alice@localhost' type='chat' id='a2'><body>hi</body>" + servers + "</message>", true).kind,
      Kind::Offline);
  EXPECT_EQ(
      read("<message from='alice@localhost' type='chat' id='a3'><body>hi</body>" + senders + "</message>", true).kind,
      Kind::Message)
      << "a sender's own stamp";
  EXPECT_EQ(read("<message from='alice@localhost' type='chat' id='a4'><body>hi</body>" + servers + "</message>").kind,
            Kind::Message)
      << "after the batch";
  EXPECT_EQ(read("<message from='alice@localhost' type='chat' id='a5'><body>hi</body></message>", false, false).kind,
            Kind::None)
      << "nobody takes it in";
  EXPECT_EQ(receipts_.size(), 4u) << "the last was never handed over";
}

// A room's message: its author is who the room says, under the occupant id it wrote; the
// person's own words (from this client or another of the account, under any nickname) are
// the person's, and what nobody takes in goes nowhere; a groupchat message carrying an
// invitation's element is a message of its room, never an invitation.
TEST_F(XmppInboundTest, ARoomsMessageIsItsOccupantsAndThePersonsWordsThePersons) {
  inTheRoom();
  auto id = [](const std::string& value) { return "<occupant-id xmlns='urn:xmpp:occupant-id:0' id='" + value + "'/>"; };
  auto hers = read(
      fmt::format("<message from='{}/bee' type='groupchat' id='g1'><body>hi</body>{}</message>", kRoom, id("occA")));
  ASSERT_EQ(hers.kind, Kind::Message);
  EXPECT_EQ(hers.message->from, "alice");
  EXPECT_EQ(hers.message->groupSenderName, "alice");
  EXPECT_EQ(hers.message->occupantId, "occA");
  EXPECT_EQ(hers.message->to, "trip");
  EXPECT_FALSE(hers.message->handedAgain) << "said now";
  EXPECT_EQ(receipts_.at(0), "") << "a room's message asks for no receipt";

  auto mine = read(fmt::format("<message from='{}/bobtab' type='groupchat' id='g2'><body>mine</body>{}</message>",
                               kRoom, id("occBob")));
  ASSERT_EQ(mine.kind, Kind::Message) << "the person's, from another client under another nickname";
  EXPECT_EQ(mine.message->from, "bob");
  EXPECT_EQ(mine.message->groupSenderName, "bob");
  EXPECT_EQ(mine.message->occupantId, "") << "kept as what the person sends here is";
  auto invitation = read(
      fmt::format("<message from='{}/bee' type='groupchat' id='g3'><body>come</body><x xmlns='jabber:x:conference' "
                  "jid='other@conference.localhost'/>{}</message>",
                  kRoom, id("occA")));
  EXPECT_EQ(invitation.kind, Kind::Message);
  EXPECT_TRUE(sent_.empty()) << "no room entered";
  EXPECT_EQ(read(fmt::format("<message from='{}/bee' type='groupchat' id='g4'><body>hi</body></message>", kRoom), false,
                 false)
                .kind,
            Kind::None);
  EXPECT_EQ(receipts_.size(), 3u);

  // What the room kept, handed out again (its history) may be a copy of one kept before.
  rooms_.groups()["trip"] = sdk::ChatGroup{"trip", "trip", false};
  auto again =
      read(fmt::format("<message from='{}/bee' type='groupchat' id='g1'><body>hi</body>{}<delay "
                       "xmlns='urn:xmpp:delay' from='{}' stamp='2027-01-15T07:00:00Z'/></message>",
                       kRoom, id("occA"), kRoom));
  ASSERT_EQ(again.kind, Kind::Message);
  EXPECT_TRUE(again.message->handedAgain);
}

// A direct invitation is the rooms' business, never a message to show.
TEST_F(XmppInboundTest, AnInvitationGoesToTheRooms) {
  auto read = this->read(
      "<message from='alice@localhost/phone' id='i1'><x xmlns='jabber:x:conference' jid='trip@conference.localhost' "
      "reason='come'/></message>");
  EXPECT_EQ(read.kind, Kind::None);
  EXPECT_TRUE(receipts_.empty());
}

}  // namespace inbound_test
