/*
 * Computes where a long text is cut for the bubble, the full-text screen and the list, as byte
 * offsets taken from character counts.
 */
#include "Chat/ChatLongText.hpp"

#include "Platform/base/Strings.hpp"

namespace ChatLongText {

size_t bubbleLength(std::string_view text) {
  const size_t end = base::characterPrefixLength(text, kBubbleCharacters);
  size_t lines = 1;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n' && ++lines > kBubbleLines) { return i; }
  }
  return end;
}

size_t pieceEnd(std::string_view text, size_t from) {
  if (from >= text.size()) { return text.size(); }
  const std::string_view rest = text.substr(from);
  const size_t length = base::characterPrefixLength(rest, kPieceCharacters);
  if (length == rest.size()) { return text.size(); }
  const size_t lineEnd = rest.substr(0, length).rfind('\n');
  const bool inSecondHalf = lineEnd != std::string_view::npos && lineEnd >= length / 2;
  // If length is 4000 bytes, a break at 3000 ends the piece at 3001, while one at 900 is passed
  // over and the piece takes all 4000.
  return from + (inSecondHalf ? lineEnd + 1 : length);
}

std::string_view preview(std::string_view text) {
  return text.substr(0, base::characterPrefixLength(text, kPreviewCharacters));
}

}  // namespace ChatLongText
