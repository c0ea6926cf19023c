/*
 * Implements operations on UTF-8 text: counting and cutting by UTF-16 unit or grapheme cluster,
 * trimming, replacing, case mapping, collation, printf-style formatting and validation. The UTF-16
 * counters and the trims walk the bytes in place with ICU's macros, while substring and case
 * mapping convert to UTF-16 and back. Formatting parses each "%" sequence into a Conversion, picks
 * the matching Value and lets snprintf lay out numbers. The collators and the break iterator are
 * kept per thread, so neither is shared between threads.
 */
#include "Platform/base/Strings.hpp"

#include "Platform/base/Environment.hpp"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace base {
namespace {

// ICU's UTF-8 macros index with int32_t; texts beyond 2 GB are cut to that size.
int32_t icuLength(std::string_view text) {
  return text.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(text.size());
}

// Malformed bytes become U+FFFD in the conversion, so the result never holds raw bad input.
icu::UnicodeString toUnicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), icuLength(text)));
}

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);  // unpaired surrogates become U+FFFD
  return out;
}

// Walks whole code points inward from both ends and returns the untouched bytes between. A
// malformed byte decodes as U+FFFD, which neither caller's test treats as blank, so trimming stops
// there. The backward walk is bounded by begin, so an all-blank text ends with begin equal to end
// and gives an empty string.
template <class IsBlank>
std::string trimIf(std::string_view text, IsBlank isBlank) {
  const char* s = text.data();
  int32_t length = icuLength(text);
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT_OR_FFFD(s, next, length, c);
    if (!isBlank(c)) { break; }
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV_OR_FFFD(s, begin, previous, c);
    if (!isBlank(c)) { break; }
    end = previous;
  }
  return std::string(text.substr(begin, end - begin));
}

// The cache owns the collator; the returned pointer is for use on the calling thread only. Null
// means ICU could not build one, and callers must handle that.
icu::Collator* caseInsensitiveCollator(const std::string& localeId) {
  // Collators are not safe to share between threads: one cache per thread.
  thread_local std::map<std::string, std::unique_ptr<icu::Collator>> cache;
  auto it = cache.find(localeId);
  if (it != cache.end()) { return it->second.get(); }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(localeId.c_str()), status));
  // A failure is not cached, so the next call for this locale tries again.
  if (U_FAILURE(status) || !collator) { return nullptr; }
  collator->setStrength(icu::Collator::SECONDARY);  // letters and accents count, case does not
  return cache.emplace(localeId, std::move(collator)).first->second.get();
}

// One conversion of a format, as read from the text after "%".
struct Conversion {
  std::optional<size_t> position;  // "%2$@" -> 1
  std::string flags;
  std::optional<long long> width;
  bool widthFromArgument = false;
  std::optional<long long> precision;
  bool precisionFromArgument = false;
  std::string length;  // "", "hh", "h", "l", "ll", "q", "L", "z", "t", "j"
  char conversion = 0;
  size_t end = 0;  // index in the format just after the conversion
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the conversion starting at format[start] (just after "%"). Leaves
// conversion 0 when the format ends first.
Conversion readConversion(std::string_view format, size_t start) {
  Conversion conv;
  size_t i = start;
  auto readNumber = [&](size_t& at) {
    long long n = 0;
    while (at < format.size() && isDigit(format[at])) {
      // Past 1,000,000 the digits are still consumed but no longer added, so n stays at or below
      // 9,999,999 and a long run of digits cannot overflow it.
      if (n < 1'000'000) { n = n * 10 + (format[at] - '0'); }
      ++at;
    }
    return n;
  };
  // A number here is a position only if "$" follows. In "%2$@" it sets position 1 and moves i past
  // the "$"; in "%12d" i stays put and the same digits are read again below as the width. A
  // leading 0 is left for the flags, which also keeps n - 1 from wrapping.
  size_t j = i;
  if (j < format.size() && isDigit(format[j]) && format[j] != '0') {
    long long n = readNumber(j);
    if (j < format.size() && format[j] == '$') {
      conv.position = static_cast<size_t>(n - 1);
      i = j + 1;
    }
  }
  while (i < format.size() && std::string_view("-+ #0'").find(format[i]) != std::string_view::npos) {
    conv.flags += format[i++];
  }
  if (i < format.size() && format[i] == '*') {
    conv.widthFromArgument = true;
    ++i;
  } else if (i < format.size() && isDigit(format[i])) {
    conv.width = readNumber(i);
  }
  if (i < format.size() && format[i] == '.') {
    ++i;
    if (i < format.size() && format[i] == '*') {
      conv.precisionFromArgument = true;
      ++i;
    } else {
      conv.precision = readNumber(i);
    }
  }
  // Two-letter modifiers come before their one-letter prefixes; otherwise "%hhd" would match "h"
  // and take the second "h" as the conversion letter.
  for (std::string_view m : {"hh", "ll", "h", "l", "q", "L", "z", "t", "j"}) {
    if (format.substr(i, m.size()) == m) {
      conv.length = m;
      i += m.size();
      break;
    }
  }
  if (i < format.size()) { conv.conversion = format[i++]; }
  conv.end = i;
  return conv;
}

// The printf text of one number through the C library, so that flags, width and
// precision behave exactly as in C.
template <class T>
std::string cFormat(const Conversion& conv, std::string_view lengthAndConversion, T value) {
  // Rebuilt from the parsed fields, so a "*" already appears as plain digits and value is the only
  // argument snprintf reads. Its type T must therefore agree with lengthAndConversion.
  std::string f = "%" + conv.flags;
  if (conv.width) { f += std::to_string(*conv.width); }
  if (conv.precision) { f += "." + std::to_string(*conv.precision); }
  f += lengthAndConversion;
  char small[128];
  int n = std::snprintf(small, sizeof small, f.c_str(), value);
  if (n < 0) { return {}; }
  // n leaves out the terminator: 127 bytes still fit in the buffer, 128 need the second pass into
  // a string of the exact size.
  if (static_cast<size_t>(n) < sizeof small) { return std::string(small, n); }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), f.c_str(), value);
  big.resize(n);
  return big;
}

