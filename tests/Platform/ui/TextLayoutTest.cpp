/*
 * Pins text measuring, wrapping, hit testing and drawing by comparing results with one another
 * rather than with stored pixel sizes. Widths from singleLineSize act as the ruler: tests derive
 * wrap widths, run widths and hit points from them, then check what a TextLayout built from the
 * same font reports. Text positions count UTF-16 units throughout, though the strings are UTF-8,
 * so emoji and Chinese text are mixed in to expose byte or code point counting. The drawing tests
 * go one step further and render a layout into an ImageContext, then read the pixels back to check
 * them against the measured rectangle.
 */
#include "Platform/ui/TextLayout.hpp"

#include "Platform/base/Strings.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ui {
namespace {

// Has no spaces, so wrapping has to find breaks between the characters themselves; kLatin covers
// breaking at spaces.
const char kCjk[] = "北京欢迎你，这是一段用来测试自动换行的中文文本。";
const char kLatin[] = "The quick brown fox jumps over the lazy dog again and again";

// Leaves the other options at their defaults. Tests that set no width afterwards rely on the text
// staying on one line.
TextLayout::Options withFont(const Font& font) {
  TextLayout::Options options;
  options.font = font;
  return options;
}

TEST(TextLayoutTest, OneLineIsAsHighAsTheFontAndWidthsAdd) {
  Font font = Font::system(14);
  Size cjk = TextLayout::singleLineSize("北京", font);
  EXPECT_GT(cjk.width, 0);
  EXPECT_DOUBLE_EQ(cjk.height, font.lineHeight());
  // The descender is negative below the baseline, so subtracting it adds its depth to the
  // ascender.
  EXPECT_NEAR(font.ascender() - font.descender(), font.lineHeight(), 1e-9);
  EXPECT_NEAR(TextLayout::singleLineSize("北京北京", font).width, 2 * cjk.width, 0.01);
  EXPECT_GT(TextLayout::singleLineSize("北京", Font::system(28)).width, 1.9 * cjk.width);

  // Empty text still takes a full line of height, so an empty label does not collapse.
  Size empty = TextLayout::singleLineSize("", font);
  EXPECT_EQ(empty.width, 0);
  EXPECT_DOUBLE_EQ(empty.height, font.lineHeight());
}

TEST(TextLayoutTest, NarrowerWidthsGiveMoreLinesAndNeverOverflow) {
  Font font = Font::system(13);
  for (const char* text : {kCjk, kLatin}) {
    SCOPED_TRACE(text);
    double full = TextLayout::singleLineSize(text, font).width;
    // Starts at 1 because the fractions run from widest to narrowest: 1.01 leaves room for the
    // whole text, and each later width may only keep or raise the count. Reordering the fractions
    // would break the comparison.
    int previousLines = 1;
    for (double fraction : {1.01, 0.7, 0.45, 0.3, 0.2}) {
      TextLayout::Options options = withFont(font);
      options.width = full * fraction;
      TextLayout layout(text, options);
      SCOPED_TRACE(options.width);
      EXPECT_GE(layout.lineCount(), previousLines);
      EXPECT_LE(layout.size().width, options.width + 1e-6);
      EXPECT_NEAR(layout.size().height, layout.lines().back().rect.maxY(), 1e-9);
      previousLines = layout.lineCount();
    }
    // At a fifth of the full width about five lines are needed; 4 leaves room for spaces at line
    // ends that do not count towards the width.
    EXPECT_GE(previousLines, 4);
    // A height of 0 means no height limit here, so the text can wrap past its first line.
    Size wrapped = TextLayout::boundingSize(text, font, {full / 2, 0});
    EXPECT_GT(wrapped.height, font.lineHeight() * 1.5);
  }
}

TEST(TextLayoutTest, LinesCoverTheTextInUtf16Units) {
  // Mixes an emoji of two UTF-16 units, Chinese characters of one unit but three bytes each, and a
  // forced line break, so an offset counted in bytes or code points drifts away from the expected
  // one.
  std::string text = std::string("😀 emoji first, then ") + kCjk + "\nand a second paragraph";
  TextLayout::Options options = withFont(Font::system(12));
  options.width = 90;
  TextLayout layout(text, options);
  // Each line has to start exactly where the one before ended. Spaces at a wrap and the newline
  // therefore belong to the length of the line they end, and the final value equals the length of
  // the whole text.
  size_t next = 0;
  double lastBaseline = -1;
  for (const TextLayout::Line& line : layout.lines()) {
    EXPECT_EQ(line.location, next);
    EXPECT_GT(line.baseline, lastBaseline);
    EXPECT_NEAR(line.ascent + line.descent, line.rect.height(), 1e-9);
    next = line.location + line.length;
    lastBaseline = line.baseline;
  }
  EXPECT_EQ(next, base::utf16Length(text));
}

TEST(TextLayoutTest, WordWrapBreaksAtSpacesCharWrapAnywhere) {
  Font font = Font::system(14);
  const std::string text = "aaaa bbbbbbbb";
  TextLayout::Options options = withFont(font);
  // Ten of the thirteen characters fit, with half a point to spare. Word wrap has to retreat to
  // the space and give 5 + 8, while character wrap fills the line and gives 10 + 3.
  options.width = TextLayout::singleLineSize("aaaa bbbbb", font).width + 0.5;
  options.lineBreakMode = LineBreakMode::wordWrap;
  TextLayout byWord(text, options);
  options.lineBreakMode = LineBreakMode::charWrap;
  TextLayout byChar(text, options);
  ASSERT_EQ(byWord.lineCount(), 2);
  ASSERT_EQ(byChar.lineCount(), 2);
  EXPECT_EQ(byWord.lines()[0].length, 5u);   // "aaaa "
  EXPECT_EQ(byChar.lines()[0].length, 10u);  // "aaaa bbbbb"

  // A word longer than the line is broken at characters even in word wrap.
  options.lineBreakMode = LineBreakMode::wordWrap;
  // Exactly four letters wide with no slack, so twelve letters make three lines only if a line
  // that just equals the width is accepted.
  options.width = TextLayout::singleLineSize("bbbb", font).width;
  TextLayout longWord("bbbbbbbbbbbb", options);
  EXPECT_EQ(longWord.lineCount(), 3);
}

TEST(TextLayoutTest, HeightAndLineLimitsKeepWholeLines) {
  Font font = Font::system(13);
  TextLayout::Options options = withFont(font);
  options.width = 80;
  TextLayout full(kCjk, options);
  // Stops the test here because lines()[1] is read next, and the limit of two lines below needs
  // more than two to cut.
  ASSERT_GE(full.lineCount(), 4);
  double twoLines = full.lines()[1].rect.maxY();

  // Room for two and a half lines is rounded down to two whole ones.
  Size bounded = TextLayout::boundingSize(kCjk, font, {80, twoLines + font.lineHeight() / 2});
  EXPECT_DOUBLE_EQ(bounded.height, twoLines);
  // Less than a line still keeps the first.
  EXPECT_DOUBLE_EQ(TextLayout::boundingSize(kCjk, font, {80, 3}).height, full.lines()[0].rect.maxY());

  // A line limit shortens what lineCount reports, while totalLineCount keeps the number the text
  // would need without it.
  options.maxLines = 2;
  options.lineBreakMode = LineBreakMode::clip;
  TextLayout clipped(kCjk, options);
  EXPECT_EQ(clipped.lineCount(), 2);
  EXPECT_EQ(clipped.totalLineCount(), full.lineCount());
  EXPECT_TRUE(clipped.isTruncated());
  EXPECT_DOUBLE_EQ(clipped.size().height, twoLines);
  EXPECT_EQ(clipped.lines()[1].length, full.lines()[1].length);  // cut, not re-flowed

  options.lineBreakMode = LineBreakMode::truncatingTail;
  TextLayout ellipsized(kCjk, options);
  EXPECT_EQ(ellipsized.lineCount(), 2);
  EXPECT_TRUE(ellipsized.isTruncated());
  EXPECT_DOUBLE_EQ(ellipsized.size().height, twoLines);
  // The ellipsis has to fit inside the width too, so the last line gives up characters for it.
  EXPECT_LE(ellipsized.size().width, 80);

  // Zero lifts the line limit, and the truncating mode then has nothing to cut.
  options.maxLines = 0;
  TextLayout unlimited(kCjk, options);
  EXPECT_FALSE(unlimited.isTruncated());
  EXPECT_EQ(unlimited.lineCount(), full.lineCount());
}

// With a limit of one line, clip mode does not wrap at all: the line keeps its full natural width
// and size() reports that instead of the 50 points asked for. With two lines, as in the test
// above, clip still wraps at the width.
TEST(TextLayoutTest, OneClippedLineRunsPastTheWidth) {
  Font font = Font::system(13);
  TextLayout::Options options = withFont(font);
  options.width = 50;
  options.maxLines = 1;
  options.lineBreakMode = LineBreakMode::clip;
  TextLayout layout(kCjk, options);
  EXPECT_EQ(layout.lineCount(), 1);
  EXPECT_DOUBLE_EQ(layout.size().width, TextLayout::singleLineSize(kCjk, font).width);
}

TEST(TextLayoutTest, LineSpacingAddsBetweenLines) {
  TextLayout::Options options = withFont(Font::system(13));
  options.width = 80;
  TextLayout plain(kCjk, options);
  // Carries no font of its own, so the font in the options applies and the two layouts differ in
  // spacing alone.
  AttributedString spaced(kCjk, {.paragraph = ParagraphStyle{.lineSpacing = 6}});
  TextLayout layout(spaced, options);
  ASSERT_EQ(layout.lineCount(), plain.lineCount());
  // Spacing goes between lines and not after the last: four lines would gain 18 points, not 24.
  EXPECT_NEAR(layout.size().height, plain.size().height + 6 * (plain.lineCount() - 1), 0.01);
}

TEST(TextLayoutTest, RunsMeasureWithTheirOwnFonts) {
  // "合计：" at 13 points, the amount at 12, as a price label shows it.
  AttributedString price("合计：¥128.00");
  // Ranges are a start and a length in UTF-16 units. The text has 10 units, so the length of 100
  // in the next call is cut to the remaining 7.
  price.setFont(0, 3, Font::system(13));
  price.setFont(3, 100, Font::system(12));
  ASSERT_EQ(price.runs().size(), 2u);
  // The 30 point font is a fallback for text without a font. Both runs have one, so any leak of it
  // would show at once in the width or height.
  TextLayout layout(price, withFont(Font::system(30)));
  double expected = TextLayout::singleLineSize("合计：", Font::system(13)).width +
                    TextLayout::singleLineSize("¥128.00", Font::system(12)).width;
  EXPECT_NEAR(layout.size().width, expected, 0.05);
  // The line is as high as its tallest run, the 13 point one.
  EXPECT_NEAR(layout.size().height, Font::system(13).lineHeight(), 0.01);

  // After an emoji (two UTF-16 units, four bytes) the runs still start where they say.
  AttributedString tagged("😀合计：¥128.00");
  // The emoji takes 2 units and the label 3, so the amount starts at 5, which is byte 13 in UTF-8.
  tagged.setFont(0, 5, Font::system(13));
  tagged.setFont(5, 100, Font::system(12));
  double pieces = TextLayout::singleLineSize("😀合计：", Font::system(13)).width +
                  TextLayout::singleLineSize("¥128.00", Font::system(12)).width;
  EXPECT_NEAR(TextLayout(tagged, withFont(Font::system(30))).size().width, pieces, 0.05);
}

TEST(TextLayoutTest, CharacterIndexAtPointCountsUtf16) {
  Font font = Font::system(16);
  const std::string text = "北😀京ab";  // UTF-16: 北 0, 😀 1-2, 京 3, a 4, b 5
  TextLayout layout(text, withFont(font));
  const struct {
    const char* prefix;
    const char* character;
    size_t index;
  } cases[] = {{"", "北", 0}, {"北", "😀", 1}, {"北😀", "京", 3}, {"北😀京", "a", 4}, {"北😀京a", "b", 5}};
  // Half the line height keeps the probe well inside the single line.
  double y = font.lineHeight() / 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    // Lands 30% into the character, past the end of its prefix. For 京 the prefix is 北😀, and the
    // answer is 3 because the emoji counts twice.
    double x =
        TextLayout::singleLineSize(c.prefix, font).width + TextLayout::singleLineSize(c.character, font).width * 0.3;
    EXPECT_EQ(layout.characterIndexAtPoint({x, y}), c.index);
  }
  // Points left of the text, above it or in an empty layout resolve to index 0 rather than
  // failing.
  EXPECT_EQ(layout.characterIndexAtPoint({-20, y}), 0u);
  EXPECT_EQ(layout.characterIndexAtPoint({2, -30}), 0u);
  EXPECT_EQ(TextLayout("", withFont(font)).characterIndexAtPoint({5, 5}), 0u);

