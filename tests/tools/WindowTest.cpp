#include "tests/tools/Child.hpp"
#include "tests/tools/Session.hpp"
#include "tests/tools/XWindow.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using tools::test::Child;
using tools::test::Session;
using Json = Session::Json;

bool onPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / program)) { return true; }
    if (end == std::string::npos) { break; }
    start = end + 1;
  }
  return false;
}

// Runs xdotool on the display; answers its first output line ("" when none).
std::string xdotool(const std::string& display, std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/xdotool");
  Child tool(args, {{"DISPLAY", display}});
  auto line = tool.readLine(20);
  EXPECT_EQ(tool.wait(20), std::optional<int>(0)) << args[1];
  return line.value_or("");
}

// The app's window: the mapped one, since SDL opens and closes a helper window of the same
// class as it starts. A search that ends with BadWindow (a window went away under it), or
// finds a window that is gone by the time it is asked for its geometry, is tried again.
std::string appWindow(const std::string& display) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    Child tool({"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--classname", "velotrix"},
               {{"DISPLAY", display}});
    auto line = tool.readLine(20);
    if (tool.wait(20) != std::optional<int>(0) || !line || line->empty()) { continue; }
    Child geometry({"/usr/bin/xdotool", "getwindowgeometry", *line}, {{"DISPLAY", display}});
    geometry.readLine(20);
    if (geometry.wait(20) == std::optional<int>(0)) { return *line; }
  }
  return "";
}

