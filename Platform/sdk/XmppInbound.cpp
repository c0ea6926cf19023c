#include "Platform/sdk/XmppInbound.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/sdk/XmppMessageForm.hpp"
#include "Platform/sdk/XmppOccupants.hpp"
#include "Platform/sdk/XmppRooms.hpp"
#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace sdk {

XmppInbound::XmppInbound(Link& link, XmppRooms& rooms, XmppOccupants& occupants, const XmppMessageForm& form,
                         std::string domain, std::string conference)
    : link_(link),
      rooms_(rooms),
      occupants_(occupants),
      form_(form),
      domain_(std::move(domain)),
      conference_(std::move(conference)) {}

XmppInbound::Read XmppInbound::read(xmpp_stanza_t* stanza, bool offlineBatch, bool taking) {
  // A page of a group's catch-up carries the room's message as its history would.
  xmpp_stanza_t* recovered = rooms_.archived(stanza);
  if (recovered) { stanza = recovered; }
  const char* from = xmpp_stanza_get_from(stanza);
  if (!from) { return {}; }
  const char* typeText = xmpp_stanza_get_type(stanza);
  const std::string_view type = typeText ? typeText : "normal";
  const char* id = xmpp_stanza_get_id(stanza);
  const std::string sender = xmppNode(from);
  if (type == "error") { return Read{Read::Kind::Error, id ? id : "", from, nullptr}; }
  // Receipts and read markers count only from a person on our server, one to one: a
  // group's members all read its ids off the room. Also for a message sent in an earlier
  // run: the store marks only one of ours to that peer.
  const bool person = type != "groupchat" && !sender.empty() && xmppSameAddress(xmppDomain(from), domain_);
  if (auto* received = xmpp_stanza_get_child_by_name_and_ns(stanza, "received", kXmppReceiptsNs)) {
    const char* ackId = xmpp_stanza_get_attribute(received, "id");
    if (!ackId || !person) { return {}; }
    return Read{Read::Kind::Receipt, ackId, sender, nullptr};
  }
  if (auto* displayed = xmpp_stanza_get_child_by_name_and_ns(stanza, "displayed", kXmppMarkersNs)) {
    const char* readId = xmpp_stanza_get_attribute(displayed, "id");
    if (!readId || !person) { return {}; }
    return Read{Read::Kind::Displayed, readId, sender, nullptr};
  }
  if (!recovered && rooms_.message(stanza, offlineBatch)) { return {}; }  // invitations, join applications
  return take(stanza, recovered != nullptr, offlineBatch, taking);
}

XmppInbound::Read XmppInbound::take(xmpp_stanza_t* stanza, bool page, bool offlineBatch, bool taking) {
  const char* from = xmpp_stanza_get_from(stanza);
  const char* typeText = xmpp_stanza_get_type(stanza);
  const std::string_view type = typeText ? typeText : "normal";
  XmppOccupants::Author author;
  bool fromTheRoomsStore = false;  // its history or archive, not said now
  if (type == "groupchat") {
    const std::string room = xmppNode(from);
    const auto source = page                                 ? XmppOccupants::Source::Page
                        : xmppStampBy(stanza, roomJid(room)) ? XmppOccupants::Source::History
                                                             : XmppOccupants::Source::Live;
    auto who = occupants_.author(stanza, room, xmppResource(from), source);
    if (!who) { return {}; }  // our own echo
    author = std::move(*who);
    fromTheRoomsStore = source != XmppOccupants::Source::Live;
  }
  const auto nowMs = static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000.0);
  auto parsed = form_.parse(link_.context(), stanza, rooms_.groups(), nowMs, author.name);
  if (!parsed || !taking) { return {}; }
  parsed->occupantId = std::move(author.occupant);
  parsed->handedAgain = parsed->handedAgain || fromTheRoomsStore;
  if (parsed->kind == ChatKind::Group) {
    parsed->roomPoint = rooms_.pointOf(parsed->to, stanza);
    parsed->wireMark = link_.handOver({});  // a room's message asks for no receipt
    if (rooms_.catchUpBrings(parsed->to, stanza)) {
      rooms_.hold(std::move(parsed));
      return {};
    }
    parsed->timestamp = rooms_.noteMessage(parsed->to, parsed->timestamp, parsed->roomPoint, parsed->wireMark);
  }
  const char* id = xmpp_stanza_get_id(stanza);
  std::string receipt;
  if (type == "chat" && id && *id && xmpp_stanza_get_child_by_name_and_ns(stanza, "request", kXmppReceiptsNs)) {
    receipt = fmt::format("<message to='{}' id='rc{}'><received xmlns='{}' id='{}'/></message>",
                          xmppEscape(xmppNode(from) + "@" + domain_), nextReceipt_++, kXmppReceiptsNs, xmppEscape(id));
  }
  if (parsed->wireMark == 0) { parsed->wireMark = link_.handOver(std::move(receipt)); }
  // Kept for us by the server while we were away (its own stamp, not one a sender wrote).
  const bool keptOffline = offlineBatch && xmppStampBy(stanza, domain_) != nullptr;
  return Read{keptOffline ? Read::Kind::Offline : Read::Kind::Message, {}, {}, std::move(parsed)};
}

}  // namespace sdk
