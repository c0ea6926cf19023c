#pragma once

#include "Platform/geo/Location.hpp"

#include <string>

namespace geo {

/// A geocoding answer: a place and where it is. Empty texts stand for values the
/// answer does not have (a municipality may come without a locality).
struct Placemark {
  std::string name;
  std::string locality;            // the city, "上海市"
  std::string administrativeArea;  // the province, "江苏省"; municipalities repeat the city
  std::string country;
  Coordinate coordinate;
};

}  // namespace geo
