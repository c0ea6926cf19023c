// A chat message as the XMPP backend writes it and reads it back, and what it makes of
// what other clients and the server send.

#include "Platform/sdk/XmppMessageForm.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <strophe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

using sdk::ChatBody;
using sdk::ChatKind;
using sdk::ChatMessage;

constexpr std::int64_t kNowMs = 1797206400000;  // 2026-12-14T00:00:00Z, when it reaches us

/// Bob's side: the form, a libstrophe context to build stanzas in, and one group of his.
class XmppMessageFormTest : public ::testing::Test {
 protected:
  XmppMessageFormTest() { form_.setUser("bob"); }
  ~XmppMessageFormTest() override { xmpp_ctx_free(ctx_); }

  // What bob's side makes of `xml`, as the server hands it over; a room's message said by
  // `author` as the room names it (none: bob's own echo).
  std::shared_ptr<ChatMessage> read(const std::string& xml, const std::string& author = "alice") {
    xmpp_stanza_t* stanza = xmpp_stanza_new_from_string(ctx_, xml.c_str());
    EXPECT_NE(stanza, nullptr) << xml;
    if (!stanza) { return nullptr; }
    const bool room = xml.find("type='groupchat'") != std::string::npos;
    auto message = form_.parse(ctx_, stanza, groups_, kNowMs, room ? author : "");
    xmpp_stanza_release(stanza);
    return message;
  }

  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  sdk::XmppMessageForm form_{"localhost", "conference.localhost"};
  std::map<std::string, sdk::ChatGroup> groups_{{"g1", sdk::ChatGroup{"g1", "riders", false}}};
};

// The sender's time where it came with one; else the server's stamp where the message
// waited there; else its arrival. A stamp that is no time counts as none.
TEST_F(XmppMessageFormTest, AMessageIsDatedBySendersTimeElseTheServersStampElseItsArrival) {
  const std::string delay = "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2026-12-13T23:00:00.250Z'/>";
  const std::int64_t stampMs = kNowMs - 3600 * 1000 + 250;
  const std::string ours = "<bodies xmlns='urn:velotrix:chat:bodies' ts='1797200000000'/>";
  struct Case {
    const char* what;
    std::string type, from, inside;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"ours, waited on the server", "chat", "alice@localhost/x", ours + delay, 1797200000000},
      {"ours, live", "chat", "alice@localhost/x", ours, 1797200000000},
      {"a standard client's, waited on the server", "chat", "alice@localhost/x", delay, stampMs},
      {"a standard client's, live", "chat", "alice@localhost/x", "", kNowMs},
      {"a standard client's, typeless", "", "alice@localhost/x", delay, stampMs},
      {"a stamp that is no time", "chat", "alice@localhost/x", "<delay xmlns='urn:xmpp:delay' stamp='yesterday'/>",
       kNowMs},
      {"a room's history", "groupchat", "g1@conference.localhost/alice", delay, stampMs},
      {"a room's live message", "groupchat", "g1@conference.localhost/alice", "", kNowMs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto message = read(fmt::format("<message{} from='{}' to='bob@localhost' id='m1'><body>hi</body>{}</message>",
                                    c.type.empty() ? "" : " type='" + c.type + "'", c.from, c.inside));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->timestamp, c.expected);
  }
}

// What the app writes reads back as the same message on the other side: bodies, the
// How a one-to-one message came, for telling a copy of one kept before from new words: said
// now, or kept by the server (its stamp last); without an id unless the sender or the server
// gave one; handed to this account before where the server's first stamp is from it (a
// session that ended without counting it) or each of two hand-outs stamped it. A sender's
// stamp is none of these. The copy handed out again and again keeps one id.
TEST_F(XmppMessageFormTest, AMessageTellsWhetherTheServerHandsItOutAgainAndWhetherItHasAnId) {
  const std::string server = "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2026-12-13T23:00:05Z'/>";
  const std::string toUs = "<delay xmlns='urn:xmpp:delay' from='bob@localhost' stamp='2026-12-13T23:00:00Z'/>";
  const std::string sid = "<stanza-id xmlns='urn:xmpp:sid:0' by='bob@localhost' id='s1'/>";
  struct Case {
    const char* what;
    std::string id, inside;
    bool withoutId, handedAgain, handedBefore;
  };
  const Case cases[] = {
      {"live, with an id", " id='m1'", "", false, false, false},
      {"live, without", "", "", true, false, false},
      {"live, archived by the server", "", sid, false, false, false},
      {"kept while away", "", server, true, true, false},
      {"live, handed to the account before", "", toUs + server, true, true, true},
      {"kept while away, handed before", "", server + server, true, true, true},
      {"handed before, with an id", " id='m1'", toUs + server, false, true, true},
      {"a stamp of the sender's", "",
       "<delay xmlns='urn:xmpp:delay' from='alice@localhost' stamp='2026-12-13T23:00:00Z'/>", true, false, false},
  };
  for (const auto& c : cases) {
    auto m =
        read(fmt::format("<message from='alice@localhost/x' to='bob@localhost' type='chat'{}><body>ok</body>{}"
                         "</message>",
                         c.id, c.inside));
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(m->withoutId, c.withoutId) << c.what;
    EXPECT_EQ(m->handedAgain, c.handedAgain) << c.what;
    EXPECT_EQ(m->handedBefore, c.handedBefore) << c.what;
  }
  const std::string again =
      "<message from='alice@localhost/x' to='bob@localhost' type='chat'><body>ok</body>" + toUs + server;
  const std::string later = "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2026-12-13T23:09:00Z'/>";
  EXPECT_EQ(read(again + "</message>")->messageId, read(again + later + "</message>")->messageId);
}

