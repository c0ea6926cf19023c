#pragma once

#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <strophe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace sdk {

/// A chat message as it travels over XMPP, both ways. A lone text goes as the plain <body>
/// every client shows; other bodies go as JSON in a namespaced <bodies> beside it, the
/// extension dictionary in <ext>, the sending time and flags as attributes on one of the
/// two; a location also as a geolocation element. What a standard client sends reads as
/// text, a location or a linked picture. Plain data: the caller's thread only.
class XmppMessageForm {
 public:
  XmppMessageForm(std::string domain, std::string conference);

  // The account signed in: a person's message is addressed to it.
  void setUser(std::string user) { user_ = std::move(user); }

  // The <message/> that carries `message`: to the peer for a single chat (asking for a
  // receipt and a read marker), else to the room. Every value is escaped.
  std::string stanza(const ChatMessage& message) const;

  // The message `stanza` carries, or null when it is none to show: a chat state or a
  // subject (no body), a headline, a sender of another server, a room's message with no
  // author (our own echo), a chat room's history. `groups` are the rooms that are groups of ours (others are chat
  // rooms). It is dated by the sender's time where it came with one (ours does), else by
  // the server's stamp where it waited there (offline storage, a room's history or
  // archive), else `nowMs`; its id is the sender's, else one that stays the same each time
  // the server hands it out (see xmppMessageKey).
  // `author`: for a room's message, the account that said it (the caller asks the room;
  // never the nickname alone, which anyone may pick), else empty.
  std::shared_ptr<ChatMessage> parse(xmpp_ctx_t* ctx, xmpp_stanza_t* stanza,
                                     const std::map<std::string, ChatGroup>& groups, std::int64_t nowMs,
                                     const std::string& author = {}) const;

 private:
  std::string userJid(const std::string& user) const { return user + "@" + domain_; }
  std::string roomJid(const std::string& room) const { return room + "@" + conference_; }

  const std::string domain_, conference_;
  std::string user_;
};

}  // namespace sdk
