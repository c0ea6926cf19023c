// Addresses and stamps as the server writes them: what a sender spells otherwise is its own.

#include "Platform/sdk/XmppWire.hpp"

#include <gtest/gtest.h>
#include <strophe.h>

#include <string>

namespace wire_test {

TEST(XmppWireTest, AnAddressIsTheServersOnlyAsTheServerSpellsIt) {
  struct Case {
    const char* from;  // as it came
    const char* to;    // the address meant
    bool same;
  };
  const Case cases[] = {
      {"trip@conference.localhost", "trip@conference.localhost", true},
      {"trip@conference.localhost", "Trip@Conference.LocalHost", true},  // we may spell ours with capitals
      {"TRIP@CONFERENCE.LOCALHOST", "trip@conference.localhost", false},
      {"Trip@conference.localhost", "trip@conference.localhost", false},
      {"trip@CONFERENCE.localhost", "trip@conference.localhost", false},
      {"trip@conference.localhost/Bee", "trip@conference.localhost/Bee", true},
      {"trip@conference.localhost/bee", "trip@conference.localhost/Bee", false},  // a resource keeps its case
      {"trip@conference.localhost/bee", "trip@conference.localhost", false},
      {"trip@conference.localhost", "trip@conference.localhost/bee", false},
      {"localhost", "localhost", true},
      {"LOCALHOST", "localhost", false},
      {"localhost ", "localhost", false},
      {"ｌocalhost", "localhost", false},  // a full-width letter the server would have mapped
      {"", "localhost", false},
      {"trip@conference.localhost", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " for " + c.to);
    EXPECT_EQ(sdk::xmppSameAddress(c.from, c.to), c.same);
  }
  EXPECT_EQ(sdk::xmppPrepared("Trip@Conference.LocalHost/Bee"), "trip@conference.localhost/Bee");
  EXPECT_EQ(sdk::xmppPrepared("ÄRGER@localhost"), "ärger@localhost");
  EXPECT_EQ(sdk::xmppPrepared("a b@localhost"), "") << "a space breaks nodeprep";
  EXPECT_EQ(sdk::xmppPrepared("@localhost"), "");
  EXPECT_EQ(sdk::xmppPrepared("room@localhost/"), "");
}

// The server appends its own <delay/> after whatever the sender wrote: only the last one can
// be the server's, and only under the server's own spelling of its address.
TEST(XmppWireTest, OnlyTheLastDelayCanBeTheServersStamp) {
  xmpp_ctx_t* ctx = xmpp_ctx_new(nullptr, nullptr);
  constexpr const char* kRoom = "trip@conference.localhost";
  struct Case {
    const char* name;
    const char* delays;
    const char* stamp;  // null: none of the room's
  };
  const Case cases[] = {
      {"the room's", "<delay xmlns='urn:xmpp:delay' from='trip@conference.localhost' stamp='2027-01-01T00:00:00Z'/>",
       "2027-01-01T00:00:00Z"},
      {"none", "", nullptr},
      {"a sender's without from", "<delay xmlns='urn:xmpp:delay' stamp='2099-01-01T00:00:00Z'/>", nullptr},
      {"a sender's in capitals",
       "<delay xmlns='urn:xmpp:delay' from='TRIP@CONFERENCE.LOCALHOST' stamp='2099-01-01T00:00:00Z'/>", nullptr},
      {"a sender's of the server", "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2099-01-01T00:00:00Z'/>",
       nullptr},
      {"a sender's as the room's, then the room's",
       "<delay xmlns='urn:xmpp:delay' from='TRIP@conference.localhost' stamp='2099-01-01T00:00:00Z'/><body>hi</body>"
       "<delay xmlns='urn:xmpp:delay' from='trip@conference.localhost' stamp='2027-01-01T00:00:00Z'/>"
       "<stanza-id xmlns='urn:xmpp:sid:0' by='trip@conference.localhost' id='1'/>",
       "2027-01-01T00:00:00Z"},
      {"the room's, then a sender's",
       "<delay xmlns='urn:xmpp:delay' from='trip@conference.localhost' stamp='2027-01-01T00:00:00Z'/>"
       "<delay xmlns='urn:xmpp:delay' stamp='2099-01-01T00:00:00Z'/>",
       nullptr},
      {"another namespace",
       "<delay xmlns='urn:xmpp:other' from='trip@conference.localhost' stamp='2099-01-01T00:00:00Z'/>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string xml = std::string("<message type='groupchat' from='trip@conference.localhost/bee'>") + c.delays +
                            "<body>hi</body></message>";
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx, xml.c_str());
    ASSERT_NE(stanza, nullptr);
    const char* stamp = sdk::xmppStampBy(stanza, kRoom);
    EXPECT_EQ(stamp ? std::string(stamp) : "none", c.stamp ? c.stamp : "none");
    xmpp_stanza_release(stanza);
  }
  xmpp_ctx_free(ctx);
}

// A stanza names addresses of anyone's choosing: what is no address is never kept, and what
// is kept stays within its bounds however many long ones come.
TEST(XmppWireTest, TheAddressCacheKeepsOnlyAddressesAndStaysBounded) {
  sdk::XmppAddressCache cache;
  const std::string huge = "room" + std::string(240 * 1024, 'x') + "@conference.localhost";
  for (const std::string& junk : {huge, std::string("a@b@c/"), std::string("@localhost"),
                                  std::string(1024, 'n') + "@localhost", std::string("bad\x01@localhost")}) {
    EXPECT_EQ(cache.prepared(junk), "") << junk.substr(0, 40);
  }
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);

  EXPECT_EQ(cache.prepared("Trip@Conference.LocalHost"), "trip@conference.localhost");
  EXPECT_EQ(cache.prepared("Trip@Conference.LocalHost"), "trip@conference.localhost");
  EXPECT_EQ(cache.size(), 1u);
  // The longest valid addresses, many times over the bound in bytes.
  for (int i = 0; i < 2000; ++i) {
    const std::string node = std::to_string(i) + std::string(1000, 'n');
    const std::string jid = node + "@localhost/" + std::string(1000, 'r');
    EXPECT_EQ(cache.prepared(jid), jid);
    ASSERT_LE(cache.bytes(), sdk::XmppAddressCache::kBytes);
    ASSERT_LE(cache.size(), sdk::XmppAddressCache::kEntries);
  }
}

}  // namespace wire_test
