/*
 * Exercises the static state behind DataUtils: flags and titles held in memory, values stored
 * under a key, and a property list read from the caches directory. That state outlives a single
 * call, so resetForTesting stands in for a relaunch, and the order of writes, loads and resets
 * gives each expectation its meaning.
 */
#include "AppCore/DataUtils.hpp"

#include "AppCore/AppUtils.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

namespace appcore::test {
namespace {

using base::Value;

using DataUtilsTest = AppCoreTest;

TEST_F(DataUtilsTest, ValuesNeverStoredStayOutOfTheDefaults) {
  EXPECT_FALSE(DataUtils::networkStatus());
  EXPECT_FALSE(DataUtils::isNetworkReachable());

  DataUtils::setNetworkStatus(true);
  DataUtils::setFirstWebTitle("活动");
  EXPECT_TRUE(DataUtils::isNetworkReachable());
  EXPECT_FALSE(base::UserDefaults::standard().containsKey("webflag"));
  EXPECT_FALSE(base::UserDefaults::standard().containsKey("APPConfigKeyNetworkStatus"));

  DataUtils::setNetworkStatus(false);
  EXPECT_FALSE(DataUtils::isNetworkReachable());

  DataUtils::resetForTesting();  // a relaunch starts empty
  EXPECT_FALSE(DataUtils::networkStatus());
  EXPECT_EQ(DataUtils::firstWebTitle(), "");
}

TEST_F(DataUtilsTest, PrivateDataStoresOnlyTheDigest) {
  // The value comes first and the key second. Reading the key back gives 32 hexadecimal digits,
  // not the text passed in.
  DataUtils::setPrivateData("secret", "pw");
  EXPECT_EQ(DataUtils::dataForKey("pw"), Value("5ebe2294ecd0e0f08eab7690d2a6ee69"));
  // Storing a missing value clears the entry, so the later read is missing rather than null or
  // empty.
  DataUtils::setData(Value(), "pw");
  EXPECT_TRUE(DataUtils::dataForKey("pw").isMissing());
}

TEST_F(DataUtilsTest, LocalConfigurationLoadsOnceAndToleratesABadFile) {
  DataUtils::_initlocalData();
  EXPECT_EQ(DataUtils::localDataForTesting(), Value::dictionary());  // no file

  DataUtils::resetForTesting();
  ASSERT_TRUE(base::Files::writeAtomically(base::Files::caches() / "app_config.plist",
                                           R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>server</key><string>a</string></dict></plist>)")
                  .ok());
  DataUtils::_initlocalData();
  EXPECT_EQ(DataUtils::localDataForTesting(), Value::dictionary({{"server", "a"}}));
  ASSERT_TRUE(base::Files::writeAtomically(base::Files::caches() / "app_config.plist", "not a plist").ok());
  DataUtils::_initlocalData();  // loaded already: not read again
  EXPECT_EQ(DataUtils::localDataForTesting(), Value::dictionary({{"server", "a"}}));

  // The broken file is still on disk, so this fresh load does read it and must end with an empty
  // dictionary, neither an error nor the earlier server entry.
  DataUtils::resetForTesting();
  DataUtils::_initlocalData();
  EXPECT_EQ(DataUtils::localDataForTesting(), Value::dictionary());
}

}  // namespace
}  // namespace appcore::test
