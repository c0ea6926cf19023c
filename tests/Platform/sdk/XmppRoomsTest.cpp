// What another XMPP client sends about groups and pictures, and what the app makes of it.

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using sdk::test::RawXmppClient;

class Heard : public sdk::ChatClientObserver {
 public:
  void onMessage(const std::shared_ptr<sdk::ChatMessage>& m) override { messages.push_back(m); }
  std::vector<std::shared_ptr<sdk::ChatMessage>> messages;
};

/// Bob on our client with a fresh store; alice on a bare connection, as a standard client.
class XmppRoomsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = sdk::test::makeXmppTestServer();
    if (!server_->available()) { GTEST_SKIP() << "no Prosody on this machine"; }
    std::string pattern = (std::filesystem::temp_directory_path() / "xmpprooms.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    bob_ = server_->uniqueName("rbob");
    alice_ = server_->uniqueName("ralice");
    server_->addAccount(bob_, "pw");
    server_->addAccount(alice_, "pw");
    client_ = sdk::ChatClient::create(server_->connect(), dir_ / "account.json");
    client_->addObserver(heard_);
    bool signedIn = false;
    client_->signIn(bob_, "pw", [&](const auto& r) { signedIn = r.ok(); });
    ASSERT_TRUE(env_.runUntil([&] { return signedIn; }, 10));
    raw_ = std::make_unique<RawXmppClient>(alice_ + "@localhost/raw", server_->port());
    ASSERT_TRUE(raw_->waitConnected());
    raw_->send("<presence/>");
  }
  void TearDown() override {
    raw_.reset();
    client_.reset();
    env_.runUntilIdle();
    if (!dir_.empty()) { std::filesystem::remove_all(dir_); }
  }

  // Alice makes a named room as a standard client does: enters it, then names it.
  std::string makeRoom(const std::string& stem, const std::string& name) {
    std::string room = server_->uniqueName(stem) + "@conference.localhost";
    raw_->send(fmt::format("<presence to='{}/alice'><x xmlns='http://jabber.org/protocol/muc'/></presence>", room));
    raw_->send(
        fmt::format("<iq type='set' to='{}' id='cfg'><query xmlns='http://jabber.org/protocol/muc#owner'>"
                    "<x xmlns='jabber:x:data' type='submit'>"
                    "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
                    "<field var='muc#roomconfig_persistentroom'><value>1</value></field>"
                    "<field var='muc#roomconfig_roomname'><value>{}</value></field></x></query></iq>",
                    room, name));
    EXPECT_TRUE(raw_->roundTrip());
    return room;
  }

  // Bob's app starts again over the same folder.
  void relaunch() {
    client_.reset();
    env_.runUntilIdle();
    client_ = sdk::ChatClient::create(server_->connect(), dir_ / "account.json");
    client_->addObserver(heard_);
    bool signedIn = false;
    client_->signIn(bob_, "pw", [&](const auto& r) { signedIn = r.ok(); });
    ASSERT_TRUE(env_.runUntil([&] { return signedIn; }, 10));
  }

  // The texts of bob's group conversation, oldest first.
  std::vector<std::string> groupTexts(const std::string& id) {
    std::vector<std::string> out;
    if (auto conversation = client_->openConversation(id, sdk::ChatKind::Group, /*create=*/false)) {
      for (const auto& m : conversation->loadMessages(10000, 0)) { out.push_back(m->bodies.at(0).text); }
    }
    return out;
  }

  std::vector<sdk::ChatGroup> fetchGroups() {
    std::optional<std::vector<sdk::ChatGroup>> groups;
    client_->fetchMyGroups([&](const auto& r) { groups = r.ok() ? r.value() : std::vector<sdk::ChatGroup>{}; });
    EXPECT_TRUE(env_.runUntil([&] { return groups.has_value(); }, 10));
    return groups.value_or(std::vector<sdk::ChatGroup>{});
  }

  base::test::TaskEnvironment env_;
  std::unique_ptr<sdk::test::ChatTestServer> server_;
  std::filesystem::path dir_;
  std::string bob_, alice_;
  std::shared_ptr<sdk::ChatClient> client_;
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
  std::unique_ptr<RawXmppClient> raw_;
};

