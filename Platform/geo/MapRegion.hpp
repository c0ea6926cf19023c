#pragma once

#include "Platform/geo/Location.hpp"

namespace geo {

/// How much of the map a region covers, in degrees.
struct CoordinateSpan {
  double latitudeDelta = 0;
  double longitudeDelta = 0;
  bool operator==(const CoordinateSpan&) const = default;
};

/// The part of the map shown: a centre and a span around it.
struct CoordinateRegion {
  Coordinate center;
  CoordinateSpan span;
  bool operator==(const CoordinateRegion&) const = default;
};

// The region of latitudinalMeters north to south and longitudinalMeters east to west
// around the centre.
CoordinateRegion regionMakeWithDistance(Coordinate center, double latitudinalMeters, double longitudinalMeters);

}  // namespace geo
