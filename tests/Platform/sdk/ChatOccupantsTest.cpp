// Who a member of a room is, from outside: the app a child process (this binary running a
// disabled case) against the test Prosody, the members standard clients here. A nickname is
// the member's to pick and change, the message id the member's to choose, and the text
// anyone's; the room names each occupant by an id of its own (stable per account, whatever
// the nickname) in every message and presence. Two members are two people however alike
// their words; the person's own words are the person's under any nickname the room gave;
// only the room's word ends a send; and what a stranger sends costs the app no memory it
// keeps.

#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"
#include "tests/Platform/sdk/RoomClients.hpp"
#include "tests/support/Sanitizers.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Named: the unity build puts other chat tests' helpers beside these.
namespace chat_occupants {

using sdk::test::AskedApp;
using sdk::test::configureRoom;
using sdk::test::Heard;
using sdk::test::invite;
using sdk::test::Occupants;
using sdk::test::RawXmppClient;
using sdk::test::roomAddress;
using sdk::test::roomInfo;
using sdk::test::Row;
using sdk::test::rowsOf;
using sdk::test::within;

// `text` in the room under message id `id`.
void sayAs(RawXmppClient& member, const std::string& room, const std::string& id, const std::string& text,
           const std::string& extra = {}) {
  member.send(fmt::format("<message type='groupchat' to='{}' id='{}'><body>{}</body>{}</message>", roomAddress(room),
                          id, text, extra));
}

// Who rows are by, as the figures show it: "sender/group sender ...", or "none".
std::string authorsOf(const std::vector<Row>& rows) {
  std::string as;
  for (const auto& row : rows) { as += (as.empty() ? "" : " ") + row.sender + "/" + row.groupSender; }
  return as.empty() ? "none" : as;
}

// A member that bounces each message of the person's it sees in a room that shows its
// occupants' addresses, as a broken or spiteful client may: an error under the message's id
// to the person's full address, to the bare one, and to the person's place in the room (the
// room passes that on, where the error is none it would expel the member for).
class Bouncer {
 public:
  Bouncer(RawXmppClient& member, const std::string& room, const std::string& person)
      : member_(member), room_(roomAddress(room)), person_(person + "@localhost") {
    xmpp_handler_add(member_.conn, onPresence, nullptr, "presence", nullptr, this);
    xmpp_handler_add(member_.conn, onMessage, nullptr, "message", "groupchat", this);
  }
  ~Bouncer() {
    xmpp_handler_delete(member_.conn, onPresence);
    xmpp_handler_delete(member_.conn, onMessage);
  }
  Bouncer(const Bouncer&) = delete;
  Bouncer& operator=(const Bouncer&) = delete;

  // The person's full address, once the room showed it.
  const std::string& personAddress() const { return full_; }
  size_t bounced() const { return bounced_.size(); }

 private:
  static int onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<Bouncer*>(data);
    const std::string from = xmpp_stanza_get_from(stanza) ? xmpp_stanza_get_from(stanza) : "";
    xmpp_stanza_t* x = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", "http://jabber.org/protocol/muc#user");
    xmpp_stanza_t* item = x ? xmpp_stanza_get_child_by_name(x, "item") : nullptr;
    const char* jid = item ? xmpp_stanza_get_attribute(item, "jid") : nullptr;
    if (!from.starts_with(self->room_ + "/") || !jid || xmpp_stanza_get_type(stanza)) { return 1; }
    if (std::string_view(jid).starts_with(self->person_ + "/")) {
      self->nick_ = from.substr(self->room_.size() + 1);
      self->full_ = jid;
    }
    return 1;
  }
  static int onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<Bouncer*>(data);
    const char* from = xmpp_stanza_get_from(stanza);
    const char* id = xmpp_stanza_get_id(stanza);
    if (!from || !id || self->nick_.empty() || from != self->room_ + "/" + self->nick_ ||
        !xmpp_stanza_get_child_by_name(stanza, "body")) {
      return 1;
    }
    const std::pair<std::string, const char*> errors[] = {
        {self->full_, "service-unavailable"}, {self->person_, "service-unavailable"}, {from, "not-acceptable"}};
    for (const auto& [to, condition] : errors) {
      self->member_.send(
          fmt::format("<message type='error' to='{}' id='{}'><error type='cancel'>"
                      "<{} xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>",
                      to, id, condition));
    }
    self->bounced_.insert(id);
    return 1;
  }

  RawXmppClient& member_;
  const std::string room_, person_;
  std::string nick_, full_;
  std::set<std::string> bounced_;
};

// The stored state of the person's messages `ids` in `room`: how many are delivered, failed
// and still on their way (or missing).
struct Sends {
  int delivered = 0, failed = 0, open = 0;
};

Sends sendsOf(const std::filesystem::path& store, const std::string& room, const std::string& person,
              const std::vector<std::string>& ids) {
  Sends sends;
  for (const auto& id : ids) {
    auto rows = rowsOf(store, room, id);
    auto own = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.sender == person; });
    const int state = own == rows.end() ? -1 : own->delivery;
    if (state == static_cast<int>(sdk::ChatDeliveryState::Delivered)) {
      ++sends.delivered;
    } else if (state == static_cast<int>(sdk::ChatDeliveryState::Failure)) {
      ++sends.failed;
    } else {
      ++sends.open;
    }
  }
  return sends;
}