// extension as written, time, flags and id.
TEST_F(XmppMessageFormTest, WhatTheAppWritesReadsBackTheSame) {
  auto picture = ChatBody::imageBody("/tmp/a.jpg", "a.jpg");
  picture.remotePath = "http://127.0.0.1/get/a.jpg";
  struct Case {
    const char* what;
    ChatKind kind;
    std::vector<ChatBody> bodies;
    base::Value ext;
    bool encrypted;
  };
  const Case cases[] = {
      {"a lone text", ChatKind::Single, {ChatBody::textBody("车友 <&>")}, base::Value(), false},
      {"a text with an extension",
       ChatKind::Single,
       {ChatBody::textBody("hi")},
       base::Value::dictionary({{"note", "x"}}),
       true},
      {"a picture and a place",
       ChatKind::Group,
       {picture, ChatBody::locationBody(31.2, 121.5, "外滩")},
       base::Value(),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sent = ChatMessage::create(c.kind == ChatKind::Single ? "bob" : "g1", c.kind, c.bodies, c.ext);
    sent->messageId = "id-1";
    sent->timestamp = 1797200000123;
    sent->isEncrypted = c.encrypted;
    std::string xml = form_.stanza(*sent);
    // The server stamps the sender on the way.
    std::string from = c.kind == ChatKind::Single ? "alice@localhost/x" : "g1@conference.localhost/alice";
    xml.insert(xml.find(' '), " from='" + from + "'");
    auto got = read(xml);
    ASSERT_NE(got, nullptr) << xml;
    EXPECT_EQ(got->kind, c.kind);
    EXPECT_EQ(got->from, "alice") << "the account the room named, for a room's message";
    EXPECT_EQ(got->messageId, "id-1");
    EXPECT_EQ(got->timestamp, 1797200000123);
    EXPECT_EQ(got->isEncrypted, c.encrypted);
    EXPECT_EQ(got->ext.toJson(), c.ext.isMissing() ? base::Value().toJson() : c.ext.toJson());
    ASSERT_EQ(got->bodies.size(), c.bodies.size());
    for (size_t i = 0; i < c.bodies.size(); ++i) {
      EXPECT_EQ(got->bodies[i].toValue(/*forWire=*/true).toJson(), c.bodies[i].toValue(/*forWire=*/true).toJson());
    }
  }
}

// What is no message to show reads as none.
TEST_F(XmppMessageFormTest, WhatIsNoMessageToShowReadsAsNone) {
  const std::string history =
      "<delay xmlns='urn:xmpp:delay' from='chat@conference.localhost' stamp='2026-12-13T23:00:00Z'/>";
  const std::string stanzas[] = {
      "<message type='chat' from='alice@localhost/x'><active xmlns='http://jabber.org/protocol/chatstates'/>"
      "</message>",
      "<message type='headline' from='alice@localhost/x'><body>news</body></message>",
      "<message type='chat' from='alice@elsewhere/x'><body>hi</body></message>",
      "<message type='groupchat' from='g1@conference.localhost'><body>the room itself</body></message>",
      "<message type='groupchat' from='chat@conference.localhost/alice'><body>a chat room's history</body>" + history +
          "</message>",
  };
  for (const auto& xml : stanzas) { EXPECT_EQ(read(xml), nullptr) << xml; }
  EXPECT_EQ(read("<message type='groupchat' from='g1@conference.localhost/alice'><body>hi</body></message>", ""),
            nullptr)
      << "a room's message nobody is named for: our own echo";
}

}  // namespace
