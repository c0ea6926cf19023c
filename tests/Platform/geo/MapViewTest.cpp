/*
 * Tests the map view: fitting and reporting regions, creating and reusing annotation views,
 * selection, touches, the user's own mark and drawing. The fixture joins a map to its own location
 * provider and to a delegate that logs each callback, and the tests compare that log after a
 * layout or after running the task environment. Annotation views appear with the layout or when an
 * annotation is selected, and region reports arrive later from the queue, so the order of these
 * steps matters in each test. The closing tests render annotation views without a map and compare
 * pixels and draw counts.
 */
#include "Platform/geo/MapView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/support/UiDriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using geo::AnnotationPtr;
using geo::AnnotationView;
using geo::Coordinate;
using geo::MapView;

// An annotation at a fixed point. Pins are told apart by pointer, not by name: the large grid test
// gives the same name to all of its pins.
class Pin : public geo::Annotation {
 public:
  Pin(std::string name, Coordinate at) : name(std::move(name)), at(at) {}
  Coordinate coordinate() const override { return at; }
  std::string name;
  Coordinate at;
};

/// A view that counts its reuses.
class PinView : public AnnotationView {
 public:
  // The constructor is private, so instances come from here and are always owned by a shared
  // pointer. make_shared could not reach the constructor, hence the plain new.
  static std::shared_ptr<PinView> create(AnnotationPtr annotation, std::string identifier) {
    return std::shared_ptr<PinView>(new PinView(std::move(annotation), std::move(identifier)));
  }
  void prepareForReuse() override { ++reuses; }
  int reuses = 0;

 private:
  PinView(AnnotationPtr annotation, std::string identifier)
      : AnnotationView(std::move(annotation), std::move(identifier)) {}
};

geo::Location fixAt(Coordinate coordinate) {
  geo::Location location;
  location.coordinate = coordinate;
  return location;
}

// Whatever is not a Pin is called "user", which is how the map's own position mark shows up in the
// log.
std::string nameOf(const AnnotationPtr& annotation) {
  auto pin = std::dynamic_pointer_cast<Pin>(annotation);
  return pin ? pin->name : "user";
}

/// Writes down what the map tells it; gives pins a 20×30 image and an offset, and
/// leaves annotations named "plain" to the map's default view.
class MapDelegate : public geo::MapViewDelegate {
 public:
  std::shared_ptr<AnnotationView> viewForAnnotation(MapView& map, const AnnotationPtr& annotation) override {
    heard.push_back("view " + nameOf(annotation));
    if (nameOf(annotation) == "plain" || nameOf(annotation) == "user") { return nullptr; }
    // The queue is asked first and a view is made only when it is empty, so made counts new views
    // alone. A dequeued view is not given its new annotation here; the reuse test checks that it
    // carries it all the same.
    auto view = std::dynamic_pointer_cast<PinView>(map.dequeueReusableAnnotationView("pin"));
    if (!view) {
      view = PinView::create(annotation, "pin");
      ++made;
    }
    view->setImage(ui::Image::withColor(ui::Color::fromRGB(0, 160, 0), {20, 30}));
    // Half the image's height upwards, which puts the middle of the pin's bottom edge on its
    // coordinate.
    view->setCenterOffset({0, -15});
    view->setCanShowCallout(false);
    return view;
  }
  void didSelectAnnotationView(MapView&, const std::shared_ptr<AnnotationView>& view) override {
    heard.push_back("select " + nameOf(view->annotation()));
    // The hook runs after the entry is written, so whatever it changes in the map is logged behind
    // the event that caused it.
    if (onSelect) { onSelect(view); }
  }
  void didDeselectAnnotationView(MapView&, const std::shared_ptr<AnnotationView>& view) override {
    heard.push_back("deselect " + nameOf(view->annotation()));
    if (onDeselect) { onDeselect(view); }
  }
  void regionDidChangeAnimated(MapView&, bool animated) override {
    heard.push_back(animated ? "region animated" : "region");
  }
  void didUpdateUserLocation(MapView& map, const geo::UserLocation& user) override {
    // Tells whether the mark was already among the annotations when the delegate was told. An
    // empty map would give "user before mark" and fail the comparison.
    heard.push_back(map.annotations().empty() ? "user before mark"
                                              : "user at " + std::to_string(user.coordinate().latitude));
  }
  void didFailToLocateUserWithError(MapView&, const base::Error& error) override {
    heard.push_back("user failed " + std::to_string(error.code));
  }

