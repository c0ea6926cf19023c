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

// The app's window. xdotool's search walks the whole window tree and ends with BadWindow
// when a window goes away under it (SDL opens and closes a helper window as it starts):
// such a search is tried again.
std::string appWindow(const std::string& display) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    Child tool({"/usr/bin/xdotool", "search", "--sync", "--classname", "velotrix"}, {{"DISPLAY", display}});
    auto line = tool.readLine(20);
    if (tool.wait(20) == std::optional<int>(0) && line && !line->empty()) { return *line; }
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

}  // namespace
