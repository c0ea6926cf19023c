// The app killed (SIGKILL) at a random moment, over XMPP against the test Prosody: the app
// is a child process (this binary again, running a disabled case), the peer a bare client
// here.
//
// As the receiver, while the peer's messages arrive, each asking for a receipt. A receipt
// or the server's acknowledgement that ran ahead of the store's commit loses what the kill
// caught uncommitted: the server lets go of it and the peer believes it delivered. After
// each kill the app starts again and must end with every message once, and no message the
// peer had a receipt for may be missing from what the store held at the kill.
//
// As the sender, while the person types a burst of messages: one that left before the
// store's commit held it reaches the peer and is missing from the sender's own history.
//
// CI runs a few rounds; VRQ_KILL_ROUNDS and VRQ_KILL_MESSAGES (receiver), VRQ_KILL_SENDS
// (sender) run more by hand.

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using sdk::test::BusyScreens;
using sdk::test::endApp;
using sdk::test::envNumber;
using sdk::test::freshFolder;
using sdk::test::shownIn;
using sdk::test::storedFrom;
using App = sdk::test::ChildApp;
using Steady = std::chrono::steady_clock;

// The app signed in as `user`, keeping its store under `dir`, once it says it is ready.
std::unique_ptr<App> startReceiver(const std::filesystem::path& dir, const std::string& user, int port) {
  return sdk::test::startChildApp("ChatKillLoop.DISABLED_Receiver", dir, user, port);
}

// How often each text is kept in the store file among the messages from `sender`.
std::map<std::string, int> textsFrom(const std::filesystem::path& store, const std::string& sender) {
  std::map<std::string, int> texts;
  for (const auto& id : storedFrom(store, sender).first) {
    for (const auto& row : sdk::test::rowsOf(store, sender, id)) {
      auto bodies = base::Value::parseJson(row.bodies);
      if (!bodies.ok()) { continue; }
      for (const auto& body : bodies.value().items()) { ++texts[body["text"].text()]; }
    }
  }
  return texts;
}

std::string textsShown(const std::map<std::string, int>& texts) {
  std::string shown;
  for (const auto& [text, times] : texts) { shown += fmt::format("{}{} x{}", shown.empty() ? "" : ", ", text, times); }
  return shown;
}

}  // namespace

// The app: signs in and keeps what arrives until killed, or until its input closes.
TEST(ChatKillLoop, DISABLED_Receiver) {
  const char* dir = std::getenv("VRQ_KILL_DIR");
  const char* user = std::getenv("VRQ_KILL_USER");
  if (!dir || !user) { GTEST_SKIP() << "run by ChatKillLoop.EveryMessageOnceAcrossKills"; }
  auto client = sdk::test::childClient(dir);
  auto screens = std::make_shared<BusyScreens>();
  client->addObserver(screens);
  sdk::test::serveChildApp(std::move(client), user);
}