  std::function<void(const std::shared_ptr<AnnotationView>&)> onSelect, onDeselect;
  std::vector<std::string> heard;
  int made = 0;  // pin views made (not dequeued)
};

class MapViewTest : public testing::Test {
 protected:
  void SetUp() override { map_->setDelegate(delegate_); }

  std::shared_ptr<Pin> pin(std::string name, double latitude, double longitude) {
    return std::make_shared<Pin>(std::move(name), Coordinate{latitude, longitude});
  }
  // Returns the log and empties it, so each call yields only what happened since the last one.
  // Tests also call it just to discard earlier events.
  std::vector<std::string> heard() {
    auto out = delegate_->heard;
    delegate_->heard.clear();
    return out;
  }

  // First member, so it outlives the map and the provider, which queue work on it.
  base::test::TaskEnvironment env_;
  std::shared_ptr<geo::LocationProvider> provider_ = geo::LocationProvider::create();
  std::shared_ptr<MapView> map_ = MapView::create(ui::Rect(0, 0, 320, 480), provider_);
  std::shared_ptr<MapDelegate> delegate_ = std::make_shared<MapDelegate>();
  Coordinate shanghai_{31.230416, 121.473701};
};

TEST_F(MapViewTest, RegionsFromMetresFitTheViewWithoutLosingAnything) {
  auto asked = geo::regionMakeWithDistance(shanghai_, 20000, 20000);
  // A degree of latitude is about 111.19 km, so 20 km is 0.17987°. Degrees of longitude shrink
  // with the cosine of the latitude: at 31.23° that is about 0.855, so the same 20 km takes about
  // 0.2104°.
  EXPECT_NEAR(asked.span.latitudeDelta, 0.17987, 1e-4);
  EXPECT_NEAR(asked.span.longitudeDelta, 0.17987 / std::cos(shanghai_.latitude * std::numbers::pi / 180), 1e-4);

  // Fitting keeps the centre and may only enlarge a span, so everything asked for stays in view.
  // The tiny allowance on longitude is for rounding.
  auto fitted = map_->regionThatFits(asked);
  EXPECT_EQ(fitted.center, asked.center);
  EXPECT_GE(fitted.span.latitudeDelta, asked.span.latitudeDelta);
  EXPECT_GE(fitted.span.longitudeDelta, asked.span.longitudeDelta - 1e-12);
  // Ground proportions equal the view's: 20 km wide on a 2:3 view is 30 km tall.
  double groundAspect =
      fitted.span.longitudeDelta * std::cos(shanghai_.latitude * std::numbers::pi / 180) / fitted.span.latitudeDelta;
  EXPECT_NEAR(groundAspect, 320.0 / 480.0, 1e-9);

  // A map without a size has no proportions to fit to, so the region comes back unchanged.
  auto unsized = MapView::create({}, provider_);
  EXPECT_EQ(unsized->regionThatFits(asked), asked);
}

TEST_F(MapViewTest, RegionChangeIsReportedOnceTheMapSettles) {
  // Fitted beforehand, so that the region read back can be compared for equality.
  auto target = map_->regionThatFits(geo::regionMakeWithDistance(shanghai_, 20000, 20000));
  map_->setRegion(target, /*animated=*/true);
  EXPECT_EQ(map_->region(), target) << "the end state at once";
  // Stops just short of the animation's end, where nothing may have been reported yet; the
  // remaining 0.01 s brings the report.
  env_.fastForwardBy(MapView::kAnimationSeconds - 0.01);
  EXPECT_TRUE(heard().empty());
  env_.fastForwardBy(0.01);
  EXPECT_EQ(heard(), (std::vector<std::string>{"region animated"}));

  // Setting the region it already has is not a change. Of the two moves that follow only the last
  // is reported, as "region", because it was not animated.
  map_->setRegion(target, true);  // unchanged
  map_->setCenterCoordinate({31.3, 121.5}, true);
  map_->setCenterCoordinate({31.4, 121.5}, false);  // replaces the pending report
  EXPECT_EQ(map_->centerCoordinate(), (Coordinate{31.4, 121.5}));
  // Moving the centre leaves the span alone.
  EXPECT_EQ(map_->region().span, target.span);
  EXPECT_TRUE(heard().empty()) << "never inside the call";
  env_.fastForwardBy(1);
  EXPECT_EQ(heard(), (std::vector<std::string>{"region"}));
}

