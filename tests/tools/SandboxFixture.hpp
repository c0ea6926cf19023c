#pragma once

#include "Platform/crypto/Md5.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sandbox::test {

/// The password digest the app sends: MD5 in upper-case hex.
inline std::string appDigest(const std::string& typed) {
  std::string hex = crypto::md5Hex(typed);
  for (char& c : hex) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return hex;
}

/// The rows a query finds in a sandbox database, as texts (the test fails where it cannot
/// be read).
inline std::vector<std::vector<std::string>> databaseRows(const std::filesystem::path& file, const std::string& sql,
                                                          const std::vector<Database::Param>& params = {}) {
  std::vector<std::vector<std::string>> out;
  auto db = Database::open(file.string());
  EXPECT_TRUE(db.ok());
  if (!db.ok()) { return out; }
  auto found = db.value()->query(sql, params);
  EXPECT_TRUE(found.ok()) << sql;
  if (!found.ok()) { return out; }
  for (const auto& row : found.value()) {
    std::vector<std::string> texts;
    for (const auto& cell : row) { texts.push_back(Database::text(cell)); }
    out.push_back(texts);
  }
  return out;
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
    adjust(options);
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
  // Changes the server's options before it starts.
  virtual void adjust(Server::Options& /*options*/) {}
  // Called on the server's threads.
  virtual void onLog(const std::string& /*line*/) {}

  // A form POST to /velotrix-web<api> with "os" added, as `user` on its standing session
  // ("" for none); the reply parsed, or {"transport": "failed"}.
  nlohmann::json postAs(const std::string& user, const std::string& api, std::map<std::string, std::string> fields) {
    fields.emplace("os", "ios");
    if (!user.empty()) {
      fields.emplace("userid", user);
      fields.emplace("tokenid", "sandbox-token-" + user);
    }
    net::FormFields form;
    for (auto& [k, v] : fields) { form.push_back({k, v}); }
    auto res =
        client_->Post(("/velotrix-web" + api).c_str(), net::formEncode(form), "application/x-www-form-urlencoded");
    if (!res) { return nlohmann::json{{"transport", "failed"}}; }
    nlohmann::json reply = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_FALSE(reply.is_discarded()) << res->body;
    return reply;
  }
  // The rows of the test's database, read beside the server.
  std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<Database::Param>& params = {}) {
    return databaseRows(dir_ / "sandbox.sqlite", sql, params);
  }

  std::filesystem::path dir_;
  std::unique_ptr<Server> server_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace sandbox::test
