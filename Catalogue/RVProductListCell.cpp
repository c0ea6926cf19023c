/*
 * Builds one product row in code and fills it from a product value. loadFromInterfaceFile creates
 * the picture and labels first and only then calls awakeFromNib, which measures the picture to
 * place the parameter area. setData may run many times on a reused row, so it writes to all four
 * outlets on each call.
 */
#include "Catalogue/RVProductListCell.hpp"

#include "AppCore/ParamPair.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Widgets/ProductParamBox.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The parameter area (ProductParamBox draws 140 wide).
constexpr double kProductCellParamWidth = 140;

}  // namespace

std::shared_ptr<RVProductListCell> RVProductListCell::loadFromInterfaceFile(std::string reuseIdentifier) {
  // The constructor is protected, which std::make_shared cannot reach, so the cell is created with
  // new inside this member.
  auto cell = std::shared_ptr<RVProductListCell>(new RVProductListCell(std::move(reuseIdentifier)));
  // The interface file: the name across the top, the picture below it at the left and
  // the deposit under the parameter area.
  cell->setFrame(ui::Rect(0, 0, 320, kRowHeight));
  auto content = cell->contentView();
  cell->title_ = ui::Label::create(ui::Rect(10, 6, 300, 20));
  cell->title_->setFont(ui::Font::boldSystem(15));
  cell->title_->setTextColor(WQFramework::themeTxtDarkColor());
  cell->carPic_ = ui::ImageView::create(ui::Rect(10, 30, 100, 75));
  cell->carPic_->setContentMode(ui::ContentMode::scaleAspectFill);
  // Aspect fill can draw beyond the 100 by 75 frame; without clipping the picture would run into
  // the parameters beside it.
  cell->carPic_->setClipsToBounds(true);
  cell->price_ = ui::Label::create(ui::Rect(115, 92, 195, 16));
  cell->price_->setFont(ui::Font::system(13));
  cell->price_->setTextColor(ui::Color::fromRGB(254, 148, 0));
  content->addSubview(cell->title_);
  content->addSubview(cell->carPic_);
  content->addSubview(cell->price_);
  cell->awakeFromNib();
  return cell;
}

RVProductListCell::RVProductListCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, std::move(reuseIdentifier)) {}

void RVProductListCell::awakeFromNib() {
  const ui::Rect pic = carPic_->frame();
  // The picture starts at x 10 and is 100 wide, so the area begins at x 115. It spans y 30 to 90
  // and ends two points above the deposit label at 92.
  contentV_ = ui::View::create(ui::Rect(pic.maxX() + 5, pic.y(), kProductCellParamWidth, 60));
  contentView()->addSubview(contentV_);
}

void RVProductListCell::setData(const base::Value& product) {
  const ProductRecord record = ProductRecord::from(product);
  ui::ImageLoader::loadImage(carPic_, ParamPair::text(record.carUrl), ui::Image::named("default_picture_crossbeam"));
  price_->setText(record.intention);
  title_->setText(ParamPair::text(record.productName));
  ProductParamBox::fill(*contentV_, product, ":");
}
