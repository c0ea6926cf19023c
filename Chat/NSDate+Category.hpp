#pragma once

#include <cstdint>
#include <string>

/// The chat's time texts and calendar helpers on dates. A date is seconds since
/// 1970-01-01 00:00 UTC (a double); "now" is base::Clock::current().wallNow(); the
/// calendar is the Gregorian one in the device's time zone and locale
/// (base::Environment). Texts and 12-hour patterns come from the string table under
/// "NSDateCategory.text1" to "text14". No state: safe on any thread.
namespace Category {

// ---- The chat's time texts.

// A chat time stamp as a date: above 140000000000 it counts milliseconds, anything else
// (that value itself included) seconds.
double dateWithTimeIntervalInMilliSecondSince1970(double timestamp);
// formattedTime of the time stamp's date.
std::string formattedTimeFromTimeInterval(std::int64_t timestamp);
// By the whole hours h from the start of today to the date (truncated toward zero):
// 0 to 24 a time of day ("HH:mm", or by the hour on a 12-hour clock text9 to text12),
// −24 to −1 the previous day's pattern (text8, or text13 on a 12-hour clock), else
// "yyyy-MM-dd".
std::string formattedTime(double date);

// ---- Descriptions (not used by the screens).

double timeIntervalSince1970InMilliSecond(double date);
// Relative text: under a minute (or in the future), minutes, hours, days
// (fractions included), a date within a year, else years.
std::string timeIntervalDescription(double date);
// The time of day; the previous day's time; a weekday within a week; else the full date.
std::string minuteDescription(double date);
// Whole minutes or hours ago up to 6 hours, then today's / yesterday's time, else the
// date and time.
std::string formattedDateDescription(double date);

// ---- Calendar operations (not used by the screens). Days are 86400 s, hours 3600 s.

double dateWithDaysFromNow(std::int64_t days);
double dateWithDaysBeforeNow(std::int64_t days);
double dateTomorrow();
double dateYesterday();
double dateWithHoursFromNow(std::int64_t hours);
double dateWithHoursBeforeNow(std::int64_t hours);
double dateWithMinutesFromNow(std::int64_t minutes);
double dateWithMinutesBeforeNow(std::int64_t minutes);
double dateByAddingDays(double date, std::int64_t days);
double dateBySubtractingDays(double date, std::int64_t days);
double dateByAddingHours(double date, std::int64_t hours);
double dateBySubtractingHours(double date, std::int64_t hours);
double dateByAddingMinutes(double date, std::int64_t minutes);
double dateBySubtractingMinutes(double date, std::int64_t minutes);

// Same year, month and day.
bool isEqualToDateIgnoringTime(double date, double other);
bool isToday(double date);
bool isTomorrow(double date);
bool isYesterday(double date);
// Same week number and less than a week apart.
bool isSameWeekAsDate(double date, double other);
bool isThisWeek(double date);
bool isNextWeek(double date);
bool isLastWeek(double date);
bool isSameMonthAsDate(double date, double other);
bool isThisMonth(double date);
bool isSameYearAsDate(double date, double other);
bool isThisYear(double date);
bool isNextYear(double date);
bool isLastYear(double date);
bool isEarlierThanDate(double date, double other);
bool isLaterThanDate(double date, double other);
bool isInFuture(double date);
bool isInPast(double date);
// Sunday or Saturday / any other day.
bool isTypicallyWeekend(double date);
bool isTypicallyWorkday(double date);
double dateAtStartOfDay(double date);

// The calendar difference from `other` to `date`, largest unit first (years, then
// months, days, hours, minutes, seconds); the week fields stay 0.
struct DateOffset {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int week = 0;
  int weekday = 0;
  int weekdayOrdinal = 0;
  bool operator==(const DateOffset&) const = default;
};
DateOffset componentsWithOffsetFromDate(double date, double other);

// Whole units of date − other (…AfterDate) and other − date (…BeforeDate).
std::int64_t minutesAfterDate(double date, double other);
std::int64_t minutesBeforeDate(double date, double other);
std::int64_t hoursAfterDate(double date, double other);
std::int64_t hoursBeforeDate(double date, double other);
std::int64_t daysAfterDate(double date, double other);
std::int64_t daysBeforeDate(double date, double other);
// Whole calendar days from `date` to `other`.
std::int64_t distanceInDaysToDate(double date, double other);

// The hour of now + 30 minutes; `date` is not consulted, as the original did.
int nearestHour(double date);
int hour(double date);
int minute(double date);
int seconds(double date);
int day(double date);
int month(double date);
int week(double date);        // week of the year
int weekday(double date);     // 1 Sunday to 7 Saturday
int nthWeekday(double date);  // 1 for days 1-7 of the month, 2 for 8-14 ...
int year(double date);

}  // namespace Category
