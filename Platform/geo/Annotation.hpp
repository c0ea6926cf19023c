#pragma once

#include "Platform/geo/Location.hpp"

#include <memory>
#include <optional>
#include <string>

namespace geo {

/// Something placed on a map at a coordinate; the app's annotation classes derive from it.
class Annotation {
 public:
  virtual ~Annotation() = default;
  virtual Coordinate coordinate() const = 0;
  virtual std::string title() const { return {}; }
  virtual std::string subtitle() const { return {}; }
};

using AnnotationPtr = std::shared_ptr<Annotation>;

/// An annotation whose place and texts its owner sets.
class PointAnnotation : public Annotation {
 public:
  Coordinate coordinate() const override { return coordinate_; }
  void setCoordinate(Coordinate coordinate) { coordinate_ = coordinate; }
  std::string title() const override { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  std::string subtitle() const override { return subtitle_; }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

 private:
  Coordinate coordinate_;
  std::string title_;
  std::string subtitle_;
};

/// The device's own position on a map that shows it; moved by the map's fixes.
class UserLocation : public Annotation {
 public:
  Coordinate coordinate() const override { return location_ ? location_->coordinate : Coordinate{}; }
  std::string title() const override { return "当前位置"; }
  // Nothing until the first fix.
  const std::optional<Location>& location() const { return location_; }
  void setLocation(const Location& location) { location_ = location; }

 private:
  std::optional<Location> location_;
};

}  // namespace geo
