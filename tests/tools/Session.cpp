#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace tools::test {

namespace {

// One Prosody for the whole test binary (each Session's users are new accounts on it),
// stopped when the binary ends. Started on the first Session that wants it.
class SessionChatServer {
 public:
  static SessionChatServer& shared() {
    static SessionChatServer server;
    return server;
  }
  int port() const { return port_; }
  const std::filesystem::path& dir() const { return dir_; }
  ~SessionChatServer() {
    if (port_ > 0) { run("stop"); }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  SessionChatServer() {
    dir_ = std::filesystem::temp_directory_path() / ("velotrix-e2e-chat-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    if (run("start") != 0) { return; }
    std::ifstream ports(dir_ / "ports");
    int c2s = 0;
    ports >> c2s;
    port_ = c2s;
  }
  int run(const std::string& command) const {
    std::string script =
        (std::filesystem::path(VRQ_SANDBOX_FIXTURES).parent_path().parent_path() / "chat-server" / "chat-server")
            .string();
    std::string line = "'" + script + "' " + command + " '" + dir_.string() + "' >/dev/null";
    return std::system(line.c_str());
  }
  std::filesystem::path dir_;
  int port_ = 0;
};

}  // namespace

Session::Session(const Json& defaults, std::vector<std::string> extraArgs, std::map<std::string, std::string> env,
                 bool chat) {
  dir_ = std::filesystem::temp_directory_path() / ("velotrix-e2e-" + std::to_string(::getpid()) + "-" +
                                                   testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_ / "home");
  if (chat) {
    auto& server = SessionChatServer::shared();
    if (server.port() <= 0) {
      ADD_FAILURE() << "the chat server did not start";
      return;
    }
    env["VELOTRIX_CHAT_DIR"] = server.dir().string();
    extraArgs.push_back("--chat");
    extraArgs.push_back(std::to_string(server.port()));
  }
  sandbox_ = std::make_unique<Child>(
      std::vector<std::string>{VRQ_SANDBOX, "--quiet", "--db", (dir_ / "sandbox.sqlite").string()}, env);
  auto portLine = sandbox_->readLine(30);
  if (!portLine) {
    ADD_FAILURE() << "the sandbox did not print its port";
    return;
  }
  port_ = std::atoi(portLine->c_str());
  std::vector<std::string> argv{VRQ_VELOTRIX, "--automation",
                                "--home",     (dir_ / "home").string(),
                                "--server",   "127.0.0.1:" + std::to_string(port_)};
  appArgs_ = argv;
  appArgs_.insert(appArgs_.end(), extraArgs.begin(), extraArgs.end());
  env_ = env;
  if (!defaults.is_null()) {
    std::ofstream(dir_ / "defaults.json") << defaults.dump();
    argv.push_back("--defaults");
    argv.push_back((dir_ / "defaults.json").string());
  }
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  app_ = std::make_unique<Child>(argv, env);
  ready_ = port_ > 0 && app_->started();
}

bool Session::restartApp() {
  if (!app_) { return false; }
  app_->closeInput();
  EXPECT_EQ(app_->wait(30), std::optional<int>(0)) << "velotrix did not end cleanly";
  app_ = std::make_unique<Child>(appArgs_, env_);
  return app_->started();
}

Session::~Session() {
  if (app_) {
    app_->closeInput();  // end of input quits the app
    EXPECT_EQ(app_->wait(30), std::optional<int>(0)) << "velotrix did not end cleanly";
    app_.reset();
  }
  if (sandbox_) {
    sandbox_->terminate();
    EXPECT_EQ(sandbox_->wait(10), std::optional<int>(0)) << "the sandbox did not end cleanly";
    sandbox_.reset();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

Session::Json Session::raw(const std::string& line) {
  if (!app_ || !app_->writeLine(line)) { return Json{{"transport", "cannot write to velotrix"}}; }
  auto reply = app_->readLine(60);
  if (!reply) { return Json{{"transport", "velotrix did not answer"}}; }
  Json parsed = Json::parse(*reply, nullptr, false);
  if (parsed.is_discarded()) { return Json{{"transport", "not JSON: " + *reply}}; }
  return parsed;
}

Session::Json Session::call(Json request) {
  int id = nextId_++;
  request["id"] = id;
  Json reply = raw(request.dump());
  if (!reply.contains("transport")) { EXPECT_EQ(reply["id"], id) << reply.dump(); }
  return reply;
}

Session::Json Session::value(Json request) {
  std::string sent = request.dump();
  Json reply = call(std::move(request));
  if (!reply.contains("value")) {
    ADD_FAILURE() << sent << " → " << reply.dump();
    return nullptr;
  }
  return reply["value"];
}

bool Session::tap(const std::string& by, const std::string& what) {
  Json found = value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", 20}});
  if (!found.is_object()) { return false; }
  return value({{"command", "tap"}, {"element", found["element"]}}) == true;
}

void Session::closeAdIfShown() {
  call({{"command", "idle"}});
  Json found = call({{"command", "find"}, {"using", "id"}, {"value", "adCloseButton"}});
  if (!found.contains("value") || !found["value"].is_object()) { return; }
  value({{"command", "tap"}, {"element", found["value"]["element"]}});
}

}  // namespace tools::test