bool isWideInteger(const std::string& length) {
  return length == "l" || length == "ll" || length == "q" || length == "z" || length == "t" || length == "j" ||
         length == "L";
}

// Narrows the value as the modifier asks, then prints it as long long so that the argument matches
// the "ll" in the format. "%hhd" of 200 prints -56.
std::string signedText(const Conversion& conv, std::int64_t v) {
  // Without a length modifier "%d" reads 32 bits, as the original's varargs did.
  long long n = isWideInteger(conv.length) ? v
                : conv.length == "h"       ? static_cast<short>(v)
                : conv.length == "hh"      ? static_cast<signed char>(v)
                                           : static_cast<int>(v);
  return cFormat(conv, std::string("ll") + conv.conversion, n);
}

// The unsigned casts wrap negative values: -1 prints as 4294967295 with "%u" and as 65535 with
// "%hu".
std::string unsignedText(const Conversion& conv, std::int64_t v) {
  unsigned long long n = isWideInteger(conv.length) ? static_cast<std::uint64_t>(v)
                         : conv.length == "h"       ? static_cast<unsigned short>(v)
                         : conv.length == "hh"      ? static_cast<unsigned char>(v)
                                                    : static_cast<unsigned>(v);
  return cFormat(conv, std::string("ll") + conv.conversion, n);
}

std::string codePointText(UChar32 c) {
  std::string out;
  icu::UnicodeString(c).toUTF8String(out);
  return out;
}

}  // namespace

size_t utf16Length(std::string_view text) {
  const char* s = text.data();
  int32_t length = icuLength(text);
  size_t units = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    units += U16_LENGTH(c);
  }
  return units;
}

// Stops before the first character that would carry the count past index. In "a😀b", index 2 falls
// inside the pair: 1 + 2 units exceed 2, so the result is 1, the emoji's first byte; index 3 gives
// 5, the offset of "b".
size_t utf16Offset(std::string_view text, size_t index) {
  const char* s = text.data();
  int32_t length = icuLength(text);
  size_t units = 0;
  int32_t i = 0;
  while (i < length) {
    int32_t next = i;
    UChar32 c;
    U8_NEXT_OR_FFFD(s, next, length, c);
    if (units + U16_LENGTH(c) > index) { break; }
    units += U16_LENGTH(c);
    i = next;
  }
  return i < length ? static_cast<size_t>(i) : text.size();
}

