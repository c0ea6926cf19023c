/*
 * Each function splits the whole date with a newly made calendar and returns one field of the
 * result, so reading several fields of the same date repeats the split each time.
 */
#include "Platform/base/Dates.hpp"
#include "Widgets/NSDate+WQFramework.hpp"

namespace WQFramework {
namespace {

base::DateComponents fields(double date) {
  return base::Calendar().components(date);
}

}  // namespace

std::int64_t year(double date) {
  return fields(date).year;
}
std::int64_t month(double date) {
  return fields(date).month;
}
std::int64_t day(double date) {
  return fields(date).day;
}
std::int64_t hour(double date) {
  return fields(date).hour;
}
std::int64_t minute(double date) {
  return fields(date).minute;
}
std::int64_t second(double date) {
  return fields(date).second;
}
std::int64_t week(double date) {
  return fields(date).weekOfYear;
}
std::int64_t weekday(double date) {
  return fields(date).weekday;
}

}  // namespace WQFramework
