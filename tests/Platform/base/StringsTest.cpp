/*
 * Checks the text helpers, which take and return UTF-8 but count in different units: UTF-16 units
 * for lengths and cuts, whole visible characters for prefixes, and bytes for offsets. Trimming,
 * replacing, comparing, formatting and validation are covered by small tables of input and
 * expected output. Tests on the StringsTest fixture run with a fixed locale and time zone, since
 * sorting Chinese text depends on the locale.
 */
#include "Platform/base/Strings.hpp"

#include "Platform/base/Environment.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace base {
namespace {

class StringsTest : public testing::Test {
 protected:
  void SetUp() override {
    Environment::setLocale("zh_CN");
    Environment::setTimeZone("Asia/Shanghai");
  }
  // The settings are made through static calls, so they are reset here to keep them from reaching
  // later tests.
  void TearDown() override { Environment::resetForTesting(); }
};

TEST_F(StringsTest, CountsUtf16UnitsWithSurrogatePairsAsTwo) {
  struct Case {
    const char* text;
    size_t units;
  };
  // A character beyond U+FFFF takes two units, so "a😀b" counts 1 + 2 + 1 = 4.
  for (Case c : {Case{"", 0}, Case{"abc", 3}, Case{"北京", 2}, Case{"😀", 2}, Case{"a😀b", 4},
                 Case{"\xff", 1} /* invalid UTF-8: one U+FFFD */}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf16Length(c.text), c.units);
  }
}

TEST_F(StringsTest, MapsUtf16IndexToByteOffset) {
  std::string text = "a😀b";  // bytes: a(1) 😀(4) b(1)
  EXPECT_EQ(utf16Offset(text, 0), 0u);
  // Units 1 and 2 are the two halves of the emoji, and both map to byte 1. Unit 3 is the b at byte
  // 1 + 4 = 5, and index 4 or beyond gives the end, 6.
  EXPECT_EQ(utf16Offset(text, 1), 1u);
  EXPECT_EQ(utf16Offset(text, 2), 1u);  // inside the pair: its start
  EXPECT_EQ(utf16Offset(text, 3), 5u);
  EXPECT_EQ(utf16Offset(text, 4), 6u);
  EXPECT_EQ(utf16Offset(text, 99), 6u);
}

TEST_F(StringsTest, ReadsUtf16Units) {
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D, and its lower ten,
  // 0x200, give 0xDE00.
  EXPECT_EQ(utf16UnitAt("😀", 0), char16_t{0xD83D});
  EXPECT_EQ(utf16UnitAt("😀", 1), char16_t{0xDE00});
  EXPECT_EQ(utf16UnitAt("a北", 1), char16_t{0x5317});
  // An index past the end yields 0 instead of failing.
  EXPECT_EQ(utf16UnitAt("a", 1), char16_t{0});
}

TEST_F(StringsTest, CutsUtf16RangesAndClampsThem) {
  // Six units in all: one for a, two for the emoji and one for each of the rest. The arguments are
  // a start and a length. A length that is too long is cut to the end, and a start beyond 6 gives
  // an empty string.
  std::string text = "a😀b北京";
  EXPECT_EQ(utf16Substring(text, 0, 1), "a");
  EXPECT_EQ(utf16Substring(text, 1, 2), "😀");
  EXPECT_EQ(utf16Substring(text, 1, 1), "\uFFFD");  // half a pair
  EXPECT_EQ(utf16Substring(text, 3), "b北京");
  EXPECT_EQ(utf16Substring(text, 4, 100), "北京");
  EXPECT_EQ(utf16Substring(text, 0, 0), "");
  EXPECT_EQ(utf16Substring(text, 10, 1), "");
  EXPECT_EQ(utf16Substring("13812345678", 0, 3) + "****" + utf16Substring("13812345678", 7), "138****5678");
}

