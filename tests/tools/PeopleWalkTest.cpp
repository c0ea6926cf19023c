#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// Signs 老客户 (13800000004, 上海) in through the login screen, as the message tab's gate opens it, so
// that the app also signs in to the chat server (standing sessions give no chat login).
bool peopleSignIn(Session& s) {
  return s.waitFor("text", "附近经销商") && s.logIn("13800000004", "123456") && s.idle();
}

// The home tab's near-mates lists: "附近团友", then the list view.
bool peopleOpenNearMates(Session& s) {
  s.closeAdIfShown();
  return s.waitFor("text", "附近团友") && s.tap("text", "附近团友") && s.idle() && s.tap("id", "mapListButton") &&
         s.idle();
}

// Opens the profile of the near mate of that nickname from the lists.
bool peopleOpenProfile(Session& s, const std::string& nickname) {
  return s.waitFor("text", nickname) && s.tapWhenUncovered("text", nickname) && s.waitFor("text", "加为好友");
}

// Answers the greeting prompt with `greeting` and "确定".
bool peopleGreet(Session& s, const std::string& greeting) {
  if (!s.waitFor("text", "说点什么吧")) { return false; }
  Json field = s.element("class", "TextField", 5);
  if (!field.is_object()) { return false; }
  EXPECT_EQ(s.value({{"command", "type"}, {"text", greeting}}), true);
  return s.value({{"command", "press"}, {"title", "确定"}}) == true;
}

// A member signs in, finds a near car mate on the home tab, opens the profile and asks for
// friendship through the chat server. Then the screens no part of the app opens: the
// add-friend search (the own chat name refused, another user asked), the near-mate detail
// and the contact chooser, which lists the contacts just asked.
TEST(PeopleWalkTest, NearMateProfileFriendRequestAndTheWalkOnlyScreens) {
  Session s(tools::test::returningUser(), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(peopleSignIn(s));
  ASSERT_TRUE(peopleOpenNearMates(s));
  ASSERT_TRUE(peopleOpenProfile(s, "老司机"));
  EXPECT_TRUE(s.waitFor("text", "139****5005"));
  EXPECT_TRUE(s.waitFor("text", "我要保养"));
  EXPECT_TRUE(s.waitFor("text", "吉利"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("people-walk-profile"));

  ASSERT_TRUE(s.tap("text", "加为好友"));
  ASSERT_TRUE(peopleGreet(s, "周末一起试驾吧"));
  EXPECT_TRUE(s.waitFor("text", "发送申请成功"));
  EXPECT_TRUE(s.screenshot("people-walk-request-sent"));
  EXPECT_TRUE(s.waitFor("text", "老司机"));  // the profile stays

  // The add-friend search, by chat user name.
  ASSERT_EQ(s.value({{"command", "pushScene"}, {"storyboard", "Community"}, {"identifier", "AddFriendViewController"}}),
            true);
  ASSERT_TRUE(s.type("text", "输入要查找的好友账号", "vrq9004"));
  ASSERT_TRUE(s.tap("text", "查找"));
  EXPECT_TRUE(s.waitFor("text", "不能添加自己为好友"));  // the own chat name
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确定"}}), true);
  ASSERT_TRUE(s.type("text", "vrq9004", "vrq9002", true));
  ASSERT_TRUE(s.tap("text", "查找"));
  ASSERT_TRUE(s.waitFor("text", "添加"));
  EXPECT_TRUE(s.screenshot("people-walk-add-friend"));
  ASSERT_TRUE(s.tap("text", "添加"));
  ASSERT_TRUE(peopleGreet(s, ""));
  EXPECT_TRUE(s.waitFor("text", "发送申请成功"));
  EXPECT_TRUE(s.idle());
  EXPECT_FALSE(s.appears("text", "输入要查找的好友账号", 1));  // it closed itself

  // The near-mate detail of 老司机.
  ASSERT_EQ(s.value({{"command", "pushScene"},
                     {"storyboard", "Community"},
                     {"identifier", "RVNearMateDetailCtr"},
                     {"messages", Json::array({{{"name", "initWithInfo:"}, {"value", {{"userid", "5005"}}}}})}}),
            true);
  ASSERT_TRUE(s.waitFor("text", "团友信息"));
  EXPECT_TRUE(s.waitFor("text", "我要保养"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("people-walk-near-mate-detail"));

  // The contact chooser: the two users asked, under "V".
  ASSERT_EQ(s.value({{"command", "pushScene"}, {"storyboard", "Widgets"}, {"identifier", "VXChooseViewController"}}),
            true);
  ASSERT_TRUE(s.waitFor("text", "选择联系人"));
  EXPECT_TRUE(s.waitFor("text", "vrq5005"));
  EXPECT_TRUE(s.waitFor("text", "vrq9002"));
  EXPECT_TRUE(s.screenshot("people-walk-chooser"));
  EXPECT_TRUE(s.quit());
}

// The activity news as the message tab's page "活动资讯": the first page, a search and a
// news item's own page.
TEST(PeopleWalkTest, ActivityNewsPage) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwner), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openTab(1));
  ASSERT_TRUE(s.waitFor("text", "活动资讯"));
  ASSERT_TRUE(s.tap("text", "活动资讯"));
  ASSERT_TRUE(s.waitFor("text", "上汽大众年终团购节，全系车型..."));
  EXPECT_TRUE(s.waitFor("text", "丰田双擎车主冬季关怀"));
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("people-walk-news"));

  ASSERT_TRUE(s.type("text", "以下是全部品牌资讯,搜索关键词找资讯", "保养"));
  EXPECT_TRUE(s.waitFor("text", "吉利星越L保养工时八折"));
  EXPECT_TRUE(s.idle());
  EXPECT_FALSE(s.appears("text", "丰田双擎车主冬季关怀", 1));
  EXPECT_TRUE(s.screenshot("people-walk-news-search"));

  // The first tap only closes the keyboard (the page takes taps while it is up).
  ASSERT_TRUE(s.tapWhenUncovered("text", "吉利星越L保养工时八折"));
  EXPECT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "吉利星越L保养工时八折"));
  EXPECT_TRUE(s.waitFor("class", "WebView"));  // the news item's own page
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("people-walk-news-page"));
  EXPECT_TRUE(s.quit());
}

}  // namespace
