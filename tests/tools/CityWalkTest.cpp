#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The sandbox user without a registered city: the chooser binds one, the main screen
// and the need overlay follow; the city button moves the home tab to another city; the
// filter picks a need and a brand; a restart shows the ad pop-up once.
TEST(CityWalkTest, BindACityMoveToAnotherFilterAndSeeTheAdOnce) {
  Session s(tools::test::signedInDefaults(
                {.userId = "9002", .userName = "13800000002", .nickname = "新车主", .cityName = "", .choiceNeed = ""}),
            {});
  ASSERT_TRUE(s.ready());

  ASSERT_TRUE(s.waitFor("text", "城市列表"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("city-walk-chooser"));
  ASSERT_TRUE(s.tap("text", "上海"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确认"}}), true);
  ASSERT_TRUE(s.waitFor("text", "随便逛逛"));  // the need overlay over the main screen
  EXPECT_TRUE(s.idle());
  ASSERT_TRUE(s.tap("text", "随便逛逛"));
  EXPECT_TRUE(s.idle());

  // Another city through the city button.
  ASSERT_TRUE(s.tap("id", "cityButton"));
  ASSERT_TRUE(s.waitFor("text", "热门城市"));
  EXPECT_TRUE(s.idle());
  // The hot-city button 广州 (the topmost 广州 on the screen; the list's row lies below).
  ASSERT_TRUE(s.tapWhenUncovered("text", "广州"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.waitFor("text", "广州"));  // the city button's new title
  EXPECT_TRUE(s.screenshot("city-walk-home-guangzhou"));

  // A need and a brand through the filter.
  ASSERT_TRUE(s.tap("id", "filterButton"));
  ASSERT_TRUE(s.waitFor("text", "需求选择"));
  EXPECT_TRUE(s.idle());
  ASSERT_TRUE(s.tap("id", "我要保养"));
  EXPECT_TRUE(s.screenshot("city-walk-brands"));
  ASSERT_TRUE(s.tap("text", "奥迪"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.waitFor("id", "filterButton"));

  // The next start shows the ad pop-up; the one after does not.
  ASSERT_TRUE(s.restartApp());
  ASSERT_TRUE(s.waitFor("id", "adCloseButton"));
  EXPECT_TRUE(s.screenshot("city-walk-ad"));
  ASSERT_TRUE(s.tap("id", "adCloseButton"));
  ASSERT_TRUE(s.restartApp());
  ASSERT_TRUE(s.waitFor("id", "filterButton"));
  EXPECT_TRUE(s.idle());
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "id"}, {"value", "adCloseButton"}})["value"].is_object());
}

}  // namespace
