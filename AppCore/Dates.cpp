/*
 * Converts dates, held as seconds in a double, to text and back, and words how long ago a server
 * time was. Some functions build a formatter of their own; the fixed-pattern ones go through
 * format and parse, which reuse a single formatter and set its pattern before each use. The
 * relative texts parse the server text first, then weigh it against one reading of the clock, by
 * elapsed seconds or by calendar fields. A failed parse travels up as nullopt, except in the two
 * interval functions, which turn it into "" or "0".
 */
#include "AppCore/Dates.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Strings.hpp"

#include <fmt/format.h>

#include <cmath>
#include <memory>

namespace dates {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr const char* kServerTimeFormat = "yyyy-MM-dd HH:mm:ss";

double now() {
  return base::Clock::current().wallNow();
}

// Seconds from the first time text to the second, or nothing when one does not parse.
std::optional<double> secondsBetween(std::string_view from, std::string_view to) {
  base::DateFormatter formatter(kServerTimeFormat);
  auto start = formatter.dateFromString(from);
  auto end = formatter.dateFromString(to);
  if (!start || !end) { return std::nullopt; }
  return *end - *start;
}

// The fixed patterns' one formatter, made on first use.
base::DateFormatter& sharedFormatter() {
  // Never deleted, so nothing is torn down at exit. The last pattern stays set on it, so a caller
  // must set its own before use and cannot rely on what it finds.
  static auto* formatter = new base::DateFormatter();
  return *formatter;
}

std::string format(std::string_view pattern, double date) {
  base::DateFormatter& f = sharedFormatter();
  f.setDateFormat(pattern);
  return f.stringFromDate(date);
}

std::optional<double> parse(std::string_view pattern, std::string_view text) {
  base::DateFormatter& f = sharedFormatter();
  f.setDateFormat(pattern);
  return f.dateFromString(text);
}

}  // namespace

base::DateFormatter dateFormatter() {
  return base::DateFormatter();
}

base::DateFormatter dateFormatterWithFormat(std::string_view format) {
  return base::DateFormatter(format);
}

base::DateFormatter defaultDateFormatter() {
  return dateFormatterWithFormat(kServerTimeFormat);
}

std::optional<double> strFormatToDate(std::string_view format, std::string_view dateStr) {
  base::DateFormatter formatter(format);
  return formatter.dateFromString(dateStr);
}

// Parses with a new formatter but prints through the shared one, so the main-thread rule of the
// fixed patterns applies here too.
std::optional<std::string> strFormatToYMD(std::string_view text) {
  auto date = strFormatToDate(kServerTimeFormat, text);
  if (!date) { return std::nullopt; }
  return yyyyMMddFromDate(*date);
}

// The clock is read once, so the offset belongs to the same instant it is added to. The sum is a
// shifted number, not a real instant: at UTC+8 it is 28800 s ahead, and printing it in local time
// would apply the offset twice.
double getCurrentDate() {
  double date = now();
  return date + base::Calendar().secondsFromGmt(date);
}

std::string getCurrentDateToStr() {
  return dateFormatToString(now(), "yyyy:MM:dd HH:mm:ss.S");
}

double convertDateToLocalTime(double date) {
  return date + base::Calendar().secondsFromGmt(date);
}

std::string dateFormatToString(double date, std::optional<std::string_view> format) {
  base::DateFormatter formatter;
  formatter.setTimeStyle(base::DateFormatter::Style::Short);
  if (format) { formatter.setDateFormat(*format); }
  return formatter.stringFromDate(date);
}

// Under 24 hours the calendar day picks the word; from 24 hours on the count of elapsed days does.
// The time shown is cut from the text itself, not formatted again.
std::optional<std::string> dateStrFormatToCommonStr(std::string_view text) {
  auto date = strFormatToDate(kServerTimeFormat, text);
  if (!date) { return std::nullopt; }
  // The text fits the format, so these cuts are in range: "MM-dd" and " HH:mm".
  std::string dayPart = base::utf16Substring(text, 5, 5);
  std::string timePart = base::utf16Substring(text, 10, 6);
  double current = now();
  double elapsed = current - *date;
  double days = elapsed / kSecondsPerDay;
  // Future times have negative days and come in here as well, so the branch must sort them out.
  if (days < 1) {
    // Less than a day ago: today or yesterday by the calendar, not by counting hours,
    // which called 01:00 of yesterday "今天" when read at 00:59.
    base::Calendar calendar;
    base::DateComponents then = calendar.components(*date);
    base::DateComponents today = calendar.components(current);
    bool sameDay = then.year == today.year && then.month == today.month && then.day == today.day;
    if (sameDay) { return "今天" + timePart; }
    // Must come before the last return of this branch, or a time tomorrow would be worded as
    // yesterday.
    if (elapsed < 0) { return dayPart + timePart; }  // a time in a later day
    return "昨天" + timePart;
  }
  // A whole day or more (exactly one day included: it used to give no text at all).
  auto wholeDays = static_cast<long long>(days);
  // Elapsed 24-hour spans decide here: 30 hours is 1.25 days and cuts to 1, 50 hours cuts to 2,
  // and 72 hours or more prints the date.
  if (wholeDays <= 1) { return "昨天" + timePart; }
  if (wholeDays == 2) { return "前天" + timePart; }
  return dayPart + timePart;
}

// Goes through server-format text so that the same cuts apply; fractions of a second are lost on
// the way.
std::optional<std::string> dateFormatToCommonStr(double date) {
  return dateStrFormatToCommonStr(base::DateFormatter(kServerTimeFormat).stringFromDate(date));
}

