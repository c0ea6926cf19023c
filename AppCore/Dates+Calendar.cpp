/*
 * Formats, shifts and compares dates held as doubles of seconds since 1970. Three kinds of
 * arithmetic are used: fixed lengths in seconds, calendar components in which days and months vary
 * in length, and days read back from formatted text. Functions relative to the present take it
 * from base::Clock through dateNow, and the wording comes from the localized table. Nothing is
 * kept between calls, so a result relative to now can change from one call to the next.
 */
#include "AppCore/Dates.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Clock.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

namespace dates {

namespace {

constexpr double kDateMinute = 60;
constexpr double kDateHour = 3600;
constexpr double kDateDay = 86400;
constexpr double kDateWeek = 604800;
constexpr double kDateMonth = 2592000;  // the relative description's 30-day month
constexpr double kDateYear = 31536000;  // and 365-day year
// Chat time stamps above this count milliseconds (about 1974 in milliseconds, 6406 in
// seconds), so both forms can be passed.
constexpr double kDateMillisecondsAbove = 140000000000.0;

double dateNow() {
  return base::Clock::current().wallNow();
}

std::string dateText(std::string_view key) {
  return base::Bundle::localizedString(key);
}

std::string dateFormatted(double date, std::string_view pattern) {
  return dateFormatterWithFormat(pattern).stringFromDate(date);
}

// The table's text format with its one argument ("{}" in the table); a broken format
// shows as it is rather than failing the row.
template <class T>
std::string dateFormatText(std::string_view key, const T& argument) {
  // The format is known only at run time, so fmt::runtime moves its check from compile time to
  // this call, where a mismatch throws.
  const std::string format = dateText(key);
  try {
    return fmt::format(fmt::runtime(format), argument);
  } catch (const fmt::format_error&) { return format; }
}

base::DateComponents dateComponents(double date) {
  return base::Calendar().components(date);
}

// Goes through calendar components instead of cutting to a multiple of 86400, which would give
// midnight in UTC rather than in the calendar's own time zone.
double dateStartOfDay(double date) {
  base::Calendar calendar;
  base::DateComponents c = calendar.components(date);
  c.hour = 0;
  c.minute = 0;
  c.second = 0;
  return calendar.dateFromComponents(c);
}

// The start of the date's day read back from its "yyyy-MM-dd" text, as the
// descriptions compare days.
double dateDayFromText(double date) {
  auto formatter = dateFormatterWithFormat("yyyy-MM-dd");
  // One formatter writes and reads the text, so both directions use the same settings. Text that
  // cannot be read back counts as 0, the start of 1970.
  return formatter.dateFromString(formatter.stringFromDate(date)).value_or(0);
}

// How many whole steps of `step` fit from `from` towards `to` without passing it.
template <class Step>
int dateWholeSteps(double from, double to, Step step) {
  // Equal dates count as forward; the first step then passes the target and the result is 0.
  const int direction = to >= from ? 1 : -1;
  int count = 0;
  while (true) {
    // Each candidate is computed from the original start, not from the previous candidate, so a
    // day shortened by a short month does not carry into later months. The step must move strictly
    // onward, or the loop would not end. The cost grows with the number of steps, so callers keep
    // the distance short or the step large.
    const double next = step(from, (count + 1) * direction);
    if (direction > 0 ? next > to : next < to) { break; }
    ++count;
  }
  // The sign tells the direction: three steps back give -3.
  return count * direction;
}

}  // namespace

double dateWithTimeIntervalInMilliSecondSince1970(double timestamp) {
  // For example, 1700000000000 is above the limit and becomes 1700000000, while 1700000000 is
  // returned as it is.
  return timestamp > kDateMillisecondsAbove ? timestamp / 1000 : timestamp;
}

std::string formattedTimeFromTimeInterval(std::int64_t timestamp) {
  return formattedTime(dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(timestamp)));
}

