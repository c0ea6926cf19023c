// Answers the app did not ask for, from outside: the app a child process (this binary
// running a disabled case) against the test Prosody, through a relay that reads its stream
// as anyone on the wire could. A stranger, an account with no tie to the app on the same
// server, answers the app's requests under their real ids (read off the wire) before the
// server does: the relay holds each such request back until the stranger's answer has
// reached the app. The server hands an <iq type='result'> to the app's address from any
// account; only the one the request went to may answer it.
//
// And a member's own <delay> on a live group message, or an inviter's on an invitation: only
// the room (its history, its archive) or the server dates a message it kept, spelled as it
// may be. And a room's archive page is only what answers the app's own query: one inside
// a stranger's invitation, relayed by the room, is none.

#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/Platform/sdk/ChatRelay.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"
#include "tests/Platform/sdk/RoomClients.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named, not unnamed: the unity build puts several test files in one translation unit (the
// cases too, so that their names find these helpers first).
namespace chatforged {

using sdk::test::ChildApp;
using sdk::test::CuttableLink;
using sdk::test::makeRoom;
using sdk::test::RawXmppClient;
using sdk::test::roomAddress;
using sdk::test::say;
using sdk::test::StreamPart;

// A request the app wrote: its id as on the wire, where it went, and what it asks
// ("archive", "upload", "roster" or "other").
struct Ask {
  std::string id, to, what;
};

std::string askKind(const StreamPart& part) {
  if (part.mentions("urn:xmpp:mam:2")) { return "archive"; }
  if (part.mentions("urn:xmpp:http:upload:0")) { return "upload"; }
  if (part.mentions("jabber:iq:roster")) { return "roster"; }
  return "other";
}

// What the test reads off the app's stream: its address, its requests, the answers and
// messages that reached it. Requests of one kind are held back until an answer with their
// id has reached the app.
class Wiretap : public sdk::test::LinkTap {
 public:
  // From now on, the app's requests of kind `what` (none: "") wait, all but the first `skip`.
  void holdAsks(const std::string& what, int skip = 0) {
    std::lock_guard lock(mutex_);
    holdWhat_ = what;
    toSkip_ = skip;
  }
  // The next request of kind `what` after `skip` of them waits for good (nothing answers
  // it: what the app writes after it goes nowhere until the connection ends); others pass.
  void holdOneAsk(const std::string& what, int skip) {
    std::lock_guard lock(mutex_);
    holdWhat_ = what;
    toSkip_ = skip;
    holdOne_ = true;
  }
  // The query ids of the app's archive requests, in the order written.
  std::vector<std::string> archiveQueries() {
    std::lock_guard lock(mutex_);
    return archiveQueries_;
  }
  // The requests held since the last call.
  std::vector<Ask> takeHeld() {
    std::lock_guard lock(mutex_);
    return std::exchange(fresh_, {});
  }
  size_t heldSoFar() {
    std::lock_guard lock(mutex_);
    return heldSoFar_;
  }
  std::string appAddress() {
    std::lock_guard lock(mutex_);
    return appAddress_;
  }
  std::vector<Ask> asks(const std::string& what) {
    std::lock_guard lock(mutex_);
    std::vector<Ask> out;
    std::copy_if(asks_.begin(), asks_.end(), std::back_inserter(out), [&](const Ask& a) { return a.what == what; });
    return out;
  }
  // Who the answers to request `id` that reached the app came from ("" for none given).
  std::vector<std::string> answerers(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto it = answers_.find(id);
    return it == answers_.end() ? std::vector<std::string>{} : it->second;
  }
  bool messageReachedApp(const std::string& id) {
    std::lock_guard lock(mutex_);
    return messages_.contains(id);
  }

  bool fromApp(const StreamPart& part) override {
    const std::string type = part.attr("type");
    if (part.name != "iq" || (type != "get" && type != "set")) { return false; }
    std::lock_guard lock(mutex_);
    Ask ask{part.attr("id"), part.attr("to"), askKind(part)};
    asks_.push_back(ask);
    if (ask.what == "archive") {
      for (const char* quote : {"'", "\""}) {
        const std::string key = std::string("queryid=") + quote;
        const size_t at = part.xml.find(key);
        if (at != std::string::npos) {
          const size_t from = at + key.size();
          archiveQueries_.push_back(part.xml.substr(from, part.xml.find(quote, from) - from));
        }
      }
    }
    if (ask.what != holdWhat_) { return false; }
    if (toSkip_ > 0) {
      --toSkip_;
      return false;
    }
    if (std::exchange(holdOne_, false)) {
      holdWhat_.clear();  // held for good: no answer lets it go
    } else {
      waiting_.insert(ask.id);
    }
    fresh_.push_back(ask);
    ++heldSoFar_;
    return true;
  }
  bool toApp(const StreamPart& part) override {
    std::lock_guard lock(mutex_);
    if (part.name == "message") { messages_.insert(part.attr("id")); }
    if (part.name != "iq") { return false; }
    if (part.mentions("urn:ietf:params:xml:ns:xmpp-bind") && !part.text("jid").empty()) {
      appAddress_ = part.text("jid");
    }
    const std::string type = part.attr("type");
    if (type != "result" && type != "error") { return false; }
    answers_[part.attr("id")].push_back(part.attr("from"));
    return waiting_.erase(part.attr("id")) != 0;
  }

