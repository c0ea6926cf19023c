/*
 * Masks identifying numbers and tidies amounts and sizes for display, working on text rather than
 * on parsed numbers where it can. The two maskers that take a base::Value first pass it through
 * maskableText, which settles the empty cases so that their cuts have characters to work on.
 * Lengths and cuts for masking count UTF-16 units, not bytes. The functions keep no state between
 * calls.
 */
#include "AppCore/F.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/base/Strings.hpp"

#include <fmt/format.h>

#include <memory>

namespace {

// "" for nil, null, or a value whose "%@" text is empty; else that text.
std::optional<std::string> maskableText(const base::Value& value) {
  if (value.isNil()) { return std::nullopt; }
  std::string text = value.description();
  if (text.empty()) { return std::nullopt; }
  return text;
}

// The first group takes the one to three digits left over, the rest go in threes: "1234567" has 7
// % 3 = 1, so "1", then ",234" and ",567".
std::string groupDigits(std::string_view digits) {
  std::string out;
  size_t lead = digits.size() % 3;
  // Without this, a length divisible by three would start with an empty group and a comma:
  // ",123,456".
  if (lead == 0) { lead = 3; }
  out.append(digits.substr(0, lead));
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits.substr(i, 3));
  }
  return out;
}

}  // namespace

// "12345678901" becomes "123****8901".
std::string F::secureMobile(std::string_view text) {
  if (base::utf16Length(text) != 11) { return std::string(text); }
  return base::utf16Substring(text, 0, 3) + "****" + base::utf16Substring(text, 7);
}

std::string F::secureBankCard(const base::Value& text) {
  auto card = maskableText(text);
  if (!card) { return ""; }
  size_t length = base::utf16Length(*card);
  // Also keeps length - 4 below from wrapping round, as size_t has no negative values.
  if (length < 4) { return "****"; }
  return base::utf16Substring(*card, 0, 4) + "****" + base::utf16Substring(*card, length - 4);
}

std::string F::securePersonID(const base::Value& text) {
  auto id = maskableText(text);
  if (!id) { return ""; }
  size_t length = base::utf16Length(*id);
  // maskableText has ruled out empty text, so length - 1 cannot wrap. The run of asterisks is
  // fixed, whatever the length of the text.
  return base::utf16Substring(*id, 0, 1) + "****************" + base::utf16Substring(*id, length - 1);
}

std::string F::numberFormat(std::string_view text) {
  if (base::utf16Length(text) <= 2) { return std::string(text); }
  std::string_view sign;
  std::string_view body = text;
  // The length check above guarantees a first character to look at. The sign is set aside so that
  // it is not counted as a digit: "-123" stays as it is instead of becoming "-,123".
  if (body.front() == '-' || body.front() == '+') {
    sign = body.substr(0, 1);
    body.remove_prefix(1);
  }
  size_t dot = body.find('.');
  // With no dot, find gives npos and substr takes the whole body.
  std::string_view integer = body.substr(0, dot);
  if (base::utf16Length(integer) <= 3) { return std::string(text); }
  std::string out(sign);
  out += groupDigits(integer);
  if (dot != std::string_view::npos) {
    std::string_view fraction = body.substr(dot + 1);
    out += '.';
    // Stops at a second dot, so "1234.5.6" gives "1,234.5".
    out.append(fraction.substr(0, fraction.find('.')));
  }
  return out;
}

std::string F::clearZeroWithString(std::string_view text) {
  // Tested before any trimming, since "0.00" would otherwise shrink to "0".
  if (base::doubleValueOfText(text) == 0) { return "0.00"; }
  // Only zeros of a fraction are dropped: "100" keeps its digits.
  if (text.find('.') == std::string_view::npos) { return std::string(text); }
  std::string out(text);
  while (!out.empty() && out.back() == '0') { out.pop_back(); }
  // The dot goes only after the zeros: "12.00" becomes "12." and then "12".
  if (!out.empty() && out.back() == '.') { out.pop_back(); }
  return out;
}

std::string F::clearZeroWithDouble(double value) {
  // Six decimals set the limit: 12.5 passes through "12.500000" to "12.5", while 0.0000001 prints
  // as "0.000000" and ends as "0.00".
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
    // Ends the whole list instead of skipping one entry, so values after the gap are dropped.
    if (value.isMissing()) { break; }
    array.append(value);
  }
  return array;
}
