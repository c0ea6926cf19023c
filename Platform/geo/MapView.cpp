/*
 * Keeps a region, an ordered list of annotations and at most one selection, and turns them into
 * subviews over a drawn grid. Changes mark the map for layout; layoutSubviews then decides which
 * annotations need a view, has realize fetch the missing ones and places them through project.
 * Fixes of the own position come from a location manager through a follower and end up as one more
 * annotation. Delegate calls may change the map, so methods update their state first, hold the map
 * alive and look entries up again afterwards.
 */
#include "Platform/geo/MapView.hpp"

#include "Platform/ui/ImageContext.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geo {

namespace {

constexpr double kTapSlop = 10;  // points a finger may move and still tap
// Limits the centre, not the edges: a region centred at 85 still extends further north by half its
// span.
constexpr double kMaxLatitude = 85;
const CoordinateRegion kInitialRegion{{35.0, 105.0}, {45.0, 60.0}};

// The east-west shrinking of a degree: 1 at the equator, 0.5 at 60 degrees. The floor applies
// beyond about 89.4 degrees and keeps divisions by the result finite.
double cosLatitude(double latitude) {
  return std::max(std::cos(latitude * std::numbers::pi / 180), 0.01);
}

// 1, 2 or 5 times a power of ten, near `rough`.
double niceStep(double rough) {
  // Written as a negated comparison so that NaN is caught along with zero and negatives. The grid
  // loops need a positive, finite step to end.
  if (!(rough > 0) || !std::isfinite(rough)) { return 1; }
  double power = std::pow(10, std::floor(std::log10(rough)));
  double m = rough / power;
  // For 7.5 the power is 1 and m is 7.5, which gives 10. For 0.3 the power is 0.1 and m is about
  // 3, which gives 0.2.
  return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * power;
}

// Brings a longitude into -180 up to but not including 180: 190 becomes 370, then 10, then -170.
// fmod keeps the sign, so -190 leaves -10 and needs the extra turn to end at 170.
double wrapLongitude(double longitude) {
  longitude = std::fmod(longitude + 180, 360);
  if (longitude < 0) { longitude += 360; }
  return longitude - 180;
}

}  // namespace

/// Passes the fixes of the map's own location manager on to the map.
class MapView::LocationFollower : public LocationManagerDelegate {
 public:
  // Weak, because the map owns its follower and a strong pointer back would keep both alive for
  // good.
  explicit LocationFollower(std::weak_ptr<MapView> map) : map_(std::move(map)) {}
  void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
    if (auto map = map_.lock()) { map->userLocationUpdated(locations.back()); }
  }
  void didFailWithError(LocationManager&, const base::Error& error) override {
    if (auto map = map_.lock()) { map->userLocationFailed(error); }
  }

 private:
  std::weak_ptr<MapView> map_;
};

std::shared_ptr<MapView> MapView::create(const ui::Rect& frame, std::shared_ptr<LocationProvider> provider) {
  if (!provider) { provider = LocationProvider::system(); }
  return std::shared_ptr<MapView>(new MapView(frame, std::move(provider)));
}

MapView::MapView(const ui::Rect& frame, std::shared_ptr<LocationProvider> provider)
    : ui::View(frame), provider_(std::move(provider)), region_(kInitialRegion) {
  // Views exist for points up to kOffscreenMargin outside the bounds; clipping keeps them from
  // showing beyond the map's edge.
  setClipsToBounds(true);
  setBackgroundColor(ui::Color::fromRGB(242, 239, 233));
}

// Methods that call the delegate hold the result in a local, so a delegate that lets go of the map
// cannot destroy it in the middle of the call.
std::shared_ptr<MapView> MapView::selfPtr() {
  return std::static_pointer_cast<MapView>(self());
}

