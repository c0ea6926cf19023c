#pragma once

#include "Platform/base/Dates.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The app's date helpers, all on base::DateFormatter and base::Calendar: parsing and
/// formatting server times, the relative texts lists and chats show, calendar fields
/// and arithmetic. A date is seconds since 1970-01-01 00:00 UTC; "now" is
/// base::Clock::current().wallNow(); the calendar is the Gregorian one in the device's
/// time zone and locale. Server times are "yyyy-MM-dd HH:mm:ss" in that time zone.
namespace dates {

// ---- Formatters (Dates.cpp). Every call makes a new formatter.

// The platform's defaults: no pattern yet.
base::DateFormatter dateFormatter();
base::DateFormatter dateFormatterWithFormat(std::string_view format);
// "yyyy-MM-dd HH:mm:ss" in the device's time zone.
base::DateFormatter defaultDateFormatter();

// ---- Parsing and formatting (Dates.cpp). Main thread only.

// The text parsed with a new formatter in the local time zone; nothing when it does
// not fit.
std::optional<double> strFormatToDate(std::string_view format, std::string_view dateStr);
// "yyyy-MM-dd HH:mm:ss" text to "yyyy-MM-dd"; nothing when it does not parse.
std::optional<std::string> strFormatToYMD(std::string_view text);
// Now shifted by the time zone's offset from GMT.
double getCurrentDate();
// Now as "yyyy:MM:dd HH:mm:ss.S".
std::string getCurrentDateToStr();
// The date shifted by the local offset from GMT at that date.
double convertDateToLocalTime(double date);
// A new formatter in the short time style, then the format when one is given.
std::string dateFormatToString(double date, std::optional<std::string_view> format);
// "今天 HH:mm", "昨天 HH:mm", "前天 HH:mm" or "MM-dd HH:mm" for a "yyyy-MM-dd HH:mm:ss"
// text; nothing when the text does not parse.
std::optional<std::string> dateStrFormatToCommonStr(std::string_view text);
std::optional<std::string> dateFormatToCommonStr(double date);
// Whole days from the second date to the first, toward zero.
std::int32_t getLeftFromFirstDate(double first, double another);
std::int32_t getDaysFromCurrentYear();

// Now (the date argument is not read): type 0 "yyyy:MM:dd HH:mm:ss", type 1
// "yyyy:MM:dd", type 2 "yyyy-MM-dd", else "".
std::string FormatTimer(std::int32_t type, double date);
// Now plus the minutes, as "HH:mm".
std::string CalucateTime(std::int64_t minutes);
// "%d时%d分钟" of the time between two "yyyy-MM-dd HH:mm:ss" texts; each part only
// when not zero ("2时", "45分钟"); "" under a minute or when a text does not parse.
std::string dateIntervalFromDateStr(std::string_view from, std::string_view to);
// "%d" of the whole minutes between two "yyyy-MM-dd HH:mm:ss" texts; "0" when a text
// does not parse.
std::string datesStrToMinute(std::string_view from, std::string_view to);

// ---- Fixed patterns (Dates.cpp). Main thread only: they share one formatter (made on
// first use with the device's locale and time zone) that sets its pattern and formats
// or parses at once. Parsing is strict: a text that does not fit gives nothing.

std::string yyyyFromDate(double date);      // "yyyy"
std::string mmFromDate(double date);        // "MM", the month
std::string yyyyMMddFromDate(double date);  // "yyyy-MM-dd"
std::optional<double> yyyyMMddFromString(std::string_view text);
std::string yyyyMMFromDate(double date);  // "yyyy-MM"
std::optional<double> yyyyMMFromString(std::string_view text);
// "mm-dd": minute and day of the month, as callers have always received it.
std::string MMddFromDate(double date);
std::optional<double> MMddFromString(std::string_view text);
std::string ymdDate(double date);  // "yyyy年MM月dd日"
std::optional<double> ymdFromString(std::string_view text);
std::string hhmmDate(double date);  // "HH:mm:00"
std::optional<double> hhmmFromString(std::string_view text);
std::string ymdHHmmDate(double date);  // "yyyy年MM月dd日 HH:mm:00"
std::optional<double> ymdHHmmFromString(std::string_view text);

// How long ago a server time was, by the difference of clock fields against now:
// "刚刚", "%d分钟前", "%d小时前" on the same day, "MM-dd HH:mm" earlier that year,
// "yyyy-MM-dd" another year. A time later today than now reads "刚刚". Nothing for a
// type other than 1 or a text that is not such a time.
std::optional<std::string> convertWithTimeStr(std::string_view timeStr, int type);

// What follows is in Dates+Calendar.cpp. Texts and 12-hour patterns come from the
// string table under "NSDateCategory.text1" to "text14". No state: safe on any thread.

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

}  // namespace dates