 private:
  std::mutex mutex_;
  std::string holdWhat_;
  int toSkip_ = 0;
  bool holdOne_ = false;  // see holdOneAsk
  std::vector<std::string> archiveQueries_;
  std::string appAddress_;
  std::vector<Ask> asks_;
  std::set<std::string> waiting_;  // held until answered
  std::vector<Ask> fresh_;
  size_t heldSoFar_ = 0;
  std::map<std::string, std::vector<std::string>> answers_;
  std::set<std::string> messages_;
};

// The stranger: an account of its own on the same server, with no tie to the app, that
// answers each request the tap holds, at once, under its id. Its own thread, so that it
// answers also while the test waits on the app.
class Stranger {
 public:
  // `answer` gives the answer's content (called on the stranger's thread).
  Stranger(const std::string& jid, int port, Wiretap& tap, std::function<std::string(const Ask&)> answer)
      : tap_(tap), answer_(std::move(answer)) {
    thread_ = std::thread([this, jid, port] { run(jid, port); });
  }
  ~Stranger() {
    stop_ = true;
    thread_.join();
  }
  Stranger(const Stranger&) = delete;
  Stranger& operator=(const Stranger&) = delete;
  // Whether it is signed in (within a few seconds).
  bool waitConnected() {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, std::chrono::seconds(30), [&] { return connected_.has_value(); }) && *connected_;
  }
  int answered() const { return answered_.load(); }

 private:
  void run(const std::string& jid, int port) {
    RawXmppClient client(jid, port);
    {
      std::lock_guard lock(mutex_);
      connected_ = client.waitConnected();
    }
    ready_.notify_all();
    while (!stop_) {
      client.pump();
      for (const auto& ask : tap_.takeHeld()) {
        client.send(fmt::format("<iq type='result' id='{}' to='{}'>{}</iq>", ask.id, tap_.appAddress(), answer_(ask)));
        ++answered_;
      }
    }
  }

