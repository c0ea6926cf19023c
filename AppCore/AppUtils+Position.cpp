/*
 * Stores the user's own position, measures distances from it or between two given points, and
 * picks extremes and pinyin from loosely typed values. For a distance, both positions become
 * points on a sphere, and the straight line between them is turned back into an arc along the
 * surface.
 */
#include "AppCore/AppUtils.hpp"
#include "Platform/base/Pinyin.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Keys spelt as stored files have them ("mylongtitude").
constexpr const char* kLatitude = "mylatitude";
constexpr const char* kLongitude = "mylongtitude";

constexpr double kEarthRadius = 6378137;                // metres
// Equals 2 × 6378137², so it must change together with kEarthRadius or the distances go wrong.
constexpr double kTwiceRadiusSquared = 81361263181538;  // 2R², m²

base::UserDefaults& defaults() {
  return base::UserDefaults::standard();
}

// The polar angle of a latitude (radians). Southern latitudes take their true angle;
// 0 stays the pole so that an absent own position (0, 0) reads as it always has.
double polarAngle(double latitude) {
  if (latitude == 0) { return 0; }
  return std::numbers::pi / 2 - latitude;
}

// A position in metres from the sphere's centre, with z along the polar axis.
struct Cartesian {
  double x, y, z;
};

Cartesian toCartesian(double longitudeDegrees, double latitudeDegrees) {
  double lambda = longitudeDegrees * std::numbers::pi / 180;
  double theta = polarAngle(latitudeDegrees * std::numbers::pi / 180);
  // Moves western longitudes into the range up to 2π: -90° becomes 3π/2.
  if (lambda < 0) { lambda = 2 * std::numbers::pi - std::fabs(lambda); }
  return {kEarthRadius * std::sin(theta) * std::cos(lambda), kEarthRadius * std::sin(theta) * std::sin(lambda),
          kEarthRadius * std::cos(theta)};
}

// Compares as float but returns the original element with its type intact. The strict comparison
// keeps the first of equal values, so for 3, 7, 7 the largest is the first 7. An empty array or a
// value that is no array gives an empty string.
base::Value extremeNum(const base::Value& array, bool largest) {
  if (!array.isArray() || array.size() == 0) { return base::Value(""); }
  base::Value best = array.at(0);
  float bestValue = static_cast<float>(best.doubleValue());
  for (const base::Value& item : array.items()) {
    float value = static_cast<float>(item.doubleValue());
    if (largest ? value > bestValue : value < bestValue) {
      best = item;
      bestValue = value;
    }
  }
  return best;
}

}  // namespace

void AppUtils::setMyLantitudeDist(const base::Value& latitude, const base::Value& longitude) {
  defaults().setObject(latitude, kLatitude);
  defaults().setObject(longitude, kLongitude);
  (void)defaults().synchronize();
}

// Takes longitude first, the reverse of setMyLantitudeDist; swapped arguments would compile
// without complaint.
double AppUtils::LantitudeLongitudeDistLon(double longitude, double latitude) {
  double ownLatitude = defaults().objectForKey(kLatitude).doubleValue();
  double ownLongitude = defaults().objectForKey(kLongitude).doubleValue();
  return LantitudeLongitudeDistLon(ownLongitude, ownLatitude, longitude, latitude);
}

double AppUtils::LantitudeLongitudeDistLon(double longitude1, double latitude1, double longitude2, double latitude2) {
  Cartesian a = toCartesian(longitude1, latitude1);
  Cartesian b = toCartesian(longitude2, latitude2);
  // The law of cosines gives chord² = 2R² − 2R²·cos(angle), solved below for the cosine. For
  // points a quarter turn apart chord² is 2R², the cosine 0 and the result about 10018.75 km.
  double chord = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  // Rounding can push the cosine a hair past ±1 for equal or opposite points.
  double cosine = std::clamp((kTwiceRadiusSquared - chord * chord) / kTwiceRadiusSquared, -1.0, 1.0);
  // The arc is radius times angle; dividing by 1000 turns metres into kilometres.
  return kEarthRadius * std::acos(cosine) / 1000;
}

// Nil and empty text both give no value, so a caller need not test for an empty reading of an
// absent name.
std::optional<std::string> AppUtils::getNamePinYingWithName(const base::Value& name) {
  if (name.isNil()) { return std::nullopt; }
  std::string text = name.description();
  if (text.empty()) { return std::nullopt; }
  return base::pinyin(text);
}

base::Value AppUtils::getMaxNum(const base::Value& array) {
  return extremeNum(array, /*largest=*/true);
}
base::Value AppUtils::getMinNum(const base::Value& array) {
  return extremeNum(array, /*largest=*/false);
}
