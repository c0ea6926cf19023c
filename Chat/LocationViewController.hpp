#pragma once

#include "Platform/geo/Location.hpp"
#include "Platform/geo/LocationManager.hpp"
#include "Platform/geo/MapView.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
}  // namespace ui

/// Receives the location the user chose to send.
class LocationViewDelegate {
 public:
  virtual ~LocationViewDelegate() = default;
  virtual void sendLocationLatitude(double latitude, double longitude, const std::string& address) = 0;
};

/// The chat's map screen. Send mode follows the user's position and, once it has an
/// address for it, lets the user hand latitude, longitude and address to the delegate;
/// show mode centres on a message's coordinate with a pin and sends nothing. It is pushed
/// on the chat screen's navigation controller and pops itself. Main thread only.
class LocationViewController : public ui::ViewController,
                               public geo::MapViewDelegate,
                               public geo::LocationManagerDelegate {
 public:
  // The span around the shown coordinate, in degrees (kept in single precision).
  static constexpr float kSpanDegrees = 0.01f;

  // initWithNibName:bundle: — send mode.
  static std::shared_ptr<LocationViewController> create();
  // initWithLocation: — show mode.
  static std::shared_ptr<LocationViewController> createWithLocation(geo::Coordinate location);
  // One send-mode screen made on first use.
  static std::shared_ptr<LocationViewController> defaultLocation();

  static constexpr base::ClassInfo kClass{"LocationViewController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<LocationViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LocationViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& addressString() const { return addressString_; }
  void setAddressString(std::string address) { addressString_ = std::move(address); }

  bool isSendLocation() const { return isSendLocation_; }
  geo::Coordinate currentLocationCoordinate() const { return currentLocationCoordinate_; }
  const std::shared_ptr<geo::MapView>& mapView() const { return mapView_; }
  // Null in show mode and before the view loads.
  const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
  // Null until the first pin is placed.
  const std::shared_ptr<geo::PointAnnotation>& annotation() const { return annotation_; }
  // Null in show mode or while location services are off.
  const std::shared_ptr<geo::LocationManager>& locationManager() const { return locationManager_; }

  void viewDidLoad() override;

  // Hands the current position and address to the delegate (when set), then pops.
  void sendLocation();

  // geo::MapViewDelegate: the map's own position and its failures to find it.
  void didUpdateUserLocation(geo::MapView& map, const geo::UserLocation& userLocation) override;
  void didFailToLocateUserWithError(geo::MapView& map, const base::Error& error) override;
  // geo::LocationManagerDelegate.
  void didChangeAuthorizationStatus(geo::LocationManager& manager, geo::AuthorizationStatus status) override;

 protected:
  LocationViewController(bool sendMode, geo::Coordinate location);

 private:
  void startLocation();
  void moveToLocation(geo::Coordinate coordinate);
  void createAnnotationWithCoords(geo::Coordinate coordinate);
  void back();

  bool isSendLocation_;
  geo::Coordinate currentLocationCoordinate_;
  std::weak_ptr<LocationViewDelegate> delegate_;
  std::string addressString_;
  std::shared_ptr<geo::MapView> mapView_;
  std::shared_ptr<geo::LocationManager> locationManager_;
  std::shared_ptr<geo::PointAnnotation> annotation_;
  std::shared_ptr<ui::Button> sendButton_;
};
