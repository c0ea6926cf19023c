/*
 * Builds and styles labels, and fits their frames to their texts. Both fitting functions go
 * through one measuring helper and write the result back with the Position accessors, so a label
 * needs its text, font and width before it is fitted. Nothing is kept between calls: a later
 * change of text needs another fitting.
 */
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"

#include <cmath>

namespace WQFramework {

namespace {

constexpr double kAutoHeightLimit = 1000;

// Text sizes in whole points, as the platform's measuring of label texts gives them.
ui::Size measure(const ui::Label& label, ui::Size constraint, ui::LineBreakMode mode) {
  ui::Size size = ui::TextLayout::boundingSize(label.text(), label.font(), constraint, mode);
  // Rounding up keeps the frame from being a fraction too small for its text: 14.3 points become
  // 15.
  return {std::ceil(size.width), std::ceil(size.height)};
}

}  // namespace

std::shared_ptr<ui::Label> createWithFrame(const ui::Rect& frame, std::string text, const ui::Color& textColor,
                                           const ui::Font& textFont, ui::TextAlignment aliment) {
  auto label = ui::Label::create(frame);
  label->setText(std::move(text));
  label->setFont(textFont);
  label->setTextColor(textColor);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(aliment);
  return label;
}

void labelWithType(ui::Label& label, int type) {
  switch (type) {
    case 0:
      label.setFont(ui::Font::system(12));
      label.setTextColor(ui::Color::fromRGB(120, 120, 120));
      label.setBackgroundColor(ui::Color::clear());
      label.setTextAlignment(ui::TextAlignment::center);
      break;
    case 1:
      label.setFont(ui::Font::system(18));
      label.setTextColor(ui::Color::white());
      label.setBackgroundColor(ui::Color::clear());
      label.setTextAlignment(ui::TextAlignment::center);
      break;
    // Unlike the two types above, this one leaves the alignment to the caller.
    case 2:
      label.setFont(ui::Font::system(16));
      label.setTextColor(ui::Color::white());
      label.setBackgroundColor(ui::Color::clear());
      break;
    default:
      break;
  }
}

void setVerticalAlignmentTop(ui::Label& label) {
  // The current height bounds the measuring, so the label must already have the frame the text may
  // fill.
  ui::Size fitted = measure(label, Position::size(label), label.lineBreakMode());
  Position::setHeight(label, fitted.height);
  label.setNeedsDisplay();
}

void autoHeight(ui::Label& label) {
  label.setNumberOfLines(0);
  label.setLineBreakMode(ui::LineBreakMode::wordWrap);
  // The width is read before the size is replaced. As the fitted width may be smaller, a second
  // call with a longer text wraps at that smaller width.
  Position::setSize(label, measure(label, {Position::width(label), kAutoHeightLimit}, ui::LineBreakMode::wordWrap));
}

}  // namespace WQFramework