  Wiretap& tap_;
  const std::function<std::string(const Ask&)> answer_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<bool> connected_;
  std::atomic<int> answered_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// `a` and `b` friends both ways, as two standard clients make it.
void befriend(int port, const std::string& a, const std::string& b) {
  RawXmppClient one(a + "@localhost/setup", port), other(b + "@localhost/setup", port);
  ASSERT_TRUE(one.waitConnected() && other.waitConnected());
  one.send(fmt::format("<presence to='{}@localhost' type='subscribe'/>", b));
  ASSERT_TRUE(one.roundTrip());
  other.send(fmt::format("<presence to='{}@localhost' type='subscribed'/>", a));
  other.send(fmt::format("<presence to='{}@localhost' type='subscribe'/>", a));
  ASSERT_TRUE(other.roundTrip());
  one.send(fmt::format("<presence to='{}@localhost' type='subscribed'/>", b));
  ASSERT_TRUE(one.roundTrip());
}

// Empty when `shown` holds each of `expected` once and nothing else; else what is wrong.
std::string onceEach(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
  std::map<std::string, int> times;
  for (const auto& id : shown) { ++times[id]; }
  size_t missing = 0, twice = 0;
  for (const auto& id : expected) {
    missing += times[id] == 0 ? 1 : 0;
    twice += times[id] > 1 ? 1 : 0;
  }
  if (missing == 0 && twice == 0 && shown.size() == expected.size()) { return {}; }
  return fmt::format("{} shown of {}: {} missing, {} more than once", shown.size(), expected.size(), missing, twice);
}

size_t countOf(const std::vector<std::string>& shown, const std::vector<std::string>& said) {
  std::set<std::string> ids(shown.begin(), shown.end());
  return static_cast<size_t>(std::count_if(said.begin(), said.end(), [&](const auto& id) { return ids.contains(id); }));
}

bool keeps(const std::filesystem::path& store, const std::string& peer, const std::string& id) {
  const auto shown = sdk::test::shownIn(store, peer);
  return std::find(shown.begin(), shown.end(), id) != shown.end();
}

// The http(s) addresses in a stanza's text (its body and its bodies' JSON).
std::vector<std::string> addressesIn(std::string text) {
  for (size_t at; (at = text.find("\\/")) != std::string::npos;) { text.replace(at, 2, "/"); }
  std::vector<std::string> found;
  for (size_t at = text.find("http"); at != std::string::npos; at = text.find("http", at + 1)) {
    if (text.compare(at, 7, "http://") != 0 && text.compare(at, 8, "https://") != 0) { continue; }
    const size_t end = text.find_first_of(" \t\r\n'\"<>&\\", at);
    found.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return found;
}

// The stranger's own web server: takes any file and counts what reached it.
class StrangerWeb {
 public:
  StrangerWeb() {
    auto take = [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      response.status = 201;
    };
    server_.Put(".*", take);
    server_.Post(".*", take);
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& response) {
      ++requests_;
      response.set_content("forged", "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StrangerWeb() {
    server_.stop();
    thread_.join();
  }
  StrangerWeb(const StrangerWeb&) = delete;
  StrangerWeb& operator=(const StrangerWeb&) = delete;
  int port() const { return port_; }
  int requests() const { return requests_.load(); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// What each case starts from: the test server (the case skipped without one), accounts
// (password "pw") and the app's folder, gone when the case ends; then, as the case needs
// them, a relay that reads the app's stream, and a member's standard client in a room it
// made, seeing who comes in. Its waits serve the member's client and those handed to serve().
class ChatForged : public sdk::test::ChatServerTest {
 protected:
  ChatForged() : ChatServerTest("chatforged") {}
  // The app's account, whose store is store_.
  void appAccount(const std::string& stem) {
    appUser_ = account(stem);
    store_ = dir_ / "users" / appUser_ / "chat.sqlite";
  }
  // The relay to the server whose stream tap_ reads: its port for the app (0: it did not open).
  int openRelay() {
    link_.emplace(server_->port(), &tap_);
    return link_->port();
  }
  // The app signed in through `port`, once ready.
  std::unique_ptr<ChildApp> startApp(int port) const {
    return sdk::test::startChildApp("ChatForgedApp.DISABLED_Run", dir_, appUser_, port);
  }

  // A client whose connection the waits serve from now on, in the order named.
  void serve(RawXmppClient& client) { served_.push_back(&client); }
  // Whether `done` holds within `seconds` (a guard against a hang), the clients served meanwhile.
  bool within(double seconds, const std::function<bool()>& done) {
    return sdk::test::within(seconds, [&] {
      for (auto* client : served_) { client->pump(); }
      return done();
    });
  }

  // `name`'s client, connected and served, in a room of its own (archived unless `archived`
  // is false) under a new id, room_.
  void makeMembersRoom(const std::string& name, const std::string& stem, bool archived = true) {
    memberName_ = name;
    member_.emplace(name + "@localhost/member", server_->port());
    ASSERT_TRUE(member_->waitConnected());
    serve(*member_);
    occupants_.emplace(*member_);
    room_ = server_->uniqueName(stem);
    makeRoom(*member_, room_, name, archived);
  }
  RawXmppClient& member() { return *member_; }
  // Whether the member sees the app in the room.
  bool appInRoom() {
    return within(30, [&] { return occupants_->in(room_).contains(appUser_); });
  }
  // The member invites the app to the room, as a standard client does: whether it comes in.
  bool inviteApp() {
    member_->send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>",
                              appUser_, roomAddress(room_)));
    return appInRoom();
  }
  // Whether the app keeps `id` in the room within `seconds`.
  bool keptInRoom(const std::string& id, double seconds = 30) {
    return within(seconds, [&] { return keeps(store_, room_, id); });
  }
  // The member says `text` (`extra` inside it): whether the app keeps it.
  bool sayKept(const std::string& text, const std::string& extra = {}) {
    say(*member_, room_, text, extra);
    return keptInRoom(text);
  }
  // The app started through `port` and invited to the room, the member's "before" (added to
  // `said`) kept, and the app killed: away from then on.
  void inRoomThenKilled(int port, std::vector<std::string>& said) {
    auto app = startApp(port);
    ASSERT_TRUE(inviteApp());
    said.push_back("before");
    ASSERT_TRUE(sayKept("before"));
    app->kill();
  }
  // The member says `n` messages, `stem` and a count, their ids added to `said`: whether the
  // server has taken them in (within `pumps` turns).
  bool speak(const std::string& stem, int n, std::vector<std::string>& said, int pumps = 400) {
    for (int i = 0; i < n; ++i) {
      said.push_back(fmt::format("{}{}", stem, i));
      say(*member_, room_, said.back());
    }
    return member_->roundTrip(pumps);
  }
  // A word from the member to the app alone: once it is kept, the app has taken in what
  // reached it before.
  bool markKept() {
    member_->send(
        fmt::format("<message to='{}@localhost' type='chat' id='mark'><body>mark</body></message>", appUser_));
    return within(30, [&] { return keeps(store_, memberName_, "mark"); });
  }
  // The app started again through `port`, in the room, and a live word from the member
  // (added to `said`): kept once what the app missed has come.
  std::unique_ptr<ChildApp> startAndCatchUp(int port, const std::string& live, std::vector<std::string>& said,
                                            double seconds = 60) {
    auto app = startApp(port);
    EXPECT_TRUE(appInRoom());
    say(*member_, room_, live);
    said.push_back(live);
    keptInRoom(live, seconds);
    return app;
  }
  std::vector<std::string> shownInRoom() const { return sdk::test::shownIn(store_, room_); }

  std::filesystem::path store_;
  std::string appUser_, memberName_, room_;
  Wiretap tap_;
  std::optional<CuttableLink> link_;
  std::vector<RawXmppClient*> served_;
  std::optional<RawXmppClient> member_;
  std::optional<sdk::test::Occupants> occupants_;  // gone before the member's client
};

// The app: signs in (its contacts fetched after) and keeps what arrives, until killed or
// its input closes. Lines: "picture PEER ID PATH" sends the picture at PATH to PEER under
// message id ID; "contacts" writes the friend list the app reports to DIR/contacts (a name
// a line), then says "contacts written". A suite of its own: the cases' fixture makes
// accounts and folders, which the child must not.
TEST(ChatForgedApp, DISABLED_Run) {
  const char* dir = std::getenv("VRQ_KILL_DIR");
  const char* user = std::getenv("VRQ_KILL_USER");
  if (!dir || !user) { GTEST_SKIP() << "run by the other ChatForged cases"; }
  auto client = sdk::test::childClient(dir);
  auto screens = std::make_shared<sdk::test::BusyScreens>();
  client->addObserver(screens);
  client->enableContactAutoFetch(true);
  sdk::test::serveChildApp(std::move(client), user,
                           [folder = std::filesystem::path(dir)](sdk::ChatClient& client, const std::string& line) {
                             std::istringstream words(line);
                             std::string command, peer, id, path;
                             words >> command;
                             if (command == "picture" && words >> peer >> id >> path) {
                               auto message = sdk::ChatMessage::create(
                                   peer, sdk::ChatKind::Single,
                                   {sdk::ChatBody::imageBody(path, std::filesystem::path(path).filename().string())});
                               message->messageId = id;
                               client.postMessage(message);
                             }
                             if (command == "contacts") {
                               std::ofstream out(folder / "contacts");
                               for (const auto& buddy : client.contactList()) { out << buddy.username << "\n"; }
                               out.close();
                               std::printf("contacts written\n");
                               std::fflush(stdout);
                             }
                           });
}

// The app was away while a member spoke in its group, more than an archive page holds; as
// it starts, the stranger answers each of its archive queries with "that was all". All
// come in that run, and each once after a kill and another start (answered so again).
TEST_F(ChatForged, ArchiveAnswersFromAStrangerEndNoCatchUp) {
  const int count = sdk::test::envNumber("VRQ_FORGED_MESSAGES", 400);
  const std::string memberName = account("amember");
  const std::string strangerName = account("astranger");
  appAccount("aapp");
  const int relay = openRelay();
  ASSERT_GT(relay, 0);

  ASSERT_NO_FATAL_FAILURE(makeMembersRoom(memberName, "aroom"));
  Stranger stranger(strangerName + "@localhost/stranger", server_->port(), tap_,
                    [](const Ask&) { return "<fin xmlns='urn:xmpp:mam:2' complete='true'/>"; });
  ASSERT_TRUE(stranger.waitConnected());
  std::vector<std::string> expected;
  ASSERT_NO_FATAL_FAILURE(inRoomThenKilled(relay, expected));

  std::vector<std::string> away;
  ASSERT_TRUE(speak("a", count, away, /*pumps=*/12000));
  tap_.holdAsks("archive");
  auto app = startAndCatchUp(relay, "now", expected);
  const size_t firstRun = countOf(shownInRoom(), away);
  app->kill();
  ASSERT_TRUE(speak("b", 20, away, /*pumps=*/12000));
  app = startAndCatchUp(relay, "now2", expected);
  EXPECT_EQ(app->quit(), 0);
  const auto shown = shownInRoom();
  std::printf(
      "archive answered by a stranger %d times: %zu of %d came in that run; after a kill and a start %zu of %zu\n",
      stranger.answered(), firstRun, count, countOf(shown, away), away.size());
  std::fflush(stdout);
  EXPECT_GT(stranger.answered(), 0) << "no archive query was answered by the stranger";
  EXPECT_EQ(firstRun, static_cast<size_t>(count));
  expected.insert(expected.end(), away.begin(), away.end());
  EXPECT_EQ(onceEach(shown, expected), "");
}

// The stranger answers each upload-slot request with a slot on its own web server. The
// person sends pictures to a friend: every file goes to the server's upload service, and the
// friend gets only its addresses.
TEST_F(ChatForged, UploadSlotsFromAStrangerTakeNoFile) {
  constexpr int kPictures = 3;
  const std::string friendName = account("ufriend");
  const std::string strangerName = account("ustranger");
  appAccount("uapp");
  befriend(server_->port(), appUser_, friendName);
  const int relay = openRelay();
  ASSERT_GT(relay, 0);
  StrangerWeb web;
  ASSERT_GT(web.port(), 0);

  RawXmppClient buddy(friendName + "@localhost/phone", server_->port());
  ASSERT_TRUE(buddy.waitConnected());
  serve(buddy);
  // Where the server's upload service puts files, from a slot of the friend's own.
  const std::string probe = buddy.ask(
      "<iq type='get' to='upload.localhost' id='rawask'><request xmlns='urn:xmpp:http:upload:0' "
      "filename='probe.png' size='10' content-type='image/png'/></iq>");
  const auto probeAddresses = addressesIn(probe);
  ASSERT_FALSE(probeAddresses.empty()) << probe;
  const std::string service = probeAddresses.front().substr(0, probeAddresses.front().find("/file_share/") + 12);
  ASSERT_NE(service.find("/file_share/"), std::string::npos) << probe;

  struct Got {
    xmpp_ctx_t* ctx;
    std::string from;
    std::vector<std::string> stanzas;
  } got{buddy.ctx, appUser_ + "@localhost", {}};
  xmpp_handler_add(
      buddy.conn,
      [](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
        auto* got = static_cast<Got*>(data);
        const char* from = xmpp_stanza_get_from(stanza);
        char* text = nullptr;
        size_t length = 0;
        if (from && std::string(from).starts_with(got->from) && xmpp_stanza_get_child_by_name(stanza, "body") &&
            xmpp_stanza_to_text(stanza, &text, &length) == XMPP_EOK) {
          got->stanzas.emplace_back(text, length);
          xmpp_free(got->ctx, text);
        }
        return 1;
      },
      nullptr, "message", nullptr, &got);
  buddy.send("<presence/>");
  const std::string web_ = fmt::format("http://127.0.0.1:{}", web.port());
  int slot = 0;  // the stranger's thread only
  Stranger stranger(strangerName + "@localhost/stranger", server_->port(), tap_, [&](const Ask&) {
    ++slot;
    return fmt::format(
        "<slot xmlns='urn:xmpp:http:upload:0'><put url='{}/put/{}.png'/>"
        "<get url='{}/get/{}.png'/></slot>",
        web_, slot, web_, slot);
  });
  ASSERT_TRUE(stranger.waitConnected());

  tap_.holdAsks("upload");
  auto app = startApp(relay);
  // A small picture (a 1x1 PNG).
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
      0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
      0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  for (int i = 0; i < kPictures; ++i) {
    const auto path = dir_ / fmt::format("picture{}.png", i);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    ASSERT_TRUE(app->write(fmt::format("picture {} pic{} {}", friendName, i, path.string())));
  }
  within(60, [&] { return got.stanzas.size() >= static_cast<size_t>(kPictures); });
  EXPECT_EQ(app->quit(), 0);

  size_t addresses = 0;
  std::vector<std::string> elsewhere;
  for (const auto& stanza : got.stanzas) {
    for (const auto& address : addressesIn(stanza)) {
      ++addresses;
      if (!address.starts_with(service)) { elsewhere.push_back(address); }
    }
  }
  std::printf(
      "upload slots answered by a stranger %d times: its web server took %d requests; the friend got %zu of %d "
      "pictures, %zu of their %zu addresses off the upload service\n",
      stranger.answered(), web.requests(), got.stanzas.size(), kPictures, elsewhere.size(), addresses);
  std::fflush(stdout);
  EXPECT_GT(stranger.answered(), 0) << "no upload slot was answered by the stranger";
  EXPECT_EQ(web.requests(), 0) << "a file went to the stranger";
  EXPECT_EQ(got.stanzas.size(), static_cast<size_t>(kPictures));
  EXPECT_GE(addresses, static_cast<size_t>(kPictures));
}

// The stranger answers the app's roster queries with a roster of other accounts: the app
// reports the friends it has.
TEST_F(ChatForged, ARosterFromAStrangerChangesNoFriendList) {
  const std::string friendName = account("rfriend");
  const std::string strangerName = account("rstranger");
  appAccount("rapp");
  befriend(server_->port(), appUser_, friendName);
  const int relay = openRelay();
  ASSERT_GT(relay, 0);

  RawXmppClient buddy(friendName + "@localhost/phone", server_->port());
  ASSERT_TRUE(buddy.waitConnected());
  serve(buddy);
  const std::vector<std::string> others{server_->uniqueName("rother"), server_->uniqueName("rother")};
  Stranger stranger(strangerName + "@localhost/stranger", server_->port(), tap_, [&](const Ask&) {
    return fmt::format(
        "<query xmlns='jabber:iq:roster'><item jid='{}@localhost' subscription='both'/>"
        "<item jid='{}@localhost' subscription='both'/></query>",
        others[0], others[1]);
  });
  ASSERT_TRUE(stranger.waitConnected());

  tap_.holdAsks("roster");
  auto app = startApp(relay);
  // The roster is asked for as the connection opens and for the contacts after the sign-in:
  // the server's own answers to both have reached the app.
  auto answeredByServer = [&] {
    const auto asks = tap_.asks("roster");
    return asks.size() >= 2 && std::all_of(asks.begin(), asks.end(), [&](const Ask& ask) {
             const auto from = tap_.answerers(ask.id);
             return std::any_of(from.begin(), from.end(),
                                [&](const std::string& who) { return !who.starts_with(strangerName + "@"); });
           });
  };
  EXPECT_TRUE(within(30, answeredByServer));
  // A word from the friend after those answers: once it is kept, the app has taken them in.
  buddy.send(fmt::format("<message to='{}@localhost' type='chat' id='after'><body>after</body></message>", appUser_));
  EXPECT_TRUE(within(30, [&] { return keeps(store_, friendName, "after"); }));
  ASSERT_TRUE(app->write("contacts"));
  ASSERT_TRUE(app->waitForLine("contacts written", 30));
  EXPECT_EQ(app->quit(), 0);
  std::vector<std::string> reported;
  std::ifstream in(dir_ / "contacts");
  for (std::string name; std::getline(in, name);) { reported.push_back(name); }
  std::string list;
  for (const auto& name : reported) { list += (list.empty() ? "" : ",") + name; }
  std::printf("roster answered by a stranger %d times: the app reports [%s] (its friend: %s)\n", stranger.answered(),
              list.c_str(), friendName.c_str());
  std::fflush(stdout);
  EXPECT_GT(stranger.answered(), 0) << "no roster query was answered by the stranger";
  EXPECT_EQ(reported, std::vector<std::string>{friendName});
}

// How a member dates its own message in a group: a <delay> naming nobody, or one naming the
// room in capitals (the room strips a stamp only where it names the room as the room spells
// itself; an address is the same in any case).
struct MembersDelay {
  const char* name;
  bool roomInCapitals;
};

std::string membersDelay(const MembersDelay& how, const std::string& room, const std::string& stamp) {
  std::string from;
  if (how.roomInCapitals) {
    from = roomAddress(room);
    std::transform(from.begin(), from.end(), from.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    from = fmt::format(" from='{}'", from);
  }
  return fmt::format("<delay xmlns='urn:xmpp:delay'{} stamp='{}'/>", from, stamp);
}

std::string stampNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return stamp;
}

void PrintTo(const MembersDelay& how, std::ostream* out) {
  *out << how.name;
}

class ChatForgedDelay : public ChatForged, public testing::WithParamInterface<MembersDelay> {};

// The app was away while a member said many messages in its group; inside the catch-up (an
// archive query held on the wire) a member's live message comes with its own <delay> of
// now, then the app is killed. Started again, every message comes, each once.
TEST_P(ChatForgedDelay, AMembersDelayInsideACatchUpSkipsNothingAfterAKill) {
  const int count = sdk::test::envNumber("VRQ_FORGED_CATCHUP_MESSAGES", 1000);
  const std::string memberName = account("dmember");
  appAccount("dapp");
  const int relay = openRelay();
  ASSERT_GT(relay, 0);

  ASSERT_NO_FATAL_FAILURE(makeMembersRoom(memberName, "droom"));
  std::vector<std::string> expected;
  ASSERT_NO_FATAL_FAILURE(inRoomThenKilled(relay, expected));
  ASSERT_TRUE(speak("d", count, expected, /*pumps=*/12000));

  // The fifth archive page is held on the wire: some hundreds have come by then.
  tap_.holdAsks("archive", /*skip=*/4);
  auto app = startApp(relay);
  ASSERT_TRUE(within(60, [&] { return tap_.heldSoFar() > 0; }));
  say(member(), room_, "live", membersDelay(GetParam(), room_, stampNow()));
  expected.push_back("live");
  ASSERT_TRUE(within(30, [&] { return tap_.messageReachedApp("live"); }));
  // A word to the app after it: once kept, the app has taken in the live message.
  ASSERT_TRUE(markKept());
  app->kill();
  const size_t atKill = countOf(shownInRoom(), expected);
  EXPECT_LT(atKill, expected.size()) << "the catch-up was over before the kill";

  tap_.holdAsks("");
  app = startAndCatchUp(relay, "late", expected);
  EXPECT_EQ(app->quit(), 0);
  const auto shown = shownInRoom();
  std::printf("a member's delay (%s) inside a catch-up, killed with %zu of %zu kept: %zu of %zu came\n",
              GetParam().name, atKill, expected.size(), countOf(shown, expected), expected.size());
  std::fflush(stdout);
  EXPECT_EQ(onceEach(shown, expected), "");
}

// A standard client's room that keeps no archive, the app in it as a group of its own: a
// member's live message says it was sent in 2099. The app is killed, more is said, and
// the app starts: it gets all of it (from the room's history).
TEST_P(ChatForgedDelay, AMembersDelayFromTheFutureInARoomWithoutArchiveHidesNothing) {
  constexpr int kAfter = 15;
  const std::string memberName = account("fmember");
  appAccount("fapp");

  ASSERT_NO_FATAL_FAILURE(makeMembersRoom(memberName, "froom", /*archived=*/false));
  ASSERT_TRUE(member().roundTrip());
  const std::string info = member().ask(
      fmt::format("<iq type='get' to='{}' id='rawask'><query xmlns='http://jabber.org/protocol/disco#info'/></iq>",
                  roomAddress(room_)));
  ASSERT_NE(info.find("muc_persistent"), std::string::npos) << info;
  ASSERT_EQ(info.find("urn:xmpp:mam:2"), std::string::npos) << "the room keeps an archive: " << info;

  auto app = startApp(server_->port());
  ASSERT_TRUE(inviteApp());
  std::vector<std::string> expected{"before", "future"};
  say(member(), room_, "before");
  ASSERT_TRUE(sayKept("future", membersDelay(GetParam(), room_, "2099-01-01T00:00:00Z")));
  app->kill();
  std::vector<std::string> after;
  ASSERT_TRUE(speak("after", kAfter, after));

  // The live word, said once the app is in, comes after the room's history.
  app = startAndCatchUp(server_->port(), "live", expected, /*seconds=*/30);
  EXPECT_EQ(app->quit(), 0);
  const auto shown = shownInRoom();
  std::printf("a member's delay (%s) of 2099 in a room without archive: %zu of %d said while away came\n",
              GetParam().name, countOf(shown, after), kAfter);
  std::fflush(stdout);
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_EQ(onceEach(shown, expected), "");
}

INSTANTIATE_TEST_SUITE_P(, ChatForgedDelay,
                         testing::Values(MembersDelay{"WithoutFrom", false},
                                         MembersDelay{"FromTheRoomInCapitals", true}),
                         [](const testing::TestParamInfo<MembersDelay>& info) { return std::string(info.param.name); });

// How the invitation to a group reaches the app: kept by the server while the app was
// closed, or at once while it runs.
struct InvitationWay {
  const char* name;
  bool offline;
};

void PrintTo(const InvitationWay& way, std::ostream* out) {
  *out << way.name;
}

class ChatForgedInvitation : public ChatForged, public testing::WithParamInterface<InvitationWay> {};

// A standard client invites the app to its room (archived) with a <delay> of its own that
// names the server and says 2099. The member speaks while the app is away (closed when
// invited, or killed once in the room); the app starts, enters and gets all of it.
TEST_P(ChatForgedInvitation, TheInvitersOwnDelayHidesNothingOfTheGroup) {
  constexpr int kAway = 5;
  const std::string memberName = account("imember");
  appAccount("iapp");

  ASSERT_NO_FATAL_FAILURE(makeMembersRoom(memberName, "iroom"));
  ASSERT_TRUE(member().roundTrip());
  const std::string invitation = fmt::format(
      "<message to='{}@localhost' id='invitation'><x xmlns='jabber:x:conference' jid='{}'/>"
      "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2099-01-01T00:00:00Z'/></message>",
      appUser_, roomAddress(room_));
  std::unique_ptr<ChildApp> app;
  if (GetParam().offline) {
    member().send(invitation);
    ASSERT_TRUE(member().roundTrip());
  } else {
    app = startApp(server_->port());
    member().send(invitation);
    ASSERT_TRUE(appInRoom());
    app->kill();
  }
  std::vector<std::string> expected;
  ASSERT_TRUE(speak("away", kAway, expected));

  // The live word comes after what the app missed.
  app = startAndCatchUp(server_->port(), "late", expected);
  EXPECT_EQ(app->quit(), 0);
  const auto shown = shownInRoom();
  std::printf("an invitation with the inviter's delay of 2099 (%s): %zu of %zu the group said came\n", GetParam().name,
              countOf(shown, expected), expected.size());
  std::fflush(stdout);
  EXPECT_EQ(onceEach(shown, expected), "");
}

INSTANTIATE_TEST_SUITE_P(, ChatForgedInvitation,
                         testing::Values(InvitationWay{"KeptOffline", true}, InvitationWay{"TakenLive", false}),
                         [](const testing::TestParamInfo<InvitationWay>& info) {
                           return std::string(info.param.name);
                         });

// A member's open room (archived), the app in it; the app is away while the member says
// more than many archive pages hold. As it catches up, a stranger (no occupant) invites the
// app through the room, each invitation carrying an archive result under a query id of the
// app's (the one it uses, read off the wire, and guessed ones): a message dated 2099, said
// as by the member. The app is killed there, inside the catch-up; started again, the member
// says more and it is killed as that comes, and started again. What the stranger wrote is
// no message of the group, and all the member said comes, each once.
TEST_F(ChatForged, ArchivePagesInAStrangersInvitationsAreNoMessages) {
  const int count = sdk::test::envNumber("VRQ_FORGED_PAGES_MESSAGES", 1500);
  constexpr int kAfter = 50;
  const std::string memberName = account("pmember");
  const std::string strangerName = account("pstranger");
  appAccount("papp");
  const int relay = openRelay();
  ASSERT_GT(relay, 0);

  ASSERT_NO_FATAL_FAILURE(makeMembersRoom(memberName, "proom"));
  RawXmppClient stranger(strangerName + "@localhost/stranger", server_->port());
  ASSERT_TRUE(stranger.waitConnected());
  serve(stranger);
  std::vector<std::string> said;
  ASSERT_NO_FATAL_FAILURE(inRoomThenKilled(relay, said));
  ASSERT_TRUE(speak("p", count, said, /*pumps=*/12000));

  // The fifth archive page waits on the wire for good: the catch-up is under way as the
  // stranger's invitations come, and no page after them.
  tap_.holdOneAsk("archive", /*skip=*/4);
  auto app = startApp(relay);
  ASSERT_TRUE(within(60, [&] { return tap_.heldSoFar() > 0; }));
  const auto queries = tap_.archiveQueries();
  ASSERT_FALSE(queries.empty());
  std::vector<std::string> forged;
  auto invite = [&](const std::string& queryId, const std::string& outerId) {
    forged.push_back(fmt::format("forged{}", forged.size()));
    stranger.send(fmt::format(
        "<message to='{room}' id='{outer}'><x xmlns='http://jabber.org/protocol/muc#user'>"
        "<invite to='{app}@localhost'/></x><result xmlns='urn:xmpp:mam:2' queryid='{query}' id='{forged}id'>"
        "<forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='2099-01-01T00:00:00Z'/>"
        "<message xmlns='jabber:client' from='{room}/dave' type='groupchat' id='{forged}'><body>forged</body>"
        "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='{member}@localhost'/></x></message>"
        "</forwarded></result></message>",
        fmt::arg("room", roomAddress(room_)), fmt::arg("outer", outerId), fmt::arg("app", appUser_),
        fmt::arg("query", queryId), fmt::arg("forged", forged.back()), fmt::arg("member", memberName)));
  };
  // Guessed ids (the app counts its queries from a small number up), then the one it uses.
  for (int guess = 0; guess <= 400; guess += guess < 20 ? 1 : 50) {
    invite(fmt::format("cu{}", guess), fmt::format("guess{}", guess));
  }
  invite(queries.back(), "forgedlast");
  ASSERT_TRUE(within(30, [&] { return tap_.messageReachedApp("forgedlast"); }));
  // A word to the app after them: once kept, the app has taken them in. Killed there.
  ASSERT_TRUE(markKept());
  app->kill();
  const size_t awaySaid = said.size();
  const size_t firstKill = countOf(shownInRoom(), said);

  tap_.holdAsks("");
  app = startAndCatchUp(relay, "now", said);
  const size_t caughtUp = countOf(shownInRoom(), said);
  const size_t before = said.size();
  ASSERT_TRUE(speak("q", kAfter, said, /*pumps=*/12000));
  const std::vector<std::string> after(said.begin() + static_cast<std::ptrdiff_t>(before), said.end());
  // Killed as the first of them reaches it.
  EXPECT_TRUE(within(30, [&] { return tap_.messageReachedApp(after.front()); }));
  app->kill();
  const size_t secondKill = countOf(shownInRoom(), after);
  app = startAndCatchUp(relay, "late", said);
  EXPECT_EQ(app->quit(), 0);

  const auto shown = shownInRoom();
  const size_t forgedKept = countOf(shown, forged);
  std::set<std::string> saidSet(said.begin(), said.end());
  saidSet.insert("mark");
  std::vector<std::string> notSaid;
  for (const auto& kept : sdk::test::storedFrom(store_, memberName).first) {
    if (!saidSet.contains(kept)) { notSaid.push_back(kept); }
  }
  std::printf(
      "a stranger's invitations carrying archive pages (%zu, the app's query %s among them): %zu kept in the group, "
      "%zu as the member's that it did not say; killed inside the catch-up with %zu of %zu, %zu of %zu after it, "
      "killed again with %zu of %d said next: %zu of %zu came\n",
      forged.size(), queries.back().c_str(), forgedKept, notSaid.size(), firstKill, awaySaid, caughtUp, before,
      secondKill, kAfter, countOf(shown, said), said.size());
  std::fflush(stdout);
  EXPECT_EQ(forgedKept, 0u) << "a stranger's message is in the group";
  EXPECT_TRUE(notSaid.empty()) << notSaid.size() << " kept as the member's that it did not say, the first "
                               << (notSaid.empty() ? "" : notSaid[0]);
  EXPECT_EQ(onceEach(shown, said), "");
}

}  // namespace chatforged
