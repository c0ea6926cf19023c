#pragma once

#include "Platform/base/Result.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace sandbox {

/// The sandbox product server: cpp-httplib on 127.0.0.1 answering the product server's
/// operations from the SQLite store, in its envelope ("status", "msg", "data"), under
/// the context path "/velotrix-web". Every request is validated; a problem is a failure
/// reply with a clear "msg" and a log line, never a crash and never an HTTP 500.
class Server {
 public:
  struct Options {
    std::filesystem::path database;  // kept; made from the fixtures when new
    bool reset = false;              // starts `database` afresh from the fixtures
    std::filesystem::path fixtures;
    int port = 0;                                 // 0: a free one
    std::function<void(const std::string&)> log;  // one line per problem and per request; stderr if empty
    // A request's whole header must arrive within this of its first byte, or the
    // connection is dropped.
    std::chrono::milliseconds headerTimeout{10'000};
  };

  static base::Result<std::unique_ptr<Server>> start(Options options);
  ~Server();  // stop()
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:PORT/velotrix-web"
  // Stops listening; waits for running requests.
  void stop();
  // Blocks until stop() (from another thread or a signal handler's thread).
  void wait();
  // Blocks until the chat accounts made after the start (the car mates') are all made.
  void waitForChatAccounts();

 private:
  struct State;
  explicit Server(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace sandbox
