#pragma once

#include "AppCore/Location.hpp"
#include "Catalogue/RVMapCell.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/geo/MapView.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ViewController.hpp"

#include <array>
#include <memory>
#include <string>

class CalloutMapAnnotation;
class RVMapViewCtr;

/// What a map page tells its owner (the home tab); every method is optional.
class MapViewControllerDidSelectDelegate {
 public:
  virtual ~MapViewControllerDidSelectDelegate() = default;
  // An annotation that is not a pin was selected (the call-out, the own position).
  virtual void customMKMapViewDidSelectedWithInfo(const std::string& info) { (void)info; }
  // The content of an open call-out was tapped.
  virtual void clickMapAnnation(const base::Value& row) { (void)row; }
  virtual void Mylocation(Location& location, double longitude, double latitude) {
    (void)location;
    (void)longitude;
    (void)latitude;
  }
  virtual void Mylocation(Location& location, const geo::Placemark& address) {
    (void)location;
    (void)address;
  }
  // The user moved the map far enough: "%f" texts of the new centre.
  virtual void reLoadLocationWithLat(const std::string& latitude, const std::string& longitude) {
    (void)latitude;
    (void)longitude;
  }
};

/// One map page of the home tab (type 2 dealers, 1 car mates): its own location fix, the
/// rows its owner gives it as pins, a drawn call-out for the selected pin, and a reload
/// request to its owner when the user has moved the map at least 1 km, 1 s or more after
/// the previous move. Reloads are off while a call-out is open. Main thread only.
class RVMapViewCtr : public ui::ViewController,
                     public LocationDelegate,
                     public geo::MapViewDelegate,
                     public RVMapCellDelegate {
 public:
  static constexpr double kRegionMeters = 20000;
  static constexpr const char* kPinIdentifier = "CustomAnnotation";
  static constexpr const char* kCalloutIdentifier = "CalloutView";
  static constexpr const char* kOtherAnnotationInfo = "点击至之后你要在这干点啥";

  // initWithType:
  static std::shared_ptr<RVMapViewCtr> create(unsigned long type);

  static constexpr base::ClassInfo kClass{"RVMapViewCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  unsigned long usertype() const { return usertype_; }
  std::shared_ptr<MapViewControllerDidSelectDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MapViewControllerDidSelectDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<geo::MapView>& mapView() const { return mapView_; }
  // The rows last given to resetAnnitations (an empty list at first).
  const base::Value& annotationList() const { return annotationList_; }
  const std::shared_ptr<CalloutMapAnnotation>& calloutAnnotation() const { return calloutAnnotation_; }
  bool canReload() const { return canReload_; }
  const std::shared_ptr<Location>& location() const { return location_; }

  void viewDidLoad() override;
  void UIInit();
  // Keeps the rows and shows one pin per row instead of the pins shown so far. An open
  // call-out goes with them and reloads come back on.
  void resetAnnitations(const base::Value& rows);
  void setAnnotionsWithList(const base::Value& rows);
  // Centres the 20 km region on the texts, animated, storing nothing.
  void setLoactionWithLog(const std::string& longitude, const std::string& latitude);

  // LocationDelegate: the fix stores the own position and centres the map on it.
  void locationLongitudeLatitude(Location& location, double longitude, double latitude) override;
  bool answersLocationAddress() const override { return true; }
  void locationAddress(Location& location, const geo::Placemark& address) override;

  // geo::MapViewDelegate.
  std::shared_ptr<geo::AnnotationView> viewForAnnotation(geo::MapView& map,
                                                         const geo::AnnotationPtr& annotation) override;
  void didSelectAnnotationView(geo::MapView& map, const std::shared_ptr<geo::AnnotationView>& view) override;
  void didDeselectAnnotationView(geo::MapView& map, const std::shared_ptr<geo::AnnotationView>& view) override;
  void regionDidChangeAnimated(geo::MapView& map, bool animated) override;

  void clickMapCellContent(const base::Value& row) override;

 private:
  explicit RVMapViewCtr(unsigned long type) : usertype_(type) {}
  void centreOn(geo::Coordinate centre);
  void removeCallout();

  unsigned long usertype_;
  std::weak_ptr<MapViewControllerDidSelectDelegate> delegate_;
  std::shared_ptr<geo::MapView> mapView_;
  base::Value annotationList_ = base::Value::array();
  std::shared_ptr<CalloutMapAnnotation> calloutAnnotation_;
  std::shared_ptr<Location> location_;
  std::array<ui::ImagePtr, 3> pinImages_;  // by kind, taken when a pin of the kind first shows
  bool canReload_ = false;
  double timeInterVal1_ = 0;
  geo::Coordinate lastTimeCenterCoordinate_;
};
