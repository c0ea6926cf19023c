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

using sdk::test::answerTo;
using sdk::test::configureRoom;
using sdk::test::enter;
using sdk::test::Heard;
using sdk::test::invite;
using sdk::test::isResult;
using sdk::test::Occupants;
using sdk::test::RawXmppClient;
using sdk::test::readFile;
using sdk::test::roomAddress;
using sdk::test::roomInfo;
using sdk::test::Row;
using sdk::test::rowOf;
using sdk::test::rowsOf;
using sdk::test::say;
using sdk::test::within;

// The app as ChatStrangersApp.DISABLED_Run serves it.
class App : public sdk::test::AskedApp {
 public:
  App(const std::filesystem::path& dir, const std::string& user, int port)
      : AskedApp("ChatStrangersApp.DISABLED_Run", dir, user, port) {}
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
};

// Who a stored message is by, as the figures show it: "sender/group sender", or "none".
std::string authorOf(const std::filesystem::path& store, const std::string& peer, const std::string& id) {
  auto row = rowOf(store, peer, id);
  return row ? row->sender + "/" + row->groupSender : "none";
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
  own.waitConnected();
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

// A direct invitation as the app sends one: the standard form, and the group it names.
void inviteAsTheAppDoes(RawXmppClient& inviter, const std::string& user, const std::string& room,
                        const std::string& subject) {
  inviter.send(
      fmt::format("<message to='{}@localhost' id='inv-{}'><x xmlns='jabber:x:conference' jid='{}' reason=''/>"
                  "<group xmlns='urn:velotrix:chat:group' id='{}' subject='{}'/></message>",
                  user, room, roomAddress(room), room, subject));
}

// The test's accounts (password "pw"), store and app folder.
class ChatStrangers : public sdk::test::ChatServerTest {
 protected:
  ChatStrangers() : ChatServerTest("chatstrangers") {}
  void SetUp() override {
    ChatServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) { return; }
    person_ = account("sperson");
    store_ = dir_ / "users" / person_ / "chat.sqlite";
  }
  std::unique_ptr<App> startApp() {
    auto app = std::make_unique<App>(dir_, person_, server_->port());
    EXPECT_TRUE(app->ready());
    return app;
  }
  // A client of `user` under `resource`, connected.
  std::unique_ptr<RawXmppClient> connect(const std::string& user, const std::string& resource) {
    auto client = std::make_unique<RawXmppClient>(user + "@localhost/" + resource, server_->port());
    EXPECT_TRUE(client->waitConnected()) << user;
    return client;
  }
  // The app's new group with `member`: its room id, or empty.
  std::string makeGroup(App& app, const std::string& subject, const std::string& member = {}) {
    std::string id = app.ask("group", subject + (member.empty() ? "" : " " + member)).value_or("failed: no answer");
    EXPECT_FALSE(id.empty() || id.starts_with("failed")) << id;
    return id.starts_with("failed") ? std::string() : id;
  }

  // A group as the earlier version made it, from another of the person's clients: a
  // members-only room that stays, owned by the person, `member` a member, hiding who its
  // occupants are (the server's default), and in the person's bookmarks as the app keeps them.
  void makeEarlierGroup(const std::string& room, const std::string& subject, const std::string& member) {
    auto old = connect(person_, "earlier");
    enter(*old, room, person_);
    ASSERT_TRUE(configureRoom(*old, room,
                              {{"muc#roomconfig_persistentroom", "1"},
                               {"muc#roomconfig_membersonly", "1"},
                               {"muc#roomconfig_publicroom", "0"},
                               {"muc#roomconfig_roomname", subject.c_str()}}));
    const std::string affiliation = answerTo(
        *old, fmt::format("<iq type='set' to='{}' id='rawask'><query xmlns='http://jabber.org/protocol/muc#admin'>"
                          "<item affiliation='member' jid='{}@localhost'/></query></iq>",
                          roomAddress(room), member));
    ASSERT_TRUE(isResult(affiliation)) << affiliation;
    const std::string published = answerTo(
        *old,
        fmt::format(
            "<iq type='set' id='rawask'><pubsub xmlns='http://jabber.org/protocol/pubsub'>"
            "<publish node='urn:xmpp:bookmarks:1'><item id='{}'><conference xmlns='urn:xmpp:bookmarks:1' name='{}' "
            "autojoin='true'><nick>{}</nick></conference></item></publish>"
            "<publish-options><x xmlns='jabber:x:data' type='submit'>"
            "<field var='FORM_TYPE' type='hidden'><value>http://jabber.org/protocol/pubsub#publish-options</value>"
            "</field><field var='pubsub#persist_items'><value>true</value></field>"
            "<field var='pubsub#max_items'><value>max</value></field>"
            "<field var='pubsub#send_last_published_item'><value>never</value></field>"
            "<field var='pubsub#access_model'><value>whitelist</value></field></x></publish-options></pubsub></iq>",
            roomAddress(room), subject, person_));
    ASSERT_TRUE(isResult(published)) << published;
    const std::string info = roomInfo(*old, room);
    ASSERT_NE(info.find("muc_semianonymous"), std::string::npos) << info;
    ASSERT_NE(info.find("muc_membersonly"), std::string::npos) << info;
    old->send(fmt::format("<presence to='{}/{}' type='unavailable'/>", roomAddress(room), person_));
    ASSERT_TRUE(old->roundTrip());
  }

  std::string person_;
  std::filesystem::path store_;
};

