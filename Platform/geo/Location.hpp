#pragma once

namespace geo {

/// A position in degrees (WGS-84).
struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const Coordinate&) const = default;
};

/// One fix of the location service.
struct Location {
  Coordinate coordinate;
  double altitude = 0;             // metres
  double horizontalAccuracy = 65;  // metres
  double timestamp = 0;            // wall seconds since 1970
};

// Great-circle distance in metres, on a sphere of the earth's mean radius.
double distanceBetween(const Coordinate& a, const Coordinate& b);

// Error codes of location fixes and geocoding (base::Error::code), the platform's values.
inline constexpr int kErrorLocationUnknown = 0;
inline constexpr int kErrorDenied = 1;
inline constexpr int kErrorNetwork = 2;
inline constexpr int kErrorGeocodeFoundNoResult = 8;
inline constexpr int kErrorGeocodeCanceled = 10;

}  // namespace geo
