/*
 * Holds the permission and the simulated position, and fans out fixes, errors and status changes
 * to the attached managers. Each delivery is a task posted to the main run loop that holds its
 * manager weakly, so it neither runs inside the caller nor keeps a manager alive. The manager then
 * decides whether its delegate hears it.
 */
#include "Platform/geo/LocationProvider.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/geo/LocationManager.hpp"

namespace geo {

namespace {

std::shared_ptr<LocationProvider>& systemProvider() {
  // Allocated once and not destroyed at exit. A reset assigns a new provider through the returned
  // reference; managers made earlier keep the one they hold.
  static auto* provider = new std::shared_ptr<LocationProvider>(LocationProvider::create());
  base::registerResetForTesting("geo::LocationProvider", &LocationProvider::resetSystemForTesting);
  return *provider;
}

}  // namespace

std::shared_ptr<LocationProvider> LocationProvider::create() {
  return std::shared_ptr<LocationProvider>(new LocationProvider());
}

const std::shared_ptr<LocationProvider>& LocationProvider::system() {
  return systemProvider();
}

void LocationProvider::resetSystemForTesting() {
  systemProvider() = create();
}

void LocationProvider::setAuthorizationStatus(AuthorizationStatus status) {
  base::assertMainThread();
  if (status == status_) { return; }
  // Stored before the tasks are posted, because managers check the current status again when a fix
  // reaches them.
  status_ = status;
  for (const auto& manager : managers()) {
    base::RunLoop::main().post([weak = std::weak_ptr<LocationManager>(manager), status] {
      if (auto m = weak.lock()) { m->deliverAuthorizationChange(status); }
    });
  }
}

void LocationProvider::deliverLocations(const std::vector<Location>& locations) {
  base::assertMainThread();
  if (locations.empty()) { return; }
  for (const auto& manager : managers()) {
    base::RunLoop::main().post([weak = std::weak_ptr<LocationManager>(manager), locations] {
      if (auto m = weak.lock()) { m->deliverLocations(locations); }
    });
  }
}

void LocationProvider::deliverError(const base::Error& error) {
  base::assertMainThread();
  for (const auto& manager : managers()) {
    base::RunLoop::main().post([weak = std::weak_ptr<LocationManager>(manager), error] {
      if (auto m = weak.lock()) { m->deliverError(error); }
    });
  }
}

void LocationProvider::simulatePosition(Coordinate position) {
  base::assertMainThread();
  simulated_ = position;
  // Granting the permission leads each updating manager through deliverAuthorizationChange to its
  // fix. Going on to the loop below would send a second one.
  if (!isAuthorized(status_)) {
    // Updating managers get their fix with the status change.
    setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
    return;
  }
  for (const auto& manager : managers()) {
    if (manager->isUpdatingLocation()) { deliverSimulatedFix(manager); }
  }
}

void LocationProvider::attach(const std::shared_ptr<LocationManager>& manager) {
  // Dead managers are swept out here, so the list does not grow with every manager ever made.
  std::erase_if(managers_, [](const auto& m) { return m.expired(); });
  managers_.push_back(manager);
}

void LocationProvider::requestAuthorization(AuthorizationStatus kind) {
  // Recorded even when the status is already settled and the user would not be asked.
  requests_.push_back(kind);
  if (status_ != AuthorizationStatus::NotDetermined || !requestAnswer_) { return; }
  setAuthorizationStatus(*requestAnswer_);
}

void LocationProvider::deliverSimulatedFix(const std::shared_ptr<LocationManager>& manager) {
  if (!simulated_) { return; }
  Location fix;
  fix.coordinate = *simulated_;
  fix.timestamp = base::Clock::current().wallNow();
  base::RunLoop::main().post([weak = std::weak_ptr<LocationManager>(manager), fix] {
    if (auto m = weak.lock()) { m->deliverLocations({fix}); }
  });
}

// Returns owning pointers in a separate list, so the callers' loops do not depend on managers_
// staying unchanged.
std::vector<std::shared_ptr<LocationManager>> LocationProvider::managers() {
  std::vector<std::shared_ptr<LocationManager>> alive;
  for (const auto& weak : managers_) {
    if (auto manager = weak.lock()) { alive.push_back(std::move(manager)); }
  }
  return alive;
}

}  // namespace geo
