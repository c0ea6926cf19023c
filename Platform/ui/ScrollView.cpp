/*
 * Scrolls by moving the origin of the view's own bounds, so the content offset and the bounds
 * origin are one value. Drags, zooms, rect scrolling and plain sets all end in
 * setContentOffset(Point), which writes the bounds and then calls visibleBoundsDidChange, the
 * delegate and the offset observers, in that order. A touch drag reaches it through handlePan,
 * which turns recogniser states into beginDragging, dragToContentOffset and endDragging. Callbacks
 * run inside these calls and may change offset, insets or ownership, so several methods hold a
 * strong reference to the view and read state again afterwards.
 */
#include "Platform/ui/ScrollView.hpp"

#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/PanGestureRecognizer.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kScrollAnimationSeconds = 0.3;

bool finitePoint(Point p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The page a lifted finger leaves the content on: the nearest one (the next at exactly
// half), or the one in the direction of a flick.
double pageFor(double offset, double pageSize, double velocity) {
  // With 320-point pages an offset of 400 is page 1.25: a velocity of 150 gives 2, one of -150
  // gives 1, and a slow lift gives floor(1.75) = 1. The 1e-9 absorbs rounding, so a quotient a
  // hair above 2 is not carried on to 3 by ceil. The page size must not be zero.
  double page = offset / pageSize;
  if (velocity >= ScrollView::kDecelerationThreshold) { return std::ceil(page - 1e-9); }
  if (velocity <= -ScrollView::kDecelerationThreshold) { return std::floor(page + 1e-9); }
  return std::floor(page + 0.5 + 1e-9);
}

}  // namespace

// Lets the pan begin only when scrolling is on and the finger moves along an axis that
// can scroll, and keeps it away from touches the scroll view must not take over.
class ScrollView::PanDelegate : public GestureRecognizerDelegate {
 public:
  explicit PanDelegate(ScrollView& owner) : owner_(owner) {}

  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    if (!owner_.isScrollEnabled()) { return false; }
    auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
    if (!pan) { return true; }
    Point t = pan->translationInView(&owner_);
    // The larger movement picks the axis, and a tie goes to the vertical one: (6, 4) asks the
    // horizontal axis, (5, 5) the vertical.
    if (std::abs(t.x) > std::abs(t.y)) { return owner_.canScrollHorizontally(); }
    return owner_.canScrollVertically();
  }

  bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override {
    (void)recognizer;
    return !touch.view || owner_.touchesShouldCancelInContentView(*touch.view);
  }

 private:
  ScrollView& owner_;  // owns this delegate (the recogniser holds it weakly)
};

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) {
  auto view = std::shared_ptr<ScrollView>(new ScrollView(frame));
  // Waits until the view is owned by a shared pointer, because installing the recogniser calls
  // self(), which cannot work inside the constructor.
  view->installPanRecognizer();
  return view;
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  setClipsToBounds(true);
}

ScrollView::~ScrollView() {
  scrollAnimationEnd_.cancel();
}

// ---- geometry

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
}

Point ScrollView::minimumContentOffset() const {
  return {0.0 - contentInset_.left, 0.0 - contentInset_.top};  // never -0, which prints as such
}

