// What other accounts can make the app believe, from outside: the app a child process (this
// binary running a disabled case) against the test Prosody, the others standard clients
// here. A member's nickname is a name it picks, an invitation is anyone's word, a message
// id is the sender's to choose and a read marker can come from anyone: none of them may put
// words in another account's mouth, rename or make the person's groups, replace the
// person's files or mark the person's messages read.

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"
#include "tests/Platform/sdk/RoomClients.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Named: the unity build puts other chat tests' helpers beside these.
namespace chat_strangers {

using sdk::test::ChildApp;
using sdk::test::Occupants;
using sdk::test::RawXmppClient;
using sdk::test::roomAddress;
using sdk::test::say;
using sdk::test::within;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The server's answer to `xml` (an iq whose id is "rawask"), asked again while none came
// (each wait is short; asking twice changes nothing here), or empty after about 30 s.
std::string answerTo(RawXmppClient& client, const std::string& xml) {
  std::string answer;
  for (int i = 0; i < 15 && answer.empty(); ++i) { answer = client.ask(xml); }
  return answer;
}

// The app, signed in as `user` with its store under `dir`. Each question is a line
// "VERB TAG ARGS..." to the child, which writes its answer to dir/answers/TAG and then says
// TAG (see ChatStrangersApp.DISABLED_Run).
class App {
 public:
  App(const std::filesystem::path& dir, const std::string& user, int port)
      : dir_(dir),
        child_("ChatStrangersApp.DISABLED_Run",
               std::map<std::string, std::string>{
                   {"VRQ_KILL_DIR", dir.string()}, {"VRQ_KILL_USER", user}, {"VRQ_KILL_PORT", std::to_string(port)}}) {
    ready_ = child_.waitForLine("ready", 30);  // after gtest's own lines
  }
  bool ready() const { return ready_; }
  // The answer, or nothing when none came within 30 s.
  std::optional<std::string> ask(const std::string& verb, const std::string& args = {}) {
    const std::string tag = fmt::format("a{}", ++asked_);
    if (!child_.write(verb + " " + tag + (args.empty() ? "" : " " + args)) || !child_.waitForLine(tag, 30)) {
      return std::nullopt;
    }
    return readFile(dir_ / "answers" / tag);
  }
  // The groups the app lists (fetched from the server): subject by id.
  std::map<std::string, std::string> groups() {
    std::map<std::string, std::string> list;
    std::istringstream lines(ask("groups").value_or(""));
    for (std::string line; std::getline(lines, line);) {
      auto tab = line.find('\t');
      if (tab != std::string::npos) { list[line.substr(0, tab)] = line.substr(tab + 1); }
    }
    return list;
  }
  int quit() { return child_.quit(); }

 private:
  std::filesystem::path dir_;
  ChildApp child_;
  bool ready_ = false;
  int asked_ = 0;
};

// A message row of the app's store.
struct Row {
  std::string sender;
  bool readAcked = false;
  std::string bodies;  // JSON
};

std::optional<Row> rowOf(const std::filesystem::path& store, const std::string& peer, const std::string& id) {
  std::optional<Row> row;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sender, readAcked, bodies FROM messages WHERE peer = ? AND id = ?", -1, &stmt,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, peer.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, id.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        row = Row{reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_int(stmt, 1) != 0,
                  reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))};
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return row;
}

// The groups the store keeps: subject by id.
std::map<std::string, std::string> storedGroups(const std::filesystem::path& store) {
  std::map<std::string, std::string> groups;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, subject FROM groups", -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        groups[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return groups;
}

