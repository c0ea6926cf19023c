#include "Platform/base/Regex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

struct RegexCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class RegexFullMatchTest : public testing::TestWithParam<RegexCase> {};

TEST_P(RegexFullMatchTest, MatchesTheWholeText) {
  const RegexCase& c = GetParam();
  EXPECT_EQ(regexFullMatch(c.pattern, c.text), c.matches) << c.pattern << " on " << c.text;
}

constexpr const char* kMobile = "^(1)\\d{10}$";
constexpr const char* kEmail = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";
constexpr const char* kChinese = "(^[一-龥]+$)";
constexpr const char* kMoney2 = "^(\\d+)+(\\.\\d{0,2})?$";
constexpr const char* kPersonCard = "^(\\d{6})(\\d{4})(\\d{2})(\\d{2})(\\d{3})([0-9]|X|x)$";

INSTANTIATE_TEST_SUITE_P(
    Validators, RegexFullMatchTest,
    testing::Values(RegexCase{kMobile, "13812345678", true}, RegexCase{kMobile, "23812345678", false},
                    RegexCase{kMobile, "1381234567", false}, RegexCase{kMobile, "138123456789", false},
                    RegexCase{kEmail, "a.b@example.com", true}, RegexCase{kEmail, "a@b.cn", true},
                    RegexCase{kEmail, "a@b.c", false}, RegexCase{kEmail, "a@b.abcde", false},
                    RegexCase{kEmail, "example.com", false},
                    // a pattern that matches only a prefix of the text is no match
                    RegexCase{"\\d+", "123abc", false}, RegexCase{"abc", "abcd", false}, RegexCase{"\\d+", "123", true},
                    RegexCase{"^\\d{1,}$", "", false}, RegexCase{kChinese, "北京", true},
                    RegexCase{kChinese, "北京1", false}, RegexCase{kChinese, "", false},
                    RegexCase{kChinese, " ", false}, RegexCase{kMoney2, "12.34", true}, RegexCase{kMoney2, "12.", true},
                    RegexCase{kMoney2, "12.345", false}, RegexCase{kPersonCard, "11010519491231002X", true},
                    RegexCase{kPersonCard, "11010519491231002Y", false},
                    RegexCase{"^.$", "😀", true},  // one character, two UTF-16 units
                    RegexCase{"([a-z", "a", false}, RegexCase{"*", "", false}));

TEST(RegexTest, AnswersTheSameFromTheCache) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(regexFullMatch(kMobile, "13800000000"));
    EXPECT_FALSE(regexFullMatch("([", "x"));
  }
}

// The bound counts the engine's work, not time: a nested "(\d+)+" on a long failing run of
// digits runs out of it, the flat "\d+" finishes well within; the limit ends with its scope.
TEST(RegexTest, AWorkLimitStopsABacktrackingMatchAndSaysSo) {
  const std::string text = std::string(40, '1') + "x";
  {
    ScopedRegexWorkLimit limit(10);
    EXPECT_FALSE(regexFullMatch(kMoney2, text));
    EXPECT_TRUE(limit.exceeded());
  }
  {
    ScopedRegexWorkLimit limit(10);
    EXPECT_FALSE(regexFullMatch("^\\d+(\\.\\d{0,2})?$", text));
    EXPECT_TRUE(regexFullMatch("^\\d+(\\.\\d{0,2})?$", "12.34"));
    EXPECT_FALSE(limit.exceeded());
  }
  EXPECT_EQ(ScopedRegexWorkLimit::current(), nullptr);
}

}  // namespace
}  // namespace base
