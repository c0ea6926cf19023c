#include "Platform/ui/KeyboardPanel.hpp"
#include "tests/tools/Session.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

std::string nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
  std::string out;
  for (int i = 0; i < levels; ++i) { out += open; }
  out += inner;
  for (int i = 0; i < levels; ++i) { out += close; }
  return out;
}

// Lines that are no requests are answered and the session goes on: a blank one, and ones
// nesting 5,000 levels deep in "id" or "value".
TEST(AutomationWalkTest, BlankAndDeeplyNestedLinesAreAnsweredAndTheSessionGoesOn) {
  Session s(nullptr, {"--mock-time"}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  const std::string lines[] = {
      "",
      "   ",
      R"({"id":)" + nested("[", "1", "]", 5000) + R"(,"command":"idle"})",
      R"({"id":7,"command":"find","using":"id","value":)" + nested(R"({"a":)", "1", "}", 5000) + "}",
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    Json reply = s.raw(line);
    ASSERT_TRUE(reply.contains("error")) << reply.dump().substr(0, 200);
    EXPECT_EQ(reply["error"]["error"], "invalid argument");
    EXPECT_TRUE(reply["id"].is_null());
  }
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

// The guide's pages turn with a swipe of the default distance; under the need overlay the
// tab bar is not visible; the home map zooms with a pinch on it or on a point of it; a
// long press takes a point too.
TEST(AutomationWalkTest, SwipesPageThePagerOverlaysHideAndPinchesZoomTheMap) {
  Session s(nullptr, {"--mock-time"}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  EXPECT_TRUE(s.idle());
  Json start = s.value({{"command", "find"}, {"using", "id"}, {"value", "start"}});
  ASSERT_TRUE(start.is_object());
  EXPECT_FALSE(start["visible"]);
  // Two pages with the default swipe, two with swipes from a point.
  for (int page = 0; page < 4; ++page) {
    Json swipe{{"command", "swipe"}, {"direction", "left"}};
    if (page >= 2) {
      swipe["x"] = 250;
      swipe["y"] = 300;
    }
    EXPECT_EQ(s.value(swipe), true);
    EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  }
  start = s.value({{"command", "find"}, {"using", "id"}, {"value", "start"}});
  ASSERT_TRUE(start.is_object());
  EXPECT_TRUE(start["visible"]);
  EXPECT_EQ(s.value({{"command", "tap"}, {"element", start["element"]}}), true);
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);

  // The need overlay lies over the main tab.
  ASSERT_TRUE(s.waitFor("text", "随便逛逛", 5));
  Json tabBar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  ASSERT_TRUE(tabBar.is_object());
  EXPECT_FALSE(tabBar["visible"]);
  ASSERT_TRUE(s.tap("text", "随便逛逛"));
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  EXPECT_TRUE(s.idle());
  s.closeAdIfShown();
  tabBar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  EXPECT_TRUE(tabBar["visible"]);

  Json map = s.value({{"command", "find"}, {"using", "class"}, {"value", "MapView"}});
  ASSERT_TRUE(map.is_object());
  Json before = s.value({{"command", "pinch"}, {"element", map["element"]}, {"scale", 1}});
  ASSERT_TRUE(before.is_object());
  Json zoomed = s.value({{"command", "pinch"}, {"element", map["element"]}, {"scale", 2}});
  ASSERT_TRUE(zoomed.is_object());
  EXPECT_NEAR(zoomed["latitudeDelta"].get<double>(), before["latitudeDelta"].get<double>() / 2,
              before["latitudeDelta"].get<double>() * 1e-6);
  EXPECT_EQ(s.call({{"command", "pinch"}, {"element", map["element"]}, {"scale", 0}})["error"]["error"],
            "invalid argument");
  // Two fingers on a point of the map zoom it too.
  const double cx = map["frame"][0].get<double>() + map["frame"][2].get<double>() / 2;
  const double cy = map["frame"][1].get<double>() + map["frame"][3].get<double>() / 2;
  Json out = s.value({{"command", "pinch"}, {"x", cx}, {"y", cy}, {"scale", 0.5}});
  ASSERT_TRUE(out.is_object());
  EXPECT_NEAR(out["latitudeDelta"].get<double>(), before["latitudeDelta"].get<double>(),
              before["latitudeDelta"].get<double>() * 1e-6);
  EXPECT_EQ(s.value({{"command", "longPress"}, {"x", cx}, {"y", cy}, {"seconds", 0.7}}), true);
  EXPECT_EQ(s.call({{"command", "longPress"}, {"x", cx}})["error"]["error"], "invalid argument");
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

// An alert's buttons are reported in screen points: a tap at the reported centre presses it.
TEST(AutomationWalkTest, AnAlertButtonIsTappedAtItsReportedCentre) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "3"},
                {"islogin", true},
                {"userid", "9001"},
                {"tokenid", "expired-token"}};
  Session s(defaults, {}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.waitFor("text", "登录超时，请重新登录", 20));
  Json button = s.value({{"command", "find"}, {"using", "text"}, {"value", "确定"}});
  ASSERT_TRUE(button.is_object());
  EXPECT_TRUE(button["visible"]);
  const double x = button["frame"][0].get<double>() + button["frame"][2].get<double>() / 2;
  const double y = button["frame"][1].get<double>() + button["frame"][3].get<double>() / 2;
  // The alert stands in the middle of the screen, not at its top left corner.
  EXPECT_GT(y, 200);
  // What the alert dims is not visible under it.
  Json tabBar = s.call({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  if (tabBar.contains("value")) { EXPECT_FALSE(tabBar["value"]["visible"]); }
  EXPECT_EQ(s.value({{"command", "tap"}, {"x", x}, {"y", y}}), true);
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "登录超时，请重新登录"}})["error"]["error"],
            "no such element");
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
}

}  // namespace