std::string formattedTime(double date) {
  const double startOfToday = dateStartOfDay(dateNow());
  // Truncated toward zero: the hour before midnight still counts as today (h = 0).
  const auto h = static_cast<std::int64_t>((date - startOfToday) / kDateHour);
  const bool twelveHour = base::uses12HourClock();
  std::string pattern;
  if (h >= 0 && h <= 24) {
    if (!twelveHour) {
      pattern = "HH:mm";
    } else if (h <= 6) {
      pattern = dateText("NSDateCategory.text9");
    } else if (h <= 11) {
      pattern = dateText("NSDateCategory.text10");
    } else if (h <= 17) {
      pattern = dateText("NSDateCategory.text11");
    } else {
      pattern = dateText("NSDateCategory.text12");
    }
  } else if (h >= -24 && h <= -1) {
    // Unlike the hours of today, this range has one pattern per clock style and no split by time
    // of day.
    pattern = dateText(twelveHour ? "NSDateCategory.text13" : "NSDateCategory.text8");
  } else {
    pattern = "yyyy-MM-dd";
  }
  return dateFormatted(date, pattern);
}

double timeIntervalSince1970InMilliSecond(double date) {
  return date * 1000;
}

std::string timeIntervalDescription(double date) {
  // Negative for the past, so the tests below run from the most recent dates outward and their
  // order matters. Future dates pass the first test and read like the last minute.
  const double i = date - dateNow();
  if (i > -kDateMinute) { return dateText("NSDateCategory.text1"); }
  // The quotient is passed unrounded: 150 seconds ago gives 2.5, and the table's format decides
  // how it shows.
  if (i > -kDateHour) { return dateFormatText("NSDateCategory.text2", -i / kDateMinute); }
  if (i > -kDateDay) { return dateFormatText("NSDateCategory.text3", -i / kDateHour); }
  if (i > -kDateMonth) { return dateFormatText("NSDateCategory.text4", -i / kDateDay); }
  // Between 30 and 365 days the date itself is shown, in the table's pattern; 40 days ago falls
  // here.
  if (i > -kDateYear) { return dateFormatted(date, dateText("NSDateCategory.text5")); }
  return dateFormatText("NSDateCategory.text6", -i / kDateYear);
}

std::string minuteDescription(double date) {
  const double now = dateNow();
  if (dateFormatted(date, "yyyy-MM-dd") == dateFormatted(now, "yyyy-MM-dd")) { return dateFormatted(date, "ah:mm"); }
  // Both sides are starts of days, so the time of day plays no part: three days back gives 259200
  // and shows the weekday, seven days back gives 604800 and shows the full date.
  const double d = dateDayFromText(now) - dateDayFromText(date);
  if (d == kDateDay) { return dateFormatText("NSDateCategory.text7", dateFormatted(date, "ah:mm")); }
  if (d < kDateWeek) { return dateFormatted(date, "EEEE ah:mm"); }
  return dateFormatted(date, "yyyy-MM-dd ah:mm");
}

std::string formattedDateDescription(double date) {
  const double now = dateNow();
  // Whole seconds of age. A future date gives zero or less and so takes the first text.
  const auto s = static_cast<std::int64_t>(now - date);
  if (s <= 59) { return dateText("NSDateCategory.text1"); }
  // The integer division drops the remainder first: 125 seconds give 2. The cast back to double
  // gives the table entry the same argument type as in timeIntervalDescription, so one format
  // serves both.
  if (s <= 3599) { return dateFormatText("NSDateCategory.text2", static_cast<double>(s / 60)); }
  // Applies below six hours, even across midnight: at 02:00, a date of 23:00 the evening before is
  // still described by its 3 hours. The day tests come after it for that reason.
  if (s <= 21599) { return dateFormatText("NSDateCategory.text3", static_cast<double>(s / 3600)); }
  if (dateFormatted(date, "yyyy-MM-dd") == dateFormatted(now, "yyyy-MM-dd")) {
    return dateFormatText("NSDateCategory.text14", dateFormatted(date, "HH:mm"));
  }
  if (dateDayFromText(now) - dateDayFromText(date) == kDateDay) {
    return dateFormatText("NSDateCategory.text7", dateFormatted(date, "HH:mm"));
  }
  return dateFormatted(date, "yyyy-MM-dd HH:mm");
}