// Both steps cut toward zero: 129600 s (a day and a half) gives 1, −129600 s gives −1, and less
// than a day either way gives 0.
std::int32_t getLeftFromFirstDate(double first, double another) {
  auto seconds = static_cast<std::int64_t>(first - another);
  return static_cast<std::int32_t>(seconds / static_cast<std::int64_t>(kSecondsPerDay));
}

// Adds up the month lengths, so a leap year comes out as 366 through its February.
std::int32_t getDaysFromCurrentYear() {
  base::Calendar calendar;
  int year = calendar.components(now()).year;
  std::int32_t days = 0;
  for (int month = 1; month <= 12; ++month) { days += calendar.daysInMonth(year, month); }
  return days;
}

std::string FormatTimer(std::int32_t type, double date) {
  (void)date;  // always the current time, whatever the caller passes
  base::DateComponents c = base::Calendar().components(now());
  switch (type) {
    case 0:
      return fmt::format("{:04}:{:02}:{:02} {:02}:{:02}:{:02}", c.year, c.month, c.day, c.hour, c.minute, c.second);
    case 1:
      // The width of 2 is only a minimum, so a four-digit year still prints in full.
      return fmt::format("{:02}:{:02}:{:02}", c.year, c.month, c.day);
    case 2:
      return fmt::format("{:04}-{:02}-{:02}", c.year, c.month, c.day);
    default:
      return "";
  }
}

// Only the clock time is returned: 90 minutes from 23:00 reads "00:30", with no sign that the day
// changed. Negative minutes count back.
std::string CalucateTime(std::int64_t minutes) {
  return base::DateFormatter("HH:mm").stringFromDate(now() + static_cast<double>(minutes) * 60);
}

// For 8100 s, hours is 2 and rest is 900, giving "2时15分钟"; for 7230 s the rest of 30 is dropped,
// giving "2时". When the second time is the earlier one, both parts are negative and the text is
// empty.
std::string dateIntervalFromDateStr(std::string_view from, std::string_view to) {
  auto seconds = secondsBetween(from, to);
  if (!seconds) { return ""; }
  auto hours = static_cast<std::int64_t>(*seconds / 3600);
  auto rest = static_cast<std::int64_t>(*seconds - static_cast<double>(hours) * 3600);
  std::string text;
  if (hours >= 1) { text += fmt::format("{}时", hours); }
  if (rest > 59) { text += fmt::format("{}分钟", rest / 60); }
  return text;
}

std::string datesStrToMinute(std::string_view from, std::string_view to) {
  auto seconds = secondsBetween(from, to);
  // A failed parse counts as 0 seconds, so it reads the same as a gap under a minute. The division
  // cuts toward zero: 150 s gives "2", −90 s gives "-1".
  auto whole = static_cast<std::int64_t>(seconds.value_or(0));
  return fmt::format("{}", static_cast<std::int32_t>(whole / 60));
}

std::string yyyyFromDate(double date) {
  return format("yyyy", date);
}
std::string mmFromDate(double date) {
  return format("MM", date);
}
std::string yyyyMMddFromDate(double date) {
  return format("yyyy-MM-dd", date);
}
std::optional<double> yyyyMMddFromString(std::string_view text) {
  return parse("yyyy-MM-dd", text);
}
std::string yyyyMMFromDate(double date) {
  return format("yyyy-MM", date);
}
std::optional<double> yyyyMMFromString(std::string_view text) {
  return parse("yyyy-MM", text);
}
std::string MMddFromDate(double date) {
  return format("mm-dd", date);
}
std::optional<double> MMddFromString(std::string_view text) {
  return parse("mm-dd", text);
}
std::string ymdDate(double date) {
  return format("yyyy年MM月dd日", date);
}
std::optional<double> ymdFromString(std::string_view text) {
  return parse("yyyy年MM月dd日", text);
}
// The seconds are a literal "00", not a field: 14:07:39 prints as "14:07:00".
std::string hhmmDate(double date) {
  return format("HH:mm:00", date);
}
// The literal "00" must match too, so a text with other seconds gives nothing.
std::optional<double> hhmmFromString(std::string_view text) {
  return parse("HH:mm:00", text);
}
std::string ymdHHmmDate(double date) {
  return format("yyyy年MM月dd日 HH:mm:00", date);
}
std::optional<double> ymdHHmmFromString(std::string_view text) {
  return parse("yyyy年MM月dd日 HH:mm:00", text);
}

std::optional<std::string> convertWithTimeStr(std::string_view timeStr, int type) {
  if (type != 1) { return std::nullopt; }
  // "SS" reads the last field as hundredths of a second; it never matters here.
  auto time = parse("yyyy-MM-dd HH:mm:SS", timeStr);
  if (!time) { return std::nullopt; }
  double now = base::Clock::current().wallNow();
  base::Calendar calendar;
  base::DateComponents then = calendar.components(*time);
  base::DateComponents current = calendar.components(now);
  // The order of these checks matters: once year, month and day are known to be equal, the hour
  // and minute fields can be subtracted directly.
  if (then.year != current.year) { return format("yyyy-MM-dd", *time); }
  if (then.month != current.month || then.day != current.day) { return format("MM-dd HH:mm", *time); }
  // Differences of the clock fields, not elapsed time: 10:59 read at 11:01 is an hour.
  if (*time > now) { return std::string("刚刚"); }
  if (then.hour != current.hour) { return fmt::format("{}小时前", current.hour - then.hour); }
  // Reached only within the same hour, so 14:05 read at 14:09 gives 4; an equal minute falls
  // through to the last return.
  if (then.minute != current.minute) { return fmt::format("{}分钟前", current.minute - then.minute); }
  return std::string("刚刚");
}

}  // namespace dates
