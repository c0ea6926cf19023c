/*
 * Pins the calendar-dependent date texts and calculations to one fixed moment, so that every
 * expected string can be worked out by hand. The fixture sets locale, time zone and wall clock
 * before each test body, and dates are then built as offsets from that day's midnight. Tests that
 * need another now or another clock style change the environment themselves. The parameterized
 * suite runs the same fixture over a table of hours on both sides of today.
 */
#include "AppCore/Dates.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/base/TaskEnvironment.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double kDateHourTest = 3600;
constexpr double kDateDayTest = 86400;
// 2026-03-15 00:00 in Asia/Shanghai, a Sunday; the tests' now is 14:30 that day.
constexpr double kTodayShanghai = 1773504000;
// 14.5 hours are 52,200 seconds, which makes now 1773556200.
constexpr double kNowShanghai = kTodayShanghai + 14.5 * kDateHourTest;

class DatesCalendarTest : public testing::Test {
 protected:
  DatesCalendarTest() {
    base::Environment::setLocale("zh_CN");
    base::Environment::setTimeZone("Asia/Shanghai");
    env_.setWallNow(kNowShanghai);
  }
  // A time of the day that starts `days` after today's (negative: earlier days).
  static double at(int days, double hours) { return kTodayShanghai + days * kDateDayTest + hours * kDateHourTest; }

  base::test::TaskEnvironment env_;
};

// The limit itself still counts as seconds: 140000000000 comes back unchanged, while 140000000001
// is divided by 1000 and becomes 140000000.001. The opposite conversion multiplies without looking
// at the size.
TEST_F(DatesCalendarTest, TimeStampsAboveOnePointFourTimesTenToTheElevenCountMilliseconds) {
  EXPECT_DOUBLE_EQ(dates::dateWithTimeIntervalInMilliSecondSince1970(1400000000000.0), 1400000000.0);
  EXPECT_DOUBLE_EQ(dates::dateWithTimeIntervalInMilliSecondSince1970(1400000000.0), 1400000000.0);
  EXPECT_DOUBLE_EQ(dates::dateWithTimeIntervalInMilliSecondSince1970(140000000000.0), 140000000000.0);
  EXPECT_DOUBLE_EQ(dates::dateWithTimeIntervalInMilliSecondSince1970(140000000001.0), 140000000.001);
  EXPECT_DOUBLE_EQ(dates::timeIntervalSince1970InMilliSecond(1400000000.5), 1400000000500.0);
  // The conversation list's integer form: same text as the chat screen's road.
  EXPECT_EQ(dates::formattedTimeFromTimeInterval(static_cast<std::int64_t>(at(0, 9) * 1000)), "09:00");
  // The same instant in seconds, 1773536400, lies below the limit and is taken as it is; times
  // 1000 it lies above and is divided. Both end at 09:00.
  EXPECT_EQ(dates::formattedTimeFromTimeInterval(static_cast<std::int64_t>(at(0, 9))), "09:00");
}

// One row of the table: days and hours go to at(), and what labels the row when an expectation
// fails.
struct ChatTimeCase {
  const char* what;
  int days;
  double hours;
  const char* text24;  // zh_CN, a 24-hour clock
  const char* text12;  // en_US, a 12-hour clock (the same Chinese patterns)
};

class ChatTimeTextTest : public DatesCalendarTest, public testing::WithParamInterface<ChatTimeCase> {};

// The hour h is the distance from today's midnight, cut toward zero. 23:30 yesterday is -0.5 h, so
// h is 0 and the text has no 昨天; 21:00 yesterday is h -3 and has it. The rows put 0 to 24 in the
// plain clock form, -1 to -24 under 昨天, and 25 or -25 in the date form.
TEST_P(ChatTimeTextTest, PicksTheFormatByWholeHoursFromTheStartOfToday) {
  const ChatTimeCase& c = GetParam();
  EXPECT_EQ(dates::formattedTime(at(c.days, c.hours)), c.text24) << c.what;
  // The second call must follow the new locale, so a clock style remembered from the first call
  // would fail here. The fixture's constructor restores zh_CN for the next row.
  base::Environment::setLocale("en_US");
  EXPECT_EQ(dates::formattedTime(at(c.days, c.hours)), c.text12) << c.what;
}

