#pragma once

#include "Platform/base/RunLoop.hpp"

#include <functional>
#include <memory>

namespace base {

/// A one-shot or repeating task on the main run loop, stopped by invalidate(). While
/// scheduled the run loop holds the timer, and so whatever its task holds.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  static std::shared_ptr<Timer> create(double seconds, bool repeats, std::function<void()> task);
  // Runs one tick inside the call; a one-shot timer is invalidated by it.
  void fire();
  void invalidate();  // safe from inside the task; drops the task and what it holds
  bool isValid() const { return static_cast<bool>(task_); }
  double interval() const { return seconds_; }

 private:
  Timer(double seconds, bool repeats, std::function<void()> task);
  void schedule(double due);
  double seconds_;
  bool repeats_;
  std::function<void()> task_;
  CancelHandle nextTick_;
};

}  // namespace base
