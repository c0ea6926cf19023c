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
/// the occupant's presence, or the address its archive adds to what it kept. Loop thread only.
class XmppOccupants {
 public:
  // How a message of the room reached the app.
  enum class Source {
    Live,     // said now: its occupant's presence names the account
    Page,     // a page of our archive query: the archive added the account last
    History,  // the room's history at entry: as the member wrote it, nothing added
  };
  enum class Change { None, Joined, Left };

  XmppOccupants(std::string domain, std::string conference);

  void setUser(std::string user) { user_ = std::move(user); }

  // The nickname to enter `room` under: the one the room gave us last, else the user's own.
  const std::string& nickFor(const std::string& room);
  // Whether `nick` is the one the room gave us (we are in under it, or on the way in).
  bool isOurs(const std::string& room, const std::string& nick) const;
  // Someone else holds it: another to try (the user's name and a random suffix), or none
  // once enough have been tried this entry.
  std::optional<std::string> nextNick(const std::string& room);
  // The room took us in under `nick` (its status 110).
  void entered(const std::string& room, const std::string& nick);
  // Another occupant's presence: `real` the bare address the room shows (empty where it
  // hides them). Whether it joined or left as the app's occupant list goes; before our own
  // presence the room lists who is there, and that is no change.
  Change presence(const std::string& room, const std::string& nick, const std::string& real, bool available,
                  bool inRoom);
  // Our presence left the room, or we left it: its occupants are unknown from now on.
  void left(const std::string& room, bool keepNick);
  // The connection or the session ended.
  void clear();

  // Who said `stanza`, a message of `room` from `nick`: the account's user name (a bare
  // address for another server's), or, where no account is known, the occupant's room
  // address, which no account can be. None: our own echo.
  std::optional<std::string> author(xmpp_stanza_t* stanza, const std::string& room, const std::string& nick,
                                    Source source) const;

 private:
  std::string roomJid(const std::string& room) const { return room + "@" + conference_; }
  std::string userJid() const { return user_ + "@" + domain_; }
  // The account named by the address `real`, or none when it is ours.
  std::optional<std::string> account(const std::string& real) const;

  const std::string domain_, conference_;
  std::string user_;
  // By room: who is there, nickname → real bare address (empty where the room hides it).
  std::map<std::string, std::map<std::string, std::string>> present_;
  std::map<std::string, std::string> nicks_;  // by room: the nickname we go by there
  std::map<std::string, int> tries_;          // by room: other names tried this entry
};

}  // namespace sdk
