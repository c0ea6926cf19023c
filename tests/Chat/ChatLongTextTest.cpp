/*
 * Checks how long texts are cut for a bubble, split into pieces for reading and shortened for a
 * preview. Lengths are bytes of UTF-8 while the limits count characters, so the expected numbers
 * are worked out from three-byte Chinese characters.
 */
#include "Chat/ChatLongText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace chat::test {
namespace {

using namespace ChatLongText;

std::string repeated(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) { out += piece; }
  return out;
}

TEST(ChatLongTextTest, ABubbleShowsAtMostAThousandCharactersOnThirtyLines) {
  struct Case {
    const char* label;
    std::string text;
    size_t shown;  // bytes
  };
  const std::string line = "第一行\n";  // 3 characters and a line break: 10 bytes
  const Case cases[] = {
      {"short", "你好", 6},
      {"1000 characters", repeated("车", 1000), 3000},
      {"1001 characters", repeated("车", 1001), 3000},
      {"an emoji sequence counts one", repeated("a", 999) + "\U0001F468\u200D\U0001F469", 1010},
      {"a letter and its mark stay together", repeated("a", 999) + "e\u0301x", 1002},
      {"30 lines", repeated(line, 29) + "末行", 296},
      {"31 lines: cut before the 31st", repeated(line, 30) + "末行", 299},
      {"both limits: the first one met", repeated(line, 40), 299},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(bubbleLength(c.text), c.shown);
  }
}

TEST(ChatLongTextTest, PiecesCoverTheWholeTextEndingAtALineBreakInTheirSecondHalf) {
  // A line break every 700 characters: the piece of 2,000 ends after the second one.
  const std::string paragraph = repeated("路", 699) + "\n";
  const std::string text = repeated(paragraph, 10);
  std::string joined;
  size_t pieces = 0;
  // Each step starts where the last piece ended, so pieceEnd() must move forward for the loop to
  // finish.
  for (size_t from = 0; from < text.size(); from = pieceEnd(text, from)) {
    const std::string_view piece = std::string_view(text).substr(from, pieceEnd(text, from) - from);
    EXPECT_EQ(piece.size(), 2 * paragraph.size());
    joined += piece;
    ++pieces;
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(pieces, 5u);

  // No line break in the second half: a full piece of characters.
  const std::string unbroken = "起\n" + repeated("点", 3000);
  // The early line break is ignored. The piece is 1,999 characters of 3 bytes and one of 1 byte:
  // 5,998.
  EXPECT_EQ(pieceEnd(unbroken, 0), 2000u * 3 - 2);
  EXPECT_EQ(pieceEnd(unbroken, unbroken.size()), unbroken.size());
  EXPECT_EQ(pieceEnd(unbroken, unbroken.size() + 5), unbroken.size());
}

TEST(ChatLongTextTest, APreviewIsTheFirstHundredCharacters) {
  EXPECT_EQ(preview("在吗"), "在吗");
  const std::string text = repeated("好", 300);
  EXPECT_EQ(preview(text), repeated("好", 100));
}

}  // namespace
}  // namespace chat::test
