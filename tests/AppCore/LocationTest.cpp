/*
 * Checks how Location asks for access, starts and stops updates, and passes fixes and addresses to
 * its delegate, using a simulated location provider and place directory. A fix delivered by the
 * provider reaches the delegate first as coordinates; if the delegate takes addresses, it is then
 * geocoded and the locality follows. Answers and status changes travel through the task queue, so
 * the helpers drain it before a test looks at results. The provider, the directory and the
 * application are process-wide and are reset around every test.
 */
#include "AppCore/Location.hpp"

#include "Platform/geo/LocationProvider.hpp"
#include "Platform/geo/PlaceDirectory.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Device.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appcore::test {
namespace {

using geo::AuthorizationStatus;

// Each of the three points geocodes to a different city, so the recorded addresses show which fix
// they came from.
constexpr geo::Coordinate kShanghai{31.2304, 121.4737};
constexpr geo::Coordinate kBeijing{39.9042, 116.4074};
constexpr geo::Coordinate kChongqing{29.563, 106.5516};

geo::Location fixAt(geo::Coordinate coordinate) {
  geo::Location location;
  location.coordinate = coordinate;
  return location;
}

// Writes down what Location reports. The constructor argument decides whether it claims to take
// addresses, which in turn decides whether Location geocodes at all.
class RecordingDelegate : public LocationDelegate {
 public:
  explicit RecordingDelegate(bool takesAddresses) : takesAddresses_(takesAddresses) {}
  void locationLongitudeLatitude(Location&, double longitude, double latitude) override {
    // The callback passes longitude first while Coordinate holds latitude first, so the two are
    // swapped here.
    fixes.push_back({latitude, longitude});
  }
  bool answersLocationAddress() const override { return takesAddresses_; }
  void locationAddress(Location&, const geo::Placemark& address) override { addresses.push_back(address.locality); }
  void locationFail(Location&) override { ++fails; }

  std::vector<geo::Coordinate> fixes;
  std::vector<std::string> addresses;
  int fails = 0;

 private:
  bool takesAddresses_;
};

class LocationTest : public AppCoreTest {
 protected:
  // Resetting before and after each test means that it neither inherits access rights, queued
  // errors or alerts nor leaves its own behind.
  LocationTest() {
    geo::LocationProvider::resetSystemForTesting();
    geo::PlaceDirectory::resetSystemForTesting();
    ui::Application::resetForTesting();
  }
  ~LocationTest() override {
    geo::LocationProvider::resetSystemForTesting();
    geo::PlaceDirectory::resetSystemForTesting();
    ui::Application::resetForTesting();
  }

  geo::LocationProvider& provider() { return *geo::LocationProvider::system(); }

  // The new status reaches a Location through the queue, so it has taken effect only once the
  // queue has run.
  void grantAccess() {
    provider().setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    env_.runUntilIdle();
  }

  std::shared_ptr<Location> makeLocation(const std::shared_ptr<RecordingDelegate>& delegate) {
    auto location = Location::create();
    location->setDelegate(delegate);
    return location;
  }

  // Hands over one batch, oldest fix first, and waits until the callbacks and any geocoding it
  // caused are done.
  void deliver(std::vector<geo::Location> fixes) {
    provider().deliverLocations(fixes);
    env_.runUntilIdle();
  }

