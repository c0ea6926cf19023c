/*
 * Moves a label's text vertically by changing only the y of the rectangle the base label computes.
 * Drawing goes through the same override as measuring, so both agree on the position.
 */
#include "Widgets/VerticallyAlignedLabel.hpp"

std::shared_ptr<VerticallyAlignedLabel> VerticallyAlignedLabel::create(const ui::Rect& frame) {
  auto label = std::shared_ptr<VerticallyAlignedLabel>(new VerticallyAlignedLabel(frame));
  // Set directly, without a redisplay request, since the label is new.
  label->verticalAlignment_ = kMiddle;
  return label;
}

std::shared_ptr<VerticallyAlignedLabel> VerticallyAlignedLabel::createForInterfaceFile(const ui::Rect& frame) {
  return std::shared_ptr<VerticallyAlignedLabel>(new VerticallyAlignedLabel(frame));
}

void VerticallyAlignedLabel::setVerticalAlignment(int alignment) {
  verticalAlignment_ = alignment;
  setNeedsDisplay();
}

ui::Rect VerticallyAlignedLabel::textRectForBounds(const ui::Rect& bounds, int lines) const {
  ui::Rect rect = ui::Label::textRectForBounds(bounds, lines);
  // With bounds 40 high from y 0 and text 16 high, top gives y 0, bottom 40 - 16 = 24 and middle
  // (40 - 16) / 2 = 12.
  switch (verticalAlignment_) {
    case kTop:
      rect.origin.y = bounds.y();
      break;
    case kBottom:
      rect.origin.y = bounds.y() + bounds.height() - rect.height();
      break;
    default:
      rect.origin.y = bounds.y() + (bounds.height() - rect.height()) / 2;
      break;
  }
  return rect;
}

void VerticallyAlignedLabel::drawTextInRect(const ui::Rect& rect) const {
  ui::Label::drawTextInRect(textRectForBounds(rect, numberOfLines()));
}
