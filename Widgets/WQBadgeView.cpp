/*
 * Draws a badge from a background image and a label on top of it. Both text setters fit the label
 * to its text and then centre it and round the corners from the badge's current size; setNum also
 * picks the width and visibility first or last around that step. showPoint touches the corners
 * alone and leaves text and visibility as they were.
 */
#include "Widgets/WQBadgeView.hpp"

#include "Platform/base/Strings.hpp"
#include "Platform/base/Value.hpp"
#include "Widgets/UIView+Position.hpp"

std::shared_ptr<WQBadgeView> WQBadgeView::create(const ui::Rect& frame) {
  auto view = std::shared_ptr<WQBadgeView>(new WQBadgeView(frame));
  view->build();
  return view;
}

WQBadgeView::WQBadgeView(const ui::Rect& frame) : View(frame) {}

void WQBadgeView::build() {
  bg_ = ui::ImageView::create(bounds());
  bg_->setImage(ui::Image::named("bg_badge"));
  bg_->setClipsToBounds(true);
  // Added before the label so that the number lies over the image.
  addSubview(bg_);
  labelNum_ = ui::Label::create();
  labelNum_->setBackgroundColor(ui::Color::clear());
  labelNum_->setFont(ui::Font::boldSystem(13));
  labelNum_->setTextColor(ui::Color::fromRGB(255, 240, 240));
  addSubview(labelNum_);
}

void WQBadgeView::centreAndRound() {
  labelNum_->setCenter({Position::width(*this) / 2, Position::height(*this) / 2});
  bg_->setFrame(bounds());
  layer().setCornerRadius(Position::height(*this) / 2);
  bg_->layer().setCornerRadius(Position::height(*this) / 2);
}

void WQBadgeView::setNum(const std::string& text) {
  labelNum_->setText(text);
  labelNum_->sizeToFit();
  // Counted in UTF-16 units: "7" gives 16, "42" gives 22 and "99+" gives 28.
  switch (base::utf16Length(text)) {
    case 1:
      Position::setWidth(*this, 16);
      break;
    case 2:
      Position::setWidth(*this, 22);
      break;
    case 3:
      Position::setWidth(*this, 28);
      break;
    case 4:
      Position::setWidth(*this, 36);
      break;
    default:
      break;
  }
  // Has to follow the width change, because the label's centre and the background's frame are
  // taken from the new size.
  centreAndRound();
  // Set on each call, so a badge hidden by "0" shows again at "5".
  setHidden(base::integerValueOfText(text) == 0);
}

void WQBadgeView::setTitle(const std::string& text) {
  labelNum_->setText(text);
  labelNum_->sizeToFit();
  centreAndRound();
}

void WQBadgeView::showPoint() {
  layer().setCornerRadius(Position::height(*this) / 2);
  bg_->layer().setCornerRadius(Position::height(*this) / 2);
}
