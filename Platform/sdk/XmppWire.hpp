#pragma once

#include "Platform/sdk/ChatMessage.hpp"

#include <strophe.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

// What XMPP text and addresses need on both sides of the wire, shared by the backend and its rooms.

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
// An XEP-0082 time ("2026-12-13T06:00:00.123Z", any offset) in ms, or `fallback` when
// it is none.
std::int64_t xmppStampMs(const char* stamp, std::int64_t fallback);
// A picture another client sent as a link with out-of-band data (XEP-0066, the way an
// XEP-0363 upload is shared): an image body at that address; none for other files.
std::optional<ChatBody> xmppOobImage(xmpp_ctx_t* ctx, xmpp_stanza_t* message);

}  // namespace sdk
