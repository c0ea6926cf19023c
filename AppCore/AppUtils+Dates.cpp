#include "AppCore/AppUtils.hpp"
#include "AppCore/F.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/base/Strings.hpp"

#include <cmath>

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr const char* kServerTimeFormat = "yyyy-MM-dd HH:mm:ss";

double now() {
  return base::Clock::current().wallNow();
}

}  // namespace

std::optional<double> AppUtils::strFormatToDate(std::string_view format, std::string_view dateStr) {
  base::DateFormatter formatter(format);
  return formatter.dateFromString(dateStr);
}

std::optional<std::string> AppUtils::strFormatToYMD(std::string_view text) {
  auto date = strFormatToDate(kServerTimeFormat, text);
  if (!date) { return std::nullopt; }
  return F::yyyyMMddFromDate(*date);
}

double AppUtils::getCurrentDate() {
  double date = now();
  return date + base::Calendar().secondsFromGmt(date);
}

std::string AppUtils::getCurrentDateToStr() {
  return dateFormatToString(now(), "yyyy:MM:dd HH:mm:ss.S");
}

double AppUtils::convertDateToLocalTime(double date) {
  return date + base::Calendar().secondsFromGmt(date);
}

std::string AppUtils::dateFormatToString(double date, std::optional<std::string_view> format) {
  base::DateFormatter formatter;
  formatter.setTimeStyle(base::DateFormatter::Style::Short);
  if (format) { formatter.setDateFormat(*format); }
  return formatter.stringFromDate(date);
}

std::optional<std::string> AppUtils::dateStrFormatToCommonStr(std::string_view text) {
  auto date = strFormatToDate(kServerTimeFormat, text);
  if (!date) { return std::nullopt; }
  // The text fits the format, so these cuts are in range: "MM-dd" and " HH:mm".
  std::string dayPart = base::utf16Substring(text, 5, 5);
  std::string timePart = base::utf16Substring(text, 10, 6);
  double current = now();
  double elapsed = current - *date;
  double days = elapsed / kSecondsPerDay;
  if (days < 1) {
    // Less than a day ago: today or yesterday by the calendar, not by counting hours,
    // which called 01:00 of yesterday "今天" when read at 00:59.
    base::Calendar calendar;
    base::DateComponents then = calendar.components(*date);
    base::DateComponents today = calendar.components(current);
    bool sameDay = then.year == today.year && then.month == today.month && then.day == today.day;
    if (sameDay) { return "今天" + timePart; }
    if (elapsed < 0) { return dayPart + timePart; }  // a time in a later day
    return "昨天" + timePart;
  }
  // A whole day or more (exactly one day included: it used to give no text at all).
  auto wholeDays = static_cast<long long>(days);
  if (wholeDays <= 1) { return "昨天" + timePart; }
  if (wholeDays == 2) { return "前天" + timePart; }
  return dayPart + timePart;
}

std::optional<std::string> AppUtils::dateFormatToCommonStr(double date) {
  return dateStrFormatToCommonStr(base::DateFormatter(kServerTimeFormat).stringFromDate(date));
}

std::int32_t AppUtils::getLeftFromFirstDate(double first, double another) {
  auto seconds = static_cast<std::int64_t>(first - another);
  return static_cast<std::int32_t>(seconds / static_cast<std::int64_t>(kSecondsPerDay));
}

std::int32_t AppUtils::getDaysFromCurrentYear() {
  base::Calendar calendar;
  int year = calendar.components(now()).year;
  std::int32_t days = 0;
  for (int month = 1; month <= 12; ++month) { days += calendar.daysInMonth(year, month); }
  return days;
}