Point ScrollView::maximumContentOffset() const {
  Point min = minimumContentOffset();
  Size b = bounds().size;
  // Content smaller than the view would give a maximum below the minimum: height 300 in bounds of
  // 480 without insets gives max(0, -180) = 0. Keeping the maximum at or above the minimum is also
  // what std::clamp in clampToRestingRange requires.
  return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampToRestingRange(Point offset) const {
  Point min = minimumContentOffset();
  Point max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

bool ScrollView::canScrollHorizontally() const {
  // The 1e-9 keeps content that fits exactly from counting as scrollable through rounding.
  return alwaysBounceHorizontal_ ||
         contentSize_.width + contentInset_.left + contentInset_.right > bounds().width() + 1e-9;
}

bool ScrollView::canScrollVertically() const {
  return alwaysBounceVertical_ ||
         contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height() + 1e-9;
}

void ScrollView::setContentOffset(Point offset) {
  base::assertMainThread();
  // NaN differs even from itself, so once stored it would make later comparisons report a change
  // and would spread through the offset arithmetic.
  if (!finitePoint(offset)) { return; }
  auto keep = weak_from_this().lock();  // a delegate may drop the last reference
  Point old = contentOffset();
  if (old != offset) {
    Rect b = bounds();
    b.origin = offset;
    // Must be the base version: the override hands a new origin back to setContentOffset, and the
    // two would call each other without end.
    View::setBounds(b);
    visibleBoundsDidChange();
    // An offset set by the delegate here runs to its end first; the outer call then tells the
    // observers as well, and they read the newest offset from the view.
    if (auto d = delegate()) { d->scrollViewDidScroll(*this); }
  } else if (notifyingObservers_ > 0) {
    return;  // an observer setting the same offset again would never end
  }
  // Also reached when the offset is unchanged and no notification is running; endDragging relies
  // on this to announce a lift.
  notifyOffsetObservers();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  Point before = contentOffset();
  setContentOffset(offset);
  // Compares the result, not the request, so an ignored offset or one the delegate put back
  // schedules no end report.
  if (animated && contentOffset() != before) { scheduleScrollAnimationEnd(); }
}

void ScrollView::scheduleScrollAnimationEnd() {
  // A second animated set within the 0.3 s replaces the pending report, so the delegate hears one
  // end, counted from the last set.
  scrollAnimationEnd_.cancel();
  std::weak_ptr<View> weak = self();
  scrollAnimationEnd_ = base::RunLoop::main().postDelayed(kScrollAnimationSeconds, [weak] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self) { return; }
    if (auto d = self->delegate()) { d->scrollViewDidEndScrollingAnimation(*self); }
  });
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Rect r = rect.standardized();
  Rect visible = bounds();
  Point target = visible.origin;
  // A rect wider than the view, or starting before it, is aligned at its near edge; one that runs
  // past the far edge is aligned there. The vertical axis works alike: with 100 to 580 visible, a
  // rect from 600 to 640 gives 640 - 480 = 160.
  if (r.width() > visible.width() || r.minX() < visible.minX()) {
    target.x = r.minX();
  } else if (r.maxX() > visible.maxX()) {
    target.x = r.maxX() - visible.width();
  }
  if (r.height() > visible.height() || r.minY() < visible.minY()) {
    target.y = r.minY();
  } else if (r.maxY() > visible.maxY()) {
    target.y = r.maxY() - visible.height();
  }
  setContentOffset(clampToRestingRange(target), animated);
}

void ScrollView::setFrame(const Rect& frame) {
  Size old = bounds().size;
  View::setFrame(frame);
  // Moving the frame without resizing it leaves the same part of the content visible, so only a
  // new size counts.
  if (bounds().size != old) { visibleBoundsDidChange(); }
}

void ScrollView::setBounds(const Rect& bounds) {
  Size old = this->bounds().size;
  // Applies the new size with the old origin first, so that a new origin goes through
  // setContentOffset and is reported like any other scroll.
  View::setBounds(Rect(contentOffset(), bounds.size));
  if (bounds.size != old) { visibleBoundsDidChange(); }
  if (bounds.origin != contentOffset()) { setContentOffset(bounds.origin); }
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  if (pan_) { pan_->setEnabled(enabled); }
}

// ---- offset observers

void ScrollView::addContentOffsetObserver(const std::shared_ptr<const void>& observer,
                                          std::function<void(ScrollView&)> handler) {
  observers_.add(observer, std::move(handler));
}

void ScrollView::removeContentOffsetObserver(const void* observer) {
  observers_.remove(observer);
}

void ScrollView::notifyOffsetObservers() {
  if (observers_.empty()) { return; }
  // A count rather than a flag, because an observer that sets a different offset starts a second
  // round inside the first.
  ++notifyingObservers_;
  observers_.notify(*this);
  --notifyingObservers_;
}

// ---- dragging

bool ScrollView::beginDragging() {
  base::assertMainThread();
  if (!scrollEnabled_ || dragging_) { return false; }
  auto keep = weak_from_this().lock();
  // Set before the hooks run, so that they see a drag in progress and a nested beginDragging is
  // refused.
  tracking_ = true;
  dragging_ = true;
  dragStartOffset_ = contentOffset();
  scrollAnimationEnd_.cancel();
  dragWillBegin();
  if (auto d = delegate()) { d->scrollViewWillBeginDragging(*this); }
  return true;
}

