// Where a group picks up again after the app was away, from outside: the app a child process
// (this binary running a disabled case) against the test Prosody, the other members bare
// clients here. The clocks that would hide messages are the app's own (run ahead by the
// test: "minutes later" is an offset, never waited out) and a member's (its messages carry
// the app's wire time, ahead of the server's). The app reaches the server through a relay
// here, so that the test can cut it off while the server stays up for the others.
//
// Each ends with every message the rooms said kept once, in the order the rooms said them.
// VRQ_RESUME_MESSAGES, VRQ_RESUME_FAST_MESSAGES and VRQ_RESUME_ROOM_MESSAGES run more by hand.

#include "Platform/base/Clock.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/Platform/sdk/ChatRelay.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"
#include "tests/Platform/sdk/RoomClients.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using sdk::test::ChildApp;
using sdk::test::CuttableLink;
using sdk::test::invite;
using sdk::test::makeRoom;
using sdk::test::RawXmppClient;
using sdk::test::roomAddress;
using sdk::test::say;
using sdk::test::within;

// The app's wall clock, run ahead of the real one by what the test says.
class AheadClock : public base::Clock {
 public:
  double now() const override { return real_.now(); }
  double wallNow() const override { return real_.wallNow() + ahead_.load(); }
  void setAhead(double seconds) { ahead_ = seconds; }

 private:
  base::RealClock real_;
  std::atomic<double> ahead_{0};
};

// What a member sees of its rooms: who is in them ("room@service/nick"), and what they say
// ("room@service/nick text").
class RoomView {
 public:
  explicit RoomView(RawXmppClient& member) : member_(member) {
    xmpp_handler_add(member_.conn, onPresence, nullptr, "presence", nullptr, this);
    xmpp_handler_add(member_.conn, onMessage, nullptr, "message", "groupchat", this);
  }
  ~RoomView() {
    xmpp_handler_delete(member_.conn, onPresence);
    xmpp_handler_delete(member_.conn, onMessage);
  }
  RoomView(const RoomView&) = delete;
  RoomView& operator=(const RoomView&) = delete;

  bool present(const std::string& occupant) const { return present_.contains(occupant); }
  bool said(const std::string& line) const { return said_.contains(line); }

 private:
  static int onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* view = static_cast<RoomView*>(data);
    const char* from = xmpp_stanza_get_from(stanza);
    const char* type = xmpp_stanza_get_type(stanza);
    if (from && type && std::string_view(type) == "unavailable") {
      view->present_.erase(from);
    } else if (from && !type) {
      view->present_.insert(from);
    }
    return 1;
  }
  static int onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* view = static_cast<RoomView*>(data);
    const char* from = xmpp_stanza_get_from(stanza);
    char* text = xmpp_message_get_body(stanza);
    if (from && text) { view->said_.insert(std::string(from) + " " + text); }
    if (text) { xmpp_free(view->member_.ctx, text); }
    return 1;
  }

  RawXmppClient& member_;
  std::set<std::string> present_;
  std::set<std::string> said_;
};

// The app signed in as `user` through `port`, its clock `ahead` seconds ahead, once ready.
std::unique_ptr<ChildApp> startApp(const std::filesystem::path& dir, const std::string& user, int port, int ahead = 0) {
  return sdk::test::startChildApp("ChatGroupResume.DISABLED_App", dir, user, port,
                                  {{"VRQ_CLOCK_AHEAD", std::to_string(ahead)}});
}

// Empty when the room shows exactly `expected` in that order; else what is wrong.
std::string orderFault(const std::vector<std::string>& shown, const std::vector<std::string>& expected) {
  if (shown == expected) { return {}; }
  std::set<std::string> distinct(shown.begin(), shown.end());
  long missing = 0;
  for (const auto& id : expected) { missing += distinct.contains(id) ? 0 : 1; }
  auto [at, there] = std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end());
  return fmt::format("{} shown of {}: {} missing, {} twice; first out of place: {} where {} belongs", shown.size(),
                     expected.size(), missing, shown.size() - distinct.size(), at == shown.end() ? "none" : *at,
                     there == expected.end() ? "none" : *there);
}

size_t countShown(const std::vector<std::string>& shown, const std::vector<std::string>& said) {
  std::set<std::string> ids(shown.begin(), shown.end());
  return static_cast<size_t>(std::count_if(said.begin(), said.end(), [&](const auto& id) { return ids.contains(id); }));
}

}  // namespace

