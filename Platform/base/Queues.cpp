#include "Platform/base/Queues.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

struct SerialQueue::State {
  explicit State(std::string n) : name(std::move(n)) {}
  const std::string name;
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::function<void()>> tasks;
  bool running = false;
  bool closed = false;  // the queue object is gone: the thread ends once the tasks are done
};

namespace {

// Every queue's state, and the count of tasks queued or running over all of them.
// Leaked on purpose: detached workers may still use it while the process exits.
// Lock order: a queue's mutex, then this one; never the other way round.
struct Tally {
  std::mutex mutex;
  std::condition_variable cv;
  size_t pending = 0;
  std::vector<std::weak_ptr<SerialQueue::State>> states;
};

Tally& tally() {
  static auto* t = new Tally;
  return *t;
}

void countQueued() {
  std::lock_guard lock(tally().mutex);
  ++tally().pending;
}

void countDone(size_t n) {
  if (n == 0) { return; }
  {
    std::lock_guard lock(tally().mutex);
    tally().pending -= n;
  }
  tally().cv.notify_all();
}

void runQueue(const std::shared_ptr<SerialQueue::State>& state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->mutex);
      state->cv.wait(lock, [&] { return state->closed || !state->tasks.empty(); });
      if (state->tasks.empty()) { return; }  // closed and done
      task = std::move(state->tasks.front());
      state->tasks.pop_front();
      state->running = true;
    }
    task();
    task = nullptr;  // its captures go before the task counts as done
    {
      std::lock_guard lock(state->mutex);
      state->running = false;
    }
    countDone(1);
  }
}

std::vector<std::shared_ptr<SerialQueue::State>> liveStates() {
  std::lock_guard lock(tally().mutex);
  std::vector<std::shared_ptr<SerialQueue::State>> live;
  std::erase_if(tally().states, [&](const auto& weak) {
    auto state = weak.lock();
    if (!state) { return true; }
    live.push_back(std::move(state));
    return false;
  });
  return live;
}

// Drops every queue's tasks not started yet.
void dropQueued() {
  for (const auto& state : liveStates()) {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(state->mutex);
      dropped.swap(state->tasks);
    }
    size_t n = dropped.size();
    dropped.clear();  // destructors may post to main or queue more: done before the count drops
    countDone(n);
  }
}

[[noreturn]] void reportStuckQueues() {
  std::fprintf(stderr, "velotrix: queue work did not finish within the test's patience:");
  for (const auto& state : liveStates()) {
    std::lock_guard lock(state->mutex);
    if (state->running || !state->tasks.empty()) {
      std::fprintf(stderr, " %s (%zu queued%s)", state->name.c_str(), state->tasks.size(),
                   state->running ? ", one running" : "");
    }
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

constexpr auto kPatience = std::chrono::seconds(60);

}  // namespace

std::shared_ptr<SerialQueue> SerialQueue::create(std::string name) {
  return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(name)));
}

SerialQueue::SerialQueue(std::string name) : state_(std::make_shared<State>(std::move(name))) {
  {
    std::lock_guard lock(tally().mutex);
    tally().states.push_back(state_);
  }
  std::thread([state = state_] { runQueue(state); }).detach();
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->cv.notify_all();
}

void SerialQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    countQueued();
    state_->tasks.push_back(std::move(task));
  }
  state_->cv.notify_one();
}

const std::string& SerialQueue::name() const {
  return state_->name;
}

SerialQueue& globalQueue() {
  static auto* queue = new std::shared_ptr<SerialQueue>(SerialQueue::create("global"));  // never destroyed
  return **queue;
}

void dispatchGlobal(std::function<void()> task) {
  globalQueue().async(std::move(task));
}

void waitForQueuesIdleForTesting() {
  std::unique_lock lock(tally().mutex);
  if (!tally().cv.wait_for(lock, kPatience, [] { return tally().pending == 0; })) {
    lock.unlock();
    reportStuckQueues();
  }
}

bool finishQueuesWithin(double seconds) {
  std::unique_lock lock(tally().mutex);
  return tally().cv.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)),
                             [] { return tally().pending == 0; });
}

bool queuesIdle() {
  std::lock_guard lock(tally().mutex);
  return tally().pending == 0;
}

void fenceQueuesForTesting() {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    dropQueued();
    std::unique_lock lock(tally().mutex);
    if (tally().pending == 0) { return; }
    // A running task finishing (or queueing more) changes the count: look again.
    size_t before = tally().pending;
    if (!tally().cv.wait_until(lock, deadline, [&] { return tally().pending != before; })) {
      lock.unlock();
      reportStuckQueues();
    }
  }
}

}  // namespace base
