/*
 * Lays out a dealer row of fixed size once and refills it for each record. create() constructs the
 * cell and then runs build(), which makes the subviews that setData() later writes to without null
 * checks. setData() reads the row through NearbyRecord, except for the distance text, which
 * NearbyRow makes from the raw row, and hands the rating to startWithRate() for the stars.
 */
#include "Catalogue/RVNearSellerCell.hpp"

#include "AppCore/NearbyRow.hpp"
#include "Catalogue/NearbyRecord.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"

namespace {

// Labels start empty and left-aligned; a caller that wants another alignment, as for payNum_ and
// distant_, sets it afterwards.
std::shared_ptr<ui::Label> sellerCellLabel(const ui::Rect& frame, double size, const ui::Color& color) {
  return WQFramework::createWithFrame(frame, "", color, ui::Font::system(size), ui::TextAlignment::left);
}

}  // namespace

std::shared_ptr<RVNearSellerCell> RVNearSellerCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier) {
  // The constructor is private, so std::make_shared could not call it.
  auto cell = std::shared_ptr<RVNearSellerCell>(new RVNearSellerCell(style, std::move(reuseIdentifier)));
  cell->build();
  return cell;
}

RVNearSellerCell::RVNearSellerCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void RVNearSellerCell::build() {
  setFrame(ui::Rect(0, 0, 320, kRowHeight));
  auto content = contentView();
  brandImg_ = ui::ImageView::create(ui::Rect(10, 12, 76, 76));
  brandImg_->layer().setBorderWidth(0.5);
  brandImg_->layer().setBorderColor(ui::Color::fromRGB(226, 226, 226));
  content->addSubview(brandImg_);
  distrName_ = sellerCellLabel(ui::Rect(96, 10, 172, 20), 15, WQFramework::themeTxtDarkColor());
  content->addSubview(distrName_);
  vipFlag_ = ui::ImageView::create(ui::Rect(276, 12, 30, 16));
  vipFlag_->setImage(ui::Image::named("vip_mark"));
  content->addSubview(vipFlag_);
  for (size_t i = 0; i < stars_.size(); ++i) {
    // A 13-point star every 15 points: x is 96, 111, 126, 141 and 156, so the last ends at 169,
    // just before the score label at 174.
    stars_[i] = ui::ImageView::create(ui::Rect(96 + 15.0 * static_cast<double>(i), 36, 13, 13));
    stars_[i]->setImage(ui::Image::named("star_gray"));
    content->addSubview(stars_[i]);
  }
  starPoint_ = sellerCellLabel(ui::Rect(174, 33, 50, 18), 12, ui::Color::fromRGB(254, 148, 0));
  content->addSubview(starPoint_);
  payNum_ = sellerCellLabel(ui::Rect(226, 33, 84, 18), 12, WQFramework::themeTxtGrayColor());
  payNum_->setTextAlignment(ui::TextAlignment::right);
  content->addSubview(payNum_);
  address_ = VerticallyAlignedLabel::create(ui::Rect(96, 56, 150, 34));
  address_->setFont(ui::Font::system(12));
  address_->setTextColor(WQFramework::themeTxtGrayColor());
  address_->setNumberOfLines(2);
  address_->setBackgroundColor(ui::Color::clear());
  content->addSubview(address_);
  // Starts at 246, where the address ends (96 + 150), and ends at 310 like payNum_ (226 + 84), so
  // the two right-aligned texts line up.
  distant_ = sellerCellLabel(ui::Rect(246, 56, 64, 18), 12, WQFramework::themeTxtGrayColor());
  distant_->setTextAlignment(ui::TextAlignment::right);
  content->addSubview(distant_);
}

void RVNearSellerCell::setData(const base::Value& row) {
  const NearbyRecord dealer = NearbyRecord::from(row);
  // Set both ways on each call, so a cell reused after a VIP row does not keep the mark.
  vipFlag_->setHidden(dealer.userType != NearbyRecord::kVipDealer);
  ui::ImageLoader::loadImage(brandImg_, dealer.level1Url, ui::Image::named("defaultAvator"));
  distrName_->setText(base::stringWithFormat("%@", {dealer.disShopName}));
  startWithRate(dealer.starRate.integerValue());
  starPoint_->setText(base::stringWithFormat("%@分", {dealer.starRate}));
  payNum_->setText(base::stringWithFormat("%@人支付", {dealer.hadPay}));
  address_->setText(base::stringWithFormat("%@", {dealer.disAddress}));
  address_->setVerticalAlignment(0);
  distant_->setText(NearbyRow::distanceText(row));
}

void RVNearSellerCell::startWithRate(long long n) {
  if (n < 0 || n > 5) { return; }
  for (size_t i = 0; i < stars_.size(); ++i) {
    // With n = 3, indices 0 to 2 turn yellow, 3 and 4 grey; n = 0 greys all five. Grey has to be
    // set too, as a reused cell may still show more stars.
    stars_[i]->setImage(ui::Image::named(static_cast<long long>(i) < n ? "star_yellow" : "star_gray"));
  }
}
