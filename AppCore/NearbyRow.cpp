/*
 * Formats row values as label text: a distance rounded to two decimals, or a value's description
 * with nil as an empty string.
 */
#include "AppCore/NearbyRow.hpp"

#include "AppCore/AppUtils.hpp"

#include <fmt/format.h>

namespace NearbyRow {

std::string distanceText(const base::Value& row) {
  // Longitude goes first.
  double km = AppUtils::LantitudeLongitudeDistLon(row["longtitude"].doubleValue(), row["latitude"].doubleValue());
  return fmt::format("{:.2f}km", km);
}

std::string labelText(const base::Value& value) {
  return value.isNil() ? std::string() : value.description();
}

}  // namespace NearbyRow