TEST_F(MapViewTest, AnnotationViewsComeFromTheDelegateSitAtTheirPointsAndAreReused) {
  map_->setRegion(geo::regionMakeWithDistance(shanghai_, 20000, 20000), false);
  auto a = pin("a", 31.23, 121.47), b = pin("b", 31.25, 121.50), plain = pin("plain", 31.20, 121.44);
  map_->addAnnotations({a, b, plain});
  // Adding an annotation the map already has is ignored, so the count stays at three.
  map_->addAnnotation(a);
  EXPECT_EQ(map_->annotations().size(), 3u);
  EXPECT_EQ(map_->viewForAnnotation(a), nullptr) << "views come with the layout";
  map_->layoutIfNeeded();
  EXPECT_EQ(heard(), (std::vector<std::string>{"view a", "view b", "view plain"}));

  for (const auto& annotation : {a, b, plain}) {
    SCOPED_TRACE(nameOf(annotation));
    auto view = map_->viewForAnnotation(annotation);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview(), map_);
    EXPECT_EQ(view->annotation(), annotation);
    ui::Point at = map_->convertCoordinate(annotation->coordinate(), map_.get());
    // A view's centre is its coordinate's point plus its own offset; for the pins that is 15
    // points higher.
    EXPECT_NEAR(view->center().x, at.x + view->centerOffset().x, 1e-9);
    EXPECT_NEAR(view->center().y, at.y + view->centerOffset().y, 1e-9);
  }
  EXPECT_EQ(map_->viewForAnnotation(a)->bounds().size, (ui::Size{20, 30}));
  EXPECT_EQ(map_->viewForAnnotation(plain)->reuseIdentifier(), "") << "the map's default";

  // Moving the map moves the views.
  map_->setCenterCoordinate({31.24, 121.48}, false);
  map_->layoutIfNeeded();
  EXPECT_NEAR(map_->viewForAnnotation(a)->center().x, map_->convertCoordinate(a->at, map_.get()).x, 1e-9);

  // Held here so that the view can be recognised once it has left the map.
  auto viewOfB = std::dynamic_pointer_cast<PinView>(map_->viewForAnnotation(b));
  map_->removeAnnotations({b, plain});
  EXPECT_EQ(viewOfB->superview(), nullptr);
  auto c = pin("c", 31.22, 121.46);
  map_->addAnnotation(c);
  map_->layoutIfNeeded();
  // The layout asks the delegate for c's view, and the delegate dequeues the one that b left
  // behind. It must have been prepared for reuse exactly once.
  EXPECT_EQ(map_->viewForAnnotation(c), viewOfB) << "b's view reused";
  EXPECT_EQ(viewOfB->reuses, 1);
  EXPECT_EQ(viewOfB->annotation(), c);
  // The only queued pin view is in use again. The removed default view has an empty identifier,
  // and asking for that yields nothing either.
  EXPECT_EQ(map_->dequeueReusableAnnotationView("pin"), nullptr);
  EXPECT_EQ(map_->dequeueReusableAnnotationView(""), nullptr);
}

