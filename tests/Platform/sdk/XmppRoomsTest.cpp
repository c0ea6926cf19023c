// What another XMPP client sends about groups and pictures, and what the app makes of it.

#include "Platform/sdk/XmppRooms.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatStore.hpp"
#include "Platform/sdk/XmppWire.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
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

// Bob's app is killed in a group; the group goes on; a reply bob wrote while away (still
// waiting to go, dated minutes after what he missed) does not move where the group picks up:
// all that was said comes back before it, and the reply goes out.
TEST_F(XmppRoomsTest, AReplyWrittenOfflineLosesNothingTheGroupSaidBeforeIt) {
  const double serverNow = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  env_.setWallNow(serverNow);
  std::string room = makeRoom("offline", "夜路");
  raw_->send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", bob_, room));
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
  client_.reset();
  env_.runUntilIdle();
  std::vector<std::string> expected{"before"};
  for (int i = 0; i < 30; ++i) {
    expected.push_back(fmt::format("{}-{}", id, i));
    say(expected.back());
  }
  ASSERT_TRUE(raw_->roundTrip());
  // Five and a half minutes later, bob writes a reply with no connection, and quits.
  env_.setWallNow(serverNow + 330);
  {
    auto store = sdk::ChatStore::open(dir_ / "users" / bob_).value();
    sdk::ChatMessage reply;
    reply.messageId = "reply";
    reply.from = reply.groupSenderName = bob_;
    reply.to = reply.conversationId = id;
    reply.kind = sdk::ChatKind::Group;
    reply.timestamp = static_cast<std::int64_t>((serverNow + 330) * 1000);
    reply.deliveryState = sdk::ChatDeliveryState::Pending;
    reply.bodies = {sdk::ChatBody::textBody("reply")};
    ASSERT_TRUE(store->insertMessage(reply));
  }
  env_.runUntilIdle();
  expected.push_back("reply");
  bool replied = false;
  xmpp_handler hear = [](xmpp_conn_t* conn, xmpp_stanza_t* message, void* data) {
    if (char* body = xmpp_message_get_body(message)) {
      if (std::string(body) == "reply") { *static_cast<bool*>(data) = true; }
      xmpp_free(xmpp_conn_get_context(conn), body);
    }
    return 1;
  };
  xmpp_handler_add(raw_->conn, hear, nullptr, "message", "groupchat", &replied);
  relaunch();
  env_.runUntil(
      [&] {
        raw_->pump();
        return groupTexts(id).size() >= expected.size() && replied;
      },
      30);
  xmpp_handler_delete(raw_->conn, hear);
  EXPECT_EQ(groupTexts(id), expected);
  EXPECT_TRUE(replied) << "the reply reaches the group";
}

