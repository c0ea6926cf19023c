/*
 * Writes text and addresses in the form XMPP stanzas need, and reads ids, times, senders and
 * pictures back out of them. Both escapers pass ordinary characters through one UTF-8 check, so
 * malformed bytes are replaced, not sent. The checks on who sent an answer, a delay stamp or an
 * archive id all end in one comparison, which prepares the expected address through a cache and
 * ICU's string profiles. That cache and the random source exist once per thread and need no lock;
 * the opened profiles are shared by all threads. Input that cannot be read yields an empty string,
 * null, nullopt or the caller's fallback, not an exception.
 */
#include "Platform/sdk/XmppWire.hpp"

#include <fmt/format.h>
#include <unicode/usprep.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <unordered_map>

namespace sdk {

namespace {

std::uint64_t xmppDigest(std::initializer_list<std::string_view> parts) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a, each part ended by a zero byte
  for (std::string_view part : parts) {
    for (unsigned char c : part) { hash = (hash ^ c) * 1099511628211ULL; }
    // XOR with a zero byte changes nothing, so only the multiplication is left. It marks where a
    // part ends: {"ab", "c"} and {"a", "bc"} hash differently.
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Kept short and still the same for the same text, so a copy sent again is known.
std::string xmppShortId(std::string_view id) {
  constexpr size_t kLongestId = 200;
  if (id.size() <= kLongestId) { return std::string(id); }
  // The size goes in beside the digest, so two long ids get the same key only if both their hash
  // and their length agree.
  return fmt::format("long-{:016x}-{}", xmppDigest({id}), id.size());
}

}  // namespace

// Needs i < text.size(). The count returned is at least 1, so the callers' loops always advance. A
// bad sequence consumes just its first byte and the next is judged afresh: E2 82 41 becomes two
// U+FFFD and then "A".
size_t xmppAppendChar(std::string& out, std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') {
      out += "\xEF\xBF\xBD";
    } else {
      out += static_cast<char>(lead);
    }
    return 1;
  }
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
  // Leads F5 to FF also pass the >= 0xE0 test above and would count as three bytes; this refuses
  // them. 80 to C1, stray continuation bytes and overlong two-byte leads, have already given 0.
  if (lead > 0xF4) { length = 0; }
  // A sequence cut off by the end of the text fails here, before the loop could read past it.
  bool ok = length > 0 && i + length <= text.size();
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2 82
  // AC starts with 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, which is U+20AC.
  std::uint32_t code = ok ? lead & (0xFF >> (length + 1)) : 0;
  for (size_t k = 1; ok && k < length; ++k) {
    ok = (byte(i + k) & 0xC0) == 0x80;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong two-byte forms need no test here, since leads C0 and C1 were refused above. U+FFFE
  // and U+FFFF are well-formed UTF-8, but XML 1.0 does not allow them.
  ok = ok && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
       !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
  if (!ok) {
    out += "\xEF\xBF\xBD";
    return 1;
  }
  out.append(text.substr(i, length));
  return length;
}

// Looking at single bytes is enough to find the markup: in UTF-8 no byte of a longer sequence is
// below 0x80, so none can look like '&' or '<'.
std::string xmppText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      // The index has already moved by the whole sequence, so the increment below must be skipped.
      i += xmppAppendChar(out, text, i);
      continue;
    }
    ++i;
  }
  return out;
}

// Both kinds of quote are replaced, so the result fits an attribute delimited by either.
std::string xmppEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    switch (text[i]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        i += xmppAppendChar(out, text, i);
        continue;
    }
    ++i;
  }
  return out;
}

std::string xmppNode(const char* jid) {
  std::string s = jid ? jid : "";
  auto at = s.find('@');
  return at == std::string::npos ? std::string() : s.substr(0, at);
}

std::string xmppDomain(const char* jid) {
  std::string s = jid ? jid : "";
  auto at = s.find('@');
  auto start = at == std::string::npos ? 0 : at + 1;
  auto slash = s.find('/', start);
  // For "ann@host/desk" start is 4 and slash is 8, so four characters are taken: "host".
  return s.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
}

