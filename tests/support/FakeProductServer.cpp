/*
 * Runs a loopback HTTP server on its own thread and hands each connection to a further thread,
 * which records the request, chooses its reply and may park until a test lets it go. Test threads
 * and connection threads meet in State: the scripts, records and holds are touched under its one
 * mutex, and its condition variable wakes parked handlers. Setting up goes handlers, bind, wider
 * backlog, accept thread; stopping first frees the parked handlers and then joins the threads.
 * RefusingPort stands apart and only keeps a port number occupied.
 */
#include "tests/support/FakeProductServer.hpp"

#include "Platform/base/RunLoop.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace net::test {

namespace {

// One thread per connection: held replies and idle keep-alive connections each occupy a
// thread, and a fixed pool would make later requests queue behind them.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    // Finished workers are joined and dropped here, so the list does not grow with every
    // connection the server has ever had. The join is brief even under the lock, because done is
    // set as the last thing the thread does.
    std::erase_if(threads_, [](Worker& worker) {
      if (!*worker.done) { return false; }
      worker.thread.join();
      return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([fn = std::move(fn), done] {
                          fn();
                          *done = true;
                        }),
                        done});
  }

  void shutdown() override {
    std::vector<Worker> threads;
    {
      std::lock_guard lock(mutex_);
      // The list is moved out first so that the joins, which last until each connection ends, run
      // without holding the mutex.
      threads.swap(threads_);
    }
    for (auto& worker : threads) { worker.thread.join(); }
  }

 private:
  struct Worker {
    std::thread thread;
    // Shared with the thread itself, so the flag stays valid while the Worker moves about inside
    // the vector.
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::vector<Worker> threads_;
};

// httplib listens with a backlog of 5: a burst of connections beyond that waits a second
// for the SYN to be sent again. Listening again on Linux only widens the queue.
class WideBacklogServer : public httplib::Server {
 public:
  // Needs a bound socket, so it comes after bind_to_any_port.
  void widenBacklog() { ::listen(svr_sock_, 256); }
};

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the length of text, so a text shorter than the prefix compares unequal
  // instead of reading past its end.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

ScriptedReply ScriptedReply::json(const base::Value& body, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = body.toJson();
  return reply;
}

ScriptedReply ScriptedReply::text(int status, std::string contentType, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.contentType = std::move(contentType);
  reply.body = std::move(body);
  return reply;
}

ScriptedReply ScriptedReply::held() {
  return held(ScriptedReply{});
}

ScriptedReply ScriptedReply::held(ScriptedReply reply) {
  reply.hold = true;
  // Only the flag changes: status, body and delay stay, and the delay starts counting after the
  // release.
  return reply;
}

std::string RecordedRequest::field(std::string_view name) const {
  for (const auto& f : fields) {
    if (f.name == name) { return f.value; }
  }
  return {};
}

struct FakeProductServer::State {
  WideBacklogServer server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  // Shared by releases, delays and stop(), so each waiter checks its own condition again after a
  // wake-up.
  std::condition_variable changed;
  bool stopping = false;
  // Atomic because handlers read it without taking the mutex.
  std::atomic<bool> wakeMainLoop = true;
  std::vector<RecordedRequest> records;
  std::map<std::string, ScriptedReply> standing;
  std::map<std::string, std::deque<ScriptedReply>> queued;
  ScriptedReply fallback;
  // One entry per parked request, keyed by its index in records. It stays after the release until
  // the handler has taken the replacement and erased it.
  struct Hold {
    bool released = false;
    std::optional<ScriptedReply> replacement;
  };
  std::map<size_t, Hold> holds;

  // A queued reply is moved out and gone; a standing one is copied and serves again.
  ScriptedReply pick(const std::string& route) {  // under the lock
    auto queue = queued.find(route);
    if (queue != queued.end() && !queue->second.empty()) {
      ScriptedReply reply = std::move(queue->second.front());
      queue->second.pop_front();
      return reply;
    }
    auto it = standing.find(route);
    if (it != standing.end()) { return it->second; }
    return {};
  }

  // Returns nullopt for a route with no script, which lets handle() try its next key. A queue that
  // has run empty counts as no script unless a standing reply exists for the same route.
  std::optional<ScriptedReply> find(const std::string& route) {
    bool known = standing.count(route) || (queued.count(route) && !queued[route].empty());
    if (!known) { return std::nullopt; }
    return pick(route);
  }