TEST_F(MapViewTest, SelectingDeselectsThePreviousAnnotationFirst) {
  auto a = pin("a", 31.23, 121.47), b = pin("b", 31.25, 121.50), c = pin("c", 31.21, 121.45);
  map_->addAnnotations({a, b, c});
  // Nothing lays the map out here, yet the log starts with all three views: selecting needs the
  // annotation's view, so the views are fetched first.
  map_->selectAnnotation(a, true);
  map_->selectAnnotation(b, true);
  // Selecting what is already selected is not reported again.
  map_->selectAnnotation(b, true);
  EXPECT_EQ(heard(), (std::vector<std::string>{"view a", "view b", "view c", "select a", "deselect a", "select b"}));
  EXPECT_TRUE(map_->viewForAnnotation(b)->isSelected());
  EXPECT_FALSE(map_->viewForAnnotation(a)->isSelected());
  EXPECT_EQ(map_->selectedAnnotations(), (std::vector<AnnotationPtr>{b}));

  // Removing the selected annotation deselects it; the delegate hears it afterwards.
  delegate_->onDeselect = [&](const std::shared_ptr<AnnotationView>&) {
    // By the time of this callback b has already left the list, so two remain, and the map must
    // cope with losing c in the middle of its own removal.
    EXPECT_EQ(map_->annotations().size(), 2u);
    map_->removeAnnotation(c);  // the delegate may change the map here
  };
  map_->removeAnnotation(b);
  // The removal of c leaves no entry, because it was not selected.
  EXPECT_EQ(heard(), (std::vector<std::string>{"deselect b"}));
  EXPECT_TRUE(map_->selectedAnnotations().empty());
  EXPECT_EQ(map_->annotations(), (std::vector<AnnotationPtr>{a}));

  // One removed while the previous one is deselected is not selected.
  auto d = pin("d", 31.26, 121.40);
  map_->addAnnotation(d);
  delegate_->onDeselect = nullptr;
  map_->selectAnnotation(a, true);
  // Removes d at the moment a is deselected to make room for it, so the map has to check again
  // that d is still there before selecting it.
  delegate_->onDeselect = [&](const std::shared_ptr<AnnotationView>&) { map_->removeAnnotation(d); };
  heard();
  map_->selectAnnotation(d, true);
  EXPECT_EQ(heard(), (std::vector<std::string>{"deselect a"}));
  EXPECT_TRUE(map_->selectedAnnotations().empty());
}

// Thousands of pins round the user: only those in view get views, and views that leave
// the view are reused for those that come in as the map moves.
TEST_F(MapViewTest, OnlyAnnotationsInViewHaveViewsAndMovingTheMapReusesThem) {
  map_->setRegion(geo::regionMakeWithDistance(shanghai_, 20000, 20000), false);
  std::vector<AnnotationPtr> pins;
  for (int row = 0; row < 40; ++row) {  // a 40 × 40 grid, 0.02° apart: about 80 km a side
    for (int column = 0; column < 40; ++column) {
      pins.push_back(pin("p", shanghai_.latitude + (row - 20) * 0.02, shanghai_.longitude + (column - 20) * 0.02));
    }
  }
  map_->addAnnotations(pins);
  auto inArea = [&] {
    // A negative inset enlarges the area: views are kept a little beyond the edges as well.
    ui::Rect area = map_->bounds().insetBy(-MapView::kOffscreenMargin, -MapView::kOffscreenMargin);
    int count = 0;
    for (const auto& p : pins) { count += area.contains(map_->convertCoordinate(p->coordinate(), map_.get())); }
    return count;
  };
  auto withViews = [&] {
    int count = 0;
    for (const auto& p : pins) {
      // Looking a view up does not create one, so counting leaves the map as it was.
      if (auto view = map_->viewForAnnotation(p)) {
        EXPECT_EQ(view->superview(), map_);
        ++count;
      }
    }
    return count;
  };
  map_->layoutIfNeeded();
  const int shown = inArea();
  // Keeps the test meaningful. The fitted region is about 0.21° wide and 0.27° high, room for some
  // 10 by 13 pins before the margin, out of 1600.
  ASSERT_GT(shown, 20);
  ASSERT_LT(shown, 400);
  EXPECT_EQ(withViews(), shown);
  // Annotation views are the map's only subviews here, so this also catches a view left behind.
  EXPECT_EQ(map_->subviews().size(), static_cast<size_t>(shown));
  EXPECT_EQ(delegate_->made, shown);

  // Selected, a pin keeps its view when the map moves away from it.
  auto chosen = pins[20 * 40 + 20];
  // Row 20, column 20 has no offset in the grid, so this pin sits exactly on the first centre.
  map_->selectAnnotation(chosen, false);
  auto chosenView = map_->viewForAnnotation(chosen);
  // Ten steps move the centre 0.3° north, more than twice half the region's height, so the chosen
  // pin is certainly left behind.
  for (int step = 1; step <= 10; ++step) {
    map_->setCenterCoordinate({shanghai_.latitude + step * 0.03, shanghai_.longitude + step * 0.02}, false);
    map_->layoutIfNeeded();
    ui::Rect area = map_->bounds().insetBy(-MapView::kOffscreenMargin, -MapView::kOffscreenMargin);
    bool chosenInArea = area.contains(map_->convertCoordinate(chosen->coordinate(), map_.get()));
    // Once out of the area, the selected pin accounts for one view more than the area holds.
    EXPECT_EQ(withViews(), inArea() + (chosenInArea ? 0 : 1));
  }
  EXPECT_EQ(map_->viewForAnnotation(chosen), chosenView);
  EXPECT_TRUE(chosenView->isSelected());
  // Each step brings in a new column and one or two new rows, well over a hundred pins in all, so
  // an allowance of 40 can only hold if views are reused.
  EXPECT_LE(delegate_->made, shown + 40) << "views reused, not made per pin passed";
  EXPECT_LE(map_->annotationViewCountForTesting(), static_cast<size_t>(shown + 40));

  // Selecting a pin out of view gives it a view at once.
  auto far = pins.front();
  // The corner of the grid, 0.4° south and west of the first centre, far outside the area and so
  // without a view.
  ASSERT_EQ(map_->viewForAnnotation(far), nullptr);
  map_->selectAnnotation(far, false);
  ASSERT_NE(map_->viewForAnnotation(far), nullptr);
  EXPECT_TRUE(map_->viewForAnnotation(far)->isSelected());
  map_->deselectAnnotation(far, false);
  // Deselecting does not take the view away; the next layout does.
  map_->layoutIfNeeded();
  EXPECT_EQ(map_->viewForAnnotation(far), nullptr) << "back to the queue once deselected";
}

