#include "tools/velotrix/AppHost.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

using Steady = std::chrono::steady_clock;

// Mock wall time starts at the real one, so dates on screen look right.
double realWallNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

struct AppHost::Waiter {
  std::function<bool()> condition;
  Steady::time_point deadline;
  std::function<void(bool)> done;
};

AppHost::AppHost(bool mockTime) {
  if (mockTime) {
    mock_ = std::make_unique<base::MockClock>(realWallNow());
    base::Clock::setCurrent(mock_.get());
  }
}

AppHost::~AppHost() {
  if (mock_) { base::Clock::setCurrent(nullptr); }
}

void AppHost::addPump(std::function<void()> pump, double sliceSeconds) {
  pumps_.push_back(std::move(pump));
  slice_ = std::min(slice_, sliceSeconds);
}

bool AppHost::isIdle() const {
  auto& loop = base::RunLoop::main();
  double now = base::Clock::current().now();
  double horizon = mock_ ? 0 : kSettleSeconds;
  if (loop.nextDueTime() <= now + horizon) { return false; }
  // Posts from other threads not yet taken in (a transfer's reply on its way).
  if (loop.pendingCount() > 0 && loop.nextDueTime() == std::numeric_limits<double>::infinity()) { return false; }
  // Worker work whose reply is still to come to main.
  if (!base::queuesIdle()) { return false; }
  for (const auto& busy : busy_) {
    if (busy()) { return false; }
  }
  return true;
}

void AppHost::waitFor(std::function<bool()> condition, double timeoutSeconds, std::function<void(bool)> done) {
  auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                      std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
  waiters_.push_back(std::make_shared<Waiter>(Waiter{std::move(condition), deadline, std::move(done)}));
  base::RunLoop::main().post([] {});  // look at it on the next turn
}

bool AppHost::checkWaiters() {
  if (waiters_.empty()) { return false; }
  auto now = Steady::now();
  // Moved out first: a done handler may add waiters or quit.
  auto waiters = std::move(waiters_);
  waiters_.clear();
  bool answered = false;
  for (auto& w : waiters) {
    if (w->condition()) {
      w->done(true);
      answered = true;
    } else if (now >= w->deadline) {
      w->done(false);
      answered = true;
    } else {
      waiters_.push_back(w);
    }
  }
  return answered;
}

void AppHost::advance(double seconds) {
  if (mock_) { base::RunLoop::main().fastForwardBy(seconds); }
}

void AppHost::hold(double seconds) {
  if (mock_) {
    advance(seconds);
    return;
  }
  base::RunLoop::main().runUntil([] { return false; }, seconds);
}

int AppHost::run() {
  auto& loop = base::RunLoop::main();
  while (!quit_) {
    loop.runUntil([this] { return quit_ || checkWaiters(); }, slice_);
    for (auto& pump : pumps_) { pump(); }
    checkWaiters();
  }
  return status_;
}

void AppHost::quit(int status) {
  status_ = status;
  quit_ = true;
  base::RunLoop::main().postFromAnyThread([] {});  // wake the loop if it sleeps
}
