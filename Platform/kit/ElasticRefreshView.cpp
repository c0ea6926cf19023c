/*
 * Runs a pull-to-refresh control as a small state machine fed by forwarded scroll events.
 * scrollViewDidScroll() moves it from idle to pulling and, past the break distance, to loading;
 * endRefresh() brings it back to idle. scrollViewDidEndDraging() enlarges the scroll view's top
 * inset during a load, and endRefresh() takes that back. rest() places the view whenever no drop
 * is being stretched, and renderContent() draws the drop from the current pull.
 */
#include "Platform/kit/ElasticRefreshView.hpp"

#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<ElasticRefreshView> ElasticRefreshView::create() {
  auto view = std::shared_ptr<ElasticRefreshView>(new ElasticRefreshView());
  // rest() uses the spinner without a null check, so it has to exist before the view enters a
  // superview, where didMoveToSuperview() calls rest().
  view->spinner_ = ActivityIndicator::create(ActivityIndicatorStyle::gray);
  view->spinner_->setHidden(true);
  view->addSubview(view->spinner_);
  return view;
}

ElasticRefreshView::ElasticRefreshView() : View(Rect(0, -kHeight, 320, kHeight)) {
  setUserInteractionEnabled(false);
}

ScrollView* ElasticRefreshView::scrollView() const {
  return dynamic_cast<ScrollView*>(superview().get());
}

void ElasticRefreshView::setUpInset(double inset) {
  upInset_ = inset;
  rest();
}

void ElasticRefreshView::didMoveToSuperview() {
  rest();
}

bool ElasticRefreshView::isShowingSlime() const {
  return state_ == State::pulling && !missing_ && pull_ > 0;
}

// Hidden just above the content, or holding the spinner while loading.
void ElasticRefreshView::rest() {
  double width = superview() ? superview()->bounds().width() : frame().width();
  if (state_ == State::loading) {
    setFrame(Rect(0, -upInset_ - kLoadingHeight, width, kLoadingHeight));
  } else {
    setFrame(Rect(0, -upInset_ - kHeight, width, kHeight));
  }
  spinner_->setCenter({width / 2, frame().height() / 2});
  setNeedsDisplay();
}

void ElasticRefreshView::scrollViewDidScroll(ScrollView& scrollView) {
  // The offset turns negative as the content is pulled down: with upInset_ 64, an offset of -100
  // is a pull of 36.
  const double pull = -(scrollView.contentOffset().y + upInset_);
  // Kept to detect a pull that goes back: with missWhenGoingBack_ set, 50 after 60 hides the drop.
  const double previous = pull_;
  pull_ = std::max(0.0, pull);
  // During a load pull_ is still updated, but the state and the spinner's frame stay as they are.
  if (state_ == State::loading) { return; }
  // Back at the resting top, the pull is over. Only here is broken_ cleared, which allows the next
  // break.
  if (pull_ <= 0) {
    state_ = State::idle;
    missing_ = false;
    broken_ = false;
    rest();
    return;
  }
  state_ = State::pulling;
  // One break per pull: a refresh ended while the finger still pulls does not restart.
  if (broken_ || (missWhenGoingBack_ && pull_ < previous)) { missing_ = true; }
  const double width = bounds().width();
  // The drop hangs from the visible top edge down to the content.
  setFrame(Rect(0, scrollView.contentOffset().y, width, std::max(kHeight, pull_)));
  setNeedsDisplay();
  if (missing_ || pull_ < kBreakDistance) { return; }

  // Keeps this view alive until the method returns, even if the delegate releases it in the
  // callback.
  auto keep = std::static_pointer_cast<ElasticRefreshView>(shared_from_this());
  state_ = State::loading;
  broken_ = true;
  rest();
  spinner_->setHidden(false);
  spinner_->startAnimating();
  // Called last, with the loading state complete, so a delegate that calls endRefresh() at once
  // ends the load properly.
  if (auto delegate = delegate_.lock()) { delegate->slimeRefreshStartRefresh(*this); }
}

