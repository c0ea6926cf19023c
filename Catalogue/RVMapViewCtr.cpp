/*
 * Runs one map page: it turns rows into pins, opens a call-out for a tapped pin and tells its
 * delegate when the map has moved far enough to need new rows. The call-out is a second annotation
 * at the pin's coordinate, so selecting, deselecting and replacing pins must keep it in step.
 * While it is open, canReload_ is false and map movement asks for nothing. A position fix goes to
 * the delegate first, then into the stored position, then recentres the map.
 */
#include "Catalogue/RVMapViewCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "Catalogue/BasicMapAnnotation.hpp"
#include "Catalogue/CallOutAnnotationVifew.hpp"
#include "Catalogue/CalloutMapAnnotation.hpp"
#include "Catalogue/NearbyRecord.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/geo/MapRegion.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"

#include <fmt/format.h>

#include <vector>

namespace {

// The reload rule's thresholds.
constexpr double kMapReloadSeconds = 1.0;
constexpr double kMapReloadKilometres = 1.0;

// Fixed notation with six decimals, so 31.5 becomes "31.500000" and a tiny value never turns into
// exponent form.
std::string mapPageDegrees(double degrees) {
  return fmt::format("{:f}", degrees);
}

// The pin picture of a row's kind: 0 a mate's, 1 a dealer's, 2 a VIP dealer's.
size_t mapPinKind(const base::Value& row) {
  switch (NearbyRecord::userTypeOf(row)) {
    case NearbyRecord::kMate:
      return 0;
    case NearbyRecord::kDealer:
      return 1;
    default:
      return 2;
  }
}

// Indexed by mapPinKind's result, so the order here must match its return values.
constexpr const char* kMapPinImageNames[] = {"normal_customer_pin", "normal_pin", "vip_pin"};

}  // namespace

std::shared_ptr<RVMapViewCtr> RVMapViewCtr::create(unsigned long type) {
  return std::shared_ptr<RVMapViewCtr>(new RVMapViewCtr(type));
}

void RVMapViewCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  canReload_ = true;
  UIInit();
}

void RVMapViewCtr::UIInit() {
  auto self = base::weakSelf(this);
  mapView_ = geo::MapView::create(view()->bounds());
  mapView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  mapView_->setDelegate(self);
  mapView_->setShowsUserLocation(true);
  view()->addSubview(mapView_);
  // A second call makes a new map but keeps the existing location object and only starts it again.
  if (!location_) {
    location_ = Location::create();
    location_->setDelegate(self);
  }
  location_->start(/*repeat=*/false);
  annotationList_ = base::Value::array();
}

void RVMapViewCtr::resetAnnitations(const base::Value& rows) {
  // Anything but an array counts as an empty list, which clears the pins.
  annotationList_ = rows.isArray() ? rows : base::Value::array();
  setAnnotionsWithList(annotationList_);
}

void RVMapViewCtr::setAnnotionsWithList(const base::Value& rows) {
  if (!mapView_) { return; }
  std::vector<geo::AnnotationPtr> old;
  for (const auto& annotation : mapView_->annotations()) {
    // The user's own position is the map's annotation, not a row, so it stays when the pins are
    // replaced.
    if (annotation != mapView_->userLocation()) { old.push_back(annotation); }
  }
  mapView_->removeAnnotations(old);
  // Whether the map reports the removed pin's deselection or not, the call-out has gone
  // with the pins: without this the page would never reload again.
  calloutAnnotation_.reset();
  canReload_ = true;
  for (const auto& row : rows.items()) {
    auto pin = BasicMapAnnotation::create(NearbyRecord::latitudeOf(row), NearbyRecord::longitudeOf(row));
    pin->setData(row);
    mapView_->addAnnotation(pin);
  }
}

void RVMapViewCtr::setLoactionWithLog(const std::string& longitude, const std::string& latitude) {
  // The parameters come longitude first, while a coordinate takes latitude first.
  centreOn({base::Value(latitude).doubleValue(), base::Value(longitude).doubleValue()});
}

void RVMapViewCtr::centreOn(geo::Coordinate centre) {
  if (!mapView_) { return; }
  // The same distance is asked for both ways; regionThatFits then adapts it to the shape of the
  // view.
  auto region = geo::regionMakeWithDistance(centre, kRegionMeters, kRegionMeters);
  mapView_->setRegion(mapView_->regionThatFits(region), /*animated=*/true);
}

void RVMapViewCtr::locationLongitudeLatitude(Location& location, double longitude, double latitude) {
  // Holds the page until the end of the method, since the delegate's handler could release the
  // last other reference to it.
  auto keep = base::weakSelf(this).lock();
  if (auto delegate = this->delegate()) { delegate->Mylocation(location, longitude, latitude); }
  const std::string latitudeText = mapPageDegrees(latitude);
  const std::string longitudeText = mapPageDegrees(longitude);
  AppUtils::setMyLantitudeDist(latitudeText, longitudeText);
  setLoactionWithLog(longitudeText, latitudeText);
}

void RVMapViewCtr::locationAddress(Location& location, const geo::Placemark& address) {
  if (auto delegate = this->delegate()) { delegate->Mylocation(location, address); }
}

