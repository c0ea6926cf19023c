/*
 * Runs a map screen in one of two modes, fixed by the factory that made it. In send mode
 * viewDidLoad adds a disabled send button and starts locating; each position the map reports goes
 * to a geocoder, and only a successful answer stores the address and calls moveToLocation, which
 * hides the progress display, centres the map, sets the pin and enables the button. A tap then
 * hands the stored values to the delegate and pops the screen. In show mode viewDidLoad calls
 * moveToLocation directly with the given coordinate. The location manager serves only for
 * authorization here; positions come from the map view.
 */
#include "Chat/LocationViewController.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/geo/Geocoder.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Widgets/AlertUtils.hpp"

namespace {

constexpr double kLocationBackSize = 44;
constexpr double kLocationSendWidth = 60;
constexpr double kLocationSendHeight = 44;
constexpr double kLocationMinVersionForRequest = 8.0;

}  // namespace

std::shared_ptr<LocationViewController> LocationViewController::create() {
  return std::shared_ptr<LocationViewController>(new LocationViewController(/*sendMode=*/true, {}));
}

std::shared_ptr<LocationViewController> LocationViewController::createWithLocation(geo::Coordinate location) {
  return std::shared_ptr<LocationViewController>(new LocationViewController(/*sendMode=*/false, location));
}

std::shared_ptr<LocationViewController> LocationViewController::defaultLocation() {
  // The pointer is allocated once and never deleted, so the screen lives until the process ends.
  // Callers share one object, including its delegate, address and last coordinate.
  static auto* screen = new std::shared_ptr<LocationViewController>(create());
  return *screen;
}

LocationViewController::LocationViewController(bool sendMode, geo::Coordinate location)
    : isSendLocation_(sendMode), currentLocationCoordinate_(location) {}

void LocationViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<LocationViewController>(shared_from_this());
  setTitle(base::Bundle::localizedString("location.messageType"));

  auto backButton = ui::Button::buttonWithType(ui::ButtonType::custom);
  backButton->setFrame(ui::Rect(0, 0, kLocationBackSize, kLocationBackSize));
  backButton->setImage(ui::Image::named("back.png"), ui::ControlState::kNormal);
  backButton->addTarget(self, "back", &LocationViewController::back, ui::ControlEvent::kTouchUpInside);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(backButton));

  // The map must exist before either branch below runs, because moveToLocation uses mapView_
  // without a null check.
  mapView_ = geo::MapView::create(view()->bounds());
  mapView_->setDelegate(std::static_pointer_cast<geo::MapViewDelegate>(self));
  view()->addSubview(mapView_);

  if (isSendLocation_) {
    mapView_->setShowsUserLocation(true);
    sendButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
    sendButton_->setFrame(ui::Rect(0, 0, kLocationSendWidth, kLocationSendHeight));
    sendButton_->setTitle(base::Bundle::localizedString("send"), ui::ControlState::kNormal);
    sendButton_->setTitleColor(ui::Color::fromRGB(32, 134, 158), ui::ControlState::kNormal);
    sendButton_->setTitleColor(ui::Color::white(), ui::ControlState::kHighlighted);
    sendButton_->addTarget(self, "sendLocation", &LocationViewController::sendLocation,
                           ui::ControlEvent::kTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(sendButton_));
    // Nothing can be sent yet: the coordinate is still the default one and no address is known.
    // moveToLocation enables the button.
    sendButton_->setEnabled(false);
    startLocation();
  } else {
    moveToLocation(currentLocationCoordinate_);
  }
}