// Rows sit in pairs around each limit: 24.5 h and 25.5 h after midnight, then 24.5 h and 25.5 h
// before it. In the 12-hour column the prefix follows h rather than the clock, which is why 23:30
// yesterday reads 凌晨 and 00:30 tomorrow reads 晚上.
INSTANTIATE_TEST_SUITE_P(
    Hours, ChatTimeTextTest,
    testing::Values(ChatTimeCase{"early morning", 0, 5, "05:00", "凌晨5:00"},
                    ChatTimeCase{"h 6 is still early", 0, 6.99, "06:59", "凌晨6:59"},
                    ChatTimeCase{"morning", 0, 9 + 5.0 / 60, "09:05", "上午9:05"},
                    ChatTimeCase{"afternoon", 0, 13, "13:00", "下午1:00"},
                    ChatTimeCase{"evening", 0, 20, "20:00", "晚上8:00"},
                    ChatTimeCase{"h 24 is tomorrow's first hour", 1, 0.5, "00:30", "晚上12:30"},
                    ChatTimeCase{"h 25", 1, 1.5, "2026-03-16", "2026-03-16"},
                    ChatTimeCase{"half an hour before midnight: h 0", -1, 23.5, "23:30", "凌晨11:30"},
                    ChatTimeCase{"yesterday evening: h -3", -1, 21, "昨天 21:00", "昨天 PM9:00"},
                    ChatTimeCase{"24.5 h before midnight: h -24", -2, 23.5, "昨天 23:30", "昨天 PM11:30"},
                    ChatTimeCase{"25.5 h before midnight: h -25", -2, 22.5, "2026-03-13", "2026-03-13"},
                    ChatTimeCase{"three days ago", -3, 14, "2026-03-12", "2026-03-12"}));

TEST_F(DatesCalendarTest, AtTheTurnOfTheYearTodayStartsAtItsOwnMidnight) {
  // Ten hours into the new year, 9.5 h back is 00:30 today with h 0, and 14 h back is 20:00 on the
  // last day of December with h -4.
  env_.setWallNow(1798768800);  // 2027-01-01 10:00
  EXPECT_EQ(dates::formattedTime(1798768800 - 9.5 * kDateHourTest), "00:30");
  EXPECT_EQ(dates::formattedTime(1798768800 - 14 * kDateHourTest), "昨天 20:00");
  env_.setWallNow(1798768800 - kDateDayTest);                                     // 2026-12-31 10:00
  EXPECT_EQ(dates::formattedTime(1798768800 - 12 * kDateHourTest), "22:00");      // 2026-12-31 22:00: h 22
  EXPECT_EQ(dates::formattedTime(1798768800 - 2 * kDateHourTest), "2027-01-01");  // the next day's 08:00: h 32
}

TEST_F(DatesCalendarTest, DescriptionsCountWholeOrFractionalUnitsAgo) {
  // 90 s ago: 1 whole minute for one, 1.5 minutes (shown rounded) for the other.
  EXPECT_EQ(dates::formattedDateDescription(kNowShanghai - 90), "1分钟前");
  // 90 / 60 is 1.5, which rounds to 2, where the function above cuts it to 1.
  EXPECT_EQ(dates::timeIntervalDescription(kNowShanghai - 90), "2分钟前");

  struct Case {
    double date;
    const char* recent;    // formattedDateDescription
    const char* interval;  // timeIntervalDescription
  };
  // The columns part where cutting and rounding differ: 3599 s is 59 whole minutes but 59.98
  // rounded to 60, and 21:00 yesterday is 17.5 h, shown as 18. The first column leaves hours ago
  // for a day label somewhere between 5 and 6.75 h, while the second stays with units until it
  // names a month and day, then years.
  const Case cases[] = {
      {kNowShanghai + 600, "刚刚", "刚刚"},  // the future
      {kNowShanghai - 59, "刚刚", "刚刚"},
      {kNowShanghai - 3599, "59分钟前", "60分钟前"},
      {kNowShanghai - 5 * kDateHourTest, "5小时前", "5小时前"},
      {at(0, 7.75), "今天 07:45", "7小时前"},  // 6.75 h ago, still today
      {at(-1, 21), "昨天 21:00", "18小时前"},
      {at(-3, 14.5), "2026-03-12 14:30", "3天前"},
      {at(-100, 14.5), "2025-12-05 14:30", "12月5日"},
      {at(-800, 14.5), "2024-01-05 14:30", "2年前"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recent);
    EXPECT_EQ(dates::formattedDateDescription(c.date), c.recent);
    EXPECT_EQ(dates::timeIntervalDescription(c.date), c.interval);
  }
}

TEST_F(DatesCalendarTest, MinuteDescriptionNamesTheDayByHowLongAgoItStarted) {
  EXPECT_EQ(dates::minuteDescription(at(0, 8)), "上午8:00");
  EXPECT_EQ(dates::minuteDescription(at(-1, 21)), "昨天 下午9:00");
  EXPECT_EQ(dates::minuteDescription(at(-3, 14)), "星期四 下午2:00");
  EXPECT_EQ(dates::minuteDescription(at(2, 14)), "星期二 下午2:00");  // a later day too
  // Seven days back is a Sunday again, like today, and the text gives the full date instead of the
  // weekday.
  EXPECT_EQ(dates::minuteDescription(at(-7, 14)), "2026-03-08 下午2:00");
}