std::string xmppResource(const char* jid) {
  std::string s = jid ? jid : "";
  auto slash = s.find('/');
  return slash == std::string::npos ? std::string() : s.substr(slash + 1);
}

// A null `ns` matches by name alone. A null `parent` gives empty text, so a caller can pass on the
// result of a lookup that found nothing, as xmppOobImage does.
std::string xmppChildText(xmpp_ctx_t* ctx, xmpp_stanza_t* parent, const char* name, const char* ns) {
  if (!parent) { return {}; }
  xmpp_stanza_t* child =
      ns ? xmpp_stanza_get_child_by_name_and_ns(parent, name, ns) : xmpp_stanza_get_child_by_name(parent, name);
  if (!child) { return {}; }
  char* text = xmpp_stanza_get_text(child);
  std::string out = text ? text : "";
  if (text) { xmpp_free(ctx, text); }
  return out;
}

std::int64_t xmppStampMs(const char* stamp, std::int64_t fallback) {
  if (!stamp) { return fallback; }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %n stores how many characters were read but does not add to the result, so a full match is 6,
  // not 7.
  if (std::sscanf(stamp, "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6) {
    return fallback;
  }
  std::string_view rest(stamp + used);
  std::int64_t ms = 0;
  if (!rest.empty() && rest[0] == '.') {
    size_t digits = 1;
    // Digits past the third are consumed but add nothing, as the scale has fallen to 0: ".1234"
    // gives 100 + 20 + 3 = 123, and ".5" gives 500.
    for (int scale = 100; digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])); ++digits) {
      ms += (rest[digits] - '0') * scale;
      scale /= 10;
    }
    rest.remove_prefix(digits);
  }
  std::int64_t offset = 0;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    int oh = 0, om = 0;
    // Reading from data() is sound because `rest` is always a tail of the null-terminated stamp.
    if (std::sscanf(rest.data() + 1, "%2d:%2d", &oh, &om) != 2) { return fallback; }
    offset = (rest[0] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
  } else if (rest != "Z") {
    // A time without a zone is refused, since its instant is unknown.
    return fallback;
  }
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  std::time_t seconds = timegm(&utc);
  if (seconds == static_cast<std::time_t>(-1)) { return fallback; }
  // The offset is how far local time is ahead of UTC, so it is subtracted:
  // 1970-01-01T02:00:00+02:00 is 7200 - 7200 = 0.
  return (static_cast<std::int64_t>(seconds) - offset) * 1000 + ms;
}

namespace {

// One part of an address through an XMPP string profile; nullopt when it breaks the profile.
std::optional<std::string> xmppPrepPart(std::string_view part, UStringPrepProfileType type) {
  // Opened once a process per profile; a profile is read-only and shared by threads.
  auto open = [](UStringPrepProfileType profile) {
    UErrorCode opened = U_ZERO_ERROR;
    UStringPrepProfile* made = usprep_openByType(profile, &opened);
    return U_SUCCESS(opened) ? made : nullptr;
  };
  // Initialised on the first call, under the language's guarantee for static locals. A profile
  // that fails to open stays null, and every part needing it is then refused.
  static UStringPrepProfile* const kProfiles[] = {open(USPREP_RFC3920_NODEPREP), open(USPREP_RFC3491_NAMEPREP),
                                                  open(USPREP_RFC3920_RESOURCEPREP)};
  UStringPrepProfile* profile = type == USPREP_RFC3920_NODEPREP   ? kProfiles[0]
                                : type == USPREP_RFC3491_NAMEPREP ? kProfiles[1]
                                                                  : kProfiles[2];
  if (!profile || part.size() > 1023) { return std::nullopt; }
  UErrorCode status = U_ZERO_ERROR;
  // UTF-16 never needs more units than UTF-8 has bytes, so this is large enough. ASCII fills it
  // exactly; ICU then only warns about the missing terminator, which U_FAILURE does not count.
  std::u16string wide(part.size(), u'\0');
  int32_t wideLength = 0;
  u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, part.data(),
                static_cast<int32_t>(part.size()), &status);
  if (U_FAILURE(status)) { return std::nullopt; }
  // Preparation can lengthen text, hence the spare room. A result that still did not fit would set
  // an error and be refused, not cut short.
  std::u16string prepared(wideLength * 4 + 16, u'\0');
  const int32_t preparedLength =
      usprep_prepare(profile, wide.data(), wideLength, prepared.data(), static_cast<int32_t>(prepared.size()),
                     USPREP_DEFAULT, nullptr, &status);
  if (U_FAILURE(status)) { return std::nullopt; }
  // One UTF-16 unit becomes at most three UTF-8 bytes; a surrogate pair becomes four for its two
  // units.
  std::string out(static_cast<size_t>(preparedLength) * 3, '\0');
  int32_t outLength = 0;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, prepared.data(), preparedLength, &status);
  if (U_FAILURE(status)) { return std::nullopt; }
  out.resize(static_cast<size_t>(outLength));
  return out;
}

