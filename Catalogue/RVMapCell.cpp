/*
 * Builds a fixed layout once and refills it from a row, choosing the mate or dealer wording by the
 * row's user type. The row last shown is kept whole, and a tap on the covering button hands that
 * same row to the delegate.
 */
#include "Catalogue/RVMapCell.hpp"

#include "AppCore/NearbyRow.hpp"
#include "Catalogue/NearbyRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

namespace {

std::shared_ptr<ui::Label> mapCellLabel(const ui::Rect& frame, double size, const ui::Color& color) {
  return WQFramework::createWithFrame(frame, "", color, ui::Font::system(size), ui::TextAlignment::left);
}

}  // namespace

std::shared_ptr<RVMapCell> RVMapCell::create() {
  // Building waits until a shared pointer owns the cell, because build() takes a weak reference to
  // it for the button's target; inside the constructor there would be no owner yet.
  auto cell = std::shared_ptr<RVMapCell>(new RVMapCell());
  cell->build();
  return cell;
}

RVMapCell::RVMapCell() : ui::View(ui::Rect(0, 0, kWidth, kHeight)) {}

void RVMapCell::build() {
  setBackgroundColor(ui::Color::clear());
  avatar_ = ui::ImageView::create(ui::Rect(12, 12, 60, 60));
  // Half of the 60-point side, so the clipped picture is a circle.
  avatar_->layer().setCornerRadius(30);
  avatar_->setClipsToBounds(true);
  addSubview(avatar_);
  name_ = mapCellLabel(ui::Rect(84, 10, 150, 22), 15, WQFramework::themeTxtDarkColor());
  addSubview(name_);
  // The name ends at 84 + 150 = 234, so the mark at 238 never overlaps it.
  vipFlg_ = ui::ImageView::create(ui::Rect(238, 13, 30, 16));
  vipFlg_->setImage(ui::Image::named("vip_mark"));
  addSubview(vipFlg_);
  brandName_ = mapCellLabel(ui::Rect(84, 35, 186, 18), 13, WQFramework::themeTxtGrayColor());
  addSubview(brandName_);
  distance_ = mapCellLabel(ui::Rect(84, 56, 186, 18), 12, ui::Color::fromRGB(0x25, 0xAC, 0xDF));
  addSubview(distance_);
  // Above everything: a finger anywhere on the content taps it.
  contentButton_ = ui::Button::create(bounds());
  contentButton_->setBackgroundColor(ui::Color::clear());
  contentButton_->addTarget(ui::makeTargetAction(base::weakSelf(this).lock(), "clickContent", &RVMapCell::clickContent),
                            ui::ControlEvent::kTouchUpInside);
  addSubview(contentButton_);
}

void RVMapCell::setData(const base::Value& row) {
  dict_ = row;
  const NearbyRecord record = NearbyRecord::from(row);
  ui::ImagePtr placeholder = ui::Image::named("defaultAvator");
  // Both branches set the mark, name, picture and brand, so nothing from an earlier row stays when
  // a cell is filled again.
  if (record.isMate()) {
    vipFlg_->setHidden(true);
    name_->setText(record.nickname);
    ui::ImageLoader::loadImage(avatar_, record.avatar, placeholder);
    brandName_->setText(record.reqBrandName);
  } else {
    name_->setText(NearbyRow::labelText(record.disShopName));
    ui::ImageLoader::loadImage(avatar_, record.level1Url, placeholder);
    // A dealer without brands shows no brand line.
    brandName_->setText(record.firstBrandName);
    // Only a user type that is neither mate nor plain dealer leaves the mark visible.
    vipFlg_->setHidden(record.userType == NearbyRecord::kDealer);
  }
  distance_->setText(NearbyRow::distanceText(row));
}

void RVMapCell::clickContent() {
  if (auto delegate = delegate_.lock()) { delegate->clickMapCellContent(dict_); }
}
