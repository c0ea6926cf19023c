/*
 * Turns dates, calendar fields, numbers and byte counts into localized text and back through ICU.
 * Dates are seconds as doubles outside and milliseconds inside ICU, so values are scaled at each
 * crossing. The formatter keeps its settings as plain fields and builds a new ICU object from them
 * after every change, while the calendar keeps one configured ICU calendar and works on clones of
 * it. ICU failures don't throw here: they come back as empty text, no value or a fallback number.
 * The number functions build a fresh format per call, and the 12-hour answer is cached per locale
 * behind a mutex.
 */
#include "Platform/base/Dates.hpp"

#include "Platform/base/Environment.hpp"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

namespace base {
namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

icu::UnicodeString icuText(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8Text(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::None:
      return icu::DateFormat::kNone;
    case DateFormatter::Style::Short:
      return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
      return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
      return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
      return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

// The locale's pattern for a date style and a time style; "" for none and none.
std::string stylePattern(DateFormatter::Style dateStyle, DateFormatter::Style timeStyle, const icu::Locale& locale) {
  // Returns before ICU is asked, so rebuild() sees an empty pattern and leaves the formatter
  // without a format.
  if (dateStyle == DateFormatter::Style::None && timeStyle == DateFormatter::Style::None) { return {}; }
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
  // Only a SimpleDateFormat can give its pattern as text; the cast also yields null when ICU made
  // no format at all.
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (simple == nullptr) { return {}; }
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return utf8Text(pattern);
}

std::string localeOrEnvironment(std::string_view localeId) {
  return localeId.empty() ? Environment::locale() : std::string(localeId);
}

std::unique_ptr<icu::NumberFormat> makeNumberFormat(NumberStyle style, const std::string& localeId) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(icu::Locale(localeId.c_str()), UNUM_DECIMAL, status));
  if (U_FAILURE(status) || !format) { return nullptr; }
  // None changes the decimal format in two ways: no grouping and no fraction digits. The rounding
  // mode stays ICU's half-even, so 1234.5 prints "1234" and 1235.5 prints "1236".
  if (style == NumberStyle::None) {
    format->setGroupingUsed(false);
    format->setMaximumFractionDigits(0);
  }
  return format;
}

}  // namespace

// --- DateFormatter ---

struct DateFormatter::Icu {
  std::unique_ptr<icu::SimpleDateFormat> format;  // null when the pattern is empty or refused
};

DateFormatter::DateFormatter()
    : locale_(Environment::locale()), timeZone_(Environment::timeZone()), icu_(std::make_unique<Icu>()) {
  rebuild();
}

// Delegates first so that locale and time zone are in place when the pattern is compiled; that
// first rebuild stops early on the empty pattern.
DateFormatter::DateFormatter(std::string_view pattern) : DateFormatter() {
  setDateFormat(pattern);
}

// Copies the settings and compiles a format of its own from them, so the two formatters share no
// ICU state.
DateFormatter::DateFormatter(const DateFormatter& other)
    : pattern_(other.pattern_),
      locale_(other.locale_),
      timeZone_(other.timeZone_),
      dateStyle_(other.dateStyle_),
      timeStyle_(other.timeStyle_),
      patternFromStyles_(other.patternFromStyles_),
      icu_(std::make_unique<Icu>()) {
  rebuild();
}

// Makes the full copy first and then moves it in, so an exception while copying leaves this
// formatter as it was.
DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
  if (this != &other) { *this = DateFormatter(other); }
  return *this;
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

// The styles are kept but no longer used; a later setDateStyle() or setTimeStyle() brings both
// back and overwrites this pattern.
void DateFormatter::setDateFormat(std::string_view pattern) {
  pattern_ = pattern;
  patternFromStyles_ = false;
  rebuild();
}

// The pattern comes from both styles together, so the time style set earlier still counts: Short
// here with Short already set for time gives a date and time pattern.
void DateFormatter::setDateStyle(Style style) {
  dateStyle_ = style;
  patternFromStyles_ = true;
  rebuild();
}

void DateFormatter::setTimeStyle(Style style) {
  timeStyle_ = style;
  patternFromStyles_ = true;
  rebuild();
}

// A pattern set by hand stays as it is and only its names and digits follow the new locale; a
// pattern made from styles is looked up again.
void DateFormatter::setLocale(std::string_view localeId) {
  locale_ = localeId;
  rebuild();
}