// Pictures on a web server of a member's own on loopback.
class PictureServer {
 public:
  explicit PictureServer(std::string bytes) {
    server_.Get(".*", [bytes = std::move(bytes)](const httplib::Request&, httplib::Response& response) {
      response.set_content(bytes, "image/jpeg");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PictureServer() {
    within(30, [&] { return server_.is_running(); });  // stopped before it ran, it would never end
    server_.stop();
    thread_.join();
  }
  PictureServer(const PictureServer&) = delete;
  PictureServer& operator=(const PictureServer&) = delete;
  std::string address(const std::string& path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }
  bool listening() const { return port_ > 0; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// The test's accounts (password "pw"), the person's store and app folder; the standard
// clients it connects, served by its waits.
class ChatOccupants : public sdk::test::ChatServerTest {
 protected:
  ChatOccupants() : ChatServerTest("chatoccupants") {}
  void SetUp() override {
    ChatServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) { return; }
    person_ = account("operson");
    store_ = dir_ / "users" / person_ / "chat.sqlite";
  }
  // The person's app, its data under `dir` (another folder: another device of the person's).
  std::unique_ptr<AskedApp> startApp(const std::filesystem::path& dir = {}) {
    auto app =
        std::make_unique<AskedApp>("ChatOccupantsApp.DISABLED_Run", dir.empty() ? dir_ : dir, person_, server_->port());
    EXPECT_TRUE(app->ready());
    return app;
  }
  // A client of `user` under `resource`, connected and served.
  RawXmppClient& connect(const std::string& user, const std::string& resource) {
    clients_.push_back(std::make_unique<RawXmppClient>(user + "@localhost/" + resource, server_->port()));
    auto& client = *clients_.back();
    EXPECT_TRUE(client.waitConnected()) << user;
    return client;
  }
  bool within(double seconds, const std::function<bool()>& done) {
    return sdk::test::within(seconds, [&] {
      for (auto& client : clients_) { client->pump(); }
      return done();
    });
  }
  // A standard client's room under a new id, `owner` in it as `nick`: archived or not, and
  // showing its occupants' addresses to all (`whois` "anyone") or to no member
  // ("moderators", the default). Empty when the room is not so.
  std::string makeRoom(RawXmppClient& owner, const std::string& nick, bool archived, const char* whois) {
    const std::string room = server_->uniqueName("oroom");
    sdk::test::makeRoom(owner, room, nick, archived);
    if (!configureRoom(owner, room, {{"muc#roomconfig_whois", whois}})) { return {}; }
    const std::string info = roomInfo(owner, room);
    const bool hasArchive = info.find("urn:xmpp:mam:2") != std::string::npos;
    const bool shows = info.find("muc_nonanonymous") != std::string::npos;
    EXPECT_EQ(hasArchive, archived) << info;
    EXPECT_EQ(shows, std::string_view(whois) == "anyone") << info;
    return hasArchive == archived && shows == (std::string_view(whois) == "anyone") ? room : std::string();
  }
  // The rows the person's store keeps under `id` in `room`.
  std::vector<Row> rows(const std::string& room, const std::string& id) const { return rowsOf(store_, room, id); }
  bool kept(const std::string& room, const std::string& id) const { return !rows(room, id).empty(); }
  // A live word of `member`'s in the room, kept: what reached the app before it has been
  // taken in.
  bool settled(RawXmppClient& member, const std::string& room, const std::string& id) {
    sayAs(member, room, id, id);
    return within(30, [&] { return kept(room, id); });
  }

  std::string person_;
  std::filesystem::path store_;
  std::vector<std::unique_ptr<RawXmppClient>> clients_;
};

// The app: signs in and serves the test's questions until its input closes (see AskedApp):
//   gsay TAG ROOM ID TEXT        writes TEXT to the group ROOM as message ID: ID
//   burst TAG ROOM STEM COUNT    writes COUNT messages to the group in one go (STEM0, STEM1, ...)
//   join TAG ROOM                enters the chat room ROOM: "joined"
//   delete TAG PEER KIND ID FROM deletes FROM's message ID of conversation PEER ("group" or
//                                "room"): "deleted"
//   thumbnail TAG ROOM ID        fetches the thumbnail of the group message ID: its path
//   memory TAG                   "RSS PEAK": the resident memory in kB (freed memory given back)
//                                and the most resident since the last question
// A failure answers "failed: why".
TEST(ChatOccupantsApp, DISABLED_Run) {
  const auto child = sdk::test::askedChild();
  if (!child) { GTEST_SKIP() << "run by the ChatOccupants cases"; }
  auto answer = [child = *child](const std::string& tag, const std::string& text) { child.answer(tag, text); };
  auto failed = &sdk::test::AskedChild::failed;
  using messagesOf = std::vector<std::shared_ptr<sdk::ChatMessage>>;
  auto serve = [answer, failed](sdk::ChatClient& client, const std::string& line) {
    std::istringstream words(line);
    std::string verb, tag;
    words >> verb >> tag;
    auto groupMessage = [&](const std::string& room, const std::string& id, const std::string& text) {
      auto message = sdk::ChatMessage::create(room, sdk::ChatKind::Group, {sdk::ChatBody::textBody(text)});
      message->messageId = id;
      client.postMessage(message);
    };
    if (verb == "gsay") {
      std::string room, id, text;
      words >> room >> id >> text;
      groupMessage(room, id, text);
      answer(tag, id);
    } else if (verb == "burst") {
      std::string room, stem;
      int count = 0;
      words >> room >> stem >> count;
      for (int i = 0; i < count; ++i) { groupMessage(room, stem + std::to_string(i), stem + std::to_string(i)); }
      answer(tag, "posted");
    } else if (verb == "join") {
      std::string room;
      words >> room;
      client.joinChatRoom(room, [=](const sdk::ChatRoom&, const base::Status& status) {
        answer(tag, status.ok() ? "joined" : failed(status.error()));
      });
    } else if (verb == "delete") {
      std::string peer, kind, id, from;
      words >> peer >> kind >> id >> from;
      auto conversation = client.openConversation(peer, kind == "room" ? sdk::ChatKind::ChatRoom : sdk::ChatKind::Group,
                                                  /*create=*/false);
      std::string occupant;  // as the chat screen deletes it: the message it shows
      for (const auto& m : conversation ? conversation->loadMessages(1000, 0) : messagesOf{}) {
        if (m->messageId == id && m->from == from) { occupant = m->occupantId; }
      }
      answer(tag, conversation && conversation->deleteMessage(id, from, occupant) ? "deleted" : "failed: not deleted");
    } else if (verb == "thumbnail") {
      std::string room, id;
      words >> room >> id;
      auto conversation = client.openConversation(room, sdk::ChatKind::Group, /*create=*/false);
      std::vector<std::shared_ptr<sdk::ChatMessage>> messages;
      if (conversation) { messages = conversation->loadMessages(1000, 0); }
      std::shared_ptr<sdk::ChatMessage> message;
      for (const auto& m : messages) {
        if (m->messageId == id) { message = m; }
      }
      if (!message) { return answer(tag, "failed: no such message"); }
      client.fetchThumbnail(message, [=](const base::Result<std::shared_ptr<sdk::ChatMessage>>& result) {
        answer(tag, result.ok() ? result.value()->bodies.at(0).thumbnailPath : failed(result.error()));
      });
    } else if (verb == "memory") {
      // Freed memory goes back first: what stays resident is what the app keeps.
      malloc_trim(0);
      std::ifstream status("/proc/self/status");
      long rss = -1, peak = -1;
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) { rss = std::atol(line.c_str() + 6); }
        if (line.starts_with("VmHWM:")) { peak = std::atol(line.c_str() + 6); }
      }
      // The peak counts from here on: what was kept for a while and let go shows too.
      const bool reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
      answer(tag, rss < 0 || peak < 0 || !reset ? "failed: no VmRSS" : fmt::format("{} {}", rss, peak));
    } else {
      answer(tag, "failed: unknown " + verb);
    }
  };
  sdk::test::serveChildApp(sdk::test::childClient(child->dir), child->user, serve);
}

// In rooms that hide who their occupants are (every live message comes from the room's
// address of its sender), archived and not: member A says "ok" as message 7, then member B
// says "ok" as message 7. They are two people: the app keeps both.
TEST_F(ChatOccupants, TwoMembersSameIdAndTextAreBothKept) {
  const std::string ann = account("oann");
  const std::string bob = account("obob");
  auto& a = connect(ann, "phone");
  auto& b = connect(bob, "phone");
  Occupants seen(a);
  auto app = startApp();
  std::string figures;
  for (const bool archived : {true, false}) {
    SCOPED_TRACE(archived ? "archived" : "without archive");
    const std::string room = makeRoom(a, "ann", archived, "moderators");
    ASSERT_FALSE(room.empty());
    invite(a, person_, room);
    sdk::test::enter(b, room, "bob");
    ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_) && seen.in(room).contains("bob"); }));
    sayAs(a, room, "7", "ok");
    ASSERT_TRUE(within(30, [&] { return kept(room, "7"); }));
    sayAs(b, room, "7", "ok");
    ASSERT_TRUE(settled(b, room, "after"));
    const auto both = rows(room, "7");
    EXPECT_EQ(both.size(), 2u) << "kept as " << authorsOf(both);
    figures +=
        fmt::format("; {}: {} of 2 kept ({})", archived ? "archived" : "without archive", both.size(), authorsOf(both));
  }
  std::printf("two members' \"ok\" as message 7%s\n", figures.c_str());
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

