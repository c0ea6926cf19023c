/*
 * Checks date parsing, relative labels, durations and small clock texts against a wall clock that
 * each test sets where the result depends on now. Texts go in, an optional date or label comes
 * out, and a text that does not fit its pattern gives an empty optional or a neutral string.
 * Several functions look alike but measure differently, by elapsed days, by calendar date or by
 * single clock fields, and the tables choose times where those answers disagree.
 */
#include "AppCore/Dates.hpp"

#include "AppCore/NormalToolKit.hpp"
#include "Platform/crypto/Md5.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using DatesTest = AppCoreTest;

TEST_F(DatesTest, ParsesInTheLocalTimeZone) {
  EXPECT_EQ(dates::strFormatToDate("yyyy-MM-dd HH:mm:ss", "2024-06-01 12:00:00"), kJune1st2024Noon);
  // The whole text must fit the pattern; a trailing time is not ignored. The reverse holds below,
  // where a date without its time is refused.
  EXPECT_EQ(dates::strFormatToDate("yyyy-MM-dd", "2024-06-01 12:00:00"), std::nullopt);
  EXPECT_EQ(dates::strFormatToYMD("2024-06-01 23:59:59"), "2024-06-01");
  EXPECT_EQ(dates::strFormatToYMD("2024-06-01"), std::nullopt);
  // Repeats the first call after other patterns were used, so a pattern left over from them would
  // show up.
  EXPECT_EQ(dates::strFormatToDate("yyyy-MM-dd HH:mm:ss", "2024-06-01 12:00:00"), kJune1st2024Noon);
}

TEST_F(DatesTest, RelativeDayLabels) {
  env_.setWallNow(kJune1st2024Noon);  // Saturday 12:00
  struct Case {
    const char* time;
    const char* expected;
  };
  // Both the date and the elapsed time matter. 31 May 12:30 is only 23.5 h ago but on another
  // date, so it is 昨天. 30 May 12:30 is 47.5 h ago, one whole day, and is 昨天 too. 29 May 13:00 is
  // 71 h ago, two whole days, and becomes 前天. A later hour of today keeps 今天, but tomorrow gets a
  // plain date.
  for (Case c : {Case{"2024-06-01 11:59:00", "今天 11:59"}, Case{"2024-06-01 00:00:00", "今天 00:00"},
                 Case{"2024-05-31 23:59:00", "昨天 23:59"}, Case{"2024-05-31 12:30:00", "昨天 12:30"},
                 Case{"2024-05-31 12:00:00", "昨天 12:00"} /* exactly one day */,
                 Case{"2024-05-30 12:30:00", "昨天 12:30"} /* whole days elapsed, not dates */,
                 Case{"2024-05-29 13:00:00", "前天 13:00"}, Case{"2024-05-20 08:05:00", "05-20 08:05"},
                 Case{"2024-06-01 18:00:00", "今天 18:00"}, Case{"2024-06-02 09:00:00", "06-02 09:00"}}) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(dates::dateStrFormatToCommonStr(c.time), c.expected);
  }
  // Shortly after midnight, an hour of yesterday is yesterday.
  env_.setWallNow(kJune1st2024Noon - 12 * 3600 + 59 * 60);  // 00:59
  // 23 h 59 min ago, so no whole day has passed; the change of date alone makes it yesterday.
  EXPECT_EQ(dates::dateStrFormatToCommonStr("2024-05-31 01:00:00"), "昨天 01:00");
  EXPECT_EQ(dates::dateStrFormatToCommonStr("2024-05-31 23:59:00"), "昨天 23:59");
  EXPECT_EQ(dates::dateStrFormatToCommonStr("2024-06-01 00:30:00"), "今天 00:30");
  EXPECT_EQ(dates::dateFormatToCommonStr(kJune1st2024Noon - 12 * 3600 + 30 * 60), "今天 00:30");
  EXPECT_EQ(dates::dateStrFormatToCommonStr("31/05/2024"), std::nullopt);
}