TEST(ChatKillLoop, EveryMessageOnceAcrossKills) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int rounds = envNumber("VRQ_KILL_ROUNDS", 2);
  const int count = envNumber("VRQ_KILL_MESSAGES", 1500);
  const unsigned seed = static_cast<unsigned>(envNumber("VRQ_KILL_SEED", static_cast<int>(std::random_device{}())));
  std::mt19937 random(seed);
  const std::filesystem::path root = freshFolder("chatkill");
  ASSERT_FALSE(root.empty());
  long lostTotal = 0, doubledTotal = 0, receiptedUnkeptTotal = 0, caughtUncommitted = 0;

  for (int round = 0; round < rounds; ++round) {
    const std::string sender = server->uniqueName("ksend");
    const std::string receiver = server->uniqueName("krecv");
    server->addAccount(sender, "pw");
    server->addAccount(receiver, "pw");
    const auto dir = root / std::to_string(round);
    std::filesystem::create_directories(dir);
    const auto store = dir / "users" / receiver / "chat.sqlite";

    sdk::test::RawXmppClient peer(sender + "@localhost/peer", server->port(), "pw");
    ASSERT_TRUE(peer.waitConnected());
    std::set<std::string> receipted;
    xmpp_handler_add(
        peer.conn,
        [](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
          xmpp_stanza_t* received = xmpp_stanza_get_child_by_name_and_ns(stanza, "received", "urn:xmpp:receipts");
          const char* id = received ? xmpp_stanza_get_attribute(received, "id") : nullptr;
          if (id) { static_cast<std::set<std::string>*>(data)->insert(id); }
          return 1;
        },
        nullptr, "message", nullptr, &receipted);
    peer.send("<presence/>");  // receipts come to the bare address: an available session takes them

    auto startApp = [&] { return startReceiver(dir, receiver, server->port()); };

    auto app = startApp();
    for (int i = 0; i < count; ++i) {
      peer.send(
          fmt::format("<message to='{}@localhost' type='chat' id='k{}'><body>{}</body>"
                      "<request xmlns='urn:xmpp:receipts'/></message>",
                      receiver, i, i));
    }
    // Killed somewhere while the messages arrive (the burst takes about a second here).
    const auto killAt = Steady::now() + std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 1200)(random));
    while (Steady::now() < killAt) { peer.pump(); }
    app->kill();
    app.reset();
    // The receipts the server had from the app are here (behind what the peer still sends).
    ASSERT_TRUE(peer.roundTrip(/*pumps=*/12000));
    const auto atKill = storedFrom(store, sender).first;
    const size_t receiptedAtKill = receipted.size();
    if (atKill.size() < static_cast<size_t>(count)) { ++caughtUncommitted; }
    long receiptedUnkept = 0;
    for (const auto& id : receipted) { receiptedUnkept += atKill.contains(id) ? 0 : 1; }

    app = startApp();
    auto deadline = Steady::now() + std::chrono::seconds(60);
    std::pair<std::set<std::string>, long> kept;
    while (Steady::now() < deadline) {
      for (int i = 0; i < 20; ++i) { peer.pump(); }
      kept = storedFrom(store, sender);
      if (kept.first.size() >= static_cast<size_t>(count) && receipted.size() >= static_cast<size_t>(count)) { break; }
    }
    EXPECT_EQ(app->quit(), 0);
    kept = storedFrom(store, sender);
    const long lost = count - static_cast<long>(kept.first.size());
    const long doubled = kept.second - static_cast<long>(kept.first.size());
    lostTotal += lost;
    doubledTotal += doubled;
    receiptedUnkeptTotal += receiptedUnkept;
    std::printf(
        "round %d: killed with %zu of %d kept, %zu receipted; %ld receipted but not kept; at the end %ld lost, "
        "%ld doubled, %zu receipted\n",
        round + 1, atKill.size(), count, receiptedAtKill, receiptedUnkept, lost, doubled, receipted.size());
    std::fflush(stdout);
  }
  std::printf(
      "kill loop (seed %u): %d rounds of %d messages, %ld caught uncommitted; %ld lost, %ld doubled, %ld "
      "receipted before they were kept\n",
      seed, rounds, count, caughtUncommitted, lostTotal, doubledTotal, receiptedUnkeptTotal);
  EXPECT_EQ(lostTotal, 0);
  EXPECT_EQ(doubledTotal, 0);
  EXPECT_EQ(receiptedUnkeptTotal, 0);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

