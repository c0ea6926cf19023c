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
using sdk::test::within;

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

// The app signed in as `user` through `port`, once ready.
std::unique_ptr<ChildApp> startApp(const std::filesystem::path& dir, const std::string& user, int port) {
  return sdk::test::startChildApp("ChatForged.DISABLED_App", dir, user, port);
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

// The app: signs in (its contacts fetched after) and keeps what arrives, until killed or
// its input closes. Lines: "picture PEER ID PATH" sends the picture at PATH to PEER under
// message id ID; "contacts" writes the friend list the app reports to DIR/contacts (a name
// a line), then says "contacts written".
TEST(ChatForged, DISABLED_App) {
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
TEST(ChatForged, ArchiveAnswersFromAStrangerEndNoCatchUp) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int count = sdk::test::envNumber("VRQ_FORGED_MESSAGES", 400);
  const std::string memberName = server->uniqueName("amember");
  const std::string strangerName = server->uniqueName("astranger");
  const std::string appUser = server->uniqueName("aapp");
  for (const auto& name : {memberName, strangerName, appUser}) { server->addAccount(name, "pw"); }
  const std::filesystem::path dir = sdk::test::freshFolder("chatforged");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";
  Wiretap tap;
  CuttableLink link(server->port(), &tap);
  ASSERT_GT(link.port(), 0);

  RawXmppClient member(memberName + "@localhost/member", server->port());
  Stranger stranger(strangerName + "@localhost/stranger", server->port(), tap,
                    [](const Ask&) { return "<fin xmlns='urn:xmpp:mam:2' complete='true'/>"; });
  ASSERT_TRUE(member.waitConnected() && stranger.waitConnected());
  sdk::test::Occupants occupants(member);
  const std::string id = server->uniqueName("aroom");
  makeRoom(member, id, memberName);
  auto app = startApp(dir, appUser, link.port());
  member.send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", appUser,
                          roomAddress(id)));
  ASSERT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
  std::vector<std::string> expected{"before"};
  say(member, id, "before");
  ASSERT_TRUE(within(30, [&] { return keeps(store, id, "before"); }, {&member}));
  app->kill();

  std::vector<std::string> away;
  auto speak = [&](const std::string& stem, int n) {
    for (int i = 0; i < n; ++i) {
      away.push_back(fmt::format("{}{}", stem, i));
      expected.push_back(away.back());
      say(member, id, away.back());
    }
    ASSERT_TRUE(member.roundTrip(/*pumps=*/12000));
  };
  // Once in the room again, a live word: kept once the catch-up is over.
  auto startAndCatchUp = [&](const std::string& live) {
    app = startApp(dir, appUser, link.port());
    EXPECT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
    say(member, id, live);
    expected.push_back(live);
    within(60, [&] { return keeps(store, id, live); }, {&member});
  };
  speak("a", count);
  tap.holdAsks("archive");
  startAndCatchUp("now");
  const size_t firstRun = countOf(sdk::test::shownIn(store, id), away);
  app->kill();
  speak("b", 20);
  startAndCatchUp("now2");
  EXPECT_EQ(app->quit(), 0);
  const auto shown = sdk::test::shownIn(store, id);
  std::printf(
      "archive answered by a stranger %d times: %zu of %d came in that run; after a kill and a start %zu of %zu\n",
      stranger.answered(), firstRun, count, countOf(shown, away), away.size());
  std::fflush(stdout);
  EXPECT_GT(stranger.answered(), 0) << "no archive query was answered by the stranger";
  EXPECT_EQ(firstRun, static_cast<size_t>(count));
  EXPECT_EQ(onceEach(shown, expected), "");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The stranger answers each upload-slot request with a slot on its own web server. The