TEST_F(MapViewTest, FingersSelectPinsAndPanTheMap) {
  ui::test::UiDriver driver(map_);
  map_->setRegion(geo::regionMakeWithDistance(shanghai_, 20000, 20000), false);
  auto a = pin("a", shanghai_.latitude, shanghai_.longitude);
  map_->addAnnotation(a);
  // Lets the report of the new region arrive, so that the next line can discard it.
  env_.runUntilIdle();
  heard();

  ASSERT_TRUE(driver.tap(map_->viewForAnnotation(a)));
  EXPECT_EQ(heard(), (std::vector<std::string>{"select a"}));
  // A tap on bare map, far from the pin in the middle, clears the selection.
  ASSERT_TRUE(driver.tapAt({20, 20}));
  EXPECT_EQ(heard(), (std::vector<std::string>{"deselect a"}));

  auto before = map_->region();
  ASSERT_TRUE(driver.drag(map_, {200, 240}, {100, 240}));
  env_.runUntilIdle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"region"})) << "one report, when the finger lifts";
  // Dragging 100 points to the left on a map 320 points wide moves the centre east by 100/320 of
  // the longitude span. The drag is level, so the latitude stays.
  EXPECT_NEAR(map_->centerCoordinate().longitude, before.center.longitude + before.span.longitudeDelta * 100 / 320,
              1e-9);
  EXPECT_NEAR(map_->centerCoordinate().latitude, before.center.latitude, 1e-12);
  EXPECT_TRUE(map_->selectedAnnotations().empty());
}

