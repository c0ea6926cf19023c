/*
 * Runs the state machine shared by the pull views. An offset change reaches the subclass through
 * the observer set in watch; followPullDown turns it into a state, and setState brings text,
 * spinner, arrow and inset in line with that state. Releasing an armed view goes through
 * startLoading, which asks the delegate, and endLoading later returns the view to idle. The
 * subclass must have created the labels, arrow and spinner before the first setState.
 */
#include "Widgets/PullViewBase.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

const std::string& PullViewBase::statusText(int state) const {
  switch (state) {
    case kArmed:
      return texts_.armed;
    case kLoading:
      return texts_.loading;
    default:
      return texts_.idle;
  }
}

PullViewBase::~PullViewBase() {
  stopWatching();
}

// The old observation goes first, so watching the same scroll view again does not register this
// view twice.
void PullViewBase::watch(const std::shared_ptr<ui::ScrollView>& scrollView) {
  stopWatching();
  scrollView_ = scrollView;
  if (!scrollView) { return; }
  // The scroll view holds this view as the observer weakly and skips the handler once
  // it is gone, keeping it alive while the handler runs; so `this` is safe here.
  scrollView->addContentOffsetObserver(self(), [this](ui::ScrollView& watched) { scrollViewOffsetDidChange(watched); });
}

void PullViewBase::stopWatching() {
  // Removal goes by plain address because the destructor also comes here, when no shared pointer
  // to this view can be obtained any more.
  if (auto old = scrollView_.lock()) { old->removeContentOffsetObserver(static_cast<const ui::View*>(this)); }
  scrollView_.reset();
}

void PullViewBase::setScrollView(const std::shared_ptr<ui::ScrollView>& scrollView) {
  watch(scrollView);
}

void PullViewBase::setState(int state) {
  base::assertMainThread();
  // Stored before the effects below: applyInset may move the content, and an offset handler run by
  // that must already see the new state.
  state_ = state;
  statusLabel_->setText(statusText(state));
  switch (state) {
    case kIdle:
      showActivity(false, /*animated=*/false);
      setImageFlipped(false);
      refreshLastUpdatedDate();
      break;
    case kArmed:
      showActivity(false, /*animated=*/false);
      setImageFlipped(true);
      break;
    case kLoading:
      showActivity(true, /*animated=*/true);
      setImageFlipped(false);
      break;
    default:
      break;
  }
  applyInset(state);
}

void PullViewBase::showActivity(bool shouldShow, bool animated) {
  if (shouldShow) {
    activityView_->startAnimating();
  } else {
    activityView_->stopAnimating();
  }
  const double alpha = shouldShow ? 0 : 1;
  if (animated) {
    // The block captures the local alpha by reference, so it has to run before this function
    // returns.
    ui::View::animateWithDuration(kArrowSeconds, [&] { arrowImage_->setAlpha(alpha); });
  } else {
    arrowImage_->setAlpha(alpha);
  }
}

void PullViewBase::setImageFlipped(bool flipped) {
  // The angle is kept separately because a rotation matrix cannot tell 2π from 0.
  arrowTurn_ = flipped ? 2 * M_PI : M_PI;
  ui::View::animateWithDuration(kArrowSeconds,
                                [&] { arrowImage_->setTransform(ui::AffineTransform::makeRotation(arrowTurn_)); });
}

void PullViewBase::refreshLastUpdatedDate() {
  // Only a missing date falls back to now; a delegate's 0 is formatted as a date.
  double date = delegateLastUpdated().value_or(base::Clock::current().wallNow());
  base::DateFormatter formatter;
  formatter.setDateStyle(base::DateFormatter::Style::Medium);
  formatter.setTimeStyle(base::DateFormatter::Style::Medium);
  lastUpdatedLabel_->setText(fmt::format("最后更新时间: {}", formatter.stringFromDate(date)));
}

void PullViewBase::startLoading() {
  auto keep = self();  // the delegate may take this view away
  // Loading is entered before the delegate is asked. A delegate that calls finishedLoading at once
  // then finds state 2; in the other order that call would be ignored and the view would stay
  // loading.
  ui::View::animateWithDuration(kStartSeconds, [&] { setState(kLoading); });
  askDelegateToLoad();
}

void PullViewBase::followPullDown(ui::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  if (scrollView.isDragging()) {
    // Each call makes one step at most. Dragging to y = −70 arms, moving back to −40 disarms, and
    // exactly −65 changes neither state. While loading, y = −40 gives an inset of 40 and y = −90
    // gives 60.
    if (state() == kArmed && y > -kArmDistance && y < 0) {
      setState(kIdle);
    } else if (state() == kLoading) {
      // Scrolling up while loading closes the gap; pulling down opens at most 60 points.
      scrollView.setContentInset(y >= 0 ? ui::EdgeInsets{} : ui::EdgeInsets{std::min(-y, kLoadingInset), 0, 0, 0});
    } else if (state() == kIdle && y < -kArmDistance) {
      setState(kArmed);
    }
  } else if (state() == kArmed) {
    // Reached on the first offset change after the finger lifts, not by the release itself. The
    // state is then loading, so further changes do not ask again.
    startLoading();
  }
  ui::Rect frame = this->frame();
  frame.origin.x = scrollView.contentOffset().x;
  setFrame(frame);
}

void PullViewBase::applyTopInset(int state) {
  auto scroll = scrollView();
  if (!scroll) { return; }
  const bool loading = state == kLoading;
  scroll->setContentInset(loading ? ui::EdgeInsets{kLoadingInset, 0, 0, 0} : ui::EdgeInsets{});
  // The inset held the list open below the header; once it goes and no finger holds the
  // list, the content closes over the header again.
  const ui::Point offset = scroll->contentOffset();
  // Within endLoading this runs inside the animation block, so the closing move belongs to the 0.3
  // s animation. During a drag the offset is left to the finger.
  if (!loading && !scroll->isDragging() && offset.y < 0) { scroll->setContentOffset({offset.x, 0}); }
}

void PullViewBase::endLoading() {
  base::assertMainThread();
  if (state() != kLoading) { return; }
  ui::View::animateWithDuration(kFinishSeconds, [&] { setState(kIdle); });
}