// person sends pictures to a friend: every file goes to the server's upload service, and the
// friend gets only its addresses.
TEST(ChatForged, UploadSlotsFromAStrangerTakeNoFile) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  constexpr int kPictures = 3;
  const std::string friendName = server->uniqueName("ufriend");
  const std::string strangerName = server->uniqueName("ustranger");
  const std::string appUser = server->uniqueName("uapp");
  for (const auto& name : {friendName, strangerName, appUser}) { server->addAccount(name, "pw"); }
  befriend(server->port(), appUser, friendName);
  const std::filesystem::path dir = sdk::test::freshFolder("chatforged");
  ASSERT_FALSE(dir.empty());
  Wiretap tap;
  CuttableLink link(server->port(), &tap);
  ASSERT_GT(link.port(), 0);
  StrangerWeb web;
  ASSERT_GT(web.port(), 0);

  RawXmppClient buddy(friendName + "@localhost/phone", server->port());
  ASSERT_TRUE(buddy.waitConnected());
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
  } got{buddy.ctx, appUser + "@localhost", {}};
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
  Stranger stranger(strangerName + "@localhost/stranger", server->port(), tap, [&](const Ask&) {
    ++slot;
    return fmt::format(
        "<slot xmlns='urn:xmpp:http:upload:0'><put url='{}/put/{}.png'/>"
        "<get url='{}/get/{}.png'/></slot>",
        web_, slot, web_, slot);
  });
  ASSERT_TRUE(stranger.waitConnected());

  tap.holdAsks("upload");
  auto app = startApp(dir, appUser, link.port());
  // A small picture (a 1x1 PNG).
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
      0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
      0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  for (int i = 0; i < kPictures; ++i) {
    const auto path = dir / fmt::format("picture{}.png", i);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    ASSERT_TRUE(app->write(fmt::format("picture {} pic{} {}", friendName, i, path.string())));
  }
  within(60, [&] { return got.stanzas.size() >= static_cast<size_t>(kPictures); }, {&buddy});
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
  EXPECT_TRUE(elsewhere.empty()) << "the friend got addresses off the upload service, the first " << elsewhere[0];
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The stranger answers the app's roster queries with a roster of other accounts: the app
// reports the friends it has.
TEST(ChatForged, ARosterFromAStrangerChangesNoFriendList) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const std::string friendName = server->uniqueName("rfriend");
  const std::string strangerName = server->uniqueName("rstranger");
  const std::string appUser = server->uniqueName("rapp");
  for (const auto& name : {friendName, strangerName, appUser}) { server->addAccount(name, "pw"); }
  befriend(server->port(), appUser, friendName);
  const std::filesystem::path dir = sdk::test::freshFolder("chatforged");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";
  Wiretap tap;
  CuttableLink link(server->port(), &tap);
  ASSERT_GT(link.port(), 0);

  RawXmppClient buddy(friendName + "@localhost/phone", server->port());
  ASSERT_TRUE(buddy.waitConnected());
  const std::vector<std::string> others{server->uniqueName("rother"), server->uniqueName("rother")};
  Stranger stranger(strangerName + "@localhost/stranger", server->port(), tap, [&](const Ask&) {
    return fmt::format(
        "<query xmlns='jabber:iq:roster'><item jid='{}@localhost' subscription='both'/>"
        "<item jid='{}@localhost' subscription='both'/></query>",
        others[0], others[1]);
  });
  ASSERT_TRUE(stranger.waitConnected());

  tap.holdAsks("roster");
  auto app = startApp(dir, appUser, link.port());
  // The roster is asked for as the connection opens and for the contacts after the sign-in:
  // the server's own answers to both have reached the app.
  auto answeredByServer = [&] {
    const auto asks = tap.asks("roster");
    return asks.size() >= 2 && std::all_of(asks.begin(), asks.end(), [&](const Ask& ask) {
             const auto from = tap.answerers(ask.id);
             return std::any_of(from.begin(), from.end(),
                                [&](const std::string& who) { return !who.starts_with(strangerName + "@"); });
           });
  };
  EXPECT_TRUE(within(30, answeredByServer, {&buddy}));
  // A word from the friend after those answers: once it is kept, the app has taken them in.
  buddy.send(fmt::format("<message to='{}@localhost' type='chat' id='after'><body>after</body></message>", appUser));
  EXPECT_TRUE(within(30, [&] { return keeps(store, friendName, "after"); }, {&buddy}));
  ASSERT_TRUE(app->write("contacts"));
  ASSERT_TRUE(app->waitForLine("contacts written", 30));
  EXPECT_EQ(app->quit(), 0);
  std::vector<std::string> reported;
  std::ifstream in(dir / "contacts");
  for (std::string name; std::getline(in, name);) { reported.push_back(name); }
  std::string list;
  for (const auto& name : reported) { list += (list.empty() ? "" : ",") + name; }
  std::printf("roster answered by a stranger %d times: the app reports [%s] (its friend: %s)\n", stranger.answered(),
              list.c_str(), friendName.c_str());
  std::fflush(stdout);
  EXPECT_GT(stranger.answered(), 0) << "no roster query was answered by the stranger";
  EXPECT_EQ(reported, std::vector<std::string>{friendName});
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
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