// The address through the three profiles, uncached.
std::string xmppPrepare(std::string_view jid) {
  // The first slash is found before the '@', because a resource may contain both: in
  // "room@host/a@b" the resource is "a@b".
  const size_t slash = jid.find('/');
  const std::string_view bare = jid.substr(0, slash);
  const size_t at = bare.find('@');
  const std::string_view node = at == std::string_view::npos ? std::string_view() : bare.substr(0, at);
  const std::string_view domain = at == std::string_view::npos ? bare : bare.substr(at + 1);
  auto preparedDomain = xmppPrepPart(domain, USPREP_RFC3491_NAMEPREP);
  if (!preparedDomain || preparedDomain->empty()) { return {}; }
  std::string out;
  // Once a separator is present its part must not be empty, so "@host" and "host/" are both
  // refused while "host" alone passes.
  if (at != std::string_view::npos) {
    auto preparedNode = xmppPrepPart(node, USPREP_RFC3920_NODEPREP);
    if (!preparedNode || preparedNode->empty()) { return {}; }
    out = *preparedNode + "@";
  }
  out += *preparedDomain;
  if (slash != std::string_view::npos) {
    auto resource = xmppPrepPart(jid.substr(slash + 1), USPREP_RFC3920_RESOURCEPREP);
    if (!resource || resource->empty()) { return {}; }
    out += "/" + *resource;
  }
  return out;
}

}  // namespace

std::string XmppAddressCache::prepared(std::string_view jid) {
  // Three parts of at most 1023 bytes each: anything longer is no address.
  constexpr size_t kLongestAddress = 3 * 1023 + 2;
  if (jid.size() > kLongestAddress) { return {}; }
  std::string spelling(jid);
  if (auto it = prepared_.find(spelling); it != prepared_.end()) { return it->second; }
  std::string out = xmppPrepare(jid);
  // What is no address is prepared again each time: a stranger names as many as it likes.
  if (out.empty()) { return out; }
  const size_t cost = spelling.size() + out.size();
  // At either limit the whole cache is emptied, which needs no record of age or use. Callers hold
  // copies, so nothing they have is lost, and an address still in use is simply prepared again.
  if (prepared_.size() >= kEntries || bytes_ + cost > kBytes) {
    prepared_.clear();
    bytes_ = 0;
  }
  bytes_ += cost;
  prepared_.emplace(std::move(spelling), out);
  return out;
}

std::string xmppPrepared(std::string_view jid) {
  // The addresses compared are few (the server, the rooms, the account) and asked about for
  // every stanza: each is prepared once a thread.
  static thread_local XmppAddressCache cache;
  return cache.prepared(jid);
}

std::string xmppUnguessableId(std::string_view prefix) {
  static thread_local std::random_device device;
  std::string id(prefix);
  // Zero padding gives each 32-bit draw eight digits, so the random part is always 32 characters
  // long.
  for (int i = 0; i < 4; ++i) { id += fmt::format("{:08x}", static_cast<unsigned>(device())); }
  return id;
}

bool xmppEqualNoCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes must be compared first, as std::equal reads as many characters from `b` as `a` has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool xmppSameAddress(std::string_view from, std::string_view to) {
  // An invalid `to` prepares to an empty string, so without the first test an empty `from` would
  // match it.
  return !from.empty() && from == xmppPrepared(to);
}

bool xmppAnswersFor(const char* from, std::string_view to, bool room) {
  if (!from) { return false; }
  return room ? xmppSameAddress(from, to) : xmppSameAddress(xmppBare(from), to);
}

