/*
 * Builds a table row once and refills it for each record. The constructor creates the four
 * subviews with fixed frames and adds them to the content view. After that setData changes only
 * texts, images, the name's left edge, the hidden flags and the border colour. A reused cell
 * therefore carries over whatever a call leaves unset.
 */
#include "Widgets/RVSellTypeNameCell.hpp"

#include "AppCore/ParamPair.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIView+Position.hpp"

#include <utility>

namespace {

// Left edges of the name. The icon covers x 15 to 49, so 58 leaves a gap of 9 points after it;
// without an icon the name starts where the icon would.
constexpr double kSellTypeIndentWithIcon = 58;
constexpr double kSellTypeIndentWithoutIcon = 15;

}  // namespace

std::shared_ptr<RVSellTypeNameCell> RVSellTypeNameCell::create(ui::TableViewCellStyle style,
                                                               std::string reuseIdentifier) {
  return std::shared_ptr<RVSellTypeNameCell>(new RVSellTypeNameCell(style, std::move(reuseIdentifier)));
}

RVSellTypeNameCell::RVSellTypeNameCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double width = ui::Screen::mainScreen()->bounds().width();
  nameLabel_ = ui::Label::create(ui::Rect(kSellTypeIndentWithIcon, 1, width - 2, 42));
  // A half-point separator right under the name, whose frame ends at 1 + 42 = 43.
  line_ = ui::Label::create(ui::Rect(0, 43, width, 0.5));
  line_->setBackgroundColor(ui::Color::fromRGB(211, 211, 211));
  flagImg_ = ui::ImageView::create(ui::Rect(299, 22, 20, 20));
  flagImg_->setImage(ui::Image::named("typeSelectFlag"));
  typeImg_ = ui::ImageView::create(ui::Rect(15, 5, 34, 34));
  auto content = contentView();
  content->addSubview(nameLabel_);
  content->addSubview(line_);
  content->addSubview(flagImg_);
  content->addSubview(typeImg_);
}

void RVSellTypeNameCell::setData(const base::Value& record) {
  switch (record["type"].integerValue()) {
    case 0:
      nameLabel_->setText(ParamPair::text(record["brandname"]));
      // Only the brand case passes a fallback image; the other two load with none.
      ui::ImageLoader::loadImage(typeImg_, ParamPair::text(record["brandurl"]), ui::Image::named("defaultAvator"));
      break;
    case 1:
      nameLabel_->setText(ParamPair::text(record["insurancetypename"]));
      ui::ImageLoader::loadImage(typeImg_, ParamPair::text(record["insurancetypeiurl"]));
      break;
    case 2:
      nameLabel_->setText(ParamPair::text(record["mantancetypename"]));
      ui::ImageLoader::loadImage(typeImg_, ParamPair::text(record["mantancetypeiurl"]));
      break;
    default:
      break;  // an unknown type keeps the name and icon shown
  }
  // The icon's place goes by "brandurl" alone, whatever the type.
  const bool withIcon = record.contains("brandurl");
  Position::setLeft(*nameLabel_, withIcon ? kSellTypeIndentWithIcon : kSellTypeIndentWithoutIcon);
  // Set on every call in both directions, because the record shown before may have been of the
  // other sort.
  typeImg_->setHidden(!withIcon);

  const bool selected = record["seleted"].integerValue() != 0;
  nameLabel_->layer().setBorderWidth(1);
  // The border stays 1 wide and turns clear when not chosen, so a reused cell loses the red frame.
  nameLabel_->layer().setBorderColor(selected ? ui::Color::red() : ui::Color::clear());
  flagImg_->setHidden(!selected);
}
