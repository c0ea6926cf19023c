#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Dates are seconds since 1970-01-01 00:00 UTC, as doubles (NSDate's
// timeIntervalSince1970). Now is base::Clock::current().wallNow().

/// Dates to text and back in ICU's pattern language (NSDateFormatter): "yyyy-MM-dd
/// HH:mm:ss", "MM月dd日", "EEEE" (星期六 in zh_CN), "ah:mm" (下午3:05). Locale and
/// time zone start as those of base::Environment. A formatter is a value: copies are
/// independent.
class DateFormatter {
 public:
  enum class Style { None, Short, Medium, Long, Full };

  DateFormatter();  // no pattern: prints "" until given one
  explicit DateFormatter(std::string_view pattern);
  DateFormatter(const DateFormatter& other);
  DateFormatter& operator=(const DateFormatter& other);
  DateFormatter(DateFormatter&&) noexcept;
  DateFormatter& operator=(DateFormatter&&) noexcept;
  ~DateFormatter();

  void setDateFormat(std::string_view pattern);
  const std::string& dateFormat() const { return pattern_; }
  // Replace the pattern with the locale's pattern for the styles (the short time
  // style of zh_CN is "HH:mm"); a later setDateFormat replaces it again.
  void setDateStyle(Style style);
  void setTimeStyle(Style style);
  void setLocale(std::string_view localeId);  // "zh_CN", "en_US_POSIX"
  const std::string& locale() const { return locale_; }
  // An Olson id ("Asia/Shanghai", "GMT"); an unknown id behaves as GMT.
  void setTimeZone(std::string_view zoneId);
  const std::string& timeZone() const { return timeZone_; }

  std::string stringFromDate(double date) const;
  // The date the whole text gives, or nothing when the text does not fit the
  // pattern, has characters left over, or names an impossible date ("02-30"):
  // parsing is not lenient. Fields the pattern lacks are those of 2000-01-01 00:00
  // local time, as on iOS ("HH:mm" gives a time on 2000-01-01). An empty pattern
  // parses nothing.
  std::optional<double> dateFromString(std::string_view text) const;

 private:
  struct Icu;
  void rebuild();

  std::string pattern_;
  std::string locale_;
  std::string timeZone_;
  Style dateStyle_ = Style::None;
  Style timeStyle_ = Style::None;
  bool patternFromStyles_ = false;  // the locale's pattern is re-read when the locale changes
  std::unique_ptr<Icu> icu_;
};

/// Calendar fields of a date. Months count from 1; weekday runs 1 = Sunday to
/// 7 = Saturday; weekOfYear follows the locale's week rules (zh_CN: weeks start on
/// Monday).
struct DateComponents {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;     // filled by components(); ignored by dateFromComponents()
  int weekOfYear = 0;  // likewise

  bool operator==(const DateComponents&) const = default;
};

/// The Gregorian calendar in a time zone (NSCalendar). Time zone and locale start as
/// those of base::Environment.
class Calendar {
 public:
  Calendar();
  Calendar(std::string_view zoneId, std::string_view localeId);
  Calendar(const Calendar& other);
  Calendar& operator=(const Calendar& other);
  Calendar(Calendar&&) noexcept;
  Calendar& operator=(Calendar&&) noexcept;
  ~Calendar();

  // The fields of a date in this time zone; fractions of a second are dropped.
  DateComponents components(double date) const;
  // The date of the fields, overflow carried over: month 13 is January of the next
  // year, day 0 the last day of the month before, hour 24 the next day's 00:00.
  double dateFromComponents(const DateComponents& components) const;
  // Moves by whole months keeping the day, clamped to the end of a shorter month:
  // January 31 + 1 month is February 28 (29 in a leap year). Negative months go back.
  double dateByAddingMonths(double date, int months) const;
  double dateByAddingDays(double date, int days) const;  // same clock time, DST-safe
  // Days in the month (28 to 31); months out of 1 to 12 carry into other years.
  int daysInMonth(int year, int month) const;
  // The time zone's offset from GMT at that date, daylight saving included
  // (secondsFromGMTForDate:): 28800 for Asia/Shanghai.
  int secondsFromGmt(double date) const;

 private:
  struct Icu;
  std::unique_ptr<Icu> icu_;
};

// Whether the locale shows a 12-hour clock: its hour-and-minute pattern (ICU
// skeleton "jm") has an AM/PM field. zh_CN and en_GB: false; en_US: true. An empty
// locale id means the one of base::Environment.
bool uses12HourClock(std::string_view localeId = {});

/// NSNumberFormatter's styles: None prints a whole number without grouping ("1235"
/// for 1234.5, half-even rounding); Decimal groups by three and keeps up to three
/// fraction digits ("1,234.5").
enum class NumberStyle { None, Decimal };

// The number as the style prints it in the locale of base::Environment.
std::string stringFromNumber(double number, NumberStyle style);
// The number the whole text gives in that style, or nothing ("12abc", "", "abc").
// Decimal style reads grouping ("1,234.5"); no style does not.
std::optional<double> numberFromString(std::string_view text, NumberStyle style);

// A byte count in the file style of the byte-count formatter: decimal units (1 KB =
// 1,000 bytes), one unit word, adaptive precision (KB whole, MB one fraction digit,
// GB and above two, trailing zeros dropped). In zh_CN: 0 -> "零 KB", 1 -> "1 字节",
// 999 -> "999 字节", 1000 -> "1 KB", 1500000 -> "1.5 MB"; other locales use "Zero KB"
// and "bytes"/"byte".
std::string byteCountText(std::int64_t bytes);

}  // namespace base
