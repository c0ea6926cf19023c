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

TEST_F(DataUtilsTest, TemporaryStoreIsSeparateFromTheDefaults) {
  EXPECT_TRUE(DataUtils::tempDataForKey("APPConfigKeyNetworkStatus").isMissing());
  EXPECT_FALSE(AppUtils::isNetworkReach());

  DataUtils::setTempData(true, "APPConfigKeyNetworkStatus");
  DataUtils::setTempData("1", "webflag");
  EXPECT_TRUE(AppUtils::isNetworkReach());
  EXPECT_FALSE(base::UserDefaults::standard().containsKey("webflag"));

  DataUtils::setData("kept", "webflag");  // same key in the defaults
  DataUtils::removeDataForKey("webflag");
  EXPECT_TRUE(DataUtils::tempDataForKey("webflag").isMissing());
  EXPECT_EQ(DataUtils::dataForKey("webflag"), Value("kept"));

  DataUtils::setTempData(false, "APPConfigKeyNetworkStatus");
  EXPECT_FALSE(AppUtils::isNetworkReach());

  DataUtils::resetForTesting();  // a relaunch starts empty
  EXPECT_TRUE(DataUtils::tempDataForKey("APPConfigKeyNetworkStatus").isMissing());
}

TEST_F(DataUtilsTest, PrivateDataStoresOnlyTheDigest) {
  DataUtils::setPrivateData("secret", "pw");
  EXPECT_EQ(DataUtils::dataForKey("pw"), Value("5ebe2294ecd0e0f08eab7690d2a6ee69"));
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

  DataUtils::resetForTesting();
  DataUtils::_initlocalData();
  EXPECT_EQ(DataUtils::localDataForTesting(), Value::dictionary());
}

}  // namespace
}  // namespace appcore::test
