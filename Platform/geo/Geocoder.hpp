#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/geo/Location.hpp"
#include "Platform/geo/PlaceDirectory.hpp"
#include "Platform/geo/Placemark.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace geo {

/// Turns coordinates into places and place names into coordinates, from a
/// PlaceDirectory. Each completion runs exactly once, on a later turn of the main run
/// loop: with placemarks and no error, or with no placemarks and an error
/// (kErrorGeocodeFoundNoResult when nothing matched). Main-thread only.
class Geocoder {
 public:
  using Completion =
      std::function<void(const std::vector<Placemark>& placemarks, const std::optional<base::Error>& error)>;

  static std::shared_ptr<Geocoder> create(std::shared_ptr<PlaceDirectory> directory = PlaceDirectory::system());

  void reverseGeocodeLocation(const Location& location, Completion completion);
  void geocodeAddressString(const std::string& address, Completion completion);
  // Requests not yet answered complete with kErrorGeocodeCanceled.
  void cancelGeocode();
  bool isGeocoding() const;

 private:
  struct Request {
    Completion completion;
    bool done = false;
  };
  explicit Geocoder(std::shared_ptr<PlaceDirectory> directory) : directory_(std::move(directory)) {}
  void answerLater(Completion completion, base::Result<std::vector<Placemark>> answer);

  std::shared_ptr<PlaceDirectory> directory_;
  std::vector<std::shared_ptr<Request>> pending_;
};

}  // namespace geo
