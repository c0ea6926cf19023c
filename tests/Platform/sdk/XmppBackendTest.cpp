// What a hostile, broken or standard client can put on the wire, and what reaches the app
// of it.

#include "Platform/sdk/XmppBackend.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/sdk/ChatStore.hpp"
#include "Platform/sdk/XmppWire.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/LoopbackListener.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <strophe.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class WireLog : public sdk::ChatClientObserver {
 public:
  void onMessage(const std::shared_ptr<sdk::ChatMessage>& m) override { messages.push_back(m); }
  void onReadAck(const sdk::ChatReceipt& r) override { readAcks.push_back(r.messageId); }
  std::vector<std::shared_ptr<sdk::ChatMessage>> messages;
  std::vector<std::string> readAcks;
};

using sdk::test::RawXmppClient;

/// A ChatClient signed in as bob on a fresh store, and alice on a bare connection whose
/// messages go to the handler the test gives, which collects texts into `seen_`.
class XmppPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = sdk::test::makeXmppTestServer();
    if (!server_->available()) { GTEST_SKIP() << "no Prosody on this machine"; }
    std::string pattern = (std::filesystem::temp_directory_path() / "xmpppeer.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    raw_.reset();
    client_.reset();
    env_.runUntilIdle();
    if (!dir_.empty()) { std::filesystem::remove_all(dir_); }
  }
  // Signs bob in, then connects alice (available, so receipts to her bare address reach her).
  void start(xmpp_handler handler) {
    bob_ = server_->uniqueName("pbob");
    alice_ = server_->uniqueName("palice");
    server_->addAccount(bob_, "pw");
    server_->addAccount(alice_, "pw");
    client_ = sdk::ChatClient::create(server_->connect(), dir_ / "account.json");
    bool signedIn = false;
    client_->signIn(bob_, "pw", [&](const auto& r) { signedIn = r.ok(); });
    ASSERT_TRUE(env_.runUntil([&] { return signedIn; }, 10));
    raw_ = std::make_unique<RawXmppClient>(alice_ + "@localhost/raw", server_->port());
    xmpp_handler_add(raw_->conn, handler, nullptr, "message", nullptr, &seen_);
    for (int i = 0; i < 400 && !raw_->connected; ++i) { raw_->pump(); }
    ASSERT_TRUE(raw_->connected);
    raw_->send("<presence/>");
  }
  // Bob's app starts again over the same folder and signs in.
  void restart() {
    client_.reset();
    client_ = sdk::ChatClient::create(server_->connect(), dir_ / "account.json");
    bool signedIn = false;
    client_->signIn(bob_, "pw", [&](const auto& r) { signedIn = r.ok(); });
    ASSERT_TRUE(env_.runUntil([&] { return signedIn; }, 10));
  }
  std::filesystem::path bobsStore() const { return dir_ / "users" / bob_ / "chat.sqlite"; }
  // Runs `sql` on bob's store file from a connection of its own: the first column of its
  // first row as a number (-1 when none).
  long sqlOnBobsStore(const std::string& sql) {
    sqlite3* db = nullptr;
    long value = -1;
    if (sqlite3_open_v2(bobsStore().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
  }

  base::test::TaskEnvironment env_;
  std::unique_ptr<sdk::test::ChatTestServer> server_;
  std::filesystem::path dir_;
  std::string bob_, alice_;
  std::shared_ptr<sdk::ChatClient> client_;
  std::vector<std::string> seen_;  // outlives the connection that fills it
  std::unique_ptr<RawXmppClient> raw_;
};

/// A server on 127.0.0.1 that the test speaks for: it signs the client in as bob (any
/// password, after the reachability probe's connection), then writes what the test gives
/// and keeps what the client writes. Every read waits on the socket, for `seconds` at most.
class ScriptedServer {
 public:
  ScriptedServer() = default;
  ~ScriptedServer() {
    for (int fd : silent_) { close(fd); }
    if (fd_ >= 0) { close(fd_); }
  }
  int port() const { return listener_.port(); }

  bool signIn() {
    const std::string header =
        "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
        "id='scripted' from='localhost' version='1.0'>";
    // The probe connects and closes without a word: the sign-in is the connection that speaks.
    while (received.find("<stream:stream") == std::string::npos) {
      if (fd_ >= 0) { close(fd_); }
      if ((fd_ = listener_.accept(10)) < 0) { return false; }
      received.clear();
      readUntil(">");
    }
    write(header +
          "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
          "</mechanisms></stream:features>");
    if (!readUntil("</auth>")) { return false; }
    write("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    received.clear();
    if (!readUntil("<stream:stream") || !readUntil(">")) { return false; }
    write(header + "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>");
    if (!readUntil("</iq>")) { return false; }
    write("<iq type='result' id='" + idOf("<iq") +
          "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>bob@localhost/velotrix</jid></bind></iq>");
    return readUntil("urn:xmpp:ping");
  }
  // The client connects again (within `seconds`) while its connection here is kept open
  // without a word, as a path that died would keep it; the new one is signed in.
  bool signInAgain(double seconds) {
    pollfd p{listener_.fd(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) { return false; }
    silent_.push_back(std::exchange(fd_, -1));  // kept open: only the client may end it
    received.clear();
    return signIn();
  }
  // The answer to the last ping the client sent.
  std::string pong() const { return "<iq type='result' from='localhost' id='" + idOf("<iq", "<ping") + "'/>"; }
  void write(const std::string& xml) {
    ASSERT_EQ(::write(fd_, xml.data(), xml.size()), static_cast<ssize_t>(xml.size()));
  }
  // Reads until `text` has come (true), or `seconds` pass.
  bool readUntil(const std::string& text, double seconds = 10) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
         received.find(text) == std::string::npos;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) { return false; }
    }
    return true;
  }
  // Writes `xml`, then drops the connection with a reset rather than a close.
  void writeAndReset(const std::string& xml) {
    write(xml);
    linger hard{1, 0};
    ASSERT_EQ(setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard), 0);
    close(fd_);
    fd_ = -1;
    received.clear();
  }
  // Takes what has come so far, without waiting.
  void readNow() {
    while (readSome(0)) {}
  }
  // The id of the first element that begins with `opening` and holds `inside` (an iq's
  // request, say).
  std::string idOf(const std::string& opening, const std::string& inside = {}) const {
    for (size_t at = received.find(opening); at != std::string::npos; at = received.find(opening, at + 1)) {
      size_t end = received.find('>', at);
      if (!inside.empty() && received.compare(end + 1, inside.size(), inside) != 0) { continue; }
      size_t id = received.find("id=", at);
      if (id == std::string::npos || id > end) { continue; }
      char quote = received[id + 3];
      return received.substr(id + 4, received.find(quote, id + 4) - id - 4);
    }
    return {};
  }

  std::string received;  // what the client wrote on the sign-in's connection

 private:
  bool readSome(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) != 1) { return false; }
    char buffer[4096];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) { return false; }
    received.append(buffer, static_cast<size_t>(n));
    return true;
  }

  sdk::test::LoopbackListener listener_{4};
  int fd_ = -1;
  std::vector<int> silent_;  // connections left without a word
};

