/*
 * Runs tasks on one thread by due time and sleeps in between. That thread fills two queues,
 * immediate_ for tasks due now and the heap tasks_ for the rest; others fill incoming_ under a
 * mutex, and drainIncoming moves it over. runUntilIdle drains, runs what is due and tells the
 * end-of-turn observers until a pass finds nothing. run, runUntil and fastForwardBy repeat it,
 * getting to the next task by sleeping or by moving a mock clock.
 */
#include "Platform/base/RunLoop.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Queues.hpp"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace base {

namespace {

std::mutex gMainThreadMutex;
std::thread::id gMainThread;
bool gMainThreadSet = false;

}  // namespace

void setMainThread(std::thread::id id) {
  std::lock_guard lock(gMainThreadMutex);
  gMainThread = id;
  gMainThreadSet = true;
}

bool isMainThread() {
  std::lock_guard lock(gMainThreadMutex);
  return !gMainThreadSet || gMainThread == std::this_thread::get_id();
}

#ifndef NDEBUG
void assertMainThreadImpl() {
  if (!isMainThread()) {
    std::fprintf(stderr, "velotrix: main-thread-only call made on another thread\n");
    std::abort();
  }
}
#endif

RunLoop& RunLoop::main() {
  static RunLoop* loop = [] {
    {
      std::lock_guard lock(gMainThreadMutex);
      if (!gMainThreadSet) {
        gMainThread = std::this_thread::get_id();
        gMainThreadSet = true;
      }
    }
    return new RunLoop;  // leaked on purpose: lives as long as the process
  }();
  return *loop;
}

// immediate_ must stay sorted by due time, since runOneDue looks only at its front. A task that
// can be cancelled, is not due yet or would break that order goes to the heap: with 12.0 at the
// back and a clock set back to 10.0, a new post lands in tasks_.
void RunLoop::enqueue(double due, std::function<void()> task, std::shared_ptr<bool> cancelled) {
  if (!cancelled && (immediate_.empty() || immediate_.back().due <= due) && due <= Clock::current().now()) {
    immediate_.push_back(Task{due, seq_++, std::move(task), nullptr});
    return;
  }
  tasks_.push(Task{due, seq_++, std::move(task), std::move(cancelled)});
}

void RunLoop::post(std::function<void()> task) {
  assertMainThread();
  enqueue(Clock::current().now(), std::move(task), nullptr);
}

CancelHandle RunLoop::postDelayed(double seconds, std::function<void()> task) {
  assertMainThread();
  auto cancelled = std::make_shared<bool>(false);
  enqueue(Clock::current().now() + std::max(0.0, seconds), std::move(task), cancelled);
  return CancelHandle(cancelled);
}

void RunLoop::postFromAnyThread(std::function<void()> task) {
  {
    std::lock_guard lock(incomingMutex_);
    incoming_.push_back(std::move(task));
    hasIncoming_.store(true, std::memory_order_release);
  }
  incomingCv_.notify_all();
}

void RunLoop::drainIncoming() {
  // Spares the mutex when nothing came in. A post missed here is not lost: run and runUntil look
  // at incoming_ itself under the mutex before they sleep.
  if (!hasIncoming_.load(std::memory_order_acquire)) { return; }
  std::vector<std::function<void()>> incoming;
  {
    std::lock_guard lock(incomingMutex_);
    incoming.swap(incoming_);
    hasIncoming_.store(false, std::memory_order_relaxed);
  }
  double now = Clock::current().now();
  for (auto& t : incoming) { enqueue(now, std::move(t), nullptr); }
}

// Takes the earlier of the two queue fronts, as Later orders them. Cancelled tasks are dropped
// without ending the search, so false means nothing due is left.
bool RunLoop::runOneDue(double now) {
  for (;;) {
    bool heapFirst =
        !tasks_.empty() && tasks_.top().due <= now && (immediate_.empty() || Later()(immediate_.front(), tasks_.top()));
    Task task;
    if (heapFirst) {
      task = std::move(const_cast<Task&>(tasks_.top()));
      tasks_.pop();
    } else if (!immediate_.empty() && immediate_.front().due <= now) {
      task = std::move(immediate_.front());
      immediate_.pop_front();
    } else {
      return false;
    }
    if (task.cancelled && *task.cancelled) { continue; }
    if (task.cancelled) { *task.cancelled = true; }  // a cancel after the run is a no-op
    task.run();
    return true;
  }
}

void RunLoop::endOfTurn() {
  // Observers may post or add observers; added ones are heard next turn.
  endOfTurn_.notify();
}

Subscription RunLoop::addEndOfTurnObserver(std::function<void()> observer) {
  assertMainThread();
  return endOfTurn_.add(std::move(observer));
}

