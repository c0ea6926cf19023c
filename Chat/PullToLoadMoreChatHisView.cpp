/*
 * Builds a header that sits directly above a scroll view's content and connects it to the pull
 * handling of its base class. The factory lays the status line, arrow and spinner along the
 * header's bottom edge, then watches the scroll view and enters the idle state. After that, the
 * overrides pass offset changes, insets and the end of loading to shared routines, and turn
 * requests for a load or a date into delegate calls. The delegate is held weakly, so those calls
 * lapse once it is gone.
 */
#include "Chat/PullToLoadMoreChatHisView.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <algorithm>

namespace {

const ui::Color kChatHisTextColor = ui::Color::fromRGB(87, 108, 137);

std::shared_ptr<ui::Label> makeChatHisLine(const ui::Rect& frame, const ui::Font& font) {
  auto label = ui::Label::create(frame);
  label->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth);
  label->setFont(font);
  label->setTextColor(kChatHisTextColor);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::center);
  label->setShadowColor(ui::Color::fromWhite(0.9, 1));
  label->setShadowOffset(ui::Size{0, 1});
  return label;
}

}  // namespace

std::shared_ptr<PullToLoadMoreChatHisView> PullToLoadMoreChatHisView::create(
    const std::shared_ptr<ui::ScrollView>& scrollView) {
  const ui::Rect bounds = scrollView ? scrollView->bounds() : ui::Rect();
  const double w = bounds.width();
  const double h = bounds.height();
  // The negative y puts the header just out of sight: bounds of 320 × 480 give the frame (0, −480,
  // 320, 480), and the status line at y 442 starts 38 points above the content.
  auto view = std::shared_ptr<PullToLoadMoreChatHisView>(new PullToLoadMoreChatHisView(ui::Rect(0, -h, w, h)));
  view->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth);

  // Made for the delegate's date but never placed: the header shows no update time.
  view->lastUpdatedLabel_ = makeChatHisLine(ui::Rect(0, h - 30, w, 20), ui::Font::system(12));
  view->statusLabel_ = makeChatHisLine(ui::Rect(0, h - 38, w, 20), ui::Font::boldSystem(13));
  view->addSubview(view->statusLabel_);

  view->arrowImage_ = ui::ImageView::create(ui::Rect(10, h - 60, 24, 52));
  view->arrowImage_->setContentMode(ui::ContentMode::scaleAspectFit);
  view->arrowImage_->setImage(ui::Image::named("arrow"));
  view->addSubview(view->arrowImage_);

  view->activityView_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::gray);
  view->activityView_->setFrame(ui::Rect(10, h - 38, 20, 20));
  view->addSubview(view->activityView_);

  view->watch(scrollView);
  // Comes last, when the label, arrow and spinner that make up the header exist.
  view->setState(kIdle);
  return view;
}

void PullToLoadMoreChatHisView::applyInset(int state) {
  applyTopInset(state);
}

void PullToLoadMoreChatHisView::scrollViewOffsetDidChange(ui::ScrollView& scrollView) {
  followPullDown(scrollView);
}

void PullToLoadMoreChatHisView::finishedLoading() {
  endLoading();
}

void PullToLoadMoreChatHisView::refreshLastUpdatedDate() {
  (void)delegateLastUpdated();  // asked as before, but the header shows no date
  lastUpdatedLabel_->setText("");
}

std::optional<double> PullToLoadMoreChatHisView::delegateLastUpdated() {
  auto d = delegate();
  // The delegate's default date is 0, which would pass for a real one, so it has to say first that
  // it answers.
  if (!d || !d->answersPullToRefreshViewLastUpdated()) { return std::nullopt; }
  return d->pullToRefreshViewLastUpdated(*this);
}

void PullToLoadMoreChatHisView::askDelegateToLoad() {
  // The local shared_ptr keeps the delegate alive for the length of the call.
  if (auto d = delegate()) { d->pullToRefreshViewShouldRefresh(*this); }
}
