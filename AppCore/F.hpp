#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

/// Turns phone and card numbers, amounts and byte counts into the texts screens show
/// (dates are in AppCore/Dates.hpp). Class methods only, main thread only.
class F {
 public:
  F() = delete;

  // 11 characters become "abc****hijk"; any other length comes back unchanged.
  static std::string secureMobile(std::string_view text);
  // "" for nil, null or an empty description; else the first 4 and last 4 characters
  // around "****". A text under 4 characters gives "****" alone (nothing to show).
  static std::string secureBankCard(const base::Value& text);
  // "" for nil, null or an empty description; else the first and last characters
  // around 16 asterisks.
  static std::string securePersonID(const base::Value& text);

  // Groups the integer digits by three with ",": "1234567.89" -> "1,234,567.89";
  // texts of at most 2 characters, or with at most 3 integer digits, come back as they
  // are; a third "."-piece is dropped. A leading sign is kept in front of the groups.
  static std::string numberFormat(std::string_view text);

  // Drops the trailing zeros of a fraction: "12.50" -> "12.5", "12.00" -> "12"; a text
  // whose value is 0 (or that has none) gives "0.00"; a text without "." comes back
  // unchanged.
  static std::string clearZeroWithString(std::string_view text);
  // The value printed with six decimals, then as clearZeroWithString.
  static std::string clearZeroWithDouble(double value);

  // Byte counts in the byte-count formatter's file style ("1.5 MB", "999 字节").
  static std::string MBWithBytesSize(std::int64_t bytes);
  static std::string MBWithData(std::string_view data);
  // Sizes the pointer it is given (8 bytes), never what it points to: kept as it was.
  static std::string MBWithBytes(const void* bytes);
};

/// Gathers arguments into an array.
class M {
 public:
  M() = delete;
  // The values from the first up to the first missing one (the end of the list), in
  // order; a missing first value gives an empty array.
  static base::Value vaList2Array(std::initializer_list<base::Value> values);
};