TEST_F(MapViewTest, OwnPositionFollowsPermittedFixes) {
  map_->setShowsUserLocation(true);
  // Permission is still undetermined, so this fix is dropped. It has to be delivered again once
  // permission is given.
  provider_->deliverLocations({fixAt(shanghai_)});
  env_.runUntilIdle();
  EXPECT_TRUE(map_->annotations().empty()) << "no permission, no fix";

  provider_->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
  provider_->deliverLocations({fixAt(shanghai_)});
  env_.runUntilIdle();
  auto user = map_->userLocation();
  // The user's mark is an ordinary entry in the annotation list, added with the first permitted
  // fix.
  ASSERT_EQ(map_->annotations(), (std::vector<AnnotationPtr>{user}));
  EXPECT_EQ(user->coordinate(), shanghai_);
  // The delegate returns no view for "user", so this is the map's own mark, 16 points square.
  EXPECT_EQ(map_->viewForAnnotation(user)->bounds().size, (ui::Size{16, 16}));
  EXPECT_TRUE(map_->isUserLocationVisible()) << "the first region shows most of China";
  // More than eight degrees north of the fix, while the region spans only a fraction of a degree.
  map_->setRegion(geo::regionMakeWithDistance({39.9, 116.4}, 20000, 20000), false);
  EXPECT_FALSE(map_->isUserLocationVisible());
  map_->setRegion(geo::regionMakeWithDistance(shanghai_, 20000, 20000), false);
  EXPECT_TRUE(map_->isUserLocationVisible());

  // The list passed in contains the user's mark, which the map leaves in place.
  map_->removeAnnotations(map_->annotations());
  EXPECT_EQ(map_->annotations().size(), 1u) << "only switching it off removes the mark";
  map_->setShowsUserLocation(false);
  EXPECT_TRUE(map_->annotations().empty());
  // Once switched off, a new fix must not bring the mark back.
  provider_->deliverLocations({fixAt({30.0, 120.0})});
  env_.runUntilIdle();
  EXPECT_TRUE(map_->annotations().empty());
}

TEST_F(MapViewTest, OwnPositionFixesAndFailuresReachTheDelegateWhileShown) {
  provider_->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedWhenInUse);
  provider_->deliverLocations({fixAt(shanghai_)});
  provider_->deliverError(base::Error{geo::kErrorNetwork, "offline"});
  env_.runUntilIdle();
  EXPECT_TRUE(heard().empty()) << "not shown";

  map_->setShowsUserLocation(true);
  provider_->deliverLocations({fixAt({30.5, 120.0})});
  // The fix is drained before the failure is delivered, and the log then shows the order: the
  // delegate hears of the position with the mark already listed, and is asked for the mark's view
  // afterwards. The 0 is the code of kErrorLocationUnknown.
  env_.runUntilIdle();
  provider_->deliverError(base::Error{geo::kErrorLocationUnknown, "unknown"});
  env_.runUntilIdle();
  EXPECT_EQ(heard(), (std::vector<std::string>{"user at 30.500000", "view user", "user failed 0"}));

  map_->setShowsUserLocation(false);
  provider_->deliverError(base::Error{geo::kErrorLocationUnknown, "unknown"});
  env_.runUntilIdle();
  EXPECT_TRUE(heard().empty());
}

TEST_F(MapViewTest, RendersAGridWithPinsAtTheirPoints) {
  map_->setRegion(geo::regionMakeWithDistance(shanghai_, 20000, 20000), false);
  auto a = pin("a", shanghai_.latitude, shanghai_.longitude);
  map_->addAnnotation(a);
  map_->layoutIfNeeded();
  // At scale 1 a point is a pixel, so converted map points can serve directly as pixel positions.
  auto image = ui::Renderer::render(*map_, /*scale=*/1);
  ASSERT_TRUE(image);

  ui::Point at = map_->convertCoordinate(a->at, map_.get());
  // The picture reaches from its point to 30 above it, so 15 up is its middle. Its green of 160
  // out of 255 is about 0.63, above the limit tested.
  auto pinColor = image->pixelAt(static_cast<int>(at.x), static_cast<int>(at.y) - 15);
  EXPECT_GT(pinColor.g, 0.5);
  EXPECT_LT(pinColor.r, 0.2);
  // Away from the pin: the map's neutral ground or its grid lines, greys only.
  int greyish = 0;
  // Samples every seventh pixel from 0 to 315, which makes 46, all of them expected to be grey.
  // Row 400 lies 160 below the pin in the middle.
  for (int x = 0; x < 320; x += 7) {
    auto ground = image->pixelAt(x, 400);
    greyish += std::abs(ground.r - ground.g) < 0.05 && ground.r > 0.7 ? 1 : 0;
  }
  EXPECT_EQ(greyish, 46);
}

