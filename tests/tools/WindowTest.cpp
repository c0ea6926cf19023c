#include "tests/tools/Child.hpp"
#include "tests/tools/Session.hpp"
#include "tests/tools/XWindow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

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

// The window's size in pixels, from xdotool's geometry ("WIDTH=640" and "HEIGHT=1136"
// among its lines); {0, 0} when not known.
std::pair<int, int> windowSize(const std::string& display, const std::string& window) {
  Child tool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}, {{"DISPLAY", display}});
  std::pair<int, int> size{0, 0};
  while (auto line = tool.readLine(20)) {
    if (line->starts_with("WIDTH=")) { size.first = std::atoi(line->c_str() + 6); }
    if (line->starts_with("HEIGHT=")) { size.second = std::atoi(line->c_str() + 7); }
  }
  EXPECT_EQ(tool.wait(20), std::optional<int>(0));
  return size;
}

// A person at the app's window on a private X server: the mouse and the keyboard are
// xdotool's; the automation channel only looks (and waits for what the app shows).
class WindowWalk {
 public:
  // `defaults` as Session's; real time, so that the payment and sharing screens wait
  // for the person.
  // `screen`: the X screen's size ("WIDTHxHEIGHTxDEPTH"), room for the window at scale 2
  // unless smaller.
  explicit WindowWalk(const Json& defaults, std::vector<std::string> args = {"--window"},
                      const std::string& screen = "800x1300x24") {
    // Xvfb picks a free display and prints its number once it takes connections.
    xvfb_ = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    auto number = xvfb_->readLine(30);
    if (!number) {
      ADD_FAILURE() << "Xvfb did not start";
      return;
    }
    display_ = ":" + *number;
    // SDL's D-Bus connection (the input method's) leaves blocks that LeakSanitizer reports
    // at exit from inside system libraries; leaks are checked by the headless walks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions = std::string(asan ? asan : "") + ":detect_leaks=0";
    // No session bus here: SDL's D-Bus would start one by forking the app, threads and all, and
    // under the sanitizer's allocator the child may wait for good on a lock a thread held. An
    // address where no bus listens tells it at once that there is none.
    session_ = std::make_unique<Session>(
        defaults, std::move(args),
        std::map<std::string, std::string>{{"DISPLAY", display_},
                                           {"ASAN_OPTIONS", asanOptions},
                                           {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velotrix-no-bus"}});
    if (!session_->ready()) { return; }
    window_ = appWindow(display_);
    if (!window_.empty()) { size_ = windowSize(display_, window_); }
  }

  // The app first (it quits at the end of its input), then the X server.
  ~WindowWalk() {
    session_.reset();
    if (xvfb_) { xvfb_->terminate(); }
  }

  bool ready() const { return session_ && session_->ready() && !window_.empty() && size_.first > 0; }
  Session& s() { return *session_; }
  const std::string& display() const { return display_; }
  const std::string& window() const { return window_; }
  // Its size in pixels.
  std::pair<int, int> size() const { return size_; }

  // The window pixel of a screen coordinate (points): the window shows the screen's
  // 320 points across its width.
  std::string pixel(double points) const { return std::to_string(static_cast<int>(points * size_.first / 320)); }

  void xdo(std::vector<std::string> args) { xdotool(display_, std::move(args)); }

  // A click at a point of the screen (points).
  void clickPoint(double x, double y) { xdo({"mousemove", "--window", window_, pixel(x), pixel(y), "click", "1"}); }

  // A finger's drag from one point to another, in a few moves.
  void drag(double x0, double y0, double x1, double y1) {
    std::vector<std::string> args{"mousemove", "--window", window_, pixel(x0), pixel(y0), "mousedown", "1"};
    constexpr int kMoves = 8;
    for (int move = 1; move <= kMoves; ++move) {
      for (const std::string& part : {std::string("mousemove"), std::string("--window"), window_,
                                      pixel(x0 + (x1 - x0) * move / kMoves), pixel(y0 + (y1 - y0) * move / kMoves)}) {
        args.push_back(part);
      }
    }
    args.push_back("mouseup");
    args.push_back("1");
    xdo(std::move(args));
  }

  // A click on the centre of an element the automation reported.
  void clickCentre(const Json& element) {
    const Json& frame = element["frame"];
    clickPoint(frame[0].get<double>() + frame[2].get<double>() / 2,
               frame[1].get<double>() + frame[3].get<double>() / 2);
  }

  // The element once the app is idle and it shows uncovered and wholly on the screen (a
  // push or a toast may still be over it at first), or null (test failed). The
  // advertising pop-up, which shows over the home tab once its pictures are in, is closed
  // as a person would.
  Json shown(const std::string& by, const std::string& what) {
    if (!s().waitFor(by, what) || !s().idle()) { return nullptr; }
    for (int attempt = 0; attempt < 200; ++attempt) {
      Json found = s().onScreen(by, what);
      if (found.is_object()) { return found; }
      Json ad = s().onScreen("id", "adCloseButton");
      if (ad.is_object() && what != "adCloseButton") {
        clickCentre(ad);
        s().idle();
      }
      s().pause(0.1);
    }
    ADD_FAILURE() << what << " stayed covered or off the screen";
    return nullptr;
  }

  // A click on what the app shows with that text (or id, or class).
  bool click(const std::string& by, const std::string& what) {
    Json element = shown(by, what);
    if (!element.is_object()) { return false; }
    clickCentre(element);
    return true;
  }

  // The tab bar's item `index` (left to right), once the tab bar shows.
  bool clickTab(int index) {
    if (!shown("class", "TabBar").is_object()) { return false; }
    Json all = s().value({{"command", "findAll"}, {"using", "class"}, {"value", "TabBarButton"}});
    std::vector<Json> buttons;
    for (const auto& b : all) {
      if (b.value("visible", false)) { buttons.push_back(b); }
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const Json& a, const Json& b) { return a["frame"][0].get<double>() < b["frame"][0].get<double>(); });
    if (index >= static_cast<int>(buttons.size())) {
      ADD_FAILURE() << "no tab " << index << " of " << buttons.size();
      return false;
    }
    clickCentre(buttons[static_cast<size_t>(index)]);
    return true;
  }

  // Once the app is idle, closes the advertising pop-up when it shows.
  bool closeAdIfShown() {
    if (!s().idle()) { return false; }
    Json ad = s().onScreen("id", "adCloseButton");
    if (ad.is_object()) { clickCentre(ad); }
    return s().idle();
  }

  // The person closes the window; the app ends cleanly.
  bool closeWindow() {
    if (!tools::test::askWindowToClose(display_, std::stoul(window_))) { return false; }
    return s().app().wait(30) == std::optional<int>(0);
  }

 private:
  std::unique_ptr<Child> xvfb_;
  std::string display_;
  std::unique_ptr<Session> session_;
  std::string window_;
  std::pair<int, int> size_{0, 0};
};

bool haveX() {
  return onPath("Xvfb") && onPath("xdotool");
}

// A window on a private X server: a click from xdotool reaches a button, and closing
// the window quits the app. On a display less tall than the phone at scale 2 (1136
// pixels) the window is drawn smaller and fits, and a click still lands where it shows.
TEST(WindowTest, AClickReachesAButtonAndClosingTheWindowQuits) {
  if (!haveX()) { GTEST_SKIP() << "Xvfb and xdotool are not installed"; }
  WindowWalk w(nullptr, {"--window", "--mock-time"}, "1024x768x24");
  ASSERT_TRUE(w.ready());
  Session& s = w.s();
  EXPECT_EQ(xdotool(w.display(), {"getwindowgeometry", w.window()}).find("Window " + w.window()), 0u);
  EXPECT_LE(w.size().second, 768);
  EXPECT_GT(w.size().second, 500);
  EXPECT_NEAR(w.size().first * 568.0 / 320, w.size().second, 2) << "the phone's proportions";

  // To the guide's last page; then the finger is the mouse.
  for (int page = 0; page < 4; ++page) { EXPECT_EQ(s.value({{"command", "scroll"}, {"direction", "right"}}), true); }
  Json start = s.value({{"command", "find"}, {"using", "id"}, {"value", "start"}});
  ASSERT_TRUE(start.is_object());
  w.clickCentre(start);
  EXPECT_TRUE(s.waitFor("text", "随便逛逛"));

  EXPECT_TRUE(w.closeWindow());
}

// A new user at the window, from the first start: drags through the guide, browses the
// home tab, meets the login screen at a dealer and signs in with the sandbox's QQ account
// on the platform's authorisation screen, then buys a car at once and pays on the payment
// app's screen. The login screen never shows its social buttons, so the walk starts the
// QQ login by the message the button would send; every other step is a click.
TEST(WindowTest, FromTheGuideThroughASocialSignInToAPaidOrder) {
  if (!haveX()) { GTEST_SKIP() << "Xvfb and xdotool are not installed"; }
  WindowWalk w(nullptr);
  ASSERT_TRUE(w.ready());
  Session& s = w.s();

  // The guide, a page per drag, to its start button; the need choice; the home tab.
  for (int page = 0; page < 8 && !s.onScreen("id", "start").is_object(); ++page) {
    w.drag(280, 300, 40, 300);
    ASSERT_TRUE(s.idle());
  }
  ASSERT_TRUE(w.click("id", "start"));
  ASSERT_TRUE(w.click("text", "随便逛逛"));
  ASSERT_TRUE(w.closeAdIfShown());
  EXPECT_TRUE(s.screenshot("window-walk-home"));

  // A dealer of the list, signed out: the login screen.
  ASSERT_TRUE(w.click("id", "mapListButton"));
  ASSERT_TRUE(w.click("text", "上海徐汇奔驰4S店"));
  ASSERT_TRUE(w.shown("id", "loginBt").is_object());
  ASSERT_EQ(s.value({{"command", "pushScene"},
                     {"storyboard", "Account"},
                     {"identifier", "LoginCtr"},
                     {"messages", Json::array({{{"name", "qqLogin:"}}})}}),
            true);
  ASSERT_TRUE(w.shown("text", "QQ车友（sandbox-qq-9101）").is_object());  // the authorisation screen
  EXPECT_TRUE(s.screenshot("window-walk-authorisation"));
  ASSERT_TRUE(w.click("text", "QQ车友（sandbox-qq-9101）"));
  // Signed in (to chat too, as the bound phone): the main screen, its ad pop-up again.
  ASSERT_TRUE(s.waitFor("class", "TabBar"));
  ASSERT_TRUE(w.closeAdIfShown());
  ASSERT_TRUE(w.shown("class", "TabBar").is_object());
  EXPECT_EQ(s.storedDefaults().value("userid", ""), "9101");
  EXPECT_EQ(s.storedDefaults().value("islogin", false), true);

  // The car, bought at once, and paid on the payment app's screen.
  ASSERT_TRUE(w.click("id", "mapListButton"));
  ASSERT_TRUE(w.click("text", "上海徐汇奔驰4S店"));
  ASSERT_TRUE(w.click("text", "奔驰 E级 2024款"));
  ASSERT_TRUE(w.shown("text", "意向金:¥1000.50").is_object());
  ASSERT_TRUE(w.click("text", "马上抢"));
  ASSERT_TRUE(w.shown("text", "确认订单").is_object());
  ASSERT_TRUE(w.click("text", "结算"));
  ASSERT_TRUE(w.click("text", "支付宝支付"));
  ASSERT_TRUE(w.shown("text", "确认支付").is_object());  // the payment app's screen
  std::string heading;
  for (const auto& label : s.value({{"command", "findAll"}, {"using", "class"}, {"value", "Label"}})) {
    if (label.value("text", "").starts_with("支付宝\n")) { heading = label.value("text", ""); }
  }
  EXPECT_NE(heading.find("1000.50"), std::string::npos) << heading;  // the order's amount
  EXPECT_TRUE(s.screenshot("window-walk-payment-screen"));
  ASSERT_TRUE(w.click("text", "确认支付"));
  ASSERT_TRUE(w.shown("text", "支付成功").is_object());
  EXPECT_EQ(s.rows("SELECT saleproductid, mounts, state FROM orders WHERE userid = 9101"),
            (Session::Rows{{"30150", "1", "1"}}));
  ASSERT_TRUE(w.click("text", "确认"));
  ASSERT_TRUE(w.shown("text", "订单详情").is_object());
  EXPECT_TRUE(s.screenshot("window-walk-paid-order"));
  EXPECT_TRUE(w.closeWindow());
}

// A signed-in person opens an activity's page from the message tab and shares it: the
// page's 分享 opens the sharing sheet, a platform is chosen, and the page says it is shared.
TEST(WindowTest, APersonSharesAPage) {
  if (!haveX()) { GTEST_SKIP() << "Xvfb and xdotool are not installed"; }
  WindowWalk w(tools::test::signedInDefaults(tools::test::kTestOwner));
  ASSERT_TRUE(w.ready());
  Session& s = w.s();
  ASSERT_TRUE(w.closeAdIfShown());
  ASSERT_TRUE(w.clickTab(1));
  ASSERT_TRUE(w.click("text", "活动资讯"));
  ASSERT_TRUE(w.click("text", "上汽大众年终团购节，全系车型..."));
  ASSERT_TRUE(w.shown("class", "WebView").is_object());
  ASSERT_TRUE(w.click("text", "分享　"));
  ASSERT_TRUE(w.shown("text", "分享到").is_object());
  EXPECT_TRUE(s.screenshot("window-walk-share-sheet"));
  ASSERT_TRUE(w.click("text", "微信好友"));
  EXPECT_TRUE(s.waitFor("text", "分享成功"));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "分享到"}})["error"]["error"], "no such element");
  EXPECT_TRUE(w.closeWindow());
}