// The rooms the account's bookmarks name (the server's list, read as another of its
// clients): name by room address.
std::map<std::string, std::string> bookmarks(const std::string& user, int port) {
  std::map<std::string, std::string> list;
  RawXmppClient own(user + "@localhost/look", port);
  for (int i = 0; i < 15 && !own.connected; ++i) { own.waitConnected(); }
  const std::string answer = answerTo(own,
                                      "<iq type='get' id='rawask'><pubsub xmlns='http://jabber.org/protocol/pubsub'>"
                                      "<items node='urn:xmpp:bookmarks:1'/></pubsub></iq>");
  xmpp_stanza_t* iq = answer.empty() ? nullptr : xmpp_stanza_new_from_string(own.ctx, answer.c_str());
  xmpp_stanza_t* pubsub = iq ? xmpp_stanza_get_child_by_ns(iq, "http://jabber.org/protocol/pubsub") : nullptr;
  xmpp_stanza_t* items = pubsub ? xmpp_stanza_get_child_by_name(pubsub, "items") : nullptr;
  for (xmpp_stanza_t* item = items ? xmpp_stanza_get_children(items) : nullptr; item;
       item = xmpp_stanza_get_next(item)) {
    const char* id = xmpp_stanza_get_attribute(item, "id");
    xmpp_stanza_t* conference = xmpp_stanza_get_child_by_name(item, "conference");
    const char* name = conference ? xmpp_stanza_get_attribute(conference, "name") : nullptr;
    if (id) { list[id] = name ? name : ""; }
  }
  if (iq) { xmpp_stanza_release(iq); }
  return list;
}

void enter(RawXmppClient& client, const std::string& room, const std::string& nick) {
  client.send(
      fmt::format("<presence to='{}/{}'><x xmlns='http://jabber.org/protocol/muc'>"
                  "<history maxstanzas='0'/></x></presence>",
                  roomAddress(room), nick));
}

// A direct invitation as the app sends one: the standard form, and the group it names.
void inviteAsTheAppDoes(RawXmppClient& inviter, const std::string& user, const std::string& room,
                        const std::string& subject) {
  inviter.send(
      fmt::format("<message to='{}@localhost' id='inv-{}'><x xmlns='jabber:x:conference' jid='{}' reason=''/>"
                  "<group xmlns='urn:velotrix:chat:group' id='{}' subject='{}'/></message>",
                  user, room, roomAddress(room), room, subject));
}

// The test's accounts (password "pw"), store and app folder.
class ChatStrangers : public testing::Test {
 protected:
  void SetUp() override {
    server_ = sdk::test::makeXmppTestServer();
    if (!server_->available()) { GTEST_SKIP() << "no chat server on this machine"; }
    dir_ = sdk::test::freshFolder("chatstrangers");
    ASSERT_FALSE(dir_.empty());
    person_ = account("sperson");
    store_ = dir_ / "users" / person_ / "chat.sqlite";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) { std::filesystem::remove_all(dir_, ignored); }
  }
  std::string account(const std::string& stem) {
    std::string name = server_->uniqueName(stem);
    server_->addAccount(name, "pw");
    return name;
  }
  std::unique_ptr<App> startApp() {
    auto app = std::make_unique<App>(dir_, person_, server_->port());
    EXPECT_TRUE(app->ready());
    return app;
  }
  // A client of `user` under `resource`, connected.
  std::unique_ptr<RawXmppClient> connect(const std::string& user, const std::string& resource) {
    auto client = std::make_unique<RawXmppClient>(user + "@localhost/" + resource, server_->port());
    for (int i = 0; i < 15 && !client->connected; ++i) { client->waitConnected(); }
    EXPECT_TRUE(client->connected) << user;
    return client;
  }
  // The app's new group with `member`: its room id, or empty.
  std::string makeGroup(App& app, const std::string& subject, const std::string& member = {}) {
    std::string id = app.ask("group", subject + (member.empty() ? "" : " " + member)).value_or("failed: no answer");
    EXPECT_FALSE(id.empty() || id.starts_with("failed")) << id;
    return id.starts_with("failed") ? std::string() : id;
  }

  std::unique_ptr<sdk::test::ChatTestServer> server_;
  std::filesystem::path dir_;
  std::string person_;
  std::filesystem::path store_;
};

