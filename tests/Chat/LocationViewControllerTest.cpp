/*
 * Runs the map screen in its two modes: showing the coordinate of a message, and locating the
 * device in order to send its position. In send mode a fix from the provider goes through the
 * geocoder to the pin, the address and the send button, and a tap hands the result to the delegate
 * and closes the screen. The provider and the place directory are reached through static
 * accessors, so their answers must be set before the screen is pushed or the fix delivered.
 * Results arrive through the task environment, which is why tests run it until idle before they
 * look.
 */
#include "Chat/LocationViewController.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/geo/LocationProvider.hpp"
#include "Platform/geo/PlaceDirectory.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct SentLocation {
  double latitude;
  double longitude;
  std::string address;
};

// Keeps all calls in order, so a test can tell a single send from none or a repeated one.
class LocationRecorder : public LocationViewDelegate {
 public:
  void sendLocationLatitude(double latitude, double longitude, const std::string& address) override {
    sent.push_back({latitude, longitude, address});
  }
  std::vector<SentLocation> sent;
};

/// The screen pushed over a bottom screen, with the device granting the location
/// permission when asked and the geocoder answering what each test queues.
class LocationViewControllerTest : public appcore::test::ScreenTest {
 protected:
  // The answer must be in place before a push, because the send screen asks for permission as it
  // opens. A test that needs another answer overrides it before calling pushSendScreen().
  LocationViewControllerTest() { provider()->setRequestAnswer(geo::AuthorizationStatus::AuthorizedWhenInUse); }

  static const std::shared_ptr<geo::LocationProvider>& provider() { return geo::LocationProvider::system(); }
  static const std::shared_ptr<geo::PlaceDirectory>& places() { return geo::PlaceDirectory::system(); }

  // The delegate is set before the push, so the recorder is already listening when the screen
  // starts to locate.
  void pushSendScreen() {
    screen_ = LocationViewController::create();
    screen_->setDelegate(recorder_);
    push(screen_);
  }
  // A fix of the device at the coordinate, geocoded to a place of that name.
  void arriveAt(geo::Coordinate at, const std::string& name) {
    // The answer is queued first, since delivering the fix is what starts the lookup that consumes
    // it. Of the placemark's texts only the name is expected to reach addressString().
    places()->queueAnswer({geo::Placemark{name, "上海市", "上海市", "中国", at}});
    provider()->deliverLocations({geo::Location{at}});
    env_.runUntilIdle();
  }
  std::string overlay() const { return overlayText(screen_->view()); }
  // The map's list can hold annotations of other types; the cast keeps just the point pins, so the
  // counts in the tests mean places marked by the screen.
  std::vector<std::shared_ptr<geo::PointAnnotation>> pins() const {
    std::vector<std::shared_ptr<geo::PointAnnotation>> found;
    for (const auto& annotation : screen_->mapView()->annotations()) {
      if (auto pin = std::dynamic_pointer_cast<geo::PointAnnotation>(annotation)) { found.push_back(pin); }
    }
    return found;
  }
  static void expectCentredSpan(const geo::CoordinateRegion& region, geo::Coordinate at) {
    EXPECT_DOUBLE_EQ(region.center.latitude, at.latitude);
    EXPECT_DOUBLE_EQ(region.center.longitude, at.longitude);
    // Fitted to the map's proportions: one side is the asked span, the other no smaller.
    const double span = LocationViewController::kSpanDegrees;
    // The fitted region may grow on one side but must never cut into the asked span.
    EXPECT_GE(region.span.latitudeDelta, span);
    EXPECT_GE(region.span.longitudeDelta, span);
    // The comparison is exact, which works because the side that fits is passed through unchanged
    // and not computed anew.
    EXPECT_TRUE(region.span.latitudeDelta == span || region.span.longitudeDelta == span);
  }

  std::shared_ptr<LocationRecorder> recorder_ = std::make_shared<LocationRecorder>();
  std::shared_ptr<LocationViewController> screen_;
};