std::shared_ptr<geo::AnnotationView> RVMapViewCtr::viewForAnnotation(geo::MapView& map,
                                                                     const geo::AnnotationPtr& annotation) {
  // Pins first: asked for thousands of times, the call-out once.
  if (auto pin = std::dynamic_pointer_cast<BasicMapAnnotation>(annotation)) {
    // Made once: asked for every pin, and too long to be kept without allocating.
    static const std::string pinIdentifier(kPinIdentifier);
    auto view = map.dequeueReusableAnnotationView(pinIdentifier);
    if (!view) { view = geo::AnnotationView::create(annotation, pinIdentifier); }
    // The map's built-in bubble stays off because the call-out is an annotation of its own.
    view->setCanShowCallout(false);
    // One picture per kind, held here: every pin of the kind shows the same one.
    const size_t kind = mapPinKind(pin->data());
    auto& image = pinImages_[kind];
    if (!image) { image = ui::Image::named(kMapPinImageNames[kind]); }
    view->setImage(image);
    return view;
  }
  if (auto callout = std::dynamic_pointer_cast<CalloutMapAnnotation>(annotation)) {
    auto reused =
        std::dynamic_pointer_cast<CallOutAnnotationVifew>(map.dequeueReusableAnnotationView(kCalloutIdentifier));
    auto view = reused ? reused : CallOutAnnotationVifew::create(annotation, kCalloutIdentifier);
    // A reused view still holds the cell of its last call-out, which would otherwise remain under
    // the new one.
    for (const auto& subview : view->contentView()->subviews()) { subview->removeFromSuperview(); }
    auto cell = RVMapCell::create();
    cell->setDelegate(base::weakSelf(this));
    cell->setData(callout->data());
    view->contentView()->addSubview(cell);
    return view;
  }
  return nullptr;  // the own position: the map's own mark
}

void RVMapViewCtr::didSelectAnnotationView(geo::MapView& map, const std::shared_ptr<geo::AnnotationView>& view) {
  auto pin = std::dynamic_pointer_cast<BasicMapAnnotation>(view->annotation());
  // Not a pin, so the own position or the call-out itself: the delegate gets a fixed text and an
  // open call-out stays.
  if (!pin) {
    if (auto delegate = this->delegate()) { delegate->customMKMapViewDidSelectedWithInfo(kOtherAnnotationInfo); }
    return;
  }
  // The call-out for this place is already open. Pins are told apart by coordinate alone, so a
  // second pin at exactly the same place does not replace it.
  if (calloutAnnotation_ && calloutAnnotation_->coordinate() == pin->coordinate()) { return; }
  removeCallout();
  calloutAnnotation_ = CalloutMapAnnotation::create(pin->latitude(), pin->longitude());
  calloutAnnotation_->setData(pin->data());
  map.addAnnotation(calloutAnnotation_);
  // Must come before the recentring below: that movement could otherwise count as a reload, and
  // new rows would remove the call-out just opened.
  canReload_ = false;
  map.setCenterCoordinate(calloutAnnotation_->coordinate(), /*animated=*/true);
}

void RVMapViewCtr::didDeselectAnnotationView(geo::MapView& /*map*/, const std::shared_ptr<geo::AnnotationView>& view) {
  // The call-out view's own deselection is ignored; only its pin's deselection, matched by
  // coordinate below, closes it.
  if (!calloutAnnotation_ || view->isKindOfClass(CallOutAnnotationVifew::kClass.name) || !view->annotation()) {
    return;
  }
  if (view->annotation()->coordinate() != calloutAnnotation_->coordinate()) { return; }
  removeCallout();
  canReload_ = true;
}

void RVMapViewCtr::removeCallout() {
  if (!calloutAnnotation_) { return; }
  // The member is emptied before the map is told, so a deselection reported during the removal
  // finds no call-out and returns at once.
  auto callout = std::move(calloutAnnotation_);
  calloutAnnotation_.reset();
  if (mapView_) { mapView_->removeAnnotation(callout); }
}

void RVMapViewCtr::regionDidChangeAnimated(geo::MapView& map, bool /*animated*/) {
  // Returns before the time is stamped, so the period with a call-out open counts towards the next
  // elapsed time.
  if (!canReload_) { return; }
  const geo::Coordinate centre = map.centerCoordinate();
  const double now = base::Clock::current().wallNow();
  // Zero means no change seen yet: the first one only starts the clock.
  if (timeInterVal1_ == 0) {
    timeInterVal1_ = now;
    return;
  }
  const double elapsed = now - timeInterVal1_;
  // Stamped even when the change is then dropped, so the pause is measured between neighbouring
  // changes. With changes at 10.0, 10.4, 10.9 and 12.0 seconds, only the last, 1.1 after its
  // predecessor, gets past the time test.
  timeInterVal1_ = now;
  if (elapsed < kMapReloadSeconds) { return; }
  // A zero coordinate stands for no earlier reload, so the first one skips the distance test.
  if (!(lastTimeCenterCoordinate_ == geo::Coordinate{})) {
    double km = AppUtils::LantitudeLongitudeDistLon(
        centre.longitude, centre.latitude, lastTimeCenterCoordinate_.longitude, lastTimeCenterCoordinate_.latitude);
    if (km < kMapReloadKilometres) { return; }
  }
  if (auto delegate = this->delegate()) {
    delegate->reLoadLocationWithLat(mapPageDegrees(centre.latitude), mapPageDegrees(centre.longitude));
  }
  // Moved only after both tests pass, so small moves add up: three of 0.4 km in one direction
  // reach 1.2 km and the third reloads.
  lastTimeCenterCoordinate_ = centre;
}

void RVMapViewCtr::clickMapCellContent(const base::Value& row) {
  if (auto delegate = this->delegate()) { delegate->clickMapAnnation(row); }
}
