#include "tools/velotrix/AppHost.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/RunLoop.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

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
  // Only for waits that count idle time: how much of it is left, and since when the
  // app has been idle (not idle at the last look: none yet).
  std::optional<Steady::duration> idleLeft;
  std::optional<Steady::time_point> idleSince;
};

namespace {

Steady::duration seconds(double s) {
  return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(std::max(0.0, s)));
}

double steadySeconds() {
  return std::chrono::duration<double>(Steady::now().time_since_epoch()).count();
}

}  // namespace

AppHost::AppHost(bool mockTime) {
  if (mockTime) {
    mock_ = std::make_unique<base::MockClock>(realWallNow());
    base::Clock::setCurrent(mock_.get());
    return;  // nothing passes between turns that advance() does not show
  }
  // [this]: the subscription is the host's own and ends with it.
  turnEnds_ = base::RunLoop::main().addEndOfTurnObserver([this] {
    if (steadySeconds() - lastLook_ >= kLookSeconds) { checkWaiters(); }
  });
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
  waiters_.push_back(std::make_shared<Waiter>(
      Waiter{std::move(condition), Steady::now() + seconds(timeoutSeconds), std::move(done), {}, {}}));
  base::RunLoop::main().post([] {});  // look at it on the next turn
}

void AppHost::waitWhileWorking(std::function<bool()> condition, double idleSeconds, double hangSeconds,
                               std::function<void(bool)> done) {
  waiters_.push_back(std::make_shared<Waiter>(
      Waiter{std::move(condition), Steady::now() + seconds(hangSeconds), std::move(done), seconds(idleSeconds), {}}));
  base::RunLoop::main().post([] {});
}

bool AppHost::checkWaiters() {
  if (waiters_.empty()) { return false; }
  auto now = Steady::now();
  lastLook_ = std::chrono::duration<double>(now.time_since_epoch()).count();
  // Moved out first: a done handler may add waiters or quit.
  auto waiters = std::move(waiters_);
  waiters_.clear();
  std::optional<bool> idle;  // asked once, and only when a waiter counts idle time
  bool answered = false;
  for (auto& w : waiters) {
    bool idleUsedUp = false;
    if (w->idleLeft) {
      if (!idle) { idle = isIdle(); }
      if (w->idleSince) { *w->idleLeft -= now - *w->idleSince; }
      w->idleSince = *idle ? std::optional(now) : std::nullopt;
      // Given up only while idle: a budget of 0 still waits for the work under way.
      idleUsedUp = *idle && *w->idleLeft <= Steady::duration::zero();
    }
    if (w->condition()) {
      w->done(true);
      answered = true;
    } else if (now >= w->deadline || idleUsedUp) {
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
