/*
 * Draws a thin bar from stored state: the track goes over the whole bounds first, then the filled
 * part on top of it.
 */
#include "Platform/ui/ProgressView.hpp"

#include "Platform/ui/ImageContext.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<ProgressView> ProgressView::create(ProgressViewStyle style) {
  // std::make_shared could not reach the protected constructor, hence the plain new.
  return std::shared_ptr<ProgressView>(new ProgressView(style));
}

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 0, 2)), style_(style) {
  setOpaque(false);
  setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool animated) {
  (void)animated;
  // NaN would pass through std::clamp unchanged and spoil the filled width; infinities are dropped
  // too, so the old progress stays.
  if (!std::isfinite(progress)) { return; }
  progress_ = std::clamp(progress, 0.0, 1.0);
}

Size ProgressView::sizeThatFits(Size size) const {
  (void)size;
  return {bounds().width(), 2};
}

void ProgressView::renderContent(ImageContext& context) const {
  Rect b = bounds();
  // Bounds 200 wide at progress 0.25 give a filled part 50 wide.
  Rect filled(b.minX(), b.minY(), b.width() * progress_, b.height());
  if (trackImage_) {
    context.drawImage(trackImage_, b);
  } else {
    // An explicit tint wins over either style's default.
    Color track =
        trackTint_.value_or(style_ == ProgressViewStyle::bar ? Color::clear() : Color::fromRGB(183, 183, 183));
    if (!track.isClear()) { context.fillRect(b, track); }
  }
  if (progressImage_) {
    context.drawImage(progressImage_, filled);
  } else if (filled.width() > 0) {
    context.fillRect(filled, progressTint_.value_or(tintColor()));
  }
}

}  // namespace ui