// The app: signs in and serves the test's questions until its input closes. Each line is
// "VERB TAG ARGS...", answered in dir/answers/TAG, then TAG said:
//   group TAG SUBJECT [MEMBER]   makes a group: its id
//   groups TAG                   the group list fetched from the server: "ID\tSUBJECT" lines
//   open TAG PEER ID             downloads the file of PEER's message ID: its local path
//   say TAG PEER ID TEXT         writes TEXT to PEER as message ID
//   gsay TAG ROOM ID TEXT        writes TEXT to the group ROOM as message ID
// A failure answers "failed: why".
TEST(ChatStrangersApp, DISABLED_Run) {
  const auto child = sdk::test::askedChild();
  if (!child) { GTEST_SKIP() << "run by the other ChatStrangers cases"; }
  auto answer = [child = *child](const std::string& tag, const std::string& text) { child.answer(tag, text); };
  auto failed = &sdk::test::AskedChild::failed;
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
    } else if (verb == "say" || verb == "gsay") {
      std::string peer, id, text;
      words >> peer >> id >> text;
      auto message = sdk::ChatMessage::create(peer, verb == "say" ? sdk::ChatKind::Single : sdk::ChatKind::Group,
                                              {sdk::ChatBody::textBody(text)});
      message->messageId = id;
      client.postMessage(message);
      answer(tag, id);
    } else {
      answer(tag, "failed: unknown " + verb);
    }
  };
  sdk::test::serveChildApp(sdk::test::childClient(child->dir), child->user, serve);
}