  TextLayout::Options options = withFont(font);
  options.width = 60;
  TextLayout wrapped(kCjk, options);
  ASSERT_GE(wrapped.lineCount(), 3);
  const TextLayout::Line& second = wrapped.lines()[1];
  // The baseline lies inside its own line, so it serves as a y that selects the second line; x = 1
  // then hits that line's first character.
  EXPECT_EQ(wrapped.characterIndexAtPoint({1, second.baseline}), second.location);
  // A point far below the text falls back to the last line.
  EXPECT_GE(wrapped.characterIndexAtPoint({1, 1000}), wrapped.lines().back().location);
}

TEST(TextLayoutTest, BrokenUtf8IsReplacedNotFatal) {
  // The bytes FF and FE cannot occur in valid UTF-8. They have to take up visible width, and the
  // layout and utf16Length must count the same number of units for them, or later offsets would
  // disagree.
  const std::string text = std::string("ab\xFF\xFE", 4) + "北";
  TextLayout layout(text, withFont(Font::system(12)));
  EXPECT_GT(layout.size().width, TextLayout::singleLineSize("ab北", Font::system(12)).width);
  EXPECT_EQ(layout.lines().back().location + layout.lines().back().length, base::utf16Length(text));
}

// Bounds of the pixels darker than mid-grey, in points.
struct Ink {
  bool any = false;
  // Starts inside out, so the first dark pixel replaces all four bounds. They mean nothing while
  // any is false.
  double minX = 1e9, minY = 1e9, maxX = -1, maxY = -1;
};