void DateFormatter::setTimeZone(std::string_view zoneId) {
  timeZone_ = zoneId;
  rebuild();
}

// Compiles the current settings into the ICU format. Every setter must end here, since printing
// and parsing read only the compiled format, not the fields.
void DateFormatter::rebuild() {
  if (!icu_) { icu_ = std::make_unique<Icu>(); }  // assigned to after a move
  icu::Locale locale(locale_.c_str());
  if (patternFromStyles_) { pattern_ = stylePattern(dateStyle_, timeStyle_, locale); }
  // Dropped before the early returns below, so an empty or refused pattern can't leave the
  // previous format in use.
  icu_->format.reset();
  if (pattern_.empty()) { return; }
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icuText(pattern_), locale, status);
  if (U_FAILURE(status)) { return; }  // a pattern ICU refuses prints "" and parses nothing
  // The format takes ownership of the time zone object.
  format->adoptTimeZone(icu::TimeZone::createTimeZone(icuText(timeZone_)));
  format->setLenient(false);
  icu_->format = std::move(format);
}

// Gives "" for NaN and infinity, for a formatter with no usable pattern, and for one that has been
// moved from.
std::string DateFormatter::stringFromDate(double date) const {
  if (!icu_ || !icu_->format || !std::isfinite(date)) { return {}; }
  icu::UnicodeString out;
  icu_->format->format(date * kMillisecondsPerSecond, out);
  return utf8Text(out);
}

std::optional<double> DateFormatter::dateFromString(std::string_view text) const {
  if (!icu_ || !icu_->format) { return std::nullopt; }
  icu::UnicodeString input = icuText(text);
  // Parsing writes into the calendar it is given, so a clone keeps this const method from changing
  // the formatter. The clone carries over the time zone and the strict setting.
  std::unique_ptr<icu::Calendar> calendar(icu_->format->getCalendar()->clone());
  UErrorCode status = U_ZERO_ERROR;
  calendar->clear();
  calendar->set(2000, UCAL_JANUARY, 1, 0, 0, 0);  // iOS's default for fields the pattern lacks
  icu::ParsePosition position(0);
  icu_->format->parse(input, *calendar, position);
  // Both numbers count UTF-16 units, so they compare directly: with "yyyy", the text "2024x" stops
  // at 4 of 5 and is rejected.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) { return std::nullopt; }
  UDate ms = calendar->getTime(status);  // not lenient: an impossible date fails here
  if (U_FAILURE(status)) { return std::nullopt; }
  return ms / kMillisecondsPerSecond;
}

// --- Calendar ---

struct Calendar::Icu {
  std::unique_ptr<icu::Calendar> calendar;  // const methods work on clones of it

  std::unique_ptr<icu::Calendar> copy() const {
    return std::unique_ptr<icu::Calendar>(calendar ? calendar->clone() : nullptr);
  }
};

Calendar::Calendar() : Calendar(Environment::timeZone(), Environment::locale()) {}

// The calendar takes ownership of the zone. The locale id is copied because a string_view need not
// end in the null that icu::Locale expects.
Calendar::Calendar(std::string_view zoneId, std::string_view localeId) : icu_(std::make_unique<Icu>()) {
  UErrorCode status = U_ZERO_ERROR;
  std::string locale(localeId);
  auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(icuText(zoneId)),
                                                           icu::Locale(locale.c_str()), status);
  if (U_FAILURE(status)) { return; }  // no calendar data: every answer is the epoch
  calendar->setLenient(true);         // overflowing fields carry over
  icu_->calendar = std::move(calendar);
}

// A moved-from source has no Icu; the copy then has an Icu with no calendar, which the methods
// handle.
Calendar::Calendar(const Calendar& other) : icu_(std::make_unique<Icu>()) {
  if (other.icu_) { icu_->calendar = other.icu_->copy(); }
}

