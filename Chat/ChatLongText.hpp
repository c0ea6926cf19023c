#pragma once

#include <cstddef>
#include <string_view>

/// How the chat shows a text too long for a row: its bubble holds the first part, the
/// full-text screen the whole a piece at a time, the conversation list a short prefix.
/// So the text a row lays out stays bounded whatever a peer sent (a standard client may
/// send up to the chat server's stanza limit, far past what our tool bar sends). Cuts
/// fall between characters as a reader sees them.
namespace ChatLongText {

inline constexpr size_t kBubbleCharacters = 1000;
inline constexpr size_t kBubbleLines = 30;
inline constexpr size_t kPieceCharacters = 2000;
inline constexpr size_t kPreviewCharacters = 100;

// The size in bytes of what a bubble shows: the whole text when it has at most
// kBubbleCharacters characters on at most kBubbleLines lines, else the first part within
// both (without the line break that would start the next line).
size_t bubbleLength(std::string_view text);
// Where the full-text screen's piece that starts at `from` ends (bytes): after at most
// kPieceCharacters characters, or after the last line break among them when it lies in
// their second half. text.size() for the last piece; `from` past the end gives text.size().
size_t pieceEnd(std::string_view text, size_t from);
// The first kPreviewCharacters characters: more than a list row's line shows.
std::string_view preview(std::string_view text);

}  // namespace ChatLongText
