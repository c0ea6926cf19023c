#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/geo/Geocoder.hpp"
#include "Platform/geo/Location.hpp"
#include "Platform/geo/LocationManager.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The launch fix: one location fix per loadCurrLocation, reverse-geocoded to the city
/// name the home tab reads. One per process; main-thread only.
class WQLocalManager : public geo::LocationManagerDelegate, public std::enable_shared_from_this<WQLocalManager> {
 public:
  // Where the run mode puts the device when not told otherwise.
  static constexpr geo::Coordinate kDefaultPosition{31.2304, 121.4737};  // Shanghai

  // Made on the first call; the same object afterwards.
  static const std::shared_ptr<WQLocalManager>& sharedInstance();

  // The run mode has no device: location access counts as granted and every fix is at
  // `position` (what `--position LAT,LON` gives, Shanghai without it).
  static void simulateDevicePosition(geo::Coordinate position = kDefaultPosition);
  // "LAT,LON" in decimal degrees ("31.23,121.47"); an error for anything else, or for a
  // latitude outside ±90 or a longitude outside ±180.
  static base::Result<geo::Coordinate> parsePosition(std::string_view text);

  // Starts updates without asking for permission: without access granted earlier no fix
  // arrives and strCity() keeps its value. The first fix stops the updates again.
  void loadCurrLocation();
  // The city of the last fix that geocoded to a place; "" until then.
  const std::string& strCity() const { return strCity_; }

  const std::shared_ptr<geo::LocationManager>& locationMgr() const { return locationMgr_; }
  const std::shared_ptr<geo::Geocoder>& clGeocoder() const { return clGeocoder_; }

  // Drops the instance, so the next sharedInstance() makes a fresh one.
  static void resetForTesting();

 private:
  WQLocalManager() = default;
  void initData();
  void didUpdateLocations(geo::LocationManager& manager, const std::vector<geo::Location>& locations) override;
  // Location errors leave the city as it is (the default bodies of the other hooks).

  std::string strCity_;
  std::shared_ptr<geo::LocationManager> locationMgr_;
  std::shared_ptr<geo::Geocoder> clGeocoder_;
};
