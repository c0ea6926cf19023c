/*
 * Measures, validates, escapes and formats text without keeping any state, so the methods can be
 * called in any order. The validators are whole-text regular expressions, and the money checks all
 * end in the overload that takes a digit count. URL encoding and decoding work byte by byte on
 * UTF-8, while both money formats share one helper that cuts the printed digits. Failures come
 * back as an empty optional or false.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/F.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/base/Regex.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/TextLayout.hpp"

#include <fmt/format.h>

#include <cmath>

namespace {

constexpr double kMaxTextHeight = 20000;

// Plain ASCII ranges keep the result independent of the locale; every byte of a multi-byte UTF-8
// character fails them and gets escaped.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// Returns -1 for a character that is not a hexadecimal digit, so callers must check before
// combining digits.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') { return c - '0'; }
  if (c >= 'a' && c <= 'f') { return c - 'a' + 10; }
  if (c >= 'A' && c <= 'F') { return c - 'A' + 10; }
  return -1;
}

// Searches nested arrays and dictionaries depth first and stops at the first NaN or infinity.
bool holdsNonFiniteNumber(const base::Value& value) {
  if (value.isReal()) { return !std::isfinite(value.doubleValue()); }
  for (const auto& item : value.items()) {
    if (holdsNonFiniteNumber(item)) { return true; }
  }
  for (const auto& [key, item] : value.entries()) {
    if (holdsNonFiniteNumber(item)) { return true; }
  }
  return false;
}

// "%lf", the fraction cut to `digits`, then grouped by three.
std::string moneyText(double value, size_t digits) {
  // This prints six decimals, so 1234.5678 gives "1234.567800"; cut to 3 digits it becomes
  // "1234.567" before grouping. Rounding still happens at the sixth decimal: 1.9999999 prints as
  // "2.000000".
  std::string printed = fmt::format("{:f}", value);
  // NaN and infinity print as words with no point or digits, so they skip the splitting and
  // grouping.
  if (!std::isfinite(value)) { return printed; }
  size_t dot = printed.find('.');
  std::string integer = printed.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : printed.substr(dot + 1, digits);
  return F::numberFormat(integer + "." + fraction);
}

}  // namespace

ui::Size AppUtils::sizeWithFont(const ui::Font& font, std::string_view text) {
  return ui::TextLayout::singleLineSize(text, font);
}

ui::Size AppUtils::getsize(std::string_view text, double width, double fontSize) {
  return ui::TextLayout::boundingSize(text, ui::Font::system(fontSize), {width, kMaxTextHeight},
                                      ui::LineBreakMode::wordWrap);
}

bool AppUtils::isValidEmail(std::string_view text) {
  return base::regexFullMatch(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})", text);
}

bool AppUtils::isValidateMobile(std::string_view text) {
  return base::regexFullMatch(R"(^(1)\d{10}$)", text);
}

bool AppUtils::isValidateNumber(std::string_view text) {
  return base::regexFullMatch(R"(^\d{1,}$)", text);
}

bool AppUtils::isValidateBankCard(std::string_view text) {
  return base::regexFullMatch(R"(^\d{13,20}$)", text);
}

bool AppUtils::isValidatePersonCard(std::string_view text) {
  // The groups add up to 17 digits; the 18th character may be a digit or an X in either case.
  return base::regexFullMatch(R"(^(\d{6})(\d{4})(\d{2})(\d{2})(\d{3})([0-9]|X|x)$)", text);
}

bool AppUtils::isValidateMoney(std::string_view text, int maxDecimalsCount) {
  // The digits are written "\d+" rather than the nested "(\d+)+", which matches the
  // same texts but backtracks exponentially on a long run of digits that fails.
  std::string pattern;
  if (maxDecimalsCount > 0) {
    // Doubled braces are literal to fmt, so a count of 2 yields ^\d+(\.\d{0,2})?$, which accepts
    // "5", "5." and "5.25".
    pattern = fmt::format(R"(^\d+(\.\d{{0,{}}})?$)", maxDecimalsCount);
  } else if (maxDecimalsCount < 0) {
    pattern = R"(^\d+(\.\d{1,})?$)";
  } else {
    pattern = R"(^\d+$)";
  }
  // The second pattern needs another digit after the 0, so "0" and "0.5" still pass.
  return base::regexFullMatch(pattern, text) && !base::regexFullMatch(R"(^0(\d+)$)", text);
}

bool AppUtils::isValidateMoney(std::string_view text) {
  return isValidateMoney(text, -1);
}
bool AppUtils::isValidate2Money(std::string_view text) {
  return isValidateMoney(text, 2);
}

bool AppUtils::isStrNil(const base::Value& value) {
  if (value.isNil()) { return true; }
  if (!value.isText()) { return false; }
  return base::trimWhitespace(value.text()).empty();
}

std::string AppUtils::encodeUrlString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a byte above 0x7F would be negative and not print as two hexadecimal
    // digits. "é" becomes "%C3%A9".
    auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out += ch;
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

std::optional<std::string> AppUtils::decodeUrlString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: "%4" stops here (2 >= 2), while "%41" goes on (2 <
      // 3) and gives 4 * 16 + 1 = 65, "A".
      if (i + 2 >= text.size()) { return std::nullopt; }  // cut-off escape
      int high = hexDigit(text[i + 1]);
      int low = hexDigit(text[i + 2]);
      if (high < 0 || low < 0) { return std::nullopt; }
      out += static_cast<char>(high * 16 + low);
      // Skips the two digits; the loop's own step passes the "%". Decoded bytes are not looked at
      // again, so "%2B" stays a plus sign.
      i += 2;
    } else {
      out += c;
    }
  }
  // Checked on the whole result, because one character may be spread over several escapes.
  if (!base::isValidUtf8(out)) { return std::nullopt; }
  return out;
}

std::optional<std::string> AppUtils::dataTransferToJson(const base::Value& object) {
  if (!object.isArray() && !object.isDictionary()) { return std::nullopt; }
  if (holdsNonFiniteNumber(object)) { return std::nullopt; }  // JSON has no NaN or infinity
  std::string text = object.toJson(/*pretty=*/true);
  if (text.empty()) { return std::nullopt; }
  return text;
}