// Scans the whole image for pixels that are mostly opaque and whose channels average below one
// half. Minimums take a pixel's near edge and maximums its far edge, so at scale 2 pixel 5 spans
// 2.5 to 3 points.
Ink inkOf(const ImagePtr& image) {
  Ink ink;
  for (int y = 0; y < image->pixelHeight(); ++y) {
    for (int x = 0; x < image->pixelWidth(); ++x) {
      Color c = image->pixelAt(x, y);
      if (c.a > 0.5 && c.r + c.g + c.b < 1.5) {
        ink.any = true;
        ink.minX = std::min(ink.minX, x / image->scale());
        ink.minY = std::min(ink.minY, y / image->scale());
        ink.maxX = std::max(ink.maxX, (x + 1) / image->scale());
        ink.maxY = std::max(ink.maxY, (y + 1) / image->scale());
      }
    }
  }
  return ink;
}

TEST(TextLayoutTest, DrawnCjkTextLandsInsideTheMeasuredRect) {
  for (double scale : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    TextLayout::Options options = withFont(Font::boldSystem(15));
    options.width = 120;
    TextLayout layout(kCjk, options);
    Size size = layout.size();
    const Point origin{12, 7};
    // Larger than the text on all sides: 12 + 120 leaves 28 points free on the right, so ink
    // running over the measured rectangle is seen instead of being cut off by the canvas.
    const Size canvas{160, std::ceil(size.height) + 20};
    ImageContext context(canvas, true, scale);
    // inkOf looks for dark pixels, so the background has to be white for the text to stand out.
    context.fillRect({{0, 0}, canvas}, Color::white());
    layout.draw(context.cairo(), origin);
    Ink ink = inkOf(context.image());
    ASSERT_TRUE(ink.any);
    EXPECT_GE(ink.minX, origin.x);
    EXPECT_GE(ink.minY, origin.y);
    EXPECT_LE(ink.maxX, origin.x + size.width + 0.5);
    EXPECT_LE(ink.maxY, origin.y + size.height);
    // And it fills the rect: the measure is not larger than what is drawn.
    EXPECT_GT(ink.maxX, origin.x + size.width - 3);
    EXPECT_GT(ink.maxY, origin.y + size.height - layout.lines().back().rect.height());
  }
}

