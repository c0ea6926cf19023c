#pragma once

#include <strophe.h>

#include <map>
#include <optional>
#include <string>

namespace sdk {

/// Who is who in the rooms the app is in: the nickname the app goes by in each, the
/// occupants and the account behind each nickname where the room shows it, and so who said
/// a message of the room. A nickname is a name anyone may pick (another's account name, or
/// the person's own while the app is away); only what the server writes names an account:
/// the occupant's presence, or the address its archive adds to what it kept. A room that
/// writes occupant ids (one per account, the same under any nickname, stripped when a member
/// writes one) tells its members apart by them: the person's own words are those under ours,
/// said here or from another client of the account. Loop thread only.
class XmppOccupants {
 public:
  // How a message of the room reached the app.
  enum class Source {
    Live,     // said now: its occupant's presence names the account
    Page,     // a page of our archive query: the archive added the account last
    History,  // the room's history at entry: as the member wrote it, nothing added
  };
  enum class Change { None, Joined, Left };
  // Who said a message: `name` the account's user name (a bare address for another
  // server's; the person's own, with no occupant, for the person's words), or the occupant's
  // room address where no account is known, which no account can be; `occupant` the
  // occupant id the room wrote, empty where it writes none.
  struct Author {
    std::string name;
    std::string occupant;
  };

  // The occupant id the server wrote into a message or presence of a room (it strips any a
  // member wrote and appends its own), or empty.
  static std::string occupantId(xmpp_stanza_t* stanza);

  XmppOccupants(std::string domain, std::string conference);

  void setUser(std::string user) { user_ = std::move(user); }

  // The nickname to enter `room` under: the one the room gave us last, else the user's own.
  const std::string& nickFor(const std::string& room);
  // Whether `nick` is the one the room gave us (we are in under it, or on the way in).
  bool isOurs(const std::string& room, const std::string& nick) const;
  // Someone else holds it: another to try (the user's name and a random suffix), or none
  // once enough have been tried this entry.
  std::optional<std::string> nextNick(const std::string& room);
  // The room took us in under `nick` (its status 110), its presence carrying `occupant`, our
  // occupant id there (empty: the room writes none, and no message's id is trusted).
  void entered(const std::string& room, const std::string& nick, const std::string& occupant);
  // Another occupant's presence: `real` the bare address the room shows (empty where it
  // hides them), `occupant` its occupant id. Whether it joined or left as the app's
  // occupant list goes; before our own presence the room lists who is there, and that is no
  // change.
  Change presence(const std::string& room, const std::string& nick, const std::string& real,
                  const std::string& occupant, bool available, bool inRoom);
  // Our presence left the room, or we left it: its occupants are unknown from now on.
  void left(const std::string& room, bool keepNick);
  // The connection or the session ended.
  void clear();

  // Who said `stanza`, a message of `room` from `nick`. The person's words are the
  // person's, this client's own echo among them (the app knows its own by id). None: said
  // earlier under our nickname in a room that writes no occupant ids, where nothing the
  // server wrote tells the person from whoever held the name then: taken for our own echo.
  std::optional<Author> author(xmpp_stanza_t* stanza, const std::string& room, const std::string& nick,
                               Source source) const;

 private:
  std::string roomJid(const std::string& room) const { return room + "@" + conference_; }
  std::string userJid() const { return user_ + "@" + domain_; }
  struct Occupant {
    std::string real;      // the bare address the room shows, empty where it hides it
    std::string occupant;  // its occupant id, empty where the room writes none
  };
  // The account named by the address `real` (the person's own user name for ours).
  std::string account(const std::string& real) const;
  // The address the room showed for the occupant present under `nick`, or with id `occupant`.
  std::string realOf(const std::string& room, const std::string& nick) const;
  std::string realOfOccupant(const std::string& room, const std::string& occupant) const;
  // Who said it where the room writes no occupant ids: by nickname and what it carries.
  std::optional<std::string> authorByNick(xmpp_stanza_t* stanza, const std::string& room, const std::string& nick,
                                          Source source, const std::string& real) const;

  const std::string domain_, conference_;
  std::string user_;
  // By room: who is there, by nickname.
  std::map<std::string, std::map<std::string, Occupant>> present_;
  std::map<std::string, std::string> nicks_;  // by room: the nickname we go by there
  std::map<std::string, std::string> ours_;   // by room: our occupant id there, where it writes them
  std::map<std::string, int> tries_;          // by room: other names tried this entry
};

}  // namespace sdk
