#pragma once

namespace base {

/// Where time comes from: real time in the app, mock time in tests. Monotonic
/// seconds drive the run loop; wall seconds (since 1970) drive dates.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  virtual double wallNow() const = 0;

  // The clock in use: the real one unless a test installed a mock.
  static Clock& current();
  static void setCurrent(Clock* clock);  // nullptr restores the real clock
};

/// The system's clocks.
class RealClock : public Clock {
 public:
  double now() const override;
  double wallNow() const override;
};

/// A clock that only moves when told; wall time is an offset of the same clock.
class MockClock : public Clock {
 public:
  explicit MockClock(double wallStart);
  double now() const override { return now_; }
  double wallNow() const override { return wallStart_ + now_; }
  void advance(double seconds) { now_ += seconds; }
  void advanceTo(double t) {
    if (t > now_) { now_ = t; }
  }
  void setWallNow(double wall) { wallStart_ = wall - now_; }

 private:
  double now_ = 0;
  double wallStart_;
};

}  // namespace base
