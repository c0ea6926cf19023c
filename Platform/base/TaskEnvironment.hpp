#pragma once

#include "Platform/base/Clock.hpp"

#include <functional>

namespace base::test {

/// Mock time for a test, in the shape of Chromium's TaskEnvironment with its thread
/// pool: installs a mock clock (wall time 2026-01-01 00:00 UTC unless set), makes the
/// calling thread the main thread and empties the main run loop.
///
/// Worker queues (base::SerialQueue, the global queue) keep their real threads, but
/// their work counts as instant: runUntilIdle and each step of fastForwardBy wait (real
/// time, on condition variables) until every queue has drained, and run what the queues
/// posted back, until the queues and the main loop are idle together. So a worker's
/// reply runs at the mock time its work was asked for, and "nothing else arrives" holds
/// once runUntilIdle returns.
///
/// The end fences the queues: work not started yet is dropped (destroyed on the main
/// thread; replies of base::postTaskAndReply are dropped with it), running work is
/// waited for; then the main loop's pending tasks are dropped, every reset hook of
/// base::registerResetForTesting runs (newest first), what they posted is dropped, and
/// the real clock is restored. The start fences the queues and runs the reset hooks
/// too, against what a test that had no environment left behind.
class TaskEnvironment {
 public:
  TaskEnvironment();
  ~TaskEnvironment();
  TaskEnvironment(const TaskEnvironment&) = delete;
  TaskEnvironment& operator=(const TaskEnvironment&) = delete;

  void fastForwardBy(double seconds);
  void runUntilIdle();
  // For threads that are not queues (HTTP transfers, a test server): runs until the
  // predicate holds or realTimeout seconds pass; mock time does not move.
  bool runUntil(const std::function<bool()>& predicate, double realTimeout = 10.0);
  double now() const { return clock_.now(); }
  void setWallNow(double secondsSince1970) { clock_.setWallNow(secondsSince1970); }
  MockClock& clock() { return clock_; }

 private:
  MockClock clock_;
};

}  // namespace base::test
