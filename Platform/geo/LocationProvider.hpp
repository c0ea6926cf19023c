#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/geo/Location.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace geo {

class LocationManager;

/// Permission to locate, values as the platform numbers them.
enum class AuthorizationStatus {
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  AuthorizedAlways = 3,
  AuthorizedWhenInUse = 4,
};

inline bool isAuthorized(AuthorizationStatus status) {
  return status == AuthorizationStatus::AuthorizedAlways || status == AuthorizationStatus::AuthorizedWhenInUse;
}

/// The device's location service, shared by every location manager of the app: the
/// permission, the user's answer to a permission request, and the fixes. Nothing comes
/// from hardware: tests inject fixes and errors, the run mode sets a position. A fix
/// reaches only managers that are updating while the permission allows it (status 3
/// or 4), checked when it is delivered, on a later turn of the main run loop.
/// Main-thread only.
class LocationProvider : public std::enable_shared_from_this<LocationProvider> {
 public:
  static std::shared_ptr<LocationProvider> create();
  // The one managers use unless given another.
  static const std::shared_ptr<LocationProvider>& system();
  // A fresh system provider (not determined, no position, no answer).
  static void resetSystemForTesting();

  // Whether the device's location services are switched on (on unless a test or the
  // run mode switches them off); nothing else follows from it here.
  bool locationServicesEnabled() const { return servicesEnabled_; }
  void setLocationServicesEnabled(bool enabled) { servicesEnabled_ = enabled; }

  AuthorizationStatus authorizationStatus() const { return status_; }
  // The user changes the permission (in the settings, or answering a request): every
  // manager hears the change on a later turn. Setting the same status does nothing.
  void setAuthorizationStatus(AuthorizationStatus status);
  // How the user answers the next permission request. Without an answer a request
  // stays open until setAuthorizationStatus.
  void setRequestAnswer(std::optional<AuthorizationStatus> answer) { requestAnswer_ = answer; }
  // The kinds requested so far (AuthorizedAlways or AuthorizedWhenInUse), in order.
  const std::vector<AuthorizationStatus>& authorizationRequests() const { return requests_; }

  // Fixes and errors for every manager that is updating when they are delivered.
  void deliverLocations(const std::vector<Location>& locations);
  void deliverError(const base::Error& error);

  // The run mode: permission granted (always), and each manager that starts updating,
  // or is updating when the permission comes, gets one fix at this position.
  void simulatePosition(Coordinate position);
  const std::optional<Coordinate>& simulatedPosition() const { return simulated_; }

 private:
  friend class LocationManager;
  LocationProvider() = default;
  void attach(const std::shared_ptr<LocationManager>& manager);
  void requestAuthorization(AuthorizationStatus kind);
  // A fix at the simulated position for the manager, when there is one.
  void deliverSimulatedFix(const std::shared_ptr<LocationManager>& manager);
  std::vector<std::shared_ptr<LocationManager>> managers();

  bool servicesEnabled_ = true;
  AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
  std::optional<AuthorizationStatus> requestAnswer_;
  std::vector<AuthorizationStatus> requests_;
  std::optional<Coordinate> simulated_;
  std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace geo
