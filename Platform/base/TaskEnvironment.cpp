#include "Platform/base/TaskEnvironment.hpp"

#include "Platform/base/Queues.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"

#include <thread>

namespace base::test {

namespace {
constexpr double kWallStart = 1767225600.0;  // 2026-01-01 00:00:00 UTC
}  // namespace

TaskEnvironment::TaskEnvironment() : clock_(kWallStart) {
  setMainThread(std::this_thread::get_id());
  fenceQueuesForTesting();
  RunLoop::main().clearForTesting();
  Clock::setCurrent(&clock_);
  runResetsForTesting();  // against what a test without an environment left behind
  RunLoop::main().clearForTesting();
}

TaskEnvironment::~TaskEnvironment() {
  fenceQueuesForTesting();
  RunLoop::main().clearForTesting();
  runResetsForTesting();
  // A reset may drop an object whose teardown queues or posts work.
  fenceQueuesForTesting();
  RunLoop::main().clearForTesting();
  Clock::setCurrent(nullptr);
}

void TaskEnvironment::fastForwardBy(double seconds) {
  RunLoop::main().fastForwardBy(seconds);
}

void TaskEnvironment::runUntilIdle() {
  RunLoop::main().runUntilIdle();
}

bool TaskEnvironment::runUntil(const std::function<bool()>& predicate, double realTimeout) {
  return RunLoop::main().runUntil(predicate, realTimeout);
}

}  // namespace base::test
