#include "Catalogue/RVMapCell.hpp"

#include "AppCore/NearbyRow.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

namespace {

std::shared_ptr<ui::Label> mapCellLabel(const ui::Rect& frame, double size, const ui::Color& color) {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  label->setBackgroundColor(ui::Color::clear());
  return label;
}

}  // namespace

std::shared_ptr<RVMapCell> RVMapCell::create() {
  auto cell = std::shared_ptr<RVMapCell>(new RVMapCell());
  cell->build();
  return cell;
}

RVMapCell::RVMapCell() : ui::View(ui::Rect(0, 0, kWidth, kHeight)) {}

void RVMapCell::build() {
  setBackgroundColor(ui::Color::clear());
  avatar_ = ui::ImageView::create(ui::Rect(12, 12, 60, 60));
  avatar_->layer().setCornerRadius(30);
  avatar_->setClipsToBounds(true);
  addSubview(avatar_);
  name_ = mapCellLabel(ui::Rect(84, 10, 150, 22), 15, WQFramework::themeTxtDarkColor());
  addSubview(name_);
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
  using NearbyRow::labelText;
  dict_ = row;
  ui::ImagePtr placeholder = ui::Image::named("defaultAvator");
  if (row["usertype"].integerValue() == 1) {
    vipFlg_->setHidden(true);
    name_->setText(labelText(row["nickname"]));
    ui::ImageLoader::loadImage(avatar_, labelText(row["avator"]), placeholder);
    brandName_->setText(labelText(row["reqbrandname"]));
  } else {
    name_->setText(labelText(row["disshopname"]));
    ui::ImageLoader::loadImage(avatar_, labelText(row["level1url"]), placeholder);
    // A dealer without brands shows no brand line.
    brandName_->setText(labelText(row["level2"].at(0)["level2name"]));
    vipFlg_->setHidden(row["usertype"].integerValue() == 2);
  }
  distance_->setText(NearbyRow::distanceText(row));
}

void RVMapCell::clickContent() {
  if (auto delegate = delegate_.lock()) { delegate->clickMapCellContent(dict_); }
}