  // Runs on the connection's thread. The reader is null for GET; for POST and PUT the body has to
  // be pulled through it.
  void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
    RecordedRequest record;
    record.method = req.method;
    record.path = req.path;
    // Taken from the raw target, so the query keeps its percent escapes: "/a?x=%20" records
    // "x=%20".
    size_t question = req.target.find('?');
    if (question != std::string::npos) { record.query = req.target.substr(question + 1); }
    record.contentType = req.get_header_value("Content-Type");
    for (const auto& [name, value] : req.headers) { record.headers.emplace_back(name, value); }
    if (reader && req.is_multipart_form_data()) {
      (*reader)(
          [&](const httplib::MultipartFormData& part) {
            record.parts.push_back({part.name, part.filename, part.content_type, ""});
            return true;
          },
          [&](const char* data, size_t length) {
            // The reader announces a part before it delivers that part's bytes, possibly in
            // several chunks, so the data belongs to the last part added.
            record.parts.back().bytes.append(data, length);
            return true;
          });
      for (const auto& part : record.parts) {
        // A part with a file name or a content type of its own counts as a file and stays only in
        // parts.
        if (part.fileName.empty() && part.contentType.empty()) { record.fields.push_back({part.name, part.bytes}); }
      }
    } else {
      if (reader) {
        (*reader)([&](const char* data, size_t length) {
          record.body.append(data, length);
          return true;
        });
      } else {
        record.body = req.body;
      }
      if (startsWith(record.contentType, "application/x-www-form-urlencoded")) {
        record.fields = formDecode(record.body);
      }
    }

    ScriptedReply reply;
    size_t index = 0;
    {
      std::lock_guard lock(mutex);
      // The exact "path?query" key wins over the bare path. With both scripted, "/a?x=1" uses up
      // its own queue and leaves the one for "/a" alone.
      auto scripted = record.query.empty() ? std::nullopt : find(record.path + "?" + record.query);
      if (!scripted) { scripted = find(record.path); }
      reply = scripted ? std::move(*scripted) : fallback;
      index = records.size();
      record.index = index;
      records.push_back(std::move(record));
      // The hold is entered under the same lock as the record, so a test that sees the request
      // counted can release it at once. After stop() has begun no hold is entered, since nobody
      // would release it.
      if (reply.hold && !stopping) { holds[index] = Hold{}; }
    }
    if (wakeMainLoop) {
      // Posted after the record is stored and the lock is dropped, so the woken test finds its
      // condition already true.
      base::RunLoop::main().postFromAnyThread([] {});
    }  // wakes a test waiting in runUntil

    if (reply.hold) {
      std::unique_lock lock(mutex);
      // The wait gives up the mutex, so other requests are still recorded and released in the
      // meantime.
      changed.wait(lock, [&] { return stopping || holds[index].released; });
      // The replacement takes over whole, including its delay; its own hold flag is not looked at
      // again.
      if (holds[index].replacement) { reply = std::move(*holds[index].replacement); }
      holds.erase(index);
    }
    if (reply.delaySeconds > 0) {
      std::unique_lock lock(mutex);
      // Wake-ups meant for other requests do not shorten the delay, because the predicate looks at
      // stopping alone.
      changed.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [&] { return stopping; });
    }
    res.status = reply.status;
    if (reply.contentType.empty()) {
      // set_content would add a Content-Type header, so the body is assigned directly when none is
      // wanted.
      res.body = reply.body;
    } else {
      res.set_content(reply.body, reply.contentType);
    }
  }
};

