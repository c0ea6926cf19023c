/*
 * Finds out whether a host accepts TCP connections by opening one and closing it again. Each probe
 * runs on its own thread and posts its result to the main run loop, where the next probe is
 * scheduled and apply() passes on only first or changed results. Test values skip the probe and
 * join the same path at apply(). Results carry the generation they were requested in, which ties
 * them to one run between start() and stop().
 */
#include "Platform/net/ReachabilityWatcher.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <thread>
#include <utility>

namespace net {

std::shared_ptr<ReachabilityWatcher> ReachabilityWatcher::create(std::string host, int port, double intervalSeconds) {
  // The constructor is private, so std::make_shared cannot reach it.
  return std::shared_ptr<ReachabilityWatcher>(
      new ReachabilityWatcher(std::move(host), port, intervalSeconds, /*probes=*/true));
}

std::shared_ptr<ReachabilityWatcher> ReachabilityWatcher::createForTesting() {
  return std::shared_ptr<ReachabilityWatcher>(new ReachabilityWatcher("", 0, 0, /*probes=*/false));
}

ReachabilityWatcher::ReachabilityWatcher(std::string host, int port, double intervalSeconds, bool probes)
    : host_(std::move(host)), port_(port), intervalSeconds_(intervalSeconds), probes_(probes) {}

void ReachabilityWatcher::start(Handler handler) {
  base::assertMainThread();
  handler_ = std::move(handler);
  if (running_) { return; }
  running_ = true;
  // Forgets the last run's answer, so the first result is reported even if it equals the old one.
  determined_ = false;
  if (probes_) {
    probe();
  } else if (hasTestValue_) {
    deliverLater(testValue_);
  }
}

void ReachabilityWatcher::stop() {
  base::assertMainThread();
  running_ = false;
  // An older probe thread may still be blocked; clearing the flag lets the next start() probe at
  // once instead of waiting for it.
  probing_ = false;
  ++generation_;
  nextProbe_.cancel();
}

void ReachabilityWatcher::setReachableForTesting(bool reachable) {
  base::assertMainThread();
  hasTestValue_ = true;
  testValue_ = reachable;
  if (running_) { deliverLater(reachable); }
}

void ReachabilityWatcher::probe() {
  if (!running_ || probing_) { return; }
  probing_ = true;
  // A thread of its own per probe: resolving a name can block for seconds, and nothing
  // else should wait behind it. It holds copies and a weak reference only.
  std::thread([weak = weak_from_this(), generation = generation_, host = host_, port = port_] {
    bool reachable = canConnect(host, port, kConnectTimeoutSeconds);
    base::RunLoop::main().postFromAnyThread([weak, generation, reachable] {
      auto self = weak.lock();
      // Checked before probing_ is touched: if stop() raised the generation from 0 to 1, a late
      // result carrying 0 must not clear the flag of the new run's probe.
      if (!self || self->generation_ != generation) { return; }
      self->probing_ = false;
      // Scheduled before apply(), so that a handler calling stop() finds this task to cancel. The
      // interval counts from the result: a probe that takes 3 s with a 5 s interval puts about 8 s
      // between probe starts.
      self->nextProbe_ = base::RunLoop::main().postDelayed(self->intervalSeconds_, [weak] {
        if (auto watcher = weak.lock()) { watcher->probe(); }
      });
      self->apply(reachable);
    });
  }).detach();
}

void ReachabilityWatcher::deliverLater(bool reachable) {
  base::RunLoop::main().post([weak = weak_from_this(), generation = generation_, reachable] {
    auto self = weak.lock();
    if (!self || self->generation_ != generation) { return; }
    self->apply(reachable);
  });
}

void ReachabilityWatcher::apply(bool reachable) {
  if (!running_ || (determined_ && reachable == reachable_)) { return; }
  determined_ = true;
  reachable_ = reachable;
  auto keep = shared_from_this();  // the handler may let the watcher go
  // A copy, because the handler may call start() and replace handler_ while it is running.
  auto handler = handler_;
  if (handler) { handler(reachable); }
}

bool ReachabilityWatcher::canConnect(const std::string& host, int port, double timeoutSeconds) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) { return false; }
  bool reachable = false;
  for (addrinfo* a = found; a && !reachable; a = a->ai_next) {
    // Non-blocking, so that connect() returns at once and poll() below sets the limit on the wait.
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) { continue; }
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc == 0) {
      reachable = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      // The limit holds for each address: 3 s becomes 3000 ms, and a host with two silent
      // addresses can take 6 s, besides the time to resolve its name.
      if (poll(&p, 1, static_cast<int>(std::lround(timeoutSeconds * 1000))) == 1) {
        int error = 0;
        socklen_t length = sizeof error;
        // The socket also becomes ready when the connection is refused; only SO_ERROR tells the
        // two apart.
        reachable = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
      }
    }
    close(fd);
  }
  freeaddrinfo(found);
  return reachable;
}

}  // namespace net