// How the app is in a room: a group it was invited to, or a chat room it entered itself.
struct Entry {
  const char* name;
  bool chatRoom;
};

void PrintTo(const Entry& entry, std::ostream* out) {
  *out << entry.name;
}

class ChatOccupantsEntry : public ChatOccupants, public testing::WithParamInterface<Entry> {};

// In a room that hides who its occupants are, the person deletes A's message 9; then B says
// "hello" as message 9: B's is kept.
TEST_P(ChatOccupantsEntry, ADeletedMessageOfOneMemberSuppressesNoOthers) {
  const std::string ann = account("oann");
  const std::string bob = account("obob");
  auto& a = connect(ann, "phone");
  auto& b = connect(bob, "phone");
  Occupants seen(a);
  auto app = startApp();
  const std::string room = makeRoom(a, "ann", /*archived=*/true, "moderators");
  ASSERT_FALSE(room.empty());
  if (GetParam().chatRoom) {
    ASSERT_EQ(app->ask("join", room), "joined");
  } else {
    invite(a, person_, room);
  }
  sdk::test::enter(b, room, "bob");
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_) && seen.in(room).contains("bob"); }));
  sayAs(a, room, "9", "bye");
  ASSERT_TRUE(within(30, [&] { return kept(room, "9"); }));
  const std::string annAs = rows(room, "9").front().sender;
  ASSERT_EQ(app->ask("delete", fmt::format("{} {} 9 {}", room, GetParam().chatRoom ? "room" : "group", annAs)),
            "deleted");
  ASSERT_TRUE(within(30, [&] { return rows(room, "9").empty(); }));

  sayAs(b, room, "9", "hello");
  ASSERT_TRUE(settled(b, room, "after"));
  const auto left = rows(room, "9");
  std::printf("%s: A's message 9 deleted, B's \"hello\" as 9 kept %zu times (%s)\n", GetParam().name, left.size(),
              authorsOf(left).c_str());
  std::fflush(stdout);
  ASSERT_EQ(left.size(), 1u) << "B's message is gone with A's";
  EXPECT_NE(left.front().bodies.find("hello"), std::string::npos) << left.front().bodies;
  EXPECT_NE(left.front().sender, annAs);
  EXPECT_EQ(app->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ChatOccupantsEntry, testing::Values(Entry{"Group", false}, Entry{"ChatRoom", true}),
                         [](const testing::TestParamInfo<Entry>& info) { return std::string(info.param.name); });

// In a room without archive that shows who its occupants are, a member sends a picture (a
// link, as a standard client shares one) and a text; the person opens the picture (its
// stored body now names the file here). Killed and started again, the room's history brings
// both again: each is kept once, the member's.
TEST_F(ChatOccupants, APictureOpenedInARoomWithoutArchiveIsKeptOnceAfterARelaunch) {
  const std::string member = account("omember");
  PictureServer pictures("the car at the gate");
  ASSERT_TRUE(pictures.listening());
  auto& own = connect(member, "phone");
  Occupants seen(own);
  auto app = startApp();
  const std::string room = makeRoom(own, "bee", /*archived=*/false, "anyone");
  ASSERT_FALSE(room.empty());
  invite(own, person_, room);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }));
  const std::string url = pictures.address("/car.jpg");
  sayAs(own, room, "pic-1", url, fmt::format("<x xmlns='jabber:x:oob'><url>{}</url></x>", url));
  sayAs(own, room, "text-1", "text");
  ASSERT_TRUE(within(30, [&] { return kept(room, "pic-1") && kept(room, "text-1"); }));
  const std::string before = rows(room, "pic-1").front().bodies;
  const auto path = app->ask("thumbnail", room + " pic-1").value_or("failed: no answer");
  ASSERT_FALSE(path.starts_with("failed")) << path;
  ASSERT_TRUE(within(30, [&] { return rows(room, "pic-1").front().bodies != before; })) << "the body is as it came";
  const int entries = seen.entries(room, person_);
  app->kill();

  app = startApp();
  ASSERT_TRUE(within(30, [&] { return seen.entries(room, person_) > entries; })) << "the app is not in the room again";
  ASSERT_TRUE(settled(own, room, "after"));
  const auto picture = rows(room, "pic-1");
  const auto text = rows(room, "text-1");
  std::printf("after a relaunch, the opened picture kept %zu times (%s), the text beside it %zu times\n",
              picture.size(), authorsOf(picture).c_str(), text.size());
  std::fflush(stdout);
  EXPECT_EQ(picture.size(), 1u) << authorsOf(picture);
  EXPECT_EQ(text.size(), 1u) << authorsOf(text);
  for (const auto& row : picture) { EXPECT_EQ(row.sender, member); }
  EXPECT_EQ(app->quit(), 0);
}