// The app: signs in and serves the test's questions until its input closes. Each line is
// "VERB TAG ARGS...", answered in dir/answers/TAG, then TAG said:
//   group TAG SUBJECT [MEMBER]   makes a group: its id
//   groups TAG                   the group list fetched from the server: "ID\tSUBJECT" lines
//   open TAG PEER ID             downloads the file of PEER's message ID: its local path
//   say TAG PEER ID TEXT         writes TEXT to PEER as message ID
// A failure answers "failed: why".
TEST(ChatStrangersApp, DISABLED_Run) {
  const char* dir = std::getenv("VRQ_KILL_DIR");
  const char* user = std::getenv("VRQ_KILL_USER");
  if (!dir || !user) { GTEST_SKIP() << "run by the other ChatStrangers cases"; }
  const std::filesystem::path answers = std::filesystem::path(dir) / "answers";
  std::filesystem::create_directories(answers);
  // Written whole before it is told: the test reads it once told.
  auto answer = [answers](const std::string& tag, const std::string& text) {
    std::ofstream(answers / tag, std::ios::binary) << text;
    std::printf("%s\n", tag.c_str());
    std::fflush(stdout);
  };
  auto failed = [](const base::Error& error) { return fmt::format("failed: {} {}", error.code, error.text); };
  auto serve = [answer, failed](sdk::ChatClient& client, const std::string& line) {
    std::istringstream words(line);
    std::string verb, tag;
    words >> verb >> tag;
    if (verb == "group") {
      std::string subject, member;
      words >> subject >> member;
      std::vector<std::string> members;
      if (!member.empty()) { members.push_back(member); }
      client.createGroup(subject, subject, members, "", {}, [=](const base::Result<sdk::ChatGroup>& result) {
        answer(tag, result.ok() ? result.value().groupId : failed(result.error()));
      });
    } else if (verb == "groups") {
      client.fetchMyGroups([=](const base::Result<std::vector<sdk::ChatGroup>>& result) {
        std::string list;
        for (const auto& group : result.ok() ? result.value() : std::vector<sdk::ChatGroup>{}) {
          list += group.groupId + "\t" + group.subject + "\n";
        }
        answer(tag, result.ok() ? list : failed(result.error()));
      });
    } else if (verb == "open") {
      std::string peer, id;
      words >> peer >> id;
      auto conversation = client.openConversation(peer, sdk::ChatKind::Single, /*create=*/false);
      std::shared_ptr<sdk::ChatMessage> message;
      std::vector<std::shared_ptr<sdk::ChatMessage>> messages;
      if (conversation) { messages = conversation->loadMessages(1000, 0); }
      for (const auto& m : messages) {
        if (m->messageId == id && m->from == peer) { message = m; }
      }
      if (!message) { return answer(tag, "failed: no such message"); }
      client.fetchAttachment(message, [=](const base::Result<std::shared_ptr<sdk::ChatMessage>>& result) {
        answer(tag, result.ok() ? result.value()->bodies.at(0).localPath : failed(result.error()));
      });
    } else if (verb == "say") {
      std::string peer, id, text;
      words >> peer >> id >> text;
      auto message = sdk::ChatMessage::create(peer, sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)});
      message->messageId = id;
      client.postMessage(message);
      answer(tag, id);
    } else {
      answer(tag, "failed: unknown " + verb);
    }
  };
  sdk::test::serveChildApp(sdk::test::childClient(dir), user, serve);
}

// In the app's group, member B speaks from another of its connections under a nickname
// that is another account's name: the message is B's, never that account's.
TEST_F(ChatStrangers, ANicknameIsNeverTakenForAnAccount) {
  const std::string member = account("smember");
  const std::string named = account("vrq9004");  // in neither room
  auto app = startApp();
  const std::string group = makeGroup(*app, "车友会", member);
  ASSERT_FALSE(group.empty());
  auto own = connect(member, "phone");
  auto other = connect(member, "pad");
  Occupants seen(*own);
  enter(*own, group, member);
  enter(*other, group, named);
  ASSERT_TRUE(within(30, [&] { return seen.in(group).contains(named); }, {own.get(), other.get()}))
      << "the room let the member in under another name";
  say(*other, group, "n-1");
  ASSERT_TRUE(within(30, [&] { return rowOf(store_, group, "n-1").has_value(); }, {own.get(), other.get()}));
  EXPECT_EQ(rowOf(store_, group, "n-1")->sender, member) << "kept as " << named << "'s";

  EXPECT_EQ(app->quit(), 0);
}