// ---- region

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
  base::assertMainThread();
  // With animations switched off the report comes without delay, but still carries the animated
  // flag as asked.
  double delay = animated && ui::View::areAnimationsEnabled() ? kAnimationSeconds : 0;
  changeRegion(regionThatFits(region), animated, delay);
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
  CoordinateRegion fitted = region;
  fitted.center.latitude = std::clamp(fitted.center.latitude, -kMaxLatitude, kMaxLatitude);
  fitted.center.longitude = wrapLongitude(fitted.center.longitude);
  double lat = std::max(fitted.span.latitudeDelta, 0.0);
  double lon = std::max(fitted.span.longitudeDelta, 0.0);
  ui::Rect box = bounds();
  // Widens the side that is too short. In a 200 by 100 view on the equator, 10 by 10 degrees
  // becomes 10 by 20; at latitude 60, where a degree of longitude covers half the ground, it
  // becomes 10 by 40.
  if (box.width() > 0 && box.height() > 0) {
    // An empty span would stay empty however it is scaled, so it starts from a thousandth of a
    // degree.
    if (lat == 0 && lon == 0) { lat = 0.001; }
    double cosLat = cosLatitude(fitted.center.latitude);
    double viewAspect = box.width() / box.height();
    // Compared in ground units: a degree of longitude is cos(latitude) of a degree of latitude.
    if (lat == 0 || lon * cosLat / lat > viewAspect) {
      // Also taken when the latitude span is zero, which the condition tests first to avoid
      // dividing by it.
      lat = lon * cosLat / viewAspect;
    } else {
      lon = lat * viewAspect / cosLat;
    }
  }
  fitted.span = {std::min(lat, 180.0), std::min(lon, 360.0)};
  return fitted;
}

void MapView::setCenterCoordinate(Coordinate center, bool animated) {
  base::assertMainThread();
  double delay = animated && ui::View::areAnimationsEnabled() ? kAnimationSeconds : 0;
  center.latitude = std::clamp(center.latitude, -kMaxLatitude, kMaxLatitude);
  center.longitude = wrapLongitude(center.longitude);
  // The span keeps its degrees and is not fitted again for the new latitude.
  changeRegion({center, region_.span}, animated, delay);
}

void MapView::changeRegion(const CoordinateRegion& region, bool animated, double delay) {
  // Returns before reportRegionChange, so a report still waiting from an earlier change is left in
  // place.
  if (region == region_) { return; }
  region_ = region;
  setNeedsLayout();
  setNeedsDisplay();
  reportRegionChange(animated, delay);
}

void MapView::reportRegionChange(bool animated, double delay) {
  pendingRegionReport_.cancel();
  // The task holds the map weakly, so a waiting report does not prolong its life. The region is
  // not captured: the delegate reads the current one from the map.
  pendingRegionReport_ = base::RunLoop::main().postDelayed(delay, [weak = std::weak_ptr<MapView>(selfPtr()), animated] {
    auto self = weak.lock();
    if (!self) { return; }
    if (auto delegate = self->delegate()) { delegate->regionDidChangeAnimated(*self, animated); }
  });
}

// Linear in degrees on both axes, with y growing southwards. For the initial region in a 300 by
// 450 view, west is 75 and north 57.5, so latitude 35, longitude 105 lands at (150, 225).
// Coordinates outside the region give points outside the bounds, which layoutSubviews relies on.
ui::Point MapView::project(Coordinate coordinate) const {
  ui::Rect box = bounds();
  // Spans can be zero while the view has no size; the tiny minimum avoids a division by zero.
  double lat = std::max(region_.span.latitudeDelta, 1e-9);
  double lon = std::max(region_.span.longitudeDelta, 1e-9);
  double west = region_.center.longitude - lon / 2;
  double north = region_.center.latitude + lat / 2;
  return {box.minX() + (coordinate.longitude - west) / lon * box.width(),
          box.minY() + (north - coordinate.latitude) / lat * box.height()};
}

// The inverse of project: the top left corner of the initial region gives latitude 57.5, longitude
// 75. Without a size there is nothing to divide by, so the centre is returned.
Coordinate MapView::unproject(ui::Point point) const {
  ui::Rect box = bounds();
  if (box.width() <= 0 || box.height() <= 0) { return region_.center; }
  double west = region_.center.longitude - region_.span.longitudeDelta / 2;
  double north = region_.center.latitude + region_.span.latitudeDelta / 2;
  return {north - (point.y - box.minY()) / box.height() * region_.span.latitudeDelta,
          west + (point.x - box.minX()) / box.width() * region_.span.longitudeDelta};
}