// A picture placed at a fractional point is drawn on whole device pixels as it is:
// resampling it (half-covered pixels round its edges) made every pin of a crowded map
// many times dearer to draw.
TEST(AnnotationViewTest, APictureIsDrawnOnWholeDevicePixels) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    auto ground = ui::View::create(ui::Rect(0, 0, 20, 20));
    auto view = AnnotationView::create(nullptr, "pin");
    // The picture has the same scale as the rendering, so each of its pixels can fall on exactly
    // one device pixel.
    view->setImage(ui::Image::withColor(ui::Color::fromRGB(0, 0, 0), {4, 4}, scale));
    // A 4-point picture centred here starts at 8.3 and 7.8, which is between pixels at scale 1
    // and, at 16.6 and 15.6, at scale 2 too.
    view->setCenter({10.3, 9.8});
    ground->addSubview(view);
    auto image = ui::Renderer::render(*ground, scale);
    ASSERT_TRUE(image);
    int black = 0, between = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
      for (int x = 0; x < image->pixelWidth(); ++x) {
        const double level = image->pixelAt(x, y).r;
        black += level < 0.01 ? 1 : 0;
        // Counts partly covered pixels, which only appear if the picture was resampled.
        between += level >= 0.01 && level <= 0.99 ? 1 : 0;
      }
    }
    // 4 by 4 points make 16 pixels at scale 1 and 64 at scale 2.
    EXPECT_EQ(black, static_cast<int>(16 * scale * scale));
    EXPECT_EQ(between, 0);
  }
}

// A pin that counts its draws and can keep its picture to itself, so that the renderer
// draws it like any other view.
class CountingPin : public AnnotationView {
 public:
  static std::shared_ptr<CountingPin> make(ui::ImagePtr image, bool offered) {
    std::shared_ptr<CountingPin> pin(new CountingPin(offered));
    pin->setImage(std::move(image));
    return pin;
  }
  // Returning null withholds the picture from the renderer, so the pin is drawn through
  // renderContent and nothing can be left out on its account.
  const ui::Image* pixelAlignedPicture() const override {
    return offered_ ? AnnotationView::pixelAlignedPicture() : nullptr;
  }
  void renderContent(ui::ImageContext& context) const override {
    ++draws;
    AnnotationView::renderContent(context);
  }
  // Mutable because rendering is const.
  mutable int draws = 0;

 private:
  explicit CountingPin(bool offered) : AnnotationView(nullptr, "pin"), offered_(offered) {}
  bool offered_;
};

// A pin's picture: a round head with soft edges on a see-through ground, and a stem.
ui::ImagePtr roundPin(double scale, const ui::Color& color) {
  ui::ImageContext context({13, 18}, /*opaque=*/false, scale);
  context.setFillColor(color);
  context.beginPath();
  context.addEllipseInRect(ui::Rect(0, 0, 13, 13));
  context.fillPath();
  // The stem begins inside the head and ends at the picture's bottom edge. At 0.7 opacity it lets
  // the ground through, so below the head it cannot hide what lies under it.
  context.fillRect(ui::Rect(5.5, 10, 2, 8), ui::Color::fromRGBA(0.1, 0.1, 0.1, 0.7));
  return ui::takeImage(context);
}