double dateWithDaysFromNow(std::int64_t days) {
  return dateByAddingDays(dateNow(), days);
}
double dateWithDaysBeforeNow(std::int64_t days) {
  return dateBySubtractingDays(dateNow(), days);
}
double dateTomorrow() {
  return dateWithDaysFromNow(1);
}
double dateYesterday() {
  return dateWithDaysBeforeNow(1);
}
double dateWithHoursFromNow(std::int64_t hours) {
  return dateByAddingHours(dateNow(), hours);
}
double dateWithHoursBeforeNow(std::int64_t hours) {
  return dateBySubtractingHours(dateNow(), hours);
}
double dateWithMinutesFromNow(std::int64_t minutes) {
  return dateByAddingMinutes(dateNow(), minutes);
}
double dateWithMinutesBeforeNow(std::int64_t minutes) {
  return dateBySubtractingMinutes(dateNow(), minutes);
}
double dateByAddingDays(double date, std::int64_t days) {
  // A day is always 86400 seconds here, so the clock time can shift when daylight saving changes;
  // the calendar's dateByAddingDays is used where whole calendar days count. Negative counts go
  // back.
  return date + static_cast<double>(days) * kDateDay;
}
double dateBySubtractingDays(double date, std::int64_t days) {
  return date - static_cast<double>(days) * kDateDay;
}
double dateByAddingHours(double date, std::int64_t hours) {
  return date + static_cast<double>(hours) * kDateHour;
}
double dateBySubtractingHours(double date, std::int64_t hours) {
  return date - static_cast<double>(hours) * kDateHour;
}
double dateByAddingMinutes(double date, std::int64_t minutes) {
  return date + static_cast<double>(minutes) * kDateMinute;
}
double dateBySubtractingMinutes(double date, std::int64_t minutes) {
  return date - static_cast<double>(minutes) * kDateMinute;
}

// Compares year, month and day in the calendar, so 23:59 and 00:01 of the next day differ although
// two minutes apart.
bool isEqualToDateIgnoringTime(double date, double other) {
  const auto a = dateComponents(date);
  const auto b = dateComponents(other);
  return a.year == b.year && a.month == b.month && a.day == b.day;
}
bool isToday(double date) {
  return isEqualToDateIgnoringTime(date, dateNow());
}
bool isTomorrow(double date) {
  return isEqualToDateIgnoringTime(date, dateTomorrow());
}
bool isYesterday(double date) {
  return isEqualToDateIgnoringTime(date, dateYesterday());
}
bool isSameWeekAsDate(double date, double other) {
  if (dateComponents(date).weekOfYear != dateComponents(other).weekOfYear) { return false; }
  // Week numbers repeat every year; the distance of under seven days keeps week 10 of one year
  // from matching week 10 of another.
  return std::fabs(date - other) < kDateWeek;
}
bool isThisWeek(double date) {
  return isSameWeekAsDate(date, dateNow());
}
bool isNextWeek(double date) {
  // Shifts the present by seven days and asks for the same week, so the result follows the
  // calendar's week boundaries, not a span of seven days from now.
  return isSameWeekAsDate(date, dateNow() + kDateWeek);
}
bool isLastWeek(double date) {
  return isSameWeekAsDate(date, dateNow() - kDateWeek);
}
bool isSameMonthAsDate(double date, double other) {
  const auto a = dateComponents(date);
  const auto b = dateComponents(other);
  // The year is compared as well, since month numbers repeat.
  return a.year == b.year && a.month == b.month;
}
bool isThisMonth(double date) {
  return isSameMonthAsDate(date, dateNow());
}
bool isSameYearAsDate(double date, double other) {
  return dateComponents(date).year == dateComponents(other).year;
}
bool isThisYear(double date) {
  return isSameYearAsDate(date, dateNow());
}
bool isNextYear(double date) {
  return dateComponents(date).year == dateComponents(dateNow()).year + 1;
}
bool isLastYear(double date) {
  return dateComponents(date).year == dateComponents(dateNow()).year - 1;
}
bool isEarlierThanDate(double date, double other) {
  return date < other;
}
bool isLaterThanDate(double date, double other) {
  return date > other;
}
bool isInFuture(double date) {
  return date > dateNow();
}
bool isInPast(double date) {
  return date < dateNow();
}
bool isTypicallyWeekend(double date) {
  const int w = weekday(date);
  return w == 1 || w == 7;
}
bool isTypicallyWorkday(double date) {
  // The exact opposite of the weekend test, so public holidays on a weekday count as workdays.
  return !isTypicallyWeekend(date);
}
double dateAtStartOfDay(double date) {
  return dateStartOfDay(date);
}