char16_t utf16UnitAt(std::string_view text, size_t index) {
  const char* s = text.data();
  int32_t length = icuLength(text);
  size_t units = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    if (index < units + U16_LENGTH(c)) {
      if (U16_LENGTH(c) == 1) { return static_cast<char16_t>(c); }
      // For "😀" (U+1F600) the first index gives the lead unit 0xD83D and the next one the trail
      // unit 0xDE00.
      return index == units ? U16_LEAD(c) : U16_TRAIL(c);
    }
    units += U16_LENGTH(c);
  }
  return 0;
}

// Advances one grapheme cluster at a time and stops at maxCharacters or the end of the text. With
// "e" plus a combining acute (3 bytes) followed by "x", a limit of 1 gives 3.
size_t characterPrefixLength(std::string_view text, size_t maxCharacters) {
  const int32_t length = icuLength(text);
  UErrorCode status = U_ZERO_ERROR;
  // One iterator a thread: making one reads ICU's rules (far more than a cut costs).
  thread_local std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Opening the UTF-8 bytes directly makes the iterator report byte offsets, so no mapping back
  // from UTF-16 is needed. The kept iterator still refers to the previous call's text until
  // setText runs, so it must be set on every call before next().
  icu::LocalUTextPointer utf8(utext_openUTF8(nullptr, text.data(), length, &status));
  if (characters && U_SUCCESS(status)) { characters->setText(utf8.getAlias(), status); }
  int32_t end = 0;
  if (!characters || U_FAILURE(status)) {  // no ICU data: whole code points, never half of one
    for (size_t n = 0; n < maxCharacters && end < length; ++n) { U8_FWD_1(text.data(), end, length); }
  } else {
    // The end < length test also keeps next() from being called at the end, where it would return
    // the negative DONE value.
    for (size_t n = 0; n < maxCharacters && end < length; ++n) { end = characters->next(); }
  }
  return end >= length ? text.size() : static_cast<size_t>(end);
}