// A direct (XEP-0249) or mediated invitation from another client lets bob in as ours does,
// and the group is listed by the room's name, not its address.
TEST_F(XmppRoomsTest, AStandardInvitationIsHonouredAndTheGroupNamedByItsRoom) {
  struct Case {
    const char* form;
    const char* invitation;  // {room}, {bob}
  };
  const Case cases[] = {
      {"direct", "<message to='{bob}'><x xmlns='jabber:x:conference' jid='{room}' reason='来吧'/></message>"},
      {"mediated",
       "<message to='{room}'><x xmlns='http://jabber.org/protocol/muc#user'><invite to='{bob}'>"
       "<reason>来吧</reason></invite></x></message>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    std::string name = fmt::format("周末自驾 {}", c.form);
    std::string room = makeRoom(c.form, name);
    raw_->send(fmt::format(fmt::runtime(c.invitation), fmt::arg("room", room), fmt::arg("bob", bob_ + "@localhost")));
    ASSERT_TRUE(raw_->roundTrip());
    // Known to the app at once (the conversation list names it), and listed by the server.
    const sdk::ChatGroup expected{room.substr(0, room.find('@')), name, false};
    auto has = [&](const std::vector<sdk::ChatGroup>& groups) {
      return std::find(groups.begin(), groups.end(), expected) != groups.end();
    };
    ASSERT_TRUE(env_.runUntil([&] { return has(client_->knownGroups()); }, 10));
    EXPECT_TRUE(has(fetchGroups()));
    std::string id = expected.groupId;

    // Bob is in the room by now: what alice says there reaches him as a group message.
    heard_->messages.clear();
    raw_->send(fmt::format("<message type='groupchat' to='{}' id='gc-{}'><body>大家好</body></message>", room, c.form));
    ASSERT_TRUE(env_.runUntil(
        [&] {
          raw_->pump();
          return !heard_->messages.empty();
        },
        10));
    const auto& got = heard_->messages[0];
    EXPECT_EQ(got->kind, sdk::ChatKind::Group);
    EXPECT_EQ(got->conversationId, id);
    EXPECT_EQ(got->bodies.at(0).text, "大家好");
  }
}

// A standard client shares a picture as its upload link with out-of-band data: it shows as
// a picture; other files and a text beside a link stay texts.
TEST_F(XmppRoomsTest, APictureSharedAsALinkShowsAsAPicture) {
  struct Case {
    const char* body;  // empty: none
    const char* url;
    sdk::ChatBodyKind kind;
    const char* shown;  // the text, or the picture's file name
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/f/ab/车.jpg", "http://127.0.0.1:1/f/ab/车.jpg", sdk::ChatBodyKind::Image, "车.jpg"},
      {"", "https://h/x/IMG_1.PNG?v=1", sdk::ChatBodyKind::Image, "IMG_1.PNG"},
      {"看这个", "http://h/a.jpg", sdk::ChatBodyKind::Text, "看这个"},
      {"http://h/doc.pdf", "http://h/doc.pdf", sdk::ChatBodyKind::Text, "http://h/doc.pdf"},
      {"ftp://h/a.jpg", "ftp://h/a.jpg", sdk::ChatBodyKind::Text, "ftp://h/a.jpg"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    std::string body = *c.body ? fmt::format("<body>{}</body>", c.body) : "";
    raw_->send(
        fmt::format("<message type='chat' to='{}@localhost' id='oob{}'>{}"
                    "<x xmlns='jabber:x:oob'><url>{}</url></x></message>",
                    bob_, i, body, c.url));
  }
  ASSERT_TRUE(env_.runUntil(
      [&] {
        raw_->pump();
        return heard_->messages.size() == std::size(cases);
      },
      10));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].url);
    const auto& got = heard_->messages[i]->bodies.at(0);
    EXPECT_EQ(got.kind, cases[i].kind);
    if (cases[i].kind == sdk::ChatBodyKind::Image) {
      EXPECT_EQ(got.displayName, cases[i].shown);
      EXPECT_EQ(got.remotePath, cases[i].url);
      EXPECT_EQ(got.thumbnailRemotePath, cases[i].url);
      EXPECT_EQ(got.thumbnailState, sdk::AttachmentState::Pending) << "fetched like any picture";
    } else {
      EXPECT_EQ(got.text, cases[i].shown);
    }
  }
}

