/*
 * Tests how a device position becomes a city name: a fix from the location provider is looked up
 * in the place directory, and the answer ends up in strCity(). Manager, provider and directory are
 * process-wide, so the fixture resets all three around each test. The tests that load a city first
 * set up access or a simulated position, then call loadCurrLocation(), and run the environment
 * until idle before they read the result. The last test covers the position parser and needs none
 * of that state.
 */
#include "AppCore/WQLocalManager.hpp"

#include "Platform/geo/LocationProvider.hpp"
#include "Platform/geo/PlaceDirectory.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace appcore::test {
namespace {

using geo::AuthorizationStatus;

constexpr geo::Coordinate kBeijing{39.9042, 116.4074};

geo::Location fixAt(geo::Coordinate coordinate) {
  geo::Location location;
  location.coordinate = coordinate;
  return location;
}

geo::Placemark place(std::string locality, std::string administrativeArea) {
  geo::Placemark placemark;
  placemark.locality = std::move(locality);
  placemark.administrativeArea = std::move(administrativeArea);
  return placemark;
}

class WQLocalManagerTest : public AppCoreTest {
 protected:
  // Reset on both sides: the first clears what earlier tests in the process left behind, the
  // second keeps this test's fixes and queued answers from later ones.
  WQLocalManagerTest() { resetAll(); }
  ~WQLocalManagerTest() override { resetAll(); }

  static void resetAll() {
    WQLocalManager::resetForTesting();
    geo::LocationProvider::resetSystemForTesting();
    geo::PlaceDirectory::resetSystemForTesting();
  }

  // Looked up on each call, not stored, so a test that calls resetAll() midway goes on with the
  // current instance.
  geo::LocationProvider& provider() { return *geo::LocationProvider::system(); }
  WQLocalManager& manager() { return *WQLocalManager::sharedInstance(); }
};

TEST_F(WQLocalManagerTest, RunModePositionGivesTheLaunchFixItsCity) {
  EXPECT_EQ(manager().strCity(), "");
  WQLocalManager::simulateDevicePosition();  // Shanghai, access granted
  manager().loadCurrLocation();
  env_.runUntilIdle();
  EXPECT_EQ(manager().strCity(), "上海市");
  EXPECT_FALSE(manager().locationMgr()->isUpdatingLocation()) << "one fix per call";

  auto beijing = WQLocalManager::parsePosition("39.9042,116.4074");
  ASSERT_TRUE(beijing.ok());
  // Moving the simulated device is not enough to change the city: the run below still ends with
  // the old one, and only the next loadCurrLocation() picks up Beijing.
  WQLocalManager::simulateDevicePosition(beijing.value());
  env_.runUntilIdle();
  EXPECT_EQ(manager().strCity(), "上海市") << "no new fix without a call";
  manager().loadCurrLocation();
  env_.runUntilIdle();
  EXPECT_EQ(manager().strCity(), "北京市");
}

TEST_F(WQLocalManagerTest, WithoutAccessNoFixArrivesAndNothingIsAsked) {
  for (auto status : {AuthorizationStatus::NotDetermined, AuthorizationStatus::Denied}) {
    SCOPED_TRACE(static_cast<int>(status));
    // The second status must start with an empty city and an empty request list, or the first
    // round could hide its result.
    resetAll();
    provider().setAuthorizationStatus(status);
    manager().loadCurrLocation();
    // A fix is pushed although access is missing, so the empty city shows that it was ignored, not
    // that none was sent.
    provider().deliverLocations({fixAt(kBeijing)});
    env_.runUntilIdle();
    EXPECT_EQ(manager().strCity(), "");
    EXPECT_TRUE(provider().authorizationRequests().empty());
  }
}

TEST_F(WQLocalManagerTest, GeocodesTheFirstFixOfTheBatchOnly) {
  provider().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  manager().loadCurrLocation();
  provider().deliverLocations({fixAt(kBeijing), fixAt({31.2304, 121.4737})});
  provider().deliverLocations({fixAt({29.563, 106.5516})});  // after the stop: not heard
  env_.runUntilIdle();
  EXPECT_EQ(manager().strCity(), "北京市");
}

TEST_F(WQLocalManagerTest, CityIsTheLocalityElseTheAdministrativeAreaAndFailuresKeepIt) {
  struct Step {
    const char* what;
    std::optional<std::vector<geo::Placemark>> answer;  // nothing: a geocoding error
    std::string city;
  };
  // The order matters: the steps share one manager, and each starts with the city the step before
  // left. An error or an empty list keeps 重庆市, but a placemark with both texts empty does replace
  // 杭州市 with an empty city.
  const std::vector<Step> steps{
      {"error before any city", std::nullopt, ""},
      {"locality", std::vector{place("苏州市", "江苏省")}, "苏州市"},
      {"no locality", std::vector{place("", "重庆市")}, "重庆市"},
      {"error keeps it", std::nullopt, "重庆市"},
      {"empty answer keeps it", std::vector<geo::Placemark>{}, "重庆市"},
      {"first placemark counts", std::vector{place("杭州市", "浙江省"), place("宁波市", "浙江省")}, "杭州市"},
      {"neither", std::vector{place("", "")}, ""},
  };
  provider().setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.answer) {
      geo::PlaceDirectory::system()->queueAnswer(*step.answer);
    } else {
      geo::PlaceDirectory::system()->queueError(base::Error{geo::kErrorNetwork, "offline"});
    }
    manager().loadCurrLocation();
    // The same fix is used in each step, so a change of city can come only from the queued answer.
    provider().deliverLocations({fixAt(kBeijing)});
    env_.runUntilIdle();
    EXPECT_EQ(manager().strCity(), step.city);
  }
}

TEST_F(WQLocalManagerTest, LocationErrorsChangeNothing) {
  WQLocalManager::simulateDevicePosition();
  manager().loadCurrLocation();
  env_.runUntilIdle();
  manager().loadCurrLocation();
  provider().deliverError(base::Error{geo::kErrorLocationUnknown, "no fix"});
  env_.runUntilIdle();
  EXPECT_EQ(manager().strCity(), "上海市");
}

TEST_F(WQLocalManagerTest, ParsesPositionsAndRejectsAnythingElse) {
  struct Case {
    const char* text;
    bool ok;
    geo::Coordinate coordinate;
  };
  // The limits themselves are accepted (90 and -180), values just past them are not (91 and
  // 180.5), and a space after the comma is allowed.
  const Case cases[] = {
      {"31.2304,121.4737", true, {31.2304, 121.4737}},
      {"-33.86, 151.21", true, {-33.86, 151.21}},
      {"90,-180", true, {90, -180}},
      {"", false, {}},
      {"31.2304", false, {}},
      {"31.2x,121.4", false, {}},
      {"31.2,121.4,5", false, {}},
      {",121.4", false, {}},
      {"91,0", false, {}},
      {"0,180.5", false, {}},
      {"nan,0", false, {}},
      {"inf,0", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = WQLocalManager::parsePosition(c.text);
    // ASSERT, since value() and error() below each fit only one of the two outcomes.
    ASSERT_EQ(parsed.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(parsed.value(), c.coordinate);
    } else {
      EXPECT_NE(parsed.error().text.find(c.text), std::string::npos) << "the error quotes the input";
    }
  }
}

}  // namespace
}  // namespace appcore::test