TEST(TextLayoutTest, RunColoursAndAlphaAreDrawn) {
  AttributedString text("红红红蓝蓝蓝");
  text.setColor(0, 3, Color::red());
  text.setColor(3, 3, Color::blue());
  Font font = Font::boldSystem(20);
  TextLayout layout(text, withFont(font));
  // The boundary between the colours in points. The canvas has two pixels per point, hence the
  // division by 2.0 in the loop.
  double half = TextLayout::singleLineSize("红红红", font).width;
  ImageContext context({layout.size().width, layout.size().height}, false, 2);
  layout.draw(context.cairo(), {0, 0});
  ImagePtr out = context.image();
  int reds = 0, blues = 0, misplaced = 0;
  for (int y = 0; y < out->pixelHeight(); ++y) {
    for (int x = 0; x < out->pixelWidth(); ++x) {
      Color c = out->pixelAt(x, y);
      // Skips the empty background and the partly covered glyph edges, leaving solid pixels whose
      // colour is clear.
      if (c.a < 0.9) { continue; }
      bool left = x / 2.0 < half;
      // The conditional picks which counter to increment: red belongs left of the boundary and
      // blue right of it, and the opposite case counts as misplaced.
      if (c.r > 0.9 && c.b < 0.1) {
        (left ? reds : misplaced)++;
      } else if (c.b > 0.9 && c.r < 0.1) {
        (left ? misplaced : blues)++;
      }
    }
  }
  EXPECT_GT(reds, 50);
  EXPECT_GT(blues, 50);
  EXPECT_EQ(misplaced, 0);

  ImageContext faded({layout.size().width, layout.size().height}, false, 2);
  // The last argument scales the opacity of the whole text. Fully covered pixels then peak at 0.5,
  // so the maximum is checked, as edge pixels are fainter.
  layout.draw(faded.cairo(), {0, 0}, 0.5);
  double maxAlpha = 0;
  ImagePtr fadedOut = faded.image();
  for (int y = 0; y < fadedOut->pixelHeight(); ++y) {
    for (int x = 0; x < fadedOut->pixelWidth(); ++x) { maxAlpha = std::max(maxAlpha, fadedOut->pixelAt(x, y).a); }
  }
  EXPECT_NEAR(maxAlpha, 0.5, 0.01);
}

