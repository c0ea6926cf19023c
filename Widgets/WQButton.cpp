/*
 * Builds a button from a picture at the left and a text filling the rest. create and resetContent
 * only set the contents; the frames are worked out in layoutSubviews from the picture's own size
 * and the button's bounds.
 */
#include "Widgets/WQButton.hpp"

#include "AppCore/AppUtils.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

namespace {

constexpr double kImageLeft = 3;
constexpr double kTextGap = 10;

}  // namespace

std::shared_ptr<WQButton> WQButton::create(const ui::Rect& frame, ui::ImagePtr image, std::string str,
                                           const ui::Color& color, const ui::Font& font, ui::TextAlignment textType) {
  auto button = std::shared_ptr<WQButton>(new WQButton(frame));
  button->imgView_ = AppUtils::initUIImageView("", ui::Rect());
  button->imgView_->setImage(std::move(image));
  button->addSubview(button->imgView_);
  button->lblText_ = ui::Label::create(ui::Rect());
  button->lblText_->setText(std::move(str));
  button->lblText_->setTextColor(color);
  button->lblText_->setBackgroundColor(ui::Color::clear());
  button->lblText_->setFont(font);
  button->lblText_->setTextAlignment(textType);
  button->addSubview(button->lblText_);
  return button;
}

void WQButton::resetContent(ui::ImagePtr image, std::string str) {
  // A null picture clears the current one, and the next layout then gives it no width.
  if (imgView_) { imgView_->setImage(std::move(image)); }
  if (lblText_) { lblText_->setText(std::move(str)); }
}

void WQButton::layoutSubviews() {
  ui::Control::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  double imageRight = 0;
  if (imgView_) {
    // Without a picture the size is zero, so the image ends at 3 and the text starts at 13.
    const ui::Size size = imgView_->image() ? imgView_->image()->size() : ui::Size();
    imgView_->setFrame(ui::Rect(kImageLeft, (h - size.height) / 2, size.width, size.height));
    imageRight = imgView_->frame().maxX();
  }
  // The gap is taken twice, before and after the text: a 120 wide button with a 20 wide picture
  // has imageRight 23, so the text starts at 33, is 77 wide and ends at 110.
  if (lblText_) { lblText_->setFrame(ui::Rect(imageRight + kTextGap, 0, w - (imageRight + 2 * kTextGap), h)); }
}
