/*
 * Holds a text with its style and builds a fresh TextLayout from them whenever it is measured or
 * drawn, so setters have no cached layout to invalidate. The plain string is kept in step with the
 * attributed one and serves as the test for emptiness, while content() picks which of the two is
 * laid out. Rendering passes the bounds to drawTextInRect, the point where subclasses can shift
 * the text.
 */
#include "Platform/ui/Label.hpp"

#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

std::shared_ptr<Label> Label::create(const Rect& frame) {
  return std::shared_ptr<Label>(new Label(frame));
}

Label::Label(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributedText_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  // Must read the string before the move below empties `text`. Passing no value clears both texts.
  text_ = text ? text->string() : std::string();
  attributedText_ = std::move(text);
}

AttributedString Label::content() const {
  return attributedText_ ? *attributedText_ : AttributedString(text_);
}

TextLayout Label::layoutForWidth(double width, double maxHeight) const {
  TextLayout::Options options;
  options.width = width;
  options.maxHeight = maxHeight;
  options.maxLines = numberOfLines_;
  options.lineBreakMode = lineBreakMode_;
  options.alignment = alignment_;
  options.font = font_;
  options.color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
  if (adjustsFontSize_ && numberOfLines_ == 1 && width > 0) {
    double natural = TextLayout(content(), TextLayout::Options{0, 0, 1, {}, {}, font_, options.color}).size().width;
    if (natural > width) {
      // Text 200 points wide in a width of 150 scales 17 points to 12.75. With a minimum factor of
      // 0.8 it stops at 13.6, and the line-break mode deals with what still doesn't fit.
      double size = font_.pointSize() * std::max(minimumScaleFactor_, width / natural);
      options.font = font_.withSize(size);
    }
  }
  return TextLayout(content(), options);
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) { return {0, 0}; }
  // Width 0 means unlimited and also bypasses the shrinking in layoutForWidth, so one line reports
  // its size at the full font.
  double width = numberOfLines_ == 1 ? 0 : size.width;
  // The preferred width stands in only when the caller gives none; a positive size.width wins.
  if (width <= 0 && numberOfLines_ != 1 && preferredMaxLayoutWidth_ > 0) { width = preferredMaxLayoutWidth_; }
  Size fit = layoutForWidth(std::max(0.0, width)).size();
  return {std::ceil(fit.width), std::ceil(fit.height)};
}

Rect Label::textRectForBounds(const Rect& bounds, int lines) const {
  if (text_.empty()) { return Rect(bounds.origin, Size{0, 0}); }
  TextLayout::Options options;
  options.width = bounds.width();
  options.maxHeight = bounds.height();
  options.maxLines = lines;
  options.lineBreakMode = lineBreakMode_;
  options.alignment = alignment_;
  options.font = font_;
  Size fit = TextLayout(content(), options).size();
  // Rounding up can pass fractional bounds: 50.2 becomes 51 and is cut back to a width of 50.5.
  return Rect(bounds.origin,
              Size{std::min(std::ceil(fit.width), bounds.width()), std::min(std::ceil(fit.height), bounds.height())});
}

void Label::drawTextInRect(const Rect& rect) const {
  ImageContext* context = currentContext();
  if (!context || text_.empty()) { return; }
  cairo_t* cr = context->cairo();
  // Only plain text gets this shadow. It is drawn first so that the text covers it.
  if (shadowColor_ && !shadowColor_->isClear() && !attributedText_) {
    TextLayout::Options options;
    options.width = rect.width();
    options.maxHeight = rect.height();
    options.maxLines = numberOfLines_;
    options.lineBreakMode = lineBreakMode_;
    options.alignment = alignment_;
    options.font = font_;
    options.color = *shadowColor_;
    TextLayout(text_, options).drawInRect(cr, rect.offsetBy(shadowOffset_.width, shadowOffset_.height));
  }
  // A disabled label passes 0.5 here for its text; the shadow above is drawn without that factor.
  layoutForWidth(rect.width(), rect.height()).drawInRect(cr, rect, enabled_ ? 1.0 : 0.5);
}

void Label::renderContent(ImageContext& context) const {
  (void)context;  // drawTextInRect draws into the current context, which is this one
  drawTextInRect(bounds());
}

}  // namespace ui
