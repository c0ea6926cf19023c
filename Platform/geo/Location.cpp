/*
 * Applies the haversine formula to two coordinates, turned from degrees into radians first.
 */
#include "Platform/geo/Location.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geo {

double distanceBetween(const Coordinate& a, const Coordinate& b) {
  constexpr double kEarthRadius = 6371008.8;
  constexpr double kRadians = std::numbers::pi / 180;
  double dLat = (b.latitude - a.latitude) * kRadians;
  double dLon = (b.longitude - a.longitude) * kRadians;
  double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.latitude * kRadians) *
                                                           std::cos(b.latitude * kRadians) * std::sin(dLon / 2) *
                                                           std::sin(dLon / 2);
  // Rounding can lift the root slightly above 1 for nearly opposite points, where asin would give
  // NaN, so it is capped.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace geo