// Where the room keeps what the person said: its history (no archive; it shows who its
// occupants are) or its archive (it hides them).
struct Keeping {
  const char* name;
  bool archived;
  const char* whois;
};

void PrintTo(const Keeping& keeping, std::ostream* out) {
  *out << keeping.name;
}

class ChatOccupantsKeeping : public ChatOccupants, public testing::WithParamInterface<Keeping> {};

// Another account holds the person's nickname in the room, so the app is in under another
// (a new one at each entry). The person says something; killed and started again, the app
// gets it back from the room: kept once, as the person's.
TEST_P(ChatOccupantsKeeping, OwnWordsUnderAnEarlierNicknameAreKeptOnceAsThePersons) {
  const std::string owner = account("oowner");
  const std::string other = account("oother");
  auto& own = connect(owner, "phone");
  auto& squatter = connect(other, "phone");
  Occupants seen(own);
  Heard heard(own);
  const std::string room = makeRoom(own, "owner", GetParam().archived, GetParam().whois);
  ASSERT_FALSE(room.empty());
  sdk::test::enter(squatter, room, person_);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }));
  auto app = startApp();
  invite(own, person_, room);
  // In under a name of its own.
  ASSERT_TRUE(within(30, [&] { return seen.in(room).size() > 2; })) << "the app is not in the room";
  ASSERT_TRUE(settled(own, room, "before"));
  ASSERT_EQ(app->ask("gsay", room + " mine-1 mine"), "mine-1");
  ASSERT_TRUE(within(30, [&] { return heard.contains("mine-1") && kept(room, "mine-1"); }));
  const int entries = static_cast<int>(seen.in(room).size());
  app->kill();
  ASSERT_TRUE(within(30, [&] { return static_cast<int>(seen.in(room).size()) < entries; }));

  app = startApp();
  ASSERT_TRUE(within(30, [&] { return static_cast<int>(seen.in(room).size()) == entries; }))
      << "the app is not in the room again";
  ASSERT_TRUE(settled(own, room, "after"));
  const auto mine = rows(room, "mine-1");
  std::printf("%s: the person's own words under an earlier nickname kept %zu times (%s)\n", GetParam().name,
              mine.size(), authorsOf(mine).c_str());
  std::fflush(stdout);
  EXPECT_EQ(mine.size(), 1u) << authorsOf(mine);
  for (const auto& row : mine) {
    EXPECT_EQ(row.sender, person_);
    EXPECT_EQ(row.groupSender, person_);
  }
  EXPECT_EQ(app->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ChatOccupantsKeeping,
                         testing::Values(Keeping{"HistoryShowingAddresses", false, "anyone"},
                                         Keeping{"ArchiveHidingAddresses", true, "moderators"}),
                         [](const testing::TestParamInfo<Keeping>& info) { return std::string(info.param.name); });

// The person writes bursts of messages in a room; a member bounces each with an error under
// its id, sent to the person. Only the room's word ends a send: every one is delivered.
TEST_F(ChatOccupants, AMembersErrorBouncesLeaveEveryMessageOfABurstSent) {
  constexpr int kBursts = 5;  // a burst may go by without a bounce coming first
  constexpr int kPerBurst = 60;
  const std::string member = account("omember");
  auto& own = connect(member, "phone");
  Occupants seen(own);
  auto app = startApp();
  const std::string room = makeRoom(own, "bee", /*archived=*/true, "anyone");
  ASSERT_FALSE(room.empty());
  Bouncer bouncer(own, room, person_);
  invite(own, person_, room);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_) && !bouncer.personAddress().empty(); }));

  std::string figures;
  int failed = 0;
  std::vector<std::string> ids;
  for (int burst = 0; burst < kBursts; ++burst) {
    const std::string stem = fmt::format("b{}x", burst);
    ASSERT_EQ(app->ask("burst", fmt::format("{} {} {}", room, stem, kPerBurst)), "posted");
    for (int i = 0; i < kPerBurst; ++i) { ids.push_back(stem + std::to_string(i)); }
    EXPECT_TRUE(within(60, [&] { return bouncer.bounced() >= ids.size(); }));
    // The errors reached the app before a word said after them.
    ASSERT_TRUE(own.roundTrip(/*pumps=*/4000));
    ASSERT_TRUE(settled(own, room, fmt::format("after{}", burst)));
    EXPECT_TRUE(within(60, [&] { return sendsOf(store_, room, person_, ids).open == 0; }));
    const Sends sends = sendsOf(store_, room, person_, ids);
    figures += fmt::format("; burst {}: {} failed of {}", burst + 1, sends.failed - failed, kPerBurst);
    failed = sends.failed;
  }
  const Sends sends = sendsOf(store_, room, person_, ids);
  std::printf("a member bouncing the person's messages (%zu bounced)%s\n", bouncer.bounced(), figures.c_str());
  std::fflush(stdout);
  EXPECT_EQ(sends.failed, 0);
  EXPECT_EQ(sends.delivered, kBursts * kPerBurst);
  EXPECT_EQ(app->quit(), 0);
}

