/*
 * Creates heap-allocated map annotations whose coordinate is given at construction.
 */
#include "Catalogue/RVMapPoint.hpp"

std::shared_ptr<RVMapPoint> RVMapPoint::create(geo::Coordinate coordinate) {
  return std::shared_ptr<RVMapPoint>(new RVMapPoint(coordinate));
}
