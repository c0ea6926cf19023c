#include "Widgets/ElasticRefreshView.hpp"

#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <algorithm>
#include <numbers>

namespace {

constexpr double kElasticInsetSeconds = 0.3;

}  // namespace

std::shared_ptr<ElasticRefreshView> ElasticRefreshView::create() {
  auto view = std::shared_ptr<ElasticRefreshView>(new ElasticRefreshView());
  view->indicator_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::gray);
  view->addSubview(view->indicator_);
  view->setHidden(true);  // nothing to show until a pull opens a gap
  return view;
}

ElasticRefreshView::ElasticRefreshView() : ui::View(ui::Rect()) {}

std::shared_ptr<ui::ScrollView> ElasticRefreshView::scrollView() const {
  return std::dynamic_pointer_cast<ui::ScrollView>(superview());
}

double ElasticRefreshView::pullDistance() const {
  auto scroll = scrollView();
  if (!scroll) { return 0; }
  // Measured from the resting inset, so the open loading gap does not count as a pull.
  return std::max(0.0, -scroll->contentOffset().y - upInset_);
}

void ElasticRefreshView::follow(double gap) {
  auto scroll = scrollView();
  const double width = scroll ? scroll->bounds().width() : frame().width();
  setFrame(ui::Rect(0, -gap, width, gap));
  setNeedsLayout();
  setNeedsDisplay();
}

void ElasticRefreshView::scrollViewDidScroll() {
  if (loading_) {
    follow(std::max(kLoadingHeight, pullDistance()));
    return;
  }
  auto scroll = scrollView();
  if (missed_ && scroll && scroll->isDragging()) { missed_ = false; }  // a new pull
  const double pull = pullDistance();
  follow(pull);
  setHidden(pull <= 0 || missed_);
}

void ElasticRefreshView::scrollViewDidEndDraging() {
  if (loading_) { return; }
  auto scroll = scrollView();
  if (!scroll) { return; }
  if (pullDistance() < kThreshold) {
    if (missWhenApplying_) {
      missed_ = true;
      setHidden(true);
    }
    return;
  }
  loading_ = true;
  // The gap stays open while the list refreshes; the content settles against it.
  ui::EdgeInsets inset = scroll->contentInset();
  inset.top = upInset_ + kLoadingHeight;
  scroll->setContentInset(inset);
  indicator_->startAnimating();
  follow(std::max(kLoadingHeight, pullDistance()));
  setHidden(false);
  // The delegate may end the refresh at once, from inside this call.
  auto keep = base::weakSelf(this).lock();
  if (auto delegate = delegate_.lock()) { delegate->slimeRefreshStartRefresh(*this); }
}

void ElasticRefreshView::endRefresh() {
  if (!loading_) { return; }
  loading_ = false;
  indicator_->stopAnimating();
  auto scroll = scrollView();
  if (!scroll) { return; }
  auto weakScroll = std::weak_ptr<ui::ScrollView>(scroll);
  const double upInset = upInset_;
  ui::View::animateWithDuration(kElasticInsetSeconds, [weakScroll, upInset] {
    auto target = weakScroll.lock();
    if (!target) { return; }
    ui::EdgeInsets inset = target->contentInset();
    inset.top = upInset;
    target->setContentInset(inset);
    if (!target->isDragging() && target->contentOffset().y < -upInset) {
      target->setContentOffset(ui::Point{target->contentOffset().x, -upInset});
    }
  });
  scrollViewDidScroll();
}

void ElasticRefreshView::layoutSubviews() {
  const ui::Rect b = bounds();
  const ui::Size size = indicator_->frame().size;
  // The spinner sits in the open gap's lower part, where the drop was.
  indicator_->setFrame(ui::Rect((b.width() - size.width) / 2,
                                std::max(0.0, b.height() - kLoadingHeight) + (kLoadingHeight - size.height) / 2,
                                size.width, size.height));
}

void ElasticRefreshView::renderContent(ui::ImageContext& context) const {
  ui::View::renderContent(context);
  if (loading_) { return; }  // the spinner stands in for the drop
  const ui::Rect b = bounds();
  const double height = b.height();
  if (height <= 0) { return; }
  const double cx = b.width() / 2;
  // The drop's upper end hangs from the top; its lower end follows the content down,
  // thinner the further it is pulled.
  const double topY = kMargin + kRadius;
  const double stretch =
      std::clamp((height - 2 * (kRadius + kMargin)) / (kThreshold - 2 * (kRadius + kMargin)), 0.0, 1.0);
  const double radius = kRadius - (kRadius - kMinRadius) * stretch;
  const double bottomY = std::max(topY, height - kMargin - radius);
  constexpr double kPi = std::numbers::pi;

  context.saveState();
  if (shadowBlur_ > 0) { context.setShadow(ui::Size{0, 1}, shadowBlur_, shadowColor_); }
  context.beginPath();
  context.addArc(ui::Point{cx, topY}, kRadius, kPi, 0, /*clockwise=*/true);  // over the top
  context.addLineTo(ui::Point{cx + radius, bottomY});
  context.addArc(ui::Point{cx, bottomY}, radius, 0, kPi, /*clockwise=*/true);  // under the bottom
  context.closePath();
  context.setFillColor(bodyColor_);
  context.fillPath();
  context.clearShadow();

  context.beginPath();
  context.addArc(ui::Point{cx, topY}, kRadius, kPi, 0, true);
  context.addLineTo(ui::Point{cx + radius, bottomY});
  context.addArc(ui::Point{cx, bottomY}, radius, 0, kPi, true);
  context.closePath();
  context.setStrokeColor(skinColor_);
  context.setLineWidth(lineWidth_);
  context.strokePath();

  // A circular arrow in the upper end: what letting go will do.
  const double arrowRadius = kRadius / 2;
  const double start = -kPi / 2;
  const double end = start + 1.5 * kPi * (0.4 + 0.6 * stretch);
  context.beginPath();
  context.addArc(ui::Point{cx, topY}, arrowRadius, start, end, true);
  context.setStrokeColor(ui::Color::white());
  context.setLineWidth(2);
  context.strokePath();
  context.restoreState();
}
