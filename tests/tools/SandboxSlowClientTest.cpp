#include "tests/tools/SandboxFixture.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kPoolThreads = 64;  // the server's pool

class SandboxSlowClientTest : public sandbox::test::SandboxServerTest {
 protected:
  void adjust(sandbox::Server::Options& options) override { options.headerTimeout = 300ms; }
  void TearDown() override {
    std::lock_guard lock(mutex_);
    for (int fd : slow_) { ::close(fd); }
    SandboxServerTest::TearDown();
  }

  // Opens a connection that sends the start of a request's header.
  void openSlow() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server_->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    send(fd, "GET /velotrix-web/nothing HTTP/1.1\r\n");
    std::lock_guard lock(mutex_);
    slow_.push_back(fd);
  }
  // Sends every slow connection one more line of its header.
  void drip() {
    std::lock_guard lock(mutex_);
    for (int fd : slow_) { send(fd, "X-Slow: 1\r\n"); }
  }
  static void send(int fd, const std::string& text) {
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);  // the server may have closed it
  }

  std::mutex mutex_;
  std::vector<int> slow_;
};

// Connections that send their header a line at a time, each line well within the read
// timeout, hold no pool thread past the header's deadline: a plain request made while
// they go on is answered.
TEST_F(SandboxSlowClientTest, HeadersSentSlowlyDoNotHoldEveryWorker) {
  auto opened = std::async(std::launch::async, [this] {
    for (int i = 0; i < kPoolThreads; ++i) { openSlow(); }
  });
  // Every turn of each wait sends the open ones one more line.
  while (opened.wait_for(50ms) != std::future_status::ready) { drip(); }
  auto answer = std::async(std::launch::async, [port = server_->port()] {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10s);
    return client.Get("/velotrix-web/nothing");
  });
  const auto giveUp = std::chrono::steady_clock::now() + 3s;
  while (answer.wait_for(50ms) != std::future_status::ready && std::chrono::steady_clock::now() < giveUp) { drip(); }
  ASSERT_EQ(answer.wait_for(0s), std::future_status::ready) << "no answer while the slow headers went on";
  auto res = answer.get();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

}  // namespace