ui::Point MapView::convertCoordinate(Coordinate coordinate, const ui::View* view) const {
  ui::Point inMap = project(coordinate);
  return view == this ? inMap : convertPointToView(inMap, view);
}

Coordinate MapView::convertPoint(ui::Point point, const ui::View* view) const {
  return unproject(view == this ? point : convertPointFromView(point, view));
}

// ---- own position

void MapView::setShowsUserLocation(bool shows) {
  base::assertMainThread();
  if (shows == showsUserLocation_) { return; }
  showsUserLocation_ = shows;
  if (shows) {
    // The manager refers to its delegate weakly, so the map has to own the follower. Delegate and
    // flag are in place before updating starts.
    follower_ = std::make_shared<LocationFollower>(selfPtr());
    locationManager_ = LocationManager::create(provider_);
    locationManager_->setDelegate(follower_);
    locationManager_->startUpdatingLocation();
    return;
  }
  locationManager_->stopUpdatingLocation();
  locationManager_.reset();
  follower_.reset();
  auto keep = selfPtr();
  bool wasSelected = selected_ == userLocation_;
  const Entry* found = find(userLocation_.get());
  // Before the first fix the mark is not among the annotations, so there is nothing to take down.
  if (!found) { return; }
  // Copied out because erase destroys the entry, while the view is still needed for the
  // deselection call.
  auto view = found->view;
  erase(userLocation_.get());
  if (view) { view->removeFromSuperview(); }
  if (wasSelected) {
    // Cleared before the delegate is called, so that it finds the map without a selection.
    selected_.reset();
    if (view) { view->setSelected(false); }
    if (auto delegate = this->delegate(); delegate && view) { delegate->didDeselectAnnotationView(*this, view); }
  }
}

bool MapView::isUserLocationVisible() const {
  // The mark keeps its last fix after being switched off, so having a location is not enough.
  if (!showsUserLocation_ || !userLocation_->location()) { return false; }
  ui::Point point = project(userLocation_->coordinate());
  ui::Rect box = bounds();
  // Uses the bare bounds, edges included, without the margin that layoutSubviews adds.
  return point.x >= box.minX() && point.x <= box.maxX() && point.y >= box.minY() && point.y <= box.maxY();
}

void MapView::userLocationUpdated(const Location& location) {
  if (!showsUserLocation_) { return; }
  userLocation_->setLocation(location);
  // The first fix puts the mark on the map; later ones only move it, at the next layout.
  if (!find(userLocation_.get())) { insert(userLocation_); }
  setNeedsLayout();
  auto keep = selfPtr();
  if (auto delegate = this->delegate()) { delegate->didUpdateUserLocation(*this, *userLocation_); }
}

void MapView::userLocationFailed(const base::Error& error) {
  if (!showsUserLocation_) { return; }
  auto keep = selfPtr();
  if (auto delegate = this->delegate()) { delegate->didFailToLocateUserWithError(*this, error); }
}

// ---- annotations

MapView::Entry* MapView::find(const Annotation* annotation) {
  // The pointer handed out stays good while other entries come and go, since list nodes do not
  // move, but not once its own entry is erased. Look it up again after anything that may call the
  // delegate.
  auto found = index_.find(annotation);
  return found == index_.end() ? nullptr : &*found->second;
}

const MapView::Entry* MapView::find(const Annotation* annotation) const {
  auto found = index_.find(annotation);
  return found == index_.end() ? nullptr : &*found->second;
}

// The annotation must not be on the map yet: emplace would keep the old index entry and leave the
// new list node unreachable through find. Callers check first.
void MapView::insert(const AnnotationPtr& annotation) {
  entries_.push_back({annotation, nullptr});
  index_.emplace(annotation.get(), std::prev(entries_.end()));
}

void MapView::erase(const Annotation* annotation) {
  auto found = index_.find(annotation);
  if (found == index_.end()) { return; }
  // The list node goes first, since its iterator is stored in the index entry erased next.
  entries_.erase(found->second);
  index_.erase(found);
}

