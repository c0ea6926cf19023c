#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr const char* kTalkWalkText = "新车上路一周，求推荐好用的行车记录仪";

// Taps the field (it takes the focus) and types into it.
bool talkWalkType(Session& s, const std::string& id, const std::string& text) {
  return s.tap("id", id) && s.type("id", id, text);
}

// The message tab → "车友话题" → the sandbox's talks, the newest fixture talk first
// (微信车友's question about the A4L).
bool talkWalkOpenList(Session& s) {
  if (!s.ready()) { return false; }
  s.settle();
  if (!s.openTab(1)) { return false; }  // the message tab
  s.settle();
  if (!s.waitFor("text", "对话列表") || !s.tap("text", "车友话题")) { return false; }
  s.settle();
  return s.waitFor("text", "微信车友");
}

// The test owner on the car-mate talks: the message tab → "车友话题" → the sandbox's
// talks → one talk: praise, a reply through the reply box → back; then the menu's
// "发布话题" → a text, a brand (奥迪, the first row of the chooser), a photo from the album → published → the list
// shows it first. Mock time; the sandbox answers for real.
TEST(TalkWalkTest, ReadPraiseReplyAndPublishATalk) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwner));
  ASSERT_TRUE(talkWalkOpenList(s));
  ASSERT_TRUE(s.waitFor("text", "老周"));
  EXPECT_TRUE(s.screenshot("talk-walk-list"));

  // A talk by 老周, featured, with five photos and two praises.
  ASSERT_TRUE(s.tapWhenUncovered("text", "老周"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "回复楼主"));
  ASSERT_TRUE(s.waitFor("text", "双擎确实省，就是后备箱小了点。"));
  EXPECT_TRUE(s.screenshot("talk-walk-detail"));
  ASSERT_TRUE(s.tapWhenUncovered("id", "talk.praise"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "3人赞过"));
  EXPECT_EQ(s.rows("SELECT COUNT(*) FROM topicpraises WHERE topicid = 11 AND userid = 9001"), (Session::Rows{{"1"}}));

  ASSERT_TRUE(s.tapWhenUncovered("text", "回复楼主"));
  s.settle(0.5);
  ASSERT_TRUE(talkWalkType(s, "talk.reply.text", "同款，油耗一样低"));
  EXPECT_TRUE(s.screenshot("talk-walk-reply"));
  ASSERT_TRUE(s.tap("text", "发表"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "同款，油耗一样低"));
  ASSERT_TRUE(s.waitFor("text", "2楼"));
  EXPECT_EQ(s.rows("SELECT content FROM topiccomments WHERE topicid = 11 AND userid = 9001"),
            (Session::Rows{{"同款，油耗一样低"}}));
  EXPECT_TRUE(s.screenshot("talk-walk-replied"));

  // Back: the list's row shows the new counts.
  ASSERT_TRUE(s.back());
  ASSERT_TRUE(s.waitFor("text", "微信车友"));

  // Publishing from the menu.
  ASSERT_TRUE(s.tap("id", "navRightBt"));
  s.settle(0.5);
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "发布话题"}}), true);
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "请选择车友品牌"));
  ASSERT_TRUE(talkWalkType(s, "talk.publish.content", kTalkWalkText));
  ASSERT_TRUE(s.tap("text", "请选择车友品牌"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "奥迪"));
  EXPECT_TRUE(s.screenshot("talk-walk-chooser"));
  ASSERT_TRUE(s.tap("text", "奥迪"));
  s.settle();
  ASSERT_TRUE(s.waitFor("text", "奥迪"));  // the brand button's title
  ASSERT_TRUE(s.tap("id", "talk.publish.picture"));
  s.settle();
  EXPECT_EQ(s.value({{"command", "pick"}, {"path", tools::test::samplePhoto().string()}}), true);
  s.settle();
  EXPECT_TRUE(s.screenshot("talk-walk-publish"));
  ASSERT_TRUE(s.tap("text", "发布"));
  // The photo's upload and the publish run on real time; a loaded machine may take a while.
  EXPECT_TRUE(s.idle(60));
  ASSERT_TRUE(s.waitFor("text", "发布成功"));
  s.settle(1.5);
  // Back on the list, reloaded: the new talk comes first.
  ASSERT_TRUE(s.waitFor("text", kTalkWalkText));
  s.pause(1);
  s.settle();
  EXPECT_TRUE(s.screenshot("talk-walk-published"));
  Session::Rows talk =
      s.rows("SELECT userid, protype, brandid, content FROM topics ORDER BY carmatetopicid DESC LIMIT 1");
  ASSERT_EQ(talk.size(), 1u);
  EXPECT_EQ(talk[0], (std::vector<std::string>{"9001", "3", "5", kTalkWalkText}));
  EXPECT_EQ(s.rows("SELECT imgs LIKE '%upload/9001/%' FROM topics ORDER BY carmatetopicid DESC LIMIT 1"),
            (Session::Rows{{"1"}}));
  EXPECT_TRUE(s.quit());
}

// "发布" pressed twice a quarter of a second apart, as an impatient person does: the
// sandbox keeps the talk once and the reloaded list shows it once.
TEST(TalkWalkTest, TwoPressesOnPublishKeepTheTalkOnce) {
  constexpr const char* kText = "发布键按了两下";
  Session s(tools::test::signedInDefaults(tools::test::kTestOwner));
  ASSERT_TRUE(talkWalkOpenList(s));
  ASSERT_TRUE(s.tap("id", "navRightBt"));
  s.settle(0.5);
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "发布话题"}}), true);
  s.settle();
  ASSERT_TRUE(talkWalkType(s, "talk.publish.content", kText));
  ASSERT_TRUE(s.tap("text", "请选择车友品牌"));
  s.settle();
  ASSERT_TRUE(s.tap("text", "奥迪"));
  s.settle();
  Json publish = s.element("text", "发布");
  ASSERT_TRUE(publish.is_object());
  EXPECT_EQ(s.value({{"command", "tap"}, {"element", publish["element"]}}), true);
  EXPECT_TRUE(s.advance(0.25));
  EXPECT_EQ(s.value({{"command", "tap"}, {"element", publish["element"]}}), true);
  EXPECT_TRUE(s.idle(60));
  s.settle(1.5);
  ASSERT_TRUE(s.waitFor("text", kText));  // back on the list, reloaded
  s.settle();
  EXPECT_EQ(s.rows(std::string("SELECT COUNT(*) FROM topics WHERE content = '") + kText + "'"), (Session::Rows{{"1"}}));
  Json shown = s.value({{"command", "findAll"}, {"using", "text"}, {"value", kText}});
  ASSERT_TRUE(shown.is_array());
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(s.quit());
}

}  // namespace
