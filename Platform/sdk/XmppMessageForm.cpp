#include "Platform/sdk/XmppMessageForm.hpp"

#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace sdk {

namespace {

constexpr const char* kXmppGeolocNs = "http://jabber.org/protocol/geoloc";

}  // namespace

XmppMessageForm::XmppMessageForm(std::string domain, std::string conference)
    : domain_(std::move(domain)), conference_(std::move(conference)) {}

std::string XmppMessageForm::stanza(const ChatMessage& message) const {
  bool single = message.kind == ChatKind::Single;
  // A lone text body travels as the plain <body> only; other bodies travel as JSON in
  // <bodies>. The sending time and flags ride as attributes on <ext> when there is one,
  // else on <bodies>: every child costs the server (it parses and archives each), and
  // the server's time per message is most of the round trip.
  const bool lone = message.bodies.size() == 1 && message.bodies[0].kind == ChatBodyKind::Text;
  const bool hasExt = !message.ext.isMissing();
  auto bodies = base::Value::array();
  std::string plain, extra;
  for (const auto& body : message.bodies) {
    if (!lone) { bodies.append(body.toValue(/*forWire=*/true)); }
    if (body.kind == ChatBodyKind::Text && plain.empty()) { plain = body.text; }
    if (body.hasFile() && plain.empty()) { plain = body.remotePath; }
    if (body.kind == ChatBodyKind::Location) {
      extra += fmt::format("<geoloc xmlns='{}'><lat>{}</lat><lon>{}</lon><text>{}</text></geoloc>", kXmppGeolocNs,
                           body.latitude, body.longitude, xmppEscape(body.address));
      if (plain.empty()) { plain = body.address; }
    }
  }
  std::string stamp = fmt::format(" ts='{}'{}", message.timestamp, message.isEncrypted ? " encrypted='1'" : "");
  std::string meta;
  if (!lone || !hasExt) {
    meta = fmt::format("<bodies xmlns='{}'{}", kXmppBodiesNs, hasExt ? "" : stamp);
    meta += lone ? "/>" : ">" + xmppText(base::Value::dictionary({{"bodies", bodies}}).toJson()) + "</bodies>";
  }
  if (hasExt) {
    meta += fmt::format("<ext xmlns='{}'{}>{}</ext>", kXmppExtNs, stamp,
                        xmppText(message.extJson.empty() ? message.ext.toJson() : message.extJson));
  }
  if (single) { extra += fmt::format("<request xmlns='{}'/><markable xmlns='{}'/>", kXmppReceiptsNs, kXmppMarkersNs); }
  // For receivers that drop repeats by it: what the app sends again after a restart
  // carries the same.
  extra += fmt::format("<origin-id xmlns='{}' id='{}'/>", kXmppSidNs, xmppEscape(message.messageId));
  return fmt::format("<message to='{}' type='{}' id='{}'><body>{}</body>{}{}</message>",
                     xmppEscape(single ? userJid(message.to) : roomJid(message.to)), single ? "chat" : "groupchat",
                     xmppEscape(message.messageId), xmppText(plain), meta, extra);
}

