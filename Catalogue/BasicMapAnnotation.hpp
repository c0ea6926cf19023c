#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/geo/Annotation.hpp"

#include <memory>

/// The pin of one nearby row (a NearDealerRow or NearMateRow) on the home tab's maps.
class BasicMapAnnotation : public geo::Annotation {
 public:
  // initWithLatitude:andLongitude:
  static std::shared_ptr<BasicMapAnnotation> create(double latitude, double longitude);

  geo::Coordinate coordinate() const override { return {latitude_, longitude_}; }
  void setCoordinate(geo::Coordinate coordinate);
  double latitude() const { return latitude_; }
  void setLatitude(double latitude) { latitude_ = latitude; }
  double longitude() const { return longitude_; }
  void setLongitude(double longitude) { longitude_ = longitude; }
  // The row the pin stands for, shared with the list it came from.
  const base::Value& data() const { return data_; }
  void setData(base::Value data) { data_ = std::move(data); }

 private:
  BasicMapAnnotation(double latitude, double longitude) : latitude_(latitude), longitude_(longitude) {}

  double latitude_;
  double longitude_;
  base::Value data_;
};
