#include "tests/tools/Session.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The PNG signature and the size in its header.
bool isPng(const std::filesystem::path& path, int width, int height) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  return in && head[1] == 'P' && head[2] == 'N' && head[3] == 'G' && be32(16) == width && be32(20) == height;
}

// A server on a loopback port that takes connections and never answers: every request
// to it stays in flight until the app's time-out.
class SilentServer {
 public:
  explicit SilentServer(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (fd_ < 0) { return; }
    // As the sandbox binds, so its connections still closing do not hold the port.
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 64) == 0;
  }
  ~SilentServer() {
    if (fd_ >= 0) { ::close(fd_); }
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

// Guide → main tab → need choice → home tab, as a first-time user.
TEST(EndToEndTest, AFirstTimeUserWalksTheGuideToTheHomeTab) {
  Session s;
  ASSERT_TRUE(s.ready());
  EXPECT_TRUE(s.idle());
  // The guide: five pages; the start button is on the last one.
  Json start = s.value({{"command", "find"}, {"using", "id"}, {"value", "start"}});
  ASSERT_TRUE(start.is_object());
  EXPECT_FALSE(start["visible"]);  // four pages to the right
  for (int page = 0; page < 4; ++page) { EXPECT_EQ(s.value({{"command", "scroll"}, {"direction", "right"}}), true); }
  start = s.value({{"command", "find"}, {"using", "id"}, {"value", "start"}});
  ASSERT_TRUE(start.is_object());
  EXPECT_TRUE(start["visible"]);
  EXPECT_EQ(s.value({{"command", "tap"}, {"element", start["element"]}}), true);
  // The main tab with the need-choice overlay, which fades in.
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  ASSERT_TRUE(s.tap("text", "随便逛逛"));
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  EXPECT_TRUE(s.idle());
  Json tabBar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  ASSERT_TRUE(tabBar.is_object());
  EXPECT_TRUE(tabBar["visible"]);
  EXPECT_TRUE(s.waitFor("text", "附近经销商", 5));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "随便逛逛"}})["error"]["error"],
            "no such element");

  // The home tab: the sandbox's dealers around the device (Shanghai by default) show in
  // its list; "上海浦东丰田4S店" is nearest the default position. Nobody is logged in, so
  // tapping it opens the login screen.
  EXPECT_TRUE(s.idle());
  ASSERT_TRUE(s.tap("id", "mapListButton"));
  Json dealer = s.element("text", "上海浦东丰田4S店");
  ASSERT_TRUE(dealer.is_object());
  EXPECT_TRUE(dealer["visible"]);
  auto list = s.dir() / "home-dealers.png";
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", list.string()}}).is_object());
  EXPECT_EQ(s.value({{"command", "tap"}, {"element", dealer["element"]}}), true);
  EXPECT_EQ(s.value({{"command", "advance"}, {"seconds", 1}}), true);
  EXPECT_TRUE(s.waitFor("id", "loginBt", 5));
  EXPECT_TRUE(s.idle());

  auto shot = s.dir() / "home.png";
  Json written = s.value({{"command", "screenshot"}, {"path", shot.string()}});
  ASSERT_TRUE(written.is_object());
  EXPECT_EQ(written["width"], 640);
  EXPECT_EQ(written["height"], 1136);
  EXPECT_TRUE(isPng(shot, 640, 1136));

  Json source = s.value({{"command", "source"}});
  ASSERT_TRUE(source.is_array() && !source.empty());
  EXPECT_EQ(source[0]["class"], "Window");
  EXPECT_TRUE(source[0]["children"].is_array());

  // Errors answer and the session goes on: a malformed line, an unknown command, an
  // element that has gone, arguments of the wrong kind.
  Json malformed = s.raw("{this is not json");
  EXPECT_EQ(malformed["id"], nullptr);
  EXPECT_EQ(malformed["error"]["error"], "invalid argument");
  EXPECT_EQ(s.call({{"command", "fly"}})["error"]["error"], "unknown command");
  EXPECT_EQ(s.call({{"command", "tap"}, {"element", start["element"]}})["error"]["error"], "stale element reference");
  EXPECT_EQ(s.call({{"command", "tap"}, {"element", "e999"}})["error"]["error"], "no such element");
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "xpath"}, {"value", "//x"}})["error"]["error"], "invalid argument");
  EXPECT_EQ(s.call({{"command", "advance"}, {"seconds", "soon"}})["error"]["error"], "invalid argument");
  EXPECT_EQ(
      s.call({{"command", "wait"}, {"using", "text"}, {"value", "永远不会出现"}, {"timeout", 0.2}})["error"]["error"],
      "timeout");
  EXPECT_TRUE(s.idle());
  EXPECT_TRUE(s.quit());
}

