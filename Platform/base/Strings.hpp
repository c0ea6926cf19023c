#pragma once

#include "Platform/base/Value.hpp"

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace base {

// Texts are UTF-8. The original counted, indexed and cut texts in UTF-16 units, so a
// character outside the basic plane (most emoji) counts 2. Invalid UTF-8 bytes count
// as one U+FFFD each.

// Number of UTF-16 units: "abc" -> 3, "北京" -> 2, "😀" -> 2.
size_t utf16Length(std::string_view text);

// Byte offset of the character at a UTF-16 index. An index past the end gives
// text.size(); an index inside a surrogate pair gives the offset of that pair.
size_t utf16Offset(std::string_view text, size_t index);

// The UTF-16 unit at an index (characterAtIndex:), 0 past the end.
char16_t utf16UnitAt(std::string_view text, size_t index);

// The text of the UTF-16 range (location, length), as substringWithRange: counts it.
// The range is clamped to the text instead of raising. Half of a surrogate pair cut
// by the range becomes U+FFFD. substringFromIndex: is (index), substringToIndex: is
// (0, index).
std::string utf16Substring(std::string_view text, size_t location, size_t length = std::string_view::npos);

// The size in bytes of the longest prefix holding at most `maxCharacters` characters as a
// reader sees them (grapheme clusters: an emoji sequence, a letter with its marks, CR LF
// each count one), so a cut there never splits one; text.size() when the whole text
// fits. It reads the text only as far as the prefix.
size_t characterPrefixLength(std::string_view text, size_t maxCharacters);

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
// Bytes read as text must pass this or be refused, never patched up.
bool isValidUtf8(std::string_view bytes);

// Strips white space and line breaks (the Unicode White_Space set: blanks, tabs,
// U+3000, line and paragraph separators, CR, LF ...) from both ends.
std::string trimWhitespaceAndNewlines(std::string_view text);
// Strips only spaces (Unicode space separators, U+3000 included) and tabs from both
// ends; line breaks stay.
std::string trimWhitespace(std::string_view text);

// Every occurrence of `target` replaced by `replacement`, left to right, without
// rescanning what was put in. An empty target leaves the text unchanged.
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);

// Unicode case mapping, independent of the locale (uppercaseString, lowercaseString).
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);

// Locale-aware comparison that ignores case (localizedCaseInsensitiveCompare:):
// -1, 0 or 1. Han characters sort by their pinyin in zh_CN. An empty locale id means
// the locale of base::Environment.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b, std::string_view localeId = {});

// stringWithFormat: with Values as the arguments.
// - "%@" prints the argument's description() ("500", "4.5", "<null>", "(null)")
//   whole: width and precision do not apply to it.
// - "%d %i %u %x %X %o %c" take integerValue(); without a length modifier they are
//   32-bit as in C ("%d" of 2^32 + 1 prints 1); "l", "ll", "q", "z", "t", "j" make them
//   64-bit; "h" and "hh" 16 and 8 bits.
// - "%f %e %g %a" (and "%lf") take doubleValue().
// - "%s" takes the text, else the description ("(null)" for missing).
// - Flags, width, precision and "*" behave as in C (widths count bytes); "%%" prints "%"; "%1$@" picks an
//   argument by position.
// An argument that is not given reads as missing: "(null)" or 0, never a crash. An
// unknown conversion, or a "%" at the end, is printed as written. A vector of
// Values passes as the span.
std::string stringWithFormat(std::string_view format, std::initializer_list<Value> args);
std::string stringWithFormat(std::string_view format, std::span<const Value> args);

}  // namespace base
