#include "Platform/geo/MapRegion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geo {

CoordinateRegion regionMakeWithDistance(Coordinate center, double latitudinalMeters, double longitudinalMeters) {
  constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180;
  // Near the poles a metre east spans ever more longitude; the floor keeps it finite.
  double cosLatitude = std::max(std::cos(center.latitude * std::numbers::pi / 180), 0.01);
  CoordinateSpan span{std::clamp(latitudinalMeters / kMetresPerDegree, 0.0, 180.0),
                      std::clamp(longitudinalMeters / (kMetresPerDegree * cosLatitude), 0.0, 360.0)};
  return {center, span};
}

}  // namespace geo