// A screen created with a location never starts the locating half: no manager, no user dot, no
// overlay, and therefore no permission request. It also has no send button, so nothing can be sent
// from it.
TEST_F(LocationViewControllerTest, ShowModeCentresOnTheMessageWithOnePinAndNothingToSend) {
  const geo::Coordinate at{31.2, 121.5};
  screen_ = LocationViewController::createWithLocation(at);
  push(screen_);
  EXPECT_EQ(screen_->title(), base::Bundle::localizedString("location.messageType"));
  EXPECT_FALSE(screen_->isSendLocation());
  EXPECT_EQ(screen_->navigationItem()->rightBarButtonItem(), nullptr);
  EXPECT_EQ(screen_->sendButton(), nullptr);
  EXPECT_EQ(screen_->locationManager(), nullptr);
  EXPECT_FALSE(screen_->mapView()->showsUserLocation());
  EXPECT_EQ(screen_->mapView()->frame(), screen_->view()->bounds());
  expectCentredSpan(screen_->mapView()->region(), at);
  ASSERT_EQ(pins().size(), 1u);
  EXPECT_EQ(pins()[0]->coordinate(), at);
  // The pin has no title, because the screen was given a coordinate and no address.
  EXPECT_EQ(pins()[0]->title(), "");
  EXPECT_EQ(overlay(), "");
  EXPECT_TRUE(provider()->authorizationRequests().empty());
}

TEST_F(LocationViewControllerTest, SendModeLocatesWithTheSendButtonOff) {
  pushSendScreen();
  ASSERT_TRUE(screen_->sendButton());
  EXPECT_EQ(screen_->navigationItem()->rightBarButtonItem()->customView(), screen_->sendButton());
  // The extra parentheses are needed: the preprocessor would otherwise split the braces at their
  // comma and see too many macro arguments.
  EXPECT_EQ(screen_->sendButton()->frame().size, (ui::Size{60, 44}));
  EXPECT_EQ(screen_->sendButton()->currentTitle(), base::Bundle::localizedString("send"));
  EXPECT_EQ(screen_->sendButton()->titleColorForState(ui::ControlState::kNormal), ui::Color::fromRGB(32, 134, 158));
  // The button stays off until a place is known, so a tap cannot send a position before there is
  // one.
  EXPECT_FALSE(screen_->sendButton()->isEnabled());
  EXPECT_EQ(overlay(), base::Bundle::localizedString("location.ongoning"));
  EXPECT_TRUE(screen_->mapView()->showsUserLocation());
  // Comparing the whole list checks two things at once: the screen asked exactly once, and for use
  // while the app is open, not for permanent access.
  EXPECT_EQ(provider()->authorizationRequests(),
            std::vector<geo::AuthorizationStatus>{geo::AuthorizationStatus::AuthorizedWhenInUse});
  EXPECT_TRUE(pins().empty());
}

// The first fix turns the button on and clears the overlay. The second must move the existing pin,
// not add another, and what is sent afterwards must be the later coordinate together with the
// later name.
TEST_F(LocationViewControllerTest, EachGeocodedFixMovesTheOnePinAndReplacesTheAddress) {
  pushSendScreen();
  arriveAt({31.23, 121.47}, "人民广场");
  EXPECT_TRUE(screen_->sendButton()->isEnabled());
  EXPECT_EQ(overlay(), "");
  EXPECT_EQ(screen_->addressString(), "人民广场");

  arriveAt({31.24, 121.50}, "陆家嘴");
  // The size is asserted fatally before the pin is indexed. Two pins here would mean that the one
  // of the first fix was left behind.
  ASSERT_EQ(pins().size(), 1u);
  EXPECT_EQ(pins()[0]->coordinate(), (geo::Coordinate{31.24, 121.50}));
  EXPECT_EQ(screen_->addressString(), "陆家嘴");
  expectCentredSpan(screen_->mapView()->region(), {31.24, 121.50});

  ASSERT_TRUE(ui().tap(screen_->sendButton()));
  env_.runUntilIdle();
  ASSERT_EQ(recorder_->sent.size(), 1u);
  EXPECT_EQ(recorder_->sent[0].latitude, 31.24);
  EXPECT_EQ(recorder_->sent[0].longitude, 121.50);
  EXPECT_EQ(recorder_->sent[0].address, "陆家嘴");
  // Sending also closes the screen, so another one is on top now.
  EXPECT_NE(top(), screen_);
}

// The fix itself is good and only its lookup fails. Without an address the screen stays as it was
// before the fix, still locating and with the button off, so that a later fix can complete it.
TEST_F(LocationViewControllerTest, AFailedGeocodingChangesNothing) {
  pushSendScreen();
  places()->queueError(base::Error{geo::kErrorNetwork, "offline"});
  provider()->deliverLocations({geo::Location{{31.23, 121.47}}});
  env_.runUntilIdle();
  EXPECT_FALSE(screen_->sendButton()->isEnabled());
  EXPECT_EQ(overlay(), base::Bundle::localizedString("location.ongoning"));
  EXPECT_TRUE(pins().empty());
  arriveAt({31.23, 121.47}, "人民广场");  // a later fix still succeeds
  EXPECT_TRUE(screen_->sendButton()->isEnabled());
}

