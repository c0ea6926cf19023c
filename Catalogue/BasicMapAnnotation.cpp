#include "Catalogue/BasicMapAnnotation.hpp"

std::shared_ptr<BasicMapAnnotation> BasicMapAnnotation::create(double latitude, double longitude) {
  // One allocation for the pin and its count: the map takes thousands of pins at once.
  struct Made : BasicMapAnnotation {
    Made(double latitude, double longitude) : BasicMapAnnotation(latitude, longitude) {}
  };
  return std::make_shared<Made>(latitude, longitude);
}

void BasicMapAnnotation::setCoordinate(geo::Coordinate coordinate) {
  latitude_ = coordinate.latitude;
  longitude_ = coordinate.longitude;
}