  // The alert shown last, or null if there is none or it is of another kind.
  std::shared_ptr<ui::AlertView> topAlert() {
    auto alerts = ui::Application::sharedApplication()->alerts();
    return alerts.empty() ? nullptr : std::dynamic_pointer_cast<ui::AlertView>(alerts.back());
  }
};

// Without repeat, a batch counts as a single report: of Beijing and Shanghai only the last is
// passed on and geocoded. Updates then stop, so the later fix for Chongqing changes nothing.
TEST_F(LocationTest, WithoutRepeatReportsOneFixAndOneAddressThenStops) {
  grantAccess();
  auto delegate = std::make_shared<RecordingDelegate>(/*takesAddresses=*/true);
  auto location = makeLocation(delegate);
  location->start(/*repeat=*/false);

  deliver({fixAt(kBeijing), fixAt(kShanghai)});  // the newest fix is last
  EXPECT_EQ(delegate->fixes, (std::vector<geo::Coordinate>{kShanghai}));
  EXPECT_EQ(delegate->addresses, (std::vector<std::string>{"上海市"}));
  EXPECT_FALSE(location->locMg()->isUpdatingLocation());

  deliver({fixAt(kChongqing)});
  EXPECT_EQ(delegate->fixes.size(), 1u);
  EXPECT_EQ(delegate->addresses.size(), 1u);
}

TEST_F(LocationTest, WithRepeatReportsEveryFixAndGeocodesEachOnlyForAnAddressTaker) {
  for (bool takesAddresses : {true, false}) {
    SCOPED_TRACE(takesAddresses);
    grantAccess();
    auto delegate = std::make_shared<RecordingDelegate>(takesAddresses);
    auto location = makeLocation(delegate);
    location->start(/*repeat=*/true);
    // Each fix is delivered and drained on its own, so its address has arrived before the next fix
    // does.
    for (auto at : {kShanghai, kBeijing, kChongqing}) { deliver({fixAt(at)}); }

    EXPECT_EQ(delegate->fixes, (std::vector<geo::Coordinate>{kShanghai, kBeijing, kChongqing}));
    EXPECT_TRUE(location->locMg()->isUpdatingLocation());
    if (takesAddresses) {
      EXPECT_EQ(delegate->addresses, (std::vector<std::string>{"上海市", "北京市", "重庆市"}));
    } else {
      EXPECT_TRUE(delegate->addresses.empty());
      EXPECT_EQ(location->geocoder(), nullptr) << "no geocoder without an address taker";
    }
  }
}

// A failed lookup, a lookup without result and a provider error are all survived: no address is
// reported and updates go on.
TEST_F(LocationTest, GeocodingErrorsAndEmptyAnswersReportNoAddress) {
  grantAccess();
  auto delegate = std::make_shared<RecordingDelegate>(/*takesAddresses=*/true);
  auto location = makeLocation(delegate);
  location->start(/*repeat=*/true);

  // The queued error is used up by the next lookup. It hits the Shanghai fix, so the ocean fix
  // after it gets a genuine empty answer.
  geo::PlaceDirectory::system()->queueError(base::Error{geo::kErrorNetwork, "offline"});
  deliver({fixAt(kShanghai)});
  deliver({fixAt({0, -30})});  // mid-Atlantic: no city near
  provider().deliverError(base::Error{geo::kErrorLocationUnknown, "no fix"});
  env_.runUntilIdle();

  // The fixes were reported before their lookups failed, so both count; the provider error adds
  // none.
  EXPECT_EQ(delegate->fixes.size(), 2u);
  EXPECT_TRUE(delegate->addresses.empty());
  EXPECT_TRUE(location->locMg()->isUpdatingLocation()) << "errors change nothing";
}

// A fix that nobody receives does not use up the single report of a start without repeat. Updates
// keep running, and a delegate set later gets the next fix, after which they stop.
TEST_F(LocationTest, WithoutADelegateFixesAreDroppedAndUpdatesGoOn) {
  grantAccess();
  auto location = Location::create();
  location->start(/*repeat=*/false);
  deliver({fixAt(kShanghai)});
  EXPECT_TRUE(location->locMg()->isUpdatingLocation());

  auto delegate = std::make_shared<RecordingDelegate>(/*takesAddresses=*/false);
  location->setDelegate(delegate);
  deliver({fixAt(kBeijing)});
  EXPECT_EQ(delegate->fixes, (std::vector<geo::Coordinate>{kBeijing}));
  EXPECT_FALSE(location->locMg()->isUpdatingLocation());
}

TEST_F(LocationTest, ReleasingTheServiceStopsItsUpdates) {
  grantAccess();
  auto location = Location::create();
  // Held separately so that it outlives the service and its state can still be read after the
  // release.
  auto manager = location->locMg();
  location->start(/*repeat=*/true);
  ASSERT_TRUE(manager->isUpdatingLocation());
  location.reset();
  EXPECT_FALSE(manager->isUpdatingLocation());
}

TEST_F(LocationTest, RefusedAccessShowsTheAlertWhoseButtonsOpenTheAppSettingsOrReportFailure) {
  for (auto status : {AuthorizationStatus::Restricted, AuthorizationStatus::Denied}) {
    SCOPED_TRACE(static_cast<int>(status));
    // Clears the alerts and opened URLs of the previous status, so that the counts below start
    // from zero in each pass.
    ui::Application::resetForTesting();
    provider().setAuthorizationStatus(status);
    env_.runUntilIdle();
    auto delegate = std::make_shared<RecordingDelegate>(/*takesAddresses=*/true);
    auto location = makeLocation(delegate);

    location->start(/*repeat=*/false);
    auto alert = topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "定位访问未开启,请在设置中心开启");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"返回", "去开启"}));
    EXPECT_FALSE(location->locMg()->isUpdatingLocation());
    // Once access is refused the system is not asked again; the alert takes the place of a
    // request.
    EXPECT_TRUE(provider().authorizationRequests().empty());

    alert->pressButtonAtIndex(alert->indexOfButtonWithTitle("去开启"));
    env_.runUntilIdle();
    auto app = ui::Application::sharedApplication();
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{std::string(ui::Application::kOpenSettingsURLString)}));
    EXPECT_EQ(delegate->fails, 0);

    // Pressing a button closed the first alert, so another start is needed to bring up a new one
    // for the other button.
    location->start(/*repeat=*/false);
    alert = topAlert();
    ASSERT_NE(alert, nullptr);
    alert->pressButtonAtIndex(alert->indexOfButtonWithTitle("返回"));
    env_.runUntilIdle();
    EXPECT_EQ(delegate->fails, 1);
    EXPECT_EQ(app->openedURLs().size(), 1u);
    EXPECT_TRUE(app->alerts().empty());
  }
}

