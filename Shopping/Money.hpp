#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <string>
#include <string_view>

/// Deposit amounts of the shopping screens, in integer cents so that totals add up to the
/// cent (single-precision sums lost a cent on 33333.33 × 3).
namespace Money {

// A decimal text in yuan ("1000.5", "-3", "0.125") as cents, rounded half away from zero
// at the third decimal; empty or unreadable text is 0.
std::int64_t cents(std::string_view text);
// (a text argument picks the overload above)
inline std::int64_t cents(const std::string& text) {
  return cents(std::string_view(text));
}
inline std::int64_t cents(const char* text) {
  return cents(std::string_view(text));
}
// A record's value (decimal text, or a number read through its text form); missing is 0.
std::int64_t cents(const base::Value& value);
// "%.2f" of the amount: 200001 → "2000.01".
std::string format(std::int64_t cents);

}  // namespace Money
