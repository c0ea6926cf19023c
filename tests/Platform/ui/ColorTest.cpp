/*
 * Checks how colours are parsed from hex text, compared, faded and used as repeating image
 * patterns. The hex test runs from a table, while the pattern test draws a small tile, fills a
 * second context with it and reads the pixels back.
 */
#include "Platform/ui/Color.hpp"

#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <gtest/gtest.h>

namespace ui {
namespace {

// The r, g and b values count only when valid is true; an invalid row expects the fallback
// instead.
struct HexCase {
  const char* text;
  bool valid;
  int r, g, b;
};

TEST(ColorTest, ParsesSixHexDigitsAndFallsBackOtherwise) {
  const HexCase cases[] = {
      {"#FF0000", true, 255, 0, 0},
      {"00ff7f", true, 0, 255, 127},
      {"0x123456", true, 0x12, 0x34, 0x56},
      {"0XaBcDeF", true, 0xab, 0xcd, 0xef},
      {" #2596be\n", true, 0x25, 0x96, 0xbe},
      {"", false, 0, 0, 0},
      {"#", false, 0, 0, 0},
      {"#12345", false, 0, 0, 0},
      {"#1234567", false, 0, 0, 0},
      {"GG0000", false, 0, 0, 0},
      {"#ff00zz", false, 0, 0, 0},
      {"##ff0000", false, 0, 0, 0},
      {"ff 000", false, 0, 0, 0},
  };
  // The fallback differs from the parsed colours in the table, so a failed parse cannot pass for a
  // successful one.
  const Color fallback = Color::fromRGB(1, 2, 3);
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Color::fromHex(c.text, fallback), c.valid ? Color::fromRGB(c.r, c.g, c.b) : fallback);
  }
  EXPECT_EQ(Color::fromHex("nonsense"), Color::white());
}

TEST(ColorTest, NamedColoursAndAlpha) {
  EXPECT_EQ(Color::fromRGB(255, 0, 0), Color::red());
  EXPECT_EQ(Color::gray(), Color::fromWhite(0.5));
  EXPECT_LT(Color::darkGray().r, Color::gray().r);
  EXPECT_LT(Color::gray().r, Color::lightGray().r);
  EXPECT_TRUE(Color::clear().isClear());
  EXPECT_FALSE(Color::black().isClear());
  Color faded = Color::blue().withAlpha(0.25);
  EXPECT_EQ(faded.a, 0.25);
  EXPECT_EQ(faded.b, 1);
  EXPECT_NE(faded, Color::blue());
}

TEST(ColorTest, PatternColourTilesItsImageFromTheOrigin) {
  // A 2×1 point tile at scale 2: left point red, right point blue.
  ImageContext tileContext({2, 1}, false, 2);
  tileContext.fillRect({0, 0, 1, 1}, Color::red());
  tileContext.fillRect({1, 0, 1, 1}, Color::blue());
  ImagePtr tile = tileContext.image();
  Color pattern = Color::fromPatternImage(tile);
  EXPECT_TRUE(pattern.isPattern());
  EXPECT_EQ(pattern, Color::fromPatternImage(tile));
  EXPECT_NE(pattern, Color::fromPatternImage(tileContext.image()));  // another image
  EXPECT_TRUE(Color::fromPatternImage(nullptr).isClear());

  ImageContext context({10, 2}, false, 2);
  context.fillRect({0, 0, 10, 2}, pattern);
  ImagePtr out = context.image();
  for (int point = 0; point < 10; ++point) {
    SCOPED_TRACE(point);
    Color expected = point % 2 == 0 ? Color::red() : Color::blue();
    // At scale 2, point p covers pixels 2p and 2p + 1, and the second is sampled. Point 3 reads
    // pixel 7, which must be blue because 3 is odd.
    EXPECT_EQ(out->pixelAt(point * 2 + 1, 1), expected);
  }

  // With an alpha, the tile is painted through it.
  ImageContext faded({2, 1}, false, 1);
  // The tile was drawn at scale 2 and this context has scale 1, so the fill also crosses scales.
  faded.fillRect({0, 0, 2, 1}, pattern.withAlpha(0.5));
  EXPECT_NEAR(faded.image()->pixelAt(0, 0).a, 0.5, 0.01);
}

}  // namespace
}  // namespace ui
