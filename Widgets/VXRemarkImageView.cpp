#include "Widgets/VXRemarkImageView.hpp"

#include "Platform/ui/Font.hpp"

#include <utility>

namespace {

constexpr double kRemarkCornerRadius = 5;
constexpr double kRemarkFontSize = 10;

}  // namespace

std::shared_ptr<VXRemarkImageView> VXRemarkImageView::create(const ui::Rect& frame) {
  auto view = std::shared_ptr<VXRemarkImageView>(new VXRemarkImageView(frame));
  view->addSubview(view->imageView_);  // a view takes subviews once it is owned
  return view;
}

VXRemarkImageView::VXRemarkImageView(const ui::Rect& frame) : ui::View(frame) {
  // The picture leaves a margin of a sixth of the height at the top and half that at the sides.
  const double e = frame.height() / 6;
  imageView_ = ui::ImageView::create(ui::Rect(e / 2, e, frame.width() - e, frame.height() - e));
  imageView_->setClipsToBounds(true);
  imageView_->layer().setCornerRadius(kRemarkCornerRadius);
  const double w = imageView_->frame().width();
  const double h = imageView_->frame().height();
  remarkLabel_ = ui::Label::create(ui::Rect(0, h - h / 3, w, h / 3));
  remarkLabel_->setClipsToBounds(true);
  remarkLabel_->setNumberOfLines(0);
  remarkLabel_->setTextAlignment(ui::TextAlignment::center);
  remarkLabel_->setFont(ui::Font::system(kRemarkFontSize));
  remarkLabel_->setBackgroundColor(ui::Color::fromWhite(0.3, 0.5));
  remarkLabel_->setTextColor(ui::Color::white());
  imageView_->addSubview(remarkLabel_);
}

void VXRemarkImageView::setImage(ui::ImagePtr image) {
  image_ = std::move(image);
  imageView_->setImage(image_);
}

void VXRemarkImageView::setRemark(std::string remark) {
  remark_ = std::move(remark);
  remarkLabel_->setText(remark_);
}
