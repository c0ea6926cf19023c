#pragma once

#include "Platform/base/Value.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace base {
class DateFormatter;
}

/// Turns dates, server times, phone and card numbers, amounts and byte counts into the
/// texts screens show. Class methods only, main thread only.
///
/// Dates are seconds since 1970. Every date method shares one formatter (made on first
/// use with the device's locale and time zone): it sets its pattern and formats or
/// parses at once. Parsing is strict: a text that does not fit gives nothing.
class F {
 public:
  F() = delete;

  static std::string yyyyFromDate(double date);      // "yyyy"
  static std::string mmFromDate(double date);        // "MM", the month
  static std::string yyyyMMddFromDate(double date);  // "yyyy-MM-dd"
  static std::optional<double> yyyyMMddFromString(std::string_view text);
  static std::string yyyyMMFromDate(double date);  // "yyyy-MM"
  static std::optional<double> yyyyMMFromString(std::string_view text);
  // "mm-dd": minute and day of the month, as callers have always received it.
  static std::string MMddFromDate(double date);
  static std::optional<double> MMddFromString(std::string_view text);
  static std::string ymdDate(double date);  // "yyyy年MM月dd日"
  static std::optional<double> ymdFromString(std::string_view text);
  static std::string hhmmDate(double date);  // "HH:mm:00"
  static std::optional<double> hhmmFromString(std::string_view text);
  static std::string ymdHHmmDate(double date);  // "yyyy年MM月dd日 HH:mm:00"
  static std::optional<double> ymdHHmmFromString(std::string_view text);

  // How long ago a server time ("yyyy-MM-dd HH:mm:ss", device time zone) was, by the
  // difference of clock fields against now: "刚刚", "%d分钟前", "%d小时前" on the same
  // day, "MM-dd HH:mm" earlier that year, "yyyy-MM-dd" another year. A time later
  // today than now reads "刚刚". Nothing for a type other than 1 or a text that is not
  // such a time.
  static std::optional<std::string> convertWithTimeStr(std::string_view timeStr, int type);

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

  // The shared formatter, made on first use.
  static void _init();

 private:
  static base::DateFormatter& formatter();
  static std::string format(std::string_view pattern, double date);
  static std::optional<double> parse(std::string_view pattern, std::string_view text);
};

/// Gathers arguments into an array.
class M {
 public:
  M() = delete;
  // The values from the first up to the first missing one (the end of the list), in
  // order; a missing first value gives an empty array.
  static base::Value vaList2Array(std::initializer_list<base::Value> values);
};
