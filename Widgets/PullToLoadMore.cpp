/*
 * Runs a footer that sits below a scroll view's content and loads more when pulled. While the user
 * drags, offset changes switch it between idle and armed; the first change after release while
 * armed starts the load, and finishedLoading returns it to idle and hides it. Measuring the pull
 * also moves the footer when the content height has changed, so the two happen in one call.
 */
#include "Widgets/PullToLoadMore.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <algorithm>

namespace {

const ui::Color kLoadMoreTextColor = ui::Color::fromRGB(87, 108, 137);

// The two text lines share this look and differ only in frame and font.
std::shared_ptr<ui::Label> makeLoadMoreLine(const ui::Rect& frame, const ui::Font& font) {
  auto label = ui::Label::create(frame);
  label->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth);
  label->setFont(font);
  label->setTextColor(kLoadMoreTextColor);
  label->setShadowColor(ui::Color::fromWhite(0.9, 1));
  label->setShadowOffset({0, 1});
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::center);
  return label;
}

}  // namespace

std::shared_ptr<PullToLoadMore> PullToLoadMore::create(const std::shared_ptr<ui::ScrollView>& scrollView) {
  double w = 0;
  double hs = 0;
  double y = 0;
  if (scrollView) {
    w = scrollView->bounds().width();
    hs = scrollView->bounds().height();
    y = std::max(scrollView->frame().height(), scrollView->contentSize().height);
  }
  // Taken before the screen fallbacks below, so it holds the scroll view's own height, or 0
  // without one. Later measurements compare the content height with it.
  const float firstHeight = static_cast<float>(y);
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  // Each size falls back to the screen's separately, so a missing or zero-sized scroll view still
  // gives a usable frame.
  if (w <= 0) { w = screen.width(); }
  if (hs <= 0) { hs = screen.height(); }
  if (y <= 0) { y = screen.height(); }

  auto view = std::shared_ptr<PullToLoadMore>(new PullToLoadMore(ui::Rect(0, y, w, hs)));
  view->lastScrollHeight_ = firstHeight;
  view->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth);

  view->statusLabel_ = makeLoadMoreLine(ui::Rect(0, 12, w, 20), ui::Font::boldSystem(13));
  view->addSubview(view->statusLabel_);
  view->lastUpdatedLabel_ = makeLoadMoreLine(ui::Rect(0, 30, w, 20), ui::Font::system(12));
  view->addSubview(view->lastUpdatedLabel_);

  // The arrow has no image: the footer shows its texts and, while loading, the spinner.
  view->arrowImage_ = ui::ImageView::create(ui::Rect(10, 0, 24, 52));
  view->arrowImage_->setContentMode(ui::ContentMode::scaleAspectFit);
  view->addSubview(view->arrowImage_);

  view->activityView_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::gray);
  view->activityView_->setFrame(ui::Rect(10, 22, 20, 20));
  view->addSubview(view->activityView_);

  view->watch(scrollView);
  view->setState(kIdle);
  return view;
}

double PullToLoadMore::scrollViewOffsetFromBottom(ui::ScrollView& scrollView) {
  const ui::Size bounds = scrollView.bounds().size;
  const double contentHeight = scrollView.contentSize().height;
  if (contentHeight != lastScrollHeight_) {
    // The footer goes below the taller of the two: content 300 high in bounds of 480 puts it at
    // 480, not in the middle of the visible area.
    lastScrollHeight_ = static_cast<float>(std::max(bounds.height, contentHeight));
    setFrame(ui::Rect(0, lastScrollHeight_, bounds.width, bounds.height));
  }
  // Positive once the content is pulled past its end. Content of 1000 in bounds of 480 gives 0 at
  // offset 520 and 70 at offset 590. Content shorter than the bounds gives the offset itself.
  return scrollView.contentOffset().y + std::min(bounds.height, contentHeight) - contentHeight;
}

void PullToLoadMore::scrollViewOffsetDidChange(ui::ScrollView& scrollView) {
  if (scrollView.isDragging()) {
    setHidden(false);
    const double d = scrollViewOffsetFromBottom(scrollView);
    // Arming needs more than kArmDistance and disarming less, so at exactly that distance the
    // state stays as it is.
    if (state() == kIdle && d > kArmDistance) {
      setState(kArmed);
    } else if (state() == kArmed && d > 0 && d < kArmDistance) {
      setState(kIdle);
    } else if (state() == kLoading) {
      // The bottom inset follows the offset itself, not the distance past the end.
      const double y = scrollView.contentOffset().y;
      scrollView.setContentInset(d <= 0 ? ui::EdgeInsets{} : ui::EdgeInsets{0, 0, std::min(y, kLoadingInset), 0});
    }
  } else if (state() == kArmed) {
    // Letting go is what starts the load: this is reached only when the offset changes with no
    // drag in progress.
    startLoading();
  }
  ui::Rect frame = this->frame();
  // Follows sideways scrolling so that the footer stays in place across the visible width.
  frame.origin.x = scrollView.contentOffset().x;
  setFrame(frame);
}

void PullToLoadMore::finishedLoading() {
  base::assertMainThread();
  // A repeated or late call does nothing, so it cannot hide a footer the user is pulling again.
  if (state() != kLoading) { return; }
  ui::View::animateWithDuration(kFinishSeconds, [&] {
    setState(kIdle);
    // Stays hidden until the next drag, which shows it again.
    setHidden(true);
  });
}

std::optional<double> PullToLoadMore::delegateLastUpdated() {
  auto d = delegate();
  // A missing delegate and one that offers no date both give an empty result.
  if (!d || !d->answersPullToLoadMoreViewLastUpdated()) { return std::nullopt; }
  return d->PullToLoadMoreViewLastUpdated(*this);
}

void PullToLoadMore::askDelegateToLoad() {
  if (auto d = delegate()) { d->PullToLoadMoreViewShouldRefresh(*this); }
}