class ChatForgedDelay : public testing::TestWithParam<MembersDelay> {};

// The app was away while a member said many messages in its group; inside the catch-up (an
// archive query held on the wire) a member's live message comes with its own <delay> of
// now, then the app is killed. Started again, every message comes, each once.
TEST_P(ChatForgedDelay, AMembersDelayInsideACatchUpSkipsNothingAfterAKill) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int count = sdk::test::envNumber("VRQ_FORGED_CATCHUP_MESSAGES", 1000);
  const std::string memberName = server->uniqueName("dmember");
  const std::string appUser = server->uniqueName("dapp");
  for (const auto& name : {memberName, appUser}) { server->addAccount(name, "pw"); }
  const std::filesystem::path dir = sdk::test::freshFolder("chatforged");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";
  Wiretap tap;
  CuttableLink link(server->port(), &tap);
  ASSERT_GT(link.port(), 0);

  RawXmppClient member(memberName + "@localhost/member", server->port());
  ASSERT_TRUE(member.waitConnected());
  sdk::test::Occupants occupants(member);
  const std::string id = server->uniqueName("droom");
  makeRoom(member, id, memberName);
  auto app = startApp(dir, appUser, link.port());
  member.send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", appUser,
                          roomAddress(id)));
  ASSERT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
  std::vector<std::string> expected{"before"};
  say(member, id, "before");
  ASSERT_TRUE(within(30, [&] { return keeps(store, id, "before"); }, {&member}));
  app->kill();
  for (int i = 0; i < count; ++i) {
    expected.push_back(fmt::format("d{}", i));
    say(member, id, expected.back());
  }
  ASSERT_TRUE(member.roundTrip(/*pumps=*/12000));

  // The fifth archive page is held on the wire: some hundreds have come by then.
  tap.holdAsks("archive", /*skip=*/4);
  app = startApp(dir, appUser, link.port());
  ASSERT_TRUE(within(60, [&] { return tap.heldSoFar() > 0; }, {&member}));
  say(member, id, "live", membersDelay(GetParam(), id, stampNow()));
  expected.push_back("live");
  ASSERT_TRUE(within(30, [&] { return tap.messageReachedApp("live"); }, {&member}));
  // A word to the app after it: once kept, the app has taken in the live message.
  member.send(fmt::format("<message to='{}@localhost' type='chat' id='mark'><body>mark</body></message>", appUser));
  ASSERT_TRUE(within(30, [&] { return keeps(store, memberName, "mark"); }, {&member}));
  app->kill();
  const size_t atKill = countOf(sdk::test::shownIn(store, id), expected);
  EXPECT_LT(atKill, expected.size()) << "the catch-up was over before the kill";

  tap.holdAsks("");
  app = startApp(dir, appUser, link.port());
  EXPECT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
  say(member, id, "late");  // kept once the catch-up is over
  expected.push_back("late");
  within(60, [&] { return keeps(store, id, "late"); }, {&member});
  EXPECT_EQ(app->quit(), 0);
  const auto shown = sdk::test::shownIn(store, id);
  std::printf("a member's delay (%s) inside a catch-up, killed with %zu of %zu kept: %zu of %zu came\n",
              GetParam().name, atKill, expected.size(), countOf(shown, expected), expected.size());
  std::fflush(stdout);
  EXPECT_EQ(onceEach(shown, expected), "");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// A standard client's room that keeps no archive, the app in it as a group of its own: a
