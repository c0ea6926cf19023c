#pragma once

#include "Platform/base/ObserverList.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace base {
class MockClock;
}  // namespace base

/// Runs the app's main loop for a program that hosts it: a window, the automation
/// channel, or nothing. It knows when the app is idle: nothing on the main run loop due
/// now (under real time: nor within kSettleSeconds, so the short delays of launch,
/// transitions, toasts and a screen's one-second follow-up request count as work) and every busy source (transfers)
/// quiet. Pumps (the window's events) run between slices of the loop; waiters are answered as soon as their condition
/// holds: under real time they are also looked at between turns of the loop (at most every kLookSeconds), so a state
/// that lasts a moment (a toast's second) is seen however long the loop stays busy. Main thread only.
class AppHost {
 public:
  static constexpr double kSettleSeconds = 1.5;
  // Looking costs a search of the view tree: a busy loop turns far more often than this.
  static constexpr double kLookSeconds = 0.05;

  // With `mockTime` the clock stands still until advance().
  explicit AppHost(bool mockTime);
  ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  bool isMockTime() const { return mock_ != nullptr; }
  void addBusySource(std::function<bool()> busy) { busy_.push_back(std::move(busy)); }
  // Called every slice (at least every `sliceSeconds` of real time).
  void addPump(std::function<void()> pump, double sliceSeconds);
  bool isIdle() const;

  // Calls `done(true)` once `condition` holds (checked whenever the loop has run what is
  // due), or `done(false)` after `timeoutSeconds` of real time.
  void waitFor(std::function<bool()> condition, double timeoutSeconds, std::function<void(bool)> done);
  // The same, but `done(false)` comes once the app has been idle `idleSeconds` in all
  // without the condition holding: time it spends working (a transfer in flight, a task
  // due) does not count, as a busy machine only makes that longer. `hangSeconds` of real
  // time end the wait whatever the app is doing.
  void waitWhileWorking(std::function<bool()> condition, double idleSeconds, double hangSeconds,
                        std::function<void(bool)> done);
  // Moves mock time on, running what falls due (a no-op under real time).
  void advance(double seconds);
  // Real time passes while the loop runs (a long press under real time).
  void hold(double seconds);

  // Runs until quit(); answers the status given to quit().
  int run();
  void quit(int status);

 private:
  struct Waiter;
  bool checkWaiters();

  std::unique_ptr<base::MockClock> mock_;
  std::vector<std::function<bool()>> busy_;
  std::vector<std::function<void()>> pumps_;
  double slice_ = 0.25;
  std::vector<std::shared_ptr<Waiter>> waiters_;
  base::Subscription turnEnds_;  // real time: waiters looked at between turns
  double lastLook_ = 0;          // steady seconds
  bool quit_ = false;
  int status_ = 0;
};
