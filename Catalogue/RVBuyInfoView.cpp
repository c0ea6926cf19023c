/*
 * Lays out two lists of texts in one column, with a badge beside the start of each list, over a
 * dimmed screen. create calls initWithInfoCu after construction, because the close button's target
 * needs the view to be held by a shared pointer already. A running y carries the layout down:
 * buyInfoText places one text and returns where the next begins, and the last y becomes the scroll
 * height.
 */
#include "Catalogue/RVBuyInfoView.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/VisualEffectView.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"

namespace {

constexpr double kBuyInfoTextSize = 13;

std::shared_ptr<ui::Label> buyInfoBadge(const char* text, double y, const ui::Color& colour) {
  auto badge = WQFramework::createWithFrame(ui::Rect(30, y, 20, 20), text, ui::Color::white(),
                                            ui::Font::system(kBuyInfoTextSize), ui::TextAlignment::center);
  badge->setBackgroundColor(colour);
  return badge;
}

// One long text at (x, y) in `width`; answers the y below it.
double buyInfoText(ui::View& into, const base::Value& entry, double x, double y, double width) {
  const std::string text = PromotionRecord::from(entry).content;
  // Measured with the width and text size that the label gets below, so the wrapped text fits;
  // change them together.
  const double height = AppUtils::getsize(text, width, kBuyInfoTextSize).height;
  auto label = VerticallyAlignedLabel::create(ui::Rect(x, y, width, height));
  label->setText(text);
  label->setTextColor(ui::Color::white());
  label->setFont(ui::Font::system(kBuyInfoTextSize));
  label->setTextAlignment(ui::TextAlignment::left);
  label->setVerticalAlignment(0);
  label->setNumberOfLines(0);
  into.addSubview(label);
  return y + height + 10;
}

}  // namespace

std::shared_ptr<RVBuyInfoView> RVBuyInfoView::create(const base::Value& cu, const base::Value& hui) {
  auto view = std::shared_ptr<RVBuyInfoView>(new RVBuyInfoView());
  view->initWithInfoCu(cu, hui);
  return view;
}

RVBuyInfoView::RVBuyInfoView() : ui::View(ui::Screen::mainScreen()->bounds()) {}

void RVBuyInfoView::initWithInfoCu(const base::Value& cu, const base::Value& hui) {
  const auto previous = subviews();  // a copy: removing changes the list
  for (const auto& old : previous) { old->removeFromSuperview(); }
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();
  setFrame(screen);
  setBackgroundColor(ui::Color::fromRGB(0, 0, 0, 0.8));

  // Cleared so that a rebuild without blur doesn't keep the old view. The version is compared as a
  // number: "7.1" gets no blur, "10.3" does.
  blurView_ = nullptr;
  if (base::doubleValueOfText(ui::Device::currentDevice()->systemVersion()) >= kBlurSinceVersion) {
    blurView_ = ui::VisualEffectView::create(ui::BlurEffectStyle::light, bounds());
    blurView_->setAlpha(0.8);
    addSubview(blurView_);
  }

  scrollView_ = ui::ScrollView::create(ui::Rect(0, 0, w, h - 100));
  addSubview(scrollView_);
  auto title = WQFramework::createWithFrame(ui::Rect(0, 50, w, 20), "团购政策必读", ui::Color::white(),
                                            ui::Font::system(14), ui::TextAlignment::center);
  scrollView_->addSubview(title);

  cuBadge_ = buyInfoBadge("促", Position::bottom(*title) + 15, ui::Color::fromRGB(35, 175, 231));
  scrollView_->addSubview(cuBadge_);
  // The badge ends at 50, so a width of 375 leaves 290 for the texts.
  const double textWidth = w - Position::right(*cuBadge_) - 35;
  double y = Position::top(*cuBadge_);
  // The first text starts level with the badge, at 70 + 15 = 85. If it is 32 high, y becomes 127
  // and the second badge goes at 142.
  for (const auto& entry : cu.items()) {
    y = buyInfoText(*scrollView_, entry, Position::right(*cuBadge_) + 10, y, textWidth);
  }
  y += 15;
  huiBadge_ = buyInfoBadge("惠", y, ui::Color::fromRGB(252, 139, 0));
  scrollView_->addSubview(huiBadge_);
  for (const auto& entry : hui.items()) {
    y = buyInfoText(*scrollView_, entry, Position::right(*huiBadge_) + 5, y, textWidth);
  }
  scrollView_->setContentSize(ui::Size{w, y});

  // Sits outside the scroll view, in the 100 left free below it, so it stays put while the texts
  // scroll. The x of 0 is provisional: the last call centres the button as it adds it.
  auto close = ui::Button::create(ui::Rect(0, h - 100, kCloseSize, kCloseSize));
  close->setImage(ui::Image::named("guide_order_details_close"));
  close->setAccessibilityIdentifier("buyInfoClose");
  close->addTarget(ui::makeTargetAction(base::weakSelf(this).lock(), "clickClose", &RVBuyInfoView::clickClose),
                   ui::ControlEvent::kTouchUpInside);
  closeButton_ = close;
  Position::addSubViewToHorizontalCenter(*this, close);
}

void RVBuyInfoView::clickClose() {
  removeFromSuperview();
}