void ElasticRefreshView::scrollViewDidEndDraging(ScrollView& scrollView) {
  // insetHeld_ makes a second drag during the same load leave the inset alone.
  if (state_ != State::loading || insetHeld_) { return; }
  insetHeld_ = true;
  EdgeInsets inset = scrollView.contentInset();
  inset.top = upInset_ + kLoadingHeight;
  scrollView.setContentInset(inset);
}

void ElasticRefreshView::endRefresh() {
  if (state_ != State::loading) { return; }
  state_ = State::idle;
  missing_ = false;
  spinner_->stopAnimating();
  spinner_->setHidden(true);
  // If the load ended before the finger was lifted, the inset was not raised and nothing has to be
  // given back.
  if (insetHeld_) {
    insetHeld_ = false;
    if (auto* scroll = scrollView()) {
      // The block owns the scroll view and copies the inset value, so it does not depend on this
      // view still existing.
      auto owner = std::static_pointer_cast<ScrollView>(scroll->shared_from_this());
      const double top = upInset_;
      View::animateWithDuration(kEndSeconds, [owner, top] {
        EdgeInsets inset = owner->contentInset();
        inset.top = top;
        owner->setContentInset(inset);
        // Moves the content only if it still sits below its resting top; a list scrolled further
        // on keeps its place.
        if (owner->contentOffset().y < -top) { owner->setContentOffset({owner->contentOffset().x, -top}); }
      });
    }
  }
  rest();
}

void ElasticRefreshView::renderContent(ImageContext& context) const {
  if (!isShowingSlime()) { return; }
  const double w = bounds().width();
  const double cx = w / 2;
  // The drop: a head at the top that thins as it stretches, a tail that shrinks toward
  // the break, joined by a waist.
  const double stretch = std::clamp(pull_ / kBreakDistance, 0.0, 1.0);
  // At a pull of 40 the stretch is 0.5, giving radii of 11.375 for the head and 8.125 for the
  // tail; at the break they are 9.75 and 3.25.
  const double headR = kStartRadius * (1 - 0.25 * stretch);
  const double tailR = kStartRadius * (1 - 0.75 * stretch);
  const Point head{cx, 4 + headR};
  // Leaves 4 points free above the head and below the tail. For tiny pulls the circles don't fit
  // apart in the minimum height, so the span is clamped to 0 and they coincide.
  const double span = std::max(0.0, bounds().height() - 8 - headR - tailR);
  const Point tail{cx, head.y + span};

  context.saveState();
  context.setShadow({0, 1}, shadowBlur_, shadowColor_);
  context.setFillColor(bodyColor_);
  context.setStrokeColor(skinColor_);
  context.setLineWidth(lineWidth_);
  auto outline = [&] {
    context.beginPath();
    context.addArc(head, headR, M_PI, 0, /*clockwise=*/true);
    // Right side down to the tail, pinched in the middle.
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      double r = headR + (tailR - headR) * t;
      // The sine is 0 at both ends, so the sides meet the arcs at full radius; halfway down at
      // full stretch the width falls to 65 percent.
      double pinch = 1 - 0.35 * stretch * std::sin(M_PI * t);
      context.addLineTo({cx + r * pinch, head.y + (tail.y - head.y) * t});
    }
    context.addArc(tail, tailR, 0, M_PI, /*clockwise=*/true);
    for (int i = steps; i >= 0; --i) {
      double t = static_cast<double>(i) / steps;
      double r = headR + (tailR - headR) * t;
      double pinch = 1 - 0.35 * stretch * std::sin(M_PI * t);
      context.addLineTo({cx - r * pinch, head.y + (tail.y - head.y) * t});
    }
    context.closePath();
  };
  outline();
  context.fillPath();
  // Cleared before the stroke, so only the filled body casts a shadow.
  context.clearShadow();
  outline();
  context.strokePath();
  context.restoreState();
}

}  // namespace ui
