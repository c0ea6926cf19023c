/*
 * Stands between the shared provider and one delegate. Starting and stopping set a flag; fixes,
 * errors and status changes come in later through the deliver methods, which the provider's posted
 * tasks call and which decide by the state at that moment.
 */
#include "Platform/geo/LocationManager.hpp"

#include "Platform/base/RunLoop.hpp"

namespace geo {

std::shared_ptr<LocationManager> LocationManager::create(std::shared_ptr<LocationProvider> provider) {
  if (!provider) { provider = LocationProvider::system(); }
  std::shared_ptr<LocationManager> manager(new LocationManager(provider));
  // Attaching needs a finished shared_ptr, so it cannot happen in the constructor. The provider
  // keeps it weakly while the manager owns the provider, which avoids a cycle.
  provider->attach(manager);
  return manager;
}

void LocationManager::requestWhenInUseAuthorization() {
  base::assertMainThread();
  provider_->requestAuthorization(AuthorizationStatus::AuthorizedWhenInUse);
}

void LocationManager::requestAlwaysAuthorization() {
  base::assertMainThread();
  provider_->requestAuthorization(AuthorizationStatus::AuthorizedAlways);
}

void LocationManager::startUpdatingLocation() {
  base::assertMainThread();
  if (updating_) { return; }
  updating_ = true;
  // Without permission yet, the fix follows from deliverAuthorizationChange instead.
  if (isAuthorized(provider_->authorizationStatus())) { provider_->deliverSimulatedFix(shared_from_this()); }
}

void LocationManager::stopUpdatingLocation() {
  base::assertMainThread();
  updating_ = false;
}

void LocationManager::deliverLocations(const std::vector<Location>& locations) {
  // Checked now, not when the fix was made: a manager stopped in between, or a
  // permission taken back, hears nothing.
  if (!updating_ || !isAuthorized(provider_->authorizationStatus())) { return; }
  // back() needs a non-empty list; the provider drops empty ones before posting.
  location_ = locations.back();
  auto keep = shared_from_this();  // the delegate may drop its manager
  if (auto delegate = delegate_.lock()) { delegate->didUpdateLocations(*this, locations); }
}

void LocationManager::deliverError(const base::Error& error) {
  if (!updating_) { return; }
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) { delegate->didFailWithError(*this, error); }
}

void LocationManager::deliverAuthorizationChange(AuthorizationStatus status) {
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) { delegate->didChangeAuthorizationStatus(*this, status); }
  // The flag is read after the delegate ran, so stopping inside the callback prevents this fix.
  if (updating_ && isAuthorized(status)) { provider_->deliverSimulatedFix(keep); }
}

}  // namespace geo
