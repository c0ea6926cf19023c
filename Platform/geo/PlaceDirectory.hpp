#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/geo/Placemark.hpp"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace geo {

/// What the geocoders know, offline: a table of Chinese cities, and answers or errors
/// a test injects for the next requests. Main-thread only.
class PlaceDirectory {
 public:
  struct City {
    std::string name;      // "苏州市"
    std::string province;  // "江苏省"
    Coordinate coordinate;
  };
  // How far from a city's centre a coordinate still reverse-geocodes to it.
  static constexpr double kCityRadiusMetres = 150000;

  static std::shared_ptr<PlaceDirectory> create(std::vector<City> cities);
  // The cities shipped in the resources ("geo/cities.json"); empty when the file is
  // missing or damaged.
  static const std::shared_ptr<PlaceDirectory>& system();
  static void resetSystemForTesting();
  // A JSON array of {"name", "province", "lat", "lon"}; entries without a name or
  // coordinates are skipped; a file that is no such array is an error.
  static base::Result<std::vector<City>> loadCities(const std::filesystem::path& file);

  // The nearest city within kCityRadiusMetres, as a placemark at the coordinate given;
  // nothing when no city is that near.
  std::vector<Placemark> reverse(const Coordinate& coordinate) const;
  // The city whose name (with or without its "市") occurs in the text, the longest name
  // first, then the one occurring first; placed at the city's centre. Nothing when no
  // city is named.
  std::vector<Placemark> forward(std::string_view address) const;

  // The next requests, of either kind, take these in order before the table is asked.
  void queueAnswer(std::vector<Placemark> placemarks);
  void queueError(base::Error error);
  // Used by the geocoder: the injected answer due now, if any.
  std::optional<base::Result<std::vector<Placemark>>> takeQueued();

  const std::vector<City>& cities() const { return cities_; }

 private:
  explicit PlaceDirectory(std::vector<City> cities) : cities_(std::move(cities)) {}
  static Placemark placemark(const City& city, const Coordinate& at);
  std::vector<City> cities_;
  std::deque<base::Result<std::vector<Placemark>>> queued_;
};

}  // namespace geo
