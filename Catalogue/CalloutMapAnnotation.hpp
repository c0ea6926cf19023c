/*
 * Holds a changeable position and the row whose call-out is shown there. create() sets only the
 * position, so data() is a default value until setData() is called. coordinate() builds its answer
 * from the two stored numbers at each call, so it follows setLatitude() and setLongitude().
 */
#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/geo/Annotation.hpp"

#include <memory>

/// The extra annotation a map page places on a selected pin to show its row's call-out.
class CalloutMapAnnotation : public geo::Annotation {
 public:
  // initWithLatitude:andLongitude:
  static std::shared_ptr<CalloutMapAnnotation> create(double latitude, double longitude);

  geo::Coordinate coordinate() const override { return {latitude_, longitude_}; }
  double latitude() const { return latitude_; }
  void setLatitude(double latitude) { latitude_ = latitude; }
  double longitude() const { return longitude_; }
  void setLongitude(double longitude) { longitude_ = longitude; }
  const base::Value& data() const { return data_; }
  void setData(base::Value data) { data_ = std::move(data); }

 private:
  CalloutMapAnnotation(double latitude, double longitude) : latitude_(latitude), longitude_(longitude) {}

  double latitude_;
  double longitude_;
  base::Value data_;
};
