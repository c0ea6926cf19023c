/*
 * Checks date formatting, date parsing, calendar arithmetic, and number and byte count texts
 * against fixed expected values. The fixture pins locale and time zone in the shared Environment,
 * because formatters and calendars made without arguments take theirs from it. Dates are plain
 * doubles counting seconds since 1970 in UTC, so the tests compare them directly and add seconds
 * to them. Most tests reuse a handful of known instants.
 */
#include "Platform/base/Dates.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

namespace base {
namespace {

// Instants in Asia/Shanghai (UTC+8), computed independently of ICU.
constexpr double kSaturdayNoon = 1717216496;    // 2024-06-01 12:34:56, a Saturday
// Still 16:00 on June 1st in UTC, which makes it useful for telling the two zones apart.
constexpr double kSundayMidnight = 1717257600;  // 2024-06-02 00:00:00
constexpr double kNewYear2025 = 1735660800;     // 2025-01-01 00:00:00
constexpr double kLeapDay2024 = 1709136000;     // 2024-02-29 00:00:00
constexpr double kJan2nd2024 = 1704124800;      // 2024-01-02 00:00:00

class DatesTest : public testing::Test {
 protected:
  void SetUp() override {
    Environment::setLocale("zh_CN");
    Environment::setTimeZone("Asia/Shanghai");
  }
  // The settings are shared by the process, so they are reset even when a test has changed the
  // locale itself.
  void TearDown() override { Environment::resetForTesting(); }
};

TEST_F(DatesTest, FormatsPatternsInZhCn) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  for (Case c :
       {Case{"yyyy-MM-dd HH:mm:ss", "2024-06-01 12:34:56"}, Case{"MM月dd日", "06月01日"}, Case{"EEEE", "星期六"},
        Case{"ah:mm", "下午12:34"}, Case{"EEEE ah:mm", "星期六 下午12:34"}, Case{"M月yyyy年", "6月2024年"},
        Case{"y年MM月 ", "2024年06月 "}, Case{"mm-dd", "34-01"} /* minutes, as the original's typo */}) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(DateFormatter(c.pattern).stringFromDate(kSaturdayNoon), c.expected);
  }
}

TEST_F(DatesTest, PrintsFractionsOfASecond) {
  // One S prints tenths of a second. The half is exact in binary, so rounding cannot disturb the
  // digit.
  EXPECT_EQ(DateFormatter("yyyy:MM:dd HH:mm:ss.S").stringFromDate(kSaturdayNoon + 0.5), "2024:06:01 12:34:56.5");
}

TEST_F(DatesTest, FollowsTimeZoneAndLocale) {
  DateFormatter f("HH:mm EEEE");
  // Affects this formatter alone: 12:34 in Shanghai is eight hours ahead of GMT, hence 04:34.
  f.setTimeZone("GMT");
  EXPECT_EQ(f.stringFromDate(kSaturdayNoon), "04:34 星期六");
  f.setLocale("en_US");
  EXPECT_EQ(f.stringFromDate(kSaturdayNoon), "04:34 Saturday");
  EXPECT_EQ(DateFormatter("HH:mm").stringFromDate(kSaturdayNoon), "12:34");  // others keep the environment's
}

TEST_F(DatesTest, TakesTheLocalesPatternForAStyle) {
  DateFormatter f;
  EXPECT_EQ(f.stringFromDate(kSaturdayNoon), "");  // no pattern yet
  f.setTimeStyle(DateFormatter::Style::Short);
  EXPECT_EQ(f.dateFormat(), "HH:mm");
  EXPECT_EQ(f.stringFromDate(kSaturdayNoon), "12:34");
  // An explicit pattern replaces the one that the style had chosen.
  f.setDateFormat("yyyy");
  EXPECT_EQ(f.stringFromDate(kSaturdayNoon), "2024");
}

TEST_F(DatesTest, CopiesAreIndependent) {
  DateFormatter a("yyyy");
  DateFormatter b = a;
  b.setDateFormat("MM");
  EXPECT_EQ(a.stringFromDate(kSaturdayNoon), "2024");
  EXPECT_EQ(b.stringFromDate(kSaturdayNoon), "06");
}