TEST_F(DatesTest, DayCountsAndClockShifts) {
  // The first date minus the second, in days cut toward zero: 2.9 gives 2, and -1.5 gives -1 where
  // rounding down would give -2.
  EXPECT_EQ(dates::getLeftFromFirstDate(kJune1st2024Noon, kJune1st2024Noon - 2.9 * 86400), 2);
  EXPECT_EQ(dates::getLeftFromFirstDate(kJune1st2024Noon - 1.5 * 86400, kJune1st2024Noon), -1);
  env_.setWallNow(kJune1st2024Noon);
  EXPECT_EQ(dates::getDaysFromCurrentYear(), 366);
  // 365 days on is 1 June 2025, in a year without a leap day.
  env_.setWallNow(kJune1st2024Noon + 365 * 86400);
  EXPECT_EQ(dates::getDaysFromCurrentYear(), 365);

  env_.setWallNow(kJune1st2024Noon + 0.5);
  // The result is moved ahead by the zone's 8 hours, 28,800 s, so it is no longer the true
  // instant. Formatting it in local time would add the offset a second time; the text below comes
  // from the unmoved clock and reads 12:00, not 20:00.
  EXPECT_EQ(dates::getCurrentDate(), kJune1st2024Noon + 0.5 + 8 * 3600);
  EXPECT_EQ(dates::convertDateToLocalTime(kJune1st2024Noon), kJune1st2024Noon + 8 * 3600);
  EXPECT_EQ(dates::getCurrentDateToStr(), "2024:06:01 12:00:00.5");
  EXPECT_EQ(dates::dateFormatToString(kJune1st2024Noon, std::nullopt), "12:00");  // short time style
  EXPECT_EQ(dates::dateFormatToString(kJune1st2024Noon, "MM月dd日"), "06月01日");
}

TEST_F(DatesTest, ToolKitClockTexts) {
  env_.setWallNow(kJune1st2024Noon + 5 * 60 + 7);              // 12:05:07
  EXPECT_EQ(dates::FormatTimer(0, 0), "2024:06:01 12:05:07");  // the date argument is not read
  // The first argument selects the layout: 0 to 2 each have one, and 3 gives an empty text.
  EXPECT_EQ(dates::FormatTimer(1, 0), "2024:06:01");
  EXPECT_EQ(dates::FormatTimer(2, 0), "2024-06-01");
  EXPECT_EQ(dates::FormatTimer(3, 0), "");
  // The input is the current day in the layout of FormatTimer(1), so the token changes with the
  // date and the clock has to be set beforehand.
  EXPECT_EQ(NormalToolKit::getCurptoken(), crypto::md5Hex("2024:06:01.quartz"));
  // Adds minutes to now: 12:05:07 plus 70 minutes is 13:15:07, shown without seconds. A negative
  // count goes back.
  EXPECT_EQ(dates::CalucateTime(70), "13:15");
  EXPECT_EQ(dates::CalucateTime(-5), "12:00");
  EXPECT_EQ(NormalToolKit::CaluteBMI("70/1.75"), "");
}

TEST_F(DatesTest, DurationTexts) {
  struct Case {
    const char* to;
    const char* interval;
    const char* minutes;
  };
  // The interval text drops a part that is zero and is empty below one minute or when the end
  // comes first. The minute count cuts seconds, so 59 s is 0, but it keeps the sign, as in -60. An
  // unreadable time also gives 0, so that result alone does not prove the two times are close.
  for (Case c : {Case{"2024-06-01 14:05:00", "2时5分钟", "125"}, Case{"2024-06-01 12:45:00", "45分钟", "45"},
                 Case{"2024-06-01 14:00:30", "2时", "120"}, Case{"2024-06-01 12:00:59", "", "0"},
                 Case{"2024-06-01 11:00:00", "", "-60"}, Case{"later", "", "0"}}) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(dates::dateIntervalFromDateStr("2024-06-01 12:00:00", c.to), c.interval);
    EXPECT_EQ(dates::datesStrToMinute("2024-06-01 12:00:00", c.to), c.minutes);
  }
}

using DatesPatternsTest = AppCoreTest;

constexpr double kMarch5th = 1709618820;  // 2024-03-05 14:07:00 Asia/Shanghai

