#pragma once

#include "Platform/sdk/ChatMessage.hpp"

#include <strophe.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sdk {

// What XMPP text and addresses need on both sides of the wire, shared by the backend and its rooms.

// The namespaces the message's form and the connection both read.
inline constexpr const char* kXmppReceiptsNs = "urn:xmpp:receipts";
inline constexpr const char* kXmppMarkersNs = "urn:xmpp:chat-markers:0";
inline constexpr const char* kXmppDelayNs = "urn:xmpp:delay";
inline constexpr const char* kXmppSidNs = "urn:xmpp:sid:0";
inline constexpr const char* kXmppMucUserNs = "http://jabber.org/protocol/muc#user";
// This app's own parts of a message: its bodies as JSON, and its extension dictionary.
inline constexpr const char* kXmppBodiesNs = "urn:velotrix:chat:bodies";
inline constexpr const char* kXmppExtNs = "urn:velotrix:chat:ext";

// Appends the UTF-8 sequence at text[i] when XML can carry it, else U+FFFD (a stray byte,
// an overlong or surrogate form, a control character): stanzas are sent as written, and
// one the server cannot parse would end the stream. Answers the bytes consumed.
size_t xmppAppendChar(std::string& out, std::string_view text, size_t i);
// Element text: only what XML requires there (quotes stay as they are, so JSON carried in
// an element is not inflated by a third).
std::string xmppText(std::string_view text);
// Attribute values.
std::string xmppEscape(std::string_view text);
// The parts of "node@domain/resource"; empty when absent (null reads as empty).
std::string xmppNode(const char* jid);
std::string xmppDomain(const char* jid);
std::string xmppResource(const char* jid);
// The text of a child, or empty; libstrophe's copy is freed here.
std::string xmppChildText(xmpp_ctx_t* ctx, xmpp_stanza_t* parent, const char* name, const char* ns);
// Whether the two are the same without regard to ASCII case (URL schemes, header names).
bool xmppEqualNoCase(std::string_view a, std::string_view b);
// The address as the server writes it: node, domain and resource prepared as XMPP does
// (nodeprep, nameprep, resourceprep); empty when it is no valid address.
std::string xmppPrepared(std::string_view jid);
// Prepared addresses by their spelling, for xmppPrepared. Only what prepares is kept, and
// no more than a bounded number of entries and bytes: stanzas name addresses of anyone's
// choosing.
class XmppAddressCache {
 public:
  static constexpr size_t kEntries = 512;
  static constexpr size_t kBytes = 64 * 1024;
  std::string prepared(std::string_view jid);
  size_t size() const { return prepared_.size(); }
  size_t bytes() const { return bytes_; }

 private:
  std::unordered_map<std::string, std::string> prepared_;
  size_t bytes_ = 0;  // of the spellings and their prepared forms
};
// Whether `from`, an address the server wrote, is the one `to` names: exactly the server's
// spelling of it. The server writes every address it routes prepared, and strips what a
// sender forged only in that spelling: any other spelling of it (capitals, say) is the
// sender's own text.
bool xmppSameAddress(std::string_view from, std::string_view to);
// Whether `from` answers for a stanza sent to the bare address `to`: a room (`room`) only
// from its own address (its members write from room/nick), an account from its bare address
// (the server) or a full one (its own client).
bool xmppAnswersFor(const char* from, std::string_view to, bool room);
// "node@domain" (or the domain alone) of an address; empty for none.
std::string xmppBare(const char* jid);
// The condition of the error answer a request gets when nobody answered it in time.
inline constexpr const char* kXmppTimedOut = "remote-server-timeout";
// Whether `answer` is such an error: nothing is known of what was asked, only that no
// answer came.
bool xmppTimedOut(xmpp_stanza_t* answer);
// The stamp of the <delay/> that `by` added (the room, for its history; the server, for what
// it kept offline), or null. The server appends its own after whatever the sender wrote, so
// only the last one can be it; a sender's own dates nothing but its bubble.
const char* xmppStampBy(xmpp_stanza_t* stanza, std::string_view by);
// An id nobody can guess, after `prefix`: 128 bits from the system's random source. A query
// id or a request id marks what may answer it; a counter would let anyone answer.
std::string xmppUnguessableId(std::string_view prefix);
// An XEP-0082 time ("2026-12-13T06:00:00.123Z", any offset) in ms, or `fallback` when
// it is none.
std::int64_t xmppStampMs(const char* stamp, std::int64_t fallback);
// The id the server gave a message it archived (XEP-0359 <stanza-id/>, from `by`: the
// account for a chat, the room for a group; the server drops one another sender forged),
// or empty.
std::string xmppStanzaId(xmpp_stanza_t* message, std::string_view by);
// The id a message is kept under, the same each time the server hands the same message out:
// its own `id`, kept short when long; a standard client may send none, and then the
// server's `stanzaId`, else a digest of who sent it (`from`), when the server stamped it
// (`stamp`, its first <delay/>) and what it says (`content`). A message with none of
// these (live, unarchived) has nothing that stays the same: a fresh id.
std::string xmppMessageKey(std::string_view id, std::string_view stanzaId, std::string_view from,
                           std::string_view stamp, std::string_view content);
// A picture another client sent as a link with out-of-band data (XEP-0066, the way an
// XEP-0363 upload is shared): an image body at that address; none for other files.
std::optional<ChatBody> xmppOobImage(xmpp_ctx_t* ctx, xmpp_stanza_t* message);

}  // namespace sdk
