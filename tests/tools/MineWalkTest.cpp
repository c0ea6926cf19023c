#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kMineWalkTimeout = 20;

// The picture the walk hands to the image picker.
std::filesystem::path minePicture() {  // in the source tree
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "Resources" / "kit" /
         "sample_photo.jpg";
}

// Where the walk's screenshots go: <build>/shots, for a person to look at.
std::string mineShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

Json mineDefaults(const Session& s) {
  std::ifstream in(s.dir() / "home" / "Library" / "Preferences" / "velotrix.plist.json");
  std::stringstream text;
  text << in.rdbuf();
  Json parsed = Json::parse(text.str(), nullptr, false);
  return parsed.is_discarded() ? Json::object() : parsed.value("values", Json::object());
}

bool mineWait(Session& s, const std::string& by, const std::string& what) {
  Json found = s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kMineWalkTimeout}});
  return found.is_object();
}

// Opens the mine tab: the tab bar's fourth item (its items carry images, no titles).
bool openMineTab(Session& s) {
  if (!mineWait(s, "class", "TabBar")) { return false; }
  s.closeAdIfShown();
  Json bar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  const Json& frame = bar["frame"];
  double x = frame[0].get<double>() + frame[2].get<double>() * 7 / 8;
  double y = frame[1].get<double>() + frame[3].get<double>() / 2;
  return s.value({{"command", "tap"}, {"x", x}, {"y", y}}) == true && mineWait(s, "id", "avatar");
}

// A signed-in sandbox user changes the avatar, sends feedback, clears the image cache
// and logs out, on real time against the sandbox.
TEST(MineWalkTest, AvatarFeedbackCacheAndLogout) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "3"},
                {"islogin", true},
                {"userid", "9001"},
                {"tokenid", "sandbox-token-9001"},
                {"username", "13800000001"},
                {"nickname", "测试车主"},
                {"usertype", "1"},
                {"avator", ""},
                {"mycityname9001", "上海"},
                {"mycityid9001", "2"}};
  Session s(defaults, {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(openMineTab(s));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kMineWalkTimeout}}), true);

  // The avatar, from a picture the walk provides.
  ASSERT_TRUE(s.tap("id", "avatar"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "相册"}}), true);
  EXPECT_EQ(s.call({{"command", "pick"}, {"path", "/no/such/picture.jpg"}})["error"]["error"], "invalid argument");
  EXPECT_EQ(s.value({{"command", "pick"}, {"path", minePicture().string()}}), true);
  ASSERT_TRUE(mineWait(s, "text", "上传成功"));
  const std::string avatar = mineDefaults(s).value("avator", "");
  EXPECT_NE(avatar.find("/velotrix-web/upload/9001/"), std::string::npos) << avatar;
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kMineWalkTimeout}}), true);
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", mineShot("mine-walk-avatar")}}).is_object());

  // Reopened, the app shows it again: the stored avatar, then the sandbox's profile.
  ASSERT_TRUE(s.restartApp());
  ASSERT_TRUE(openMineTab(s));
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kMineWalkTimeout}}), true);
  EXPECT_EQ(mineDefaults(s).value("avator", ""), avatar);
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", mineShot("mine-walk-restarted")}}).is_object());

  // Feedback.
  ASSERT_TRUE(s.tap("text", "意见反馈"));
  Json text = s.value({{"command", "wait"}, {"using", "class"}, {"value", "UIPlaceHolderTextView"}, {"timeout", 5}});
  ASSERT_TRUE(text.is_object());
  EXPECT_EQ(s.value({{"command", "type"}, {"element", text["element"]}, {"text", "希望增加违章查询"}}), true);
  ASSERT_TRUE(s.tap("text", "确认提交"));
  ASSERT_TRUE(mineWait(s, "text", "反馈成功"));
  ASSERT_TRUE(mineWait(s, "id", "avatar"));                                        // the form closed itself
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kMineWalkTimeout}}), true);  // the profile's spinner goes

  // Settings: clear the cache, then log out.
  ASSERT_TRUE(s.tap("text", "设置"));
  ASSERT_TRUE(mineWait(s, "text", "清除缓存"));
  ASSERT_TRUE(s.tap("text", "清除缓存"));
  ASSERT_TRUE(mineWait(s, "text", "0.00M"));
  ASSERT_TRUE(s.tap("text", "退出登录"));
  ASSERT_TRUE(mineWait(s, "text", "附近经销商"));  // the new main screen
  EXPECT_EQ(s.value({{"command", "idle"}, {"timeout", kMineWalkTimeout}}), true);
  Json stored = mineDefaults(s);
  EXPECT_EQ(stored.value("islogin", true), false);
  EXPECT_FALSE(stored.contains("userid"));
  EXPECT_FALSE(stored.contains("tokenid"));
  EXPECT_EQ(stored.value("avator", ""), avatar);
  EXPECT_EQ(stored.value("nickname", ""), "测试车主");
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

}  // namespace
