#pragma once

#include "Platform/geo/Geocoder.hpp"
#include "Platform/geo/Location.hpp"
#include "Platform/geo/LocationManager.hpp"
#include "Platform/geo/Placemark.hpp"
#include "Platform/ui/AlertView.hpp"

#include <memory>
#include <vector>

class Location;

/// Hears a Location: its fixes, the address of each fix when it asks for addresses, and
/// the user's refusal to open the settings.
class LocationDelegate {
 public:
  virtual ~LocationDelegate() = default;
  // A fix, in degrees.
  virtual void locationLongitudeLatitude(Location& location, double longitude, double latitude) = 0;
  // True switches reverse geocoding on: each fix is followed by its first placemark,
  // unless the geocoding fails or finds nothing.
  virtual bool answersLocationAddress() const { return false; }
  virtual void locationAddress(Location& location, const geo::Placemark& address) {
    (void)location;
    (void)address;
  }
  // The user answered "返回" to the alert that location access is off.
  virtual void locationFail(Location& location) { (void)location; }
};

/// The device's position for one screen, which owns it: asks for location access (or
/// tells the user to switch it on in the settings), reports each fix to its delegate,
/// reverse-geocodes it when the delegate takes addresses, and stops after the first fix
/// unless asked to repeat. Stops when released. Main-thread only.
class Location : public geo::LocationManagerDelegate,
                 public ui::AlertViewDelegate,
                 public std::enable_shared_from_this<Location> {
 public:
  static constexpr const char* kAccessOffMessage = "定位访问未开启,请在设置中心开启";

  static std::shared_ptr<Location> create();
  ~Location() override;
  Location(const Location&) = delete;
  Location& operator=(const Location&) = delete;

  std::shared_ptr<LocationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LocationDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<geo::LocationManager>& locMg() const { return locMg_; }
  // Null until the first reverse geocoding.
  const std::shared_ptr<geo::Geocoder>& geocoder() const { return geocoder_; }
  bool isRepeat() const { return isRepeat_; }

  // With access granted, starts updates. With access restricted or denied, shows the
  // alert that sends the user to the app's settings page. Not asked yet: asks for access
  // to locate at all times and starts once it is granted (systems before 8 ask the user
  // themselves, so updates start at once there).
  void start(bool repeat);
  void stop();
  // The fix's first placemark goes to the delegate, when it still takes addresses.
  void geocodeLocation(const geo::Location& location);

  // Location-manager and alert hooks.
  void didUpdateLocations(geo::LocationManager& manager, const std::vector<geo::Location>& locations) override;
  void didChangeAuthorizationStatus(geo::LocationManager& manager, geo::AuthorizationStatus status) override;
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

 private:
  Location() = default;

  std::weak_ptr<LocationDelegate> delegate_;
  std::shared_ptr<geo::LocationManager> locMg_;
  std::shared_ptr<geo::Geocoder> geocoder_;
  bool isRepeat_ = false;
};