// member's live message says it was sent in 2099. The app is killed, more is said, and
// the app starts: it gets all of it (from the room's history).
TEST_P(ChatForgedDelay, AMembersDelayFromTheFutureInARoomWithoutArchiveHidesNothing) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  constexpr int kAfter = 15;
  const std::string memberName = server->uniqueName("fmember");
  const std::string appUser = server->uniqueName("fapp");
  for (const auto& name : {memberName, appUser}) { server->addAccount(name, "pw"); }
  const std::filesystem::path dir = sdk::test::freshFolder("chatforged");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";

  RawXmppClient member(memberName + "@localhost/member", server->port());
  ASSERT_TRUE(member.waitConnected());
  sdk::test::Occupants occupants(member);
  const std::string id = server->uniqueName("froom");
  makeRoom(member, id, memberName, /*archived=*/false);
  ASSERT_TRUE(member.roundTrip());
  const std::string info = member.ask(
      fmt::format("<iq type='get' to='{}' id='rawask'><query xmlns='http://jabber.org/protocol/disco#info'/></iq>",
                  roomAddress(id)));
  ASSERT_NE(info.find("muc_persistent"), std::string::npos) << info;
  ASSERT_EQ(info.find("urn:xmpp:mam:2"), std::string::npos) << "the room keeps an archive: " << info;

  auto app = startApp(dir, appUser, server->port());
  member.send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", appUser,
                          roomAddress(id)));
  ASSERT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
  say(member, id, "before");
  say(member, id, "future", membersDelay(GetParam(), id, "2099-01-01T00:00:00Z"));
  ASSERT_TRUE(within(30, [&] { return keeps(store, id, "future"); }, {&member}));
  app->kill();
  std::vector<std::string> after;
  for (int i = 0; i < kAfter; ++i) {
    after.push_back(fmt::format("after{}", i));
    say(member, id, after.back());
  }
  ASSERT_TRUE(member.roundTrip());

  app = startApp(dir, appUser, server->port());
  EXPECT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
  // Said once the app is in: it comes after the room's history.
  say(member, id, "live");
  within(30, [&] { return keeps(store, id, "live"); }, {&member});
  EXPECT_EQ(app->quit(), 0);
  const auto shown = sdk::test::shownIn(store, id);
  std::printf("a member's delay (%s) of 2099 in a room without archive: %zu of %d said while away came\n",
              GetParam().name, countOf(shown, after), kAfter);
  std::fflush(stdout);
  std::vector<std::string> expected{"before", "future"};
  expected.insert(expected.end(), after.begin(), after.end());
  expected.push_back("live");
  EXPECT_EQ(onceEach(shown, expected), "");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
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

class ChatForgedInvitation : public testing::TestWithParam<InvitationWay> {};