void ScrollView::dragToContentOffset(Point offset) {
  if (!dragging_ || !finitePoint(offset)) { return; }
  Point current = contentOffset();
  // A locked axis keeps its present offset. With bounces on, the other may pass the edges until
  // restingTarget brings it back.
  if (!canScrollHorizontally()) { offset.x = current.x; }
  if (!canScrollVertically()) { offset.y = current.y; }
  if (!bounces_) { offset = clampToRestingRange(offset); }
  setContentOffset(offset);
}

Point ScrollView::restingTarget(Point offset, Point velocity, bool decelerate) const {
  Point target = offset;
  // A rate of 1 would divide by zero and a larger one would reverse the direction, so such rates
  // do not coast. At 0.998 the reach is 0.499, and 1000 points per second carry the content 499
  // points.
  if (decelerate && decelerationRate_ > 0 && decelerationRate_ < 1) {
    // How far the content coasts: velocity (points per ms) × rate / (1 − rate).
    double reach = decelerationRate_ / (1 - decelerationRate_) / 1000;
    target = {offset.x + velocity.x * reach, offset.y + velocity.y * reach};
  }
  // Paging overrides the coasting distance and measures from where the finger lifted, so even a
  // fast flick stops at the next page boundary.
  if (pagingEnabled_) {
    Size page = bounds().size;
    if (page.width > 0) { target.x = pageFor(offset.x, page.width, velocity.x) * page.width; }
    if (page.height > 0) { target.y = pageFor(offset.y, page.height, velocity.y) * page.height; }
  }
  return clampToRestingRange(target);
}

void ScrollView::endDragging(bool decelerate, Point velocity) {
  if (!dragging_) { return; }
  auto keep = weak_from_this().lock();  // a delegate may take this view away
  if (!finitePoint(velocity)) { velocity = {}; }
  Point here = contentOffset();
  Point natural = restingTarget(here, velocity, decelerate);
  Point target = natural;
  if (auto d = delegate()) { d->scrollViewWillEndDragging(*this, velocity, target); }
  bool delegateMoved = target != natural;
  // A move to rest counts as deceleration even after a slow lift: let go at y = -40 without
  // insets, the target is 0 and this is true.
  bool willDecelerate = (decelerate && (velocity.x != 0 || velocity.y != 0)) || target != here;
  tracking_ = false;
  dragging_ = false;
  if (auto d = delegate()) { d->scrollViewDidEndDragging(*this, willDecelerate); }
  if (willDecelerate) {
    decelerating_ = true;
    if (auto d = delegate()) { d->scrollViewWillBeginDecelerating(*this); }
  }
  // The first moment after the lift: observers hear the offset where the finger left
  // it, no longer dragging (a pull-to-refresh header arms its inset here, and the
  // content then comes to rest within the new insets).
  setContentOffset(contentOffset());
  if (willDecelerate) {
    // Worked out again because callbacks may have changed the insets: if the top inset became 60,
    // a lift at -80 now rests at -60, not 0. A target chosen by the delegate is kept, only clamped
    // to the new range.
    Point rest = delegateMoved ? clampToRestingRange(target) : restingTarget(contentOffset(), velocity, decelerate);
    setContentOffset(rest);
    decelerating_ = false;
    if (auto d = delegate()) { d->scrollViewDidEndDecelerating(*this); }
  }
}

void ScrollView::installPanRecognizer() {
  // Several paths lead here, and the guard keeps them to one recogniser.
  if (pan_) { return; }
  auto me = std::static_pointer_cast<ScrollView>(self());
  pan_ = PanGestureRecognizer::create();
  panDelegate_ = std::make_shared<PanDelegate>(*this);
  pan_->setDelegate(panDelegate_);
  pan_->addTarget(me, "handlePan:", &ScrollView::handlePan);
  pan_->setEnabled(scrollEnabled_);
  addGestureRecognizer(pan_);
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
  installPanRecognizer();
  return pan_;
}

void ScrollView::didMoveToSuperview() {
  View::didMoveToSuperview();
  if (superview()) { installPanRecognizer(); }
}

bool ScrollView::touchesShouldCancelInContentView(const View& view) const {
  return !view.isKindOfClass("Slider");
}

