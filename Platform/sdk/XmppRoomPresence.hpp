#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/sdk/ChatBackend.hpp"

#include <strophe.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sdk {

class XmppOccupants;
class XmppRooms;

/// Our own presence in the rooms: entering one (under another nickname where someone holds
/// ours), in, refused, left, removed or the room destroyed; the other occupants coming and
/// going; and the messages that wait for our entry, since a room takes a message only from
/// an occupant. Loop thread only.
class XmppRoomPresence {
 public:
  /// What it uses of the connection.
  class Link {
   public:
    virtual ~Link() = default;
    virtual void sendStanza(const std::string& xml) = 0;
    // The event goes to the app's sink on the main thread.
    virtual void tellSink(std::function<void(ChatBackendSink&)> event) = 0;
  };
  // A message waiting for our entry to its room: `anywhere` it goes even while we are not
  // in (the room refused us, or there is no group of ours to enter: the server says why).
  using Waiting = std::function<void(bool anywhere)>;

  XmppRoomPresence(Link& link, XmppRooms& rooms, XmppOccupants& occupants, std::string conference);

  // Enters `room`; `done` once in or refused, or when the connection ends first.
  void enter(const std::string& room, std::function<void(base::Status)> done);
  // Our presence leaves the room, if it is in.
  void leave(const std::string& room);
  // The room is gone (destroyed by us): nothing to leave.
  void forget(const std::string& room) { in_.erase(room); }
  bool isIn(const std::string& room) const { return in_.contains(room); }
  bool isEntering(const std::string& room) const { return entering_.contains(room); }
  // `message` goes once the entry under way has ended (see Waiting).
  void waitForEntry(const std::string& room, Waiting message) { waiting_[room].push_back(std::move(message)); }

  // A presence from a room (its address on the rooms' service).
  void presence(xmpp_stanza_t* stanza);

  // A connection is up: the rooms we were in are entered again.
  void connected();
  // The connection ended: entries under way fail, and what waited for one goes (to wait for
  // the next connection).
  void disconnected();
  // The session ended: what waited fails, and no room is ours to enter again.
  void signedOut();

 private:
  std::string roomJid(const std::string& room) const { return room + "@" + conference_; }
  // Ours is taken: true when another name is tried.
  bool enterUnderAnotherName(const std::string& room);
  void refused(const std::string& room, xmpp_stanza_t* stanza);
  void left(const std::string& room, bool destroyed, const std::set<std::string>& codes);
  void inAs(const std::string& room, const std::string& nick, xmpp_stanza_t* stanza,
            const std::set<std::string>& codes);
  // The entry under way ends with `status`.
  void entryEnds(const std::string& room, base::Status status);
  // What waited for our entry goes.
  void release(const std::string& room, bool anywhere);
  void releaseAll();

  Link& link_;
  XmppRooms& rooms_;
  XmppOccupants& occupants_;
  const std::string conference_;
  std::set<std::string> in_;
  std::map<std::string, std::function<void(base::Status)>> entering_;
  std::map<std::string, std::vector<Waiting>> waiting_;  // by room, for our entry on this connection
  std::uint64_t nextId_ = 1;
};

}  // namespace sdk
