#pragma once

#include "Platform/geo/Annotation.hpp"

#include <memory>

/// A fixed point on a map, set once.
class RVMapPoint : public geo::Annotation {
 public:
  // initWithCoordinate:
  static std::shared_ptr<RVMapPoint> create(geo::Coordinate coordinate);

  geo::Coordinate coordinate() const override { return coordinate_; }

 private:
  explicit RVMapPoint(geo::Coordinate coordinate) : coordinate_(coordinate) {}

  geo::Coordinate coordinate_;
};