TEST_F(StringsTest, APrefixOfCharactersNeverSplitsOne) {
  struct Case {
    const char* text;
    size_t maxCharacters;
    size_t bytes;
  };
  // The expected value is a byte count. Two Chinese characters take 2 * 3 = 6 bytes, and the
  // family emoji takes 4 + 3 + 4 + 3 + 4 = 18 with its two joiners. The literal with the invalid
  // byte is split because b is a hex digit and would otherwise become part of the escape.
  const Case cases[] = {
      {"abc", 2, 2},
      {"abc", 3, 3},
      {"abc", 9, 3},
      {"abc", 0, 0},
      {"", 4, 0},
      {"北京欢迎你", 2, 6},
      {"e\u0301x", 1, 3},                                      // a letter and its mark
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467x", 1, 18},  // one family emoji
      {"\U0001F1E8\U0001F1F3\U0001F1FA\U0001F1F8", 1, 8},      // a flag, then another
      {"\r\nx", 1, 2},
      {"a\xFF"
       "b",
       2, 2},  // an invalid byte counts one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.maxCharacters));
    EXPECT_EQ(characterPrefixLength(c.text, c.maxCharacters), c.bytes);
  }
}

TEST_F(StringsTest, TrimsWhitespaceAndNewlines) {
  EXPECT_EQ(trimWhitespaceAndNewlines(" \t\n北京 \r\n"), "北京");
  // The wide ideographic space U+3000 counts as whitespace too.
  EXPECT_EQ(trimWhitespaceAndNewlines("\u3000上海\u3000"), "上海");
  EXPECT_EQ(trimWhitespaceAndNewlines("a b"), "a b");
  EXPECT_EQ(trimWhitespaceAndNewlines(" \n\t "), "");
  EXPECT_EQ(trimWhitespaceAndNewlines(""), "");
}

TEST_F(StringsTest, TrimsSpacesAndTabsButNotLineBreaks) {
  // The line break stops the trimming from the right: the space after it goes, the break itself
  // stays.
  EXPECT_EQ(trimWhitespace(" \tab\n "), "ab\n");
  EXPECT_EQ(trimWhitespace("\u3000x\t"), "x");
  EXPECT_EQ(trimWhitespace(" \t "), "");
  EXPECT_EQ(trimWhitespace("\n"), "\n");
}

TEST_F(StringsTest, ReplacesEveryOccurrenceLiterally) {
  EXPECT_EQ(replaceAll("ZHANGCHENGZHANG", "ZHANG", "CHANG"), "CHANGCHENGCHANG");
  // Matches are taken from the left without overlapping, so the first two letters become "b" and
  // the third is left over.
  EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replaceAll("a.b", ".", "\\."), "a\\.b");
  EXPECT_EQ(replaceAll("a", "a", "aa"), "aa");  // no rescan of what was put in
  // An empty search text matches nowhere and leaves the string as it was.
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
}

TEST_F(StringsTest, MapsCase) {
  EXPECT_EQ(upperCase("abc ü 北京"), "ABC Ü 北京");
  EXPECT_EQ(lowerCase("ABC"), "abc");
}

TEST_F(StringsTest, ComparesIgnoringCaseInTheLocale) {
  EXPECT_EQ(localizedCaseInsensitiveCompare("beijing", "BEIJING"), 0);
  // The result is exactly -1, 0 or 1, not just a number of the right sign.
  EXPECT_EQ(localizedCaseInsensitiveCompare("anhui", "Beijing"), -1);
  EXPECT_EQ(localizedCaseInsensitiveCompare("Shanghai", "beijing"), 1);
  EXPECT_EQ(localizedCaseInsensitiveCompare("北京", "上海"), -1);  // bei before shang in zh_CN
  EXPECT_EQ(localizedCaseInsensitiveCompare("", "a"), -1);
  // A locale passed as the third argument is used for this one comparison.
  EXPECT_EQ(localizedCaseInsensitiveCompare("a", "A", "en_US"), 0);
}

// Arguments are held as Values instead of C varargs, so a case can give too few, too many or ones
// of another type than the format asks for.
struct FormatCase {
  const char* format;
  std::vector<Value> args;
  const char* expected;
};

class StringWithFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(StringWithFormatTest, FormatsAsTheOriginal) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(stringWithFormat(c.format, c.args), c.expected) << c.format;
}

// Arguments are converted to what the format asks for, so the text "35%" under %d gives 35. A
// missing one prints as "(null)" for %@ and %s, and as zero for numbers. Surplus arguments are
// ignored, while an unknown conversion such as %y and a lone % at the end are copied as they
// stand. In "%*d" the first argument is the width, so 4 and 7 give "   7".
INSTANTIATE_TEST_SUITE_P(
    Formats, StringWithFormatTest,
    testing::Values(FormatCase{"%@", {500}, "500"}, FormatCase{"%@", {4.5}, "4.5"},
                    FormatCase{"%@", {Value::null()}, "<null>"}, FormatCase{"%@", {}, "(null)"},
                    FormatCase{"合计：%@", {"¥12"}, "合计：¥12"},
                    FormatCase{"%@&userid=%@&tokenid=%@", {"u", 7, "t"}, "u&userid=7&tokenid=t"},
                    FormatCase{"%d", {"35%"}, "35"}, FormatCase{"%i", {"-899"}, "-899"},
                    FormatCase{"%d", {(1LL << 32) + 1}, "1"},  // 32 bits without a length modifier, as in C
                    FormatCase{"%ld", {1LL << 40}, "1099511627776"}, FormatCase{"%lld", {-899}, "-899"},
                    FormatCase{"%u", {-1}, "4294967295"}, FormatCase{"%02d:%02d", {5, 7}, "05:07"},
                    FormatCase{"%04ld-%02ld-%02ld", {2024, 6, 1}, "2024-06-01"}, FormatCase{"%02X", {255}, "FF"},
                    FormatCase{"%.2f", {3.14159}, "3.14"}, FormatCase{"%.2fM", {"1.5"}, "1.50M"},
                    FormatCase{"%.1f", {2.26}, "2.3"}, FormatCase{"%f", {1}, "1.000000"},
                    FormatCase{"%lf", {0.5}, "0.500000"}, FormatCase{"合计：¥%.2f", {12.5}, "合计：¥12.50"},
                    FormatCase{"%s", {"abc"}, "abc"}, FormatCase{"%s", {}, "(null)"}, FormatCase{"100%%", {}, "100%"},
                    FormatCase{"%d%%", {35}, "35%"}, FormatCase{"%5d|%-5d|", {42, 42}, "   42|42   |"},
                    FormatCase{"%*d", {4, 7}, "   7"}, FormatCase{"%2$@ %1$@", {"a", "b"}, "b a"},
                    FormatCase{"%@ %d %f", {}, "(null) 0 0.000000"}, FormatCase{"50%", {}, "50%"},
                    FormatCase{"%y", {1}, "%y"}, FormatCase{"no arguments", {1, 2}, "no arguments"},
                    FormatCase{"%c", {65}, "A"}));

TEST_F(StringsTest, FormatsFromAnInitializerList) {
  EXPECT_EQ(stringWithFormat("%@人赞过", {12}), "12人赞过");
  EXPECT_EQ(stringWithFormat("密码长度至少为%d位。", {6}), "密码长度至少为6位。");
}

// Needs no locale, so it does without the fixture. Validity goes beyond the bit pattern of the
// bytes: overlong forms, surrogates and values above the Unicode range are refused as well.
TEST(Utf8Test, StrictCheck) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  for (const Case& c : {Case{"", true}, Case{"abc", true}, Case{"北京😀", true}, Case{"\xC3", false},  // cut off
                        Case{"\xC0\xAF", false},                                                      // overlong "/"
                        Case{"\xED\xA0\x80", false},                                                  // a surrogate
                        Case{"\xF4\x90\x80\x80", false},                                              // above U+10FFFF
                        Case{"a\x80"
                             "b",
                             false}}) {  // a stray continuation byte
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
  }
}

}  // namespace
}  // namespace base
