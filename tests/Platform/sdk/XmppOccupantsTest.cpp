// Who said a message of a room: only what the server writes names an account.

#include "Platform/sdk/XmppOccupants.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <strophe.h>

#include <optional>
#include <string>
#include <vector>

namespace occupants_test {

using Source = sdk::XmppOccupants::Source;

// A message from `nick` with `extra` inside, reaching the app so, and who it says said it.
struct Case {
  const char* name;
  std::string nick, extra;
  Source source;
  const char* author;
};

class XmppOccupantsTest : public ::testing::Test {
 protected:
  static constexpr const char* kRoom = "trip";

  XmppOccupantsTest() { occupants_.setUser("bob"); }
  ~XmppOccupantsTest() override {
    for (auto* s : live_) { xmpp_stanza_release(s); }
    xmpp_ctx_free(ctx_);
  }

  // A message of the room from `nick`, `extra` inside it.
  xmpp_stanza_t* said(const std::string& nick, const std::string& extra = {}, const std::string& id = "m1") {
    live_.push_back(xmpp_stanza_new_from_string(
        ctx_, fmt::format("<message type='groupchat' from='trip@conference.localhost/{}' id='{}'><body>hi</body>{}"
                          "</message>",
                          nick, id, extra)
                  .c_str()));
    return live_.back();
  }
  std::string authorOf(xmpp_stanza_t* stanza, const std::string& nick, Source source) {
    auto author = occupants_.author(stanza, kRoom, nick, source);
    if (!author) { return "(ours)"; }
    return author->occupant.empty() ? author->name : author->name + " #" + author->occupant;
  }

  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  sdk::XmppOccupants occupants_{"localhost", "conference.localhost"};
  std::vector<xmpp_stanza_t*> live_;
};

// Live, the occupant's presence names the account; a nickname never does, whoever's name it
// is (another account's, the person's own while the app is in under another).
TEST_F(XmppOccupantsTest, ALiveMessageIsItsOccupantsAccountNeverItsNickname) {
  occupants_.presence(kRoom, "bee", "alice@localhost", "", true, /*inRoom=*/false);
  occupants_.presence(kRoom, "carol", "carol@other.example", "", true, false);
  occupants_.presence(kRoom, "dave", "", "", true, false);  // the room hides dave's address
  occupants_.entered(kRoom, "bob~1a2b", "");                // someone held "bob" as the app came in
  occupants_.presence(kRoom, "bob", "mallory@localhost", "", true, /*inRoom=*/true);
  occupants_.presence(kRoom, "alice", "", "", true, true);
  occupants_.presence(kRoom, "bobtab", "bob@localhost", "", true, true);  // another client of the person's
  struct Case {
    const char* nick;
    const char* author;
  };
  const Case cases[] = {
      {"bee", "alice"},
      {"carol", "carol@other.example"},
      {"dave", "trip@conference.localhost/dave"},
      {"bob", "mallory"},
      {"alice", "trip@conference.localhost/alice"},
      {"nobody", "trip@conference.localhost/nobody"},
      {"bobtab", "bob"},
      {"bob~1a2b", "bob"},  // only the person's account holds the name we are in under
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nick);
    EXPECT_EQ(authorOf(said(c.nick, "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='eve@localhost'/></x>"),
                       c.nick, Source::Live),
              c.author);
  }
  EXPECT_EQ(occupants_.presence(kRoom, "bee", "", "", false, true), sdk::XmppOccupants::Change::Left);
  EXPECT_EQ(authorOf(said("bee"), "bee", Source::Live), "trip@conference.localhost/bee") << "gone: no account";
}

