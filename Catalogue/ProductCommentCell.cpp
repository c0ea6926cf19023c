/*
 * Shows one comment row in a table cell whose height follows its text. setData fills the views,
 * then placeContent picks the collapsed or the expanded height from the row kept in mutdic_ and
 * sizes the cell; layoutSubviews repeats that placement. A tap on the arrow changes nothing here:
 * it hands the row to the delegate, and a flag changed in the shared row shows at the next setData
 * or layout.
 */
#include "Catalogue/ProductCommentCell.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"

namespace {

constexpr double kCommentTextSize = 12;
constexpr double kCommentTextX = 68;
constexpr double kCommentTextY = 34;

}  // namespace

std::shared_ptr<ProductCommentCell> ProductCommentCell::create(const std::string& identifier) {
  auto cell = std::shared_ptr<ProductCommentCell>(new ProductCommentCell(identifier));
  // Wired here and not in the constructor, because the target needs a shared_ptr to the finished
  // cell.
  cell->showAll_->addTarget(ui::makeTargetAction(cell, "showAllClick:", &ProductCommentCell::showAllClick),
                            ui::ControlEvent::kTouchUpInside);
  return cell;
}

ProductCommentCell::ProductCommentCell(const std::string& identifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, identifier) {
  avatar_ = ui::ImageView::create(ui::Rect(15, 10, 40, 40));
  avatar_->layer().setCornerRadius(20);
  avatar_->setClipsToBounds(true);
  name_ = ui::Label::create(ui::Rect(kCommentTextX, 10, 150, 20));
  name_->setFont(ui::Font::system(13));
  name_->setTextColor(WQFramework::themeTxtDarkColor());
  time_ = ui::Label::create(ui::Rect(220, 10, 85, 20));
  time_->setFont(ui::Font::system(11));
  time_->setTextColor(WQFramework::themeTxtGrayColor());
  time_->setTextAlignment(ui::TextAlignment::right);
  showAll_ = ui::Button::create(ui::Rect(285, 40, 30, 24));
  content_ = ui::Label::create(ui::Rect(kCommentTextX, kCommentTextY, kTextWidth, kCollapsedTextHeight));
  content_->setFont(ui::Font::system(kCommentTextSize));
  // Zero means no line limit, so the frame's height alone decides how much of the text shows.
  content_->setNumberOfLines(0);
  content_->setTextColor(ui::Color::gray());
  for (const auto& each : {std::static_pointer_cast<ui::View>(avatar_), std::static_pointer_cast<ui::View>(name_),
                           std::static_pointer_cast<ui::View>(time_), std::static_pointer_cast<ui::View>(showAll_),
                           std::static_pointer_cast<ui::View>(content_)}) {
    contentView()->addSubview(each);
  }
}

double ProductCommentCell::textHeight() const {
  // Measures at the label's own font size; at another size the expanded frame would cut the text
  // or leave a gap.
  return AppUtils::getsize(content_->text(), content_->frame().width(), kCommentTextSize).height;
}

void ProductCommentCell::setData(const base::Value& row) {
  mutdic_ = row;
  const ProductCommentRecord comment = ProductCommentRecord::from(row);
  ui::ImageLoader::loadImage(avatar_, comment.avatar, ui::Image::named("defaultAvator"));
  name_->setText(comment.nickname);
  content_->setText(comment.content);
  const std::string& created = comment.createTime;
  // Only the first 10 characters are shown: a text of 19 is cut, one of 10 or fewer stays whole.
  time_->setText(created.size() <= 10 ? created : created.substr(0, 10));
  const double h = AppUtils::getsize(content_->text(), kTextWidth, kCommentTextSize).height;
  content_->setFrame(ui::Rect(kCommentTextX, kCommentTextY, kTextWidth, kCollapsedTextHeight));
  placeContent(h);
}

void ProductCommentCell::placeContent(double height) {
  const bool expanded = ProductCommentRecord::from(mutdic_).expanded;
  content_->setFrame(ui::Rect(kCommentTextX, kCommentTextY, kTextWidth, expanded ? height : kCollapsedTextHeight));
  showAll_->setImage(ui::Image::named(expanded ? "ic_arrow_red_up" : "ic_arrow_black_down"));
  // With the text at y 34, a collapsed cell is 34 + 30 + 5 = 69 high; with 60 of expanded text it
  // is 99.
  Position::setHeight(*this, Position::bottom(*content_) + 5);
}

void ProductCommentCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Layout can run before setData; without a row there is no flag to read and nothing to place.
  if (mutdic_.isNil()) { return; }
  placeContent(textHeight());
}

void ProductCommentCell::showAllClick() {
  // Text no higher than 30 already shows in full when collapsed, so a toggle would gain nothing.
  if (AppUtils::getsize(content_->text(), kTextWidth, kCommentTextSize).height <= kCollapsedTextHeight) { return; }
  if (auto delegate = delegate_.lock()) { delegate->clickCommentShow(mutdic_); }
}
