/*
 * Translates between XMPP roster and presence stanzas and the app's friend events and actions. The
 * shared state is asked_, the names whose presence we have asked for or already receive: the
 * loaded roster, our own actions and incoming approvals add to it. An incoming request is checked
 * against it, so the roster has to be loaded first, or a known friend's request would reach the
 * user as new.
 */
#include "Platform/sdk/XmppContacts.hpp"

#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace sdk {

XmppContacts::XmppContacts(Link& link, std::string domain) : link_(link), domain_(std::move(domain)) {}

// Returns nullopt for a missing or non-result reply, but an empty list for a result without items,
// so failure and having no friends stay distinct.
std::optional<std::vector<ChatBuddy>> XmppContacts::roster(xmpp_stanza_t* result) {
  const char* type = result ? xmpp_stanza_get_type(result) : nullptr;
  if (!type || std::string_view(type) != "result") { return std::nullopt; }
  std::vector<ChatBuddy> list;
  xmpp_stanza_t* query = xmpp_stanza_get_child_by_ns(result, "jabber:iq:roster");
  for (xmpp_stanza_t* item = query ? xmpp_stanza_get_children(query) : nullptr; item;
       item = xmpp_stanza_get_next(item)) {
    const char* jid = xmpp_stanza_get_attribute(item, "jid");
    const char* sub = xmpp_stanza_get_attribute(item, "subscription");
    const char* ask = xmpp_stanza_get_attribute(item, "ask");
    const std::string subscription = sub ? sub : "";
    if (!jid || xmppNode(jid).empty()) { continue; }
    // State 1 means we receive their presence: "to" and "both" give 1, "from" and "none" give 0.
    // An item with "none" and ask='subscribe' becomes 0 and pending.
    list.push_back(ChatBuddy{xmppNode(jid), subscription == "both" || subscription == "to" ? 1 : 0,
                             ask && std::string_view(ask) == "subscribe"});
  }
  return list;
}

void XmppContacts::rosterLoaded(xmpp_stanza_t* result) {
  // A failed reply counts as an empty roster and adds no names.
  for (const auto& buddy : roster(result).value_or(std::vector<ChatBuddy>{})) {
    if (buddy.followState == 1 || buddy.isPendingApproval) { asked_.insert(buddy.username); }
  }
}

void XmppContacts::presence(xmpp_stanza_t* stanza) {
  const char* from = xmpp_stanza_get_from(stanza);
  const char* typeText = xmpp_stanza_get_type(stanza);
  const std::string_view type = typeText ? typeText : "";
  // A friend is an account of our server: another server's "alice" is not ours.
  const std::string who = xmppNode(from);
  if (who.empty() || !xmppSameAddress(xmppDomain(from), domain_)) { return; }
  if (type == "subscribe") {
    // We asked this user already, so their request is the other half of the same friendship and is
    // approved without troubling the app.
    if (asked_.contains(who)) {
      link_.sendStanza(fmt::format("<presence to='{}' type='subscribed'/>", xmppEscape(userJid(who))));
      return;
    }
    std::string status = xmppChildText(link_.context(), stanza, "status", nullptr);
    link_.tellSink([who, status](ChatBackendSink& sink) { sink.buddyRequested(who, status); });
  } else if (type == "subscribed") {
    // Remembered so that a later subscribe from them is approved at once.
    asked_.insert(who);
    link_.tellSink([who](ChatBackendSink& sink) { sink.buddyAccepted(who); });
  }
}

// True means the stanzas were handed to the link, not that the server accepted them; false leaves
// join and invitation actions to the caller.
bool XmppContacts::perform(const ChatAction& action) {
  const std::string jid = xmppEscape(userJid(action.user));
  switch (action.kind) {
    case ChatAction::Kind::AcceptBuddy:
      // Our approval, and our own request, which the requester's client approves in turn.
      asked_.insert(action.user);
      link_.sendStanza(fmt::format("<presence to='{}' type='subscribed'/>", jid));
      link_.sendStanza(fmt::format("<presence to='{}' type='subscribe'/>", jid));
      return true;
    case ChatAction::Kind::DeclineBuddy:
      link_.sendStanza(fmt::format("<presence to='{}' type='unsubscribed'/>", jid));
      return true;
    case ChatAction::Kind::RequestBuddy:
      asked_.insert(action.user);
      link_.sendStanza(fmt::format("<presence to='{}' type='subscribe'><status>{}</status></presence>", jid,
                                   xmppEscape(action.text)));
      return true;
    case ChatAction::Kind::AcceptJoin:
    case ChatAction::Kind::DeclineJoin:
    case ChatAction::Kind::DeclineInvitation:
      return false;
  }
  return false;
}

}  // namespace sdk
