#include "Account/CodeCountdown.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"

#include <fmt/format.h>

#include <utility>

std::unique_ptr<CodeCountdown> CodeCountdown::create(std::shared_ptr<ui::Button> button, std::string endTitle,
                                                     std::shared_ptr<ui::Label> label) {
  return std::unique_ptr<CodeCountdown>(new CodeCountdown(std::move(button), std::move(endTitle), std::move(label)));
}

CodeCountdown::CodeCountdown(std::shared_ptr<ui::Button> button, std::string endTitle, std::shared_ptr<ui::Label> label)
    : button_(std::move(button)), label_(std::move(label)), endTitle_(std::move(endTitle)) {}

CodeCountdown::~CodeCountdown() {
  if (timerNum_) { timerNum_->invalidate(); }
}

void CodeCountdown::start(std::shared_ptr<const void> screen) {
  base::assertMainThread();
  if (timerNum_) {
    timerNum_->invalidate();
    timeCount_ = kSeconds;
  }
  if (button_) { button_->setEnabled(false); }
  // The timer's task holds the screen, and the screen holds this countdown: the
  // screen's destructor cannot run while the timer is scheduled, so `this` stays valid
  // for every tick; invalidating the timer at the end lets both go.
  timerNum_ = base::Timer::create(1.0, /*repeats=*/true, [this, screen = std::move(screen)] { updateNums(); });
  timerNum_->fire();
}

void CodeCountdown::updateNums() {
  if (timeCount_ < 2) {
    timeCount_ = kSeconds;
    if (timerNum_) { timerNum_->invalidate(); }
    if (button_) { button_->setEnabled(true); }
    showTitle(endTitle_);
    return;
  }
  --timeCount_;
  showTitle(fmt::format("{}(S)", timeCount_));
}

void CodeCountdown::showTitle(const std::string& title) {
  if (label_) {
    label_->setText(title);
  } else if (button_) {
    button_->setTitle(title);
  }
}