// In the app's own group (true) or a standard client's room.
class XmppRoomsCatchUpTest : public XmppRoomsTest, public testing::WithParamInterface<bool> {};

// What a group said while bob's app was closed is more than the room hands a member as it
// enters (its history: 500 messages in the app's own groups, 20 in a standard client's
// room): it all comes back from the room's archive, once, after what bob had and in the
// order the room sent it.
TEST_P(XmppRoomsCatchUpTest, EverythingAGroupSaidWhileTheAppWasClosedComesBackOnceInOrder) {
  // The phone's clock a little ahead of the server's, which stamps the archive in whole
  // seconds: what comes back is stamped before the last message bob had arrived.
  const double serverNow = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  env_.setWallNow(serverNow + 30);
  constexpr int kMissed = 650;
  const bool ours = GetParam();
  std::string room;
  if (ours) {
    std::optional<sdk::ChatGroup> group;
    client_->createGroup("长途车队", "长途车队", {alice_}, "欢迎", {},
                         [&](const auto& r) { group = r.ok() ? r.value() : sdk::ChatGroup{}; });
    ASSERT_TRUE(env_.runUntil([&] { return group.has_value(); }, 10));
    ASSERT_FALSE(group->groupId.empty());
    room = group->groupId + "@conference.localhost";
    raw_->send(
        fmt::format("<presence to='{}/alice'><x xmlns='http://jabber.org/protocol/muc'>"
                    "<history maxstanzas='0'/></x></presence>",
                    room));
  } else {
    room = makeRoom("archive", "山路");
    raw_->send(
        fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", bob_, room));
  }
  const std::string id = room.substr(0, room.find('@'));
  auto say = [&](const std::string& text) {
    raw_->send(fmt::format("<message type='groupchat' to='{}' id='{}'><body>{}</body></message>", room, text, text));
  };
  say("before");
  ASSERT_TRUE(env_.runUntil(
      [&] {
        raw_->pump();
        return groupTexts(id) == std::vector<std::string>{"before"};
      },
      30));

  client_.reset();  // bob's app quits
  env_.runUntilIdle();
  // ...and starts again with its clock set back behind the server's: what bob had stays first.
  env_.setWallNow(serverNow - 30);
  std::vector<std::string> expected{"before"};
  for (int i = 0; i < kMissed; ++i) {
    expected.push_back(fmt::format("{}-{}", id, i));
    say(expected.back());
  }
  ASSERT_TRUE(raw_->roundTrip(/*pumps=*/4000));
  heard_->messages.clear();
  // Alice speaks again as soon as bob is back in the room, while his app catches up.
  struct Watch {
    std::string bob;
    bool back = false;
  } watch{room + "/" + bob_};
  xmpp_handler seeBob = [](xmpp_conn_t*, xmpp_stanza_t* presence, void* data) {
    auto* w = static_cast<Watch*>(data);
    const char* from = xmpp_stanza_get_from(presence);
    w->back = w->back || (from && from == w->bob && !xmpp_stanza_get_type(presence));
    return 1;
  };
  xmpp_handler_add(raw_->conn, seeBob, nullptr, "presence", nullptr, &watch);
  relaunch();
  ASSERT_TRUE(env_.runUntil(
      [&] {
        raw_->pump();
        return watch.back;
      },
      10));
  xmpp_handler_delete(raw_->conn, seeBob);
  expected.push_back("during");
  say("during");
  ASSERT_TRUE(raw_->roundTrip());
  env_.runUntil([&] { return heard_->messages.size() >= static_cast<size_t>(kMissed) + 1; }, 60);
  fetchGroups();  // a round trip: anything more would be in by now
  EXPECT_EQ(heard_->messages.size(), static_cast<size_t>(kMissed) + 1) << "each shown once";
  auto kept = groupTexts(id);
  EXPECT_EQ(kept.size(), expected.size());
  auto [at, there] = std::mismatch(kept.begin(), kept.end(), expected.begin(), expected.end());
  EXPECT_TRUE(at == kept.end() && there == expected.end())
      << "first out of place: " << (at == kept.end() ? "none" : *at) << " where "
      << (there == expected.end() ? "none" : *there) << " belongs";
}

INSTANTIATE_TEST_SUITE_P(Rooms, XmppRoomsCatchUpTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OwnGroup" : "StandardRoom"; });

}  // namespace
