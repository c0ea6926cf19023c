#pragma once

#include <cstdint>

/// One calendar field of a date (seconds since 1970) in the user's calendar and time
/// zone. The chat screens' date helpers answer the same names from here.
namespace WQFramework {

std::int64_t year(double date);
std::int64_t month(double date);  // 1 to 12
std::int64_t day(double date);    // of the month
std::int64_t hour(double date);   // 0 to 23
std::int64_t minute(double date);
std::int64_t second(double date);
std::int64_t week(double date);     // week of the year, by the locale's week rules
std::int64_t weekday(double date);  // 1 = Sunday ... 7 = Saturday

}  // namespace WQFramework
