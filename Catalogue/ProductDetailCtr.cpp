#include "Catalogue/ProductDetailCtr.hpp"

#include "AppCore/SceneNames.hpp"
#include "Catalogue/RVDealerDetailCtr.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

std::shared_ptr<ProductDetailCtr> ProductDetailCtr::create() {
  return std::shared_ptr<ProductDetailCtr>(new ProductDetailCtr());
}

ProductDetailCtr::ProductDetailCtr() {
  answer(scenes::kSetInformation, [this](const base::Value& information) { setInformation(information); });
}

unsigned long ProductDetailCtr::reqType() const {
  const auto type = information_["producttype"].integerValue();
  return type > 0 ? static_cast<unsigned long>(type) : 0;
}

void ProductDetailCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("ProductDetailCtr");
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  auto bar = ui::View::create(ui::Rect(0, screen.height() - 44 - 20 - 40, screen.width(), 40));
  bar->setBackgroundColor(ui::Color::white());
  shopButton_ = ui::Button::create(ui::Rect(65, 0, 65, 40));
  shopButton_->setImage(ui::Image::named("product_detail_go_dealer"));
  shopButton_->setTitle("店铺");
  shopButton_->setTitleColor(WQFramework::themeTxtGrayColor());
  shopButton_->titleLabel()->setFont(ui::Font::system(10));
  shopButton_->setBackgroundColor(ui::Color::white());
  shopButton_->layer().setBorderWidth(0.5);
  shopButton_->layer().setBorderColor(ui::Color::fromRGB(208, 208, 208));
  // Image above the title.
  const double imageWidth = shopButton_->imageForState(ui::ControlState::kNormal)
                                ? shopButton_->imageForState(ui::ControlState::kNormal)->size().width
                                : 0;
  shopButton_->setImageEdgeInsets(ui::EdgeInsets{-12, 0, 0, -20});
  shopButton_->setTitleEdgeInsets(ui::EdgeInsets{17, -imageWidth, 0, 0});
  shopButton_->addTarget(ui::makeTargetAction(base::weakSelf(this).lock(), "dealerDetailBtnClick",
                                              &ProductDetailCtr::dealerDetailBtnClick),
                         ui::ControlEvent::kTouchUpInside);
  bar->addSubview(shopButton_);
  view()->addSubview(bar);
}

void ProductDetailCtr::dealerDetailBtnClick() {
  auto shop = RVDealerDetailCtr::create();
  shop->setDistributorid(information_["distributorid"]);
  shop->setReqType(reqType());
  if (auto nav = navigationController()) { nav->pushViewController(shop, /*animated=*/true); }
}