std::string utf16Substring(std::string_view text, size_t location, size_t length) {
  icu::UnicodeString u = toUnicode(text);
  size_t total = static_cast<size_t>(u.length());
  if (location >= total) { return {}; }
  // Comparing with what remains, rather than adding location and length, keeps the default length
  // of npos from overflowing.
  length = std::min(length, total - location);
  return toUtf8(u.tempSubString(static_cast<int32_t>(location), static_cast<int32_t>(length)));
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
  return trimIf(text, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

std::string trimWhitespace(std::string_view text) {
  // Tab is a control character, not a space separator, so it has to be named separately.
  return trimIf(text, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement) {
  // An empty target would match at every search without moving from forward, and the loop would
  // never end.
  if (target.empty()) { return std::string(text); }
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  for (size_t at = text.find(target); at != std::string_view::npos; at = text.find(target, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    // Searching resumes after the match in the source, so matches never overlap: "aa" replaced by
    // "b" in "aaa" gives "ba".
    from = at + target.size();
  }
  out.append(text.substr(from));
  return out;
}

// The root locale keeps "i" to "I" even on a Turkish system. The length can change: "ß" becomes
// "SS".
std::string upperCase(std::string_view text) {
  return toUtf8(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string lowerCase(std::string_view text) {
  return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, std::string_view localeId) {
  std::string id = localeId.empty() ? Environment::locale() : std::string(localeId);
  icu::Collator* collator = caseInsensitiveCollator(id);
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = UCOL_EQUAL;
  if (collator != nullptr) {
    r = collator->compareUTF8(icu::StringPiece(a.data(), icuLength(a)), icu::StringPiece(b.data(), icuLength(b)),
                              status);
  }
  // Also taken when the comparison itself fails, so the caller gets an ordering either way. Case
  // folding keeps "ABC" and "abc" equal here too.
  if (collator == nullptr || U_FAILURE(status)) {  // no collation data: fall back to code point order
    int8_t c = toUnicode(a).caseCompare(toUnicode(b), U_FOLD_CASE_DEFAULT);
    r = c < 0 ? UCOL_LESS : c > 0 ? UCOL_GREATER : UCOL_EQUAL;
  }
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

std::string stringWithFormat(std::string_view format, std::initializer_list<Value> args) {
  return stringWithFormat(format, std::span<const Value>(args.begin(), args.size()));
}

std::string stringWithFormat(std::string_view format, std::span<const Value> args) {
  static const Value kMissing;
  size_t nextArgument = 0;
  // Positional picks leave nextArgument alone: "%2$@ %@" with a and b prints "b a". An index past
  // the end yields the static kMissing, which outlives the returned reference.
  auto argument = [&](std::optional<size_t> position) -> const Value& {
    size_t index = position ? *position : nextArgument++;
    return index < args.size() ? args[index] : kMissing;
  };

  std::string out;
  out.reserve(format.size() + 16 * args.size());
  size_t i = 0;
  while (i < format.size()) {
    size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(format.substr(i));
      break;
    }
    out.append(format.substr(i, percent - i));
    Conversion conv = readConversion(format, percent + 1);
    if (conv.conversion == '%') {
      out += '%';
      i = conv.end;
      continue;
    }
    if (conv.conversion == 0) {  // "%" at the end, or an unfinished conversion
      out.append(format.substr(percent));
      break;
    }
    // Tested before any argument is taken, so an unknown conversion uses none up: "%y %d" with 7
    // prints "%y 7".
    std::string_view known = "@dDiuUxXoOcCsSfFeEgGaApn";
    if (known.find(conv.conversion) == std::string_view::npos) {
      out.append(format.substr(percent, conv.end - percent));
      i = conv.end;
      continue;
    }
    // Arguments are taken in C's order, width, then precision, then the value: "%*.*f" with 8, 2
    // and 3.14159 pads "3.14" to eight columns.
    if (conv.widthFromArgument) {
      long long w = argument(std::nullopt).integerValue();
      // As in C, a negative width means left-justify: -6 becomes the "-" flag and a width of 6.
      if (w < 0) {
        conv.flags += '-';
        w = -w;
      }
      conv.width = std::min(w, 1'000'000LL);
    }
    if (conv.precisionFromArgument) {
      long long p = argument(std::nullopt).integerValue();
      // A negative precision counts as not given, so precision stays unset and C's default
      // applies.
      if (p >= 0) { conv.precision = std::min(p, 1'000'000LL); }
    }
    // Fetched for every known conversion, so "%p" and "%n" use up an argument although they ignore
    // it; later conversions keep their places.
    const Value& value = argument(conv.position);
    switch (conv.conversion) {
      case '@':
        out += value.description();
        break;
      case 'd':
      case 'i':
        out += signedText(conv, value.integerValue());
        break;
      case 'D':  // old spelling of "%ld"
        conv.length = "l";
        conv.conversion = 'd';
        out += signedText(conv, value.integerValue());
        break;
      case 'U':
      case 'O':
        conv.length = "l";
        conv.conversion = static_cast<char>(conv.conversion == 'U' ? 'u' : 'o');
        out += unsignedText(conv, value.integerValue());
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        out += unsignedText(conv, value.integerValue());
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // The length modifier is dropped because the value is a double; with an "L" kept, snprintf
        // would expect a long double.
        out += cFormat(conv, std::string(1, conv.conversion), value.doubleValue());
        break;
      case 'c':
      case 'C': {
        bool wide = conv.conversion == 'C' || conv.length == "l";
        std::int64_t c = value.integerValue();
        // Encoded as UTF-8 and printed through "%s", since one character may take several bytes:
        // 233 gives the two bytes of "é", and "%3c" adds one space.
        std::string text = codePointText(static_cast<UChar32>(wide ? (c & 0xFFFF) : (c & 0xFF)));
        out += cFormat(conv, "s", text.c_str());
        break;
      }
      case 's':
      case 'S': {
        // The local string keeps the bytes alive while cFormat reads them through c_str().
        std::string text = value.isText() ? value.text() : value.description();
        out += cFormat(conv, "s", text.c_str());
        break;
      }
      case 'p':
        out += cFormat(conv, "s", "0x0");  // there are no pointers to print
        break;
      case 'n':
        break;  // writes nothing
    }
    i = conv.end;
  }
  return out;
}

// Checks the lead byte's form, gathers six bits from each continuation byte, then tests the
// finished code point. For C3 A9 the lead gives 3, and 3 * 64 + 0x29 is 0xE9, which is accepted.
// Empty input is valid.
bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // The smallest code point that needs this many bytes; a lower result is an overlong form. C0
    // 80 decodes to 0, below 0x80, and is refused.
    std::uint32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte, so this must come before the loop reads
    // ahead.
    if (i + extra >= bytes.size()) { return false; }  // cut off
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) { return false; }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { return false; }
    i += extra + 1;
  }
  return true;
}

}  // namespace base