// A signed-in person types a long text into the feedback form with the drawn keyboard and
// the computer's: the text view follows the caret, and the wheel takes it back to the top.
TEST(WindowTest, APersonTypesALongTextThatScrolls) {
  if (!haveX()) { GTEST_SKIP() << "Xvfb and xdotool are not installed"; }
  WindowWalk w(tools::test::signedInDefaults(tools::test::kTestOwner));
  ASSERT_TRUE(w.ready());
  Session& s = w.s();
  ASSERT_TRUE(w.closeAdIfShown());
  ASSERT_TRUE(w.clickTab(3));
  ASSERT_TRUE(w.click("text", "意见反馈"));
  ASSERT_TRUE(w.click("class", "UIPlaceHolderTextView"));
  ASSERT_TRUE(s.idle());
  w.clickPoint(18.7, 568 - 216 + 10 + 20);  // the drawn keyboard's "q"
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.element("class", "UIPlaceHolderTextView").value("text", ""), "q");
  w.xdo({"windowfocus", "--sync", w.window()});
  for (int line = 1; line <= 12; ++line) {
    w.xdo({"type", "--delay", "5", " line " + std::to_string(line) + " of the feedback"});
    w.xdo({"key", "Return"});
  }
  w.xdo({"type", "--delay", "100", "反馈完"});
  ASSERT_TRUE(s.idle());
  Json typed = s.element("class", "UIPlaceHolderTextView");
  EXPECT_NE(typed.value("text", "").find("line 12 of the feedback\n"), std::string::npos) << typed.dump();
  EXPECT_GT(typed.value("contentOffsetY", 0.0), 50) << "scrolled with the caret";
  EXPECT_TRUE(s.screenshot("window-walk-long-text"));
  const Json& frame = typed["frame"];
  const double x = frame[0].get<double>() + frame[2].get<double>() / 2;
  const double y = frame[1].get<double>() + frame[3].get<double>() / 2;
  for (int turn = 0; turn < 20; ++turn) {
    w.xdo({"mousemove", "--window", w.window(), w.pixel(x), w.pixel(y), "click", "4"});
  }
  ASSERT_TRUE(s.idle());
  EXPECT_EQ(s.element("class", "UIPlaceHolderTextView").value("contentOffsetY", -1.0), 0) << "the wheel scrolled it";
  EXPECT_TRUE(w.closeWindow());
}

}  // namespace