std::shared_ptr<ChatMessage> XmppMessageForm::parse(xmpp_ctx_t* ctx, xmpp_stanza_t* stanza,
                                                    const std::map<std::string, ChatGroup>& groups, std::int64_t nowMs,
                                                    const std::string& author) const {
  const char* from = xmpp_stanza_get_from(stanza);
  const char* typeText = xmpp_stanza_get_type(stanza);
  const char* idText = xmpp_stanza_get_id(stanza);
  if (!from) { return nullptr; }
  const std::string type = typeText ? typeText : "normal";
  const std::string id = idText ? idText : "";
  const std::string sender = xmppNode(from);
  auto m = std::make_shared<ChatMessage>();
  // What waited on the server (offline storage, a room's history) carries the time the
  // server took it. A message without a time of its sender's (a standard client's) is
  // dated by that rather than by when it reached us, so it keeps its place before what
  // was written meanwhile; one still to come is taken as arriving now by the client.
  xmpp_stanza_t* delay = xmpp_stanza_get_child_by_name_and_ns(stanza, "delay", kXmppDelayNs);
  const char* stamp = delay ? xmpp_stanza_get_attribute(delay, "stamp") : nullptr;
  m->timestamp = xmppStampMs(stamp, nowMs);
  if (type == "groupchat") {
    std::string room = sender;
    std::string nick = xmppResource(from);
    if (nick.empty() || author.empty() || !xmppSameAddress(xmppDomain(from), conference_)) { return nullptr; }
    // Room history: what a group missed while away (the store keeps one copy); chat rooms ask for none.
    if (xmppStampBy(stanza, roomJid(room)) && !groups.contains(room)) { return nullptr; }
    m->from = author;
    m->to = room;
    // The screens judge a group message by it: the account, never the nickname anyone may pick.
    m->groupSenderName = author;
    m->kind = groups.contains(room) ? ChatKind::Group : ChatKind::ChatRoom;
  } else if (type != "headline") {  // chat, normal, and what a client calls otherwise: normal
    if (sender.empty() || !xmppSameAddress(xmppDomain(from), domain_)) { return nullptr; }
    m->from = sender;
    m->to = user_;
    m->kind = ChatKind::Single;
    // Kept by the server (offline storage) and handed out now, with its stamp last. Handed to
    // the account before: a session of the account's that ended without counting it left
    // the server's first stamp, from the account, on one it had live; each hand-out of what
    // the server kept adds one.
    m->handedAgain = xmppStampBy(stanza, domain_) != nullptr;
    const char* stampedBy = delay ? xmpp_stanza_get_attribute(delay, "from") : nullptr;
    int stamps = 0;
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(stanza); c; c = xmpp_stanza_get_next(c)) {
      const char* name = xmpp_stanza_get_name(c);
      const char* ns = xmpp_stanza_get_ns(c);
      stamps += name && ns && std::string_view(name) == "delay" && std::string_view(ns) == kXmppDelayNs;
    }
    m->handedBefore = m->handedAgain && ((stampedBy && xmppSameAddress(stampedBy, userJid(user_))) || stamps >= 2);
  } else {
    return nullptr;
  }
  // The time and flags are on whichever of the two elements came with them.
  for (auto [name, ns] : {std::pair{"bodies", kXmppBodiesNs}, std::pair{"ext", kXmppExtNs}}) {
    xmpp_stanza_t* element = xmpp_stanza_get_child_by_name_and_ns(stanza, name, ns);
    const char* ts = element ? xmpp_stanza_get_attribute(element, "ts") : nullptr;
    if (!ts) { continue; }
    long long sent = std::atoll(ts);
    if (sent > 0) { m->timestamp = sent; }
    const char* encrypted = xmpp_stanza_get_attribute(element, "encrypted");
    m->isEncrypted = encrypted && std::string_view(encrypted) == "1";
    break;
  }
  std::string meta = xmppChildText(ctx, stanza, "bodies", kXmppBodiesNs);
  auto parsedMeta = meta.empty() ? base::Result<base::Value>(base::Error{1, "none"}) : base::Value::parseJson(meta);
  if (parsedMeta.ok() && parsedMeta.value().isDictionary()) {
    for (const auto& body : parsedMeta.value()["bodies"].items()) {
      if (body.isDictionary()) { m->bodies.push_back(ChatBody::fromValue(body)); }
    }
    // Sent before the time and flags moved to attributes.
    auto ts = parsedMeta.value()["ts"];
    if (ts.isInteger() && ts.integerValue() > 0) { m->timestamp = ts.integerValue(); }
    if (parsedMeta.value()["encrypted"].boolValue()) { m->isEncrypted = true; }
  }
  if (m->bodies.empty()) {
    if (auto* geo = xmpp_stanza_get_child_by_name_and_ns(stanza, "geoloc", kXmppGeolocNs)) {
      m->bodies.push_back(ChatBody::locationBody(base::Value(xmppChildText(ctx, geo, "lat", nullptr)).doubleValue(),
                                                 base::Value(xmppChildText(ctx, geo, "lon", nullptr)).doubleValue(),
                                                 xmppChildText(ctx, geo, "text", nullptr)));
    } else if (auto picture = xmppOobImage(ctx, stanza)) {
      m->bodies.push_back(*picture);
    } else {
      char* text = xmpp_message_get_body(stanza);
      if (!text) { return nullptr; }  // chat states, subjects: nothing to show
      m->bodies.push_back(ChatBody::textBody(text));
      xmpp_free(ctx, text);
    }
  }
  std::string ext = xmppChildText(ctx, stanza, "ext", kXmppExtNs);
  if (!ext.empty()) {
    auto value = base::Value::parseJson(ext);
    if (value.ok()) {  // not JSON: no extension, the message still shows
      m->ext = value.value();
      m->extJson = std::move(ext);  // stored as it came
    }
  }
  if (id.empty()) {
    auto content = base::Value::array();
    for (const auto& body : m->bodies) { content.append(body.toValue(/*forWire=*/true)); }
    const std::string stanzaId = xmppStanzaId(stanza, type == "groupchat" ? roomJid(m->to) : userJid(user_));
    m->messageId = xmppMessageKey(id, stanzaId, from, stamp ? stamp : "", content.toJson());
    m->withoutId = stanzaId.empty();
  } else {
    m->messageId = xmppMessageKey(id, {}, {}, {}, {});
  }
  return m;
}

}  // namespace sdk
