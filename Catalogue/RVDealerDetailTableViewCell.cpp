/*
 * Shows a row's brands as a horizontally scrolling strip of logos with names beneath. The factory
 * builds the row with an empty strip, and setData fills it, using brandViews_ to find and remove
 * what its previous call added.
 */
#include "Catalogue/RVDealerDetailTableViewCell.hpp"

#include "Catalogue/DealerRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

#include <utility>
#include <vector>

std::shared_ptr<RVDealerDetailTableViewCell> RVDealerDetailTableViewCell::loadFromInterfaceFile(
    std::string reuseIdentifier) {
  auto cell = std::shared_ptr<RVDealerDetailTableViewCell>(new RVDealerDetailTableViewCell(std::move(reuseIdentifier)));
  cell->setFrame(ui::Rect(0, 0, 320, 100));
  auto strip = ui::ScrollView::create(ui::Rect(0, 0, 320, 100));
  cell->contentView()->addSubview(strip);
  // Must come before awakeFromNib, which reaches the strip through this weak pointer; the content
  // view is what keeps the strip alive.
  cell->bgScrollView_ = strip;
  cell->awakeFromNib();
  return cell;
}

RVDealerDetailTableViewCell::RVDealerDetailTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, std::move(reuseIdentifier)) {}

void RVDealerDetailTableViewCell::awakeFromNib() {
  auto strip = bgScrollView();
  strip->setBackgroundColor(ui::Color::clear());
  strip->setShowsHorizontalScrollIndicator(false);
}

void RVDealerDetailTableViewCell::setData(const base::Value& brands) {
  auto strip = bgScrollView();
  // A reused row must not keep the logos of the record it showed before.
  for (const auto& view : brandViews_) { view->removeFromSuperview(); }
  brandViews_.clear();
  const size_t count = brands.size();
  // Five brands give a content width of 400, which scrolls in the 320-point strip. The height of
  // 50 stays below the strip's 100, so nothing scrolls vertically.
  strip->setContentSize(ui::Size{static_cast<double>(count) * kBrandWidth, 50});
  for (size_t i = 0; i < count; ++i) {
    const DealerBrandRecord brand = DealerBrandRecord::from(brands.at(i));
    // Brands start at 10, 90, 170 and so on; each 60-point logo has 10 points free on either side
    // of its 80-point slot.
    const double x = 10 + kBrandWidth * static_cast<double>(i);
    auto logo = ui::ImageView::create(ui::Rect(x, 15, 60, 60));
    logo->setBackgroundColor(ui::Color::clear());
    ui::ImageLoader::loadImage(logo, brand.logoUrl, ui::Image::named("default_picture_crossbeam"));
    auto name = ui::Label::create(ui::Rect(x, 80, 60, 15));
    name->setTextAlignment(ui::TextAlignment::center);
    name->setText(brand.name);
    name->setFont(ui::Font::system(14));
    name->setTextColor(ui::Color::darkGray());
    strip->addSubview(logo);
    strip->addSubview(name);
    // Both views are recorded, or the next setData would leave them in the strip.
    brandViews_.push_back(logo);
    brandViews_.push_back(name);
  }
}
