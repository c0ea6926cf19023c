/*
 * Keeps one process-wide pointer to the clock in use, and falls back to a real clock built on
 * first need while that pointer is null.
 */
#include "Platform/base/Clock.hpp"

#include <atomic>
#include <chrono>

namespace base {

namespace {
std::atomic<Clock*> gCurrent{nullptr};
}  // namespace

Clock& Clock::current() {
  if (Clock* c = gCurrent.load(std::memory_order_acquire)) { return *c; }
  static RealClock* real = new RealClock;  // leaked on purpose: used until exit
  return *real;
}

// Only the pointer is stored, so the caller must keep the clock alive while it is installed.
void Clock::setCurrent(Clock* clock) {
  gCurrent.store(clock, std::memory_order_release);
}

double RealClock::now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::wallNow() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

MockClock::MockClock(double wallStart) : wallStart_(wallStart) {}

}  // namespace base