// An account with no tie to the person sends invitations, each naming another room whose
// address is far too long to be one (near the server's stanza limit): what the app keeps in
// memory, now or for a while, does not grow with them.
TEST_F(ChatOccupants, AStrangersLongInvitationsLeaveMemoryFlat) {
  if (base::test::kSanitizedAllocator) { GTEST_SKIP() << "the sanitizer's allocator keeps freed memory resident"; }
  const int count = sdk::test::envNumber("VRQ_OCCUPANTS_INVITATIONS", 200);
  constexpr size_t kAddress = 240 * 1024;
  constexpr int kWarmUp = 10;
  // What handling one such stanza takes at a time, and then some.
  constexpr long kMarginKb = 16 * 1024;
  const std::string stranger = account("ostranger");
  auto& client = connect(stranger, "phone");
  auto app = startApp();
  int sent = 0;
  // `n` more invitations: whether the app has taken them in (a word after them is kept).
  auto inviteMany = [&](int n) {
    for (int i = 0; i < n; ++i, ++sent) {
      std::string name = fmt::format("r{}x", sent);
      name.resize(kAddress, 'a');
      client.send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", person_,
                              roomAddress(name)));
      while (xmpp_conn_send_queue_len(client.conn) > 2) { client.pump(); }
    }
    const std::string mark = fmt::format("mark{}", sent);
    client.send(
        fmt::format("<message to='{}@localhost' type='chat' id='{}'><body>{}</body></message>", person_, mark, mark));
    return within(180, [&] { return kept(stranger, mark); });
  };
  // Resident now and at most since the last question, in kB.
  auto memory = [&] {
    std::pair<long, long> kb{0, 0};
    std::istringstream(app->ask("memory").value_or("")) >> kb.first >> kb.second;
    return kb;
  };
  // What the first ones cost (buffers grown once) is no growth.
  ASSERT_TRUE(inviteMany(kWarmUp));
  const long before = memory().first;
  ASSERT_GT(before, 0);
  ASSERT_TRUE(inviteMany(count));
  const auto [after, peak] = memory();
  std::printf(
      "%d invitations of a stranger's naming %zu KB addresses: resident memory %ld MB, then %ld MB (+%ld MB), at "
      "most %ld MB (+%ld MB)\n",
      count, kAddress / 1024, before / 1024, after / 1024, (after - before) / 1024, peak / 1024,
      (peak - before) / 1024);
  std::fflush(stdout);
  EXPECT_LT(after - before, kMarginKb);
  EXPECT_LT(peak - before, kMarginKb);
  EXPECT_EQ(app->quit(), 0);
}

// How many of `rows` say `text`.
size_t saying(const std::vector<Row>& rows, const std::string& text) {
  return static_cast<size_t>(std::count_if(rows.begin(), rows.end(),
                                           [&](const Row& row) { return row.bodies.find(text) != std::string::npos; }));
}

// Whether each of `rows` is the person's own, sent.
bool allThePersons(const std::vector<Row>& rows, const std::string& person) {
  return std::all_of(rows.begin(), rows.end(), [&](const Row& row) {
    return row.sender == person && row.groupSender == person &&
           row.delivery == static_cast<int>(sdk::ChatDeliveryState::Delivered);
  });
}

// The person says something in a group on one device; the same account signs in on a new
// device (another app folder), which enters the group for the first time: the room's
// history brings the person's words with everyone else's, each once, as the person's. The
// first device says more while the new one is closed; opened again, the new one gets it
// from the room (its archive, or its history), once, as the person's; its own echo stays
// one row.
TEST_P(ChatOccupantsKeeping, ANewDeviceKeepsThePersonsEarlierWordsOnceAsThePersons) {
  const std::string owner = account("oowner");
  auto& own = connect(owner, "phone");
  Occupants seen(own);
  Heard heard(own);
  const std::string room = makeRoom(own, "owner", GetParam().archived, GetParam().whois);
  ASSERT_FALSE(room.empty());
  auto app = startApp();
  invite(own, person_, room);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }));
  ASSERT_TRUE(settled(own, room, "theirs-1"));
  ASSERT_EQ(app->ask("gsay", room + " mine-1 mine"), "mine-1");
  ASSERT_TRUE(within(30, [&] { return heard.contains("mine-1") && kept(room, "mine-1"); }));
  EXPECT_EQ(app->quit(), 0);
  ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }));

  const std::filesystem::path device = dir_ / "new-device";
  const auto newStore = device / "users" / person_ / "chat.sqlite";
  auto rowsThere = [&](const std::string& id) { return rowsOf(newStore, room, id); };
  auto reached = [&](const std::string& id) {
    sayAs(own, room, id, id);
    return within(30, [&] { return !rowsThere(id).empty(); });
  };
  auto second = startApp(device);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); })) << "the new device is not in the group";
  ASSERT_TRUE(reached("after-1"));
  const auto first = rowsThere("mine-1");
  EXPECT_EQ(rowsThere("theirs-1").size(), 1u);
  EXPECT_EQ(second->quit(), 0);
  ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }));

  app = startApp();
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }));
  ASSERT_EQ(app->ask("gsay", room + " mine-2 more"), "mine-2");
  ASSERT_TRUE(within(30, [&] { return heard.contains("mine-2") && kept(room, "mine-2"); }));
  EXPECT_EQ(app->quit(), 0);
  ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }));
  second = startApp(device);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }));
  ASSERT_TRUE(reached("after-2"));
  ASSERT_EQ(second->ask("gsay", room + " mine-3 here"), "mine-3");
  ASSERT_TRUE(within(30, [&] { return heard.contains("mine-3"); }));
  ASSERT_TRUE(reached("after-3"));
  const auto later = rowsThere("mine-2");
  const auto echo = rowsThere("mine-3");
  std::printf(
      "%s: a new device keeps the person's earlier words %zu times (%s); said on the other device meanwhile, %zu "
      "times (%s); its own echo %zu rows\n",
      GetParam().name, first.size(), authorsOf(first).c_str(), later.size(), authorsOf(later).c_str(), echo.size());
  std::fflush(stdout);
  EXPECT_EQ(first.size(), 1u);
  EXPECT_EQ(later.size(), 1u);
  EXPECT_EQ(echo.size(), 1u);
  EXPECT_TRUE(allThePersons(first, person_)) << authorsOf(first);
  EXPECT_TRUE(allThePersons(later, person_)) << authorsOf(later);
  EXPECT_EQ(rowsThere("mine-1").size(), 1u) << "the history brought it again";
  EXPECT_EQ(second->quit(), 0);
}

