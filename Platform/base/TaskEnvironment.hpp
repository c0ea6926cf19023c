#pragma once

#include <functional>

#include "Platform/base/Clock.hpp"

namespace base::test {

/// Mock time for a test: installs a mock clock (wall time 2026-01-01 00:00 UTC unless
/// set), makes the calling thread the main thread and empties the main run loop; on
/// destruction drops what is still pending and restores the real clock.
class TaskEnvironment {
 public:
  TaskEnvironment();
  ~TaskEnvironment();
  TaskEnvironment(const TaskEnvironment&) = delete;
  TaskEnvironment& operator=(const TaskEnvironment&) = delete;

  void fastForwardBy(double seconds);
  void runUntilIdle();
  bool runUntil(const std::function<bool()>& predicate, double realTimeout = 10.0);
  double now() const { return clock_.now(); }
  void setWallNow(double secondsSince1970) { clock_.setWallNow(secondsSince1970); }
  MockClock& clock() { return clock_; }

 private:
  MockClock clock_;
};

}  // namespace base::test
