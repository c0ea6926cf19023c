#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/geo/Location.hpp"
#include "Platform/geo/LocationProvider.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace geo {

class LocationManager;

/// Hears a location manager, on the main thread and never inside the manager's calls.
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  // The newest fix is last.
  virtual void didUpdateLocations(LocationManager& /*manager*/, const std::vector<Location>& /*locations*/) {}
  virtual void didFailWithError(LocationManager& /*manager*/, const base::Error& /*error*/) {}
  virtual void didChangeAuthorizationStatus(LocationManager& /*manager*/, AuthorizationStatus /*status*/) {}
};

/// Asks the device's location service for permission and fixes on behalf of one
/// owner. Main-thread only.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static std::shared_ptr<LocationManager> create(
      std::shared_ptr<LocationProvider> provider = LocationProvider::system());

  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  AuthorizationStatus authorizationStatus() const { return provider_->authorizationStatus(); }
  // Only while the status is not determined does a request ask the user; the answer
  // arrives as a status change.
  void requestWhenInUseAuthorization();
  void requestAlwaysAuthorization();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }
  // The latest fix delivered to this manager.
  const std::optional<Location>& location() const { return location_; }

 private:
  friend class LocationProvider;
  explicit LocationManager(std::shared_ptr<LocationProvider> provider) : provider_(std::move(provider)) {}
  void deliverLocations(const std::vector<Location>& locations);
  void deliverError(const base::Error& error);
  void deliverAuthorizationChange(AuthorizationStatus status);

  std::shared_ptr<LocationProvider> provider_;
  std::weak_ptr<LocationManagerDelegate> delegate_;
  bool updating_ = false;
  std::optional<Location> location_;
};

}  // namespace geo