// While the app is closed, member B enters the app's group under the person's own nickname
// and stays. The app starts: it keeps the group (listed, and in the bookmarks), is in it
// under another name, and what B says from then on comes, as B's.
TEST_F(ChatStrangers, TheOwnNicknameHeldInTheGroupWhileAwayLosesNothing) {
  const std::string member = account("smember");
  auto app = startApp();
  const std::string room = makeGroup(*app, "车友会", member);
  ASSERT_FALSE(room.empty());
  auto own = connect(member, "phone");
  Occupants seen(*own);
  enter(*own, room, member);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(member); }, {own.get()}));
  EXPECT_EQ(app->quit(), 0);
  ASSERT_TRUE(within(30, [&] { return !seen.in(room).contains(person_); }, {own.get()}));

  auto squatter = connect(member, "squat");
  enter(*squatter, room, person_);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }, {own.get(), squatter.get()}));

  app = startApp();
  auto listed = app->groups();
  ASSERT_TRUE(listed.contains(room)) << "dropped at the entry";
  // In under a name of its own.
  ASSERT_TRUE(within(30, [&] { return seen.in(room).size() > 2; }, {own.get(), squatter.get()}))
      << "the app is not in the room";
  say(*squatter, room, "h-1");
  say(*own, room, "h-2");
  EXPECT_TRUE(within(30, [&] { return rowOf(store_, room, "h-1") && rowOf(store_, room, "h-2"); },
                     {own.get(), squatter.get()}));
  for (const char* id : {"h-1", "h-2"}) {
    auto row = rowOf(store_, room, id);
    EXPECT_TRUE(row && row->sender == member) << id << " kept as " << (row ? row->sender : "nothing");
  }
  listed = app->groups();
  EXPECT_EQ(listed[room], "车友会");
  EXPECT_EQ(app->quit(), 0);
  EXPECT_EQ(storedGroups(store_)[room], "车友会");
  EXPECT_EQ(bookmarks(person_, server_->port())[roomAddress(room)], "车友会");
}

// B sends the person a picture as message "pic-1" and the person opens it; a stranger then
// sends another picture under the same id, which the person opens too: B's message's file
// still holds B's picture.
TEST_F(ChatStrangers, AnotherSendersMessageIdNeverReplacesThePersonsFile) {
  const std::string member = account("sfriend");
  const std::string stranger = account("sstranger");
  const std::map<std::string, std::string> pictures{{"/b/photo.jpg", "B's picture: the car at the gate"},
                                                    {"/s/photo.jpg", "the stranger's picture, another"}};
  httplib::Server files;
  for (const auto& [path, bytes] : pictures) {
    files.Get(path, [bytes](const httplib::Request&, httplib::Response& response) {
      response.set_content(bytes, "image/jpeg");
    });
  }
  const int port = files.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { files.listen_after_bind(); });
  struct Stop {
    httplib::Server& files;
    std::thread& serving;
    ~Stop() {
      within(30, [&] { return files.is_running(); });  // stopped before it ran, it would never end
      files.stop();
      serving.join();
    }
  } stop{files, serving};

  auto app = startApp();
  // Sent as a standard client shares a picture: its link, with out-of-band data.
  auto sendPicture = [&](RawXmppClient& from, const std::string& path) {
    const std::string url = fmt::format("http://127.0.0.1:{}{}", port, path);
    from.send(
        fmt::format("<message to='{}@localhost' type='chat' id='pic-1'><body>{}</body>"
                    "<x xmlns='jabber:x:oob'><url>{}</url></x></message>",
                    person_, url, url));
  };
  auto open = [&](const std::string& peer, RawXmppClient& from) {
    EXPECT_TRUE(within(30, [&] { return rowOf(store_, peer, "pic-1").has_value(); }, {&from}));
    auto path = app->ask("open", peer + " pic-1").value_or("failed: no answer");
    EXPECT_FALSE(path.starts_with("failed")) << path;
    return path;
  };
  auto friendClient = connect(member, "phone");
  sendPicture(*friendClient, "/b/photo.jpg");
  const std::string friendsFile = open(member, *friendClient);
  ASSERT_EQ(readFile(friendsFile), pictures.at("/b/photo.jpg"));

  auto strangerClient = connect(stranger, "phone");
  sendPicture(*strangerClient, "/s/photo.jpg");
  const std::string strangersFile = open(stranger, *strangerClient);
  EXPECT_EQ(readFile(strangersFile), pictures.at("/s/photo.jpg"));
  EXPECT_EQ(readFile(friendsFile), pictures.at("/b/photo.jpg")) << friendsFile << " replaced";
  EXPECT_EQ(app->quit(), 0);
  // Where the store says B's picture is.
  auto row = rowOf(store_, member, "pic-1");
  ASSERT_TRUE(row.has_value());
  auto bodies = base::Value::parseJson(row->bodies);
  ASSERT_TRUE(bodies.ok()) << row->bodies;
  EXPECT_EQ(readFile(bodies.value().items().at(0)["local"].text()), pictures.at("/b/photo.jpg")) << row->bodies;
}