namespace {

// Whether the source tree shows a node with this text as visible.
bool shownInSource(const Json& node, const std::string& text) {
  if (node.value("text", "") == text && node.value("visible", false)) { return true; }
  if (!node.contains("children")) { return false; }
  for (const auto& child : node["children"]) {
    if (shownInSource(child, text)) { return true; }
  }
  return false;
}

// Once the app says it is idle, the page it opened has come: a web page or a picture on
// its way is a transfer as much as a call to the product server. While the ad lies over
// the home, the source tree calls the home's texts not visible, as find does.
TEST(AutomationWalkTest, IdleWaitsForTheAdsPageToCome) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwnerCarNeed), {"--mock-time"}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  bool shown = false;
  for (int turn = 0; turn < 20 && !shown; ++turn) {
    EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
    EXPECT_TRUE(s.idle());
    shown = s.call({{"command", "find"}, {"using", "id"}, {"value", "adCloseButton"}}).contains("value");
  }
  ASSERT_TRUE(shown) << "the home's ad never came";
  Json under = s.value({{"command", "find"}, {"using", "text"}, {"value", "附近经销商"}});
  ASSERT_TRUE(under.is_object());
  EXPECT_FALSE(under["visible"]);
  bool inSource = false;
  for (const auto& root : s.value({{"command", "source"}})) {
    inSource = inSource || shownInSource(root, "附近经销商");
  }
  EXPECT_FALSE(inSource) << "the source tree calls what the ad covers visible";
  EXPECT_EQ(s.value({{"command", "tap"}, {"x", 160}, {"y", 280}}), true);
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.call({{"command", "find"}, {"using", "text"}, {"value", "本周末车展试驾"}}).contains("value"))
      << "idle while the ad's page was still on its way";
  EXPECT_TRUE(s.quit());
}

}  // namespace