// In the person's group, member B speaks from another of its connections under a nickname
// that is another account's name: the message is B's, never that account's, and never the
// person's. In a group made here (the room shows its occupants' addresses) the group
// sender is B too. A group the earlier version made hid the addresses (the server's
// default) and is listed only in the bookmarks; it shows them once its owner is back in.
TEST_F(ChatStrangers, ANicknameIsNeverTakenForAnAccount) {
  const std::string member = account("smember");
  const std::string named = account("vrq9004");  // in neither room
  std::string figures;
  for (const bool earlier : {false, true}) {
    const char* kind = earlier ? "a group made by the earlier version" : "a group made here";
    SCOPED_TRACE(kind);
    std::string group;
    std::unique_ptr<App> app;
    if (earlier) {
      group = server_->uniqueName("gearlier");
      makeEarlierGroup(group, "老车友会", member);
      if (HasFatalFailure()) { return; }
    }
    auto own = connect(member, "phone");
    auto other = connect(member, "pad");
    Occupants seen(*own);
    if (earlier) {
      enter(*own, group, member);
      app = startApp();
    } else {
      app = startApp();
      group = makeGroup(*app, "车友会", member);
      ASSERT_FALSE(group.empty());
      enter(*own, group, member);
    }
    ASSERT_TRUE(within(30, [&] { return seen.in(group).contains(member) && seen.in(group).contains(person_); },
                       {own.get(), other.get()}))
        << "the member or the app is not in the room";
    enter(*other, group, named);
    ASSERT_TRUE(within(30, [&] { return seen.in(group).contains(named); }, {own.get(), other.get()}))
        << "the room let the member in under another name";
    say(*other, group, "n-1");
    ASSERT_TRUE(within(30, [&] { return rowOf(store_, group, "n-1").has_value(); }, {own.get(), other.get()}));
    const Row row = *rowOf(store_, group, "n-1");
    EXPECT_NE(row.sender, named);
    EXPECT_NE(row.groupSender, named) << "the screens show it as " << named << "'s";
    EXPECT_NE(row.sender, person_);
    if (!earlier) {
      EXPECT_EQ(row.sender, member);
      EXPECT_EQ(row.groupSender, member);
    }
    const bool shows = within(30, [&] { return roomInfo(*own, group).find("muc_nonanonymous") != std::string::npos; },
                              {own.get(), other.get()});
    EXPECT_TRUE(shows) << "the room still hides who its occupants are";
    figures += fmt::format("; in {}: kept as {}, group sender {}, shows real addresses {}", kind, row.sender,
                           row.groupSender, shows ? "yes" : "no");
    EXPECT_EQ(app->quit(), 0);
  }
  std::printf("a nickname of another account%s\n", figures.c_str());
  std::fflush(stdout);
}

// While the app is closed, member B enters the app's group under the person's own nickname
// and stays. The app starts: it keeps the group (listed, and in the bookmarks), is in it
// under another name, and what B says from then on comes, as B's: neither kept nor shown
// as the person's.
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
  // What B says under the person's name is never shown as the person's own.
  for (const char* id : {"h-1", "h-2"}) {
    auto row = rowOf(store_, room, id);
    EXPECT_TRUE(row && row->sender == member) << id << " kept as " << (row ? row->sender : "nothing");
    EXPECT_TRUE(row && row->groupSender == member)
        << id << " shown as " << (row ? row->groupSender : "nothing") << "'s";
  }
  listed = app->groups();
  EXPECT_EQ(listed[room], "车友会");
  std::printf("the own nickname held by a member: h-1 kept as %s, h-2 as %s (sender/group sender); listed: %s\n",
              authorOf(store_, room, "h-1").c_str(), authorOf(store_, room, "h-2").c_str(),
              listed.contains(room) ? "yes" : "no");
  std::fflush(stdout);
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
  Heard got(*peerClient);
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

