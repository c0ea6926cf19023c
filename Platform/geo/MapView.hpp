#pragma once

#include "Platform/base/RunLoop.hpp"
#include "Platform/geo/Annotation.hpp"
#include "Platform/geo/AnnotationView.hpp"
#include "Platform/geo/LocationManager.hpp"
#include "Platform/geo/LocationProvider.hpp"
#include "Platform/geo/MapRegion.hpp"
#include "Platform/ui/View.hpp"

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace geo {

class MapView;

/// Hears a map view, on the main thread. Selection calls come inside the call that
/// selects (after the map's own state is updated, so the delegate may add and remove
/// annotations); region changes are posted once the map has settled.
class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // The view for an annotation, asked when the map lays out a new annotation; null
  // gives the map's default (a pin, or the blue dot of the own position).
  virtual std::shared_ptr<AnnotationView> viewForAnnotation(MapView& /*map*/, const AnnotationPtr& /*annotation*/) {
    return nullptr;
  }
  virtual void didSelectAnnotationView(MapView& /*map*/, const std::shared_ptr<AnnotationView>& /*view*/) {}
  virtual void didDeselectAnnotationView(MapView& /*map*/, const std::shared_ptr<AnnotationView>& /*view*/) {}
  virtual void regionDidChangeAnimated(MapView& /*map*/, bool /*animated*/) {}
  // While showsUserLocation is on: each fix of the own position, after the mark moved,
  // and each failure of the location service to find it.
  virtual void didUpdateUserLocation(MapView& /*map*/, const UserLocation& /*userLocation*/) {}
  virtual void didFailToLocateUserWithError(MapView& /*map*/, const base::Error& /*error*/) {}
};

/// A map without tiles: a region of the earth projected onto the view, drawn as a
/// neutral grid with the annotation views at their projected points. Only annotations
/// in the visible region (with a margin of kOffscreenMargin points) and the selected one
/// have views: a view whose annotation leaves that area goes back to the reuse queue, as
/// the phone's map does, so thousands of annotations cost views only for what shows.
/// Users pan it by dragging and select annotations by tapping them (a tap elsewhere
/// deselects). Main-thread only.
class MapView : public ui::View {
 public:
  // Seconds an animated region change takes before the delegate hears of it.
  static constexpr double kAnimationSeconds = 0.3;
  // How far outside the bounds an annotation's point may lie and still get a view (a
  // pin's picture reaches into the map from there).
  static constexpr double kOffscreenMargin = 64;

  // The own position comes from the provider's fixes when showsUserLocation is on.
  static std::shared_ptr<MapView> create(const ui::Rect& frame = {},
                                         std::shared_ptr<LocationProvider> provider = LocationProvider::system());

  static constexpr base::ClassInfo kClass{"MapView", &ui::View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The region shown; at first most of China.
  CoordinateRegion region() const { return region_; }
  // Shows the region as fitted to the view (regionThatFits). The change is there at
  // once; the delegate hears regionDidChangeAnimated on a later turn, after
  // kAnimationSeconds when animated. A change made before that replaces the pending
  // report, so each settled region is reported once. An unchanged region reports nothing.
  void setRegion(const CoordinateRegion& region, bool animated);
  // The region widened in one direction so that it has the view's proportions (same
  // centre, nothing of the asked region cut off); unchanged while the view has no size.
  CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
  Coordinate centerCoordinate() const { return region_.center; }
  void setCenterCoordinate(Coordinate center, bool animated);
  // Between coordinates and points of `view` (null: the window); a point of the map
  // view itself when view is the map.
  ui::Point convertCoordinate(Coordinate coordinate, const ui::View* view) const;
  Coordinate convertPoint(ui::Point point, const ui::View* view) const;

  bool showsUserLocation() const { return showsUserLocation_; }
  // On: the map follows the provider's fixes (it asks no permission itself) and, from
  // the first fix, holds userLocation() among its annotations. Off: the mark goes.
  void setShowsUserLocation(bool shows);
  const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }
  bool isUserLocationVisible() const;