TEST_F(DatesPatternsTest, DateTextsUseTheirPatterns) {
  // A plain function pointer lets one loop run every formatter on the same instant.
  struct Case {
    std::string (*format)(double);
    const char* expected;
  };
  for (Case c : {Case{dates::yyyyFromDate, "2024"}, Case{dates::mmFromDate, "03"},
                 Case{dates::yyyyMMddFromDate, "2024-03-05"}, Case{dates::yyyyMMFromDate, "2024-03"},
                 Case{dates::MMddFromDate, "07-05"} /* minute, day */, Case{dates::ymdDate, "2024年03月05日"},
                 Case{dates::hhmmDate, "14:07:00"}, Case{dates::ymdHHmmDate, "2024年03月05日 14:07:00"}}) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.format(kMarch5th), c.expected);
  }
}

TEST_F(DatesPatternsTest, ParsesOnlyTextsThatFit) {
  // A date without a time means local midnight, so the 14 h 7 min of the constant are taken off.
  EXPECT_EQ(dates::yyyyMMddFromString("2024-03-05"), kMarch5th - (14 * 3600 + 7 * 60));
  EXPECT_EQ(dates::ymdHHmmFromString("2024年03月05日 14:07:00"), kMarch5th);
  // A missing day is read as the first of the month.
  EXPECT_EQ(dates::yyyyMMFromString("2024-03"), dates::yyyyMMddFromString("2024-03-01"));
  EXPECT_TRUE(dates::hhmmFromString("14:07:00").has_value());
  EXPECT_TRUE(dates::ymdFromString("2024年03月05日").has_value());
  EXPECT_TRUE(dates::MMddFromString("07-05").has_value());
  // The list covers an empty text, wrong separators, trailing text, and a day that has the right
  // shape but does not exist.
  for (const char* bad : {"", "2024/03/05", "2024-03-05 10:00", "2024-02-30", "junk"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dates::yyyyMMddFromString(bad), std::nullopt);
  }
  EXPECT_EQ(dates::hhmmFromString("14:07:30"), std::nullopt);  // the pattern's seconds are a literal "00"
}

TEST_F(DatesPatternsTest, RelativeTimeComparesClockFields) {
  env_.setWallNow(kJune1st2024Noon + 60 + 5);  // 2024-06-01 12:01:05
  struct Case {
    const char* time;
    const char* expected;
  };
  // The first differing field decides. At 12:01:05 a time six seconds old, 12:00:59, is already
  // one minute ago, and 11:59:00 is one hour ago because 12 - 11 is 1. Another day of this year
  // shows month, day and time; another year shows only the date.
  for (Case c : {Case{"2024-06-01 12:01:00", "刚刚"}, Case{"2024-06-01 12:00:59", "1分钟前"},
                 Case{"2024-06-01 11:59:00", "1小时前"} /* fields, not elapsed time */,
                 Case{"2024-06-01 00:00:00", "12小时前"}, Case{"2024-05-31 23:59:00", "05-31 23:59"},
                 Case{"2024-01-01 08:30:00", "01-01 08:30"}, Case{"2023-12-31 23:59:59", "2023-12-31"},
                 Case{"2024-06-01 18:00:00", "刚刚"} /* later today */, Case{"2024-06-02 09:00:00", "06-02 09:00"}}) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(dates::convertWithTimeStr(c.time, 1), c.expected);
  }
  env_.setWallNow(kJune1st2024Noon + 59 * 60);  // 12:59
  EXPECT_EQ(dates::convertWithTimeStr("2024-06-01 12:00:00", 1), "59分钟前");
  // The second argument selects the text's format: 1 reads this text, while 2 gives no result for
  // the same text.
  EXPECT_EQ(dates::convertWithTimeStr("2024-06-01 12:00:00", 2), std::nullopt);
  EXPECT_EQ(dates::convertWithTimeStr("yesterday", 1), std::nullopt);
  EXPECT_EQ(dates::convertWithTimeStr("", 1), std::nullopt);
}

}  // namespace
}  // namespace appcore::test