// A standard client may send a message without an id, which the app keeps under one of its
// own. Kept, it waits for the server to ask for the app's count (here only once 1000 stanzas
// wait, so none is counted), and a kill leaves it to the server, which hands it out again,
// stamped, at the next sign-in. Each is kept once, two alike included, also when a second
// kill has them handed out a third time; what the peer says alike while the app is away (the
// same words twice in a second, which the server stamps alike) is new words.
TEST(ChatKillLoop, MessagesWithoutIdsKeptButNotCountedAtAKillAreKeptOnce) {
  auto server = sdk::test::makeXmppTestServer()->withLateCounts();
  if (!server || !server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const std::string sender = server->uniqueName("nsend");
  const std::string receiver = server->uniqueName("nrecv");
  server->addAccount(sender, "pw");
  server->addAccount(receiver, "pw");
  const std::filesystem::path dir = freshFolder("chatnoid");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / receiver / "chat.sqlite";
  sdk::test::RawXmppClient peer(sender + "@localhost/peer", server->port(), "pw");
  ASSERT_TRUE(peer.waitConnected());
  auto say = [&](const std::string& text, const std::string& id = {}) {
    peer.send(fmt::format("<message to='{}@localhost' type='chat'{}><body>{}</body></message>", receiver,
                          id.empty() ? "" : " id='" + id + "'", text));
  };
  // Whether the store holds `rows` of the peer's messages (or the one of id `id`) within 60 s.
  auto keeps = [&](long rows, const std::string& id = {}) {
    for (auto until = Steady::now() + std::chrono::seconds(60); Steady::now() < until;) {
      peer.pump();
      const auto kept = storedFrom(store, sender);
      if (id.empty() ? kept.second >= rows : kept.first.contains(id)) { return true; }
    }
    return false;
  };

  auto app = startReceiver(dir, receiver, server->port());
  for (const char* text : {"ok", "fine", "ok", "later"}) { say(text); }
  ASSERT_TRUE(keeps(4));
  app->kill();
  app = startReceiver(dir, receiver, server->port());
  say("after", "after-1");
  ASSERT_TRUE(keeps(0, "after-1"));
  const auto afterAKill = textsFrom(store, sender);
  app->kill();
  say("ok");
  say("ok");  // the server stamps both with one second
  app = startReceiver(dir, receiver, server->port());
  say("after", "after-2");
  ASSERT_TRUE(keeps(0, "after-2"));
  EXPECT_EQ(app->quit(), 0);
  const auto afterTwo = textsFrom(store, sender);
  std::printf("without ids across a kill: %s; after a second kill and two oks said while away: %s\n",
              textsShown(afterAKill).c_str(), textsShown(afterTwo).c_str());
  std::fflush(stdout);
  EXPECT_EQ(afterAKill, (std::map<std::string, int>{{"after", 1}, {"fine", 1}, {"later", 1}, {"ok", 2}}));
  EXPECT_EQ(afterTwo, (std::map<std::string, int>{{"after", 2}, {"fine", 1}, {"later", 1}, {"ok", 4}}));
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The app as the sender: signs in, then for each line "burst COUNT TAG" types COUNT
// messages to the peer, one a turn ("TAG-0", "TAG-1", ...), until killed or its input closes.
TEST(ChatKillLoop, DISABLED_Sender) {
  const char* dir = std::getenv("VRQ_KILL_DIR");
  const char* user = std::getenv("VRQ_KILL_USER");
  const char* peer = std::getenv("VRQ_KILL_PEER");
  if (!dir || !user || !peer) { GTEST_SKIP() << "run by ChatKillLoop.WhatThePeerGotIsInTheSendersHistoryAcrossKills"; }
  std::function<void(sdk::ChatClient&, int, int, std::string)> type = [&](sdk::ChatClient& client, int next, int count,
                                                                          std::string tag) {
    if (next >= count) { return; }
    client.postMessage(sdk::ChatMessage::create(peer, sdk::ChatKind::Single,
                                                {sdk::ChatBody::textBody(tag + "-" + std::to_string(next))}));
    base::RunLoop::main().post([&type, &client, next, count, tag] { type(client, next + 1, count, tag); });
  };
  sdk::test::serveChildApp(sdk::test::childClient(dir), user,
                           [&type](sdk::ChatClient& client, const std::string& line) {
                             char tag[32] = {};
                             int count = 0;
                             if (std::sscanf(line.c_str(), "burst %d %31s", &count, tag) == 2) {
                               type(client, 0, count, tag);
                             }
                           });
}

// The app killed 2 to 150 ms into each burst of 100 to 300 messages it types to a peer, and
// started again (it sends what it kept unsent): every message the peer got is in the
// sender's own history.
TEST(ChatKillLoop, WhatThePeerGotIsInTheSendersHistoryAcrossKills) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  const int kills = envNumber("VRQ_KILL_SENDS", 3);
  const unsigned seed = static_cast<unsigned>(envNumber("VRQ_KILL_SEED", static_cast<int>(std::random_device{}())));
  std::mt19937 random(seed);
  const std::filesystem::path dir = freshFolder("chatkill");
  ASSERT_FALSE(dir.empty());
  const std::string sender = server->uniqueName("ksender");
  const std::string peerUser = server->uniqueName("kpeer");
  server->addAccount(sender, "pw");
  server->addAccount(peerUser, "pw");
  const auto store = dir / "users" / sender / "chat.sqlite";

  sdk::test::RawXmppClient peer(peerUser + "@localhost/peer", server->port(), "pw");
  ASSERT_TRUE(peer.waitConnected());
  struct Got {
    std::string from;
    std::set<std::string> ids;
  } got{sender + "@localhost", {}};
  xmpp_handler_add(
      peer.conn,
      [](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
        auto* got = static_cast<Got*>(data);
        const char* from = xmpp_stanza_get_from(stanza);
        const char* id = xmpp_stanza_get_id(stanza);
        if (from && id && std::string(from).starts_with(got->from) && xmpp_stanza_get_child_by_name(stanza, "body")) {
          got->ids.insert(id);
        }
        return 1;
      },
      nullptr, "message", nullptr, &got);
  peer.send("<presence/>");

  auto startApp = [&] {
    return sdk::test::startChildApp("ChatKillLoop.DISABLED_Sender", dir, sender, server->port(),
                                    {{"VRQ_KILL_PEER", peerUser}});
  };
  int typed = 0;
  for (int kill = 0; kill < kills; ++kill) {
    auto app = startApp();
    const int count = std::uniform_int_distribution<int>(100, 300)(random);
    typed += count;
    ASSERT_TRUE(app->write(fmt::format("burst {} b{}", count, kill)));
    const auto killAt = Steady::now() + std::chrono::milliseconds(std::uniform_int_distribution<int>(2, 150)(random));
    while (Steady::now() < killAt) { peer.pump(); }
    app->kill();
  }
  // Once more, to the end: what was kept unsent goes now.
  auto app = startApp();
  for (int i = 0; i < 3; ++i) { ASSERT_TRUE(peer.roundTrip(/*pumps=*/4000)); }
  EXPECT_EQ(app->quit(), 0);
  ASSERT_TRUE(peer.roundTrip(/*pumps=*/4000));

  const auto kept = storedFrom(store, sender).first;
  long missing = 0;
  for (const auto& id : got.ids) { missing += kept.contains(id) ? 0 : 1; }
  std::printf(
      "sender kill loop (seed %u): %d kills, %d typed, %zu kept, the peer got %zu, %ld of them missing from the "
      "sender's history\n",
      seed, kills, typed, kept.size(), got.ids.size(), missing);
  std::fflush(stdout);
  EXPECT_EQ(missing, 0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The app killed while it reads what a group missed from the room's archive (more than the
// room's history: a standard client's room hands a member entering its newest 20): started
// again, it ends with every message the room sent once, in the room's order.
TEST(ChatKillLoop, AGroupCatchUpCutShortByAKillEndsWithEveryMessageOnceInOrder) {
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no chat server on this machine"; }
  // Enough that the store's first commits, which take in hundreds at a time while the app is
  // busy, leave some of it for after the kill.
  const int count = envNumber("VRQ_KILL_MESSAGES", 1000);
  const unsigned seed = static_cast<unsigned>(envNumber("VRQ_KILL_SEED", static_cast<int>(std::random_device{}())));
  std::mt19937 random(seed);
  const std::string sender = server->uniqueName("gsend");
  const std::string receiver = server->uniqueName("grecv");
  server->addAccount(sender, "pw");
  server->addAccount(receiver, "pw");
  const std::filesystem::path dir = freshFolder("chatkillgroup");
  ASSERT_FALSE(dir.empty());
  const auto store = dir / "users" / receiver / "chat.sqlite";

  // The peer makes the room as a standard client does and speaks in it under its own name.
  sdk::test::RawXmppClient peer(sender + "@localhost/peer", server->port(), "pw");
  ASSERT_TRUE(peer.waitConnected());
  const std::string id = server->uniqueName("kroom");
  const std::string room = id + "@conference.localhost";
  peer.send(fmt::format("<presence to='{}/{}'><x xmlns='http://jabber.org/protocol/muc'/></presence>", room, sender));
  peer.send(
      fmt::format("<iq type='set' to='{}' id='cfg'><query xmlns='http://jabber.org/protocol/muc#owner'>"
                  "<x xmlns='jabber:x:data' type='submit'>"
                  "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
                  "<field var='muc#roomconfig_persistentroom'><value>1</value></field></x></query></iq>",
                  room));
  auto say = [&](const std::string& text) {
    peer.send(fmt::format("<message type='groupchat' to='{}' id='{}'><body>{}</body></message>", room, text, text));
  };
  // The room hides who its occupants are: the peer is known by its address in the room.
  const std::string author = room + "/" + sender;
  // Whether the app's store holds that many of the peer's messages within `seconds`.
  auto keptWithin = [&](size_t wanted, double seconds) {
    for (auto until = Steady::now() + std::chrono::duration<double>(seconds); Steady::now() < until;) {
      if (storedFrom(store, author).first.size() >= wanted) { return true; }
    }
    return false;
  };

  // The app joins on the peer's invitation and keeps what is said there; then it is away.
  auto app = startReceiver(dir, receiver, server->port());
  peer.send(
      fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", receiver, room));
  say("before");
  ASSERT_TRUE(peer.roundTrip());
  ASSERT_TRUE(keptWithin(1, 30));
  app->kill();
  std::vector<std::string> expected{"before"};
  for (int i = 0; i < count; ++i) {
    expected.push_back(fmt::format("g{}", i));
    say(expected.back());
  }
  ASSERT_TRUE(peer.roundTrip(/*pumps=*/12000));

  // Killed somewhere in the catch-up: early, as the store commits what arrives while the app
  // is busy in large batches.
  app = startReceiver(dir, receiver, server->port());
  const size_t killAt = std::uniform_int_distribution<size_t>(2, static_cast<size_t>(count) / 5)(random);
  ASSERT_TRUE(keptWithin(killAt, 60));
  app->kill();
  const size_t atKill = storedFrom(store, author).first.size();
  EXPECT_LT(atKill, expected.size()) << "the catch-up was over before the kill";

  app = startReceiver(dir, receiver, server->port());
  EXPECT_TRUE(keptWithin(expected.size(), 60));
  EXPECT_EQ(app->quit(), 0);
  auto [ids, rows] = storedFrom(store, author);
  std::printf("group catch-up (seed %u): killed with %zu of %zu kept; at the end %zu kept in %ld rows\n", seed, atKill,
              expected.size(), ids.size(), rows);
  EXPECT_EQ(static_cast<size_t>(rows), ids.size()) << "none twice";
  const auto shown = shownIn(store, id);
  auto [at, there] = std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end());
  EXPECT_TRUE(at == shown.end() && there == expected.end())
      << shown.size() << " shown; first out of place: " << (at == shown.end() ? "none" : *at) << " where "
      << (there == expected.end() ? "none" : *there) << " belongs";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
