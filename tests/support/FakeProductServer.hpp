#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/net/FormEncoding.hpp"
#include "Platform/net/MultipartBody.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net::test {

/// How the fake server answers one request.
struct ScriptedReply {
  int status = 200;
  std::string contentType = "application/json";  // "" sends no Content-Type header
  std::string body = R"({"status":1})";
  double delaySeconds = 0;  // real time before answering (stop() cuts it short)
  bool hold = false;        // waits for release(); one never released never answers

  static ScriptedReply json(const base::Value& body, int status = 200);
  static ScriptedReply text(int status, std::string contentType, std::string body);
  static ScriptedReply held();  // the default reply, once released
  static ScriptedReply held(ScriptedReply reply);
};

/// One request as the fake server received it.
struct RecordedRequest {
  size_t index = 0;  // order of arrival, from 0
  std::string method;
  std::string path;   // decoded, without the query
  std::string query;  // as sent, without "?"
  std::string contentType;
  std::string body;                                          // raw; empty for multipart bodies
  FormFields fields;                                         // form body, or the multipart parts without a file
  std::vector<MultipartBody::Part> parts;                    // every multipart part, in order
  std::vector<std::pair<std::string, std::string>> headers;  // as sent

  // First value of a field; "" when absent.
  std::string field(std::string_view name) const;
};

/// A real HTTP server (cpp-httplib) on 127.0.0.1 and an ephemeral port, listening from
/// construction until stop() or destruction. It records every request and answers from a
/// script: per route ("path" or "path?query", the latter first), one-shot replies before
/// standing ones, else the default ({"status":1} as application/json).
///
/// Each request it records wakes the main run loop, so a test can wait for it with
/// env_.runUntil([&] { return server.requestCount() == n; }).
class FakeProductServer {
 public:
  FakeProductServer();
  ~FakeProductServer();  // stop()
  FakeProductServer(const FakeProductServer&) = delete;
  FakeProductServer& operator=(const FakeProductServer&) = delete;

  int port() const;
  std::string baseUrl() const;                           // "http://127.0.0.1:PORT"
  std::string url(std::string_view pathAndQuery) const;  // baseUrl() + pathAndQuery

  void setReply(std::string route, ScriptedReply reply);
  void queueReply(std::string route, ScriptedReply reply);  // used once, in queue order
  void setDefaultReply(ScriptedReply reply);
  // On by default; a benchmark turns it off so the wake-ups do not count against it.
  void setWakesMainLoop(bool wakes);

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;
  RecordedRequest request(size_t index) const;

  // Indices of the requests waiting for release, in order of arrival.
  std::vector<size_t> heldRequests() const;
  // Answers a held request (with its scripted reply, or the one given); false when that
  // request is not held. Any order.
  bool release(size_t index);
  bool release(size_t index, ScriptedReply replacement);
  void releaseAll();

  // Releases everything held and stops listening; later connections are refused.
  void stop();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

/// A loopback port where connections are refused: bound, never listening, for as long as
/// the object lives (so no other program can take it meanwhile).
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port() const { return port_; }
  std::string url(std::string_view pathAndQuery) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace net::test