/// Bob's app on a store of its own, signing in to a scripted server (its ping not answered
/// yet: the sign-in ends with that answer).
class XmppScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "xmppscripted.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    begin();
  }
  void TearDown() override {
    end();
    std::filesystem::remove_all(dir_);
  }
  // A new app and server; bob's store stays.
  void begin(bool fetchContacts = false) {
    end();
    server_ = std::make_unique<ScriptedServer>();
    sdk::XmppServerConfig config = config_;
    config.port = server_->port();
    client_ = sdk::ChatClient::create(sdk::createXmppBackend(config), dir_ / "account.json");
    client_->enableContactAutoFetch(fetchContacts);
    client_->signIn("bob", "pw", [this](const auto& r) { signedIn_ = r.ok(); });
    ASSERT_TRUE(server_->signIn());
    pong_ = server_->pong();
  }
  void end() {
    client_.reset();
    env_.runUntilIdle();
    server_.reset();
    signedIn_ = false;
  }
  // How many messages bob's store holds where `condition` holds, read by a connection of
  // its own: what is committed.
  long stored(const std::string& condition) {
    sqlite3* db = nullptr;
    long count = -1;
    if (sqlite3_open_v2((dir_ / "users" / "bob" / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM messages WHERE " + condition).c_str(), -1, &stmt, nullptr) ==
              SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW) {
        count = sqlite3_column_int64(stmt, 0);
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
  }
  bool storedId(const std::string& id) { return stored("id = '" + id + "'") == 1; }
  // A chat message from alice; `inside` follows the body.
  static std::string chat(const std::string& id, const std::string& text, const std::string& inside) {
    return fmt::format(
        "<message type='chat' from='alice@localhost/x' to='bob@localhost/velotrix'{}><body>{}</body>{}"
        "</message>",
        id.empty() ? "" : " id='" + id + "'", text, inside);
  }
  static std::string receipt(const std::string& id) { return "<received xmlns='urn:xmpp:receipts' id='" + id + "'/>"; }

  base::test::TaskEnvironment env_;
  std::filesystem::path dir_;
  sdk::XmppServerConfig config_;  // what begin() makes the app with, but for the port
  std::unique_ptr<ScriptedServer> server_;
  std::shared_ptr<sdk::ChatClient> client_;
  bool signedIn_ = false;
  std::string pong_;  // the answer to the sign-in's ping
};

TEST(XmppBackendTest, HostileStanzasAreDroppedOrShownHarmlessly) {
  base::test::TaskEnvironment env;
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no Prosody on this machine"; }
  std::string pattern = (std::filesystem::temp_directory_path() / "xmppwire.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::filesystem::path dir = pattern;
  std::string bob = server->uniqueName("wbob"), mallory = server->uniqueName("mallory");
  server->addAccount(bob, "pw");
  server->addAccount(mallory, "pw");
  auto client = sdk::ChatClient::create(server->connect(), dir / "account.json");
  auto log = std::make_shared<WireLog>();
  client->addObserver(log);
  bool signedIn = false;
  client->signIn(bob, "pw", [&](const auto& r) { signedIn = r.ok(); });
  ASSERT_TRUE(env.runUntil([&] { return signedIn; }, 10));

  RawXmppClient raw(mallory + "@localhost/raw", server->port());
  for (int i = 0; i < 400 && !raw.connected; ++i) { raw.pump(); }
  ASSERT_TRUE(raw.connected);
  std::string to = bob + "@localhost";
  const std::string stanzas[] = {
      "<message type='chat' to='" + to + "'><body>no id</body></message>",
      "<message type='chat' to='" + to +
          "' id='w1'><body>bad ext</body><ext xmlns='urn:velotrix:chat:ext'>{not json</ext></message>",
      "<message type='chat' to='" + to +
          "' id='w2'><body>plain</body><bodies xmlns='urn:velotrix:chat:bodies'>[1,2</bodies></message>",
      "<message type='chat' to='" + to +
          "' id='w3'><body>big</body><bodies xmlns='urn:velotrix:chat:bodies'>"
          "{\"bodies\":[{\"kind\":3,\"remote\":\"http://127.0.0.1:1/50MB.mp4\",\"length\":52428800,\"local\":\"/etc/"
          "passwd\"}]}"
          "</bodies></message>",
      "<message type='groupchat' to='" + to + "' id='w4'><body>not from a room</body></message>",
      "<message type='chat' to='" + to +
          "' id='w5'><displayed xmlns='urn:xmpp:chat-markers:0' id='never-sent'/></message>",
      "<message type='chat' to='" + to + "' id='w6'><received xmlns='urn:xmpp:receipts' id='never-sent'/></message>",
      "<message type='chat' to='" + to +
          "' id='w7'><geoloc xmlns='http://jabber.org/protocol/geoloc'><lat>north</lat></geoloc></message>",
      // What a standard client may send is taken: an id over 200 characters (twice: kept
      // once) and a type it made up (read as normal).
      "<message type='chat' to='" + to + "' id='" + std::string(250, 'L') + "'><body>long id</body></message>",
      "<message type='chat' to='" + to + "' id='" + std::string(250, 'L') + "'><body>long id</body></message>",
      "<message type='whisper' to='" + to + "' id='w9'><body>unknown type</body></message>",
      "<message type='chat' to='" + to + "' id='w8'><body>end</body></message>",
  };
  for (const auto& xml : stanzas) { raw.send(xml); }
  for (int i = 0; i < 20; ++i) { raw.pump(); }
  ASSERT_TRUE(
      env.runUntil([&] { return !log->messages.empty() && log->messages.back()->bodies[0].text == "end"; }, 10));

  std::vector<std::string> texts;
  for (const auto& m : log->messages) { texts.push_back(m->bodies[0].text); }
  ASSERT_EQ(texts, (std::vector<std::string>{"no id", "bad ext", "plain", "", "", "long id", "unknown type", "end"}));
  EXPECT_FALSE(log->messages[0]->messageId.empty()) << "kept under an id of ours";
  EXPECT_LE(log->messages[5]->messageId.size(), 200u);
  EXPECT_EQ(log->messages[6]->messageId, "w9");
  EXPECT_EQ(log->messages[6]->kind, sdk::ChatKind::Single);
  EXPECT_TRUE(log->messages[1]->ext.isMissing()) << "an ext that is not JSON is dropped, the message kept";
  const auto& video = log->messages[3]->bodies[0];
  EXPECT_TRUE(video.localPath.empty());
  EXPECT_TRUE(log->readAcks.empty());
  EXPECT_EQ(log->messages[4]->bodies[0].kind, sdk::ChatBodyKind::Location);
  EXPECT_DOUBLE_EQ(log->messages[4]->bodies[0].latitude, 0);

  int code = 0;
  client->fetchAttachment(log->messages[3], [&](const auto& r) { code = r.ok() ? -1 : r.error().code; });
  ASSERT_TRUE(env.runUntil([&] { return code != 0; }, 10));
  EXPECT_EQ(code, sdk::kChatErrorNetwork);
  client.reset();
  env.runUntilIdle();
  std::filesystem::remove_all(dir);
}

// Automation's idle waits on this: each request counts from the call until its reply,
// whether the reply is a success or a failure.
TEST(XmppBackendTest, RequestsAreWorkInFlightUntilAnswered) {
  base::test::TaskEnvironment env;
  auto server = sdk::test::makeXmppTestServer();
  if (!server->available()) { GTEST_SKIP() << "no Prosody on this machine"; }
  std::string carol = server->uniqueName("flight");
  server->addAccount(carol, "pw");
  auto backend = server->connect();
  EXPECT_FALSE(backend->hasWorkInFlight());

  struct Case {
    const char* password;
    bool ok;
  };
  for (const Case& c : {Case{"wrong", false}, Case{"pw", true}}) {
    std::optional<bool> answered;
    backend->signIn(carol, c.password, [&](base::Result<sdk::ChatSession> r) { answered = r.ok(); });
    EXPECT_TRUE(backend->hasWorkInFlight()) << c.password;
    ASSERT_TRUE(env.runUntil([&] { return answered.has_value(); }, 10)) << c.password;
    EXPECT_EQ(*answered, c.ok) << c.password;
    EXPECT_FALSE(backend->hasWorkInFlight()) << c.password;
  }

  // Two requests at once: in flight until the last one is answered.
  int replies = 0;
  backend->fetchContacts([&](auto) { ++replies; });
  backend->fetchMyGroups([&](auto) { ++replies; });
  EXPECT_TRUE(backend->hasWorkInFlight());
  ASSERT_TRUE(env.runUntil([&] { return replies == 2; }, 10));
  EXPECT_FALSE(backend->hasWorkInFlight());
  backend.reset();
  env.runUntilIdle();
}

// A server that offers SCRAM and hangs up once the client has begun: the sign-in is cut
// in the middle. Whatever the XMPP library kept for it is given back with its context
// (the sanitized run reports anything left).
TEST(XmppBackendTest, ASignInCutShortLeavesNothingBehind) {
  base::test::TaskEnvironment env;
  sdk::test::LoopbackListener listener(4);
  ASSERT_NE(listener.port(), 0);
  std::atomic<int> authsSeen = 0;
  std::thread server([&] {
    // The reachability probe connects and closes; the sign-in's connection gets the
    // features. Both are served one after the other until a SCRAM start was seen.
    while (authsSeen == 0) {
      int fd = accept(listener.fd(), nullptr, nullptr);
      if (fd < 0) { return; }
      std::string in;
      bool greeted = false;
      char buffer[4096];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        in.append(buffer, static_cast<size_t>(n));
        if (!greeted && in.find("<stream:stream") != std::string::npos &&
            in.find('>', in.find("<stream:stream")) != std::string::npos) {
          greeted = true;
          std::string features =
              "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
              "xmlns:stream='http://etherx.jabber.org/streams' id='cut' from='localhost' version='1.0'>"
              "<stream:features><mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
              "<mechanism>SCRAM-SHA-1</mechanism></mechanisms></stream:features>";
          ASSERT_EQ(write(fd, features.data(), features.size()), static_cast<ssize_t>(features.size()));
        }
        if (in.find("SCRAM-SHA-1") != std::string::npos && in.find("</auth>") != std::string::npos) {
          ++authsSeen;
          break;
        }
      }
      close(fd);
    }
  });

  sdk::XmppServerConfig config;
  config.port = listener.port();
  auto backend = sdk::createXmppBackend(config);
  std::optional<int> code;
  backend->signIn("cut", "pw", [&](base::Result<sdk::ChatSession> r) { code = r.ok() ? 0 : r.error().code; });
  ASSERT_TRUE(env.runUntil([&] { return code.has_value(); }, 10));
  EXPECT_EQ(*code, sdk::kChatErrorAuthentication);
  server.join();
  EXPECT_EQ(authsSeen, 1);
  backend.reset();
  env.runUntilIdle();
}

// A server that takes the connection and says nothing: the app's own sign-in costs no CPU
// while it waits (a connected socket is always writable, and asked whether it is the loop
// never sleeps), gives the connection up at its deadline and makes another on its back-off.
TEST(XmppBackendTest, ConnectingToAServerThatSaysNothingCostsNothingAndIsTriedAgain) {
  base::test::TaskEnvironment env;
  sdk::test::LoopbackListener listener;
  ASSERT_NE(listener.port(), 0);
  sdk::XmppServerConfig config;
  config.port = listener.port();
  config.connectTimeout = std::chrono::seconds(1);
  auto cpuSeconds = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const double cpuFrom = cpuSeconds();
  const auto from = std::chrono::steady_clock::now();
  auto backend = sdk::createXmppBackend(config);
  bool answered = false;
  backend->resume("bob", "pw", [&](const base::Result<sdk::ChatSession>&) { answered = true; });
  // Taken and never answered: the reachability probe's, then one per try.
  std::vector<int> taken;
  for (auto until = from + std::chrono::seconds(60); taken.size() < 4 && std::chrono::steady_clock::now() < until;) {
    if (int fd = listener.accept(0.1); fd >= 0) { taken.push_back(fd); }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  const double cpu = cpuSeconds() - cpuFrom;
  std::printf("%zu connections taken in %.2f s, CPU %.3f s\n", taken.size(), wall, cpu);
  EXPECT_GE(taken.size(), 4u) << "not tried again";
  EXPECT_LT(cpu, wall / 5) << "a thread spins while the server says nothing";
  EXPECT_FALSE(answered) << "the app's own sign-in waits for the server";
  backend.reset();
  env.runUntilIdle();
  for (int fd : taken) { close(fd); }
}

// What the server pushes at sign-in from offline storage is held until it is all there;
// what comes live meanwhile goes to the app at once. The server hears a count only over
// stanzas the app has all kept, and every sender who asked hears of each kept message,
// whichever the app kept first (a live message alone, or with the catch-up in one commit).
TEST_F(XmppScriptedTest, HeldCatchUpIsAcknowledgedAndReceiptedOnlyOnceKept) {
  const std::string request = "<request xmlns='urn:xmpp:receipts'/>";
  const std::string delay = "<delay xmlns='urn:xmpp:delay' from='localhost' stamp='2026-12-14T01:00:00Z'/>";
  const std::string held =
      chat("h1", "h1", request + delay) + chat("h2", "h2", request + delay) + chat("h3", "h3", request + delay);
  const std::string live = chat("live", "live", request);
  const std::string ask = "<r xmlns='urn:xmpp:sm:3'/>";
  const std::string counted = "<a xmlns='urn:xmpp:sm:3' h='5'/>";  // the catch-up, the live one, the ping's answer
  for (bool oneCommit : {false, true}) {
    SCOPED_TRACE(oneCommit ? "live and catch-up kept together" : "live kept first");
    if (oneCommit) {
      begin();
      server_->write("<enabled xmlns='urn:xmpp:sm:3'/>" + held + live + pong_ + ask);
    } else {
      // The server asks for its count while the catch-up is held; the live message is kept.
      server_->write("<enabled xmlns='urn:xmpp:sm:3'/>" + held + ask + live);
      ASSERT_TRUE(env_.runUntil([&] { return storedId("live"); }, 10));
      bool synced = false;  // the network thread has written out what the app's word asked for
      client_->joinChatRoom("no room", [&](const auto&, const auto&) { synced = true; });
      ASSERT_TRUE(env_.runUntil([&] { return synced; }, 10));
      server_->readNow();
      EXPECT_NE(server_->received.find(receipt("live")), std::string::npos);
      EXPECT_EQ(server_->received.find("<a xmlns='urn:xmpp:sm:3'"), std::string::npos)
          << "acknowledged before the catch-up is kept";
      EXPECT_EQ(server_->received.find(receipt("h1")), std::string::npos);
      server_->write(pong_);
    }
    EXPECT_TRUE(env_.runUntil([&] { return signedIn_ && storedId("h1") && storedId("h2") && storedId("h3"); }, 10));
    for (const char* id : {"h1", "h2", "h3", "live"}) { EXPECT_TRUE(server_->readUntil(receipt(id))) << id; }
    EXPECT_TRUE(server_->readUntil(counted));
  }
}

// A group's catch-up whose pages the archive keeps failing still ends with every message
// once, in the room's order: each page is asked again after a growing wait (on the app's
// clock) for as long as the connection lasts, and the live messages held for the pages
// follow them, each once.
TEST_F(XmppScriptedTest, APageTheArchiveKeepsFailingStillEndsWithEveryMessageOnceInOrder) {
  end();
  env_.setWallNow(1'800'000'600);  // 2027-01-15T08:10:00Z
  {                                // an earlier run kept the group up to the archive's A1
    auto store = sdk::ChatStore::open(dir_ / "users" / "bob").value();
    store->saveGroupResumePoint("trip", {"A1", 1'800'000'000'000});
  }
  env_.runUntilIdle();
  begin();
  server_->write(pong_);
  ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
  const std::string room = "trip@conference.localhost";
  auto said = [&](const std::string& id, const std::string& stamp) {
    return fmt::format(
        "<message type='groupchat' from='{}/alice' to='bob@localhost/velotrix' id='{}'><body>{}</body>"
        "{}<stanza-id xmlns='urn:xmpp:sid:0' by='{}' id='{}'/></message>",
        room, id, id, stamp.empty() ? "" : "<delay xmlns='urn:xmpp:delay' stamp='" + stamp + "'/>", room, id);
  };
  const std::string in = fmt::format(
      "<presence from='{}/bob'><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='member' "
      "role='participant'/><status code='110'/></x></presence>",
      room);
  ASSERT_TRUE(server_->readUntil("<pubsub"));
  server_->write(
      fmt::format("<iq type='result' id='{}'><pubsub xmlns='http://jabber.org/protocol/pubsub'><items "
                  "node='urn:xmpp:bookmarks:1'><item id='{}'><conference xmlns='urn:xmpp:bookmarks:1' "
                  "name='trip'/></item></items></pubsub></iq>",
                  server_->idOf("<iq", "<pubsub"), room));
  ASSERT_TRUE(server_->readUntil("disco#info"));
  server_->write(
      fmt::format("<iq type='result' from='{}' id='{}'><query xmlns='http://jabber.org/protocol/disco#info'>"
                  "<feature var='urn:xmpp:mam:2'/></query></iq>",
                  room, server_->idOf("<iq", "<query xmlns='http://jabber.org/protocol/disco#info'")));
  ASSERT_TRUE(server_->readUntil("<history maxchars='0'/>"));
  server_->received.clear();
  server_->write(in);
  // Live ones come while the pages fail: held for them.
  server_->write(said("L1", "") + said("L2", ""));
  const std::string query = "<query xmlns='urn:xmpp:mam:2'";
  bool left = false;
  std::string id, queryId;
  for (int asks = 0; asks < 9; ++asks) {
    // Each one after a wait on the app's clock (4 s at most): it comes as the clock moves on.
    bool asked = false;
    for (int i = 0; i < 200 && !asked; ++i) {
      env_.fastForwardBy(4);
      asked = server_->readUntil(query, 0.05);
    }
    ASSERT_TRUE(asked) << asks;
    left = left || server_->received.find("type='unavailable'") != std::string::npos;
    EXPECT_NE(server_->received.find("<after>A1</after>"), std::string::npos);
    id = server_->idOf("<iq", query);
    const size_t at = server_->received.find("queryid='") + 9;
    queryId = server_->received.substr(at, server_->received.find('\'', at) - at);
    server_->received.clear();
    if (asks == 8) { break; }
    server_->write(
        fmt::format("<iq type='error' from='{}' id='{}'><error type='wait'><internal-server-error "
                    "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
                    room, id));
  }
  EXPECT_FALSE(left) << "never given up for the room's history, which holds only its newest messages";
  auto item = [&](const std::string& said, const std::string& stamp) {
    return fmt::format(
        "<message from='{}' to='bob@localhost/velotrix'><result xmlns='urn:xmpp:mam:2' queryid='{}' id='{}'>"
        "<forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='{}'/><message "
        "type='groupchat' from='{}/alice' id='{}'><body>{}</body></message></forwarded></result></message>",
        room, queryId, said, stamp, room, said, said);
  };
  // Another account that read the id off the stream says the archive has no more: no answer.
  server_->write(
      fmt::format("<iq type='result' from='mallory@localhost/x' id='{}'><fin xmlns='urn:xmpp:mam:2' "
                  "complete='true'/></iq>",
                  id));
  server_->write(item("H1", "2027-01-15T08:01:00Z") + item("L1", "2027-01-15T08:02:00Z") +
                 fmt::format("<iq type='result' from='{}' id='{}'><fin xmlns='urn:xmpp:mam:2' complete='true'><set "
                             "xmlns='http://jabber.org/protocol/rsm'><last>L1</last></set></fin></iq>",
                             room, id));
  ASSERT_TRUE(env_.runUntil([&] { return storedId("L2"); }, 10));
  env_.runUntilIdle();
  sqlite3* db = nullptr;
  std::string order;
  ASSERT_EQ(sqlite3_open_v2((dir_ / "users" / "bob" / "chat.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id FROM messages WHERE peer = 'trip' ORDER BY ts, seq", -1, &stmt, nullptr) ==
      SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) { order += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)); }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ(order, "H1L1L2");
}

// An answer counts only from whom the request went to: another account that read the
// request's id off the stream and answers first is not heard, and the request waits for the
// server's answer.
TEST_F(XmppScriptedTest, AnAnswerFromAnotherAccountIsNoAnswer) {
  begin(/*fetchContacts=*/true);
  server_->received.clear();
  server_->write(pong_);
  ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
  ASSERT_TRUE(server_->readUntil("<query xmlns='jabber:iq:roster'/>"));
  const std::string id = server_->idOf("<iq", "<query xmlns='jabber:iq:roster'");
  ASSERT_GE(id.size(), 20u) << "no counter anyone could guess";
  auto roster = [&](const std::string& from, const std::string& who) {
    return fmt::format(
        "<iq type='result'{} id='{}'><query xmlns='jabber:iq:roster'><item jid='{}@localhost' subscription='both'/>"
        "</query></iq>",
        from.empty() ? "" : " from='" + from + "'", id, who);
  };
  for (const char* stranger : {"mallory@localhost/x", "mallory@localhost", "conference.localhost",
                               "trip@conference.localhost/bob", "bob@localhost/other"}) {
    server_->write(roster(stranger, "mallory"));
  }
  server_->write(roster("bob@localhost", "alice"));
  ASSERT_TRUE(env_.runUntil([&] { return !client_->contactList().empty(); }, 10));
  env_.runUntilIdle();
  EXPECT_EQ(client_->contactList(), (std::vector<sdk::ChatBuddy>{{"alice", 1, false}}));
}

// An invitation that reaches the app with the answer to its list's round trip is in the
// list: the list waits until the invited room is known.
TEST_F(XmppScriptedTest, AnInvitationThatComesWithTheListsRoundTripIsListed) {
  server_->write(pong_);
  ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
  ASSERT_TRUE(server_->readUntil("<pubsub"));
  const std::string bookmarks = server_->idOf("<iq", "<pubsub");
  std::optional<std::vector<sdk::ChatGroup>> groups;
  client_->fetchMyGroups([&](const auto& r) { groups = r.ok() ? r.value() : std::vector<sdk::ChatGroup>{}; });
  server_->received.clear();
  server_->write(
      fmt::format("<iq type='result' id='{}'><pubsub xmlns='http://jabber.org/protocol/pubsub'><items "
                  "node='urn:xmpp:bookmarks:1'/></pubsub></iq>",
                  bookmarks));
  auto pong = [&] {
    EXPECT_TRUE(server_->readUntil("urn:xmpp:ping"));
    std::string id = server_->idOf("<iq", "<ping");
    server_->received.clear();
    return "<iq type='result' from='localhost' id='" + id + "'/>";
  };
  const std::string room = "trip@conference.localhost";
  server_->write(fmt::format("<message from='alice@localhost/x' to='bob@localhost'><x xmlns='jabber:x:conference' "
                             "jid='{}' reason='欢迎'/><group xmlns='urn:velotrix:chat:group' id='trip' "
                             "subject='周末自驾'/></message>",
                             room) +
                 pong());
  ASSERT_TRUE(server_->readUntil("disco#info"));
  server_->write(
      fmt::format("<iq type='result' from='{}' id='{}'><query "
                  "xmlns='http://jabber.org/protocol/disco#info'/></iq>",
                  room, server_->idOf("<iq", "<query xmlns='http://jabber.org/protocol/disco#info'")));
  // Listed once the room has let bob in.
  ASSERT_TRUE(server_->readUntil("<presence to='trip@conference.localhost/bob'"));
  server_->write(
      "<presence from='trip@conference.localhost/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
      "<item affiliation='member' role='participant'/><status code='110'/></x></presence>");
  server_->write(pong());
  ASSERT_TRUE(env_.runUntil([&] { return groups.has_value(); }, 10));
  EXPECT_EQ(*groups, (std::vector<sdk::ChatGroup>{{"trip", "周末自驾", false}}));
}

// A standard client may send a message without an id. A copy the server hands out again
// (offline storage's, to an app that died before acknowledging it) is the same message,
// kept once: by the id the server's archive gave it, else by who sent it, when the server
// stamped it and what it says. Messages alike are still as many as came, also two the server
// stamped with one second.
TEST_F(XmppScriptedTest, AMessageWithoutAnIdIsKeptOnceHoweverOftenTheServerHandsItOut) {
  server_->write(pong_);
  ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
  auto archived = [](const char* by, const char* id) {
    return fmt::format("<stanza-id xmlns='urn:xmpp:sid:0' by='{}' id='{}'/>", by, id);
  };
  auto stamped = [](const char* stamp) {
    return fmt::format("<delay xmlns='urn:xmpp:delay' from='localhost' stamp='{}'/>", stamp);
  };
  struct Case {
    const char* text;
    std::vector<std::string> copies;  // what follows the body, each time it comes
    long kept;
  };
  const Case cases[] = {
      {"archived",
       {archived("bob@localhost", "S1"), archived("bob@localhost", "S1") + stamped("2026-12-14T01:00:00Z")},
       1},
      {"archived twice", {archived("bob@localhost", "S2"), archived("bob@localhost", "S3")}, 2},
      {"forged", {archived("alice@localhost", "S4"), archived("alice@localhost", "S4")}, 2},
      {"offline",
       {stamped("2026-12-14T01:00:00.250Z"), stamped("2026-12-14T01:00:00.250Z") + stamped("2026-12-14T01:05:00Z"),
        stamped("2026-12-14T01:00:01.500Z")},
       2},
      {"live", {"", ""}, 2},
      {"twice in a second, kept while away", {stamped("2026-12-14T01:00:02Z"), stamped("2026-12-14T01:00:02Z")}, 2},
  };
  for (const auto& c : cases) {
    for (const auto& copy : c.copies) { server_->write(chat({}, c.text, copy)); }
  }
  // Its receipt leaves once the store has it, and so what came before.
  server_->write(chat("end", "end", "<request xmlns='urn:xmpp:receipts'/>"));
  ASSERT_TRUE(env_.runUntil([&] { return storedId("end"); }, 10));
  for (const auto& c : cases) { EXPECT_EQ(stored(fmt::format("bodies LIKE '%\"{}\"%'", c.text)), c.kept) << c.text; }
}

// A server that resets the connection while the app is still writing to it ends that
// connection only: the app signs in again and sends what the server never acknowledged.
// The server asks for its count many times over, each asking read and answered in a pass
// of its own, and resets behind them: the app answers into the reset connection. Where
// the reset lands in the app's reading varies, so it comes a few times.
TEST_F(XmppScriptedTest, AConnectionResetWhileTheAppWritesOnlyEndsTheConnection) {
  const std::string enabled = "<enabled xmlns='urn:xmpp:sm:3'/>";
  server_->write(enabled + pong_);
  ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
  auto sent =
      client_->postMessage(sdk::ChatMessage::create("alice", sdk::ChatKind::Single, {sdk::ChatBody::textBody("重置")}));
  env_.runUntilIdle();  // it goes once the store's commit holds it
  const std::string origin = "<origin-id xmlns='urn:xmpp:sid:0' id='" + sent->messageId + "'/>";
  std::string asks;
  for (int i = 0; i < 256; ++i) { asks += "<r xmlns='urn:xmpp:sm:3'/>" + std::string(4070, ' '); }
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(server_->readUntil(origin));
    server_->writeAndReset(asks);
    ASSERT_TRUE(server_->signIn());
    server_->write(enabled + pong_);
  }
  EXPECT_TRUE(server_->readUntil(origin));
}

// The server stops answering with the connection left open (a path that died without a
// word): an ack asked for after a send, or a ping after a quiet spell, goes unanswered, and
// the app cuts the connection and makes a new one, where the message the server never
// counted goes again, once. A ping answered keeps the connection.
TEST_F(XmppScriptedTest, AConnectionThatStopsAnsweringIsCutAndMadeAgain) {
  const std::string enabled = "<enabled xmlns='urn:xmpp:sm:3'/>";
  for (const bool afterSend : {false, true}) {  // the send last: it is sent again at each sign-in until counted
    SCOPED_TRACE(afterSend ? "an ack asked for after a send" : "a ping after a quiet spell");
    config_.answerTimeout = std::chrono::milliseconds(500);
    config_.quietSpell = afterSend ? std::chrono::minutes(10) : std::chrono::milliseconds(300);
    begin();
    server_->received.clear();  // what comes from here on follows the sign-in's answer
    server_->write(enabled + pong_);
    ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
    std::string origin;
    if (afterSend) {
      auto sent = client_->postMessage(
          sdk::ChatMessage::create("alice", sdk::ChatKind::Single, {sdk::ChatBody::textBody("无声")}));
      env_.runUntilIdle();  // it goes once the store's commit holds it
      origin = "<origin-id xmlns='urn:xmpp:sid:0' id='" + sent->messageId + "'/>";
      ASSERT_TRUE(server_->readUntil(origin));
      ASSERT_TRUE(server_->readUntil("<r xmlns='urn:xmpp:sm:3'/>"));
    } else {
      ASSERT_TRUE(server_->readUntil("urn:xmpp:ping")) << "not asked after a quiet spell";
      const std::string pong = server_->pong();
      server_->received.clear();
      server_->write(pong);
      ASSERT_TRUE(server_->readUntil("urn:xmpp:ping")) << "not asked again after the next";
    }
    const auto silentFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(server_->signInAgain(30)) << "the silent connection was never given up";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - silentFrom).count();
    std::printf("%s: a new connection %.2f s after the question (answer time-out 0.5 s)\n",
                afterSend ? "after a send" : "when quiet", seconds);
    if (!afterSend) { continue; }
    server_->write(enabled + server_->pong());
    ASSERT_TRUE(server_->readUntil(origin)) << "what the server never counted did not go again";
    ASSERT_TRUE(server_->readUntil("<r xmlns='urn:xmpp:sm:3'/>"));
    server_->readNow();
    EXPECT_EQ(server_->received.find(origin), server_->received.rfind(origin)) << "sent again more than once";
  }
}

// The connection dies without a word, then the person signs in again: after logging off,
// or straight away (as a password change does). The old connection's close is not answered;
// the app ends it at libstrophe's close deadline all the same, and the new sign-in completes.
TEST_F(XmppScriptedTest, SigningInAgainAfterTheConnectionDiedSilentlyCompletes) {
  for (const bool logOffFirst : {true, false}) {
    SCOPED_TRACE(logOffFirst ? "logged off first" : "signed in straight away");
    begin();
    server_->write(pong_);
    ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
    if (logOffFirst) {
      bool loggedOff = false;
      client_->logOff(/*unbindDeviceToken=*/false, [&](const auto&) { loggedOff = true; });
      ASSERT_TRUE(env_.runUntil([&] { return loggedOff; }, 10));
    }
    signedIn_ = false;
    const auto asked = std::chrono::steady_clock::now();
    client_->signIn("bob", "pw", [this](const auto& r) { signedIn_ = r.ok(); });
    env_.runUntilIdle();
    ASSERT_TRUE(server_->signInAgain(30)) << "the new sign-in never connected";
    server_->write(server_->pong());
    ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    std::printf("%s: signed in again %.2f s after asking\n", logOffFirst ? "after a log-off" : "straight", seconds);
    EXPECT_LT(seconds, 20);  // the old connection's close deadline (2 s), on a busy machine
  }
}

// Every message the app sends carries its id as an origin id too, for receivers that drop
// repeats by it (the app sends again what was on its way when it quit).
TEST_F(XmppScriptedTest, WhatTheAppSendsCarriesItsOriginId) {
  server_->write(pong_);
  ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
  for (auto kind : {sdk::ChatKind::Single, sdk::ChatKind::Group}) {
    auto sent = client_->postMessage(sdk::ChatMessage::create("alice", kind, {sdk::ChatBody::textBody("带编号")}));
    env_.runUntilIdle();  // it goes once the store's commit holds it
    if (kind == sdk::ChatKind::Group) {
      // No room of ours to enter first: it goes once the bookmarks say so.
      ASSERT_TRUE(server_->readUntil("<pubsub"));
      const std::string bookmarks = server_->idOf("<iq", "<pubsub");
      server_->received.clear();
      server_->write("<iq type='result' id='" + bookmarks + "'/>");
      ASSERT_TRUE(server_->readUntil("urn:xmpp:ping"));
      server_->write("<iq type='result' from='localhost' id='" + server_->idOf("<iq", "<ping") + "'/>");
    }
    EXPECT_TRUE(server_->readUntil("<origin-id xmlns='urn:xmpp:sid:0' id='" + sent->messageId + "'/></message>"));
  }
}

// A room takes a message only from an occupant: one the person wrote while the app was on
// its way into the room (a sign-in's unsent ones go before the bookmarks are read) waits for
// the entry, and is not refused and lost.
TEST_F(XmppScriptedTest, AGroupMessageWaitsUntilTheAppIsInTheRoom) {
  server_->write(pong_);
  ASSERT_TRUE(env_.runUntil([&] { return signedIn_; }, 10));
  const std::string room = "trip@conference.localhost";
  auto sent =
      client_->postMessage(sdk::ChatMessage::create("trip", sdk::ChatKind::Group, {sdk::ChatBody::textBody("等进群")}));
  env_.runUntilIdle();
  EXPECT_FALSE(server_->readUntil(sent->messageId, 0.2)) << "not before the bookmarks are read";
  ASSERT_TRUE(server_->readUntil("<pubsub"));
  const std::string bookmarks = server_->idOf("<iq", "<pubsub");
  server_->received.clear();
  server_->write(
      fmt::format("<iq type='result' id='{}'><pubsub xmlns='http://jabber.org/protocol/pubsub'><items "
                  "node='urn:xmpp:bookmarks:1'><item id='{}'><conference xmlns='urn:xmpp:bookmarks:1' "
                  "name='trip'/></item></items></pubsub></iq>",
                  bookmarks, room));
  ASSERT_TRUE(server_->readUntil("disco#info"));
  server_->write(
      fmt::format("<iq type='result' from='{}' id='{}'><query "
                  "xmlns='http://jabber.org/protocol/disco#info'/></iq>",
                  room, server_->idOf("<iq", "<query xmlns='http://jabber.org/protocol/disco#info'")));
  ASSERT_TRUE(server_->readUntil("urn:xmpp:ping"));
  server_->write("<iq type='result' from='localhost' id='" + server_->idOf("<iq", "<ping") + "'/>");
  ASSERT_TRUE(server_->readUntil("<presence to='" + room + "/bob'"));
  env_.runUntilIdle();
  EXPECT_FALSE(server_->readUntil(sent->messageId, 0.2)) << "not before the app is in the room";
  server_->write(
      fmt::format("<presence from='{}/bob'><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='member' "
                  "role='participant'/><status code='110'/></x></presence>",
                  room));
  EXPECT_TRUE(server_->readUntil("<origin-id xmlns='urn:xmpp:sid:0' id='" + sent->messageId + "'/></message>"));
}

// A receipt tells the sender it need not send again: it leaves once the app's store holds
// the message (not while it is only on its way there), and only for a message the app keeps.
TEST_F(XmppPeerTest, AReceiptLeavesOnceTheMessageIsKeptAndOnlyForOneTheAppKeeps) {
  std::vector<std::string>& receipts = seen_;
  start([](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    if (auto* r = xmpp_stanza_get_child_by_name_and_ns(stanza, "received", "urn:xmpp:receipts")) {
      static_cast<std::vector<std::string>*>(data)->push_back(xmpp_stanza_get_attribute(r, "id"));
    }
    return 1;
  });
  if (HasFatalFailure()) { return; }
  std::string to = bob_ + "@localhost";
  // A chat state has nothing to show: no receipt for it.
  raw_->send("<message type='chat' to='" + to +
             "' id='state1'><active xmlns='http://jabber.org/protocol/chatstates'/>" +
             "<request xmlns='urn:xmpp:receipts'/></message>");
  raw_->send("<message type='chat' to='" + to + "' id='kept1'><body>keep me</body>" +
             "<request xmlns='urn:xmpp:receipts'/></message>");
  // The app's run loop stands still meanwhile: nothing is kept, no receipt comes.
  for (int i = 0; i < 100; ++i) { raw_->pump(); }
  EXPECT_TRUE(receipts.empty());

  auto stored = [&] { return sqlOnBobsStore("SELECT count(*) FROM messages WHERE id = 'kept1'"); };
  EXPECT_TRUE(env_.runUntil(
      [&] {
        raw_->pump();
        return stored() == 1 && !receipts.empty();
      },
      10));
  for (int i = 0; i < 10; ++i) { raw_->pump(); }
  EXPECT_EQ(receipts, std::vector<std::string>{"kept1"});
}

// The server hears a message (or a receipt) acknowledged only once the app has kept it,
// and the sender gets no receipt before: what reached the network thread (the server asked
// for its count) but never the store, because the app quit first, comes again at the next
// sign-in, and is receipted then.
TEST_F(XmppPeerTest, WhatTheAppNeverKeptComesAgainAfterItQuits) {
  std::vector<std::string>& receipts = seen_;
  start([](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    if (auto* r = xmpp_stanza_get_child_by_name_and_ns(stanza, "received", "urn:xmpp:receipts")) {
      static_cast<std::vector<std::string>*>(data)->push_back(xmpp_stanza_get_attribute(r, "id"));
    }
    return 1;
  });
  if (HasFatalFailure()) { return; }
  auto mine = client_->postMessage(
      sdk::ChatMessage::create(alice_, sdk::ChatKind::Single, {sdk::ChatBody::textBody("receipt me")}));
  ASSERT_TRUE(env_.runUntil([&] { return mine->deliveryState == sdk::ChatDeliveryState::Delivered; }, 10));
  // Alice's receipt for it, then more messages than the server lets go unacknowledged (it
  // asks bob for his count on the way); bob's receipts for them say he read all of it.
  raw_->send(fmt::format("<message to='{}@localhost' id='r1'><received xmlns='urn:xmpp:receipts' id='{}'/></message>",
                         bob_, mine->messageId));
  constexpr int kMessages = 12;
  for (int i = 0; i < kMessages; ++i) {
    raw_->send(
        fmt::format("<message type='chat' to='{}@localhost' id='q{}'><body>quit {}</body>"
                    "<request xmlns='urn:xmpp:receipts'/></message>",
                    bob_, i, i));
  }
  // The app's run loop stands still: nothing reaches the store, no receipt leaves.
  for (int i = 0; i < 200; ++i) { raw_->pump(); }
  ASSERT_TRUE(receipts.empty());
  client_.reset();  // quits with all of it on its way to the store

  restart();
  auto conversation = client_->openConversation(alice_, sdk::ChatKind::Single);
  EXPECT_TRUE(env_.runUntil([&] { return conversation->loadMessages(50, 0).size() == kMessages + 1; }, 10));
  auto kept = conversation->loadMessages(50, 0);
  ASSERT_EQ(kept.size(), static_cast<size_t>(kMessages + 1));
  EXPECT_EQ(kept[0]->messageId, mine->messageId);
  EXPECT_TRUE(kept[0]->isDeliveryAcked);
  for (int i = 0; i < kMessages; ++i) { EXPECT_EQ(kept[i + 1]->bodies.at(0).text, fmt::format("quit {}", i)); }
  EXPECT_TRUE(env_.runUntil(
      [&] {
        raw_->pump();
        return receipts.size() >= static_cast<size_t>(kMessages);
      },
      10));
}

// A message the store failed to write (a full disk, an I/O error) is neither receipted
// nor acknowledged, so the server hands it out again and a later run keeps it. A failure
// that rolls the store's batch back takes the messages written before it with it.
TEST_F(XmppPeerTest, AMessageTheStoreFailedToWriteComesAgainAndIsKeptThen) {
  struct Case {
    const char* raise;
    std::vector<std::string> lost;  // of m1 (written first), m2 (refused), m3 (after)
  };
  for (const Case& c : {Case{"ABORT", {"m2"}}, Case{"ROLLBACK", {"m1", "m2"}}}) {
    SCOPED_TRACE(c.raise);
    seen_.clear();
    std::vector<std::string>& receipts = seen_;
    start([](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
      if (auto* r = xmpp_stanza_get_child_by_name_and_ns(stanza, "received", "urn:xmpp:receipts")) {
        static_cast<std::vector<std::string>*>(data)->push_back(xmpp_stanza_get_attribute(r, "id"));
      }
      return 1;
    });
    if (HasFatalFailure()) { return; }
    // While bob is away: the three come in one batch at his next sign-in.
    client_.reset();
    for (int i = 1; i <= 3; ++i) {
      raw_->send(
          fmt::format("<message type='chat' to='{}@localhost' id='m{}'><body>{}</body>"
                      "<request xmlns='urn:xmpp:receipts'/></message>",
                      bob_, i, i == 2 ? "refused" : "fine"));
    }
    ASSERT_TRUE(raw_->roundTrip());
    ASSERT_EQ(sqlOnBobsStore(fmt::format("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.id = 'm2' "
                                         "BEGIN SELECT RAISE({}, 'disk full'); END",
                                         c.raise)),
              -1);
    restart();
    ASSERT_TRUE(env_.runUntil(
        [&] {
          raw_->pump();
          return std::find(receipts.begin(), receipts.end(), "m3") != receipts.end();
        },
        10));
    ASSERT_TRUE(raw_->roundTrip());  // a receipt bob sent before m3's has come by now
    for (const auto& id : c.lost) {
      EXPECT_EQ(std::count(receipts.begin(), receipts.end(), id), 0) << id;
      EXPECT_EQ(sqlOnBobsStore("SELECT count(*) FROM messages WHERE id = '" + id + "'"), 0) << id;
    }

    // The disk has room again: the next run gets them once more and keeps them.
    sqlOnBobsStore("DROP TRIGGER refuse");
    restart();
    EXPECT_TRUE(env_.runUntil(
        [&] {
          raw_->pump();
          return sqlOnBobsStore("SELECT count(DISTINCT id) FROM messages WHERE sender = '" + alice_ + "'") == 3;
        },
        10));
    EXPECT_EQ(sqlOnBobsStore("SELECT count(*) FROM messages WHERE sender = '" + alice_ + "'"), 3);
    for (const auto& id : c.lost) {
      EXPECT_TRUE(env_.runUntil(
          [&] {
            raw_->pump();
            return std::find(receipts.begin(), receipts.end(), id) != receipts.end();
          },
          10))
          << id;
    }
    client_.reset();
  }
}

// A standard client's message carries no time of its sender's. One that waited on the
// server while the app was away is dated by the server's stamp, not by when it reached the
// app: what the person wrote after it, while still away, shows after it.
TEST_F(XmppPeerTest, WhatWaitedOnTheServerShowsBeforeWhatThePersonWroteAfterIt) {
  start([](xmpp_conn_t*, xmpp_stanza_t*, void*) { return 1; });
  if (HasFatalFailure()) { return; }
  client_->setAutoLoginEnabled(true);  // each launch signs in by itself, waiting for the server
  client_.reset();                     // away
  for (int i = 0; i < 3; ++i) {
    raw_->send(
        fmt::format("<message type='chat' to='{}@localhost' id='ob{}'><body>ORD_B{}</body></message>", bob_, i, i));
  }
  ASSERT_TRUE(raw_->roundTrip());

  // A launch of the app over bob's folder: it signs in by itself, waiting for the server.
  std::shared_ptr<sdk::ChatService> app;
  auto launch = [&](std::shared_ptr<sdk::ChatBackend> backend) {
    client_.reset();
    app.reset();
    app = sdk::ChatService::create(std::move(backend), dir_);
    app->registerClient("velotrix", "push", {});
    client_ = app->client();
  };

  // A minute later by the app's clock, the server still out of reach: the person writes two.
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  env_.setWallNow(now + 60);
  net::test::RefusingPort away;
  sdk::XmppServerConfig unreachable;
  unreachable.port = away.port();
  launch(sdk::createXmppBackend(unreachable));
  for (int i = 0; i < 2; ++i) {
    client_->postMessage(
        sdk::ChatMessage::create(alice_, sdk::ChatKind::Single, {sdk::ChatBody::textBody(fmt::format("ORD_Z{}", i))}));
  }
  env_.runUntilIdle();
  env_.setWallNow(now + 90);
  launch(server_->connect());  // back
  ASSERT_TRUE(env_.runUntil([&] { return client_->loggedIn(); }, 10));

  auto conversation = client_->openConversation(alice_, sdk::ChatKind::Single);
  ASSERT_TRUE(env_.runUntil([&] { return conversation->loadMessages(50, 0).size() == 5; }, 10));
  std::vector<std::string> shown;
  for (const auto& message : conversation->loadMessages(50, 0)) { shown.push_back(message->bodies.at(0).text); }
  EXPECT_EQ(shown, (std::vector<std::string>{"ORD_B0", "ORD_B1", "ORD_B2", "ORD_Z0", "ORD_Z1"}));
}

// A server that crashes loses what it had acknowledged but not passed on (or the receipt
// coming back): a message of ours still without a receipt when the connection ends goes
// again once the server is back.
TEST_F(XmppPeerTest, AMessageWithoutAReceiptGoesAgainAfterTheServerCrashed) {
  std::vector<std::string>& ids = seen_;
  auto collect = [](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    const char* id = xmpp_stanza_get_id(stanza);
    if (id && xmpp_stanza_get_child_by_name(stanza, "body")) {
      static_cast<std::vector<std::string>*>(data)->push_back(id);
    }
    return 1;
  };
  start(collect);
  if (HasFatalFailure()) { return; }
  // Alice's client sends no receipt: the message is acknowledged by the server only.
  auto sent = client_->postMessage(
      sdk::ChatMessage::create(alice_, sdk::ChatKind::Single, {sdk::ChatBody::textBody("lost in a crash?")}));
  ASSERT_TRUE(env_.runUntil([&] { return sent->deliveryState == sdk::ChatDeliveryState::Delivered; }, 10));
  for (int i = 0; i < 400 && ids.empty(); ++i) { raw_->pump(); }
  ASSERT_EQ(ids, std::vector<std::string>{sent->messageId});
  raw_.reset();
  ASSERT_TRUE(server_->crash());
  ASSERT_TRUE(server_->start());

  // Alice comes back later: what was sent again waits for her offline.
  raw_ = std::make_unique<RawXmppClient>(alice_ + "@localhost/raw", server_->port());
  xmpp_handler_add(raw_->conn, collect, nullptr, "message", nullptr, &seen_);
  ASSERT_TRUE(raw_->waitConnected());
  raw_->send("<presence/>");
  for (int i = 0; i < 2000 && ids.size() < 2; ++i) { raw_->pump(); }
  EXPECT_EQ(ids, (std::vector<std::string>{sent->messageId, sent->messageId}));
}

// What waits to go again belongs to the session that sent it: the app signing in as
// another account on the same connection's heels sends nothing of the first one's, under
// the second one's name.
TEST_F(XmppPeerTest, SigningInAsAnotherAccountSendsNothingOfTheFirstAgain) {
  std::vector<std::string>& heard = seen_;  // "sender id" of each message with a body
  start([](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    const char* id = xmpp_stanza_get_id(stanza);
    if (id && xmpp_stanza_get_child_by_name(stanza, "body")) {
      static_cast<std::vector<std::string>*>(data)->push_back(sdk::xmppNode(xmpp_stanza_get_from(stanza)) + " " + id);
    }
    return 1;
  });
  if (HasFatalFailure()) { return; }
  client_.reset();
  const std::string carol = server_->uniqueName("pcarol");
  server_->addAccount(carol, "pw");
  auto backend = server_->connect();
  auto signIn = [&](const std::string& user) {
    std::optional<bool> in;
    backend->signIn(user, "pw", [&](base::Result<sdk::ChatSession> r) { in = r.ok(); });
    return env_.runUntil([&] { return in.has_value(); }, 10) && *in;
  };
  auto send = [&](const std::string& text) {
    auto message = sdk::ChatMessage::create(alice_, sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)});
    std::optional<bool> sent;
    backend->sendMessage(*message, [&](base::Result<sdk::ChatSendReceipt> r) { sent = r.ok(); });
    EXPECT_TRUE(env_.runUntil([&] { return sent.has_value(); }, 10) && *sent) << text;
    return message->messageId;
  };

  ASSERT_TRUE(signIn(bob_));
  // Alice's client sends no receipt: bob's message stays in the window that goes again.
  const std::string bobs = send("from bob");
  ASSERT_TRUE(signIn(carol));
  const std::string carols = send("from carol");
  for (int i = 0; i < 400 && heard.size() < 2; ++i) { raw_->pump(); }
  ASSERT_TRUE(raw_->roundTrip());
  EXPECT_EQ(heard, (std::vector<std::string>{bob_ + " " + bobs, carol + " " + carols}));
  backend.reset();
}

