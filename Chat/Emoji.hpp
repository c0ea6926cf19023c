#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The faces of the chat's emoji panel as strings.
class Emoji {
 public:
  Emoji() = delete;

  // The one-character UTF-8 string of a code point from U+10000 to U+3FFFF (every face
  // of the panel lies there); the lead byte is always F0, so other code points give
  // another character of that range (never invalid UTF-8).
  static std::string emojiWithCode(std::uint32_t code);
  // A new list of the panel's 35 faces in grid order (index = row × 8 + column).
  static std::vector<std::string> allEmoji();
};
