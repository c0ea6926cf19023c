#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace base {

/// Tasks run one after another on a worker thread of their own, in order.
/// Destruction waits for the running task and drops the ones not started.
class SerialQueue {
 public:
  static std::shared_ptr<SerialQueue> create(std::string name);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;
  void async(std::function<void()> task);
  const std::string& name() const { return name_; }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> tasks;
    bool stop = false;
  };
  explicit SerialQueue(std::string name);
  static void loop(const std::shared_ptr<State>& state);
  std::string name_;
  std::shared_ptr<State> state_;  // shared with the thread, which may outlive us when detached
  std::thread thread_;
};

// The shared background queue for work that needs no order of its own.
void dispatchGlobal(std::function<void()> task);

}  // namespace base
