#include "Platform/base/Timer.hpp"

#include "Platform/base/Clock.hpp"

namespace base {

std::shared_ptr<Timer> Timer::create(double seconds, bool repeats, std::function<void()> task) {
  auto timer = std::shared_ptr<Timer>(new Timer(seconds, repeats, std::move(task)));
  timer->schedule(Clock::current().now() + timer->seconds_);
  return timer;
}

Timer::Timer(double seconds, bool repeats, std::function<void()> task)
    : seconds_(seconds > 0 ? seconds : 0.0001), repeats_(repeats), task_(std::move(task)) {}

void Timer::schedule(double due) {
  // The posted tick holds the timer (and so its task's captures) until it is invalidated.
  double delay = due - Clock::current().now();
  nextTick_ = RunLoop::main().postDelayed(delay, [self = shared_from_this(), due] {
    if (!self->task_) { return; }
    if (self->repeats_) { self->schedule(due + self->seconds_); }
    auto task = self->task_;  // the task may invalidate the timer
    if (!self->repeats_) { self->task_ = nullptr; }
    task();
  });
}

void Timer::fire() {
  assertMainThread();
  if (!task_) { return; }
  auto task = task_;
  if (!repeats_) { invalidate(); }
  task();
}

void Timer::invalidate() {
  nextTick_.cancel();
  task_ = nullptr;
}

}  // namespace base
