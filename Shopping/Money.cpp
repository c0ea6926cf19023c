/*
 * Turns decimal yuan text into integer cents and back without floating point. Record values are
 * first read as text, so they follow the same parsing rules as strings. Parsing never reports an
 * error: unreadable input gives 0, just like a real zero.
 */
#include "Shopping/Money.hpp"

#include "AppCore/ParamPair.hpp"

#include <fmt/format.h>

#include <limits>

namespace Money {

std::int64_t cents(std::string_view text) {
  while (!text.empty() && text.front() == ' ') { text.remove_prefix(1); }
  while (!text.empty() && text.back() == ' ') { text.remove_suffix(1); }
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) { return 0; }
  // Beyond this a yuan amount is not a deposit; refuse it rather than overflow.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000;
  std::int64_t yuan = 0;
  for (char c : whole) {
    if (c < '0' || c > '9' || yuan > kLimit) { return 0; }
    yuan = yuan * 10 + (c - '0');
  }
  int digits[3] = {0, 0, 0};
  for (size_t i = 0; i < fraction.size(); ++i) {
    const char c = fraction[i];
    if (c < '0' || c > '9') { return 0; }
    // Later digits must still be digits but do not affect rounding: "0.1249" gives 12.
    if (i < 3) { digits[i] = c - '0'; }
  }
  // Missing digits stay 0, so "1000.5" gives 100050. The sign comes last, so "-0.125" gives -13,
  // the mirror of 13.
  std::int64_t amount = yuan * 100 + digits[0] * 10 + digits[1] + (digits[2] >= 5 ? 1 : 0);
  return negative ? -amount : amount;
}

std::int64_t cents(const base::Value& value) {
  return cents(std::string_view(ParamPair::text(value)));
}

std::string format(std::int64_t cents) {
  const bool negative = cents < 0;
  // Negating as unsigned keeps the smallest int64 defined, where a signed negation would overflow.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  return fmt::format("{}{}.{:02}", negative ? "-" : "", magnitude / 100, magnitude % 100);
}

}  // namespace Money