// Pins heaped many deep come out pixel for pixel as when every one is drawn, and those
// under opaque parts of others are not drawn at all; where pixels cannot be matched one
// to one (a rounded clip, a turned map) every pin is drawn.
TEST(AnnotationViewTest, PinsHiddenUnderOthersAreLeftOutWithTheSamePicture) {
  struct Case {
    const char* name;
    double scale;
    double alpha;
    double cornerRadius;
    double turn;
    bool leavesOut;
  };
  // The first three cases keep picture pixels and device pixels in step, even with the whole map
  // at 0.6 opacity. A corner radius of 12 or a turn of 0.3 radians breaks that, and every pin must
  // be drawn.
  const Case cases[] = {
      {"scale 2", 2, 1, 0, 0, true},        {"scale 1", 1, 1, 0, 0, true},   {"in a group", 2, 0.6, 0, 0, true},
      {"rounded clip", 2, 1, 12, 0, false}, {"turned", 2, 1, 0, 0.3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two pins with soft edges and see-through parts, and one plain rectangle that is opaque
    // throughout and hides whatever it covers.
    const ui::ImagePtr pictures[] = {roundPin(c.scale, ui::Color::fromRGB(220, 40, 40)),
                                     roundPin(c.scale, ui::Color::fromRGB(40, 90, 220)),
                                     ui::Image::withColor(ui::Color::fromRGB(30, 160, 60), {7, 9}, c.scale)};
    struct Scene {
      std::shared_ptr<ui::View> ground;
      std::vector<std::shared_ptr<CountingPin>> pins;
    };
    // Called once for each way of drawing. The two scenes may differ in nothing but whether pins
    // offer their pictures, or the pixel comparison would mean nothing.
    auto build = [&](bool offered) {
      Scene scene;
      scene.ground = ui::View::create(ui::Rect(0, 0, 90, 70));
      auto map = ui::View::create(ui::Rect(5, 5, 80, 60));
      map->setBackgroundColor(ui::Color::fromRGB(235, 230, 220));
      map->setAlpha(c.alpha);
      map->layer().setCornerRadius(c.cornerRadius);
      map->layer().setMasksToBounds(c.cornerRadius > 0);
      map->setTransform(ui::AffineTransform::makeRotation(c.turn));
      scene.ground->addSubview(map);
      // A fixed seed, started afresh in each build, gives both scenes the same positions.
      std::mt19937 random(11);
      // Reaches 5 points beyond the 80 by 60 map on each side, so pins crossing its edges are
      // covered as well.
      std::uniform_real_distribution<double> x(-5, 85), y(-5, 65);
      for (int i = 0; i < 400; ++i) {
        auto pin = CountingPin::make(pictures[i % 3], offered);
        pin->setCenter({x(random), y(random)});
        // Three pins near the top of the heap get a state of their own: selected, half transparent
        // and enlarged.
        if (i == 390) { pin->setSelected(true); }
        if (i == 391) { pin->setAlpha(0.5); }
        if (i == 392) { pin->setTransform(ui::AffineTransform::makeScale(1.5, 1.5)); }
        map->addSubview(pin);
        scene.pins.push_back(pin);
        // A see-through view in the middle of the heap: pins before it must show through it and
        // later ones must lie on top.
        if (i == 200) {
          auto label = ui::View::create(ui::Rect(20, 20, 30, 10));
          label->setBackgroundColor(ui::Color::fromRGBA(0, 0, 0, 0.3));
          map->addSubview(label);
        }
      }
      return scene;
    };
    auto drawn = [](const Scene& scene) {
      int draws = 0;
      for (const auto& pin : scene.pins) { draws += pin->draws; }
      return draws;
    };
    Scene all = build(false), culled = build(true);
    auto expected = ui::Renderer::render(*all.ground, c.scale);
    auto image = ui::Renderer::render(*culled.ground, c.scale);
    ASSERT_TRUE(expected && image);
    ASSERT_EQ(image->pixelWidth(), expected->pixelWidth());
    ASSERT_EQ(image->pixelHeight(), expected->pixelHeight());
    // Compared without any tolerance: leaving pins out may not change even one channel of one
    // pixel.
    int differing = 0;
    for (int py = 0; py < image->pixelHeight(); ++py) {
      for (int px = 0; px < image->pixelWidth(); ++px) {
        ui::Color a = image->pixelAt(px, py), b = expected->pixelAt(px, py);
        differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
    // The reference scene draws all 400 pins, which shows that its picture was made without
    // leaving any out.
    EXPECT_EQ(drawn(all), 400);
    if (c.leavesOut) {
      // More than a hundred of the 400 have to be skipped, so a renderer that drew them all would
      // fail here although its picture matched.
      EXPECT_LT(drawn(culled), 300);
      // The ones that cannot be matched one to one are drawn whatever lies above them.
      for (int i : {390, 391, 392}) { EXPECT_EQ(culled.pins[static_cast<size_t>(i)]->draws, 1) << i; }
    } else {
      EXPECT_EQ(drawn(culled), 400);
    }
  }
}

}  // namespace
