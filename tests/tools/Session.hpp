#pragma once

#include "tests/tools/Child.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tools::test {

/// The sandbox and `velotrix --automation` as two child processes on a fresh home (chatting
/// through the test binary's Prosody, tools/chat-server), and the JSON-lines conversation
/// with the app.
class Session {
 public:
  using Json = nlohmann::ordered_json;

  // `defaults`: a JSON object merged into the user defaults before launch (null: none).
  // `extraArgs` go to velotrix; `env` to both. `chat`: the app chats through the test
  // binary's local chat server (`--chat`), where the sandbox creates its users' accounts.
  explicit Session(const Json& defaults = nullptr, std::vector<std::string> extraArgs = {"--mock-time"},
                   std::map<std::string, std::string> env = {}, bool chat = true);
  ~Session();

  bool ready() const { return ready_; }
  const std::filesystem::path& dir() const { return dir_; }
  int sandboxPort() const { return port_; }
  Child& app() { return *app_; }

  // Quits the app (end of input) and starts it again on the same home and sandbox, as a
  // user reopening it; the defaults are not merged again. False when it did not start.
  bool restartApp();

  // Sends the request with the next id and answers the reply (checking the id), or
  // {"transport": "..."} when none came.
  Json call(Json request);
  // Sends a raw line and answers the reply line parsed.
  Json raw(const std::string& line);
  // The reply's value, failing the test (and answering null) on an error.
  Json value(Json request);
  // The tap on the element found by `using`/`value`; false (test failed) otherwise.
  bool tap(const std::string& by, const std::string& what);
  // Once the app is idle, closes the advertising pop-up when one shows (a start whose
  // images differ from those last received shows it over everything).
  void closeAdIfShown();

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Child> sandbox_;
  std::unique_ptr<Child> app_;
  std::vector<std::string> appArgs_;  // without the defaults
  std::map<std::string, std::string> env_;
  int port_ = 0;
  int nextId_ = 1;
  bool ready_ = false;
};

}  // namespace tools::test
