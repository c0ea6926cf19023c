/*
 * Decodes one character at a time: the lead byte sets the length and the smallest code point
 * allowed for it, then each following byte adds six bits. Empty input is valid.
 */
#include "AppCore/Utf8.hpp"

#include <cstdint>

namespace appcore {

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
    if (i + extra >= bytes.size()) { return false; }  // cut off
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) { return false; }
      cp = (cp << 6) | (c & 0x3F);
    }
    // The bytes C0 80 decode to 0, below the two-byte minimum 0x80, and are refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { return false; }
    i += extra + 1;
  }
  return true;
}

}  // namespace appcore
