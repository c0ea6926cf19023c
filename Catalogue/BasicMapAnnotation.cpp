#include "Catalogue/BasicMapAnnotation.hpp"

std::shared_ptr<BasicMapAnnotation> BasicMapAnnotation::create(double latitude, double longitude) {
  return std::shared_ptr<BasicMapAnnotation>(new BasicMapAnnotation(latitude, longitude));
}

void BasicMapAnnotation::setCoordinate(geo::Coordinate coordinate) {
  latitude_ = coordinate.latitude;
  longitude_ = coordinate.longitude;
}
