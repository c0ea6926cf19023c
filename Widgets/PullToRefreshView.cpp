/*
 * Builds the pull-down header and connects it to the pull rules of the base class. The create
 * function lays out the background, two text lines, arrow and spinner, then starts watching the
 * scroll view and enters idle. Offset changes go to followPullDown, insets to applyTopInset and
 * the end of a load to endLoading, while the two delegate hooks carry the base's questions out to
 * the list.
 */
#include "Widgets/PullToRefreshView.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <algorithm>

namespace {

const ui::Color kRefreshTextColor = ui::Color::fromRGB(87, 108, 137);

std::shared_ptr<ui::Label> makeRefreshLine(const ui::Rect& frame, const ui::Font& font) {
  auto label = ui::Label::create(frame);
  label->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth);
  label->setFont(font);
  label->setTextColor(kRefreshTextColor);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::center);
  return label;
}

}  // namespace

std::shared_ptr<PullToRefreshView> PullToRefreshView::create(const std::shared_ptr<ui::ScrollView>& scrollView) {
  // Without a scroll view the header is still built, with zero size, and watches nothing.
  const ui::Rect bounds = scrollView ? scrollView->bounds() : ui::Rect();
  const double w = bounds.width();
  const double h = bounds.height();
  auto view = std::shared_ptr<PullToRefreshView>(new PullToRefreshView(ui::Rect(0, -h, w, h)));
  view->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth);

  view->background_ = ui::ImageView::create(bounds);
  view->background_->setImage(ui::Image::named("bg_refresh_dark@2x.png"));
  view->addSubview(view->background_);

  view->lastUpdatedLabel_ = makeRefreshLine(ui::Rect(0, h - 30, w, 20), ui::Font::system(12));
  view->addSubview(view->lastUpdatedLabel_);
  view->statusLabel_ = makeRefreshLine(ui::Rect(0, h - 48, w, 20), ui::Font::boldSystem(13));
  view->addSubview(view->statusLabel_);

  view->arrowImage_ = ui::ImageView::create(ui::Rect(10, h - 48, 32, 32));
  view->arrowImage_->setContentMode(ui::ContentMode::scaleAspectFit);
  view->arrowImage_->setImage(ui::Image::named("refresh_arrow_light@2x.png"));
  view->addSubview(view->arrowImage_);

  view->activityView_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::gray);
  view->activityView_->setFrame(ui::Rect(10, h - 38, 20, 20));
  view->addSubview(view->activityView_);

  view->watch(scrollView);
  // Last, because setState writes to the labels, arrow and spinner made above. No delegate is set
  // yet, so the first date shown is the current time.
  view->setState(kIdle);
  return view;
}

void PullToRefreshView::setShowColor(const ui::Color& color) {
  statusLabel_->setTextColor(color);
  lastUpdatedLabel_->setTextColor(color);
}

void PullToRefreshView::applyInset(int state) {
  applyTopInset(state);
}

void PullToRefreshView::scrollViewOffsetDidChange(ui::ScrollView& scrollView) {
  followPullDown(scrollView);
}

void PullToRefreshView::finishedLoading() {
  endLoading();
}

// Gives nullopt both without a delegate and with one that has no date, and the base then shows the
// current time.
std::optional<double> PullToRefreshView::delegateLastUpdated() {
  auto d = delegate();
  if (!d || !d->answersPullToRefreshViewLastUpdated()) { return std::nullopt; }
  return d->pullToRefreshViewLastUpdated(*this);
}

// Without a living delegate nobody is asked, and the header stays in loading until finishedLoading
// is called.
void PullToRefreshView::askDelegateToLoad() {
  if (auto d = delegate()) { d->pullToRefreshViewShouldRefresh(*this); }
}