// A window on a private X server: a click from xdotool reaches a button, and closing
// the window quits the app.
TEST(WindowTest, AClickReachesAButtonAndClosingTheWindowQuits) {
  if (!onPath("Xvfb") || !onPath("xdotool")) { GTEST_SKIP() << "Xvfb and xdotool are not installed"; }
  // Xvfb picks a free display and prints its number once it takes connections.
  Child xvfb({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "800x1300x24", "-nolisten", "tcp"});
  auto number = xvfb.readLine(30);
  ASSERT_TRUE(number) << "Xvfb did not start";
  std::string display = ":" + *number;

  // SDL's D-Bus connection (the input method's) leaves blocks that LeakSanitizer reports
  // at exit from inside system libraries; leaks are checked by the headless walks.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = std::string(asan ? asan : "") + ":detect_leaks=0";
  Session s(nullptr, {"--window", "--mock-time"}, {{"DISPLAY", display}, {"ASAN_OPTIONS", asanOptions}});
  ASSERT_TRUE(s.ready());
  std::string window = appWindow(display);
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(xdotool(display, {"getwindowgeometry", window}).find("Window " + window), 0u);

  // To the guide's last page; then the finger is the mouse.
  for (int page = 0; page < 4; ++page) { EXPECT_EQ(s.value({{"command", "scroll"}, {"direction", "right"}}), true); }
  Json start = s.value({{"command", "find"}, {"using", "id"}, {"value", "start"}});
  ASSERT_TRUE(start.is_object());
  auto frame = start["frame"];
  int x = static_cast<int>((frame[0].get<double>() + frame[2].get<double>() / 2) * 2);  // scale 2
  int y = static_cast<int>((frame[1].get<double>() + frame[3].get<double>() / 2) * 2);
  xdotool(display, {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  EXPECT_TRUE(s.value({{"command", "wait"}, {"using", "text"}, {"value", "随便逛逛"}, {"timeout", 20}}).is_object());

  ASSERT_TRUE(tools::test::askWindowToClose(display, std::stoul(window)));
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
  xvfb.terminate();
}

// The centre of an element in window pixels (scale 2), from its frame in screen points.
std::pair<int, int> windowPixels(const Json& element) {
  const Json& frame = element["frame"];
  return {static_cast<int>((frame[0].get<double>() + frame[2].get<double>() / 2) * 2),
          static_cast<int>((frame[1].get<double>() + frame[3].get<double>() / 2) * 2)};
}

// A person's click at a point of the screen (points).
void clickPoint(const std::string& display, const std::string& window, double x, double y) {
  xdotool(display, {"mousemove", "--window", window, std::to_string(static_cast<int>(x * 2)),
                    std::to_string(static_cast<int>(y * 2)), "click", "1"});
}

// A person's click on what the app shows with that text (or id), once it is shown.
bool clickOn(Session& s, const std::string& display, const std::string& window, const std::string& by,
             const std::string& what) {
  Json element = s.element(by, what);
  if (!element.is_object()) { return false; }
  auto [x, y] = windowPixels(element);
  xdotool(display, {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  return true;
}

// Two cart lines of the QQ fixture user, grouped by dealer as the cart's "结算" hands them over.
Json windowCartGroups() {
  return Json::array({{{"distributorid", "1001"},
                       {"disshopname", "北京海淀福特4S店"},
                       {"productList", Json::array({{{"cartsid", 701},
                                                     {"saleproductid", "30001"},
                                                     {"productname", "福特 蒙迪欧 2024款"},
                                                     {"intention", "500"},
                                                     {"counts", 1},
                                                     {"amount", "1"},
                                                     {"isSel", "1"},
                                                     {"producttype", 0},
                                                     {"carurl", ""}}})}}});
}

// A person at the window, signed in as the QQ fixture user: pays an order on the payment
// app's screen and types a long text into the feedback
// form with the drawn keyboard and the computer's, which scrolls with the caret and the
// wheel. Every step is a click or a key on the X server; automation only looks.
TEST(WindowTest, APersonPaysAndTypesALongText) {
  if (!onPath("Xvfb") || !onPath("xdotool")) { GTEST_SKIP() << "Xvfb and xdotool are not installed"; }
  Child xvfb({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "800x1300x24", "-nolisten", "tcp"});
  auto number = xvfb.readLine(30);
  ASSERT_TRUE(number) << "Xvfb did not start";
  std::string display = ":" + *number;
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = std::string(asan ? asan : "") + ":detect_leaks=0";
  Session s(tools::test::signedInDefaults({.userId = "9101", .userName = "13800000101", .nickname = "QQ车友"}),
            {"--window"}, {{"DISPLAY", display}, {"ASAN_OPTIONS", asanOptions}});
  ASSERT_TRUE(s.ready());
  std::string window = appWindow(display);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.openTab(2));
  ASSERT_TRUE(s.idle());

  // The order confirmation, opened as the confirm walk does; then clicks to the paid order.
  ASSERT_EQ(s.value({{"command", "pushScene"},
                     {"storyboard", "Shopping"},
                     {"identifier", "RVConfirmOrder"},
                     {"messages",
                      Json::array({{{"name", "setIsFromProduct:"}, {"value", true}},
                                   {{"name", "initWithArrData:andPrice:initWithBlock:"},
                                    {"value", {{"arrData", windowCartGroups()}, {"price", "合计：¥500.00"}}}}})}}),
            true);
  ASSERT_TRUE(s.waitFor("text", "北京海淀福特4S店"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(clickOn(s, display, window, "text", "结算"));
  ASSERT_TRUE(s.waitFor("text", "支付宝支付"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(clickOn(s, display, window, "text", "支付宝支付"));
  ASSERT_TRUE(s.waitFor("text", "确认支付"));  // the payment app's screen
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("window-walk-payment-screen"));
  ASSERT_TRUE(clickOn(s, display, window, "text", "确认支付"));
  ASSERT_TRUE(s.waitFor("text", "支付成功"));
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.rows("SELECT state FROM orders WHERE userid = 9101"), (Session::Rows{{"1"}}));
  ASSERT_TRUE(clickOn(s, display, window, "text", "确认"));
  ASSERT_TRUE(s.waitFor("text", "订单详情"));
  ASSERT_TRUE(s.idle());
  // Back, a click at a time, to where the tab bar shows.
  for (int back = 0; back < 6 && s.call({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}})["value"].value(
                                     "visible", false) == false;
       ++back) {
    clickPoint(display, window, 18, 42);
    ASSERT_TRUE(s.idle());
  }

  // The feedback form: a click on the text view brings the keyboard; its "q" key types, then
  // the computer's keyboard types line after line; the text follows the caret, and the
  // wheel takes it back to the top.
  ASSERT_TRUE(s.openTab(3));
  ASSERT_TRUE(s.waitFor("text", "意见反馈"));
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(clickOn(s, display, window, "text", "意见反馈"));
  Json box = s.element("class", "UIPlaceHolderTextView");
  ASSERT_TRUE(box.is_object());
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(clickOn(s, display, window, "class", "UIPlaceHolderTextView"));
  ASSERT_TRUE(s.idle());
  clickPoint(display, window, 18.7, 568 - 216 + 10 + 20);  // the keyboard's "q"
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.element("class", "UIPlaceHolderTextView").value("text", ""), "q");
  xdotool(display, {"windowfocus", "--sync", window});
  for (int line = 1; line <= 12; ++line) {
    xdotool(display, {"type", "--delay", "5", " line " + std::to_string(line) + " of the feedback"});
    xdotool(display, {"key", "Return"});
  }
  xdotool(display, {"type", "--delay", "100", "反馈完"});
  ASSERT_TRUE(s.idle());
  Json typed = s.element("class", "UIPlaceHolderTextView");
  EXPECT_NE(typed.value("text", "").find("line 12 of the feedback\n"), std::string::npos) << typed.dump();
  EXPECT_GT(typed.value("contentOffsetY", 0.0), 50) << "scrolled with the caret";
  EXPECT_TRUE(s.screenshot("window-walk-long-text"));
  auto [x, y] = windowPixels(typed);
  for (int turn = 0; turn < 20; ++turn) {
    xdotool(display, {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "4"});
  }
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.element("class", "UIPlaceHolderTextView").value("contentOffsetY", -1.0), 0) << "the wheel scrolled it";

  ASSERT_TRUE(tools::test::askWindowToClose(display, std::stoul(window)));
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
  xvfb.terminate();
}

}  // namespace