FakeProductServer::FakeProductServer() : state_(std::make_shared<State>()) {
  auto* state = state_.get();  // the handlers run only while the server thread runs: stop() joins it
  // httplib takes ownership of the queue and calls its shutdown() when the listen loop ends.
  state->server.new_task_queue = [] { return new ThreadPerConnection; };
  state->server.set_keep_alive_max_count(100000);
  state->server.set_tcp_nodelay(true);      // headers and body go in two writes: no 40 ms Nagle stall
  state->server.set_keep_alive_timeout(1);  // bounds how long stop() waits for an idle connection
  // 256 << 20 is 268,435,456 bytes, or 256 MiB, for large uploads.
  state->server.set_payload_max_length(size_t{256} << 20);
  state->server.Post(".*", [state](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) { state->handle(req, res, &reader); });
  state->server.Put(".*", [state](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) { state->handle(req, res, &reader); });
  state->server.Get(".*",
                    [state](const httplib::Request& req, httplib::Response& res) { state->handle(req, res, nullptr); });
  // The port is known before the accept thread starts, so port() and url() need no lock.
  state->port = state->server.bind_to_any_port("127.0.0.1");
  if (state->port <= 0) { throw std::runtime_error("fake product server: cannot bind 127.0.0.1"); }
  state->server.widenBacklog();
  state->thread = std::thread([state] { state->server.listen_after_bind(); });
  // The socket listens from the bind on; wait for the accept loop so stop() finds it running.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!state->server.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

FakeProductServer::~FakeProductServer() {
  stop();
}

int FakeProductServer::port() const {
  return state_->port;
}

std::string FakeProductServer::baseUrl() const {
  return fmt::format("http://127.0.0.1:{}", state_->port);
}

std::string FakeProductServer::url(std::string_view pathAndQuery) const {
  return baseUrl() + std::string(pathAndQuery);
}

void FakeProductServer::setReply(std::string route, ScriptedReply reply) {
  std::lock_guard lock(state_->mutex);
  // Replaces an earlier standing reply for the route. A request already parked keeps the reply it
  // was given on arrival.
  state_->standing[std::move(route)] = std::move(reply);
}

void FakeProductServer::queueReply(std::string route, ScriptedReply reply) {
  std::lock_guard lock(state_->mutex);
  state_->queued[std::move(route)].push_back(std::move(reply));
}

void FakeProductServer::setWakesMainLoop(bool wakes) {
  state_->wakeMainLoop = wakes;
}

void FakeProductServer::setDefaultReply(ScriptedReply reply) {
  std::lock_guard lock(state_->mutex);
  state_->fallback = std::move(reply);
}

std::vector<RecordedRequest> FakeProductServer::requests() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy, so the caller can go through it while further requests arrive.
  return state_->records;
}

size_t FakeProductServer::requestCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->records.size();
}

RecordedRequest FakeProductServer::request(size_t index) const {
  std::lock_guard lock(state_->mutex);
  // An index that has not arrived yet gives an empty record, whose index is also 0.
  return index < state_->records.size() ? state_->records[index] : RecordedRequest{};
}

std::vector<size_t> FakeProductServer::heldRequests() const {
  std::lock_guard lock(state_->mutex);
  std::vector<size_t> held;
  // The map is sorted by index, which gives the order of arrival. Released entries whose handler
  // has not woken yet are skipped.
  for (const auto& [index, hold] : state_->holds) {
    if (!hold.released) { held.push_back(index); }
  }
  return held;
}

bool FakeProductServer::release(size_t index) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->holds.find(index);
  // A second release of the same request returns false, even if its handler has not woken yet.
  if (it == state_->holds.end() || it->second.released) { return false; }
  it->second.released = true;
  // All parked handlers wait on the same condition variable, so waking just one could pick the
  // wrong one.
  state_->changed.notify_all();
  return true;
}

bool FakeProductServer::release(size_t index, ScriptedReply replacement) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->holds.find(index);
  if (it == state_->holds.end() || it->second.released) { return false; }
  it->second.released = true;
  it->second.replacement = std::move(replacement);
  state_->changed.notify_all();
  return true;
}

void FakeProductServer::releaseAll() {
  std::lock_guard lock(state_->mutex);
  for (auto& [index, hold] : state_->holds) { hold.released = true; }
  state_->changed.notify_all();
}

void FakeProductServer::stop() {
  {
    std::lock_guard lock(state_->mutex);
    // Makes a repeated call harmless, such as the destructor's after an explicit stop().
    if (state_->stopping) { return; }
    // Must come before server.stop(): the accept thread ends only after joining the connection
    // threads, and a parked handler would keep that join waiting forever. The lock is dropped
    // first because those handlers need it to wake up.
    state_->stopping = true;
    state_->changed.notify_all();
  }
  state_->server.stop();
  if (state_->thread.joinable()) { state_->thread.join(); }
}

RefusingPort::RefusingPort() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Zeroed, so the port is 0 and the kernel picks a free one; getsockname then writes the chosen
  // port back into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("refusing port: cannot bind 127.0.0.1");
  }
  // The port arrives in network byte order and has to be converted before it goes into a URL.
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) { close(fd_); }
}

std::string RefusingPort::url(std::string_view pathAndQuery) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, pathAndQuery);
}

}  // namespace net::test
