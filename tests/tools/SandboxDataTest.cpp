/*
 * Runs sandbox servers in this process on a database file of the test's own, to check what
 * survives a restart, what a reset restores, which files are refused and how the fixture car mates
 * get their accounts. start() replaces the running server with a new one on the same file, post()
 * talks to that server, and databaseRows() reads the file directly, apart from the server's
 * replies. A test must have a successful start() behind it before it posts.
 */
#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/SandboxFixture.hpp"
#include "tools/sandbox/Server.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;
using sandbox::test::appDigest;
using sandbox::test::databaseRows;

constexpr const char* kLoginApi = "/commons/login/ClientLogin.quenx?behavior=login";
constexpr const char* kCartApi = "/commons/orders/MyCarts.quenx?behavior=addtoshopcar";

// Sandboxes started and stopped by the test on one database file, as `velotrix-sandbox
// --db FILE` is run again and again.
class SandboxDataTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // directory. Leftovers under the same name are removed first, so a test begins without a
    // database.
    dir_ = std::filesystem::temp_directory_path() / ("sandbox-data-" + std::to_string(::getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The server goes before its directory, as it works on the database file in there. The error
    // code keeps a failed removal from throwing.
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  bool start(bool reset = false) {
    // The old server is destroyed before the new one opens the same file. After a failed start
    // server_ is null, so post() must not be called, and error_ holds the reason.
    server_.reset();
    sandbox::Server::Options options;
    options.database = db();
    options.fixtures = VRQ_SANDBOX_FIXTURES;
    options.reset = reset;
    options.log = [](const std::string&) {};
    auto started = sandbox::Server::start(options);
    if (!started.ok()) {
      error_ = started.error().text;
      return false;
    }
    server_ = std::move(started.value());
    return true;
  }

  json post(const std::string& api, std::map<std::string, std::string> fields, const std::string& user = "") {
    // emplace leaves an existing key alone, so a test that passes its own os, userid or tokenid
    // keeps it.
    fields.emplace("os", "ios");
    if (!user.empty()) {
      fields.emplace("userid", user);
      fields.emplace("tokenid", "sandbox-token-" + user);
    }
    net::FormFields form;
    for (auto& [k, v] : fields) { form.push_back({k, v}); }
    httplib::Client client("127.0.0.1", server_->port());
    auto res = client.Post(("/velotrix-web" + api).c_str(), net::formEncode(form), "application/x-www-form-urlencoded");
    // A failed connection gives an object without a status, so a caller's status check fails
    // instead of reading a null response.
    if (!res) { return json{{"transport", "failed"}}; }
    return json::parse(res->body, nullptr, false);
  }

  size_t cartRows() { return databaseRows(db(), "SELECT cartsid FROM carts WHERE userid = 9001").size(); }
  std::filesystem::path db() const { return dir_ / "sandbox.sqlite"; }

  std::filesystem::path dir_;
  std::unique_ptr<sandbox::Server> server_;
  std::string error_;
};

TEST_F(SandboxDataTest, WhatIsWrittenIsKeptAcrossRestartsUntilAReset) {
  ASSERT_TRUE(start()) << error_;
  const size_t fixtureRows = cartRows();
  ASSERT_EQ(post(kCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.50"}}, "9001")["status"], 1);
  EXPECT_EQ(cartRows(), fixtureRows + 1);
  // SQLite records WAL mode in the file itself, which is why this separate connection can see it.
  EXPECT_EQ(databaseRows(db(), "PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));

  ASSERT_TRUE(start()) << error_;
  EXPECT_EQ(cartRows(), fixtureRows + 1);
  // The standing sessions and the fixtures are not loaded twice.
  EXPECT_EQ(post(kCartApi, {{"saleproductid", "30150"}, {"deposit", "1000.50"}}, "9001")["status"], 1);
  // "SELECT 45" yields the expected count in the same shape as the real query: one row with one
  // text column.
  EXPECT_EQ(databaseRows(db(), "SELECT COUNT(*) FROM brands"), databaseRows(db(), "SELECT 45"));

  ASSERT_TRUE(start(/*reset=*/true)) << error_;
  EXPECT_EQ(cartRows(), fixtureRows);
}

TEST_F(SandboxDataTest, AFileOfOtherDataIsNotTakenOver) {
  {
    std::ofstream other(db(), std::ios::binary);
    other << "not a database";
  }
  EXPECT_FALSE(start());
  // Built under another name because the text file still occupies db(). The database is closed
  // before the rename, which then puts it in the text file's place.
  auto made = sandbox::Database::open(db().string() + "-other");
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE(made.value()->exec("CREATE TABLE mine (x)").ok());
  made.value().reset();
  std::filesystem::rename(db().string() + "-other", db());
  EXPECT_FALSE(start());
  EXPECT_NE(error_.find("--reset"), std::string::npos) << error_;
  // The refused start left the file as it was, with its single table. Only the start with reset
  // below may take the file over.
  EXPECT_EQ(databaseRows(db(), "SELECT name FROM sqlite_master"), (std::vector<std::vector<std::string>>{{"mine"}}));
  EXPECT_TRUE(start(/*reset=*/true)) << error_;
}

// The car mates are members: each signs in with its phone and "123456", and each with a
// chat name gets its chat account with the digest the app signs in to chat with.
TEST_F(SandboxDataTest, FixtureCarMatesSignInAndHaveChatAccounts) {
  const auto tool = dir_ / "chat-tool";
  {
    std::ofstream script(tool);
    // Stands in for the chat tool: called as "register DIR NAME DIGEST", it appends "NAME DIGEST"
    // to DIR/registered and ignores other commands. Appending keeps the lines of earlier calls.
    script << "#!/bin/sh\n[ \"$1\" = register ] && echo \"$3 $4\" >>\"$2/registered\"\n";
  }
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  setenv("VELOTRIX_CHAT_DIR", dir_.c_str(), 1);
  setenv("VELOTRIX_CHAT_TOOL", tool.c_str(), 1);
  // The result is kept and asserted only after the variables are unset, since a failed ASSERT
  // returns at once and would leave them set for later tests in this process. Waiting for the
  // accounts makes the registered file complete before it is read.
  const bool started = start();
  if (started) { server_->waitForChatAccounts(); }
  unsetenv("VELOTRIX_CHAT_DIR");
  unsetenv("VELOTRIX_CHAT_TOOL");
  ASSERT_TRUE(started) << error_;

  std::ifstream in(dir_ / "registered");
  std::stringstream registered;
  registered << in.rdbuf();
  const std::string digest = appDigest("123456");
  for (const char* name : {"vrq9001", "vrq5001", "vrq5005", "vrq5024"}) {
    // The digest and the line end are part of the search, so a name registered with another
    // password's digest does not match.
    EXPECT_NE(registered.str().find(std::string(name) + " " + digest + "\n"), std::string::npos) << name;
  }
  EXPECT_EQ(registered.str().find("vrq5012"), std::string::npos);  // the mate without a chat name

  json login = post(kLoginApi, {{"username", "13501105001"}, {"password", digest}});
  ASSERT_EQ(login["status"], 1) << login.dump();
  EXPECT_EQ(login["data"]["usernamehx"], "vrq5001");
  EXPECT_EQ(login["data"]["nickname"], "追风少年");
  EXPECT_EQ(post(kLoginApi, {{"username", "13501105001"}, {"password", appDigest("654321")}})["status"], -1);
}

}  // namespace
