/*
 * Checks what the session store writes to user defaults, together with the distance, sort key and
 * maximum/minimum helpers. logIn() stores a full record and then the signed-in flag; the tests
 * read back through the store's getters or straight from the defaults, which pins the key names as
 * well. City and edit state live under keys that end in the user id, so a record has to be set
 * before them and changing the id changes which values are seen. The position is stored without a
 * user id and serves as the starting point of the shorter distance call.
 */
#include "AppCore/AppUtils.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace appcore::test {
namespace {

using base::Value;

class SessionTest : public AppCoreTest {
 protected:
  // Asks for the standard defaults on each call instead of keeping a reference, so it also holds
  // after a test has reset them.
  static base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
  // The id is a Value because the tests pass both text and numbers. Record and flag are set by
  // separate calls, which lets a test clear the flag and keep the rest.
  static void logIn(Value uid) {
    SessionStore::current().setRecord(uid, "http://img/a.png", "tok-1", 1, "13800138000", "小路");
    SessionStore::current().setSignedIn(true);
  }
};

TEST_F(SessionTest, StoresTheRecordAndRemovesKeysGivenNil) {
  logIn("1001");
  EXPECT_EQ(SessionStore::current().record(), Value::dictionary({{"userid", "1001"},
                                                                 {"avator", "http://img/a.png"},
                                                                 {"tokenid", "tok-1"},
                                                                 {"usertype", 1},
                                                                 {"username", "13800138000"},
                                                                 {"nickname", "小路"}}));
  EXPECT_TRUE(SessionStore::current().isSignedIn());

  // Both null and a missing value remove the key. The first login stored a user name and a
  // nickname, so leftovers would show up here.
  SessionStore::current().setRecord("1001", "http://img/a.png", "tok-2", 2, Value::null(), Value());
  EXPECT_FALSE(defaults().containsKey("nickname"));
  EXPECT_FALSE(defaults().containsKey("username"));
  EXPECT_TRUE(SessionStore::current().nickName().isMissing());
  EXPECT_EQ(SessionStore::current().token(), Value("tok-2"));
  EXPECT_EQ(SessionStore::current().userType(), Value(2));
  EXPECT_EQ(SessionStore::current().avatar(), Value("http://img/a.png"));
  // A gap is left out of the record rather than stored as anything.
  EXPECT_FALSE(SessionStore::current().record().contains("nickname"));
  // Six entries less the user name and the nickname leaves four.
  EXPECT_EQ(SessionStore::current().record().size(), 4u);
}

TEST_F(SessionTest, NothingStoredReadsAsLoggedOut) {
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  EXPECT_TRUE(SessionStore::current().userId().isMissing());
  EXPECT_TRUE(SessionStore::current().userName().isMissing());
  EXPECT_EQ(SessionStore::current().record().size(), 0u);
}

// Logging out must not wipe what the same user finds again at the next login. The city stays
// stored but cannot be reached without an id, and the position does not depend on the id at all.
TEST_F(SessionTest, ForcedLogoutKeepsEverythingButTheIdAndToken) {
  logIn("1001");
  SessionStore::current().setCity("长沙", "430100");
  // Latitude comes first here, whereas the distance calls take longitude first; swapping them
  // would break the zero distance checked at the end.
  AppUtils::setMyLantitudeDist("28.228000", "112.938800");
  // What the forced logouts do to the store.
  SessionStore::current().setSignedIn(false);
  defaults().removeObjectForKey("userid");
  defaults().removeObjectForKey("tokenid");

  EXPECT_FALSE(SessionStore::current().isSignedIn());
  EXPECT_EQ(SessionStore::current().nickName(), Value("小路"));
  EXPECT_EQ(SessionStore::current().userName(), Value("13800138000"));
  EXPECT_EQ(SessionStore::current().cityName(), Value(""));  // no user id: nobody's city
  logIn("1001");
  EXPECT_EQ(SessionStore::current().cityName(), Value("长沙"));
  EXPECT_NEAR(AppUtils::LantitudeLongitudeDistLon(112.9388, 28.228), 0, 1e-6);
}

TEST_F(SessionTest, SurvivesARelaunch) {
  // Id and city id are numbers this time, to show that they come back as numbers after being
  // written out.
  logIn(1001);
  SessionStore::current().setCity("长沙", 430100);
  base::UserDefaults::resetStandardForTesting();  // as a killed process: only what was written
  DataUtils::resetForTesting();

  EXPECT_TRUE(SessionStore::current().isSignedIn());
  EXPECT_EQ(SessionStore::current().userId(), Value(1001));
  EXPECT_EQ(SessionStore::current().nickName(), Value("小路"));
  EXPECT_EQ(SessionStore::current().cityName(), Value("长沙"));
  EXPECT_EQ(SessionStore::current().cityId(), Value(430100));
}

TEST_F(SessionTest, PerUserValuesAreKeyedByTheUserId) {
  logIn(7);  // a numeric id goes into the key as its "%@" text
  SessionStore::current().setCity("北京", "110100");
  SessionStore::current().setEditState("2");
  // Reads the raw keys: id 7 turns "mycityname" into "mycityname7".
  EXPECT_EQ(defaults().objectForKey("mycityname7"), Value("北京"));
  EXPECT_EQ(defaults().objectForKey("mycityid7"), Value("110100"));
  EXPECT_EQ(defaults().objectForKey("editState7"), Value("2"));

  logIn("8");
  // Missing means that this user has no choice stored yet; without any user id the same getter
  // gives an empty text instead.
  EXPECT_TRUE(SessionStore::current().cityName().isMissing());  // logged in, nothing chosen yet
  EXPECT_TRUE(SessionStore::current().editState().isMissing());
  SessionStore::current().setCity("上海", "310100");
  EXPECT_EQ(SessionStore::current().cityName(), Value("上海"));

  // Going back to the first user shows that the city stored for user 8 did not overwrite that of
  // user 7.
  logIn(7);
  EXPECT_EQ(SessionStore::current().cityName(), Value("北京"));
  EXPECT_EQ(SessionStore::current().cityId(), Value("110100"));
  EXPECT_EQ(SessionStore::current().editState(), Value("2"));
}

TEST_F(SessionTest, WithoutAUserIdPerUserSettersWriteNothing) {
  // A missing id and an empty one both count as no user.
  for (Value uid : {Value(), Value("")}) {
    SCOPED_TRACE(uid.description());
    SessionStore::current().setRecord(uid, Value(), Value(), Value(), Value(), Value());
    SessionStore::current().setCity("深圳", "440300");
    SessionStore::current().setEditState("1");
    EXPECT_EQ(SessionStore::current().cityName(), Value(""));
    EXPECT_TRUE(SessionStore::current().cityId().isMissing());
    EXPECT_TRUE(SessionStore::current().editState().isMissing());
  }
  // These are the keys that would appear if the id were appended unchecked: nothing for an empty
  // text, and "(null)" or "<null>" for an absent one.
  for (const char* key : {"mycityname", "mycityname(null)", "mycityname<null>", "mycityid", "mycityid(null)",
                          "editState", "editState(null)"}) {
    EXPECT_FALSE(defaults().containsKey(key)) << key;
  }
}

// The great-circle distance by the haversine formula, an independent reference.
double haversineKm(double lon1, double lat1, double lon2, double lat2) {
  constexpr double kRadian = std::numbers::pi / 180;
  double dLat = (lat2 - lat1) * kRadian;
  // The sign and the size of the difference do no harm, as only the squared sine of its half is
  // used. From 10 to -170 it is -180 degrees, and the squared sine is 1.
  double dLon = (lon2 - lon1) * kRadian;
  double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
             std::cos(lat1 * kRadian) * std::cos(lat2 * kRadian) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // For the antipodes a is 0.5 + 0.5 = 1, so the result is half the circumference, about 20037.5
  // km.
  return 2 * 6378.137 * std::asin(std::sqrt(a));
}

TEST_F(SessionTest, DistanceIsTheGreatCircleInBothHemispheres) {
  struct Case {
    const char* name;
    double lon1, lat1, lon2, lat2;
  };
  for (Case c :
       {Case{"Beijing-Shanghai", 116.4, 39.9, 121.5, 31.2},
        Case{"Sydney-Melbourne", 151.2093, -33.8688, 144.9631, -37.8136},
        Case{"Singapore-Jakarta", 103.8198, 1.3521, 106.8456, -6.2088},
        Case{"NewYork-London", -74.006, 40.7128, -0.1278, 51.5074},
        Case{"Santiago-BuenosAires", -70.6693, -33.4489, -58.3816, -34.6037}, Case{"antipodes", 10, 45, -170, -45}}) {
    SCOPED_TRACE(c.name);
    double km = AppUtils::LantitudeLongitudeDistLon(c.lon1, c.lat1, c.lon2, c.lat2);
    // The tolerance is 0.01 km, that is 10 metres.
    EXPECT_NEAR(km, haversineKm(c.lon1, c.lat1, c.lon2, c.lat2), 0.01);
    EXPECT_FALSE(std::isnan(km));
  }
  // A fixed figure as well, so that an error common to the helper and the reference would still be
  // noticed.
  EXPECT_NEAR(AppUtils::LantitudeLongitudeDistLon(116.4, 39.9, 121.5, 31.2), 1072.5, 0.5);
  for (Case c : {Case{"north", 116.4, 39.9, 116.4, 39.9}, Case{"south", 151.2093, -33.8688, 151.2093, -33.8688}}) {
    SCOPED_TRACE(c.name);
    double km = AppUtils::LantitudeLongitudeDistLon(c.lon1, c.lat1, c.lon2, c.lat2);
    EXPECT_FALSE(std::isnan(km));  // a cosine rounded past 1 would give NaN
    EXPECT_NEAR(km, 0, 1e-3);
  }
}

TEST_F(SessionTest, DistanceFromTheStoredPosition) {
  // Nothing stored reads (0, 0): the pole, so a dealer at 30° is 60° of arc away.
  EXPECT_NEAR(AppUtils::LantitudeLongitudeDistLon(112.9, 30), 6679.1, 0.1);
  AppUtils::setMyLantitudeDist("39.900000", "116.400000");
  EXPECT_EQ(base::UserDefaults::standard().objectForKey("mylongtitude"), Value("116.400000"));
  // Same two points as in the four-argument test, hence the same distance.
  EXPECT_NEAR(AppUtils::LantitudeLongitudeDistLon(121.5, 31.2), 1072.5, 0.5);
}

TEST_F(SessionTest, PinyinSortKey) {
  EXPECT_EQ(AppUtils::getNamePinYingWithName("长沙"), "ZHANGSHA");  // no list-screen replacement here
  // The vowel ü is written as V in the key.
  EXPECT_EQ(AppUtils::getNamePinYingWithName("吕梁"), "LVLIANG");
  EXPECT_EQ(AppUtils::getNamePinYingWithName(""), std::nullopt);
  EXPECT_EQ(AppUtils::getNamePinYingWithName(Value()), std::nullopt);
  EXPECT_EQ(AppUtils::getNamePinYingWithName(Value::null()), std::nullopt);
}

TEST_F(SessionTest, MaxAndMinKeepTheFirstOfEqualElements) {
  // 7.5 and 7.50 are equal as numbers but differ as texts, so the result reveals which one was
  // picked. It also shows that the element itself is returned, not a parsed number.
  Value texts = Value::array({"3", "7.5", "7.50", "-1", "-1.0"});
  EXPECT_EQ(AppUtils::getMaxNum(texts), Value("7.5"));
  EXPECT_EQ(AppUtils::getMinNum(texts), Value("-1"));
  // Texts and numbers are compared by value: as text "10" would sort before "9.5", as a number it
  // is the largest.
  Value mixed = Value::array({2, "10", 9.5});
  EXPECT_EQ(AppUtils::getMaxNum(mixed), Value("10"));
  EXPECT_EQ(AppUtils::getMinNum(mixed), Value(2));
  // With no elements there is nothing to return, and both helpers give an empty text.
  EXPECT_EQ(AppUtils::getMaxNum(Value::array()), Value(""));
  EXPECT_EQ(AppUtils::getMinNum(Value()), Value(""));
}

}  // namespace
}  // namespace appcore::test
