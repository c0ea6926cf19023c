/*
 * Checks how the two helper classes parse, label and count dates and durations. Results depend on
 * the fixture's Asia/Shanghai zone and, for texts relative to now, on the wall clock that a test
 * sets with setWallNow before calling them. Instants are seconds since 1970 held as doubles,
 * mostly written as offsets from noon on 1 June 2024.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "Platform/crypto/Md5.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using AppUtilsDatesTest = AppCoreTest;

// Noon in Shanghai is 04:00 UTC, so reading the text as UTC would be eight hours off. A format
// must cover the whole text: a time left over after "yyyy-MM-dd" gives no date, and strFormatToYMD
// likewise needs the time to be present.
TEST_F(AppUtilsDatesTest, ParsesInTheLocalTimeZone) {
  EXPECT_EQ(AppUtils::strFormatToDate("yyyy-MM-dd HH:mm:ss", "2024-06-01 12:00:00"), kJune1st2024Noon);
  EXPECT_EQ(AppUtils::strFormatToDate("yyyy-MM-dd", "2024-06-01 12:00:00"), std::nullopt);
  EXPECT_EQ(AppUtils::strFormatToYMD("2024-06-01 23:59:59"), "2024-06-01");
  EXPECT_EQ(AppUtils::strFormatToYMD("2024-06-01"), std::nullopt);
  EXPECT_EQ(NormalToolKit::dateStrFormatToDate("2024-06-01 12:00:00", "yyyy-MM-dd HH:mm:ss"), kJune1st2024Noon);
}

TEST_F(AppUtilsDatesTest, RelativeDayLabels) {
  env_.setWallNow(kJune1st2024Noon);  // Saturday 12:00
  struct Case {
    const char* time;
    const char* expected;
  };
  // Under a day back, the calendar date decides: 23:59 on 31 May is only about 12 hours ago but is
  // yesterday. Beyond that, whole elapsed days count: 30 May 12:30 is 47.5 hours back, one whole
  // day, so yesterday, and 29 May 13:00 is 71 hours back, two whole days. A later time today is
  // still today, while tomorrow gets its date.
  for (Case c : {Case{"2024-06-01 11:59:00", "今天 11:59"}, Case{"2024-06-01 00:00:00", "今天 00:00"},
                 Case{"2024-05-31 23:59:00", "昨天 23:59"}, Case{"2024-05-31 12:30:00", "昨天 12:30"},
                 Case{"2024-05-31 12:00:00", "昨天 12:00"} /* exactly one day */,
                 Case{"2024-05-30 12:30:00", "昨天 12:30"} /* whole days elapsed, not dates */,
                 Case{"2024-05-29 13:00:00", "前天 13:00"}, Case{"2024-05-20 08:05:00", "05-20 08:05"},
                 Case{"2024-06-01 18:00:00", "今天 18:00"}, Case{"2024-06-02 09:00:00", "06-02 09:00"}}) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(AppUtils::dateStrFormatToCommonStr(c.time), c.expected);
  }
  // Shortly after midnight, an hour of yesterday is yesterday.
  env_.setWallNow(kJune1st2024Noon - 12 * 3600 + 59 * 60);  // 00:59
  // Only 23 hours 59 minutes ago, so no whole day has elapsed; the change of date alone makes it
  // yesterday.
  EXPECT_EQ(AppUtils::dateStrFormatToCommonStr("2024-05-31 01:00:00"), "昨天 01:00");
  EXPECT_EQ(AppUtils::dateStrFormatToCommonStr("2024-05-31 23:59:00"), "昨天 23:59");
  EXPECT_EQ(AppUtils::dateStrFormatToCommonStr("2024-06-01 00:30:00"), "今天 00:30");
  EXPECT_EQ(AppUtils::dateFormatToCommonStr(kJune1st2024Noon - 12 * 3600 + 30 * 60), "今天 00:30");
  EXPECT_EQ(AppUtils::dateStrFormatToCommonStr("31/05/2024"), std::nullopt);
}

