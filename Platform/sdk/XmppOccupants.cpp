#include "Platform/sdk/XmppOccupants.hpp"

#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <random>
#include <string_view>
#include <utility>

namespace sdk {

namespace {

// XEP-0421: the room marks each message with an id of the occupant's own.
constexpr const char* kOccupantIdNs = "urn:xmpp:occupant-id:0";
// Names tried when someone else holds ours in a room, before the entry is given up.
constexpr int kNickTries = 5;

}  // namespace

XmppOccupants::XmppOccupants(std::string domain, std::string conference)
    : domain_(std::move(domain)), conference_(std::move(conference)) {}

const std::string& XmppOccupants::nickFor(const std::string& room) {
  return nicks_.try_emplace(room, user_).first->second;
}

bool XmppOccupants::isOurs(const std::string& room, const std::string& nick) const {
  auto ours = nicks_.find(room);
  return ours != nicks_.end() && ours->second == nick;
}

std::optional<std::string> XmppOccupants::nextNick(const std::string& room) {
  if (++tries_[room] > kNickTries) { return std::nullopt; }
  std::random_device random;
  return nicks_[room] = fmt::format("{}~{:04x}", user_, random() & 0xFFFFu);
}

std::string XmppOccupants::occupantId(xmpp_stanza_t* stanza) {
  std::string id;
  for (xmpp_stanza_t* c = stanza ? xmpp_stanza_get_children(stanza) : nullptr; c; c = xmpp_stanza_get_next(c)) {
    const char* name = xmpp_stanza_get_name(c);
    const char* ns = xmpp_stanza_get_ns(c);
    const char* value = xmpp_stanza_get_attribute(c, "id");
    if (name && ns && std::string_view(name) == "occupant-id" && std::string_view(ns) == kOccupantIdNs) {
      id = value ? value : "";
    }
  }
  return id;
}

void XmppOccupants::entered(const std::string& room, const std::string& nick, const std::string& occupant) {
  nicks_[room] = nick;
  tries_.erase(room);
  if (occupant.empty()) {
    ours_.erase(room);
  } else {
    ours_[room] = occupant;
  }
}

XmppOccupants::Change XmppOccupants::presence(const std::string& room, const std::string& nick, const std::string& real,
                                              const std::string& occupant, bool available, bool inRoom) {
  auto& present = present_[room];
  if (!inRoom) {  // the occupant list sent before our own presence: who was there
    if (available) { present[nick] = Occupant{real, occupant}; }
    return Change::None;
  }
  if (!available) { return present.erase(nick) != 0 ? Change::Left : Change::None; }
  return present.insert_or_assign(nick, Occupant{real, occupant}).second ? Change::Joined : Change::None;
}

void XmppOccupants::left(const std::string& room, bool keepNick) {
  present_.erase(room);
  if (!keepNick) {
    nicks_.erase(room);
    ours_.erase(room);
  }
}

void XmppOccupants::clear() {
  present_.clear();
  nicks_.clear();
  ours_.clear();
  tries_.clear();
}

std::string XmppOccupants::account(const std::string& real) const {
  if (xmppSameAddress(real, userJid())) { return user_; }
  return xmppSameAddress(xmppDomain(real.c_str()), domain_) ? xmppNode(real.c_str()) : real;
}

std::string XmppOccupants::realOf(const std::string& room, const std::string& nick) const {
  auto occupants = present_.find(room);
  if (occupants == present_.end()) { return {}; }
  auto it = occupants->second.find(nick);
  return it == occupants->second.end() ? std::string() : it->second.real;
}

std::string XmppOccupants::realOfOccupant(const std::string& room, const std::string& occupant) const {
  auto occupants = present_.find(room);
  if (occupants == present_.end()) { return {}; }
  for (const auto& [nick, present] : occupants->second) {
    if (present.occupant == occupant && !present.real.empty()) { return present.real; }
  }
  return {};
}

std::optional<XmppOccupants::Author> XmppOccupants::author(xmpp_stanza_t* stanza, const std::string& room,
                                                           const std::string& nick, Source source) const {
  std::string real;
  if (source == Source::Live) {
    real = realOf(room, nick);
  } else if (source == Source::Page) {
    // The archive adds the sender's address after the member's children, and after the
    // occupant id the room adds to each message (stripping any a member wrote); it strips
    // every address where the room hides who its occupants are. A room that hid them when
    // it kept the message adds none: what comes before the occupant id is the member's.
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(stanza); c; c = xmpp_stanza_get_next(c)) {
      const char* name = xmpp_stanza_get_name(c);
      const char* ns = xmpp_stanza_get_ns(c);
      if (!name || !ns) { continue; }
      if (std::string_view(name) == "occupant-id" && std::string_view(ns) == kOccupantIdNs) {
        real.clear();
      } else if (std::string_view(name) == "x" && std::string_view(ns) == kXmppMucUserNs) {
        xmpp_stanza_t* item = xmpp_stanza_get_child_by_name(c, "item");
        real = xmppBare(item ? xmpp_stanza_get_attribute(item, "jid") : nullptr);
      }
    }
  }
  // Only a room whose own presence to us carried an occupant id strips those its members
  // write: elsewhere one in a message is anybody's.
  auto ours = ours_.find(room);
  const std::string occupant = ours == ours_.end() ? std::string() : occupantId(stanza);
  if (occupant.empty()) {
    auto name = authorByNick(stanza, room, nick, source, real);
    if (!name) { return std::nullopt; }
    return Author{std::move(*name), {}};
  }
  // The person's, under whatever nickname and from whichever client of the account.
  if (occupant == ours->second) { return Author{user_, {}}; }
  // Said earlier: the account the room shows for that occupant now, where it shows them.
  if (real.empty() && source != Source::Live) { real = realOfOccupant(room, occupant); }
  if (real.empty()) { return Author{roomJid(room) + "/" + nick, occupant}; }
  std::string name = account(real);
  if (name == user_) { return Author{user_, {}}; }
  return Author{std::move(name), occupant};
}

std::optional<std::string> XmppOccupants::authorByNick(xmpp_stanza_t* stanza, const std::string& room,
                                                       const std::string& nick, Source source,
                                                       const std::string& real) const {
  // Live, only the account holds our nickname (this client, or another of the person's
  // sharing it): anyone else who took it while we were away made us enter under another.
  if (source == Source::Live && real.empty() && isOurs(room, nick)) { return user_; }
  if (!real.empty()) { return account(real); }
  const bool ourNick = nick == user_ || isOurs(room, nick);
  if (source != Source::Live && ourNick &&
      (xmpp_stanza_get_child_by_ns(stanza, kXmppBodiesNs) || xmpp_stanza_get_child_by_ns(stanza, kXmppExtNs))) {
    // Our own message said earlier carries this app's parts and its id as its origin-id, as
    // this app sends it (a standard client that took our nickname sends an origin-id too).
    const char* id = xmpp_stanza_get_id(stanza);
    xmpp_stanza_t* origin = xmpp_stanza_get_child_by_name_and_ns(stanza, "origin-id", kXmppSidNs);
    const char* originId = origin ? xmpp_stanza_get_attribute(origin, "id") : nullptr;
    if (id && originId && std::string_view(id) == originId) { return std::nullopt; }
  }
  return roomJid(room) + "/" + nick;
}

}  // namespace sdk