namespace {

// Where the key labelled `label` is drawn: the keyboard fills the bottom 216 points of the
// 320 × 568 screen with its letters page.
Json keyPoint(const std::string& label) {
  const ui::KeyboardPanel keyboard(ui::Size{320, 216});
  for (const auto& key : keyboard.keys()) {
    if (key.label == label) { return Json{{"x", key.rect.midX()}, {"y", 568 - 216 + key.rect.midY()}}; }
  }
  ADD_FAILURE() << "no key " << label;
  return Json{{"x", -1}, {"y", -1}};
}

// A finger on each key of `letters`, as a person types on the keyboard on screen.
void tapKeys(Session& s, const std::string& letters) {
  for (char letter : letters) {
    Json tap = keyPoint(std::string(1, letter));
    tap["command"] = "tap";
    EXPECT_EQ(s.value(tap), true) << letter;
  }
}

// On the add-friend search the keys of the drawn keyboard type into the search field and,
// with the friend-request prompt up, into the prompt's field; a newline typed into the
// one-line search field is its return key, which ends the editing: what follows is not
// typed, and the channel says so.
TEST(AutomationWalkTest, TheDrawnKeyboardTypesAndAReturnEndsTheTyping) {
  Session s(tools::test::returningUser(), {"--mock-time"}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.settle());
  s.closeAdIfShown();
  Json scene{{"command", "pushScene"}, {"storyboard", "Community"}, {"identifier", "AddFriendViewController"}};
  ASSERT_EQ(s.value(scene), true);
  ASSERT_TRUE(s.settle());
  Json field = s.element("text", "输入要查找的好友账号");
  ASSERT_TRUE(field.is_object());
  EXPECT_EQ(s.value({{"command", "tap"}, {"element", field["element"]}}), true);
  tapKeys(s, "vrq");
  EXPECT_TRUE(s.appears("text", "vrq", 1)) << "the keys typed nothing";

  Json typed = s.call({{"command", "type"}, {"element", field["element"]}, {"text", "9004\nabc"}});
  EXPECT_EQ(typed["error"]["error"], "element not interactable") << typed.dump();
  EXPECT_NE(typed["error"].value("message", "").find("abc"), std::string::npos) << typed.dump();
  EXPECT_TRUE(s.appears("text", "vrq9004", 1));
  EXPECT_EQ(s.call({{"command", "type"}, {"text", "x"}})["error"]["error"], "no such element")
      << "the return left the field editing";

  // The prompt's field has the focus: the keys over the prompt's dimming type into it.
  ASSERT_TRUE(s.tap("text", "查找"));
  ASSERT_TRUE(s.waitFor("text", "添加"));
  ASSERT_TRUE(s.tap("text", "添加"));
  ASSERT_TRUE(s.settle());
  ASSERT_TRUE(s.waitFor("text", "说点什么吧", 5));
  tapKeys(s, "hi");
  Json greeting = s.element("text", "hi", 1);
  ASSERT_TRUE(greeting.is_object()) << "the keys typed nothing into the prompt";
  EXPECT_GT(greeting["frame"][1].get<double>(), 150) << "the prompt's own field, in screen points";
  EXPECT_EQ(s.value({{"command", "type"}, {"element", greeting["element"]}, {"text", "，周末见"}}), true);
  EXPECT_TRUE(s.appears("text", "hi，周末见", 1));
  EXPECT_TRUE(s.screenshot("automation-prompt-keyboard"));
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "取消"}}), true);
  EXPECT_TRUE(s.quit());
}

// An element that takes no touch is reported with its frame in screen points, as find
// gives it: the guide's start button lies on the last page, off the screen.
TEST(AutomationWalkTest, ANotInteractableElementIsReportedWithItsFrameOnTheScreen) {
  Session s(nullptr, {"--mock-time"}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  EXPECT_TRUE(s.idle());
  Json start = s.value({{"command", "find"}, {"using", "id"}, {"value", "start"}});
  ASSERT_TRUE(start.is_object());
  ASSERT_FALSE(start["visible"]);
  Json tapped = s.call({{"command", "tap"}, {"element", start["element"]}});
  ASSERT_TRUE(tapped.contains("error")) << tapped.dump();
  EXPECT_EQ(tapped["error"]["error"], "element not interactable");
  const Json& f = start["frame"];
  const std::string frame = fmt::format("({:g}, {:g}, {:g}, {:g})", f[0].get<double>(), f[1].get<double>(),
                                        f[2].get<double>(), f[3].get<double>());
  EXPECT_NE(tapped["error"]["message"].get<std::string>().find(frame), std::string::npos)
      << tapped.dump() << " does not give " << frame;
  EXPECT_TRUE(s.quit());
}

}  // namespace
