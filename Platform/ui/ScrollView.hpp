#pragma once

#include "Platform/base/ObserverList.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class PanGestureRecognizer;
class ScrollView;

/// What a scroll view tells its delegate and asks of it (the original's
/// UIScrollViewDelegate); every method is optional.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;

  // After every change of the content offset, inside the call that changed it; setting
  // the offset again from here works (that set reports its own did-scroll first).
  virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
  virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
  // The finger lifts with `velocity` (points per second, in content direction);
  // `targetContentOffset` is where the content will rest and may be changed.
  virtual void scrollViewWillEndDragging(ScrollView& /*scrollView*/, Point /*velocity*/,
                                         Point& /*targetContentOffset*/) {}
  virtual void scrollViewDidEndDragging(ScrollView& /*scrollView*/, bool /*decelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
  // After an animated setContentOffset / scrollRectToVisible, once its 0.3 s are over.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}

  // The view that zooming scales; null (the default) means the scroll view does not zoom.
  virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& /*scrollView*/) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView& /*scrollView*/, View* /*view*/) {}
  // After every change of the zoom scale.
  virtual void scrollViewDidZoom(ScrollView& /*scrollView*/) {}
  virtual void scrollViewDidEndZooming(ScrollView& /*scrollView*/, View* /*view*/, double /*scale*/) {}
};

/// A view whose bounds origin is the content offset: its subviews (the content) are
/// drawn and hit-tested shifted by it, clipped to the bounds.
///
/// Offsets: setting one reports did-scroll to the delegate when it changed, then tells
/// the offset observers (the original's key-value observation of "contentOffset"),
/// which hear every set, also one to the same value; a set made inside either call
/// takes effect at once. Nothing is animated: an animated set applies at once and
/// reports did-end-scrolling-animation 0.3 s later on the run loop.
///
/// Dragging (beginDragging / dragToContentOffset / endDragging) is what a finger does:
/// the built-in pan recogniser drives it from real touches, and tests drive it directly.
/// While dragging, the content follows the finger one to one; without bounces it stops
/// at the edges; an axis whose content fits (and that does not always bounce) does not
/// move. Lifting the finger lets the content come to rest at once: inside the edges (a
/// bounce back), on a page boundary when paging, or where the velocity carries it; any
/// such move counts as deceleration and is reported by will-begin / did-end
/// decelerating around the final did-scroll.
class ScrollView : public View {
 public:
  // Velocity (points per second) below which a lifted finger does not decelerate.
  static constexpr double kDecelerationThreshold = 100;
  static constexpr double kDecelerationRateNormal = 0.998;
  static constexpr double kDecelerationRateFast = 0.99;

  static std::shared_ptr<ScrollView> create(const Rect& frame = {});
  ~ScrollView() override;

  static constexpr base::ClassInfo kClass{"ScrollView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Content geometry. Setting the size does not move the offset.
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Non-finite offsets are ignored.
  void setContentOffset(Point offset);
  void setContentOffset(Point offset, bool animated);
  // Extra scrollable room around the content; changing it does not move the offset.
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets inset) { contentInset_ = inset; }
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }
  // The resting range of the offset: from (-left, -top) inset to the content's far edge
  // plus the insets, less the bounds size (never below the minimum).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // Scrolls the least distance that shows `rect` (content coordinates), within the
  // resting range.
  void scrollRectToVisible(const Rect& rect, bool animated);

  // Behaviour switches.
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool bounces) { alwaysBounceVertical_ = bounces; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool bounces) { alwaysBounceHorizontal_ = bounces; }
  // Stored only (nothing draws indicators, no status bar taps, touches reach the
  // content at once and a beginning drag always takes them over, no direction lock).
  bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
  bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool enabled) { directionalLock_ = enabled; }
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  // Whether the content can move along an axis: it is larger than the bounds (with the
  // insets) or the axis always bounces.
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // Observers of the content offset, held weakly by `observer`, by the observer rule of
  // base/ObserverList.hpp (one that is gone hears nothing; adding the same observer again
  // replaces its handler in place; adding and removing while they are told is safe).
  void addContentOffsetObserver(const std::shared_ptr<const void>& observer, std::function<void(ScrollView&)> handler);
  void removeContentOffsetObserver(const void* observer);

  // Dragging. beginDragging is refused (false) while scrolling is off or a drag is on;
  // the others do nothing without a drag. endDragging(decelerate) asks for deceleration
  // with the velocity (points per second); a move back inside the edges, onto a page or
  // to a target the delegate changed decelerates anyway.
  bool beginDragging();
  void dragToContentOffset(Point offset);
  void endDragging(bool decelerate, Point velocity = {});
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  // The recogniser that turns touches into drags (made when the view first gets a
  // superview). It does not begin across an axis that cannot scroll.
  std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();
  // Whether the pan may take a touch that started on `view` away from it: true except
  // for sliders, which keep their drags.
  virtual bool touchesShouldCancelInContentView(const View& view) const;

  // Zooming of the delegate's viewForZoomingInScrollView. The scale is kept within the
  // minimum and maximum; the zoomed view keeps its top-left corner, and the content size
  // grows and shrinks with the scale. Without a view to zoom nothing changes.
  double minimumZoomScale() const { return minimumZoomScale_; }
  void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
  double maximumZoomScale() const { return maximumZoomScale_; }
  void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
  double zoomScale() const { return zoomScale_; }
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that `rect` (in the zoomed view's own coordinates) fills the bounds as far
  // as the scale limits allow, centred where the offset range permits.
  void zoomToRect(const Rect& rect, bool animated);
  bool bouncesZoom() const { return bouncesZoom_; }
  void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }
  bool isZooming() const { return zooming_; }
  // A two-finger pinch to `scale` about the centre of the visible area: will-begin,
  // the zoom (did-zoom), did-end with the final scale.
  void pinchToZoomScale(double scale);

  void setFrame(const Rect& frame) override;
  void setBounds(const Rect& bounds) override;

 protected:
  explicit ScrollView(const Rect& frame);

  // After the visible part of the content moved or resized, before did-scroll is told.
  virtual void visibleBoundsDidChange() {}
  // When a drag begins, before will-begin-dragging is told.
  virtual void dragWillBegin() {}
  void didMoveToSuperview() override;

 private:
  class PanDelegate;

  void installPanRecognizer();
  void handlePan(const std::shared_ptr<PanGestureRecognizer>& pan);
  void notifyOffsetObservers();
  Point clampToRestingRange(Point offset) const;
  Point restingTarget(Point offset, Point velocity, bool decelerate) const;
  void applyZoomScale(double scale, Point anchor);
  void scheduleScrollAnimationEnd();

  std::weak_ptr<ScrollViewDelegate> delegate_;
  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsHorizontalIndicator_ = true;
  bool showsVerticalIndicator_ = true;
  bool scrollsToTop_ = true;
  bool directionalLock_ = false;
  bool delaysContentTouches_ = true;
  bool canCancelContentTouches_ = true;
  double decelerationRate_ = kDecelerationRateNormal;

  base::CallbackList<ScrollView&> observers_;
  int notifyingObservers_ = 0;

  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  Point dragStartOffset_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<PanDelegate> panDelegate_;
  Point panStartOffset_;
  base::CancelHandle scrollAnimationEnd_;

  double minimumZoomScale_ = 1;
  double maximumZoomScale_ = 1;
  double zoomScale_ = 1;
  bool bouncesZoom_ = true;
  bool zooming_ = false;
};

}  // namespace ui