// A standard client's room that keeps no archive (its history comes from the server's
// memory, which keeps no address of the room's own), the app in it by B's invitation, B
// there as "bee": in a room that shows its occupants' addresses and in one that hides them.
// What B said while the app was in comes once, never again from the history; while the app
// is away B says one word carrying an address of its own naming another account, and one
// under that account's name: neither is kept nor shown as that account's.
TEST_F(ChatStrangers, ARoomsHistoryFromMemoryNamesNoOneByNickname) {
  const std::string member = account("smember");
  const std::string named = account("vrq9004");
  struct Kind {
    const char* name;
    const char* whois;
    std::string room;
  };
  Kind kinds[] = {{"shows real addresses", "anyone", {}}, {"hides real addresses", "moderators", {}}};
  auto own = connect(member, "phone");
  auto pad = connect(member, "pad");
  Occupants seen(*own);
  auto app = startApp();
  for (auto& kind : kinds) {
    kind.room = server_->uniqueName("gmemory");
    sdk::test::makeRoom(*own, kind.room, "bee", /*archived=*/false);
    ASSERT_TRUE(configureRoom(*own, kind.room, {{"muc#roomconfig_whois", kind.whois}}));
    const std::string info = roomInfo(*own, kind.room);
    ASSERT_EQ(info.find("urn:xmpp:mam:2"), std::string::npos) << "the room keeps an archive: " << info;
    invite(*own, person_, kind.room);
    ASSERT_TRUE(within(30, [&] { return seen.in(kind.room).contains(person_); }, {own.get()}))
        << kind.name << ": the app is not in the room";
    say(*own, kind.room, "HA_LIVE");
    ASSERT_TRUE(within(30, [&] { return rowOf(store_, kind.room, "HA_LIVE").has_value(); }, {own.get()}));
  }
  std::map<std::string, int> entries;
  for (const auto& kind : kinds) { entries[kind.room] = seen.entries(kind.room, person_); }
  app->kill();

  for (const auto& kind : kinds) {
    say(*own, kind.room, "HA_FAKE",
        fmt::format("<x xmlns='http://jabber.org/protocol/muc#user'><item jid='{}@localhost'/></x>", named));
    enter(*pad, kind.room, named);
    ASSERT_TRUE(within(30, [&] { return seen.in(kind.room).contains(named); }, {own.get(), pad.get()}));
    say(*pad, kind.room, "HA_NICK");
  }
  ASSERT_TRUE(own->roundTrip() && pad->roundTrip());

  app = startApp();
  for (const auto& kind : kinds) {
    EXPECT_TRUE(
        within(30, [&] { return seen.entries(kind.room, person_) > entries[kind.room]; }, {own.get(), pad.get()}))
        << kind.name << ": the app is not in the room again";
    say(*own, kind.room, "HA_AFTER");
  }
  std::string figures;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_TRUE(within(30, [&] { return rowOf(store_, kind.room, "HA_AFTER").has_value(); }, {own.get(), pad.get()}));
    const auto live = rowsOf(store_, kind.room, "HA_LIVE");
    std::string as;
    for (const auto& row : live) { as += " " + row.sender + "/" + row.groupSender; }
    EXPECT_EQ(live.size(), 1u) << "HA_LIVE kept as" << as;
    for (const char* id : {"HA_FAKE", "HA_NICK"}) {
      for (const auto& row : rowsOf(store_, kind.room, id)) {
        EXPECT_NE(row.sender, named) << id;
        EXPECT_NE(row.groupSender, named) << id;
      }
    }
    figures += fmt::format("; a room that {}: HA_LIVE kept {} times ({}), HA_FAKE as {}, HA_NICK as {}", kind.name,
                           live.size(), as.empty() ? "" : as.substr(1), authorOf(store_, kind.room, "HA_FAKE"),
                           authorOf(store_, kind.room, "HA_NICK"));
  }
  std::printf("history from memory (sender/group sender)%s\n", figures.c_str());
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

