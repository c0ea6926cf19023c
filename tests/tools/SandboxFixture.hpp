#pragma once

#include "Platform/crypto/Md5.hpp"
#include "tools/sandbox/Server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

namespace sandbox::test {

/// The password digest the app sends: MD5 in upper-case hex.
inline std::string appDigest(const std::string& typed) {
  std::string hex = crypto::md5Hex(typed);
  for (char& c : hex) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return hex;
}

/// A sandbox of its own per test, on a fresh database from the fixtures, and an HTTP
/// client to it. Log lines go to onLog (dropped unless a test keeps them).
class SandboxServerTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("sandbox-test-" + std::to_string(::getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    Server::Options options;
    options.database = dir_ / "sandbox.sqlite";
    options.fixtures = VRQ_SANDBOX_FIXTURES;
    options.log = [this](const std::string& line) { onLog(line); };
    auto started = Server::start(options);
    ASSERT_TRUE(started.ok()) << started.error().text;
    server_ = std::move(started.value());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Called on the server's threads.
  virtual void onLog(const std::string& /*line*/) {}

  std::filesystem::path dir_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace sandbox::test
