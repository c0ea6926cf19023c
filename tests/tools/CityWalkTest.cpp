#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kCityWalkTimeout = 20;

std::string cityShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

bool cityWait(Session& s, const std::string& by, const std::string& what) {
  return s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kCityWalkTimeout}}).is_object();
}

// The sandbox user without a registered city: the chooser binds one, the main screen
// and the need overlay follow; the city button moves the home tab to another city; the
// filter picks a need and a brand; a restart shows the ad pop-up once.
TEST(CityWalkTest, BindACityMoveToAnotherFilterAndSeeTheAdOnce) {
  Json defaults{
      {"isFirst", "isFirst"},      {"islogin", true},      {"userid", "9002"}, {"tokenid", "sandbox-token-9002"},
      {"username", "13800000002"}, {"nickname", "新车主"}, {"usertype", "1"},  {"avator", ""}};
  Session s(defaults, {});
  ASSERT_TRUE(s.ready());

  ASSERT_TRUE(cityWait(s, "text", "城市列表"));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", cityShot("city-walk-chooser")}}).is_object());
  ASSERT_TRUE(s.tap("text", "上海"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确认"}}), true);
  ASSERT_TRUE(cityWait(s, "text", "随便逛逛"));  // the need overlay over the main screen
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);
  ASSERT_TRUE(s.tap("text", "随便逛逛"));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);

  // Another city through the city button.
  ASSERT_TRUE(s.tap("id", "cityButton"));
  ASSERT_TRUE(cityWait(s, "text", "热门城市"));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);
  // The third hot-city button (广州): below the 64-pt bars, the 44-pt search header
  // and the current-city line.
  EXPECT_EQ(s.value({{"command", "tap"}, {"x", 260}, {"y", 64 + 44 + 35 + 35 + 15}}), true);
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);
  EXPECT_TRUE(cityWait(s, "text", "广州"));  // the city button's new title
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", cityShot("city-walk-home-guangzhou")}}).is_object());

  // A need and a brand through the filter.
  ASSERT_TRUE(s.tap("id", "filterButton"));
  ASSERT_TRUE(cityWait(s, "text", "需求选择"));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);
  ASSERT_TRUE(s.tap("id", "我要保养"));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", cityShot("city-walk-brands")}}).is_object());
  ASSERT_TRUE(s.tap("text", "奥迪"));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);
  EXPECT_TRUE(cityWait(s, "id", "filterButton"));

  // The next start shows the ad pop-up; the one after does not.
  ASSERT_TRUE(s.restartApp());
  ASSERT_TRUE(cityWait(s, "id", "adCloseButton"));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", cityShot("city-walk-ad")}}).is_object());
  ASSERT_TRUE(s.tap("id", "adCloseButton"));
  ASSERT_TRUE(s.restartApp());
  ASSERT_TRUE(cityWait(s, "id", "filterButton"));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kCityWalkTimeout}}), true);
  EXPECT_FALSE(s.call({{"command", "find"}, {"using", "id"}, {"value", "adCloseButton"}})["value"].is_object());
}

}  // namespace