// A standard client's room that keeps an archive and hides its occupants' addresses, the
// app in it by B's invitation. While the app is away B says a word carrying an address of its
// own naming another account; then B shows the occupants' addresses and says another. The
// app reads both from the archive: the archive added no address to the first (the room hid
// them when it kept it), so nobody's account is named; the second is B's.
TEST_F(ChatStrangers, APageKeptWhileTheRoomHidAddressesNamesNoOneItsMemberWrote) {
  const std::string member = account("smember");
  const std::string named = account("vrq9004");
  auto own = connect(member, "phone");
  Occupants seen(*own);
  auto app = startApp();
  const std::string room = server_->uniqueName("gpage");
  sdk::test::makeRoom(*own, room, "bee");
  ASSERT_NE(roomInfo(*own, room).find("muc_semianonymous"), std::string::npos) << "the room shows addresses";
  invite(*own, person_, room);
  ASSERT_TRUE(within(30, [&] { return seen.in(room).contains(person_); }, {own.get()}));
  say(*own, room, "HP_BEFORE");
  ASSERT_TRUE(within(30, [&] { return rowOf(store_, room, "HP_BEFORE").has_value(); }, {own.get()}));
  const int entries = seen.entries(room, person_);
  app->kill();

  say(*own, room, "HP_FAKE",
      fmt::format("<x xmlns='http://jabber.org/protocol/muc#user'><item jid='{}@localhost'/></x>", named));
  ASSERT_TRUE(configureRoom(*own, room, {{"muc#roomconfig_whois", "anyone"}}));
  say(*own, room, "HP_REAL");
  ASSERT_TRUE(own->roundTrip());

  app = startApp();
  EXPECT_TRUE(within(30, [&] { return seen.entries(room, person_) > entries; }, {own.get()}));
  say(*own, room, "HP_AFTER");
  EXPECT_TRUE(within(30, [&] { return rowOf(store_, room, "HP_AFTER").has_value(); }, {own.get()}));
  const auto fake = rowOf(store_, room, "HP_FAKE");
  const auto real = rowOf(store_, room, "HP_REAL");
  ASSERT_TRUE(fake && real);
  EXPECT_NE(fake->sender, named);
  EXPECT_NE(fake->groupSender, named);
  EXPECT_EQ(real->sender, member);
  EXPECT_EQ(real->groupSender, member);
  std::printf("a page kept while the room hid addresses: HP_FAKE as %s, HP_REAL as %s (sender/group sender)\n",
              authorOf(store_, room, "HP_FAKE").c_str(), authorOf(store_, room, "HP_REAL").c_str());
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

// A stranger makes a members-only room without the person among its members and invites
// the person to it, as a standard client does and as the app does: the room would refuse
// the person, so it is neither listed nor bookmarked, now or after a relaunch.
TEST_F(ChatStrangers, AStrangersInvitationToARoomThatRefusesThePersonListsNothing) {
  const std::string stranger = account("sstranger");
  auto app = startApp();
  auto inviter = connect(stranger, "phone");
  struct Form {
    const char* name;
    std::function<void(const std::string& room)> send;
    std::string room;
  };
  Form forms[] = {
      {"a standard client's", [&](const std::string& room) { invite(*inviter, person_, room); }, {}},
      {"the app's", [&](const std::string& room) { inviteAsTheAppDoes(*inviter, person_, room, "官方客服群"); }, {}}};
  for (auto& form : forms) {
    form.room = server_->uniqueName("gclosed");
    sdk::test::makeRoom(*inviter, form.room, stranger);
    ASSERT_TRUE(configureRoom(*inviter, form.room, {{"muc#roomconfig_membersonly", "1"}}));
    const std::string info = roomInfo(*inviter, form.room);
    ASSERT_NE(info.find("muc_membersonly"), std::string::npos) << info;
    form.send(form.room);
  }
  // The invitations are at the app before the list's own round trip.
  ASSERT_TRUE(inviter->roundTrip(/*pumps=*/6000));
  auto listed = app->groups();
  const auto marks = bookmarks(person_, server_->port());
  EXPECT_EQ(app->quit(), 0);
  app = startApp();
  auto relisted = app->groups();
  std::string figures;
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    EXPECT_FALSE(listed.contains(form.room)) << "listed as " << listed[form.room];
    EXPECT_FALSE(marks.contains(roomAddress(form.room)));
    EXPECT_FALSE(relisted.contains(form.room)) << "listed after a relaunch";
    auto yes = [](bool is) { return is ? "yes" : "no"; };
    figures += fmt::format("; {} form: listed {}, bookmarked {}, listed after a relaunch {}", form.name,
                           yes(listed.contains(form.room)), yes(marks.contains(roomAddress(form.room))),
                           yes(relisted.contains(form.room)));
  }
  std::printf("a stranger's invitation to a room that refuses the person%s\n", figures.c_str());
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

// The person writes in a group and to friend F. Receipts for them from anyone but F (the
// room relaying a member's, a member's own, a stranger's) leave them undelivered; F's
// marks the message to F.
TEST_F(ChatStrangers, OnlyThePersonAMessageWentToMarksItDelivered) {
  const std::string member = account("smember");
  const std::string friendName = account("sfriend");
  const std::string stranger = account("sstranger");
  auto app = startApp();
  const std::string group = makeGroup(*app, "车友会", member);
  ASSERT_FALSE(group.empty());
  auto memberClient = connect(member, "phone");
  auto friendClient = connect(friendName, "phone");
  auto strangerClient = connect(stranger, "phone");
  Heard memberHeard(*memberClient);
  Heard friendHeard(*friendClient);
  Occupants seen(*memberClient);
  friendClient->send("<presence/>");
  enter(*memberClient, group, member);
  const std::initializer_list<RawXmppClient*> clients{memberClient.get(), friendClient.get(), strangerClient.get()};
  ASSERT_TRUE(within(
      30, [&] { return seen.in(group).contains(member) && seen.in(group).contains(person_); }, clients));
  ASSERT_EQ(app->ask("gsay", group + " g-1 hello"), "g-1");
  ASSERT_EQ(app->ask("say", friendName + " s-1 hello"), "s-1");
  // The member reads the id off the room.
  ASSERT_TRUE(within(
      30, [&] { return memberHeard.contains("g-1") && friendHeard.contains("s-1"); }, clients));

  auto receipt = [](RawXmppClient& from, const std::string& to, const std::string& type, const std::string& id) {
    from.send(fmt::format("<message to='{}'{}><received xmlns='urn:xmpp:receipts' id='{}'/></message>", to,
                          type.empty() ? "" : " type='" + type + "'", id));
  };
  receipt(*memberClient, roomAddress(group), "groupchat", "g-1");
  receipt(*memberClient, person_ + "@localhost", "", "g-1");
  receipt(*strangerClient, person_ + "@localhost", "", "s-1");
  ASSERT_TRUE(memberClient->roundTrip(/*pumps=*/6000) && strangerClient->roundTrip(/*pumps=*/6000));
  // A later word from each: once those are kept, the receipts before them have been dealt with.
  say(*memberClient, group, "after-1");
  strangerClient->send(
      fmt::format("<message to='{}@localhost' type='chat' id='after-2'><body>after</body></message>", person_));
  ASSERT_TRUE(within(
      30, [&] { return rowOf(store_, group, "after-1") && rowOf(store_, stranger, "after-2"); }, clients));
  const bool groupAcked = rowOf(store_, group, "g-1").value_or(Row{}).deliveryAcked;
  const bool singleAcked = rowOf(store_, friendName, "s-1").value_or(Row{}).deliveryAcked;
  EXPECT_FALSE(groupAcked) << "the group message marked delivered by a member's receipt";
  EXPECT_FALSE(singleAcked) << "the message to the friend marked delivered by a stranger's receipt";

  receipt(*friendClient, person_ + "@localhost", "", "s-1");
  const bool byFriend = within(
      30, [&] { return rowOf(store_, friendName, "s-1").value_or(Row{}).deliveryAcked; }, clients);
  EXPECT_TRUE(byFriend);
  std::printf(
      "receipts from others: the group message marked delivered %s, the friend's by a stranger %s; "
      "by the friend %s\n",
      groupAcked ? "yes" : "no", singleAcked ? "yes" : "no", byFriend ? "yes" : "no");
  std::fflush(stdout);
  EXPECT_EQ(app->quit(), 0);
}

}  // namespace chat_strangers
