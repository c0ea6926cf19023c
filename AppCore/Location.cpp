/*
 * Turns one start() into a chain of callbacks that ends at the delegate. The authorization status
 * picks the first step: updates, a request for access or an alert. Later steps arrive through the
 * location-manager and alert hooks, with isRepeat_ carrying the choice made in start() to the
 * arrival of a fix. The callbacks registered here hold the object weakly, so they do not keep it
 * alive once its owner lets go.
 */
#include "AppCore/Location.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Device.hpp"

#include <optional>
#include <string>

namespace {

// Asking for access to locate at all times came with system 8; older systems ask the
// user themselves when updates start.
bool offersAlwaysAuthorizationRequest() {
  // Compared as a number because as text "10.0" would sort before "8".
  return base::doubleValueOfText(ui::Device::currentDevice()->systemVersion()) >= 8;
}

}  // namespace

std::shared_ptr<Location> Location::create() {
  std::shared_ptr<Location> location(new Location());
  location->locMg_ = geo::LocationManager::create();
  // weak_from_this() is empty until a shared_ptr owns the object, so this cannot move into the
  // constructor.
  location->locMg_->setDelegate(location->weak_from_this());
  return location;
}

Location::~Location() {
  stop();
}

void Location::start(bool repeat) {
  base::assertMainThread();
  isRepeat_ = repeat;
  switch (locMg_->authorizationStatus()) {
    case geo::AuthorizationStatus::AuthorizedAlways:
    case geo::AuthorizationStatus::AuthorizedWhenInUse:
      locMg_->startUpdatingLocation();
      break;
    case geo::AuthorizationStatus::Restricted:
    case geo::AuthorizationStatus::Denied: {
      // "返回" is button 0 and "去开启" a later one; clickedButtonAtIndex relies on that order.
      auto alert = ui::AlertView::create("", kAccessOffMessage, weak_from_this(), std::string("返回"), {"去开启"});
      alert->show();
      break;
    }
    case geo::AuthorizationStatus::NotDetermined:
      if (offersAlwaysAuthorizationRequest()) {
        locMg_->requestAlwaysAuthorization();  // updates start with the granting status change
      } else {
        locMg_->startUpdatingLocation();
      }
      break;
  }
}

void Location::stop() {
  if (locMg_) { locMg_->stopUpdatingLocation(); }
}

void Location::geocodeLocation(const geo::Location& location) {
  base::assertMainThread();
  if (!geocoder_) { geocoder_ = geo::Geocoder::create(); }
  // The answer may come after the owner has dropped this object; lock() then yields null, and
  // otherwise keeps it alive while the delegate runs.
  geocoder_->reverseGeocodeLocation(location, [weak = weak_from_this()](const std::vector<geo::Placemark>& placemarks,
                                                                        const std::optional<base::Error>& error) {
    auto self = weak.lock();
    if (!self || error || placemarks.empty()) { return; }  // no address, no report
    if (auto delegate = self->delegate()) { delegate->locationAddress(*self, placemarks.front()); }
  });
}

void Location::didUpdateLocations(geo::LocationManager& /*manager*/, const std::vector<geo::Location>& locations) {
  auto delegate = this->delegate();
  if (!delegate || locations.empty()) { return; }  // nobody to tell: keep updating
  auto keep = shared_from_this();                  // the delegate may let its owner drop us
  // Only the last fix of a batch counts: of three, the first two are never reported.
  const geo::Location& fix = locations.back();
  delegate->locationLongitudeLatitude(*this, fix.coordinate.longitude, fix.coordinate.latitude);
  if (delegate->answersLocationAddress()) { geocodeLocation(fix); }
  // Read after the delegate calls, so a start(true) made inside one keeps updates running.
  // Stopping leaves a geocoding already begun to finish.
  if (!isRepeat_) { stop(); }
}

void Location::didChangeAuthorizationStatus(geo::LocationManager& /*manager*/, geo::AuthorizationStatus status) {
  // A one-shot start() that waited for the user's answer stays one-shot, as isRepeat_ is untouched
  // here. Restricted and denied match neither branch; their alert comes from start() alone.
  if (geo::isAuthorized(status)) {
    locMg_->startUpdatingLocation();
  } else if (status == geo::AuthorizationStatus::NotDetermined && offersAlwaysAuthorizationRequest()) {
    locMg_->requestAlwaysAuthorization();
  }
}

void Location::clickedButtonAtIndex(ui::AlertView& /*alert*/, long index) {
  if (index != 0) {
    // The app's own settings page, where location access is switched on.
    ui::Application::sharedApplication()->openURL(std::string(ui::Application::kOpenSettingsURLString));
    return;
  }
  if (auto delegate = this->delegate()) { delegate->locationFail(*this); }
}