// The person's account in a room from another client (a standard one, under a nickname of
// its own) beside the app: its words are the person's, kept once.
TEST_F(ChatOccupants, ThePersonsWordsFromAnotherClientAreKeptOnce) {
  const std::string owner = account("oowner");
  auto& own = connect(owner, "phone");
  Occupants seen(own);
  const std::string room = makeRoom(own, "owner", /*archived=*/true, "moderators");
  ASSERT_FALSE(room.empty());
  auto app = startApp();
  invite(own, person_, room);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }));
  auto& phone = connect(person_, "phone");
  sdk::test::enter(phone, room, "ophone");
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains("ophone"); }));
  sayAs(phone, room, "elsewhere-1", "elsewhere");
  ASSERT_TRUE(phone.roundTrip());  // the room has it before the word after it
  ASSERT_TRUE(settled(own, room, "after"));
  const auto elsewhere = rows(room, "elsewhere-1");
  std::printf("the person's words from another client kept %zu times (%s)\n", elsewhere.size(),
              authorsOf(elsewhere).c_str());
  std::fflush(stdout);
  EXPECT_EQ(elsewhere.size(), 1u);
  EXPECT_TRUE(allThePersons(elsewhere, person_)) << authorsOf(elsewhere);
  EXPECT_EQ(app->quit(), 0);
}

// In rooms that hide who their occupants are, archived and not: B says EX_B as message 5 and
// takes another nickname; C comes in under the one B had and says EX_C as 5. Two occupants,
// two messages, live and after a relaunch.
TEST_F(ChatOccupants, TwoOccupantsOfOneNicknameWithOneIdAreBothKept) {
  const std::string ann = account("oann");
  const std::string bob = account("obob");
  const std::string cid = account("ocid");
  auto& a = connect(ann, "phone");
  auto& b = connect(bob, "phone");
  auto& c = connect(cid, "phone");
  Occupants seen(a);
  auto app = startApp();
  std::vector<std::string> rooms;
  for (const bool archived : {true, false}) {
    const std::string room = makeRoom(a, "ann", archived, "moderators");
    ASSERT_FALSE(room.empty());
    invite(a, person_, room);
    sdk::test::enter(b, room, "bee");
    ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_) && seen.in(room).contains("bee"); }));
    sayAs(b, room, "5", "EX_B");
    ASSERT_TRUE(within(30, [&] { return kept(room, "5"); }));
    b.send(fmt::format("<presence to='{}/buzz'/>", roomAddress(room)));
    ASSERT_TRUE(within(30, [&] { return seen.in(room).contains("buzz") && !seen.in(room).contains("bee"); }));
    sdk::test::enter(c, room, "bee");
    ASSERT_TRUE(within(30, [&] { return seen.in(room).contains("bee"); }));
    sayAs(c, room, "5", "EX_C");
    ASSERT_TRUE(c.roundTrip());  // the room has it before the word after it
    ASSERT_TRUE(settled(a, room, "after"));
    rooms.push_back(room);
  }
  std::string figures;
  auto count = [&](const char* when) {
    for (size_t i = 0; i < rooms.size(); ++i) {
      const auto five = rows(rooms[i], "5");
      figures += fmt::format("; {}, {}: EX_B {} times, EX_C {} times", i == 0 ? "archived" : "without archive", when,
                             saying(five, "EX_B"), saying(five, "EX_C"));
      EXPECT_EQ(saying(five, "EX_B"), 1u) << when << " " << authorsOf(five);
      EXPECT_EQ(saying(five, "EX_C"), 1u) << when << " " << authorsOf(five);
    }
  };
  count("live");
  std::map<std::string, int> entries;
  for (const auto& room : rooms) { entries[room] = seen.entries(room, person_); }
  app->kill();
  app = startApp();
  for (const auto& room : rooms) {
    ASSERT_TRUE(within(30, [&] { return seen.entries(room, person_) > entries[room]; })) << "not in again";
    ASSERT_TRUE(settled(a, room, "after-relaunch"));
  }
  count("after a relaunch");
  std::printf("two occupants under one nickname, each saying 5%s\n", figures.c_str());
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

// In a room that shows who its occupants are and keeps no archive, C speaks (kept as C's
// account); while the app is closed C speaks again and leaves. Opened again, the room's
// history brings C's words under the room address with C's occupant id: C's account's.
TEST_F(ChatOccupants, AMemberWhoLeftKeepsItsAccountsName) {
  const std::string owner = account("oowner");
  const std::string cee = account("ocee");
  auto& own = connect(owner, "phone");
  auto& c = connect(cee, "phone");
  Occupants seen(own);
  const std::string room = makeRoom(own, "owner", /*archived=*/false, "anyone");
  ASSERT_FALSE(room.empty());
  auto app = startApp();
  invite(own, person_, room);
  sdk::test::enter(c, room, "cee");
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_) && seen.in(room).contains("cee"); }));
  ASSERT_TRUE(settled(c, room, "c-1"));
  ASSERT_EQ(rows(room, "c-1").front().sender, cee);
  EXPECT_EQ(app->quit(), 0);
  ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }));
  sayAs(c, room, "c-2", "while away");
  c.send(fmt::format("<presence to='{}/cee' type='unavailable'/>", roomAddress(room)));
  ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains("cee"); }));

  app = startApp();
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }));
  ASSERT_TRUE(settled(own, room, "after"));
  const auto away = rows(room, "c-2");
  std::printf("a member who left: what it said while the app was closed kept as %s\n", authorsOf(away).c_str());
  std::fflush(stdout);
  ASSERT_EQ(away.size(), 1u) << authorsOf(away);
  EXPECT_EQ(away.front().sender, cee);
  EXPECT_EQ(away.front().groupSender, cee);
  EXPECT_EQ(rows(room, "c-1").size(), 1u);
  EXPECT_EQ(app->quit(), 0);
}

// The store as the app kept it before occupant ids (the file's version 4): each message row
// and deletion without its occupant. Rewrites `store` (the app closed) so.
bool keptBeforeOccupantIds(const std::filesystem::path& store) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open(store.c_str(), &db) == SQLITE_OK;
  const char* version4 = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE messagesVersion4(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, peer TEXT NOT NULL, kind INTEGER NOT NULL,
  sender TEXT NOT NULL, receiver TEXT NOT NULL, ts INTEGER NOT NULL, delivery INTEGER NOT NULL, isRead INTEGER NOT NULL,
  readAcked INTEGER NOT NULL, deliveryAcked INTEGER NOT NULL, groupSender TEXT NOT NULL, encrypted INTEGER NOT NULL,
  bodies TEXT NOT NULL, ext TEXT, UNIQUE(id, sender, peer));