// A room bob's app has kept nothing of yet is still caught up from where bob came in, not
// handed only the room's last 20: entered and killed at once, or invited while the app was
// closed.
TEST_F(XmppRoomsTest, AGroupKeptNothingOfYetCatchesUpFromItsEntry) {
  constexpr int kSaid = 40;  // more than a standard room's history
  for (bool enteredFirst : {true, false}) {
    SCOPED_TRACE(enteredFirst ? "entered, then killed" : "invited while away");
    std::string room = makeRoom(enteredFirst ? "entered" : "away", "环线");
    const std::string id = room.substr(0, room.find('@'));
    auto say = [&](const std::string& text) {
      raw_->send(fmt::format("<message type='groupchat' to='{}' id='{}'><body>{}</body></message>", room, text, text));
    };
    auto invite = [&] {
      raw_->send(
          fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", bob_, room));
    };
    if (enteredFirst) {
      invite();
      // In, and where it picks up kept: the app is killed right after.
      ASSERT_TRUE(env_.runUntil(
          [&] {
            raw_->pump();
            sqlite3* db = nullptr;
            bool kept = false;
            if (sqlite3_open_v2((dir_ / "users" / bob_ / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK) {
              sqlite3_stmt* stmt = nullptr;
              kept =
                  sqlite3_prepare_v2(db, "SELECT 1 FROM groupResume WHERE room = ?", -1, &stmt, nullptr) == SQLITE_OK &&
                  sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                  sqlite3_step(stmt) == SQLITE_ROW;
              sqlite3_finalize(stmt);
            }
            sqlite3_close(db);
            return kept;
          },
          10));
      client_.reset();
      env_.runUntilIdle();
    } else {
      client_.reset();
      env_.runUntilIdle();
      invite();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < kSaid; ++i) {
      expected.push_back(fmt::format("{}-{}", id, i));
      say(expected.back());
    }
    ASSERT_TRUE(raw_->roundTrip());
    relaunch();
    env_.runUntil([&] { return groupTexts(id).size() >= expected.size(); }, 30);
    fetchGroups();  // a round trip: anything more would be in by now
    EXPECT_EQ(groupTexts(id), expected);
  }
}

/// The rooms of bob's account on a connection the test speaks for: what they send, and the
/// server's answers as the test gives them.
class XmppRoomsEntryTest : public ::testing::Test, public sdk::XmppRooms::Link, public sdk::ChatBackendSink {
 protected:
  static constexpr std::int64_t kNow = 1'800'000'000'000;  // ms; 2027-01-15T08:00:00Z
  static constexpr const char* kRoom = "trip";
  static constexpr const char* kJid = "trip@conference.localhost";

  XmppRoomsEntryTest() { env_.setWallNow(kNow / 1000.0); }
  ~XmppRoomsEntryTest() override {
    for (auto* s : live_) { xmpp_stanza_release(s); }
    xmpp_ctx_free(ctx_);
  }

  // ---- Link: what goes out is recorded; a request waits for the test's answer.
  void sendStanza(const std::string& xml) override { sent_.push_back(xml); }
  void sendRequest(const std::string&, std::string xml, std::function<void(xmpp_stanza_t*)> done) override {
    std::string id = fmt::format("q{}", requests_.size());
    xml.replace(xml.find("{id}"), 4, id);
    sent_.push_back(xml);
    requests_.emplace_back(xml, std::move(done));
  }
  void enterRoom(const std::string& room, std::function<void(base::Status)> done) override {
    in_.insert(room);
    entries_[room] = std::move(done);
    sent_.push_back(rooms_.joinPresence(room));
  }
  bool inRoom(const std::string& room) const override { return in_.contains(room); }
  void tellSink(std::function<void(sdk::ChatBackendSink&)> event) override { event(*this); }
  xmpp_ctx_t* context() const override { return ctx_; }
  void leaveRoom(const std::string& room) override {
    in_.erase(room);
    sent_.push_back("left " + room);
  }
  void deliver(std::shared_ptr<sdk::ChatMessage> message) override { delivered_.push_back(message->messageId); }
  void letGo(std::uint64_t wireMark) override { letGo_.push_back(wireMark); }
  void later(double seconds, std::function<void()> task) override { timers_.emplace_back(seconds, std::move(task)); }
  // ---- Sink.
  void loggedInElsewhere() override {}
  void accountRemoved() override {}
  void connectionChanged(sdk::ConnectionState) override {}
  void messageReceived(std::shared_ptr<sdk::ChatMessage>) override {}
  void groupResumePoint(const std::string& groupId, const sdk::GroupResumePoint& point) override {
    told_[groupId] = point;
  }
  void groupUpdated(const sdk::ChatGroup& group) override { updated_.push_back(group.groupId); }

  xmpp_stanza_t* stanza(const std::string& xml) {
    live_.push_back(xmpp_stanza_new_from_string(ctx_, xml.c_str()));
    return live_.back();
  }
  // Answers the newest request that holds `inside`, once.
  void answer(const std::string& inside, const std::string& xml) {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
      if (!it->second || it->first.find(inside) == std::string::npos) { continue; }
      auto done = std::exchange(it->second, nullptr);
      return done(stanza(xml));
    }
    ADD_FAILURE() << "no request holds " << inside;
  }
  const std::string& lastRequest() const { return requests_.back().first; }
  std::string queryId(const std::string& request) const {
    auto at = request.find("queryid='") + 9;
    return request.substr(at, request.find('\'', at) - at);
  }
  // Signs in with `points` kept; bob's bookmarks name the group, whose room keeps an
  // archive or not; the entry is sent. Answers the presence that entered it.
  std::string signIn(std::map<std::string, sdk::GroupResumePoint> points, bool archive) {
    rooms_.setUser("bob");
    rooms_.setResumePoints(std::move(points));
    rooms_.connected();
    answer("urn:xmpp:bookmarks:1",
           fmt::format("<iq type='result'><pubsub xmlns='http://jabber.org/protocol/pubsub'><items "
                       "node='urn:xmpp:bookmarks:1'><item id='{}'><conference xmlns='urn:xmpp:bookmarks:1' "
                       "name='山路'/></item></items></pubsub></iq>",
                       kJid));
    answer("disco#info", fmt::format("<iq type='result' from='{}'><query xmlns='http://jabber.org/protocol/disco#info'>"
                                     "<identity category='conference' name='山路'/>{}</query></iq>",
                                     kJid, archive ? "<feature var='urn:xmpp:mam:2'/>" : ""));
    return sent_.back();
  }
  // A live message of the room (no stamp), as the room marks it.
  xmpp_stanza_t* live(const std::string& id) {
    return stanza(
        fmt::format("<message type='groupchat' from='{}/alice' id='{}'><body>{}</body>"
                    "<stanza-id xmlns='urn:xmpp:sid:0' by='{}' id='{}'/></message>",
                    kJid, id, id, kJid, id));
  }
  // Holds it as the backend does while a catch-up is under way.
  void heldLive(const std::string& id, std::uint64_t mark) {
    xmpp_stanza_t* s = live(id);
    ASSERT_TRUE(rooms_.catchUpBrings(kRoom, s));
    auto message = std::make_shared<sdk::ChatMessage>();
    message->messageId = id;
    message->to = kRoom;
    message->wireMark = mark;
    message->roomPoint = rooms_.pointOf(kRoom, s);
    rooms_.hold(message);
  }
  xmpp_stanza_t* resultItem(const std::string& query, const std::string& id, const std::string& stamp) {
    return stanza(
        fmt::format("<message from='{}'><result xmlns='urn:xmpp:mam:2' queryid='{}' id='{}'><forwarded "
                    "xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='{}'/><message type='groupchat' "
                    "from='{}/alice' id='{}'><body>{}</body></message></forwarded></result></message>",
                    kJid, query, id, stamp, kJid, id, id));
  }
  // The item answering the query for the archive's newest message.
  void newestItem(const std::string& id, const std::string& stamp) {
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
      if (it->first.find("<before/>") == std::string::npos) { continue; }
      EXPECT_EQ(rooms_.archived(resultItem(queryId(it->first), id, stamp)), nullptr) << "not a message to keep";
      return;
    }
    ADD_FAILURE() << "no query for the newest";
  }
  // A page item of the catch-up asked last, taken in as the backend does; the time it is dated.
  std::int64_t pageItem(const std::string& id, const std::string& stamp, std::int64_t senderTime) {
    xmpp_stanza_t* message = rooms_.archived(resultItem(queryId(lastRequest()), id, stamp));
    EXPECT_NE(message, nullptr);
    return message ? kept(senderTime, message) : 0;
  }
  // Taken in as the backend does, and kept by the app at once; the time it is dated.
  std::int64_t kept(std::int64_t senderTime, xmpp_stanza_t* message) {
    const std::uint64_t mark = nextMark_++;
    auto dated = rooms_.noteMessage(kRoom, senderTime, rooms_.pointOf(kRoom, message), mark);
    rooms_.settled({mark}, {});
    return dated;
  }
  // Out of the room and in again, as after a dropped connection: the request after the entry.
  std::string reenter() {
    rooms_.disconnected();
    rooms_.connected();
    answer("urn:xmpp:bookmarks:1", "<iq type='result'/>");
    EXPECT_NE(rooms_.joinPresence(kRoom).find("maxchars='0'"), std::string::npos);
    rooms_.entered(kRoom);
    return lastRequest();
  }
  static std::string fin(bool complete, const std::string& last = {}) {
    return fmt::format(
        "<iq type='result'><fin xmlns='urn:xmpp:mam:2' complete='{}'>{}</fin></iq>", complete ? "true" : "false",
        last.empty() ? "" : "<set xmlns='http://jabber.org/protocol/rsm'><last>" + last + "</last></set>");
  }

  base::test::TaskEnvironment env_;
  xmpp_ctx_t* ctx_ = xmpp_ctx_new(nullptr, nullptr);
  sdk::XmppRooms rooms_{*this, "localhost", "conference.localhost"};
  std::vector<xmpp_stanza_t*> live_;
  std::vector<std::string> sent_;
  std::vector<std::pair<std::string, std::function<void(xmpp_stanza_t*)>>> requests_;
  std::set<std::string> in_;
  std::vector<std::string> delivered_;
  std::vector<std::uint64_t> letGo_;
  std::vector<std::pair<double, std::function<void()>>> timers_;
  std::map<std::string, sdk::GroupResumePoint> told_;
  std::map<std::string, std::function<void(base::Status)>> entries_;  // by room, until the room answers
  std::vector<std::string> updated_;                                  // groups told to the app
  std::uint64_t nextMark_ = 100;
};

// How a group is entered and caught up: after the archive's id of the newest message kept
// from it; by the room's time only where no id is known (and then the room's history where
// it keeps no archive); a group with no point at all (a new device) gets the room's history
// and, once in, its point: the archive's newest id.
TEST_F(XmppRoomsEntryTest, AGroupPicksUpAfterTheArchiveIdKeptFromIt) {
  const std::int64_t at = kNow - 3'600'000;  // an hour ago; the allowance takes 5 minutes off
  struct Case {
    const char* name;
    std::optional<sdk::GroupResumePoint> point;
    bool archive;
    const char* presence;  // in the entry
    const char* query;     // in the request after it (empty: none of the archive)
    const char* absent;    // not in it
  };
  const Case cases[] = {
      {"id known", sdk::GroupResumePoint{"A9", at}, true, "<history maxchars='0'/>", "<after>A9</after>",
       "var='start'"},
      {"time only", sdk::GroupResumePoint{"", at}, true, "<history maxchars='0'/>",
       "<field var='start'><value>2027-01-15T06:55:00.000Z</value></field>", "<after>"},
      {"no archive", sdk::GroupResumePoint{"A9", at}, false,
       "<history maxstanzas='500' since='2027-01-15T06:55:00.000Z'/>", "", ""},
      // A time still to come, kept by an earlier version from a stamp that was not the
      // server's, is taken as now.
      {"time to come", sdk::GroupResumePoint{"", 4'070'908'800'000}, true, "<history maxchars='0'/>",
       "<field var='start'><value>2027-01-15T07:55:00.000Z</value></field>", "<after>"},
      {"time to come, no archive", sdk::GroupResumePoint{"", 4'070'908'800'000}, false,
       "<history maxstanzas='500' since='2027-01-15T07:55:00.000Z'/>", "", ""},
      {"new device", std::nullopt, true, "<history maxstanzas='500'/>", "<max>1</max><before/>", "var='start'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rooms_.signedOut();
    requests_.clear();
    told_.clear();
    in_.clear();
    std::map<std::string, sdk::GroupResumePoint> points;
    if (c.point) { points[kRoom] = *c.point; }
    EXPECT_NE(signIn(points, c.archive).find(c.presence), std::string::npos) << sent_.back();
    const size_t before = requests_.size();
    rooms_.entered(kRoom);
    std::string query;
    for (size_t i = before; i < requests_.size(); ++i) {
      if (requests_[i].first.find("urn:xmpp:mam:2") != std::string::npos) { query = requests_[i].first; }
    }
    if (!*c.query) {
      EXPECT_EQ(query, "");
      continue;
    }
    EXPECT_NE(query.find(c.query), std::string::npos) << query;
    if (*c.absent) { EXPECT_EQ(query.find(c.absent), std::string::npos) << query; }
  }
  // The new device's point: the archive's newest at entry, kept at once.
  newestItem("N7", "2027-01-15T07:59:00Z");
  answer("<before/>", fin(true, "N7"));
  EXPECT_EQ(told_, (std::map<std::string, sdk::GroupResumePoint>{{kRoom, {"N7", kNow - 60'000}}}));
}

// A catch-up that meets trouble still brings everything once, in the room's order: an id
// the archive forgot falls back to the room's time of it; a page answered with an error (or
// timed out) is asked again with a growing wait for as long as the connection lasts, never
// given up for the room's history, which holds only its newest messages. The live messages
// that came during the catch-up are held, each let go once its page brought it, the rest
// handed over after them; a member's own stamp on one does not make it the room's history.
TEST_F(XmppRoomsEntryTest, ACatchUpInTroubleEndsWithEveryMessageOnceInOrder) {
  const std::int64_t at = kNow - 3'600'000;
  signIn({{kRoom, {"A9", at}}}, /*archive=*/true);
  rooms_.entered(kRoom);
  heldLive("L1", 11);
  heldLive("L2", 12);
  answer("<after>A9</after>",
         "<iq type='error'><error type='cancel'><item-not-found "
         "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
  EXPECT_NE(lastRequest().find("<value>2027-01-15T06:55:00.000Z</value>"), std::string::npos) << lastRequest();
  EXPECT_EQ(lastRequest().find("<after>"), std::string::npos);
  pageItem("P1", "2027-01-15T07:10:00Z", kNow - 3'000'000);
  pageItem("L1", "2027-01-15T07:20:00Z", kNow - 2'400'000);
  answer("var='start'", fin(false, "L1"));
  EXPECT_NE(lastRequest().find("<after>L1</after>"), std::string::npos);
  EXPECT_EQ(letGo_, (std::vector<std::uint64_t>{11})) << "L1's page came";

  std::vector<double> waits;
  for (int i = 0; i < 9; ++i) {
    answer("<after>L1</after>", i % 3 == 1   ? "<iq type='result'/>"  // no <fin>: not read either
                                : i % 3 == 2 ? "<iq type='error'><error type='wait'><remote-server-timeout "
                                               "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>"
                                             : "<iq type='error'><error type='wait'><internal-server-error "
                                               "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
    for (auto& [seconds, task] : std::exchange(timers_, {})) {
      waits.push_back(seconds);
      task();
    }
  }
  EXPECT_EQ(waits, (std::vector<double>{0.25, 0.5, 1, 2, 4, 4, 4, 4, 4}));
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "left trip"), 0) << "the room's history is never the fallback";
  EXPECT_NE(lastRequest().find("<after>L1</after>"), std::string::npos) << "still from the last page that came";
  // A member's live message with a stamp of its own is still held behind the pages.
  xmpp_stanza_t* stamped =
      stanza(fmt::format("<message type='groupchat' from='{}/alice' id='L3'><body>L3</body>"
                         "<delay xmlns='urn:xmpp:delay' from='alice@localhost' stamp='2027-01-15T08:00:00Z'/>"
                         "<stanza-id xmlns='urn:xmpp:sid:0' by='{}' id='L3'/></message>",
                         kJid, kJid));
  ASSERT_TRUE(rooms_.catchUpBrings(kRoom, stamped));
  auto message = std::make_shared<sdk::ChatMessage>();
  message->messageId = "L3";
  message->to = kRoom;
  message->wireMark = 13;
  message->roomPoint = rooms_.pointOf(kRoom, stamped);
  rooms_.hold(message);
  pageItem("L2", "2027-01-15T07:40:00Z", kNow - 1'200'000);
  answer("<after>L1</after>", fin(true, "L2"));
  EXPECT_EQ(letGo_, (std::vector<std::uint64_t>{11, 12}));
  EXPECT_EQ(delivered_, (std::vector<std::string>{"L3"}));
  EXPECT_FALSE(rooms_.catchUpBrings(kRoom, live("L4"))) << "over";
}

// What a catch-up brings takes its place in the room's order: dated from the room's time
// of the point on (then each page message's), never before the message ahead of it, and not
// under a later time a fast sender's clock gave a message kept before.
TEST_F(XmppRoomsEntryTest, WhatACatchUpBringsIsDatedInTheRoomsOrder) {
  signIn({{kRoom, {"A1", kNow - 600'000}}}, /*archive=*/true);
  rooms_.entered(kRoom);
  answer("<after>A1</after>", fin(true));
  // Live: a member whose clock runs 10 minutes fast.
  xmpp_stanza_t* fast = live("F");
  EXPECT_EQ(kept(kNow + 600'000, fast), kNow + 600'000);
  // The connection drops; back 3 minutes later, the catch-up brings what was said meanwhile.
  env_.setWallNow(kNow / 1000.0 + 180);
  EXPECT_NE(reenter().find("<after>F</after>"), std::string::npos) << "after the id, whatever its sender's time";
  EXPECT_EQ(pageItem("P1", "2027-01-15T08:01:00Z", kNow + 60'000), kNow + 60'000);
  EXPECT_EQ(pageItem("P2", "2027-01-15T08:01:00Z", kNow + 59'000), kNow + 60'000) << "not before P1";
  EXPECT_EQ(pageItem("P3", "2027-01-15T08:02:00Z", kNow + 120'000), kNow + 120'000);
  // Kept under its sender's time, later in the second the room stamped: what the next
  // catch-up brings of that second goes after it, not under it.
  EXPECT_EQ(pageItem("P4", "2027-01-15T08:02:00Z", kNow + 120'700), kNow + 120'700);
  EXPECT_NE(reenter().find("<after>P4</after>"), std::string::npos) << lastRequest();
  EXPECT_EQ(pageItem("P5", "2027-01-15T08:02:00Z", kNow + 120'000), kNow + 120'700) << "not before P4";
}

// Within a run too, a group picks up after what the app has kept of it (on disk): a message
// not settled yet holds the point behind it however the rest is settled; one whose write
// failed is read again from the archive at once, with what came after it, and settles
// when it is kept then. Nothing waits for good, and a room without an archive moves no
// point until its next entry's history brings the message again.
TEST_F(XmppRoomsEntryTest, WhereAGroupPicksUpWaitsForTheAppToKeepWhatCameBefore) {
  signIn({{kRoom, {"A1", kNow - 600'000}}}, /*archive=*/true);
  rooms_.entered(kRoom);
  answer("<after>A1</after>", fin(true));
  for (std::uint64_t mark : {1, 2, 3}) {
    rooms_.noteMessage(kRoom, kNow, rooms_.pointOf(kRoom, live(fmt::format("M{}", mark))), mark);
  }
  rooms_.settled({3}, {});  // words come in any order
  rooms_.settled({1}, {});  // M2 not yet
  EXPECT_NE(reenter().find("<after>M1</after>"), std::string::npos) << lastRequest();
  answer("<after>M1</after>", fin(true));
  rooms_.settled({}, {2});  // dropped after all: the app will never keep it
  EXPECT_NE(reenter().find("<after>M3</after>"), std::string::npos) << lastRequest();
  answer("<after>M3</after>", fin(true));

  // M5's write fails: it and M6 (kept already) are asked for again at once, from M4 on.
  for (std::uint64_t mark : {4, 5, 6}) {
    rooms_.noteMessage(kRoom, kNow, rooms_.pointOf(kRoom, live(fmt::format("M{}", mark))), mark);
  }
  rooms_.settled({4, 6}, {});
  const size_t asked = requests_.size();
  rooms_.notKept({5});
  ASSERT_GT(requests_.size(), asked) << "read again within the run";
  EXPECT_NE(lastRequest().find("<after>M4</after>"), std::string::npos) << lastRequest();
  heldLive("M7", 7);  // live ones wait for the pages again
  pageItem("M5", "2027-01-15T08:00:00Z", kNow);
  pageItem("M6", "2027-01-15T08:00:00Z", kNow);  // a repeat the app drops: settled all the same
  answer("<after>M4</after>", fin(true, "M6"));
  EXPECT_EQ(delivered_, (std::vector<std::string>{"M7"}));
  rooms_.settled({7}, {});
  EXPECT_NE(reenter().find("<after>M7</after>"), std::string::npos) << "settled once it came again";

  // Without an archive: no point moves past it until the next entry.
  rooms_.signedOut();
  signIn({{kRoom, {"A1", kNow - 600'000}}}, /*archive=*/false);
  rooms_.entered(kRoom);
  env_.setWallNow(kNow / 1000.0 + 60);
  rooms_.noteMessage(kRoom, kNow, rooms_.pointOf(kRoom, live("N1")), 21);
  rooms_.notKept({21});
  for (std::uint64_t mark = 22; mark < 30; ++mark) {
    env_.setWallNow(kNow / 1000.0 + static_cast<double>(mark) * 60);
    rooms_.noteMessage(kRoom, kNow, rooms_.pointOf(kRoom, live(fmt::format("N{}", mark))), mark);
    rooms_.settled({mark}, {});
  }
  rooms_.disconnected();
  EXPECT_NE(rooms_.joinPresence(kRoom).find("since='2027-01-15T07:45:00.000Z'"), std::string::npos)
      << rooms_.joinPresence(kRoom);
}

// Where the room sent no stamp of its own, a point's time is the server's clock, never this
// device's alone nor one a member wrote: a device ten minutes fast in a room without an
// archive still asks the history for what was said within those ten minutes.
TEST_F(XmppRoomsEntryTest, APointsTimeIsTheRoomsOrTheServersNeverAMembersNorThisDevicesAlone) {
  signIn({{kRoom, {"A1", kNow - 3'600'000}}}, /*archive=*/false);
  rooms_.entered(kRoom);
  // This device runs 10 minutes ahead of the server, whose time was taken a minute ago.
  rooms_.setServerClock(kNow - 660'000, env_.now() - 60);
  struct Case {
    const char* name;
    const char* delay;
    std::int64_t time;
  };
  const Case cases[] = {
      {"live", "", kNow - 600'000},
      {"a member's own stamp", "<delay xmlns='urn:xmpp:delay' from='alice@localhost' stamp='2099-01-01T00:00:00Z'/>",
       kNow - 600'000},
      {"one that names no one", "<delay xmlns='urn:xmpp:delay' stamp='2099-01-01T00:00:00Z'/>", kNow - 600'000},
      {"a member's in the room's address in capitals",
       "<delay xmlns='urn:xmpp:delay' from='TRIP@CONFERENCE.LOCALHOST' stamp='2099-01-01T00:00:00Z'/>", kNow - 600'000},
      {"the room's history",
       "<delay xmlns='urn:xmpp:delay' from='trip@conference.localhost' stamp='2027-01-15T07:30:00Z'/>",
       kNow - 1'800'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rooms_
                  .pointOf(kRoom, stanza(fmt::format("<message type='groupchat' from='{}/alice' id='x'><body>x</body>"
                                                     "{}</message>",
                                                     kJid, c.delay)))
                  .time,
              c.time);
  }
  kept(kNow, stanza(fmt::format("<message type='groupchat' from='{}/alice' id='F1'><body>F1</body>"
                                "<delay xmlns='urn:xmpp:delay' stamp='2099-01-01T00:00:00Z'/></message>",
                                kJid)));
  rooms_.disconnected();
  EXPECT_NE(rooms_.joinPresence(kRoom).find("since='2027-01-15T07:45:00.000Z'"), std::string::npos)
      << rooms_.joinPresence(kRoom);
}

// A lookup nobody answered in time tells nothing of what was asked: the bookmarks, a
// bookmarked room and an invited room are asked for again, never taken as empty or gone.
TEST_F(XmppRoomsEntryTest, ALookupNobodyAnsweredInTimeIsAskedAgain) {
  const std::string timedOut =
      fmt::format("<iq type='error'><error type='wait'><{} xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
                  sdk::kXmppTimedOut);
  const std::string found =
      "<iq type='result'><query xmlns='http://jabber.org/protocol/disco#info'>"
      "<identity category='conference' name='山路'/></query></iq>";
  rooms_.setUser("bob");
  rooms_.connected();
  answer("urn:xmpp:bookmarks:1", timedOut);
  answer("urn:xmpp:bookmarks:1",
         fmt::format("<iq type='result'><pubsub xmlns='http://jabber.org/protocol/pubsub'><items "
                     "node='urn:xmpp:bookmarks:1'><item id='{}'><conference xmlns='urn:xmpp:bookmarks:1' "
                     "name='山路'/></item></items></pubsub></iq>",
                     kJid));
  answer("disco#info", timedOut);
  EXPECT_FALSE(in_.contains(kRoom));
  answer("disco#info", found);
  EXPECT_TRUE(in_.contains(kRoom)) << "still ours";
  EXPECT_TRUE(rooms_.message(stanza("<message from='alice@localhost/pc'><x xmlns='jabber:x:conference' "
                                    "jid='r2@conference.localhost'/></message>"),
                             /*keptOffline=*/false));
  answer("disco#info", timedOut);
  EXPECT_FALSE(in_.contains("r2"));
  answer("disco#info", found);
  EXPECT_TRUE(in_.contains("r2")) << "the invitation still honoured";
}

// A group becomes ours with a point kept at once, before the room is entered, so a kill in
// between still picks up from there: an invitation from its time (the server's stamp of one
// kept offline, which it adds after whatever the inviter wrote; one taken live, now), never
// later than the server's now, and a group made here from now until the archive names its
// newest.
TEST_F(XmppRoomsEntryTest, AGroupKeepsItsPointFromTheMomentItBecomesOurs) {
  rooms_.setUser("bob");
  rooms_.connected();
  answer("urn:xmpp:bookmarks:1", "<iq type='result'/>");
  constexpr const char* kServers = "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2027-01-15T07:00:00Z'/>";
  constexpr const char* kInviters = "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2099-01-01T00:00:00Z'/>";
  struct Case {
    const char* name;
    std::string delays;  // in the invitation
    bool offline;        // handed out from the server's offline storage
    std::int64_t time;
  };
  const Case cases[] = {
      {"live", "", false, kNow},
      {"kept offline", kServers, true, kNow - 3'600'000},
      {"the sender's own stamp", "<delay xmlns='urn:xmpp:delay' stamp='2099-01-01T00:00:00Z'/>", true, kNow},
      {"kept offline, the inviter's stamp as the server's ahead of the server's", std::string(kInviters) + kServers,
       true, kNow - 3'600'000},
      {"taken live with the inviter's stamp as the server's", kInviters, false, kNow},
      {"the inviter's stamp as the server's, taken as kept offline", kInviters, true, kNow},
      {"the server's address in capitals",
       "<delay xmlns='urn:xmpp:delay' from='LOCALHOST' stamp='2027-01-15T07:00:00Z'/>", true, kNow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string room = fmt::format("r{}", told_.size());
    EXPECT_TRUE(rooms_.message(stanza(fmt::format("<message from='alice@localhost/pc'><x xmlns='jabber:x:conference' "
                                                  "jid='{}@conference.localhost'/>{}</message>",
                                                  room, c.delays)),
                               c.offline));
    EXPECT_FALSE(in_.contains(room)) << "not entered yet";
    EXPECT_EQ(told_[room], (sdk::GroupResumePoint{"", c.time}));
  }
  in_.insert(kRoom);  // made here: in the room before it is ours
  rooms_.remember(sdk::ChatGroup{kRoom, "山路", false});
  EXPECT_EQ(told_[kRoom], (sdk::GroupResumePoint{"", kNow}));
  newestItem("N1", "2027-01-15T07:59:00Z");
  answer("<before/>", fin(true, "N1"));
  EXPECT_EQ(told_[kRoom], (sdk::GroupResumePoint{"N1", kNow - 60'000}));
}

// A page counts only from a query nobody else could name: its id is no counter, and a stanza
// that carries an invitation (which the room relays from its own address with whatever the
// inviter put in it) is never a page, even with the real id.
TEST_F(XmppRoomsEntryTest, OnlyTheArchiveCanAnswerACatchUp) {
  signIn({{kRoom, {"A1", kNow - 3'600'000}}}, /*archive=*/true);
  rooms_.entered(kRoom);
  const std::string first = queryId(lastRequest());
  EXPECT_GE(first.size(), 34u) << first;
  const std::string forged =
      "<result xmlns='urn:xmpp:mam:2' queryid='{}' id='F1'><forwarded xmlns='urn:xmpp:forward:0'>"
      "<delay xmlns='urn:xmpp:delay' stamp='2027-01-15T07:30:00Z'/><message type='groupchat' from='{}/dave' "
      "id='F1'><body>forged</body><x xmlns='http://jabber.org/protocol/muc#user'><item jid='alice@localhost'/></x>"
      "</message></forwarded></result>";
  for (const char* wrapper : {"<x xmlns='http://jabber.org/protocol/muc#user'><invite from='mallory@localhost'/></x>",
                              "<x xmlns='jabber:x:conference' jid='trip@conference.localhost'/>"}) {
    SCOPED_TRACE(wrapper);
    EXPECT_EQ(rooms_.archived(stanza(fmt::format("<message from='{}'>{}{}</message>", kJid, wrapper,
                                                 fmt::format(fmt::runtime(forged), first, kJid)))),
              nullptr);
  }
  EXPECT_EQ(rooms_.archived(stanza(
                fmt::format("<message from='{}'>{}</message>", kJid, fmt::format(fmt::runtime(forged), "cu1", kJid)))),
            nullptr);
  EXPECT_NE(pageItem("B1", "2027-01-15T07:10:00Z", kNow), 0) << "the archive's own page still counts";
  rooms_.disconnected();
  rooms_.connected();
  answer("urn:xmpp:bookmarks:1", "<iq type='result'/>");
  rooms_.joinPresence(kRoom);
  rooms_.entered(kRoom);
  EXPECT_NE(queryId(lastRequest()), first);
}

// A group is listed and kept in the bookmarks once the room has let the person in: a
// stranger's invitation to a room that turns them away leaves nothing behind, and one cut
// off on the way in is tried again on the next connection.
TEST_F(XmppRoomsEntryTest, AnInvitedGroupIsOursOnceTheRoomLetsThePersonIn) {
  rooms_.setUser("bob");
  rooms_.connected();
  answer("urn:xmpp:bookmarks:1", "<iq type='result'/>");
  const std::string found =
      "<iq type='result'><query xmlns='http://jabber.org/protocol/disco#info'>"
      "<identity category='conference' name='山路'/><feature var='urn:xmpp:mam:2'/></query></iq>";
  auto invite = [&](const std::string& room) {
    EXPECT_TRUE(rooms_.message(stanza(fmt::format("<message from='mallory@localhost/pc'><x xmlns='jabber:x:conference' "
                                                  "jid='{}@conference.localhost'/></message>",
                                                  room)),
                               /*keptOffline=*/false));
    answer("disco#info", found);
    ASSERT_TRUE(entries_.contains(room));
  };
  auto bookmarked = [&](const std::string& room) {
    return std::any_of(sent_.begin(), sent_.end(), [&](const std::string& xml) {
      return xml.find("<publish node='urn:xmpp:bookmarks:1'><item id='" + room + "@") != std::string::npos;
    });
  };
  auto listed = [&] {
    std::vector<std::string> ids;
    rooms_.fetch(
        [&](base::Result<std::vector<sdk::ChatGroup>> groups) {
          for (const auto& group : groups.value()) { ids.push_back(group.groupId); }
        },
        /*online=*/false);
    return ids;
  };
  // What a member says in a room is no invitation, whatever it carries.
  const size_t asked = requests_.size();
  EXPECT_FALSE(rooms_.message(stanza("<message type='groupchat' from='trip@conference.localhost/mallory'>"
                                     "<x xmlns='jabber:x:conference' jid='elsewhere@conference.localhost'/></message>"),
                              /*keptOffline=*/false));
  EXPECT_EQ(requests_.size(), asked);
  invite("closed");
  EXPECT_FALSE(bookmarked("closed"));
  EXPECT_TRUE(updated_.empty());
  // Invited again on the way in: the room's answer still decides.
  EXPECT_TRUE(rooms_.message(stanza("<message from='mallory@localhost/pc'><x xmlns='jabber:x:conference' "
                                    "jid='closed@conference.localhost'/></message>"),
                             /*keptOffline=*/false));
  answer("disco#info", found);
  EXPECT_FALSE(bookmarked("closed"));
  EXPECT_TRUE(updated_.empty());
  std::exchange(entries_["closed"], nullptr)(base::Error{sdk::kChatErrorServer, "the room refused"});
  EXPECT_FALSE(bookmarked("closed"));
  EXPECT_TRUE(updated_.empty());
  EXPECT_EQ(listed(), std::vector<std::string>{});

  invite("cut");
  std::exchange(entries_["cut"], nullptr)(base::Error{sdk::kChatErrorNetwork, "the connection ended"});
  EXPECT_EQ(listed(), std::vector<std::string>{});
  rooms_.disconnected();
  in_.clear();
  rooms_.connected();
  answer("urn:xmpp:bookmarks:1", "<iq type='result'/>");
  answer("disco#info", found);
  ASSERT_TRUE(entries_["cut"]) << "entered again";
  std::exchange(entries_["cut"], nullptr)(base::Ok{});
  EXPECT_TRUE(bookmarked("cut"));
  EXPECT_EQ(updated_, std::vector<std::string>{"cut"});
  EXPECT_EQ(listed(), std::vector<std::string>{"cut"});
  EXPECT_EQ(told_["cut"], (sdk::GroupResumePoint{"", kNow})) << "from the invitation on";
}

// An invitation to a room that is not there leaves nothing behind: anyone can send as many,
// naming any room. Invited again once the room is there, the group picks up from then; a
// group kept on this device goes on from where it was, whoever invited to it meanwhile.
TEST_F(XmppRoomsEntryTest, AnInvitationToNoRoomLeavesNoPointBehind) {
  rooms_.setUser("bob");
  rooms_.setResumePoints({{"kept", {"K1", kNow - 3'600'000}}});
  rooms_.connected();
  answer("urn:xmpp:bookmarks:1", "<iq type='result'/>");
  auto invite = [&](const std::string& room) {
    EXPECT_TRUE(rooms_.message(stanza(fmt::format("<message from='mallory@localhost/pc'><x xmlns='jabber:x:conference' "
                                                  "jid='{}@conference.localhost'/></message>",
                                                  room)),
                               /*keptOffline=*/false));
  };
  const std::string absent =
      "<iq type='error'><error type='cancel'><item-not-found "
      "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>";
  invite("kept");
  answer("disco#info", absent);
  rooms_.remember(sdk::ChatGroup{"kept", "山路", false});
  EXPECT_NE(rooms_.joinPresence("kept").find("since='2027-01-15T06:55:00.000Z'"), std::string::npos);

  invite("later");
  answer("disco#info", absent);
  EXPECT_FALSE(entries_.contains("later"));
  EXPECT_TRUE(told_["later"].empty()) << "the point kept at the invitation is forgotten on disk too";
  env_.fastForwardBy(3600);
  invite("later");
  EXPECT_EQ(told_["later"], (sdk::GroupResumePoint{"", kNow + 3'600'000})) << "from the invitation that counted";
}

// A new group: entered, configured, remembered and its invitees invited (never the person),
// and the caller hears once the server has answered a round trip after the invitations; a
// refused entry ends it with the room's error.
TEST_F(XmppRoomsEntryTest, ANewGroupIsEnteredConfiguredAndItsInviteesInvited) {
  rooms_.setUser("bob");
  rooms_.connected();
  answer("urn:xmpp:bookmarks:1", "<iq type='result'/>");
  std::optional<base::Result<sdk::ChatGroup>> made;
  rooms_.create({"山路", "", {"alice", "", "bob"}, "来吧", {}},
                [&](base::Result<sdk::ChatGroup> result) { made = std::move(result); });
  ASSERT_EQ(entries_.size(), 1u);
  const std::string room = entries_.begin()->first;
  EXPECT_EQ(room.rfind("g", 0), 0u) << room;
  EXPECT_TRUE(rooms_.groups().contains(room));
  sent_.clear();
  std::exchange(entries_[room], nullptr)(base::Ok{});
  auto sentWith = [&](const std::string& text) {
    return std::count_if(sent_.begin(), sent_.end(),
                         [&](const std::string& xml) { return xml.find(text) != std::string::npos; });
  };
  EXPECT_EQ(sentWith("muc#roomconfig"), 1);
  EXPECT_GE(sentWith("alice@localhost"), 1);
  EXPECT_EQ(sentWith("to='bob@localhost'"), 0) << "the person invites nobody of their own";
  EXPECT_FALSE(made) << "not before the invitations are routed";
  answer("urn:xmpp:ping", "<iq type='result' from='localhost'/>");
  ASSERT_TRUE(made && made->ok());
  EXPECT_EQ(made->value().groupId, room);
  EXPECT_EQ(made->value().subject, "山路");

  std::optional<base::Result<sdk::ChatGroup>> refused;
  rooms_.create({"河", "", {}, "", {}}, [&](base::Result<sdk::ChatGroup> result) { refused = std::move(result); });
  for (auto& [id, done] : entries_) {
    if (done) { std::exchange(done, nullptr)(base::Error{sdk::kChatErrorServer, "the room refused"}); }
  }
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok());
  EXPECT_EQ(rooms_.groups().size(), 1u) << "the refused one is not listed";
}

}  // namespace