size_t RunLoop::runUntilIdle() {
  assertMainThread();
  // Under mock time, queue work counts as instant: idle means the queues are drained too,
  // and what they posted back has run.
  const bool mockTime = dynamic_cast<MockClock*>(&Clock::current()) != nullptr;
  size_t ran = 0;
  for (;;) {
    if (mockTime) { waitForQueuesIdleForTesting(); }
    drainIncoming();
    // Fixed for the whole pass. With now at 5.0, a task posted at 5.001 waits until the
    // end-of-turn observers were told; under a mock clock still at 5.0 it runs in this pass.
    double now = Clock::current().now();
    bool any = false;
    while (runOneDue(now)) {
      ++ran;
      any = true;
      drainIncoming();
    }
    endOfTurn();
    // Checked before the last drain: a queue posts its reply before it counts as idle.
    bool queuesQuiet = !mockTime || queuesIdle();
    drainIncoming();
    // Drained tasks are due at once, so nextDueTime keeps the loop going for them. Two due tasks,
    // with nothing more posted, give ran = 2 and two calls of endOfTurn.
    if (!any && queuesQuiet && nextDueTime() > Clock::current().now()) { break; }
  }
  return ran;
}

void RunLoop::fastForwardBy(double seconds) {
  assertMainThread();
  auto* mock = dynamic_cast<MockClock*>(&Clock::current());
  assert(mock && "fastForwardBy needs a mock clock");
  if (!mock) { return; }
  double end = mock->now() + seconds;
  runUntilIdle();
  // Stopping at each due time lets a task see its own time, and what it posts within the span runs
  // too. From 10.0 by 5.0 with tasks at 12.0 and 16.0, the clock goes to 12.0, then 15.0; the
  // second task stays queued.
  for (;;) {
    drainIncoming();
    double next = nextDueTime();
    if (next > end) { break; }
    mock->advanceTo(next);
    runUntilIdle();
  }
  mock->advanceTo(end);
  runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double realTimeout) {
  assertMainThread();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(realTimeout));
  for (;;) {
    runUntilIdle();
    if (predicate()) { return true; }
    std::unique_lock lock(incomingMutex_);
    if (incoming_.empty()) {
      // Under real time a delayed task may fall due before any cross-thread post.
      auto wake = deadline;
      double next = nextDueTime();
      if (next != std::numeric_limits<double>::infinity() && !dynamic_cast<MockClock*>(&Clock::current())) {
        auto due = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(std::max(0.0, next - Clock::current().now())));
        wake = std::min(wake, due);
      }
      if (incomingCv_.wait_until(lock, wake) == std::cv_status::timeout &&
          std::chrono::steady_clock::now() >= deadline) {
        lock.unlock();
        runUntilIdle();
        return predicate();
      }
    }
  }
}

void RunLoop::run() {
  assertMainThread();
  quit_ = false;
  while (!quit_) {
    runUntilIdle();
    if (quit_) { break; }
    // Held from the check to the wait, so no post can slip in between unheard. A spurious wake
    // only costs another round.
    std::unique_lock lock(incomingMutex_);
    if (!incoming_.empty()) { continue; }
    double next = nextDueTime();
    if (next == std::numeric_limits<double>::infinity()) {
      incomingCv_.wait(lock);
    } else {
      double wait = std::max(0.0, next - Clock::current().now());
      incomingCv_.wait_for(lock, std::chrono::duration<double>(wait));
    }
  }
}

// run looks at quit_ only between calls of runUntilIdle, so tasks already due still run. The flag
// is set before the wake, or the loop could sleep again.
void RunLoop::quit() {
  quit_ = true;
  postFromAnyThread([] {});  // wake the loop if it sleeps
}

size_t RunLoop::pendingCount() const {
  std::lock_guard lock(incomingMutex_);
  return immediate_.size() + tasks_.size() + incoming_.size();
}

// Infinity when both queues are empty; incoming_ is not counted. A cancelled task still queued
// counts, so a sleeper may wake and run nothing.
double RunLoop::nextDueTime() const {
  double next = std::numeric_limits<double>::infinity();
  if (!immediate_.empty()) { next = immediate_.front().due; }
  if (!tasks_.empty()) { next = std::min(next, tasks_.top().due); }
  return next;
}

void RunLoop::clearForTesting() {
  // Destroying tasks may run destructors that post again: loop until quiet.
  for (int round = 0; round < 8; ++round) {
    // The locals die at the end of the round with the mutex free, so a destructor's post lands in
    // the emptied members for the next round.
    decltype(tasks_) tasks;
    tasks.swap(tasks_);
    decltype(immediate_) immediate;
    immediate.swap(immediate_);
    std::vector<std::function<void()>> incoming;
    {
      std::lock_guard lock(incomingMutex_);
      incoming.swap(incoming_);
      hasIncoming_.store(false);
    }
    if (tasks.empty() && immediate.empty() && incoming.empty()) { break; }
  }
  quit_ = false;
}

}  // namespace base
