/*
 * Edits and splits UTF-8 text for a caret that counts UTF-16 units: positions are clamped to the
 * text, then turned into byte offsets where bytes must be cut.
 */
#include "Platform/ui/TextInput.hpp"

#include "Platform/base/Strings.hpp"

#include <algorithm>

namespace ui {

std::string replaceTextInRange(std::string_view text, TextRange range, std::string_view replacement) {
  size_t total = base::utf16Length(text);
  size_t start = std::min(range.location, total);
  // Limiting the length to what is left before adding keeps a huge length from overflowing:
  // location 2, length SIZE_MAX in five units ends at 5.
  size_t end = std::min(total, start + std::min(range.length, total - start));
  size_t from = base::utf16Offset(text, start);
  size_t to = base::utf16Offset(text, end);
  std::string result(text.substr(0, from));
  result.append(replacement);
  result.append(text.substr(to));
  return result;
}

TextRange characterRangeBefore(std::string_view text, size_t index) {
  index = std::min(index, base::utf16Length(text));
  if (index == 0) { return {0, 0}; }
  char16_t unit = base::utf16UnitAt(text, index - 1);
  bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
  size_t length = lowSurrogate && index >= 2 ? 2 : 1;
  return {index - length, length};
}

std::vector<std::string> keystrokes(std::string_view text) {
  std::vector<std::string> keys;
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    // A stray continuation byte counts as one, so the loop moves on.
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
    length = std::min(length, text.size() - i);
    keys.emplace_back(text.substr(i, length));
    i += length;
  }
  return keys;
}

}  // namespace ui