void MapView::addAnnotation(const AnnotationPtr& annotation) {
  base::assertMainThread();
  if (!annotation || find(annotation.get())) { return; }
  insert(annotation);
  // The entry starts without a view; the next layout creates one if the point lies in the area.
  setNeedsLayout();
}

void MapView::addAnnotations(const std::vector<AnnotationPtr>& annotations) {
  for (const auto& annotation : annotations) { addAnnotation(annotation); }
}

void MapView::removeAnnotation(const AnnotationPtr& annotation) {
  base::assertMainThread();
  if (!annotation || annotation == userLocation_) { return; }
  const Entry* found = find(annotation.get());
  if (!found) { return; }
  auto keep = selfPtr();
  auto view = found->view;
  // Entry, selection and subview are all gone before the delegate hears of it, so it may add or
  // remove annotations from there.
  erase(annotation.get());
  bool wasSelected = selected_ == annotation;
  if (wasSelected) { selected_.reset(); }
  if (view) {
    view->removeFromSuperview();
    recycle(view);
  }
  // Without a view there is nothing to hand over, so the selection then ends silently.
  if (wasSelected && view) {
    if (auto delegate = this->delegate()) { delegate->didDeselectAnnotationView(*this, view); }
  }
}

void MapView::removeAnnotations(const std::vector<AnnotationPtr>& annotations) {
  for (const auto& annotation : annotations) { removeAnnotation(annotation); }
}

std::vector<AnnotationPtr> MapView::annotations() const {
  std::vector<AnnotationPtr> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_) { out.push_back(entry.annotation); }
  return out;
}

std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const AnnotationPtr& annotation) const {
  const Entry* entry = find(annotation.get());
  return entry ? entry->view : nullptr;
}

std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(const std::string& identifier) {
  auto found = reusable_.find(identifier);
  if (found == reusable_.end() || found->second.empty()) { return nullptr; }
  // Takes the view put aside last and gives up the queue's hold on it, so it cannot be handed out
  // twice.
  auto view = std::move(found->second.back());
  found->second.pop_back();
  view->prepareForReuse();
  return view;
}

void MapView::recycle(const std::shared_ptr<AnnotationView>& view) {
  view->setSelected(false);
  // A view without an identifier could not be asked for again, so it is not kept.
  if (!view->reuseIdentifier().empty()) { reusable_[view->reuseIdentifier()].push_back(view); }
}

size_t MapView::annotationViewCountForTesting() const {
  size_t count = 0;
  for (const auto& entry : entries_) { count += entry.view ? 1 : 0; }
  for (const auto& [identifier, views] : reusable_) { count += views.size(); }
  return count;
}

bool MapView::realize(const AnnotationPtr& annotation) {
  std::shared_ptr<AnnotationView> view;
  if (auto delegate = this->delegate()) { view = delegate->viewForAnnotation(*this, annotation); }
  // The delegate may add or remove annotations while it is asked.
  Entry* entry = find(annotation.get());
  // Either the annotation was removed, or a nested layout gave it a view already. The extra view
  // goes to the queue, and the result says whether the annotation is still on the map.
  if (!entry || entry->view) {
    if (view) { recycle(view); }
    return entry != nullptr;
  }
  if (!view) { view = AnnotationView::createDefault(annotation, annotation == userLocation_); }
  // A view from the reuse queue may still belong to another annotation, and taps find the
  // annotation through the view.
  view->setAnnotation(annotation);
  // selectAnnotation sets selected_ before calling here, so a view made for the selection starts
  // out selected.
  view->setSelected(selected_ == annotation);
  entry->view = view;
  addSubview(view);
  return true;
}