Calendar& Calendar::operator=(const Calendar& other) {
  if (this != &other) { *this = Calendar(other); }
  return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

// ICU calls do nothing once status holds a failure, so one check at the end covers them all. On
// failure the result is the default fields: 1970-01-01 with weekday 0.
DateComponents Calendar::components(double date) const {
  DateComponents out;
  auto c = icu_ ? icu_->copy() : nullptr;
  if (!c) { return out; }
  UErrorCode status = U_ZERO_ERROR;
  c->setTime(date * kMillisecondsPerSecond, status);
  out.year = c->get(UCAL_YEAR, status);
  // ICU counts months from 0, so January comes back as 0 and leaves as 1.
  out.month = c->get(UCAL_MONTH, status) + 1;
  out.day = c->get(UCAL_DATE, status);
  out.hour = c->get(UCAL_HOUR_OF_DAY, status);
  out.minute = c->get(UCAL_MINUTE, status);
  out.second = c->get(UCAL_SECOND, status);
  out.weekday = c->get(UCAL_DAY_OF_WEEK, status);  // ICU counts 1 = Sunday too
  out.weekOfYear = c->get(UCAL_WEEK_OF_YEAR, status);
  if (U_FAILURE(status)) { return DateComponents{}; }
  return out;
}

double Calendar::dateFromComponents(const DateComponents& components) const {
  auto c = icu_ ? icu_->copy() : nullptr;
  if (!c) { return 0; }
  // The clone starts with a time of its own; without clearing, its milliseconds and week fields
  // could leak into the result.
  c->clear();
  c->set(UCAL_YEAR, components.year);
  c->set(UCAL_MONTH, components.month - 1);
  c->set(UCAL_DATE, components.day);
  c->set(UCAL_HOUR_OF_DAY, components.hour);
  c->set(UCAL_MINUTE, components.minute);
  c->set(UCAL_SECOND, components.second);
  UErrorCode status = U_ZERO_ERROR;
  UDate ms = c->getTime(status);
  // A failure gives 0, which can't be told apart from a real 1970-01-01 00:00 UTC.
  return U_FAILURE(status) ? 0 : ms / kMillisecondsPerSecond;
}

double Calendar::dateByAddingMonths(double date, int months) const {
  auto c = icu_ ? icu_->copy() : nullptr;
  if (!c) { return date; }
  UErrorCode status = U_ZERO_ERROR;
  c->setTime(date * kMillisecondsPerSecond, status);
  c->add(UCAL_MONTH, months, status);  // ICU pins the day to the shorter month's end
  UDate ms = c->getTime(status);
  return U_FAILURE(status) ? date : ms / kMillisecondsPerSecond;
}

// Moves the day field rather than adding 86,400 seconds, because a day on which daylight saving
// changes lasts 23 or 25 hours. The date comes back unchanged on failure.
double Calendar::dateByAddingDays(double date, int days) const {
  auto c = icu_ ? icu_->copy() : nullptr;
  if (!c) { return date; }
  UErrorCode status = U_ZERO_ERROR;
  c->setTime(date * kMillisecondsPerSecond, status);
  c->add(UCAL_DATE, days, status);
  UDate ms = c->getTime(status);
  return U_FAILURE(status) ? date : ms / kMillisecondsPerSecond;
}

int Calendar::daysInMonth(int year, int month) const {
  auto c = icu_ ? icu_->copy() : nullptr;
  if (!c) { return 0; }
  c->clear();
  // Day 1 exists in each month, so only the month can carry over: year 2023 with month 14 becomes
  // February 2024, which has 29 days.
  c->set(year, month - 1, 1);
  UErrorCode status = U_ZERO_ERROR;
  c->getTime(status);  // resolves an overflowing month before the maximum is read
  int days = c->getActualMaximum(UCAL_DATE, status);
  return U_FAILURE(status) ? 0 : days;
}

int Calendar::secondsFromGmt(double date) const {
  auto c = icu_ ? icu_->copy() : nullptr;
  if (!c) { return 0; }
  UErrorCode status = U_ZERO_ERROR;
  c->setTime(date * kMillisecondsPerSecond, status);
  // ICU keeps the standard offset and the daylight saving part apart, both in milliseconds:
  // 28,800,000 + 0 gives 28800 for Asia/Shanghai.
  int ms = c->get(UCAL_ZONE_OFFSET, status) + c->get(UCAL_DST_OFFSET, status);
  return U_FAILURE(status) ? 0 : ms / 1000;
}

// --- 12/24-hour clock ---

bool uses12HourClock(std::string_view localeId) {
  std::string id = localeOrEnvironment(localeId);
  // The pattern generator takes milliseconds to build; the answer never changes.
  static std::mutex mutex;
  static std::map<std::string, bool, std::less<>> answers;
  std::lock_guard lock(mutex);
  if (auto it = answers.find(id); it != answers.end()) { return it->second; }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icu::Locale(id.c_str()), status));
  bool twelve = false;
  if (U_SUCCESS(status)) {
    // "j" stands for the hour in the form the locale prefers, so the pattern that comes back shows
    // which clock it uses.
    std::string pattern = utf8Text(generator->getBestPattern(icu::UnicodeString(u"jm"), status));
    // Quoted text is literal, so the second h in "H 'h' mm" doesn't count. A doubled quote flips
    // the flag twice and changes nothing.
    bool quoted = false;
    for (char c : pattern) {
      if (c == '\'') { quoted = !quoted; }
      // h and K are the 12-hour hour fields; a, b and B the day periods that go with them.
      if (!quoted && (c == 'h' || c == 'K' || c == 'a' || c == 'b' || c == 'B')) { twelve = true; }
    }
  }
  // Failures are not stored, so the next call for that locale tries again.
  if (U_SUCCESS(status)) { answers.emplace(id, twelve); }
  return twelve;
}

