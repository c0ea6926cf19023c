/*
 * Shows one name and value pair per row and divides the row's width between them by the measured
 * widths of the two texts. The constructor builds both labels and puts them in the content view;
 * layoutSubviews then replaces their frames on each layout pass. Texts are set through the label
 * accessors, so a changed text gets its new columns at the next layout.
 */
#include "Catalogue/ProductParamerterCell.hpp"

#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <algorithm>
#include <cmath>

std::shared_ptr<ProductParamerterCell> ProductParamerterCell::create(ui::TableViewCellStyle style,
                                                                     const std::string& identifier) {
  return std::shared_ptr<ProductParamerterCell>(new ProductParamerterCell(style, identifier));
}

ProductParamerterCell::ProductParamerterCell(ui::TableViewCellStyle style, const std::string& identifier)
    : ui::TableViewCell(style, identifier) {
  const double width = ui::Screen::mainScreen()->bounds().width();
  // Both frames hold until the first layoutSubviews, which works from the content view's real size
  // instead of the screen's width.
  title_ = WQFramework::createWithFrame(ui::Rect(15, 0, 100, 44), "", WQFramework::themeTxtGrayColor(),
                                        ui::Font::system(13), ui::TextAlignment::left);
  detail_ = WQFramework::createWithFrame(ui::Rect(115, 0, width - 130, 44), "", WQFramework::themeTxtDarkColor(),
                                         ui::Font::system(13), ui::TextAlignment::right);
  title_->setNumberOfLines(2);
  detail_->setNumberOfLines(2);
  contentView()->addSubview(title_);
  contentView()->addSubview(detail_);
}

namespace {

constexpr double kParamInset = 15;
constexpr double kParamGap = 10;

}  // namespace

void ProductParamerterCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  const double room = std::max(0.0, bounds.width() - 2 * kParamInset - kParamGap);
  const double name = ui::TextLayout::singleLineSize(title_->text(), title_->font()).width;
  const double value = ui::TextLayout::singleLineSize(detail_->text(), detail_->font()).width;
  double nameWidth = name;
  // In a row 375 wide, room is 335. Widths 120 and 280 leave the name its 120 and the value 215;
  // widths 200 and 300 give the name 335 * 200 / 500 = 134. The divisor is above room, which is at
  // least 0, so it cannot be zero.
  if (name + value > room) {
    // Not both on one line: a column narrower than half keeps its width, the other wraps;
    // two wide ones share the room by their widths.
    if (name <= room / 2) {
      nameWidth = name;
    } else if (value <= room / 2) {
      nameWidth = room - value;
    } else {
      nameWidth = room * name / (name + value);
    }
  }
  // Rounded up so that the name's label is not a fraction of a point narrower than its measured
  // text; the value's column gives up that fraction.
  nameWidth = std::ceil(std::min(nameWidth, room));
  title_->setFrame(ui::Rect(kParamInset, 0, nameWidth, bounds.height()));
  const double valueLeft = kParamInset + nameWidth + kParamGap;
  detail_->setFrame(ui::Rect(valueLeft, 0, std::max(0.0, bounds.width() - kParamInset - valueLeft), bounds.height()));
}