// Stanzas leave as written, so text XML cannot carry (control characters, broken UTF-8)
// must not reach the wire: the server would end the stream. It travels as U+FFFD.
TEST_F(XmppPeerTest, TextXmlCannotCarryTravelsReplacedAndTheStreamLives) {
  std::vector<std::string>& bodies = seen_;
  start([](xmpp_conn_t* conn, xmpp_stanza_t* stanza, void* data) {
    if (char* text = xmpp_message_get_body(stanza)) {
      static_cast<std::vector<std::string>*>(data)->push_back(text);
      xmpp_free(xmpp_conn_get_context(conn), text);
    }
    return 1;
  });
  if (HasFatalFailure()) { return; }
  for (int i = 0; i < 20; ++i) { raw_->pump(); }

  const std::string sent[] = {
      std::string("nul\0bell\x07 tab\t", 14),  // control characters (tab stays)
      "stray \xff \xc3 overlong \xc0\xaf",     // bytes that are no UTF-8
      "surrogate \xed\xa0\x80 end",            // an encoded surrogate
      "after <&> 车友 \xf0\x9f\x9a\x97",       // the stream still carries good text
  };
  for (const auto& text : sent) {
    client_->postMessage(sdk::ChatMessage::create(alice_, sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)},
                                                  base::Value::dictionary({{"note", text}})));
  }
  for (int i = 0; i < 400 && bodies.size() < 4; ++i) {
    env_.runUntilIdle();
    raw_->pump();
  }
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(bodies,
            (std::vector<std::string>{"nul" + r + "bell" + r + " tab\t", "stray " + r + " " + r + " overlong " + r + r,
                                      "surrogate " + r + r + r + " end", sent[3]}));
}

}  // namespace