// The app: signs in and keeps what arrives, its wall clock VRQ_CLOCK_AHEAD seconds ahead,
// until killed or its input closes. Lines: "ahead SECONDS" moves the clock (from then on
// ahead of the real one by that); "say ROOM ID TEXT" writes TEXT in the group as the person
// does, under message id ID.
TEST(ChatGroupResume, DISABLED_App) {
  const char* dir = std::getenv("VRQ_KILL_DIR");
  const char* user = std::getenv("VRQ_KILL_USER");
  if (!dir || !user) { GTEST_SKIP() << "run by the other ChatGroupResume cases"; }
  static AheadClock clock;  // the process ends without unwinding
  clock.setAhead(sdk::test::envNumber("VRQ_CLOCK_AHEAD", 0));
  base::Clock::setCurrent(&clock);
  auto client = sdk::test::childClient(dir);
  auto screens = std::make_shared<sdk::test::BusyScreens>();
  client->addObserver(screens);
  sdk::test::serveChildApp(std::move(client), user, [](sdk::ChatClient& client, const std::string& line) {
    std::istringstream words(line);
    std::string command, room, id, text;
    words >> command;
    if (double seconds = 0; command == "ahead" && words >> seconds) { clock.setAhead(seconds); }
    if (command == "say" && words >> room >> id >> text) {
      auto message = sdk::ChatMessage::create(room, sdk::ChatKind::Group, {sdk::ChatBody::textBody(text)});
      message->messageId = id;
      client.postMessage(message);
    }
  });
}

// The app is cut off from the server (which stays up for the others) while a member speaks;
// minutes later by its clock the person writes a reply, which waits unsent, and quits. Back
// with the connection, the app gets what was said before the reply.
TEST(ChatGroupResume, AReplyWrittenWhileCutOffLeavesWhatCameBeforeItToCome) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int count = sdk::test::envNumber("VRQ_RESUME_MESSAGES", 30);
  const std::string memberName = server->uniqueName("cmember");
  const std::string appUser = server->uniqueName("capp");
  server->addAccount(memberName, "pw");
  server->addAccount(appUser, "pw");
  const std::filesystem::path dir = sdk::test::freshFolder("chatresume");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";
  CuttableLink link(server->port());
  ASSERT_GT(link.port(), 0);

  RawXmppClient member(memberName + "@localhost/member", server->port());
  ASSERT_TRUE(member.waitConnected());
  RoomView view(member);
  const std::string id = server->uniqueName("cutroom");
  makeRoom(member, id, memberName);
  auto app = startApp(dir, appUser, link.port());
  invite(member, appUser, id);
  ASSERT_TRUE(within(30, [&] { return view.present(roomAddress(id) + "/" + appUser); }, {&member}));
  std::vector<std::string> expected{"before"};
  say(member, id, expected.back());
  ASSERT_TRUE(within(30, [&] { return !sdk::test::shownIn(store, id).empty(); }, {&member}));

  link.cut();
  std::vector<std::string> meanwhile;
  for (int i = 0; i < count; ++i) {
    meanwhile.push_back(fmt::format("cut{}", i));
    say(member, id, meanwhile.back());
  }
  ASSERT_TRUE(member.roundTrip(/*pumps=*/4000));
  expected.insert(expected.end(), meanwhile.begin(), meanwhile.end());
  // Five and a half minutes later by the app's clock.
  ASSERT_TRUE(app->write("ahead 330"));
  ASSERT_TRUE(app->write(fmt::format("say {} reply0 reply", id)));
  ASSERT_TRUE(within(30, [&] { return sdk::test::storedFrom(store, appUser).first.contains("reply0"); }));
  expected.push_back("reply0");
  EXPECT_EQ(app->quit(), 0);

  link.restore();
  app = startApp(dir, appUser, link.port(), /*ahead=*/330);
  // The reply in the room: the app is in again, and its catch-up under way.
  EXPECT_TRUE(within(30, [&] { return view.said(roomAddress(id) + "/" + appUser + " reply"); }, {&member}));
  within(60, [&] { return sdk::test::shownIn(store, id).size() >= expected.size(); }, {&member});
  EXPECT_EQ(app->quit(), 0);
  const auto shown = sdk::test::shownIn(store, id);
  std::printf("reply written while cut off: %zu of %d said before it came\n", countShown(shown, meanwhile), count);
  std::fflush(stdout);
  EXPECT_EQ(orderFault(shown, expected), "");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// A member's clock runs ten minutes ahead of the server's (its messages carry the app's