// Splits the distance from other to date by taking the largest units first and moving a cursor
// past each. From 10 January 2020 08:00 to 15 March 2021 10:30, 14 months give 1 year and 2
// months, then come 5 days, and the remaining 9000 seconds give 2 hours and 30 minutes. When date
// is the earlier one, the parts are zero or negative.
DateOffset componentsWithOffsetFromDate(double date, double other) {
  base::Calendar calendar;
  auto addMonths = [&](double from, int n) { return calendar.dateByAddingMonths(from, n); };
  auto addDays = [&](double from, int n) { return calendar.dateByAddingDays(from, n); };
  DateOffset offset;
  double cursor = other;
  const int months = dateWholeSteps(cursor, date, addMonths);
  offset.year = months / 12;
  offset.month = months % 12;
  cursor = addMonths(cursor, months);
  offset.day = dateWholeSteps(cursor, date, addDays);
  cursor = addDays(cursor, offset.day);
  // Less than one calendar day is left here; the cast drops fractions of a second.
  const auto rest = static_cast<std::int64_t>(date - cursor);
  offset.hour = static_cast<int>(rest / 3600);
  offset.minute = static_cast<int>(rest % 3600 / 60);
  offset.second = static_cast<int>(rest % 60);
  return offset;
}

std::int64_t minutesAfterDate(double date, double other) {
  // The cast truncates toward zero in this group: 90 seconds after gives 1 and 90 seconds before
  // gives -1. Days in this group are blocks of 86400 seconds, not calendar days.
  return static_cast<std::int64_t>((date - other) / kDateMinute);
}
std::int64_t minutesBeforeDate(double date, double other) {
  return static_cast<std::int64_t>((other - date) / kDateMinute);
}
std::int64_t hoursAfterDate(double date, double other) {
  return static_cast<std::int64_t>((date - other) / kDateHour);
}
std::int64_t hoursBeforeDate(double date, double other) {
  return static_cast<std::int64_t>((other - date) / kDateHour);
}
std::int64_t daysAfterDate(double date, double other) {
  return static_cast<std::int64_t>((date - other) / kDateDay);
}
std::int64_t daysBeforeDate(double date, double other) {
  return static_cast<std::int64_t>((other - date) / kDateDay);
}
// Counts calendar days, which can last 23 or 25 hours. A guess from 86400-second days is checked
// against the calendar and corrected, and the sign is negative when other is earlier.
std::int64_t distanceInDaysToDate(double date, double other) {
  base::Calendar calendar;
  // Start near the answer so far-apart dates take few steps.
  const auto guess = static_cast<int>((other - date) / kDateDay);
  const double start = calendar.dateByAddingDays(date, guess);
  auto addDays = [&](double from, int n) { return calendar.dateByAddingDays(from, n); };
  int adjust = 0;
  if ((other >= date && start > other) || (other < date && start < other)) {
    adjust = guess > 0 ? -1 : 1;  // the guess overshot by a day of DST
  } else {
    // The guess fell short or was exact, so the remaining whole days are counted from there; an
    // exact guess adds 0.
    adjust = dateWholeSteps(start, other, addDays);
  }
  return guess + adjust;
}

int nearestHour(double /*date*/) {
  return dateComponents(dateNow() + kDateHour / 2).hour;
}
int hour(double date) {
  return dateComponents(date).hour;
}
int minute(double date) {
  return dateComponents(date).minute;
}
int seconds(double date) {
  return dateComponents(date).second;
}
int day(double date) {
  return dateComponents(date).day;
}
int month(double date) {
  return dateComponents(date).month;
}
int week(double date) {
  return dateComponents(date).weekOfYear;
}
int weekday(double date) {
  return dateComponents(date).weekday;
}
int nthWeekday(double date) {
  // Days 1 to 7 give 1 and days 8 to 14 give 2; for the 15th, 14 / 7 + 1 gives 3, the third such
  // weekday of its month.
  return (dateComponents(date).day - 1) / 7 + 1;
}
int year(double date) {
  return dateComponents(date).year;
}

}  // namespace dates