INSERT INTO messagesVersion4 SELECT seq, id, peer, kind, sender, receiver, ts, delivery, isRead, readAcked,
  deliveryAcked, groupSender, encrypted, bodies, ext FROM messages;
DROP TABLE messages;
ALTER TABLE messagesVersion4 RENAME TO messages;
CREATE INDEX messagesByTime ON messages(peer, ts, seq);
CREATE INDEX messagesUnreadOnly ON messages(peer) WHERE isRead = 0;
CREATE TABLE deletedVersion4(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  PRIMARY KEY(id, sender, peer)) WITHOUT ROWID;
INSERT OR IGNORE INTO deletedVersion4 SELECT id, sender, peer FROM deleted;
DROP TABLE deleted;
ALTER TABLE deletedVersion4 RENAME TO deleted;
DROP TABLE IF EXISTS occupants;
PRAGMA user_version=4;
COMMIT;
)sql";
  done = done && sqlite3_exec(db, version4, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

// The store as version 5 kept it after it had brought a file of version 4 to its own: each
// message row and deletion without its occupant, under the account where the room showed it,
// and no account known for an occupant id. Rewrites `store` (the app closed) so.
bool keptByVersion5FromVersion4(const std::filesystem::path& store) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open(store.c_str(), &db) == SQLITE_OK;
  const char* version5 = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE messagesVersion5(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, peer TEXT NOT NULL, kind INTEGER NOT NULL,
  sender TEXT NOT NULL, receiver TEXT NOT NULL, ts INTEGER NOT NULL, delivery INTEGER NOT NULL, isRead INTEGER NOT NULL,
  readAcked INTEGER NOT NULL, deliveryAcked INTEGER NOT NULL, groupSender TEXT NOT NULL, encrypted INTEGER NOT NULL,
  bodies TEXT NOT NULL, ext TEXT, occupant TEXT NOT NULL DEFAULT '', UNIQUE(id, sender, peer));
INSERT OR IGNORE INTO messagesVersion5 SELECT seq, id, peer, kind, sender, receiver, ts, delivery, isRead, readAcked,
  deliveryAcked, groupSender, encrypted, bodies, ext, '' FROM messages;
DROP TABLE messages;
ALTER TABLE messagesVersion5 RENAME TO messages;
CREATE INDEX messagesByTime ON messages(peer, ts, seq);
CREATE INDEX messagesUnreadOnly ON messages(peer) WHERE isRead = 0;
CREATE TABLE deletedVersion5(id TEXT NOT NULL, sender TEXT NOT NULL, peer TEXT NOT NULL,
  occupant TEXT NOT NULL DEFAULT '', PRIMARY KEY(id, sender, peer, occupant)) WITHOUT ROWID;
INSERT OR IGNORE INTO deletedVersion5 SELECT id, sender, peer, '' FROM deleted;
DROP TABLE deleted;
ALTER TABLE deletedVersion5 RENAME TO deleted;
DROP TABLE IF EXISTS occupants;
DROP TABLE IF EXISTS earlierOccupants;
DROP TABLE IF EXISTS uncounted;
PRAGMA user_version=5;
COMMIT;
)sql";
  done = done && sqlite3_exec(db, version5, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

// A file of version 4 or 5 before the upgrade.
struct Before {
  const char* name;
  bool (*rewrite)(const std::filesystem::path&);
};

void PrintTo(const Before& before, std::ostream* out) {
  *out << before.name;
}

class ChatOccupantsCollision : public ChatOccupants, public testing::WithParamInterface<Before> {};

// Simple clients count their ids 1, 2, 3. A member X says 1, 2 and 3 in two rooms that show
// addresses and keep no archive, and the person's store keeps them under X's account; then
// the second room hides addresses from then on. The store is made one of before occupant ids,
// and while the app is away a member N the app never saw says its first words, 1 and 2, in
// both rooms and leaves. Upgraded, the app enters again: the history brings X's words (under
// X's account where the room shows it, X being there; under X's room address where it hides
// it) and N's; N comes back and says 3. Each word of each member is kept once, also after
// another relaunch.
TEST_P(ChatOccupantsCollision, AMembersWordsUnderAnOlderMembersIdsAreKeptAfterAnUpgrade) {
  const std::string owner = account("oowner");
  const std::string ex = account("oex");
  const std::string en = account("oen");
  auto& own = connect(owner, "phone");
  auto& x = connect(ex, "phone");
  auto& n = connect(en, "phone");
  Occupants seen(own);
  const char* kinds[] = {"showing addresses", "hiding addresses"};
  auto app = startApp();
  std::vector<std::string> rooms;
  for (const char* kind : kinds) {
    rooms.push_back(makeRoom(own, "owner", /*archived=*/false, "anyone"));
    ASSERT_FALSE(rooms.back().empty()) << kind;
    const auto& room = rooms.back();
    invite(own, person_, room);
    sdk::test::enter(x, room, "ex");
    ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_) && seen.in(room).contains("ex"); }));
    for (int i = 1; i <= 3; ++i) { sayAs(x, room, std::to_string(i), fmt::format("x-{}", i)); }
    ASSERT_TRUE(within(30, [&] { return kept(room, "3"); }));
    ASSERT_EQ(rows(room, "1").front().sender, ex);
  }
  ASSERT_TRUE(configureRoom(own, rooms[1], {{"muc#roomconfig_whois", "moderators"}}));
  std::map<std::string, int> entries;
  for (const auto& room : rooms) { entries[room] = seen.entries(room, person_); }
  EXPECT_EQ(app->quit(), 0);
  for (const auto& room : rooms) {
    ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }));
  }
  ASSERT_TRUE(GetParam().rewrite(store_));
  for (const auto& room : rooms) {
    sdk::test::enter(n, room, "en");
    ASSERT_TRUE(within(30, [&] { return seen.in(room).contains("en"); }));
    sayAs(n, room, "1", "n-1");
    sayAs(n, room, "2", "n-2");
    n.send(fmt::format("<presence to='{}/en' type='unavailable'/>", roomAddress(room)));
    ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains("en"); }));
  }

  std::string figures;
  auto relaunch = [&](const char* when, bool nSpeaks) {
    app = startApp();
    for (size_t r = 0; r < rooms.size(); ++r) {
      const auto& room = rooms[r];
      ASSERT_TRUE(within(30, [&] { return seen.entries(room, person_) > entries[room]; })) << "not in again";
      entries[room] = seen.entries(room, person_);
      if (nSpeaks) {
        sdk::test::enter(n, room, "en");
        ASSERT_TRUE(within(30, [&] { return seen.in(room).contains("en"); }));
        sayAs(n, room, "3", "n-3");
        ASSERT_TRUE(settled(n, room, fmt::format("en-after-{}", entries[room])));  // behind N's 3
      }
      ASSERT_TRUE(settled(own, room, fmt::format("after-{}", entries[room])));
      int xs = 0, ns = 0;
      for (int i = 1; i <= 3; ++i) {
        for (const auto& row : rows(room, std::to_string(i))) {
          const bool byX = row.bodies.find("x-") != std::string::npos;
          (byX ? xs : ns) += 1;
          EXPECT_EQ(row.sender == ex, byX) << kinds[r] << ", " << when << ": " << row.sender << " " << row.bodies;
        }
      }
      figures += fmt::format("; {}, {}: X's 3 words in {} rows, N's 3 in {}", kinds[r], when, xs, ns);
      EXPECT_EQ(xs, 3) << kinds[r] << ", " << when;
      EXPECT_EQ(ns, 3) << kinds[r] << ", " << when << ": " << authorsOf(rows(room, "1")) << " | "
                       << authorsOf(rows(room, "2")) << " | " << authorsOf(rows(room, "3"));
    }
  };
  relaunch("upgraded", /*nSpeaks=*/true);
  app->kill();
  for (const auto& room : rooms) {
    ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }));
  }
  relaunch("after a kill", /*nSpeaks=*/false);
  std::printf("%s%s\n", GetParam().name, figures.c_str());
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ChatOccupantsCollision,
                         testing::Values(Before{"Version4", keptBeforeOccupantIds},
                                         Before{"Version5", keptByVersion5FromVersion4}),
                         [](const testing::TestParamInfo<Before>& info) { return std::string(info.param.name); });