// A logged-in sandbox user without a stored city: launch asks the sandbox for the
// registered city and goes to the main screen.
TEST(EndToEndTest, ALoggedInUserGetsTheRegisteredCityFromTheSandbox) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "3"},
                {"islogin", true},
                {"userid", "9001"},
                {"tokenid", "sandbox-token-9001"},
                {"username", "13800000001"},
                {"nickname", "测试车主"},
                {"usertype", "1"}};
  Session s(defaults, {});  // real time: the reply comes over the wire
  ASSERT_TRUE(s.ready());
  EXPECT_TRUE(s.idle());
  Json tabBar = s.element("class", "TabBar");
  ASSERT_TRUE(tabBar.is_object());
  // The ad pop-up, when it shows, lies over it until it is closed.
  s.closeAdIfShown();
  tabBar = s.value({{"command", "find"}, {"using", "class"}, {"value", "TabBar"}});
  EXPECT_TRUE(tabBar["visible"]);
  EXPECT_TRUE(s.quit());
  const std::string stored = s.storedDefaults().dump();
  EXPECT_NE(stored.find("上海"), std::string::npos) << stored;
}

// A session the sandbox does not know: −899, the expiry alert, "确定" logs out.
TEST(EndToEndTest, AnExpiredSessionShowsTheAlertWhoseButtonIsPressed) {
  Json defaults{{"isFirst", "isFirst"},
                {"isChoiceNeed", "3"},
                {"islogin", true},
                {"userid", "9001"},
                {"tokenid", "expired-token"}};
  Session s(defaults, {});
  ASSERT_TRUE(s.ready());
  Json alert = s.element("text", "登录超时，请重新登录");
  ASSERT_TRUE(alert.is_object());
  EXPECT_EQ(s.call({{"command", "press"}, {"title", "没有这个"}})["error"]["error"], "no such element");
  EXPECT_EQ(s.value({{"command", "press"}, {"title", "确定"}}), true);
  EXPECT_TRUE(s.idle());
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "登录超时，请重新登录"}})["error"]["error"],
            "no such element");
}

// A wait with an idle time-out gives up only once the app has been idle that long: not
// while a request is in flight, however long the request takes (here the login's 10 s
// time-out, a little longer than the channel's default wait).
TEST(EndToEndTest, AWaitGivesUpOnlyOnceTheAppHasBeenIdle) {
  Session s(tools::test::returningUser(), {"--mock-time", "--timeout-scale", "1.1"}, {}, /*chat=*/false);
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openLoginGate());
  ASSERT_TRUE(s.type("text", "手机号码/邮箱", "13800000001"));
  ASSERT_TRUE(s.type("text", "密码", "123456"));
  ASSERT_TRUE(s.stopSandbox());
  SilentServer silent(s.sandboxPort());
  ASSERT_TRUE(silent.listening());
  ASSERT_TRUE(s.tap("id", "loginBt"));
  ASSERT_TRUE(s.waitFor("text", "登录中"));  // on mock time it stays until the login ends
  Json waited = s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"idleTimeout", 0.5}});
  EXPECT_EQ(waited["error"]["error"], "timeout") << waited.dump();
  // The login had ended on its time-out when the wait gave up.
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "登录中"}})["error"]["error"], "no such element");
  EXPECT_TRUE(s.quit());
}

}  // namespace
