#include "AppCore/F.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/base/Strings.hpp"

#include <fmt/format.h>

#include <memory>

namespace {

std::unique_ptr<base::DateFormatter>& sharedFormatter() {
  static std::unique_ptr<base::DateFormatter> formatter;
  return formatter;
}

// "" for nil, null, or a value whose "%@" text is empty; else that text.
std::optional<std::string> maskableText(const base::Value& value) {
  if (value.isNil()) { return std::nullopt; }
  std::string text = value.description();
  if (text.empty()) { return std::nullopt; }
  return text;
}

std::string groupDigits(std::string_view digits) {
  std::string out;
  size_t lead = digits.size() % 3;
  if (lead == 0) { lead = 3; }
  out.append(digits.substr(0, lead));
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits.substr(i, 3));
  }
  return out;
}

}  // namespace

void F::_init() {
  auto& formatter = sharedFormatter();
  if (!formatter) { formatter = std::make_unique<base::DateFormatter>(); }
}

base::DateFormatter& F::formatter() {
  _init();
  return *sharedFormatter();
}

std::string F::format(std::string_view pattern, double date) {
  base::DateFormatter& f = formatter();
  f.setDateFormat(pattern);
  return f.stringFromDate(date);
}

std::optional<double> F::parse(std::string_view pattern, std::string_view text) {
  base::DateFormatter& f = formatter();
  f.setDateFormat(pattern);
  return f.dateFromString(text);
}

std::string F::yyyyFromDate(double date) {
  return format("yyyy", date);
}
std::string F::mmFromDate(double date) {
  return format("MM", date);
}
std::string F::yyyyMMddFromDate(double date) {
  return format("yyyy-MM-dd", date);
}
std::optional<double> F::yyyyMMddFromString(std::string_view text) {
  return parse("yyyy-MM-dd", text);
}
std::string F::yyyyMMFromDate(double date) {
  return format("yyyy-MM", date);
}
std::optional<double> F::yyyyMMFromString(std::string_view text) {
  return parse("yyyy-MM", text);
}
std::string F::MMddFromDate(double date) {
  return format("mm-dd", date);
}
std::optional<double> F::MMddFromString(std::string_view text) {
  return parse("mm-dd", text);
}
std::string F::ymdDate(double date) {
  return format("yyyy年MM月dd日", date);
}
std::optional<double> F::ymdFromString(std::string_view text) {
  return parse("yyyy年MM月dd日", text);
}
std::string F::hhmmDate(double date) {
  return format("HH:mm:00", date);
}
std::optional<double> F::hhmmFromString(std::string_view text) {
  return parse("HH:mm:00", text);
}
std::string F::ymdHHmmDate(double date) {
  return format("yyyy年MM月dd日 HH:mm:00", date);
}
std::optional<double> F::ymdHHmmFromString(std::string_view text) {
  return parse("yyyy年MM月dd日 HH:mm:00", text);
}

std::optional<std::string> F::convertWithTimeStr(std::string_view timeStr, int type) {
  if (type != 1) { return std::nullopt; }
  // "SS" reads the last field as hundredths of a second; it never matters here.
  auto time = parse("yyyy-MM-dd HH:mm:SS", timeStr);
  if (!time) { return std::nullopt; }
  double now = base::Clock::current().wallNow();
  base::Calendar calendar;
  base::DateComponents then = calendar.components(*time);
  base::DateComponents current = calendar.components(now);
  if (then.year != current.year) { return format("yyyy-MM-dd", *time); }
  if (then.month != current.month || then.day != current.day) { return format("MM-dd HH:mm", *time); }
  // Differences of the clock fields, not elapsed time: 10:59 read at 11:01 is an hour.
  if (*time > now) { return std::string("刚刚"); }
  if (then.hour != current.hour) { return fmt::format("{}小时前", current.hour - then.hour); }
  if (then.minute != current.minute) { return fmt::format("{}分钟前", current.minute - then.minute); }
  return std::string("刚刚");
}

std::string F::secureMobile(std::string_view text) {
  if (base::utf16Length(text) != 11) { return std::string(text); }
  return base::utf16Substring(text, 0, 3) + "****" + base::utf16Substring(text, 7);
}

std::string F::secureBankCard(const base::Value& text) {
  auto card = maskableText(text);
  if (!card) { return ""; }
  size_t length = base::utf16Length(*card);
  if (length < 4) { return "****"; }
  return base::utf16Substring(*card, 0, 4) + "****" + base::utf16Substring(*card, length - 4);
}

std::string F::securePersonID(const base::Value& text) {
  auto id = maskableText(text);
  if (!id) { return ""; }
  size_t length = base::utf16Length(*id);
  return base::utf16Substring(*id, 0, 1) + "****************" + base::utf16Substring(*id, length - 1);
}

std::string F::numberFormat(std::string_view text) {
  if (base::utf16Length(text) <= 2) { return std::string(text); }
  std::string_view sign;
  std::string_view body = text;
  if (body.front() == '-' || body.front() == '+') {
    sign = body.substr(0, 1);
    body.remove_prefix(1);
  }
  size_t dot = body.find('.');
  std::string_view integer = body.substr(0, dot);
  if (base::utf16Length(integer) <= 3) { return std::string(text); }
  std::string out(sign);
  out += groupDigits(integer);
  if (dot != std::string_view::npos) {
    std::string_view fraction = body.substr(dot + 1);
    out += '.';
    out.append(fraction.substr(0, fraction.find('.')));
  }
  return out;
}

std::string F::clearZeroWithString(std::string_view text) {
  if (base::doubleValueOfText(text) == 0) { return "0.00"; }
  // Only zeros of a fraction are dropped: "100" keeps its digits.
  if (text.find('.') == std::string_view::npos) { return std::string(text); }
  std::string out(text);
  while (!out.empty() && out.back() == '0') { out.pop_back(); }
  if (!out.empty() && out.back() == '.') { out.pop_back(); }
  return out;
}

std::string F::clearZeroWithDouble(double value) {
  return clearZeroWithString(fmt::format("{:f}", value));
}

std::string F::MBWithBytesSize(std::int64_t bytes) {
  return base::byteCountText(bytes);
}

std::string F::MBWithData(std::string_view data) {
  return MBWithBytesSize(static_cast<std::int64_t>(data.size()));
}

std::string F::MBWithBytes(const void* bytes) {
  return MBWithBytesSize(static_cast<std::int64_t>(sizeof bytes));
}

base::Value M::vaList2Array(std::initializer_list<base::Value> values) {
  base::Value array = base::Value::array();
  for (const base::Value& value : values) {
    if (value.isMissing()) { break; }
    array.append(value);
  }
  return array;
}
