// velotrix ending while product-server replies are still on their way: the transfer
// worker parses replies, and once `main` returns the runtime destroys the JSON parser's
// static tables, so a worker still running then died with "pure virtual method called".
#include "tests/tools/Child.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using tools::test::Child;

// Answers every request with a JSON list, but only once the gate opens.
class GatedServer {
 public:
  GatedServer() {
    std::string rows = "[";
    for (int i = 0; i < 20000; ++i) {
      rows += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + ",\"name\":\"row\"}";
    }
    reply_ = "{\"status\":1,\"data\":" + rows + "]}";
    server_.Post(".*", [this](const httplib::Request&, httplib::Response& res) { answer(res); });
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) { answer(res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~GatedServer() {
    open();
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  // Whether `n` requests arrived within `seconds`.
  bool waitForRequests(int n, double seconds) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_ >= n; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  void answer(httplib::Response& res) {
    std::unique_lock lock(mutex_);
    ++requests_;
    cv_.notify_all();
    cv_.wait_for(lock, std::chrono::seconds(20), [&] { return open_; });
    res.set_content(reply_, "application/json");
  }

  httplib::Server server_;
  std::thread thread_;
  std::string reply_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
  int requests_ = 0;
  bool open_ = false;
};

TEST(ExitTest, QuittingWhileRepliesAreOnTheirWayEndsCleanly) {
  auto dir = std::filesystem::temp_directory_path() / ("velotrix-exit-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "home");
  std::ofstream(dir / "defaults.json") << R"({"isFirst": "isFirst", "isChoiceNeed": "3"})";
  GatedServer server;
  ASSERT_GT(server.port(), 0);
  Child app({VRQ_VELOTRIX, "--automation", "--mock-time", "--home", (dir / "home").string(), "--server",
             "127.0.0.1:" + std::to_string(server.port()), "--defaults", (dir / "defaults.json").string()});
  ASSERT_TRUE(app.started());
  // Past the launch screens, the home tab asks the server for what it shows.
  ASSERT_TRUE(app.writeLine(R"({"id": 1, "command": "advance", "seconds": 3})"));
  ASSERT_TRUE(app.readLine(30).has_value());
  ASSERT_TRUE(server.waitForRequests(1, 30));
  ASSERT_TRUE(app.writeLine(R"({"id": 2, "command": "quit"})"));
  auto reply = app.readLine(30);
  ASSERT_TRUE(reply.has_value());
  EXPECT_NE(reply->find("\"value\":true"), std::string::npos) << *reply;
  server.open();  // the replies reach the app while it is ending
  EXPECT_EQ(app.wait(30), std::optional<int>(0));
  std::filesystem::remove_all(dir);
}

}  // namespace