TEST_F(DatesTest, ParsesTheWholeTextOrNothing) {
  DateFormatter f("yyyy-MM-dd HH:mm:ss");
  EXPECT_EQ(f.dateFromString("2024-06-01 12:34:56"), kSaturdayNoon);
  // Leftover text, missing fields and impossible days all give no value. February 30th is refused
  // here, although Calendar carries overflowing components.
  for (const char* bad : {"2024/06/01 12:34:56", "2024-06-01 12:34:56x", "2024-06-01", "", "abc",
                          "2024-02-30 00:00:00" /* not lenient */}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(f.dateFromString(bad).has_value());
  }
  // Without a pattern there is nothing to parse by, so the result is empty and not some default
  // date.
  EXPECT_FALSE(DateFormatter().dateFromString("2024").has_value());
}

TEST_F(DatesTest, ParsesMissingFieldsAsThoseOf2000) {
  // 08:30 in Shanghai is 00:30 UTC, 1800 seconds after 2000 began there.
  EXPECT_EQ(DateFormatter("HH:mm").dateFromString("08:30"), 946686600);  // 2000-01-01 08:30 +08:00
}

TEST_F(DatesTest, ReadsTwoDigitFractionsAsHundredths) {
  // The relative-time helper parses with "...HH:mm:SS": the last field is hundredths.
  auto date = DateFormatter("yyyy-MM-dd HH:mm:SS").dateFromString("2024-06-01 12:34:56");
  ASSERT_TRUE(date.has_value());
  // The pattern has no seconds field, so the whole 56 seconds drop out and the last field adds
  // 0.56. The tolerance is needed because 0.56 has no exact binary form.
  EXPECT_NEAR(*date, kSaturdayNoon - 56 + 0.56, 1e-6);
}

TEST_F(DatesTest, FormatsTheMockWallClock) {
  test::TaskEnvironment env;
  env.setWallNow(kSaturdayNoon);
  EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(Clock::current().wallNow()), "2024-06-01 12:34:56");
}

TEST_F(DatesTest, SplitsADateIntoComponents) {
  Calendar calendar;
  // The fraction is cut off, not rounded: 56.9 seconds still give second 56.
  DateComponents c = calendar.components(kSaturdayNoon + 0.9);
  EXPECT_EQ(c.year, 2024);
  EXPECT_EQ(c.month, 6);
  EXPECT_EQ(c.day, 1);
  EXPECT_EQ(c.hour, 12);
  EXPECT_EQ(c.minute, 34);
  EXPECT_EQ(c.second, 56);
  // Weekdays run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(c.weekday, 7);  // Saturday
  EXPECT_EQ(calendar.components(kSundayMidnight).weekday, 1);
  EXPECT_EQ(Calendar("GMT", "zh_CN").components(kSundayMidnight).day, 1);  // still June 1st in GMT
}

TEST_F(DatesTest, CarriesOverflowingComponents) {
  Calendar calendar;
  // Fields left out of the later calls count as zero hours, minutes and seconds, which is why
  // those results fall on midnight.
  EXPECT_EQ(calendar.dateFromComponents({.year = 2024, .month = 6, .day = 1, .hour = 12, .minute = 34, .second = 56}),
            kSaturdayNoon);
  // Month 13 becomes January of the next year.
  EXPECT_EQ(calendar.dateFromComponents({.year = 2024, .month = 13, .day = 1}), kNewYear2025);
  // Day 0 is the day before the 1st, here the last day of a leap February.
  EXPECT_EQ(calendar.dateFromComponents({.year = 2024, .month = 3, .day = 0}), kLeapDay2024);
  // Hour 24 moves on to midnight of the next day.
  EXPECT_EQ(calendar.dateFromComponents({.year = 2024, .month = 1, .day = 1, .hour = 24}), kJan2nd2024);
}

TEST_F(DatesTest, AddsMonthsClampingToTheMonthsEnd) {
  Calendar calendar;
  // February has no 31st, so the day is cut to 29 and the time of day is kept. Carrying the
  // surplus, as dateFromComponents does, would land in March.
  EXPECT_EQ(calendar.dateByAddingMonths(1706663700, 1), 1709169300);   // 2024-01-31 09:15 -> 02-29 09:15
  EXPECT_EQ(calendar.dateByAddingMonths(1675127700, 1), 1677546900);   // 2023-01-31 -> 02-28
  EXPECT_EQ(calendar.dateByAddingMonths(1711847700, -1), 1709169300);  // 2024-03-31 -> 02-29
  EXPECT_EQ(calendar.dateByAddingMonths(kSaturdayNoon, 0), kSaturdayNoon);
  // Adding exactly 86400 seconds holds because Shanghai has no clock change on these days.
  EXPECT_EQ(calendar.dateByAddingDays(kSaturdayNoon, 1), kSaturdayNoon + 86400);
}

