#pragma once

#include "Platform/base/Timer.hpp"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
}  // namespace ui

/// The wait after an SMS code was sent: the code button is disabled and counts down
/// "59(S)" … "1(S)" once a second, then is enabled again with the screen's own idle
/// title. One per code button; main thread only.
///
/// While it runs, its timer holds the screen given to start(), so a screen left during
/// a countdown lives until the countdown ends (the code it asked for is still on its
/// way to the phone).
class CodeCountdown {
 public:
  static constexpr int kSeconds = 60;

  // The title shows on the button itself, or on `label` when one is given (a button
  // whose text is a label laid inside it). `endTitle` is the idle title shown when the
  // countdown ends ("免费获取", "重新获取"); the screen sets the first one itself.
  static std::unique_ptr<CodeCountdown> create(std::shared_ptr<ui::Button> button, std::string endTitle,
                                               std::shared_ptr<ui::Label> label = nullptr);
  ~CodeCountdown();

  // After a successful code reply: disables the button and ticks at once, then every
  // second. A countdown already running is dropped first and starts again from 60, so
  // one timer runs at most. `screen` stays alive until the countdown ends.
  void start(std::shared_ptr<const void> screen);
  // One tick: below 2 the countdown ends (60 again, the timer stopped, the button
  // enabled with the idle title); otherwise one second less, shown as "%d(S)".
  void updateNums();

  bool isRunning() const { return timerNum_ && timerNum_->isValid(); }
  // Seconds left; 60 while idle.
  int timeCount() const { return timeCount_; }

 private:
  CodeCountdown(std::shared_ptr<ui::Button> button, std::string endTitle, std::shared_ptr<ui::Label> label);
  void showTitle(const std::string& title);

  std::shared_ptr<ui::Button> button_;
  std::shared_ptr<ui::Label> label_;
  std::string endTitle_;
  std::shared_ptr<base::Timer> timerNum_;
  int timeCount_ = kSeconds;
};
