#pragma once

// What the outside tests' standard clients do in rooms, beside the app: make one, speak in
// it, see who is there, and wait on the server while they do.

#include "tests/Platform/sdk/ChatTestServer.hpp"
#include "tests/Platform/sdk/ChildApp.hpp"
#include "tests/Platform/sdk/RawXmppClient.hpp"

#include <fmt/format.h>
#include <strophe.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace sdk::test {

inline std::string roomAddress(const std::string& id) {
  return id + "@conference.localhost";
}

// A room as a standard client makes one (its defaults but for staying when empty; archived
// unless `archived` is false), `owner` in it under `nick`.
inline void makeRoom(RawXmppClient& owner, const std::string& id, const std::string& nick, bool archived = true) {
  owner.send(fmt::format("<presence to='{}/{}'><x xmlns='http://jabber.org/protocol/muc'/></presence>", roomAddress(id),
                         nick));
  owner.send(fmt::format(
      "<iq type='set' to='{}' id='cfg{}'><query xmlns='http://jabber.org/protocol/muc#owner'>"
      "<x xmlns='jabber:x:data' type='submit'>"
      "<field var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
      "<field var='muc#roomconfig_persistentroom'><value>1</value></field>{}</x></query></iq>",
      roomAddress(id), id, archived ? "" : "<field var='muc#roomconfig_enablearchiving'><value>0</value></field>"));
}

// A plain message in the room, its id its text; `extra` goes inside it as it is.
inline void say(RawXmppClient& member, const std::string& id, const std::string& text, const std::string& extra = {}) {
  member.send(fmt::format("<message type='groupchat' to='{}' id='{}'><body>{}</body>{}</message>", roomAddress(id),
                          text, text, extra));
}

// Enters `room` as `nick`, asking for none of its history.
inline void enter(RawXmppClient& client, const std::string& room, const std::string& nick) {
  client.send(
      fmt::format("<presence to='{}/{}'><x xmlns='http://jabber.org/protocol/muc'>"
                  "<history maxstanzas='0'/></x></presence>",
                  roomAddress(room), nick));
}

// A direct invitation as a standard client sends one: the room's address only.
inline void invite(RawXmppClient& inviter, const std::string& user, const std::string& room) {
  inviter.send(fmt::format("<message to='{}@localhost'><x xmlns='jabber:x:conference' jid='{}'/></message>", user,
                           roomAddress(room)));
}

// The server's answer to `xml` (an iq whose id is "rawask"), asked again while none came
// (each wait is short; asking twice changes nothing here), or empty after about 30 s.
inline std::string answerTo(RawXmppClient& client, const std::string& xml) {
  std::string answer;
  for (int i = 0; i < 15 && answer.empty(); ++i) { answer = client.ask(xml); }
  return answer;
}

// Whether an iq's answer (as text) is a result.
inline bool isResult(const std::string& answer) {
  return answer.find("type=\"result\"") != std::string::npos || answer.find("type='result'") != std::string::npos;
}

// The owner sets the room's configuration `fields` ("var", value): whether the room took it.
inline bool configureRoom(RawXmppClient& owner, const std::string& room,
                          std::initializer_list<std::pair<const char*, const char*>> fields) {
  std::string form;
  for (const auto& [var, value] : fields) {
    form += fmt::format("<field var='{}'><value>{}</value></field>", var, value);
  }
  const std::string answer = answerTo(
      owner, fmt::format("<iq type='set' to='{}' id='rawask'><query xmlns='http://jabber.org/protocol/muc#owner'>"
                         "<x xmlns='jabber:x:data' type='submit'><field var='FORM_TYPE'>"
                         "<value>http://jabber.org/protocol/muc#roomconfig</value></field>{}</x></query></iq>",
                         roomAddress(room), form));
  EXPECT_TRUE(isResult(answer)) << answer;
  return isResult(answer);
}

// What the room says of itself (disco#info), as `client` asks.
inline std::string roomInfo(RawXmppClient& client, const std::string& room) {
  return answerTo(client, fmt::format("<iq type='get' to='{}' id='rawask'>"
                                      "<query xmlns='http://jabber.org/protocol/disco#info'/></iq>",
                                      roomAddress(room)));
}

