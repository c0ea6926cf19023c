// Friendship requests and answers as presences, and the roster they leave.

#include "Platform/sdk/XmppContacts.hpp"

#include <gtest/gtest.h>
#include <strophe.h>

#include <string>
#include <vector>

namespace contacts_test {

// Runs XmppContacts without a connection: the fixture is both the link it sends through and the
// sink it reports to. Each test feeds in parsed stanzas or an action, then compares the XML
// gathered in sent_ and the events gathered in heard_, both in order. Contacts state carries over
// between the steps of one test, so the order of its calls matters.
class XmppContactsTest : public ::testing::Test, public sdk::XmppContacts::Link, public sdk::ChatBackendSink {
 protected:
  ~XmppContactsTest() override {
    // Stanzas are released before the context they were built in is freed.
    for (auto* s : live_) { xmpp_stanza_release(s); }
    xmpp_ctx_free(ctx_);
  }
  void sendStanza(const std::string& xml) override { sent_.push_back(xml); }
  // Runs the event on the spot, so heard_ can be checked as soon as the call that caused it
  // returns.
  void tellSink(std::function<void(sdk::ChatBackendSink&)> event) override { event(*this); }
  xmpp_ctx_t* context() const override { return ctx_; }
  void loggedInElsewhere() override {}
  void accountRemoved() override {}
  void connectionChanged(sdk::ConnectionState) override {}
  void messageReceived(std::shared_ptr<sdk::ChatMessage>) override {}
  void buddyRequested(const std::string& user, const std::string& message) override {
    heard_.push_back("requested " + user + ": " + message);
  }
  void buddyAccepted(const std::string& user) override { heard_.push_back("accepted " + user); }

  // The fixture keeps ownership: the stanza stays valid until teardown, and callers must not
  // release it.
  xmpp_stanza_t* stanza(const std::string& xml) {
    live_.push_back(xmpp_stanza_new_from_string(ctx_, xml.c_str()));
    return live_.back();
  }

  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  // Built before sent_ and heard_, which are declared below it, so nothing may be recorded while
  // it is being constructed.
  sdk::XmppContacts contacts_{*this, "localhost"};
  std::vector<std::string> sent_, heard_;
  std::vector<xmpp_stanza_t*> live_;
};

// A request from one we asked (or follow) is the other half of a friendship and approved at
// once; from anyone else of our server it is the person's to answer; another server's
// account of the same name is nobody's friend here.
TEST_F(XmppContactsTest, ARequestBackIsApprovedAndAStrangersIsThePersonsToAnswer) {
  contacts_.rosterLoaded(
      stanza("<iq type='result'><query xmlns='jabber:iq:roster'><item jid='carol@localhost' subscription='to'/>"
             "<item jid='dave@localhost' subscription='none' ask='subscribe'/>"
             "<item jid='erin@localhost' subscription='from'/></query></iq>"));
  // Alice is not in the roster above; this request alone is what gets her approved below.
  ASSERT_TRUE(contacts_.perform({sdk::ChatAction::Kind::RequestBuddy, {}, "alice", "hi <3"}));
  EXPECT_EQ(sent_.back(), "<presence to='alice@localhost' type='subscribe'><status>hi &lt;3</status></presence>");
  // Drops the request itself, leaving only the answers to compare.
  sent_.clear();
  // The first three are approved and erin is put to the person. The last three leave no trace:
  // another server, our server in capitals (the domain is matched by case), and an address without
  // a user.
  for (const char* from : {"alice@localhost/phone", "carol@localhost", "dave@localhost", "erin@localhost",
                           "alice@evil.example", "alice@LOCALHOST", "localhost"}) {
    contacts_.presence(
        stanza(std::string("<presence type='subscribe' from='") + from + "'><status>me</status></presence>"));
  }
  EXPECT_EQ(sent_, (std::vector<std::string>{"<presence to='alice@localhost' type='subscribed'/>",
                                             "<presence to='carol@localhost' type='subscribed'/>",
                                             "<presence to='dave@localhost' type='subscribed'/>"}));
  EXPECT_EQ(heard_, (std::vector<std::string>{"requested erin: me"}));

  // Frank was neither asked nor in the roster, yet his approval is reported.
  contacts_.presence(stanza("<presence type='subscribed' from='frank@localhost'/>"));
  contacts_.presence(stanza("<presence type='subscribed' from='frank@evil.example'/>"));
  EXPECT_EQ(heard_.back(), "accepted frank");
  // Erin's request and frank's acceptance; the other server's frank added nothing.
  EXPECT_EQ(heard_.size(), 2u);
  // Having approved us, frank now counts as one we follow, so his own request is approved at once.
  contacts_.presence(stanza("<presence type='subscribe' from='frank@localhost'/>"));
  EXPECT_EQ(sent_.back(), "<presence to='frank@localhost' type='subscribed'/>");
  // A group action is not taken here, which perform tells by returning false.
  EXPECT_FALSE(contacts_.perform({sdk::ChatAction::Kind::AcceptJoin, "g1", "frank", {}}));
}

TEST_F(XmppContactsTest, OnlyAResultIsARoster) {
  EXPECT_FALSE(sdk::XmppContacts::roster(nullptr));
  EXPECT_FALSE(sdk::XmppContacts::roster(stanza("<iq type='error'><query xmlns='jabber:iq:roster'/></iq>")));
  auto empty = sdk::XmppContacts::roster(stanza("<iq type='result'><query xmlns='jabber:iq:roster'/></iq>"));
  // An empty roster is still a result, distinct from none; the assertion guards the dereference
  // that follows.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  auto list = sdk::XmppContacts::roster(
      stanza("<iq type='result'><query xmlns='jabber:iq:roster'><item jid='localhost'/><item jid='bo@localhost' "
             "subscription='both'/></query></iq>"));
  ASSERT_TRUE(list);
  // The item for the bare server address has no user part and is left out.
  EXPECT_EQ(*list, (std::vector<sdk::ChatBuddy>{{"bo", 1, false}}));
}

}  // namespace contacts_test
