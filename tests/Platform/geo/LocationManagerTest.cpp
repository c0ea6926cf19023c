/*
 * Checks how permission changes, fixes and errors travel from a location provider through a
 * manager to its delegate. The provider is driven by hand, its events wait in the task
 * environment's queue, and the recording delegate turns each one into a short string. Tests
 * therefore act, run until idle and compare the whole list, which checks order and count together.
 * The last test checks that the system-wide provider and directory do not outlive the environment
 * they were made in.
 */
#include "Platform/geo/LocationManager.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/geo/LocationProvider.hpp"
#include "Platform/geo/PlaceDirectory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using geo::AuthorizationStatus;

// Writes callbacks down as strings in order of arrival, so one comparison also catches extra,
// missing or swapped calls.
class RecordingDelegate : public geo::LocationManagerDelegate {
 public:
  void didUpdateLocations(geo::LocationManager&, const std::vector<geo::Location>& locations) override {
    const auto& last = locations.back().coordinate;
    // Holds the number of fixes in the batch and the latitude of the last one, cut to five
    // characters: 31.2 prints as "31.200000" and is kept as "31.20".
    heard.push_back("fix " + std::to_string(locations.size()) + " " + std::to_string(last.latitude).substr(0, 5));
  }
  void didFailWithError(geo::LocationManager&, const base::Error& error) override {
    heard.push_back("error " + std::to_string(error.code));
  }
  void didChangeAuthorizationStatus(geo::LocationManager&, AuthorizationStatus status) override {
    heard.push_back("status " + std::to_string(static_cast<int>(status)));
  }
  std::vector<std::string> heard;
};

class LocationManagerTest : public testing::Test {
 protected:
  void SetUp() override { manager_->setDelegate(delegate_); }

  geo::Location fixAt(double latitude, double longitude) {
    geo::Location location;
    location.coordinate = {latitude, longitude};
    return location;
  }

