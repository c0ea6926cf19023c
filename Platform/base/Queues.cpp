#include "Platform/base/Queues.hpp"

namespace base {

std::shared_ptr<SerialQueue> SerialQueue::create(std::string name) {
  return std::shared_ptr<SerialQueue>(new SerialQueue(std::move(name)));
}

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)), state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_] { loop(state); });
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop = true;
    state_->tasks.clear();
  }
  state_->cv.notify_all();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // the last owner let go inside one of our tasks; the thread ends after it
  } else {
    thread_.join();
  }
}

void SerialQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stop) { return; }
    state_->tasks.push_back(std::move(task));
  }
  state_->cv.notify_one();
}

void SerialQueue::loop(const std::shared_ptr<State>& state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->mutex);
      state->cv.wait(lock, [&] { return state->stop || !state->tasks.empty(); });
      if (state->stop) { return; }
      task = std::move(state->tasks.front());
      state->tasks.pop_front();
    }
    task();
  }
}

void dispatchGlobal(std::function<void()> task) {
  static auto* queue = new std::shared_ptr<SerialQueue>(SerialQueue::create("global"));  // never destroyed
  (*queue)->async(std::move(task));
}

}  // namespace base