// Whether `done` holds within `seconds` (a guard against a hang, never a wait), the clients'
// connections served meanwhile.
inline bool within(double seconds, const std::function<bool()>& done,
                   std::initializer_list<RawXmppClient*> clients = {}) {
  for (auto until = ChildSteady::now() + std::chrono::duration<double>(seconds); ChildSteady::now() < until;) {
    for (auto* client : clients) { client->pump(); }
    if (done()) { return true; }
  }
  return false;
}

// A test against the test Prosody (skipped where there is none), with a folder of its own
// that goes with it, and accounts made on that server.
class ChatServerTest : public testing::Test {
 protected:
  explicit ChatServerTest(std::string folderStem) : folderStem_(std::move(folderStem)) {}
  void SetUp() override {
    server_ = makeXmppTestServer();
    if (!server_->available()) { GTEST_SKIP() << "no chat server on this machine"; }
    dir_ = freshFolder(folderStem_);
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) { std::filesystem::remove_all(dir_, ignored); }
  }
  // A new account (password "pw") named after `stem`.
  std::string account(const std::string& stem) {
    std::string name = server_->uniqueName(stem);
    server_->addAccount(name, "pw");
    return name;
  }

  std::unique_ptr<ChatTestServer> server_;
  std::filesystem::path dir_;

 private:
  std::string folderStem_;
};

// How often each message id with a body reached a client (a room's copies too); an error
// that brings one back is not the message.
class Heard {
 public:
  explicit Heard(RawXmppClient& client) : client_(client) {
    xmpp_handler_add(client_.conn, onMessage, nullptr, "message", nullptr, this);
  }
  ~Heard() { xmpp_handler_delete(client_.conn, onMessage); }
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;
  bool contains(const std::string& id) const { return counts_.contains(id); }
  int operator[](const std::string& id) const {
    auto it = counts_.find(id);
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  static int onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    const char* type = xmpp_stanza_get_type(stanza);
    if (const char* id = xmpp_stanza_get_id(stanza);
        id && xmpp_stanza_get_child_by_name(stanza, "body") && !(type && std::string_view(type) == "error")) {
      ++static_cast<Heard*>(data)->counts_[id];
    }
    return 1;
  }

  RawXmppClient& client_;
  std::map<std::string, int> counts_;
};

// Who a client sees in its rooms: the nicknames present now, by room id, and how often each
// has come in (an occupant that never left the room's list enters again on a new session).
class Occupants {
 public:
  explicit Occupants(RawXmppClient& client) : client_(client) {
    xmpp_handler_add(client_.conn, onPresence, nullptr, "presence", nullptr, this);
  }
  ~Occupants() { xmpp_handler_delete(client_.conn, onPresence); }
  Occupants(const Occupants&) = delete;
  Occupants& operator=(const Occupants&) = delete;

  const std::set<std::string>& in(const std::string& room) { return present_[room]; }
  // The available presences seen from `nick` in `room` so far.
  int entries(const std::string& room, const std::string& nick) { return entries_[room][nick]; }

 private:
  static int onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* data) {
    auto* self = static_cast<Occupants*>(data);
    const std::string from = xmpp_stanza_get_from(stanza) ? xmpp_stanza_get_from(stanza) : "";
    const char* type = xmpp_stanza_get_type(stanza);
    auto at = from.find("@conference.localhost/");
    if (at == std::string::npos) { return 1; }
    auto& present = self->present_[from.substr(0, at)];
    const std::string nick = from.substr(from.find('/') + 1);
    if (!type) {
      present.insert(nick);
      ++self->entries_[from.substr(0, at)][nick];
    } else if (std::string_view(type) == "unavailable") {
      present.erase(nick);
    }
    return 1;
  }

  RawXmppClient& client_;
  std::map<std::string, std::set<std::string>> present_;
  std::map<std::string, std::map<std::string, int>> entries_;
};

}  // namespace sdk::test