// Where the rooms in the upgrade case keep what was said, and whom they show.
struct Upgrade {
  const char* name;
  bool killed;  // the app before the upgrade was killed, not quit
};

void PrintTo(const Upgrade& upgrade, std::ostream* out) {
  *out << upgrade.name;
}

class ChatOccupantsUpgrade : public ChatOccupants, public testing::WithParamInterface<Upgrade> {};

// A member C says five messages in three rooms (no archive showing addresses; an archive
// showing them; no archive hiding them) and leaves; the person deleted the third. The app
// ends (quit or killed) and its store is as one kept before occupant ids. Upgraded, the app
// enters the rooms again and the history brings C's messages under the room address with
// C's occupant id: each is kept once, and the deleted one stays deleted, also after the
// upgraded app is quit and killed in turn.
TEST_P(ChatOccupantsUpgrade, AStoreOfBeforeOccupantIdsKeepsEveryMessageOnceAndEveryDeletion) {
  const std::string owner = account("oowner");
  const std::string cee = account("ocee");
  auto& own = connect(owner, "phone");
  auto& c = connect(cee, "phone");
  Occupants seen(own);
  struct Kind {
    const char* name;
    bool archived;
    const char* whois;
  };
  const Kind kinds[] = {{"without archive, showing addresses", false, "anyone"},
                        {"archived, showing addresses", true, "anyone"},
                        {"without archive, hiding addresses", false, "moderators"}};
  auto app = startApp();
  std::vector<std::string> rooms;
  for (const auto& kind : kinds) {
    rooms.push_back(makeRoom(own, "owner", kind.archived, kind.whois));
    ASSERT_FALSE(rooms.back().empty()) << kind.name;
  }
  for (const auto& room : rooms) {
    invite(own, person_, room);
    sdk::test::enter(c, room, "cee");
    ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_) && seen.in(room).contains("cee"); }));
    for (int i = 1; i <= 5; ++i) { sayAs(c, room, fmt::format("u-{}", i), fmt::format("said-{}", i)); }
    ASSERT_TRUE(within(30, [&] { return kept(room, "u-5"); }));
    const std::string from = rows(room, "u-3").front().sender;
    ASSERT_EQ(app->ask("delete", fmt::format("{} group u-3 {}", room, from)), "deleted");
    c.send(fmt::format("<presence to='{}/cee' type='unavailable'/>", roomAddress(room)));
    ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains("cee"); }));
  }
  std::map<std::string, int> entries;
  auto end = [&](bool kill) {
    for (const auto& room : rooms) { entries[room] = seen.entries(room, person_); }
    if (kill) {
      app->kill();
    } else {
      EXPECT_EQ(app->quit(), 0);
    }
    for (const auto& room : rooms) {
      EXPECT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }));
    }
  };
  std::string figures;
  auto relaunch = [&](const char* when) {
    app = startApp();
    for (size_t r = 0; r < rooms.size(); ++r) {
      const auto& room = rooms[r];
      ASSERT_TRUE(within(30, [&] { return seen.entries(room, person_) > entries[room]; })) << "not in again";
      ASSERT_TRUE(settled(own, room, fmt::format("after-{}", entries[room])));
      size_t copies = 0;
      for (int i = 1; i <= 5; ++i) {
        const auto kept = rows(room, fmt::format("u-{}", i));
        copies += kept.size();
        EXPECT_EQ(kept.size(), i == 3 ? 0u : 1u)
            << kinds[r].name << ", " << when << ", u-" << i << ": " << authorsOf(kept);
      }
      figures += fmt::format("; {}, {}: {} rows for the 4 messages left of 5, the deleted one {}", kinds[r].name, when,
                             copies, rows(room, "u-3").empty() ? "deleted" : "back");
    }
  };
  end(GetParam().killed);
  ASSERT_TRUE(keptBeforeOccupantIds(store_));
  relaunch("upgraded");
  end(/*kill=*/false);
  relaunch("after a quit");
  end(/*kill=*/true);
  relaunch("after a kill");
  std::printf("%s: a store of before occupant ids%s\n", GetParam().name, figures.c_str());
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ChatOccupantsUpgrade, testing::Values(Upgrade{"Quit", false}, Upgrade{"Killed", true}),
                         [](const testing::TestParamInfo<Upgrade>& info) { return std::string(info.param.name); });

}  // namespace chat_occupants
