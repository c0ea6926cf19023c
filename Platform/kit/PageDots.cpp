/*
 * Draws one dot per page and steps the current page on taps. The setters keep the current page
 * inside the page count, which drawing and touch handling rely on. Both ask isShowingDots first,
 * so hidden dots take no taps either.
 */
#include "Platform/kit/PageDots.hpp"

#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Touch.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<PageDots> PageDots::create(const Rect& frame) {
  return std::shared_ptr<PageDots>(new PageDots(frame));
}

PageDots::PageDots(const Rect& frame) : Control(frame) {
  setOpaque(false);
}

void PageDots::setNumberOfPages(long pages) {
  pages_ = std::max(0L, pages);
  // Clamps again: going from 5 pages to 3 with page 4 current leaves page 2.
  setCurrentPage(current_);
}

void PageDots::setCurrentPage(long page) {
  // Without pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  current_ = pages_ == 0 ? 0 : std::clamp(page, 0L, pages_ - 1);
}

bool PageDots::isShowingDots() const {
  return pages_ > 0 && !(hidesForSinglePage_ && pages_ == 1);
}

Size PageDots::sizeForNumberOfPages(long pages) {
  if (pages <= 0) { return {}; }
  double count = static_cast<double>(pages);
  // One gap fewer than dots: 3 pages take 3 * 7 + 2 * 9 = 39 across.
  return {count * kDotDiameter + (count - 1) * kDotSpacing, kDotDiameter};
}

Rect PageDots::dotFrame(long page) const {
  Size all = sizeForNumberOfPages(pages_);
  Rect b = bounds();
  double left = b.minX() + (b.width() - all.width) / 2;
  double top = b.minY() + (b.height() - kDotDiameter) / 2;
  return Rect(left + static_cast<double>(page) * (kDotDiameter + kDotSpacing), top, kDotDiameter, kDotDiameter);
}

void PageDots::renderContent(ImageContext& context) const {
  if (!isShowingDots()) { return; }
  for (long page = 0; page < pages_; ++page) {
    context.setFillColor(page == current_ ? currentColor_ : otherColor_);
    context.beginPath();
    context.addEllipseInRect(dotFrame(page));
    context.fillPath();
  }
}

void PageDots::endTrackingWithTouch(const Touch& touch, const Event& event) {
  Control::endTrackingWithTouch(touch, event);
  Point p = touch.locationInView(this);
  if (!isShowingDots() || !bounds().contains(p)) { return; }
  long next = current_ + (p.x < bounds().midX() ? -1 : 1);
  // A step past either end is dropped without an event.
  if (next < 0 || next >= pages_) { return; }
  current_ = next;
  sendActionsForControlEvents(ControlEvent::kValueChanged);
}

}  // namespace ui