void MapView::layoutSubviews() {
  auto keep = selfPtr();
  // A negative inset widens the rectangle by the margin on all sides.
  const ui::Rect area = bounds().insetBy(-kOffscreenMargin, -kOffscreenMargin);
  // Views of annotations that left the area go back to the queue first, so the ones
  // coming in can take them.
  std::vector<AnnotationPtr> missing;
  // Only collects what is missing: realize calls the delegate, which may change entries_, and that
  // must not happen while this loop walks the list.
  for (auto& entry : entries_) {
    bool wanted = entry.annotation == selected_ || area.contains(project(entry.annotation->coordinate()));
    if (entry.view && !wanted) {
      auto view = std::move(entry.view);
      entry.view = nullptr;
      view->removeFromSuperview();
      recycle(view);
    } else if (!entry.view && wanted) {
      missing.push_back(entry.annotation);
    }
  }
  // The collected pointers keep the annotations alive even if the delegate removes them; realize
  // then finds no entry and puts nothing on the map.
  for (const auto& annotation : missing) { realize(annotation); }
  for (const auto& entry : entries_) {
    if (!entry.view) { continue; }
    ui::Point point = project(entry.annotation->coordinate());
    ui::Point offset = entry.view->centerOffset();
    // An offset of (0, -16) puts the view's centre at (100, 84) for a point at (100, 100).
    entry.view->setCenter({point.x + offset.x, point.y + offset.y});
  }
}

// ---- selection

void MapView::selectAnnotation(const AnnotationPtr& annotation, bool /*animated*/) {
  base::assertMainThread();
  if (!annotation || !find(annotation.get()) || selected_ == annotation) { return; }
  auto keep = selfPtr();
  layoutIfNeeded();  // the annotation needs its view before it can be selected
  deselectSelected();
  // Layout and deselection may both have called the delegate, so the entry is looked up only now.
  const Entry* entry = find(annotation.get());
  if (!entry) { return; }  // removed by the delegate meanwhile
  // Set before the view is made, so that realize marks it selected and a layout in between does
  // not take it away as off-screen.
  selected_ = annotation;
  if (!entry->view) {  // outside the visible area until now
    if (!realize(annotation)) {
      selected_.reset();
      return;
    }
    setNeedsLayout();  // places the new view
  }
  // realize asked the delegate, which may have removed the annotation, so the earlier pointer is
  // not used again.
  entry = find(annotation.get());
  if (!entry || !entry->view) {
    selected_.reset();
    return;
  }
  auto view = entry->view;
  view->setSelected(true);
  if (auto delegate = this->delegate()) { delegate->didSelectAnnotationView(*this, view); }
}

void MapView::deselectAnnotation(const AnnotationPtr& annotation, bool /*animated*/) {
  base::assertMainThread();
  if (annotation && selected_ == annotation) {
    auto keep = selfPtr();
    deselectSelected();
  }
}

void MapView::deselectSelected() {
  if (!selected_) { return; }
  const Entry* entry = find(selected_.get());
  // The entry is found first, because the lookup needs selected_. The selection is cleared before
  // the delegate call, so the delegate does not see the old one.
  selected_.reset();
  if (!entry || !entry->view) { return; }
  auto view = entry->view;
  view->setSelected(false);
  if (auto delegate = this->delegate()) { delegate->didDeselectAnnotationView(*this, view); }
}

std::vector<AnnotationPtr> MapView::selectedAnnotations() const {
  if (!selected_) { return {}; }
  return {selected_};
}

// ---- touches

void MapView::touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event&) {
  if (touches.empty()) { return; }
  // Having a start point means a touch is being followed; the moved and ended handlers ignore
  // touches without one.
  touchStart_ = touches.front().locationInView(this);
  lastTouch_ = *touchStart_;
  panning_ = false;
}