// A standard client invites the app to its room (archived) with a <delay> of its own that
// names the server and says 2099. The member speaks while the app is away (closed when
// invited, or killed once in the room); the app starts, enters and gets all of it.
TEST_P(ChatForgedInvitation, TheInvitersOwnDelayHidesNothingOfTheGroup) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  constexpr int kAway = 5;
  const std::string memberName = server->uniqueName("imember");
  const std::string appUser = server->uniqueName("iapp");
  for (const auto& name : {memberName, appUser}) { server->addAccount(name, "pw"); }
  const std::filesystem::path dir = sdk::test::freshFolder("chatforged");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";

  RawXmppClient member(memberName + "@localhost/member", server->port());
  ASSERT_TRUE(member.waitConnected());
  sdk::test::Occupants occupants(member);
  const std::string id = server->uniqueName("iroom");
  makeRoom(member, id, memberName);
  ASSERT_TRUE(member.roundTrip());
  const std::string invitation = fmt::format(
      "<message to='{}@localhost' id='invitation'><x xmlns='jabber:x:conference' jid='{}'/>"
      "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2099-01-01T00:00:00Z'/></message>",
      appUser, roomAddress(id));
  std::unique_ptr<ChildApp> app;
  if (GetParam().offline) {
    member.send(invitation);
    ASSERT_TRUE(member.roundTrip());
  } else {
    app = startApp(dir, appUser, server->port());
    member.send(invitation);
    ASSERT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
    app->kill();
  }
  std::vector<std::string> expected;
  for (int i = 0; i < kAway; ++i) {
    expected.push_back(fmt::format("away{}", i));
    say(member, id, expected.back());
  }
  ASSERT_TRUE(member.roundTrip());

  app = startApp(dir, appUser, server->port());
  EXPECT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member}));
  say(member, id, "late");  // kept after what the app missed
  expected.push_back("late");
  within(60, [&] { return keeps(store, id, "late"); }, {&member});
  EXPECT_EQ(app->quit(), 0);
  const auto shown = sdk::test::shownIn(store, id);
  std::printf("an invitation with the inviter's delay of 2099 (%s): %zu of %zu the group said came\n", GetParam().name,
              countOf(shown, expected), expected.size());
  std::fflush(stdout);
  EXPECT_EQ(onceEach(shown, expected), "");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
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
TEST(ChatForged, ArchivePagesInAStrangersInvitationsAreNoMessages) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int count = sdk::test::envNumber("VRQ_FORGED_PAGES_MESSAGES", 1500);
  constexpr int kAfter = 50;
  const std::string memberName = server->uniqueName("pmember");
  const std::string strangerName = server->uniqueName("pstranger");
  const std::string appUser = server->uniqueName("papp");
  for (const auto& name : {memberName, strangerName, appUser}) { server->addAccount(name, "pw"); }
  const std::filesystem::path dir = sdk::test::freshFolder("chatforged");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";
  Wiretap tap;
  CuttableLink link(server->port(), &tap);
  ASSERT_GT(link.port(), 0);

  RawXmppClient member(memberName + "@localhost/member", server->port());
  RawXmppClient stranger(strangerName + "@localhost/stranger", server->port());
  ASSERT_TRUE(member.waitConnected() && stranger.waitConnected());
  sdk::test::Occupants occupants(member);
  const std::string id = server->uniqueName("proom");
  makeRoom(member, id, memberName);
  auto app = startApp(dir, appUser, link.port());
  member.send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", appUser,
                          roomAddress(id)));
  ASSERT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member, &stranger}));
  std::vector<std::string> said{"before"};
  say(member, id, "before");
  ASSERT_TRUE(within(30, [&] { return keeps(store, id, "before"); }, {&member, &stranger}));
  app->kill();
  auto speak = [&](const std::string& stem, int n) {
    for (int i = 0; i < n; ++i) {
      said.push_back(fmt::format("{}{}", stem, i));
      say(member, id, said.back());
    }
    ASSERT_TRUE(member.roundTrip(/*pumps=*/12000));
  };
  speak("p", count);

  // The fifth archive page waits on the wire for good: the catch-up is under way as the
  // stranger's invitations come, and no page after them.
  tap.holdOneAsk("archive", /*skip=*/4);
  app = startApp(dir, appUser, link.port());
  ASSERT_TRUE(within(60, [&] { return tap.heldSoFar() > 0; }, {&member, &stranger}));
  const auto queries = tap.archiveQueries();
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
        fmt::arg("room", roomAddress(id)), fmt::arg("outer", outerId), fmt::arg("app", appUser),
        fmt::arg("query", queryId), fmt::arg("forged", forged.back()), fmt::arg("member", memberName)));
  };
  // Guessed ids (the app counts its queries from a small number up), then the one it uses.
  for (int guess = 0; guess <= 400; guess += guess < 20 ? 1 : 50) {
    invite(fmt::format("cu{}", guess), fmt::format("guess{}", guess));
  }
  invite(queries.back(), "forgedlast");
  ASSERT_TRUE(within(30, [&] { return tap.messageReachedApp("forgedlast"); }, {&member, &stranger}));
  // A word to the app after them: once kept, the app has taken them in. Killed there.
  member.send(fmt::format("<message to='{}@localhost' type='chat' id='mark'><body>mark</body></message>", appUser));
  ASSERT_TRUE(within(30, [&] { return keeps(store, memberName, "mark"); }, {&member, &stranger}));
  app->kill();
  const size_t awaySaid = said.size();
  const size_t firstKill = countOf(sdk::test::shownIn(store, id), said);

  // Once in the room again, a live word: kept once the catch-up is over.
  auto startAndCatchUp = [&](const std::string& live) {
    app = startApp(dir, appUser, link.port());
    EXPECT_TRUE(within(30, [&] { return occupants.in(id).contains(appUser); }, {&member, &stranger}));
    say(member, id, live);
    said.push_back(live);
    within(60, [&] { return keeps(store, id, live); }, {&member, &stranger});
  };
  tap.holdAsks("");
  startAndCatchUp("now");
  const size_t caughtUp = countOf(sdk::test::shownIn(store, id), said);
  const size_t before = said.size();
  speak("q", kAfter);
  const std::vector<std::string> after(said.begin() + static_cast<std::ptrdiff_t>(before), said.end());
  // Killed as the first of them reaches it.
  EXPECT_TRUE(within(30, [&] { return tap.messageReachedApp(after.front()); }, {&member, &stranger}));
  app->kill();
  const size_t secondKill = countOf(sdk::test::shownIn(store, id), after);
  startAndCatchUp("late");
  EXPECT_EQ(app->quit(), 0);

  const auto shown = sdk::test::shownIn(store, id);
  const size_t forgedKept = countOf(shown, forged);
  std::set<std::string> saidSet(said.begin(), said.end());
  saidSet.insert("mark");
  std::vector<std::string> notSaid;
  for (const auto& kept : sdk::test::storedFrom(store, memberName).first) {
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
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace chatforged