TEST_F(LocationViewControllerTest, APlaceWithoutANameSendsNoAddress) {
  pushSendScreen();
  arriveAt({31.23, 121.47}, "");
  // The placemark still carries city and country texts. An empty name does not fall back to them;
  // the address stays empty, and sending works all the same.
  EXPECT_EQ(screen_->addressString(), "");
  screen_->sendLocation();
  env_.runUntilIdle();
  ASSERT_EQ(recorder_->sent.size(), 1u);
  EXPECT_EQ(recorder_->sent[0].address, "");
}

TEST_F(LocationViewControllerTest, SendingWithoutADelegateOnlyCloses) {
  pushSendScreen();
  arriveAt({31.23, 121.47}, "人民广场");
  // Detached only after the fix, so the button is enabled and the tap gets as far as the missing
  // delegate.
  screen_->setDelegate({});
  ASSERT_TRUE(ui().tap(screen_->sendButton()));
  env_.runUntilIdle();
  EXPECT_TRUE(recorder_->sent.empty());
  EXPECT_NE(top(), screen_);
}

TEST_F(LocationViewControllerTest, TheBackButtonPops) {
  pushSendScreen();
  // The back button is the custom view of the left bar item, so the item is unwrapped and cast;
  // the assertion after it catches a view of another type before it is used.
  auto back = std::dynamic_pointer_cast<ui::Button>(screen_->navigationItem()->leftBarButtonItem()->customView());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->frame().size, (ui::Size{44, 44}));
  ASSERT_TRUE(ui().tap(back));
  env_.runUntilIdle();
  EXPECT_NE(top(), screen_);
  EXPECT_TRUE(recorder_->sent.empty());
}

// Any error ends the waiting overlay, but an unknown location is the one that also raises an
// alert, with the error's own text as its message. The network error goes first, while no alert
// exists, to show that it adds none.
TEST_F(LocationViewControllerTest, LocationUnknownAlertsOncePerReportOtherErrorsOnlyHideTheOverlay) {
  pushSendScreen();
  provider()->deliverError(base::Error{geo::kErrorNetwork, "network"});
  env_.runUntilIdle();
  EXPECT_EQ(overlay(), "");
  EXPECT_TRUE(driver().alerts().empty());
  EXPECT_FALSE(screen_->sendButton()->isEnabled());

  provider()->deliverError(base::Error{geo::kErrorLocationUnknown, "请打开定位服务后重试"});
  env_.runUntilIdle();
  ASSERT_EQ(driver().alerts().size(), 1u);
  auto alert = driver().topAlert();
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), "请打开定位服务后重试");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
  // The same error again, with the first alert still open: alerts are neither merged nor
  // suppressed, so the count goes from 1 to 2.
  provider()->deliverError(base::Error{geo::kErrorLocationUnknown, "请打开定位服务后重试"});
  env_.runUntilIdle();
  EXPECT_EQ(driver().alerts().size(), 2u);
}

TEST_F(LocationViewControllerTest, WithServicesOffNothingIsAskedAndTheOverlayStays) {
  // Switched off before the push, because the screen decides on opening whether to create a
  // location manager. Without one no fix or error reaches it, which is why the overlay stays.
  provider()->setLocationServicesEnabled(false);
  pushSendScreen();
  EXPECT_EQ(screen_->locationManager(), nullptr);
  EXPECT_TRUE(provider()->authorizationRequests().empty());
  EXPECT_EQ(overlay(), base::Bundle::localizedString("location.ongoning"));
}

TEST_F(LocationViewControllerTest, APermissionBackToUndeterminedIsAskedAgain) {
  // With no answer queued the first request stays open, and the count of one below belongs to the
  // push alone.
  provider()->setRequestAnswer(std::nullopt);
  pushSendScreen();
  ASSERT_EQ(provider()->authorizationRequests().size(), 1u);
  // The status passes through Denied so that going back to undetermined is a real change. Running
  // the loop after each step lets the screen see both, and only the second leads to a new request.
  provider()->setAuthorizationStatus(geo::AuthorizationStatus::Denied);
  env_.runUntilIdle();
  provider()->setAuthorizationStatus(geo::AuthorizationStatus::NotDetermined);
  env_.runUntilIdle();
  EXPECT_EQ(provider()->authorizationRequests().size(), 2u);
}

}  // namespace
