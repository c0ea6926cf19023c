#include "Chat/Emoji.hpp"

#include "Chat/EmojiEmoticons.hpp"

std::string Emoji::emojiWithCode(std::uint32_t code) {
  // Four-byte UTF-8 with a fixed lead byte F0: code points U+10000 to U+3FFFF.
  std::string text(4, '\0');
  text[0] = static_cast<char>(0xF0);
  text[1] = static_cast<char>(0x80 + ((code >> 12) & 0x3F));
  text[2] = static_cast<char>(0x80 + ((code >> 6) & 0x3F));
  text[3] = static_cast<char>(0x80 + (code & 0x3F));
  return text;
}

std::vector<std::string> Emoji::allEmoji() {
  return EmojiEmoticons::allEmoticons();
}
