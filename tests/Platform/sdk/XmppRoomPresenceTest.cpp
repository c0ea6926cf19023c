// Our presence in a room: entering, refused, under another name, left; and what waits for it.

#include "Platform/sdk/XmppRoomPresence.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/XmppOccupants.hpp"
#include "Platform/sdk/XmppRooms.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <strophe.h>

#include <optional>
#include <string>
#include <vector>

namespace room_presence_test {

class XmppRoomPresenceTest : public ::testing::Test,
                             public sdk::XmppRoomPresence::Link,
                             public sdk::XmppRooms::Link,
                             public sdk::ChatBackendSink {
 protected:
  XmppRoomPresenceTest() {
    rooms_.setUser("bob");
    occupants_.setUser("bob");
  }
  ~XmppRoomPresenceTest() override {
    for (auto* s : live_) { xmpp_stanza_release(s); }
    xmpp_ctx_free(ctx_);
  }

  // ---- Links: what goes out is recorded; no request is answered.
  void sendStanza(const std::string& xml) override { sent_.push_back(xml); }
  void tellSink(std::function<void(sdk::ChatBackendSink&)> event) override { event(*this); }
  void sendRequest(const std::string&, std::string, std::function<void(xmpp_stanza_t*)>) override {}
  void enterRoom(const std::string& room, std::function<void(base::Status)> done) override {
    presence_.enter(room, std::move(done));
  }
  bool inRoom(const std::string& room) const override { return presence_.isIn(room) || presence_.isEntering(room); }
  xmpp_ctx_t* context() const override { return ctx_; }
  void leaveRoom(const std::string& room) override { presence_.leave(room); }
  void deliver(std::shared_ptr<sdk::ChatMessage>) override {}
  void letGo(std::uint64_t) override {}
  void later(double, std::function<void()>) override {}
  // ---- Sink.
  void loggedInElsewhere() override {}
  void accountRemoved() override {}
  void connectionChanged(sdk::ConnectionState) override {}
  void messageReceived(std::shared_ptr<sdk::ChatMessage>) override {}
  void roomMemberJoined(const sdk::ChatRoom& room, const std::string& nick) override {
    heard_.push_back("joined " + room.roomId + "/" + nick);
  }
  void roomMemberLeft(const sdk::ChatRoom& room, const std::string& nick) override {
    heard_.push_back("left " + room.roomId + "/" + nick);
  }
  void kickedFromRoom(const sdk::ChatRoom& room, int) override { heard_.push_back("kicked " + room.roomId); }

  void from(const std::string& xml) {
    live_.push_back(xmpp_stanza_new_from_string(ctx_, xml.c_str()));
    presence_.presence(live_.back());
  }
  // The room's presence for `nick`; `codes` its status codes, `extra` inside its <x/>.
  std::string occupant(const std::string& nick, const std::string& codes = {}, const std::string& type = {},
                       const std::string& extra = {}) {
    std::string statuses;
    size_t at = 0;
    while (at < codes.size()) {
      size_t end = codes.find(',', at);
      statuses += fmt::format("<status code='{}'/>", codes.substr(at, end - at));
      at = end == std::string::npos ? codes.size() : end + 1;
    }
    return fmt::format(
        "<presence from='trip@conference.localhost/{}'{}><x xmlns='http://jabber.org/protocol/muc#user'>{}{}</x>"
        "<occupant-id xmlns='urn:xmpp:occupant-id:0' id='id-{}'/></presence>",
        nick, type.empty() ? "" : " type='" + type + "'", extra, statuses, nick);
  }

  base::test::TaskEnvironment env_;
  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  sdk::XmppRooms rooms_{*this, "localhost", "conference.localhost"};
  sdk::XmppOccupants occupants_{"localhost", "conference.localhost"};
  sdk::XmppRoomPresence presence_{*this, rooms_, occupants_, "conference.localhost"};
  std::vector<std::string> sent_, heard_;
  std::vector<xmpp_stanza_t*> live_;
};

// An entry ends once the room says we are in (status 110), and then what waited for it goes;
// a presence under our nickname before that is whoever holds it, not us; once in, others
// come and go.
TEST_F(XmppRoomPresenceTest, AnEntryEndsOnlyByTheRoomsWordAndReleasesWhatWaited) {
  std::optional<base::Status> entered;
  std::vector<bool> went;
  presence_.enter("trip", [&](base::Status status) { entered = status; });
  presence_.waitForEntry("trip", [&](bool anywhere) { went.push_back(anywhere); });
  EXPECT_NE(sent_.back().find("trip@conference.localhost/bob"), std::string::npos) << sent_.back();
  from(occupant("alice"));
  from(occupant("bob"));  // someone holds our name: no word of the room on it
  EXPECT_FALSE(entered);
  EXPECT_FALSE(presence_.isIn("trip"));
  from(occupant("bob~1", "110"));
  ASSERT_TRUE(entered);
  EXPECT_TRUE(entered->ok());
  EXPECT_EQ(went, std::vector<bool>{false});
  EXPECT_TRUE(presence_.isIn("trip"));
  EXPECT_TRUE(heard_.empty()) << "who was there before us came in no one's sight";
  from(occupant("carol"));
  from(occupant("alice", "", "unavailable"));
  EXPECT_EQ(heard_, (std::vector<std::string>{"joined trip/carol", "left trip/alice"}));

  presence_.leave("trip");
  EXPECT_EQ(sent_.back(), "<presence to='trip@conference.localhost/bob~1' type='unavailable'/>");
  EXPECT_FALSE(presence_.isIn("trip"));
}

// Our nickname taken: another is tried, a few times; refused otherwise, the entry ends with
// an error and what waited goes anyway, for the server to say why.
TEST_F(XmppRoomPresenceTest, ARefusedEntryTriesAnotherNameThenEnds) {
  std::optional<base::Status> entered;
  std::vector<bool> went;
  presence_.enter("trip", [&](base::Status status) { entered = status; });
  presence_.waitForEntry("trip", [&](bool anywhere) { went.push_back(anywhere); });
  const std::string conflict =
      "<presence from='trip@conference.localhost/bob' type='error'><error type='cancel'><conflict "
      "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>";
  for (int i = 0; i < 5; ++i) { from(conflict); }
  EXPECT_FALSE(entered) << "five other names tried";
  EXPECT_NE(sent_.back().find("trip@conference.localhost/bob~"), std::string::npos) << sent_.back();
  from(conflict);
  ASSERT_TRUE(entered);
  EXPECT_FALSE(entered->ok());
  EXPECT_EQ(went, std::vector<bool>{true});
  EXPECT_FALSE(presence_.isIn("trip"));
}

// The connection ends: an entry under way fails, what waited goes on (to the next connection),
// and the rooms we were in are entered again on the next; a sign-out forgets them.
TEST_F(XmppRoomPresenceTest, ACutFailsEntriesAndTheNextConnectionEntersAgain) {
  presence_.enter("trip", [](base::Status) {});
  from(occupant("bob", "110"));
  std::optional<base::Status> other;
  std::vector<bool> went;
  presence_.enter("hill", [&](base::Status status) { other = status; });
  presence_.waitForEntry("hill", [&](bool anywhere) { went.push_back(anywhere); });
  presence_.disconnected();
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->ok());
  EXPECT_EQ(went, std::vector<bool>{false});
  sent_.clear();
  presence_.connected();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_NE(sent_[0].find("trip@conference.localhost/bob"), std::string::npos) << sent_[0];
  EXPECT_TRUE(presence_.isEntering("trip"));
  presence_.signedOut();
  sent_.clear();
  presence_.connected();
  EXPECT_TRUE(sent_.empty());
}

// Removed from a chat room (not a group of ours): the app hears it was kicked; a plain
// leaving of ours is no kick.
TEST_F(XmppRoomPresenceTest, AKickFromAChatRoomIsHeard) {
  presence_.enter("trip", [](base::Status) {});
  from(occupant("bob", "110"));
  from(occupant("bob", "110,307", "unavailable"));
  EXPECT_EQ(heard_, std::vector<std::string>{"kicked trip"});
  EXPECT_FALSE(presence_.isIn("trip"));
}

}  // namespace room_presence_test
