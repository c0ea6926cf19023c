#pragma once

#include "Platform/base/ObserverList.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace base {

/// Cancels a posted task; copyable; cancel() after the task ran is a no-op and
/// dropping the handle does not cancel.
class CancelHandle {
 public:
  CancelHandle() = default;
  explicit CancelHandle(std::shared_ptr<bool> cancelled) : cancelled_(std::move(cancelled)) {}
  void cancel() {
    if (cancelled_) { *cancelled_ = true; }
  }
  bool isCancelled() const { return cancelled_ && *cancelled_; }

 private:
  std::shared_ptr<bool> cancelled_;
};

/// The main thread's task queue, ordered by due time (equal times first-in first-out).
/// Everything but postFromAnyThread is main-thread only.
class RunLoop {
 public:
  static RunLoop& main();

  void post(std::function<void()> task);
  CancelHandle postDelayed(double seconds, std::function<void()> task);
  // Safe from any thread; the task runs on the main thread at the next turn.
  void postFromAnyThread(std::function<void()> task);

  // Runs until quit(), sleeping until the next task falls due (real time).
  void run();
  void quit();
  // Runs what is due now, including what those tasks post for now; returns the count.
  // Under a mock clock it also waits (real time) for every base::SerialQueue to drain,
  // and runs what they post back, until the queues and the loop are both idle.
  size_t runUntilIdle();
  // Runs due tasks and waits (real time) for cross-thread posts until the predicate
  // holds or realTimeout seconds have passed; mock time does not move.
  bool runUntil(const std::function<bool()>& predicate, double realTimeout);
  // Moves the (mock) clock forward, running every task that falls due on the way, in order;
  // at each step it is idle as runUntilIdle is, so a worker's reply runs at the mock time
  // its work was asked for.
  void fastForwardBy(double seconds);

  // Hooks run at the end of each turn (layout and display passes of the UI), in the
  // order added; each stays while its subscription lives (the rule of ObserverList.hpp).
  [[nodiscard]] Subscription addEndOfTurnObserver(std::function<void()> observer);

  size_t pendingCount() const;
  double nextDueTime() const;  // infinity when nothing is pending
  void clearForTesting();      // drops every pending task (end-of-turn observers stay)

 private:
  RunLoop() = default;
  struct Task {
    double due = 0;
    std::uint64_t seq = 0;
    std::function<void()> run;
    std::shared_ptr<bool> cancelled;
  };
  struct Later {
    bool operator()(const Task& a, const Task& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
  };
  void enqueue(double due, std::function<void()> task, std::shared_ptr<bool> cancelled);
  void drainIncoming();
  bool runOneDue(double now);
  void endOfTurn();

  // Tasks due at posting time go to a FIFO (cheap); the rest to a heap. The next task
  // is whichever front is earlier by (due, sequence).
  std::deque<Task> immediate_;
  std::priority_queue<Task, std::vector<Task>, Later> tasks_;
  std::uint64_t seq_ = 0;
  bool quit_ = false;
  CallbackList<> endOfTurn_;

  mutable std::mutex incomingMutex_;
  std::condition_variable incomingCv_;
  std::vector<std::function<void()>> incoming_;
  std::atomic<bool> hasIncoming_{false};
};

// Main-thread bookkeeping: the main thread is the one that first asked for the run
// loop (or the thread of the test's TaskEnvironment).
void setMainThread(std::thread::id id);
bool isMainThread();
#ifndef NDEBUG
void assertMainThreadImpl();
inline void assertMainThread() {
  assertMainThreadImpl();
}
#else
inline void assertMainThread() {}
#endif

}  // namespace base