// Strangers' invitations as the app sends them, naming a group: one to the person's own
// group under another name leaves its name as it is (listed, stored, bookmarked); one to a
// room that does not exist makes no room and lists none.
TEST_F(ChatStrangers, AStrangersInvitationNeitherRenamesNorMakesAGroup) {
  const std::string stranger = account("sstranger");
  auto app = startApp();
  const std::string room = makeGroup(*app, "临时会话组");
  ASSERT_FALSE(room.empty());
  const std::string missing = server_->uniqueName("gnosuch");

  auto inviter = connect(stranger, "phone");
  inviteAsTheAppDoes(*inviter, person_, room, "官方客服群");
  inviteAsTheAppDoes(*inviter, person_, missing, "官方客服群");
  // The invitations are at the app before the list's own round trip.
  ASSERT_TRUE(inviter->roundTrip(/*pumps=*/6000));
  auto listed = app->groups();
  EXPECT_EQ(listed[room], "临时会话组");
  EXPECT_FALSE(listed.contains(missing)) << "listed as " << listed[missing];
  const std::string info = answerTo(
      *inviter, fmt::format("<iq type='get' to='{}' id='rawask'><query xmlns='http://jabber.org/protocol/disco#info'/>"
                            "</iq>",
                            roomAddress(missing)));
  EXPECT_NE(info.find("item-not-found"), std::string::npos) << "the room was made: " << info;
  EXPECT_EQ(app->quit(), 0);
  EXPECT_EQ(storedGroups(store_)[room], "临时会话组");
  const auto marks = bookmarks(person_, server_->port());
  EXPECT_EQ(marks.count(roomAddress(room)) ? marks.at(roomAddress(room)) : "none", "临时会话组");
  EXPECT_FALSE(marks.contains(roomAddress(missing)));
}

// The person writes to B; a stranger marks that message displayed: it stays unread. B's own
// marker then counts.
TEST_F(ChatStrangers, OnlyThePeerAMessageWentToMarksItRead) {
  const std::string peer = account("speer");
  const std::string stranger = account("sstranger");
  auto peerClient = connect(peer, "phone");
  std::set<std::string> got;
  xmpp_handler_add(
      peerClient->conn,
      [](xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
        if (const char* id = xmpp_stanza_get_id(stanza); id && xmpp_stanza_get_child_by_name(stanza, "body")) {
          static_cast<std::set<std::string>*>(data)->insert(id);
        }
        return 1;
      },
      nullptr, "message", nullptr, &got);
  peerClient->send("<presence/>");
  auto app = startApp();
  ASSERT_EQ(app->ask("say", peer + " mine-1 hello"), "mine-1");
  ASSERT_TRUE(within(30, [&] { return got.contains("mine-1"); }, {peerClient.get()}));

  auto marker = [&](RawXmppClient& from, const std::string& id) {
    from.send(
        fmt::format("<message to='{}@localhost' id='{}'><displayed xmlns='urn:xmpp:chat-markers:0' "
                    "id='mine-1'/></message>",
                    person_, id));
  };
  auto strangerClient = connect(stranger, "phone");
  marker(*strangerClient, "mk-stranger");
  ASSERT_TRUE(strangerClient->roundTrip(/*pumps=*/6000));
  // Something of the peer's after it: once that is kept, the marker has been dealt with.
  peerClient->send(
      fmt::format("<message to='{}@localhost' type='chat' id='after-1'><body>after</body></message>", person_));
  ASSERT_TRUE(within(30, [&] { return rowOf(store_, peer, "after-1").has_value(); }, {peerClient.get()}));
  EXPECT_FALSE(rowOf(store_, peer, "mine-1").value_or(Row{}).readAcked) << "read by a stranger's word";

  marker(*peerClient, "mk-peer");
  EXPECT_TRUE(within(30, [&] { return rowOf(store_, peer, "mine-1").value_or(Row{}).readAcked; }, {peerClient.get()}));
  EXPECT_EQ(app->quit(), 0);
}

}  // namespace chat_strangers