// What the room hands out again: a page of our archive query carries the account the archive
// added last; the room's history carries only what the member wrote, which names no one.
TEST_F(XmppOccupantsTest, AnEarlierMessageIsAnAccountOnlyWhereTheArchiveAddedIt) {
  occupants_.presence(kRoom, "bee", "alice@localhost", "", true, false);
  occupants_.entered(kRoom, "bob", "");
  const std::string members = "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='eve@localhost'/></x>";
  const std::string archives = "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='alice@localhost'/></x>";
  const std::string ours = "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='bob@localhost'/></x>";
  const std::string origin = "<origin-id xmlns='urn:xmpp:sid:0' id='m1'/>";
  const std::string echo = "<bodies xmlns='urn:velotrix:chat:bodies' ts='1'/>" + origin;
  const std::string occupantId = "<occupant-id xmlns='urn:xmpp:occupant-id:0' id='b3E='/>";
  const Case cases[] = {
      {"page", "bee", members + archives, Source::Page, "alice"},
      {"page with the room's occupant id", "bee", members + occupantId + archives, Source::Page, "alice"},
      // Kept while the room hid addresses, read once it shows them: the archive added none.
      {"page kept hiding them", "bee", members + occupantId, Source::Page, "trip@conference.localhost/bee"},
      {"page of a room that hides them", "bee", "", Source::Page, "trip@conference.localhost/bee"},
      {"page of ours", "bob", ours, Source::Page, "bob"},
      {"history with a member's item", "bee", members, Source::History, "trip@conference.localhost/bee"},
      {"history under an account's name", "eve", "", Source::History, "trip@conference.localhost/eve"},
      {"history under a present occupant's name", "bee", "", Source::History, "trip@conference.localhost/bee"},
      {"our own in history", "bob", echo, Source::History, "(ours)"},
      {"another under our name in history", "bob", "", Source::History, "trip@conference.localhost/bob"},
      {"a standard client under our name in history", "bob", origin, Source::History, "trip@conference.localhost/bob"},
      {"a standard client under our name on a page of a room that hides them", "bob", origin, Source::Page,
       "trip@conference.localhost/bob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authorOf(said(c.nick, c.extra), c.nick, c.source), c.author);
  }
}

// A room that writes occupant ids tells its members apart by them: the person's words are
// those under our id whatever nickname and client said them (the person's, with no occupant),
// and a message said earlier names the account
// the room shows for its occupant now, else the room address. Where the room's presence to
// us carried no id, one in a message is a member's own writing and counts for nothing.
TEST_F(XmppOccupantsTest, WhereTheRoomWritesOccupantIdsTheyTellWhoSaidIt) {
  auto id = [](const std::string& value) { return "<occupant-id xmlns='urn:xmpp:occupant-id:0' id='" + value + "'/>"; };
  occupants_.presence(kRoom, "bee", "alice@localhost", "occA", true, /*inRoom=*/false);
  occupants_.presence(kRoom, "dave", "", "occD", true, false);
  occupants_.presence(kRoom, "bob", "mallory@localhost", "occM", true, false);  // holds our name
  occupants_.entered(kRoom, "bob~9f00", "occBob");
  const std::string archives = "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='alice@localhost'/></x>";
  const std::string echo =
      "<bodies xmlns='urn:velotrix:chat:bodies' ts='1'/><origin-id xmlns='urn:xmpp:sid:0' id='m1'/>";
  const Case cases[] = {
      {"live", "bee", id("occA"), Source::Live, "alice #occA"},
      {"live, hidden address", "dave", id("occD"), Source::Live, "trip@conference.localhost/dave #occD"},
      {"ours live", "bob~9f00", id("occBob"), Source::Live, "bob"},
      {"ours under an earlier nickname, history", "bob~1234", id("occBob"), Source::History, "bob"},
      {"ours under an earlier nickname, page", "bob~1234", id("occBob"), Source::Page, "bob"},
      {"another client of the person's, a nickname of its own", "bobphone", id("occBob"), Source::Live, "bob"},
      {"another's under our own name, with our parts", "bob", echo + id("occM"), Source::History, "mallory #occM"},
      {"history of a present occupant, another nickname then", "bumble", id("occA"), Source::History, "alice #occA"},
      {"history of one gone", "gone", id("occG"), Source::History, "trip@conference.localhost/gone #occG"},
      {"history of one whose address is hidden", "dave", id("occD"), Source::History,
       "trip@conference.localhost/dave #occD"},
      {"page: the archive's address", "bee", id("occA") + archives, Source::Page, "alice #occA"},
      {"page kept hiding addresses", "bumble", id("occA"), Source::Page, "alice #occA"},
      // The server strips a member's and appends its own: the last is the server's.
      {"a member's before the room's", "gone", id("occBob") + id("occG"), Source::History,
       "trip@conference.localhost/gone #occG"},
      {"another namespace", "gone", "<occupant-id xmlns='urn:xmpp:occupant-id:1' id='occBob'/>" + id("occG"),
       Source::History, "trip@conference.localhost/gone #occG"},
      {"no id at all", "gone", "", Source::History, "trip@conference.localhost/gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(authorOf(said(c.nick, c.extra), c.nick, c.source), c.author);
  }

  // A room whose presence to us carried none: what a message carries is the member's.
  occupants_.entered("open", "bob", "");
  auto* forged = said("bee", id("occBob") + echo);
  auto author = occupants_.author(forged, "open", "bee", Source::History);
  ASSERT_TRUE(author);
  EXPECT_EQ(author->name, "open@conference.localhost/bee");
  EXPECT_EQ(author->occupant, "");
}

}  // namespace occupants_test