TEST_F(DatesCalendarTest, CalendarOperationsReadTheDeviceCalendar) {
  EXPECT_TRUE(dates::isToday(at(0, 0)));
  EXPECT_TRUE(dates::isYesterday(at(-1, 23.9)));
  EXPECT_TRUE(dates::isTomorrow(at(1, 0.1)));
  EXPECT_TRUE(dates::isTypicallyWeekend(kNowShanghai));  // Sunday
  EXPECT_TRUE(dates::isTypicallyWorkday(at(1, 9)));
  // Weekdays count from Sunday as 1 to Saturday as 7.
  EXPECT_EQ(dates::weekday(kNowShanghai), 1);
  EXPECT_EQ(dates::nthWeekday(kNowShanghai), 3);  // the third Sunday of March
  EXPECT_DOUBLE_EQ(dates::dateAtStartOfDay(kNowShanghai), kTodayShanghai);
  EXPECT_EQ(dates::hour(kNowShanghai), 14);
  EXPECT_EQ(dates::nearestHour(0), 15);  // 14:30 + 30 min, whatever the receiver
  // 14 days before 15 March is 1 March, still this month; 15 days before is 28 February.
  EXPECT_TRUE(dates::isThisMonth(at(-14, 0)));
  EXPECT_FALSE(dates::isThisMonth(at(-15, 0)));
  // 80 days back is 25 December 2025.
  EXPECT_TRUE(dates::isLastYear(at(-80, 0)));
  // 08:00 to 14:30 is 6.5 h, and only whole hours count.
  EXPECT_EQ(dates::hoursBeforeDate(at(0, 8), kNowShanghai), 6);
  // 12 March 15:00 to 15 March 14:30 is 2 days and 23.5 h, so the answer is 2 although the dates
  // are three apart. The distance below has the same size and turns negative when its arguments
  // are swapped.
  EXPECT_EQ(dates::daysAfterDate(kNowShanghai, at(-3, 15)), 2);
  EXPECT_EQ(dates::distanceInDaysToDate(at(-3, 15), kNowShanghai), 2);
  EXPECT_EQ(dates::distanceInDaysToDate(kNowShanghai, at(-3, 15)), -2);

  // 2026-01-31 10:00 to 2026-03-15 14:30: one month (to February's end), 15 days, 4 h 30 min.
  const auto offset = dates::componentsWithOffsetFromDate(kNowShanghai, at(-43, 10));
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(offset, (dates::DateOffset{0, 1, 15, 4, 30, 0, 0, 0, 0}));
}

// Builds an instant from clock fields through a default Calendar, so the result depends on the
// time zone in force; call it only after the fixture has set that.
double localTime(int year, int month, int day, int hour, int minute, int second) {
  base::DateComponents c{year, month, day, hour, minute, second};
  return base::Calendar().dateFromComponents(c);
}

TEST_F(DatesCalendarTest, FieldsOfADate) {
  const double date = localTime(2015, 2, 1, 21, 7, 9);  // a Sunday
  EXPECT_EQ(dates::year(date), 2015);
  EXPECT_EQ(dates::month(date), 2);
  EXPECT_EQ(dates::day(date), 1);
  EXPECT_EQ(dates::hour(date), 21);
  EXPECT_EQ(dates::minute(date), 7);
  EXPECT_EQ(dates::seconds(date), 9);
  EXPECT_EQ(dates::weekday(date), 1);
  EXPECT_EQ(dates::weekday(localTime(2015, 2, 7, 12, 0, 0)), 7);
  // Compared with the calendar's own answer instead of a fixed number, because week numbering
  // depends on calendar settings.
  EXPECT_EQ(dates::week(date), base::Calendar().components(date).weekOfYear);
}

TEST_F(DatesCalendarTest, FormatterFactoriesMakeNewFormatters) {
  EXPECT_EQ(dates::defaultDateFormatter().stringFromDate(localTime(2015, 3, 4, 5, 6, 7)), "2015-03-04 05:06:07");
  EXPECT_EQ(dates::defaultDateFormatter().stringFromDate(localTime(2015, 12, 24, 23, 59, 0)), "2015-12-24 23:59:00");
  auto a = dates::dateFormatterWithFormat("MM月dd日");
  auto b = dates::dateFormatterWithFormat("MM月dd日");
  // Changing one formatter must leave the other alone, even though both were made from the same
  // pattern.
  a.setDateFormat("yyyy");
  EXPECT_EQ(b.dateFormat(), "MM月dd日");
  EXPECT_EQ(dates::dateFormatter().dateFormat(), "");
}

}  // namespace
