#pragma once

#include "Platform/sdk/ChatMessage.hpp"

#include <strophe.h>

#include <cstdint>
#include <memory>
#include <string>

namespace sdk {

class XmppMessageForm;
class XmppOccupants;
class XmppRooms;

/// What a <message/> from the server is, and what becomes of it: an error for one of ours,
/// a receipt or a read marker from a person, the rooms' business (an invitation, a join
/// application, a page of a catch-up), or a message to take in: who said it (the room's
/// occupants tell), when, and whether it goes to the app now, is held for the room's
/// catch-up, or waits for the batch the server kept while we were away. Every account on
/// the server can send any of these: each is judged only by what the server wrote in it.
/// Loop thread only.
class XmppInbound {
 public:
  /// What the path needs of the stream it reads.
  class Link {
   public:
    virtual ~Link() = default;
    // The stanza goes to the app: the mark the app settles it by (ChatBackend::messagesKept).
    // `receipt`, when not empty, leaves once the app has kept it.
    virtual std::uint64_t handOver(std::string receipt) = 0;
    virtual xmpp_ctx_t* context() const = 0;
  };

  struct Read {
    enum class Kind {
      None,       // nothing more to do: none to show, our own echo, or the rooms took it
      Error,      // our message `id` came back as an error, from `from` (as the server wrote it)
      Receipt,    // the person `from` (a user name on our server) has our message `id`
      Displayed,  // the person `from` has read our message `id`
      Message,    // `message` goes to the app now
      Offline,    // `message` was kept by the server while we were away: it goes with that batch
    };
    Kind kind = Kind::None;
    std::string id;
    std::string from;
    std::shared_ptr<ChatMessage> message;
  };

  XmppInbound(Link& link, XmppRooms& rooms, XmppOccupants& occupants, const XmppMessageForm& form, std::string domain,
              std::string conference);

  // `stanza`, a <message/> as the connection parsed it. `offlineBatch`: the server is
  // handing out what it kept for us; `taking`: the app takes messages in (without it a
  // message is left unacknowledged, and its sender sees it undelivered).
  Read read(xmpp_stanza_t* stanza, bool offlineBatch, bool taking);

 private:
  std::string roomJid(const std::string& room) const { return room + "@" + conference_; }
  // The message a stanza says to take in (a page's room message, a room's, a person's).
  Read take(xmpp_stanza_t* stanza, bool page, bool offlineBatch, bool taking);

  Link& link_;
  XmppRooms& rooms_;
  XmppOccupants& occupants_;
  const XmppMessageForm& form_;
  const std::string domain_, conference_;
  std::uint64_t nextReceipt_ = 1;
};

}  // namespace sdk