TEST(TextLayoutTest, FontNamesMapToStylesOfThePinnedFamily) {
  const struct {
    const char* name;
    Font::Weight weight;
    bool italic;
  } cases[] = {
      {"Helvetica-Bold", Font::Weight::bold, false},         {"HelveticaNeue", Font::Weight::regular, false},
      {"HelveticaNeue-Light", Font::Weight::light, false},   {"BanglaSangamMN", Font::Weight::regular, false},
      {"Arial-BoldItalicMT", Font::Weight::bold, true},      {"AppleColorEmoji", Font::Weight::regular, false},
      {"HelveticaNeue-Medium", Font::Weight::medium, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Font font = Font::named(c.name, 14);
    // The font remembers the name it was asked for although the glyphs come from one fixed family;
    // weight and slant are read from the name.
    EXPECT_EQ(font.name(), c.name);
    EXPECT_EQ(font.familyName(), Font::kFamily);
    EXPECT_EQ(font.weight(), c.weight);
    EXPECT_EQ(font.isItalic(), c.italic);
    EXPECT_EQ(font.pointSize(), 14);
  }
  EXPECT_TRUE(Font::boldSystem(12).isBold());
  // A size of zero falls back to 17 points.
  EXPECT_EQ(Font::system(0).pointSize(), 17);
  EXPECT_EQ(Font::system(12).withSize(20), Font::system(20));
}

TEST(TextLayoutTest, AttributedRunsSplitAndMerge) {
  AttributedString text("意向金：¥100", {.color = Color::gray()});
  // Setting a font changes that attribute alone, so the gray given to the whole string survives in
  // both runs. The text has 8 units, 4 for the label and 4 for the amount.
  text.setFont(0, 4, Font::system(11));
  text.setFont(4, 100, Font::system(12));
  ASSERT_EQ(text.runs().size(), 2u);
  EXPECT_EQ(text.runs()[0].length, 4u);
  EXPECT_EQ(text.runs()[1].location, 4u);
  EXPECT_EQ(text.runs()[1].attributes.color, Color::gray());
  // Once both parts have the same font and colour, they join into one run again.
  text.setFont(0, 100, Font::system(12));
  EXPECT_EQ(text.runs().size(), 1u);
  text.setColor(50, 5, Color::red());  // past the end: no change
  EXPECT_EQ(text.runs().size(), 1u);
  text.append("!", {.color = Color::red()});
  ASSERT_EQ(text.runs().size(), 2u);
  EXPECT_EQ(text.length(), 9u);
  EXPECT_EQ(text.attributesAt(8).color, Color::red());
  // Appended text keeps just the attributes passed with it and does not inherit the font of the
  // run before.
  EXPECT_FALSE(text.attributesAt(8).font.has_value());
}

TEST(TextLayoutTest, CaretIndexInALineFollowsTheNearerCharacterEdgeAndUnderlinesDoNotMoveText) {
  TextLayout::Options options;
  options.font = Font::system(14);
  AttributedString text("ab北京");
  TextLayout plain(text, options);
  // Covers all four units, so any effect of underlining on the measured size would show.
  text.addAttributes(0, 4, {.underline = true});
  TextLayout underlined(text, options);
  EXPECT_EQ(underlined.size(), plain.size());
  const double a = TextLayout::singleLineSize("a", options.font).width;
  const double ab = TextLayout::singleLineSize("ab", options.font).width;
  const double bei = TextLayout::singleLineSize("ab北", options.font).width;
  EXPECT_EQ(plain.caretIndexInLine(0, a * 0.25), 0u);
  EXPECT_EQ(plain.caretIndexInLine(0, a * 0.75), 1u);  // the right half of "a"
  // Three quarters into 北, which is character 2, the nearer edge is its right one, giving caret
  // position 3.
  EXPECT_EQ(plain.caretIndexInLine(0, ab + (bei - ab) * 0.75), 3u);
  // Past the end of the line the caret rests after the last character.
  EXPECT_EQ(plain.caretIndexInLine(0, 1000), 4u);
  EXPECT_EQ(plain.caretIndexInLine(3, 1), 4u);  // no such line: the length
}

}  // namespace
}  // namespace ui
