#pragma once

#include <functional>
#include <memory>
#include <string>

namespace base {

/// Tasks run one after another on a worker thread of their own, in order.
///
/// Lifetime: the worker thread is detached and shares the queue's state, so destroying
/// the queue never waits (no join on the main thread, no stalled screen): the thread
/// runs the tasks already queued, then ends on its own. Tasks are destroyed on the
/// worker after they ran; they hold copies of their inputs, never app objects.
///
/// Tests: every queue counts its queued and running tasks in one process-wide tally,
/// which base::test::TaskEnvironment waits on (real time, no sleeps) before it calls
/// the main loop idle, and which it fences at its end (see the test hooks below).
class SerialQueue {
 public:
  static std::shared_ptr<SerialQueue> create(std::string name);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Safe from any thread, from inside one of this queue's tasks too.
  void async(std::function<void()> task);
  const std::string& name() const;

  struct State;

 private:
  explicit SerialQueue(std::string name);
  std::shared_ptr<State> state_;  // shared with the detached thread, which may outlive us
};

// The shared background queue for work that needs no queue of its own. Serial: two
// tasks never overlap. Lives as long as the process.
SerialQueue& globalQueue();
void dispatchGlobal(std::function<void()> task);

// Waits up to `seconds` (real time) until no queue has a task queued or running; whether
// that came. Main thread, once nothing posts queue work any more (base::stopWorkersBeforeExit).
bool finishQueuesWithin(double seconds);

// Test hooks for base::test::TaskEnvironment; callable from the main thread only.
// Blocks until no queue has a task queued or running. A queue task that never ends is
// reported (with the queue's name) and aborts the test run rather than hang it.
void waitForQueuesIdleForTesting();
// Whether no queue has a task queued or running, right now (the automation's idle too).
bool queuesIdle();
// Drops every task not started yet in every queue (destroyed on the calling thread),
// then waits for the running ones; what those queue meanwhile is dropped too.
void fenceQueuesForTesting();

}  // namespace base