void ScrollView::handlePan(const std::shared_ptr<PanGestureRecognizer>& pan) {
  if (!pan) { return; }
  auto keep = self();
  switch (pan->state()) {
    case GestureState::began:
      if (!beginDragging()) { return; }
      // Read after beginDragging, so an offset set by the delegate as the drag begins becomes the
      // starting point.
      panStartOffset_ = contentOffset();
      [[fallthrough]];
    case GestureState::changed: {
      if (!dragging_) { return; }
      // The content follows the finger from where it went down.
      Point t = pan->translationInView(this);
      // The offset runs against the finger: from a start of 100, moving up 30 points gives 130.
      dragToContentOffset({panStartOffset_.x - t.x, panStartOffset_.y - t.y});
      break;
    }
    case GestureState::ended: {
      if (!dragging_) { return; }
      Point v = pan->velocityInView(this);
      Point velocity{-v.x, -v.y};
      // The combined speed decides: (60, 90) is about 108 and decelerates, though neither axis
      // alone reaches the flick threshold in pageFor.
      endDragging(std::hypot(velocity.x, velocity.y) >= kDecelerationThreshold, velocity);
      break;
    }
    case GestureState::cancelled:
    case GestureState::failed:
      // No velocity is passed, but the content still settles inside the edges or on a page.
      if (dragging_) { endDragging(false); }
      break;
    case GestureState::possible:
      break;
  }
}

// ---- zooming

void ScrollView::applyZoomScale(double scale, Point anchor) {
  auto d = delegate();
  auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (!view || !std::isfinite(scale) || scale <= 0) { return; }
  auto keep = self();
  double low = minimumZoomScale_;
  // std::clamp needs low <= high; if the limits are crossed, the minimum wins.
  double high = std::max(minimumZoomScale_, maximumZoomScale_);
  scale = std::clamp(scale, low, high);
  if (std::abs(scale - zoomScale_) < 1e-12) { return; }
  double ratio = scale / zoomScale_;
  Rect before = view->frame();
  Size size = view->bounds().size;
  view->setTransform(AffineTransform::makeScale(scale, scale));
  // Puts the centre half the scaled size from the old corner: a 200-point view at x = 10 scaled by
  // 2 gets centre 210 and spans 10 to 410.
  view->setCenter({before.x() + size.width * scale / 2, before.y() + size.height * scale / 2});
  zoomScale_ = scale;
  // Uses the ratio because the size already includes the earlier zoom: going from 2 to 3 turns 640
  // into 960.
  contentSize_ = {contentSize_.width * ratio, contentSize_.height * ratio};
  // The content point under the anchor stays under it.
  Point offset = contentOffset();
  Point underAnchor{offset.x + anchor.x, offset.y + anchor.y};
  // With the view at 0, offset 100, anchor 160 and ratio 2, point 260 moves to 520 and the offset
  // becomes 360.
  Point moved{before.x() + (underAnchor.x - before.x()) * ratio, before.y() + (underAnchor.y - before.y()) * ratio};
  d->scrollViewDidZoom(*this);  // may change the insets (keeping a small view centred)
  setContentOffset(clampToRestingRange({moved.x - anchor.x, moved.y - anchor.y}));
}

void ScrollView::setZoomScale(double scale, bool animated) {
  (void)animated;  // end states apply at once
  Size b = bounds().size;
  applyZoomScale(scale, {b.width / 2, b.height / 2});
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  (void)animated;
  auto d = delegate();
  auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (!view) { return; }
  Rect r = rect.standardized();
  Size b = bounds().size;
  if (r.width() <= 0 || r.height() <= 0 || b.width <= 0 || b.height <= 0) { return; }
  // The smaller ratio shows the whole rect: 100 by 100 in bounds of 320 by 480 gives 3.2.
  applyZoomScale(std::min(b.width / r.width(), b.height / r.height()), {b.width / 2, b.height / 2});
  // Converted after the zoom, since the rect's centre lies elsewhere in the content at the new
  // scale.
  Point centre = view->convertPointToView(r.center(), this);
  setContentOffset(clampToRestingRange({centre.x - b.width / 2, centre.y - b.height / 2}));
}

void ScrollView::pinchToZoomScale(double scale) {
  auto d = delegate();
  auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
  if (!view) { return; }
  auto keep = self();
  zooming_ = true;
  d->scrollViewWillBeginZooming(*this, view.get());
  Size b = bounds().size;
  applyZoomScale(scale, {b.width / 2, b.height / 2});
  zooming_ = false;
  // Asks for the delegate again, as a callback may have replaced it, and reports the scale reached
  // within the limits, not the one requested.
  if (auto now = delegate()) { now->scrollViewDidEndZooming(*this, view.get(), zoomScale_); }
  setContentOffset(clampToRestingRange(contentOffset()));  // settles within the insets set at the end
}

}  // namespace ui