  // Adding one already on the map, or removing one that is not, does nothing. The own
  // position mark cannot be removed (switch showsUserLocation off instead). Removing the
  // selected annotation deselects it, and the delegate hears the deselection after the
  // removal.
  void addAnnotation(const AnnotationPtr& annotation);
  void addAnnotations(const std::vector<AnnotationPtr>& annotations);
  void removeAnnotation(const AnnotationPtr& annotation);
  void removeAnnotations(const std::vector<AnnotationPtr>& annotations);
  std::vector<AnnotationPtr> annotations() const;
  // The view shown for the annotation; null before the map has laid it out and while
  // the annotation is outside the visible area (unless it is selected).
  std::shared_ptr<AnnotationView> viewForAnnotation(const AnnotationPtr& annotation) const;
  // Annotation views the map holds now (on the map or waiting in the reuse queue).
  size_t annotationViewCountForTesting() const;
  // A view put aside when its annotation left the map, prepared for reuse; null when
  // none with that identifier waits.
  std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& identifier);

  // Selecting deselects the previous annotation first (the delegate hears both, in that
  // order); selecting the selected one, or one not on the map, does nothing. A selected
  // annotation keeps its view wherever the map is moved.
  void selectAnnotation(const AnnotationPtr& annotation, bool animated);
  void deselectAnnotation(const AnnotationPtr& annotation, bool animated);
  std::vector<AnnotationPtr> selectedAnnotations() const;

  void layoutSubviews() override;
  void renderContent(ui::ImageContext& context) const override;
  void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;
  void touchesMoved(const std::vector<ui::Touch>& touches, const ui::Event& event) override;
  void touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event& event) override;
  void touchesCancelled(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

 protected:
  MapView(const ui::Rect& frame, std::shared_ptr<LocationProvider> provider);

 private:
  class LocationFollower;
  struct Entry {
    AnnotationPtr annotation;
    std::shared_ptr<AnnotationView> view;
  };
  std::shared_ptr<MapView> selfPtr();
  std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
  ui::Point project(Coordinate coordinate) const;
  Coordinate unproject(ui::Point point) const;
  // Changes the region at once and reports it after `delay` seconds.
  void changeRegion(const CoordinateRegion& region, bool animated, double delay);
  // At most one report waits: a newer change replaces it.
  void reportRegionChange(bool animated, double delay);
  void userLocationUpdated(const Location& location);
  void userLocationFailed(const base::Error& error);
  Entry* find(const Annotation* annotation);
  const Entry* find(const Annotation* annotation) const;
  void insert(const AnnotationPtr& annotation);
  void erase(const Annotation* annotation);
  // Asks the delegate (else the map's default) for the annotation's view and puts it on
  // the map; false when the annotation went meanwhile.
  bool realize(const AnnotationPtr& annotation);
  void recycle(const std::shared_ptr<AnnotationView>& view);
  // Clears the selection and tells the delegate which view was deselected.
  void deselectSelected();

  std::shared_ptr<LocationProvider> provider_;
  std::weak_ptr<MapViewDelegate> delegate_;
  CoordinateRegion region_;
  base::CancelHandle pendingRegionReport_;
  // In the order added (annotations() keeps it), found by address.
  std::list<Entry> entries_;
  std::unordered_map<const Annotation*, std::list<Entry>::iterator> index_;
  std::map<std::string, std::vector<std::shared_ptr<AnnotationView>>> reusable_;
  AnnotationPtr selected_;
  bool showsUserLocation_ = false;
  std::shared_ptr<UserLocation> userLocation_ = std::make_shared<UserLocation>();
  std::shared_ptr<LocationManager> locationManager_;
  std::shared_ptr<LocationFollower> follower_;
  std::optional<ui::Point> touchStart_;
  ui::Point lastTouch_;
  bool panning_ = false;
};

}  // namespace geo