  // Comes first so that the provider and the manager are created and destroyed while the
  // environment exists.
  base::test::TaskEnvironment env_;
  std::shared_ptr<geo::LocationProvider> provider_ = geo::LocationProvider::create();
  std::shared_ptr<geo::LocationManager> manager_ = geo::LocationManager::create(provider_);
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(LocationManagerTest, PermissionRequestEndsInTheStatusTheUserChooses) {
  for (auto answer :
       {AuthorizationStatus::AuthorizedAlways, AuthorizationStatus::AuthorizedWhenInUse, AuthorizationStatus::Denied}) {
    SCOPED_TRACE(static_cast<int>(answer));
    provider_->setAuthorizationStatus(AuthorizationStatus::NotDetermined);
    // Anything the reset itself reports has to arrive before the list is cleared, or it would be
    // counted with the answer.
    env_.runUntilIdle();
    delegate_->heard.clear();
    provider_->setRequestAnswer(answer);
    manager_->requestAlwaysAuthorization();
    EXPECT_TRUE(delegate_->heard.empty()) << "never inside the call";
    env_.runUntilIdle();
    EXPECT_EQ(delegate_->heard, (std::vector<std::string>{"status " + std::to_string(static_cast<int>(answer))}));
    EXPECT_EQ(manager_->authorizationStatus(), answer);

    manager_->requestWhenInUseAuthorization();  // decided already: nobody is asked
    env_.runUntilIdle();
    EXPECT_EQ(delegate_->heard.size(), 1u);
  }
  // Three rounds of two requests each. The second request of a round is recorded too, although
  // nobody is asked, and entry 1 is the first round's when-in-use request.
  EXPECT_EQ(provider_->authorizationRequests().size(), 6u);
  EXPECT_EQ(provider_->authorizationRequests()[1], AuthorizationStatus::AuthorizedWhenInUse);

  // Without an answer the request stays open until the user decides.
  provider_->setAuthorizationStatus(AuthorizationStatus::NotDetermined);
  // Without a prepared answer the request changes nothing by itself. The status set further down
  // stands for the user's decision, and its 3 is AuthorizedAlways.
  provider_->setRequestAnswer(std::nullopt);
  env_.runUntilIdle();
  delegate_->heard.clear();
  manager_->requestAlwaysAuthorization();
  env_.runUntilIdle();
  EXPECT_TRUE(delegate_->heard.empty());
  provider_->setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  env_.runUntilIdle();
  EXPECT_EQ(delegate_->heard, (std::vector<std::string>{"status 3"}));
}

TEST_F(LocationManagerTest, FixesReachOnlyUpdatingManagersWithPermission) {
  manager_->startUpdatingLocation();
  // Steps through the statuses by number. The manager was started once, before any permission, and
  // is not restarted, so fixes must begin to arrive as soon as the status allows them.
  for (int status = 0; status <= 4; ++status) {
    SCOPED_TRACE(status);
    provider_->setAuthorizationStatus(static_cast<AuthorizationStatus>(status));
    env_.runUntilIdle();
    delegate_->heard.clear();
    provider_->deliverLocations({fixAt(30.0, 120.0), fixAt(31.2, 121.4)});
    EXPECT_TRUE(delegate_->heard.empty());
    env_.runUntilIdle();
    bool allowed = status >= 3;
    // Two fixes delivered together arrive as one call, newest last: "fix 2 31.20".
    EXPECT_EQ(delegate_->heard, allowed ? std::vector<std::string>{"fix 2 31.20"} : std::vector<std::string>{});
  }
  EXPECT_EQ(manager_->location()->coordinate.latitude, 31.2);

  // Stopped after the fix was made but before it arrived: not heard, nor errors.
  delegate_->heard.clear();
  // The fix and the error are already queued when updating stops, so whether the manager is
  // listening has to be decided on arrival, not on delivery.
  provider_->deliverLocations({fixAt(32.0, 118.8)});
  provider_->deliverError(base::Error{geo::kErrorLocationUnknown, "no fix"});
  manager_->stopUpdatingLocation();
  env_.runUntilIdle();
  EXPECT_TRUE(delegate_->heard.empty());

  manager_->startUpdatingLocation();
  provider_->deliverError(base::Error{geo::kErrorNetwork, "offline"});
  env_.runUntilIdle();
  // The error is the only entry: the fix that was dropped while stopped is not handed over after
  // the restart.
  EXPECT_EQ(delegate_->heard, (std::vector<std::string>{"error 2"}));
}

TEST_F(LocationManagerTest, RunModeGrantsPermissionAndFixesAtTheConfiguredPosition) {
  manager_->startUpdatingLocation();  // not determined yet: nothing
  env_.runUntilIdle();
  EXPECT_TRUE(delegate_->heard.empty());

  // One call both grants permission and supplies a fix. The status has to be heard first, and the
  // manager that was started earlier needs no second start.
  provider_->simulatePosition({31.23, 121.47});
  env_.runUntilIdle();
  EXPECT_EQ(delegate_->heard, (std::vector<std::string>{"status 3", "fix 1 31.23"}));

  // A manager made after the position was set still gets a fix when it starts. It hears no status,
  // since nothing changed in its time, and starting twice brings one fix, not two.
  auto later = geo::LocationManager::create(provider_);
  auto laterDelegate = std::make_shared<RecordingDelegate>();
  later->setDelegate(laterDelegate);
  later->startUpdatingLocation();
  later->startUpdatingLocation();
  env_.runUntilIdle();
  EXPECT_EQ(laterDelegate->heard, (std::vector<std::string>{"fix 1 31.23"}));
}

TEST(GeoSingletonsTest, TheSystemProviderAndPlaceDirectoryStartFreshInEachTest) {
  // Weak pointers, so that the test does not keep the two objects alive itself.
  std::weak_ptr<geo::LocationProvider> provider;
  std::weak_ptr<geo::PlaceDirectory> directory;
  {
    base::test::TaskEnvironment env;
    provider = geo::LocationProvider::system();
    directory = geo::PlaceDirectory::system();
    // The pointers returned by system() are gone by now, so something else must be holding both
    // objects until the environment ends.
    ASSERT_FALSE(provider.expired() || directory.expired());
  }
  EXPECT_TRUE(provider.expired());
  EXPECT_TRUE(directory.expired());
}

}  // namespace