// wire time); the app is away eleven minutes while that member speaks, starts, is killed
// inside its catch-up and starts again: it gets the rest.
TEST(ChatGroupResume, AFastClockAndAKillInsideTheCatchUpLoseNothing) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int count = sdk::test::envNumber("VRQ_RESUME_FAST_MESSAGES", 1000);
  const std::string ownerName = server->uniqueName("fowner");
  const std::string fastName = server->uniqueName("ffast");
  const std::string appUser = server->uniqueName("fapp");
  for (const auto& name : {ownerName, fastName, appUser}) { server->addAccount(name, "pw"); }
  const std::filesystem::path dir = sdk::test::freshFolder("chatresume");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";

  RawXmppClient owner(ownerName + "@localhost/owner", server->port());
  ASSERT_TRUE(owner.waitConnected());
  RoomView view(owner);
  const std::string id = server->uniqueName("fastroom");
  makeRoom(owner, id, ownerName);
  auto app = startApp(dir, appUser, server->port());
  invite(owner, appUser, id);
  ASSERT_TRUE(within(30, [&] { return view.present(roomAddress(id) + "/" + appUser); }, {&owner}));
  std::vector<std::string> expected{"before"};
  say(owner, id, expected.back());
  ASSERT_TRUE(within(30, [&] { return !sdk::test::shownIn(store, id).empty(); }, {&owner}));
  app->kill();

  RawXmppClient fast(fastName + "@localhost/phone", server->port());
  ASSERT_TRUE(fast.waitConnected());
  fast.send(fmt::format("<presence to='{}/{}'><x xmlns='http://jabber.org/protocol/muc'/></presence>", roomAddress(id),
                        fastName));
  std::vector<std::string> said;
  for (int i = 0; i < count; ++i) {
    const auto ahead = std::chrono::system_clock::now() + std::chrono::minutes(10);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ahead.time_since_epoch()).count();
    said.push_back(fmt::format("f{}", i));
    fast.send(
        fmt::format("<message type='groupchat' to='{}' id='{}'><body>{}</body>"
                    "<bodies xmlns='urn:velotrix:chat:bodies' ts='{}'/></message>",
                    roomAddress(id), said.back(), said.back(), ms));
  }
  ASSERT_TRUE(fast.roundTrip(/*pumps=*/12000));
  expected.insert(expected.end(), said.begin(), said.end());

  // Eleven minutes later by the app's clock; killed once about a tenth is kept.
  app = startApp(dir, appUser, server->port(), /*ahead=*/660);
  const size_t killAt = 1 + static_cast<size_t>(count) / 10;
  ASSERT_TRUE(within(60, [&] { return sdk::test::shownIn(store, id).size() >= killAt; }, {&owner, &fast}));
  app->kill();
  const size_t atKill = countShown(sdk::test::shownIn(store, id), said);
  EXPECT_LT(atKill, said.size()) << "the catch-up was over before the kill";

  app = startApp(dir, appUser, server->port(), /*ahead=*/660);
  within(60, [&] { return sdk::test::shownIn(store, id).size() >= expected.size(); }, {&owner, &fast});
  EXPECT_EQ(app->quit(), 0);
  const auto shown = sdk::test::shownIn(store, id);
  std::printf("fast clock, killed in the catch-up with %zu of %d kept: %zu of %d never came\n", atKill, count,
              said.size() - countShown(shown, said), count);
  std::fflush(stdout);
  EXPECT_EQ(orderFault(shown, expected), "");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Rooms the app entered and has kept nothing of (quiet until it was killed) get everything