// The earlier start stays pending after the refusal. When the status changes to granted, updates
// begin without a second call to start.
TEST_F(LocationTest, AccessSwitchedOnLaterInTheSettingsStartsUpdates) {
  provider().setAuthorizationStatus(AuthorizationStatus::Denied);
  env_.runUntilIdle();
  auto delegate = std::make_shared<RecordingDelegate>(/*takesAddresses=*/false);
  auto location = makeLocation(delegate);
  location->start(/*repeat=*/false);
  // Index 1 is "去开启", the second of the alert's two buttons.
  topAlert()->pressButtonAtIndex(1);

  grantAccess();  // the user flips the switch and comes back
  deliver({fixAt(kShanghai)});
  EXPECT_EQ(delegate->fixes, (std::vector<geo::Coordinate>{kShanghai}));
}

TEST_F(LocationTest, FirstUseAsksForAlwaysAccessAndStartsOnceGranted) {
  auto delegate = std::make_shared<RecordingDelegate>(/*takesAddresses=*/true);
  auto location = makeLocation(delegate);
  // The answer is given only when the queue runs. Between start and runUntilIdle the status is
  // still undecided, so neither updates nor an alert may appear.
  provider().setRequestAnswer(AuthorizationStatus::AuthorizedAlways);

  location->start(/*repeat=*/false);
  EXPECT_EQ(provider().authorizationRequests(),
            (std::vector<AuthorizationStatus>{AuthorizationStatus::AuthorizedAlways}));
  EXPECT_FALSE(location->locMg()->isUpdatingLocation()) << "not before the answer";
  EXPECT_TRUE(ui::Application::sharedApplication()->alerts().empty());

  env_.runUntilIdle();
  EXPECT_TRUE(location->locMg()->isUpdatingLocation());
  deliver({fixAt(kBeijing)});
  EXPECT_EQ(delegate->fixes, (std::vector<geo::Coordinate>{kBeijing}));
  EXPECT_EQ(delegate->addresses, (std::vector<std::string>{"北京市"}));
}

// No start is needed here: a Location that merely exists reacts to the change back to undecided
// with a new request.
TEST_F(LocationTest, AccessResetToUndecidedIsAskedForAgain) {
  grantAccess();
  auto location = Location::create();
  provider().setAuthorizationStatus(AuthorizationStatus::NotDetermined);
  env_.runUntilIdle();
  EXPECT_EQ(provider().authorizationRequests(),
            (std::vector<AuthorizationStatus>{AuthorizationStatus::AuthorizedAlways}));
}

TEST_F(LocationTest, BeforeSystem8UpdatesStartAtOnceWithoutARequest) {
  ui::Device::currentDevice()->setSystemVersion("7.1.2");
  auto location = Location::create();
  location->start(/*repeat=*/false);
  EXPECT_TRUE(location->locMg()->isUpdatingLocation());
  EXPECT_TRUE(provider().authorizationRequests().empty());

  // Going through a granted status first makes the return to NotDetermined a real change, the same
  // one that triggers a request in the test above.
  provider().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);  // the system asked the user
  env_.runUntilIdle();
  provider().setAuthorizationStatus(AuthorizationStatus::NotDetermined);
  env_.runUntilIdle();
  EXPECT_TRUE(provider().authorizationRequests().empty()) << "no such request before 8";
}

}  // namespace
}  // namespace appcore::test
