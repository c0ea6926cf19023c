#pragma once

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
/// holds. Main thread only.
class AppHost {
 public:
  static constexpr double kSettleSeconds = 1.5;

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
  bool quit_ = false;
  int status_ = 0;
};