std::optional<double> AppUtils::nsNumberFromString(std::string_view text) {
  return base::numberFromString(text, base::NumberStyle::None);
}

std::string AppUtils::nStringFromNsnumber(double number) {
  return base::stringFromNumber(number, base::NumberStyle::Decimal);
}

std::string AppUtils::moenyFormat(double value) {
  return moneyText(value, 3);
}
std::string AppUtils::moeny2Format(double value) {
  return moneyText(value, 2);
}

base::Value AppUtils::banks() {
  struct Bank {
    const char* id;
    const char* code;
    const char* name;
  };
  static constexpr Bank kBanks[] = {
      {"1", "ICBC", "中国工商银行"}, {"2", "CCB", "中国建设银行"},   {"3", "CMB", "招商银行"},
      {"4", "BOC", "中国银行"},      {"5", "EMS", "中国邮政银行"},   {"6", "BCM", "交通银行"},
      {"7", "CGB", "广发银行"},      {"8", "SB", "浦发银行"},        {"9", "CEB", "中国光大银行"},
      {"10", "PAB", "平安银行"},     {"11", "HB", "华夏银行"},       {"12", "CNCB", "中信银行"},
      {"13", "ABC", "中国农业银行"}, {"14", "CMBC", "中国民生银行"}, {"15", "CIB", "兴业银行"},
      {"16", "BOD", "东莞银行"},
  };
  // Each call builds a new array in the table's order; the ids are written as texts, not numbers.
  base::Value list = base::Value::array();
  for (const Bank& bank : kBanks) {
    list.append(base::Value::dictionary({{"bankid", bank.id}, {"code", bank.code}, {"name", bank.name}}));
  }
  return list;
}
