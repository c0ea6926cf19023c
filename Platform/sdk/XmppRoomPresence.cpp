#include "Platform/sdk/XmppRoomPresence.hpp"

#include "Platform/sdk/XmppOccupants.hpp"
#include "Platform/sdk/XmppRooms.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace sdk {

XmppRoomPresence::XmppRoomPresence(Link& link, XmppRooms& rooms, XmppOccupants& occupants, std::string conference)
    : link_(link), rooms_(rooms), occupants_(occupants), conference_(std::move(conference)) {}

void XmppRoomPresence::enter(const std::string& room, std::function<void(base::Status)> done) {
  entering_[room] = std::move(done);
  link_.sendStanza(rooms_.joinPresence(room, occupants_.nickFor(room)));
}

// Someone else holds our nickname in the room (anyone may take a free one while we are
// away): we enter under another, and the group stays ours.
bool XmppRoomPresence::enterUnderAnotherName(const std::string& room) {
  auto nick = occupants_.nextNick(room);
  if (!nick) { return false; }
  link_.sendStanza(rooms_.joinPresence(room, *nick));
  return true;
}

void XmppRoomPresence::leave(const std::string& room) {
  if (in_.erase(room) == 0) { return; }
  const std::string nick = occupants_.nickFor(room);
  occupants_.left(room, /*keepNick=*/false);
  link_.sendStanza(
      fmt::format("<presence to='{}/{}' type='unavailable'/>", xmppEscape(roomJid(room)), xmppEscape(nick)));
}

void XmppRoomPresence::presence(xmpp_stanza_t* stanza) {
  const char* from = xmpp_stanza_get_from(stanza);
  const char* typeText = xmpp_stanza_get_type(stanza);
  const std::string_view type = typeText ? typeText : "";
  const std::string room = xmppNode(from), nick = xmppResource(from);
  if (type == "error") { return refused(room, stanza); }
  xmpp_stanza_t* x = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kXmppMucUserNs);
  std::set<std::string> codes;
  for (xmpp_stanza_t* c = x ? xmpp_stanza_get_children(x) : nullptr; c; c = xmpp_stanza_get_next(c)) {
    const char* name = xmpp_stanza_get_name(c);
    const char* code = xmpp_stanza_get_attribute(c, "code");
    if (name && std::string_view(name) == "status" && code) { codes.insert(code); }
  }
  // Only the room's word makes a presence ours: anyone may take our nickname while we are out.
  if (codes.contains("110") || (in_.contains(room) && occupants_.isOurs(room, nick))) {
    if (type == "unavailable") { return left(room, x && xmpp_stanza_get_child_by_name(x, "destroy"), codes); }
    return inAs(room, nick, stanza, codes);
  }
  // Who is behind the nickname, where the room shows it (the room writes this, not the member).
  xmpp_stanza_t* item = x ? xmpp_stanza_get_child_by_name(x, "item") : nullptr;
  const std::string real = xmppBare(item ? xmpp_stanza_get_attribute(item, "jid") : nullptr);
  switch (occupants_.presence(room, nick, real, XmppOccupants::occupantId(stanza), type != "unavailable",
                              in_.contains(room))) {
    case XmppOccupants::Change::Left:
      return link_.tellSink([room, nick](ChatBackendSink& sink) { sink.roomMemberLeft(ChatRoom{room, {}}, nick); });
    case XmppOccupants::Change::Joined:
      return link_.tellSink([room, nick](ChatBackendSink& sink) { sink.roomMemberJoined(ChatRoom{room, {}}, nick); });
    case XmppOccupants::Change::None:
      return;
  }
}

// The room refused our presence: under another nickname where ours is taken, else the entry
// ends, and what waited for it goes anyway (the server says why it fails).
void XmppRoomPresence::refused(const std::string& room, xmpp_stanza_t* stanza) {
  xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(stanza, "error");
  if (error && xmpp_stanza_get_child_by_name(error, "conflict") && entering_.contains(room) &&
      enterUnderAnotherName(room)) {
    return;
  }
  entryEnds(room, base::Error{kChatErrorServer, "the room refused"});
  release(room, /*anywhere=*/true);
}

void XmppRoomPresence::left(const std::string& room, bool destroyed, const std::set<std::string>& codes) {
  in_.erase(room);
  occupants_.left(room, /*keepNick=*/true);
  if (destroyed || rooms_.groups().contains(room)) {
    rooms_.left(room, destroyed, codes.contains("307") || codes.contains("301") || codes.contains("321"));
  } else if (codes.contains("307")) {
    link_.tellSink([room](ChatBackendSink& sink) { sink.kickedFromRoom(ChatRoom{room, {}}, 1); });
  }
}

void XmppRoomPresence::inAs(const std::string& room, const std::string& nick, xmpp_stanza_t* stanza,
                            const std::set<std::string>& codes) {
  in_.insert(room);
  occupants_.entered(room, nick, XmppOccupants::occupantId(stanza));
  xmpp_stanza_t* x = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kXmppMucUserNs);
  xmpp_stanza_t* own = x ? xmpp_stanza_get_child_by_name(x, "item") : nullptr;
  const char* affiliation = own ? xmpp_stanza_get_attribute(own, "affiliation") : nullptr;
  // A group made by an earlier version hides who its members are: its owner shows them
  // (status 100 says the room shows them already).
  if (rooms_.groups().contains(room) && affiliation && std::string_view(affiliation) == "owner" &&
      !codes.contains("100")) {
    link_.sendStanza(rooms_.showRealAddresses(room, nextId_++));
  }
  rooms_.entered(room);
  entryEnds(room, base::Ok{});
  release(room, /*anywhere=*/false);
}

void XmppRoomPresence::entryEnds(const std::string& room, base::Status status) {
  auto it = entering_.find(room);
  if (it == entering_.end()) { return; }
  auto done = std::move(it->second);
  entering_.erase(it);
  done(status);
}

void XmppRoomPresence::release(const std::string& room, bool anywhere) {
  auto waiting = waiting_.extract(room);
  if (waiting.empty()) { return; }
  for (auto& message : waiting.mapped()) { message(anywhere); }
}

void XmppRoomPresence::releaseAll() {
  while (!waiting_.empty()) { release(waiting_.begin()->first, /*anywhere=*/false); }
}

void XmppRoomPresence::connected() {
  for (const auto& room : std::exchange(in_, {})) {
    enter(room, [](base::Status) {});
  }
}

void XmppRoomPresence::disconnected() {
  for (auto& [room, done] : std::exchange(entering_, {})) {
    done(base::Error{kChatErrorNetwork, "the connection ended"});
  }
  releaseAll();  // to the next connection
}

void XmppRoomPresence::signedOut() {
  releaseAll();  // each fails: signed out
  in_.clear();
}

}  // namespace sdk