// said while it was away, not the newest part that a first entry brings. Rooms whose
// invitation came while it was away, with a live message kept at the first start, show all
// that was said since the invitation in the room's order, above that message.
TEST(ChatGroupResume, RoomsKeptNothingOfGetAllTheySaidInTheirOrder) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int perRoom = sdk::test::envNumber("VRQ_RESUME_ROOM_MESSAGES", 300);
  constexpr int kQuietRooms = 4;
  constexpr int kSaidBeforeEntry = 100;  // more than a standard room's history
  const std::string ownerName = server->uniqueName("rowner");
  const std::string appUser = server->uniqueName("rapp");
  server->addAccount(ownerName, "pw");
  server->addAccount(appUser, "pw");
  const std::filesystem::path dir = sdk::test::freshFolder("chatresume");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / appUser / "chat.sqlite";

  RawXmppClient owner(ownerName + "@localhost/owner", server->port());
  ASSERT_TRUE(owner.waitConnected());
  RoomView view(owner);
  auto inRoom = [&](const std::string& id) { return view.present(roomAddress(id) + "/" + appUser); };
  std::vector<std::string> quiet;
  auto app = startApp(dir, appUser, server->port());
  for (int r = 0; r < kQuietRooms; ++r) {
    quiet.push_back(server->uniqueName("quietroom"));
    makeRoom(owner, quiet.back(), ownerName);
    invite(owner, appUser, quiet.back());
  }
  ASSERT_TRUE(within(30, [&] { return std::all_of(quiet.begin(), quiet.end(), inRoom); }, {&owner}));
  // Killed once a word of the owner's that came after the entries is kept: the entries are
  // settled by then, as after any while in the rooms.
  owner.send(
      fmt::format("<message to='{}@localhost' type='chat' id='settled'><body>settled</body></message>", appUser));
  ASSERT_TRUE(within(30, [&] { return !sdk::test::shownIn(store, ownerName).empty(); }, {&owner}));
  app->kill();

  std::map<std::string, std::vector<std::string>> expected;
  for (int r = 0; r < kQuietRooms; ++r) {
    for (int i = 0; i < perRoom; ++i) {
      expected[quiet[r]].push_back(fmt::format("q{}_{}", r, i));
      say(owner, quiet[r], expected[quiet[r]].back());
    }
  }
  // Invited while away: by a standard client, and as the app invites (naming the group).
  const std::vector<std::string> late{server->uniqueName("lateroom"), server->uniqueName("lateroom")};
  for (size_t r = 0; r < late.size(); ++r) {
    makeRoom(owner, late[r], ownerName);
    if (r == 0) {
      invite(owner, appUser, late[r]);
    } else {
      owner.send(
          fmt::format("<message to='{}@localhost' id='inv{}'><x xmlns='jabber:x:conference' jid='{}' reason=''/>"
                      "<group xmlns='urn:velotrix:chat:group' id='{}' subject='late'/></message>",
                      appUser, r, roomAddress(late[r]), late[r]));
    }
    for (int i = 0; i < kSaidBeforeEntry; ++i) {
      expected[late[r]].push_back(fmt::format("l{}_{}", r, i));
      say(owner, late[r], expected[late[r]].back());
    }
  }
  ASSERT_TRUE(owner.roundTrip(/*pumps=*/12000));

  auto complete = [&] {
    return std::all_of(expected.begin(), expected.end(), [&](const auto& room) {
      return sdk::test::shownIn(store, room.first).size() >= room.second.size();
    });
  };
  app = startApp(dir, appUser, server->port());
  ASSERT_TRUE(within(30, [&] { return std::all_of(late.begin(), late.end(), inRoom); }, {&owner}));
  for (size_t r = 0; r < late.size(); ++r) {
    expected[late[r]].push_back(fmt::format("live{}", r));
    say(owner, late[r], expected[late[r]].back());
  }
  within(60, complete, {&owner});
  std::string firstStart;
  for (const auto& room : quiet) {
    const size_t came = countShown(sdk::test::shownIn(store, room), expected[room]);
    firstStart += fmt::format(" {} of {};", came, perRoom);
    EXPECT_EQ(came, expected[room].size()) << room << " at the first start";
  }
  EXPECT_EQ(app->quit(), 0);

  app = startApp(dir, appUser, server->port());
  within(60, complete, {&owner});
  EXPECT_EQ(app->quit(), 0);
  std::printf("rooms kept nothing of, at the first start:%s", firstStart.c_str());
  for (const auto& room : late) {
    const std::string fault = orderFault(sdk::test::shownIn(store, room), expected[room]);
    std::printf(" invited while away, at the next start: %s;", fault.empty() ? "in order" : fault.c_str());
  }
  std::printf("\n");
  std::fflush(stdout);
  for (const auto& [room, ids] : expected) { EXPECT_EQ(orderFault(sdk::test::shownIn(store, room), ids), "") << room; }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
