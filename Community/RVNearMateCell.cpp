/*
 * Builds a fixed-layout table cell for one nearby mate and fills it from a row dictionary. The
 * views are made once, after construction, and setData then overwrites the avatar and the three
 * texts, so a reused cell keeps nothing of its earlier row.
 */
#include "Community/RVNearMateCell.hpp"

#include "AppCore/NearbyRow.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

namespace {

// Shared look of the three labels: a clear background lets the cell show through.
std::shared_ptr<ui::Label> mateCellLabel(const ui::Rect& frame, double size, const ui::Color& color) {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  label->setBackgroundColor(ui::Color::clear());
  return label;
}

}  // namespace

std::shared_ptr<RVNearMateCell> RVNearMateCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier) {
  auto cell = std::shared_ptr<RVNearMateCell>(new RVNearMateCell(style, std::move(reuseIdentifier)));
  // build() runs on the finished object, so create() is the way to get a cell with views; setData
  // needs them.
  cell->build();
  return cell;
}

RVNearMateCell::RVNearMateCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void RVNearMateCell::build() {
  setFrame(ui::Rect(0, 0, 320, kRowHeight));
  auto content = contentView();
  headImage_ = ui::ImageView::create(ui::Rect(12, 8, 48, 48));
  content->addSubview(headImage_);
  name_ = mateCellLabel(ui::Rect(72, 10, 160, 22), 15, WQFramework::themeTxtDarkColor());
  content->addSubview(name_);
  carStyle_ = mateCellLabel(ui::Rect(72, 35, 200, 18), 13, WQFramework::themeTxtGrayColor());
  content->addSubview(carStyle_);
  // The name ends at 72 + 160 = 232, where the distance starts; that ends at 308, 12 points short
  // of the 320 wide cell.
  distance_ = mateCellLabel(ui::Rect(232, 12, 76, 18), 12, WQFramework::themeTxtGrayColor());
  distance_->setTextAlignment(ui::TextAlignment::right);
  content->addSubview(distance_);
}

void RVNearMateCell::setData(const base::Value& row, int type) {
  if (type != 1) { return; }
  using NearbyRow::labelText;
  ui::ImageLoader::loadImage(headImage_, labelText(row["avator"]), ui::Image::named("defaultAvator"));
  // Half the width of 48 gives a radius of 24, a full circle once clipped.
  headImage_->layer().setCornerRadius(headImage_->frame().width() / 2);
  headImage_->setClipsToBounds(true);
  name_->setText(labelText(row["nickname"]));
  carStyle_->setText(labelText(row["reqbrandname"]));
  distance_->setText(NearbyRow::distanceText(row));
}