void LocationViewController::startLocation() {
  const auto& provider = geo::LocationProvider::system();
  if (provider->locationServicesEnabled()) {
    // Kept in a member so that the manager outlives this call and can still report authorization
    // changes.
    locationManager_ = geo::LocationManager::create(provider);
    locationManager_->setDelegate(std::static_pointer_cast<geo::LocationManagerDelegate>(
        std::static_pointer_cast<LocationViewController>(shared_from_this())));
    const double version = base::doubleValueOfText(ui::Device::currentDevice()->systemVersion());
    // Systems below 8.0 are not asked for authorization explicitly.
    if (version >= kLocationMinVersionForRequest) { locationManager_->requestWhenInUseAuthorization(); }
  }
  if (sendButton_) { sendButton_->setEnabled(false); }
  AlertUtils::showHudInView(*this, view(), base::Bundle::localizedString("location.ongoning"));
}

void LocationViewController::didChangeAuthorizationStatus(geo::LocationManager& manager,
                                                          geo::AuthorizationStatus status) {
  // Asks only while the user has not decided; once access is granted or denied, no further request
  // is made.
  if (status == geo::AuthorizationStatus::NotDetermined) { manager.requestWhenInUseAuthorization(); }
}

void LocationViewController::didUpdateUserLocation(geo::MapView& map, const geo::UserLocation& userLocation) {
  (void)map;
  // An update may carry no position; it is ignored and the screen keeps waiting.
  if (!userLocation.location()) { return; }
  const geo::Location location = *userLocation.location();
  auto geocoder = geo::Geocoder::create();
  // The answer comes through a callback, so the location is captured by value and the screen
  // weakly: a pending lookup does not keep a closed screen alive.
  geocoder->reverseGeocodeLocation(
      location, [weak = base::weakSelf(this), location](const std::vector<geo::Placemark>& placemarks,
                                                        const std::optional<base::Error>& error) {
        auto self = weak.lock();
        if (!self) { return; }  // the screen has gone
        // A failed or empty lookup changes neither address, pin nor button. The next position
        // update starts a lookup of its own.
        if (error || placemarks.empty()) { return; }
        // The address is stored before moveToLocation enables sending, so address and coordinate
        // come from the same lookup.
        self->addressString_ = placemarks.front().name;
        self->moveToLocation(location.coordinate);
      });
}

void LocationViewController::didFailToLocateUserWithError(geo::MapView& map, const base::Error& error) {
  (void)map;
  AlertUtils::hideHud(*this);
  // The progress display goes away for every error, but only an unknown location brings up an
  // alert.
  if (error.code != geo::kErrorLocationUnknown) { return; }
  // The service's text is its recovery suggestion.
  auto alert = ui::AlertView::create("", error.text, {}, std::string("确定"));
  alert->show();
}

void LocationViewController::moveToLocation(geo::Coordinate coordinate) {
  AlertUtils::hideHud(*this);
  currentLocationCoordinate_ = coordinate;
  // The same span applies in both directions: a latitude of 30 shows about 29.995 to 30.005 before
  // regionThatFits adjusts the region.
  geo::CoordinateRegion region{coordinate, {kSpanDegrees, kSpanDegrees}};
  mapView_->setRegion(mapView_->regionThatFits(region), /*animated=*/true);
  // Show mode has no send button, so this step applies to send mode only.
  if (isSendLocation_ && sendButton_) { sendButton_->setEnabled(true); }
  createAnnotationWithCoords(coordinate);
}

void LocationViewController::createAnnotationWithCoords(geo::Coordinate coordinate) {
  if (annotation_) {
    // One pin object is reused: it is taken off the map, moved and added again, so repeated
    // updates never leave a second pin.
    mapView_->removeAnnotation(annotation_);
  } else {
    annotation_ = std::make_shared<geo::PointAnnotation>();
  }
  annotation_->setCoordinate(coordinate);
  mapView_->addAnnotation(annotation_);
}

void LocationViewController::sendLocation() {
  // The delegate call or the pop may release the last outside reference to this screen; this one
  // keeps it alive until the method returns.
  auto keep = shared_from_this();
  if (auto delegate = this->delegate()) {
    delegate->sendLocationLatitude(currentLocationCoordinate_.latitude, currentLocationCoordinate_.longitude,
                                   addressString_);
  }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}

void LocationViewController::back() {
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(/*animated=*/true); }
}