std::string xmppBare(const char* jid) {
  const std::string node = xmppNode(jid), domain = xmppDomain(jid);
  if (domain.empty()) { return {}; }
  return node.empty() ? domain : node + "@" + domain;
}

bool xmppTimedOut(xmpp_stanza_t* answer) {
  // A null answer, which means the connection ended, does not count as timed out.
  const char* type = answer ? xmpp_stanza_get_type(answer) : nullptr;
  if (!type || std::string_view(type) != "error") { return false; }
  xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(answer, "error");
  return error && xmpp_stanza_get_child_by_name(error, kXmppTimedOut);
}

// The result points into `stanza` and is valid only while the stanza lives and keeps that
// attribute.
const char* xmppStampBy(xmpp_stanza_t* stanza, std::string_view by) {
  xmpp_stanza_t* last = nullptr;
  for (xmpp_stanza_t* child = xmpp_stanza_get_children(stanza); child; child = xmpp_stanza_get_next(child)) {
    const char* name = xmpp_stanza_get_name(child);
    const char* ns = xmpp_stanza_get_ns(child);
    // Each match replaces the one before. Text between elements has no name, hence the null tests.
    if (name && ns && std::string_view(name) == "delay" && std::string_view(ns) == kXmppDelayNs) { last = child; }
  }
  const char* from = last ? xmpp_stanza_get_attribute(last, "from") : nullptr;
  return from && xmppSameAddress(from, by) ? xmpp_stanza_get_attribute(last, "stamp") : nullptr;
}

std::string xmppStanzaId(xmpp_stanza_t* message, std::string_view by) {
  for (xmpp_stanza_t* child = xmpp_stanza_get_children(message); child; child = xmpp_stanza_get_next(child)) {
    const char* name = xmpp_stanza_get_name(child);
    const char* ns = xmpp_stanza_get_ns(child);
    const char* from = xmpp_stanza_get_attribute(child, "by");
    const char* id = xmpp_stanza_get_attribute(child, "id");
    if (name && ns && from && id && *id && std::string_view(name) == "stanza-id" &&
        std::string_view(ns) == kXmppSidNs && xmppSameAddress(from, by)) {
      return id;
    }
  }
  return {};
}

std::string xmppMessageKey(std::string_view id, std::string_view stanzaId, std::string_view from,
                           std::string_view stamp, std::string_view content) {
  if (!id.empty()) { return xmppShortId(id); }
  if (!stanzaId.empty()) { return "sid-" + xmppShortId(stanzaId); }
  // A stamp is required because sender and content alone would give someone's second "ok" the same
  // key as the first.
  if (!stamp.empty()) { return fmt::format("dg-{:016x}", xmppDigest({from, stamp, content})); }
  return newChatMessageId();
}

std::optional<ChatBody> xmppOobImage(xmpp_ctx_t* ctx, xmpp_stanza_t* message) {
  xmpp_stanza_t* oob = xmpp_stanza_get_child_by_name_and_ns(message, "x", "jabber:x:oob");
  std::string url = xmppChildText(ctx, oob, "url", nullptr);
  // With no out-of-band element the url is empty and ends here too.
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) { return std::nullopt; }
  // The body is the link itself (for clients that show links); a text beside it stays a text.
  std::string text = xmppChildText(ctx, message, "body", nullptr);
  if (!text.empty() && text != url) { return std::nullopt; }
  // The file name is the path's last part, before any query.
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::string extension = name.substr(name.find_last_of('.') + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::string_view kPictures[] = {"jpg", "jpeg", "png", "gif", "webp", "heic", "bmp"};
  // Without a dot the whole name lands in `extension`, so a file called just "png" would pass as a
  // picture if the dot were not checked.
  if (name.find('.') == std::string::npos ||
      std::find(std::begin(kPictures), std::end(kPictures), extension) == std::end(kPictures)) {
    return std::nullopt;
  }
  ChatBody body;
  body.kind = ChatBodyKind::Image;
  body.displayName = name;
  body.remotePath = url;
  body.thumbnailRemotePath = url;  // the picture is its own thumbnail, as ours are
  return body;
}

}  // namespace sdk
