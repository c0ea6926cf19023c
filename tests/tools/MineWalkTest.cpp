#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// Opens the mine tab: the tab bar's fourth item.
bool openMineTab(Session& s) {
  return s.openTab(3) && s.waitFor("id", "avatar");
}

// A signed-in sandbox user changes the avatar, sends feedback, clears the image cache
// and logs out, on real time against the sandbox.
TEST(MineWalkTest, AvatarFeedbackCacheAndLogout) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwner), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(openMineTab(s));
  EXPECT_TRUE(s.idle());

  // The avatar, from a picture the walk provides.
  ASSERT_TRUE(s.tap("id", "avatar"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "相册"}}), true);
  EXPECT_EQ(s.call({{"command", "pick"}, {"path", "/no/such/picture.jpg"}})["error"]["error"], "invalid argument");
  EXPECT_EQ(s.value({{"command", "pick"}, {"path", tools::test::samplePhoto().string()}}), true);
  ASSERT_TRUE(s.waitFor("text", "上传成功"));
  const std::string avatar = s.storedDefaults().value("avator", "");
  EXPECT_NE(avatar.find("/velotrix-web/upload/9001/"), std::string::npos) << avatar;
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("mine-walk-avatar"));

  // Reopened, the app shows it again: the stored avatar, then the sandbox's profile.
  ASSERT_TRUE(s.restartApp());
  ASSERT_TRUE(openMineTab(s));
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.storedDefaults().value("avator", ""), avatar);
  EXPECT_TRUE(s.screenshot("mine-walk-restarted"));

  // Feedback.
  ASSERT_TRUE(s.tap("text", "意见反馈"));
  ASSERT_TRUE(s.type("class", "UIPlaceHolderTextView", "希望增加违章查询"));
  ASSERT_TRUE(s.tap("text", "确认提交"));
  ASSERT_TRUE(s.waitFor("text", "反馈成功"));
  ASSERT_TRUE(s.waitFor("id", "avatar"));  // the form closed itself
  EXPECT_TRUE(s.idle());                   // the profile's spinner goes

  // Settings: clear the cache, then log out.
  ASSERT_TRUE(s.tap("text", "设置"));
  ASSERT_TRUE(s.waitFor("text", "清除缓存"));
  ASSERT_TRUE(s.tap("text", "清除缓存"));
  ASSERT_TRUE(s.waitFor("text", "0.00M"));
  ASSERT_TRUE(s.tap("text", "退出登录"));
  ASSERT_TRUE(s.waitFor("text", "附近经销商"));  // the new main screen
  EXPECT_TRUE(s.idle());
  Json stored = s.storedDefaults();
  EXPECT_EQ(stored.value("islogin", true), false);
  EXPECT_FALSE(stored.contains("userid"));
  EXPECT_FALSE(stored.contains("tokenid"));
  EXPECT_EQ(stored.value("avator", ""), avatar);
  EXPECT_EQ(stored.value("nickname", ""), "测试车主");
  EXPECT_TRUE(s.quit());
}

}  // namespace