TEST_F(DatesTest, CountsDaysInAMonth) {
  Calendar calendar;
  EXPECT_EQ(calendar.daysInMonth(2024, 2), 29);
  EXPECT_EQ(calendar.daysInMonth(2023, 2), 28);
  // 1900 divides by 100 but not by 400, so it is no leap year.
  EXPECT_EQ(calendar.daysInMonth(1900, 2), 28);
  EXPECT_EQ(calendar.daysInMonth(2024, 4), 30);
  // Months outside 1 to 12 carry into the neighbouring year.
  EXPECT_EQ(calendar.daysInMonth(2024, 13), 31);  // January 2025
  EXPECT_EQ(calendar.daysInMonth(2024, 0), 31);   // December 2023
}

TEST_F(DatesTest, KnowsTheOffsetFromGmt) {
  EXPECT_EQ(Calendar().secondsFromGmt(kSaturdayNoon), 8 * 3600);
  EXPECT_EQ(Calendar("GMT", "zh_CN").secondsFromGmt(kSaturdayNoon), 0);
  // The offset depends on the instant as well as the zone: New York is at -4 hours in June and -5
  // in January.
  EXPECT_EQ(Calendar("America/New_York", "en_US").secondsFromGmt(kSaturdayNoon), -4 * 3600);  // summer time
  EXPECT_EQ(Calendar("America/New_York", "en_US").secondsFromGmt(kNewYear2025), -5 * 3600);
}

TEST_F(DatesTest, KnowsTheLocalesHourCycle) {
  // With no argument the environment's locale decides, here zh_CN from SetUp.
  EXPECT_FALSE(uses12HourClock());
  EXPECT_FALSE(uses12HourClock("zh_CN"));
  EXPECT_FALSE(uses12HourClock("en_GB"));
  EXPECT_TRUE(uses12HourClock("en_US"));
}

TEST_F(DatesTest, FormatsAndParsesNumbers) {
  EXPECT_EQ(stringFromNumber(1234.5, NumberStyle::Decimal), "1,234.5");
  // At most three decimals are written, so .5678 is rounded to .568.
  EXPECT_EQ(stringFromNumber(1234.5678, NumberStyle::Decimal), "1,234.568");
  // A tie goes to the even neighbour: 1234.5 falls to 1234, while 1235.5 rises to 1236.
  EXPECT_EQ(stringFromNumber(1234.5, NumberStyle::None), "1234");  // half-even
  EXPECT_EQ(stringFromNumber(1235.5, NumberStyle::None), "1236");
  EXPECT_EQ(stringFromNumber(-3, NumberStyle::None), "-3");
  EXPECT_EQ(numberFromString("1,234.5", NumberStyle::Decimal), 1234.5);
  // Style None reads a fraction even though it writes none.
  EXPECT_EQ(numberFromString("12.5", NumberStyle::None), 12.5);
  EXPECT_EQ(numberFromString("-899", NumberStyle::None), -899);
  // Parsing must use up the whole text; this style also refuses grouping commas and leading
  // blanks.
  for (const char* bad : {"1,234", "12abc", "abc", "", " 12"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(numberFromString(bad, NumberStyle::None).has_value());
  }
}

TEST_F(DatesTest, WritesByteCountsInFileStyle) {
  struct Case {
    long long bytes;
    const char* expected;
  };
  // Units step by 1000, and rounding comes before the choice of unit: 999499 gives 999 KB, but
  // 999500 would round to 1000 KB and so becomes 1 MB. Larger units show decimals, without
  // trailing zeros.
  for (Case c : {Case{0, "零 KB"}, Case{1, "1 字节"}, Case{999, "999 字节"}, Case{1000, "1 KB"}, Case{1499, "1 KB"},
                 Case{1500, "2 KB"}, Case{999499, "999 KB"}, Case{999500, "1 MB"}, Case{1500000, "1.5 MB"},
                 Case{2000000, "2 MB"}, Case{1234567890, "1.23 GB"}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(byteCountText(c.bytes), c.expected);
  }
  // The new locale takes effect on the next call; TearDown puts the default back.
  Environment::setLocale("en_US");
  EXPECT_EQ(byteCountText(0), "Zero KB");
  EXPECT_EQ(byteCountText(1), "1 byte");
  EXPECT_EQ(byteCountText(2), "2 bytes");
}

}  // namespace
}  // namespace base