TEST_F(AppUtilsDatesTest, DayCountsAndClockShifts) {
  // The result is the first instant minus the second in whole days, cut toward zero: 2.9 gives 2,
  // and -1.5 gives -1, not -2.
  EXPECT_EQ(AppUtils::getLeftFromFirstDate(kJune1st2024Noon, kJune1st2024Noon - 2.9 * 86400), 2);
  EXPECT_EQ(AppUtils::getLeftFromFirstDate(kJune1st2024Noon - 1.5 * 86400, kJune1st2024Noon), -1);
  env_.setWallNow(kJune1st2024Noon);
  EXPECT_EQ(AppUtils::getDaysFromCurrentYear(), 366);
  // 365 days later is 1 June 2025, in a year without a leap day.
  env_.setWallNow(kJune1st2024Noon + 365 * 86400);
  EXPECT_EQ(AppUtils::getDaysFromCurrentYear(), 365);

  env_.setWallNow(kJune1st2024Noon + 0.5);
  // The result is moved by the zone's 28800 seconds and is no longer the true instant; formatting
  // it in the local zone would add the eight hours twice. The half second is exact in a double, so
  // comparing for equality works.
  EXPECT_EQ(AppUtils::getCurrentDate(), kJune1st2024Noon + 0.5 + 8 * 3600);
  EXPECT_EQ(AppUtils::convertDateToLocalTime(kJune1st2024Noon), kJune1st2024Noon + 8 * 3600);
  EXPECT_EQ(AppUtils::getCurrentDateToStr(), "2024:06:01 12:00:00.5");
  EXPECT_EQ(AppUtils::dateFormatToString(kJune1st2024Noon, std::nullopt), "12:00");  // short time style
  EXPECT_EQ(AppUtils::dateFormatToString(kJune1st2024Noon, "MM月dd日"), "06月01日");
}

TEST_F(AppUtilsDatesTest, ToolKitClockTexts) {
  env_.setWallNow(kJune1st2024Noon + 5 * 60 + 7);                      // 12:05:07
  EXPECT_EQ(NormalToolKit::FormatTimer(0, 0), "2024:06:01 12:05:07");  // the date argument is not read
  EXPECT_EQ(NormalToolKit::FormatTimer(1, 0), "2024:06:01");
  EXPECT_EQ(NormalToolKit::FormatTimer(2, 0), "2024-06-01");
  EXPECT_EQ(NormalToolKit::FormatTimer(3, 0), "");
  // Built from the same day text as style 1 above, so the value changes with the local date.
  EXPECT_EQ(NormalToolKit::getCurptoken(), crypto::md5Hex("2024:06:01.quartz"));
  // The argument is in minutes from now, and seconds are dropped: 12:05:07 plus 70 minutes is
  // 13:15:07, shown as 13:15. Negative values go back.
  EXPECT_EQ(NormalToolKit::CalucateTime(70), "13:15");
  EXPECT_EQ(NormalToolKit::CalucateTime(-5), "12:00");
  EXPECT_EQ(NormalToolKit::CaluteBMI("70/1.75"), "");
}

TEST_F(AppUtilsDatesTest, DurationTexts) {
  struct Case {
    const char* to;
    const char* interval;
    const char* minutes;
  };
  // Seconds are dropped and a part that is zero is left out, so 2 h 0 min 30 s reads "2时". An end
  // before the start has no text but keeps its sign in minutes, -60. An unreadable date gives "0",
  // the same as a gap under a minute, so callers can't tell those two apart.
  for (Case c : {Case{"2024-06-01 14:05:00", "2时5分钟", "125"}, Case{"2024-06-01 12:45:00", "45分钟", "45"},
                 Case{"2024-06-01 14:00:30", "2时", "120"}, Case{"2024-06-01 12:00:59", "", "0"},
                 Case{"2024-06-01 11:00:00", "", "-60"}, Case{"later", "", "0"}}) {
    SCOPED_TRACE(c.to);
    EXPECT_EQ(NormalToolKit::dateIntervalFromDateStr("2024-06-01 12:00:00", c.to), c.interval);
    EXPECT_EQ(NormalToolKit::datesStrToMinute("2024-06-01 12:00:00", c.to), c.minutes);
  }
}

}  // namespace
}  // namespace appcore::test