// --- Numbers ---

std::string stringFromNumber(double number, NumberStyle style) {
  auto format = makeNumberFormat(style, Environment::locale());
  if (!format) { return {}; }
  icu::UnicodeString out;
  format->format(number, out);
  return utf8Text(out);
}

// The whole text must be used up. In style None "1,234" stops at the comma, at 1 of 5, and gives
// nothing; in Decimal style under en_US it gives 1234.
std::optional<double> numberFromString(std::string_view text, NumberStyle style) {
  auto format = makeNumberFormat(style, Environment::locale());
  icu::UnicodeString input = icuText(text);
  if (!format || input.isEmpty()) { return std::nullopt; }
  icu::Formattable result;
  icu::ParsePosition position(0);
  format->parse(input, result, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) { return std::nullopt; }
  UErrorCode status = U_ZERO_ERROR;
  double value = result.getDouble(status);
  if (U_FAILURE(status)) { return std::nullopt; }
  return value;
}

std::string byteCountText(std::int64_t bytes) {
  std::string localeId = Environment::locale();
  bool chinese = localeId.rfind("zh", 0) == 0;
  if (bytes == 0) { return chinese ? "零 KB" : "Zero KB"; }
  auto format = makeNumberFormat(NumberStyle::Decimal, localeId);
  if (!format) { return std::to_string(bytes); }
  auto text = [&](double value, int fractionDigits) {
    // Sets only the maximum, so trailing zeros are dropped: 1.5 with two digits prints "1.5".
    format->setMaximumFractionDigits(fractionDigits);
    icu::UnicodeString out;
    format->format(value, out);
    return utf8Text(out);
  };
  // Converted to double before the sign is removed, because the lowest int64 has no positive
  // counterpart. The sign itself stays in the printed value.
  double magnitude = std::fabs(static_cast<double>(bytes));
  if (magnitude < 1000) {
    std::string unit = chinese ? "字节" : magnitude == 1 ? "byte" : "bytes";
    return text(static_cast<double>(bytes), 0) + " " + unit;
  }
  // The two tables run in parallel and need the same length, as one index reads both.
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  static constexpr int kFractionDigits[] = {0, 1, 2, 2, 2, 2};
  // Must match std::round in rounded() below, or the unit could be chosen for a different number
  // than the one printed. Half-even would also show 2,500 bytes as "2 KB" instead of "3 KB".
  format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
  double value = static_cast<double>(bytes) / 1000;
  size_t unit = 0;
  // The size as it will be printed in the current unit. 999,960,000 bytes is 999.96 MB, which
  // rounds to 1000 at one digit, so the loop moves on and the text is "1 GB".
  auto rounded = [&] {
    double scale = std::pow(10.0, kFractionDigits[unit]);
    return std::round(std::fabs(value) * scale) / scale;
  };
  while (unit + 1 < std::size(kUnits) && rounded() >= 1000) {  // 999,999 bytes is "1 MB", not "1,000 KB"
    value /= 1000;
    ++unit;
  }
  return text(value, kFractionDigits[unit]) + " " + kUnits[unit];
}

}  // namespace base