void MapView::touchesMoved(const std::vector<ui::Touch>& touches, const ui::Event&) {
  if (touches.empty() || !touchStart_) { return; }
  ui::Point point = touches.front().locationInView(this);
  // Within the slop lastTouch_ stays at the start, so the first pan step covers the whole distance
  // and the ground catches up with the finger. Once panning, small moves count too.
  if (!panning_ && std::hypot(point.x - touchStart_->x, point.y - touchStart_->y) <= kTapSlop) { return; }
  panning_ = true;
  ui::Rect box = bounds();
  if (box.width() <= 0 || box.height() <= 0) { return; }
  // The ground under the finger follows it, so the centre moves the other way.
  CoordinateRegion moved = region_;
  // With 60 degrees across 300 points, dragging 30 points to the right moves the centre 6 degrees
  // west.
  moved.center.longitude =
      wrapLongitude(moved.center.longitude - (point.x - lastTouch_.x) / box.width() * region_.span.longitudeDelta);
  // y grows downwards, so dragging down moves the centre north, until the limit.
  moved.center.latitude =
      std::clamp(moved.center.latitude + (point.y - lastTouch_.y) / box.height() * region_.span.latitudeDelta,
                 -kMaxLatitude, kMaxLatitude);
  // Advances even when the latitude was clamped, so dragging back moves the map at once.
  lastTouch_ = point;
  // Set directly, since changeRegion would schedule a report for each step of the drag.
  region_ = moved;
  pendingRegionReport_.cancel();  // reported when the finger lifts
  setNeedsLayout();
  setNeedsDisplay();
}

void MapView::touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event&) {
  if (touches.empty() || !touchStart_) { return; }
  touchStart_.reset();
  auto keep = selfPtr();
  if (panning_) {
    panning_ = false;
    // The steps of the drag were not reported, so this one report stands for the whole pan.
    reportRegionChange(/*animated=*/false, 0);
    return;
  }
  // A tap: on an annotation view (or something inside one) selects its annotation,
  // anywhere else deselects.
  std::shared_ptr<ui::View> hit = touches.front().view;
  // Climbs to the direct child of the map that holds the touched view. A touch on the map itself
  // climbs past it to null and counts as elsewhere.
  while (hit && hit->superview().get() != this) { hit = hit->superview(); }
  if (hit && hit->isKindOfClass("AnnotationView")) {
    auto view = std::static_pointer_cast<AnnotationView>(hit);
    // A tap on an annotation view without an annotation changes nothing, not even the selection.
    if (view->annotation()) { selectAnnotation(view->annotation(), /*animated=*/true); }
    return;
  }
  deselectSelected();
}

void MapView::touchesCancelled(const std::vector<ui::Touch>& touches, const ui::Event& event) {
  // A cancelled pan has already moved the region and must still be reported; touchesEnded does
  // that and returns before its tap handling. A cancelled tap selects nothing.
  if (panning_) {
    touchesEnded(touches, event);
    return;
  }
  touchStart_.reset();
}

// ---- drawing

void MapView::renderContent(ui::ImageContext& context) const {
  ui::Rect box = bounds();
  if (box.width() <= 0 || box.height() <= 0) { return; }
  // Aims at about six lines each way. The initial 45 degrees of latitude give 7.5, rounded to 10,
  // so lines fall at 20, 30, 40 and 50.
  double latStep = niceStep(region_.span.latitudeDelta / 6);
  double lonStep = niceStep(region_.span.longitudeDelta / 6);
  double west = region_.center.longitude - region_.span.longitudeDelta / 2;
  double east = west + region_.span.longitudeDelta;
  double south = region_.center.latitude - region_.span.latitudeDelta / 2;
  double north = south + region_.span.latitudeDelta;

  context.saveState();
  context.setStrokeColor(ui::Color::fromRGB(214, 208, 196));
  context.setLineWidth(1);
  context.beginPath();
  // Starts at the first multiple of the step inside the region, so lines stay on fixed longitudes
  // and move with the ground during a pan.
  for (double lon = std::ceil(west / lonStep) * lonStep; lon <= east; lon += lonStep) {
    // The latitude passed has no effect on x, as project treats the axes separately; the centre's
    // serves as a filler.
    double x = project({region_.center.latitude, lon}).x;
    context.moveTo({x, box.minY()});
    context.addLineTo({x, box.maxY()});
  }
  for (double lat = std::ceil(south / latStep) * latStep; lat <= north; lat += latStep) {
    double y = project({lat, region_.center.longitude}).y;
    context.moveTo({box.minX(), y});
    context.addLineTo({box.maxX(), y});
  }
  // All lines form one path and are stroked together; restoring the state then keeps colour and
  // width from affecting later drawing.
  context.strokePath();
  context.restoreState();
}

}  // namespace geo
