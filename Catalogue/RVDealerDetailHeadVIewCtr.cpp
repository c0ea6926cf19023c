/*
 * Builds the shop header's view in code and fills it from a dealer record. The view tree owns the
 * labels and pictures, while the members only watch them through weak pointers that the accessors
 * lock. Those pointers are empty until loadView has run, which is why setData makes sure the view
 * is loaded before it touches them.
 */
#include "Catalogue/RVDealerDetailHeadVIewCtr.hpp"

#include "AppCore/ParamPair.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/DealerRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <string>

namespace {

constexpr int kDealerHeadVipType = 3;
// The merchant's own shop shows another placeholder picture.
constexpr int kDealerHeadMerchantType = 4;
constexpr double kDealerHeadPictureHeight = 200;
constexpr double kDealerHeadRowHeight = 30;

std::shared_ptr<ui::Label> dealerHeadLabel(ui::View& parent, const ui::Rect& frame, const ui::Font& font,
                                           const ui::Color& color, const std::string& text = {}) {
  auto label = ui::Label::create(frame);
  label->setFont(font);
  label->setTextColor(color);
  label->setText(text);
  parent.addSubview(label);
  return label;
}

}  // namespace

std::shared_ptr<RVDealerDetailHeadVIewCtr> RVDealerDetailHeadVIewCtr::create() {
  return std::shared_ptr<RVDealerDetailHeadVIewCtr>(new RVDealerDetailHeadVIewCtr());
}

void RVDealerDetailHeadVIewCtr::loadView() {
  // The interface file: the picture across the top, then the name with the VIP mark and
  // three captioned rows.
  const double width = ui::Screen::mainScreen()->bounds().width();
  auto root = ui::View::create(ui::Rect(0, 0, width, kHeight));
  auto picture = ui::ImageView::create(ui::Rect(0, 0, width, kDealerHeadPictureHeight));
  picture->setContentMode(ui::ContentMode::scaleAspectFill);
  picture->setClipsToBounds(true);
  root->addSubview(picture);
  // Fills the remaining 360 - 200 = 160 points. It is added before the labels and the VIP mark so
  // that they draw on top of it.
  auto strip = ui::ImageView::create(ui::Rect(0, kDealerHeadPictureHeight, width, kHeight - kDealerHeadPictureHeight));
  strip->setBackgroundColor(ui::Color::white());
  root->addSubview(strip);
  const ui::Color dark = WQFramework::themeTxtDarkColor();
  const ui::Color gray = WQFramework::themeTxtGrayColor();
  // On a width of 320 the name spans 15 to 255 and the VIP mark 261 to 305, so a long name cannot
  // run under the mark.
  companyName_ = dealerHeadLabel(*root, ui::Rect(15, 214, width - 80, 26), ui::Font::boldSystem(17), dark);
  auto vip = ui::ImageView::create(ui::Rect(width - 59, 217, 44, 20));
  vip->setImage(ui::Image::named("dealer_vip_flag"));
  root->addSubview(vip);
  const char* captions[] = {"地址：", "电话：", "负责人："};
  std::shared_ptr<ui::Label> values[3];
  for (int i = 0; i < 3; ++i) {
    // The rows start at 254, 284 and 314; the last ends at 344, inside the header's 360.
    const double y = 254 + kDealerHeadRowHeight * i;
    dealerHeadLabel(*root, ui::Rect(15, y, 64, kDealerHeadRowHeight), ui::Font::system(14), gray, captions[i]);
    values[i] = dealerHeadLabel(*root, ui::Rect(79, y, width - 94, kDealerHeadRowHeight), ui::Font::system(14), dark);
  }
  // The weak members stay valid after this method because root holds the views and setView hands
  // root to the controller. The indexes follow the order of the captions above.
  headimage_ = picture;
  headView_ = strip;
  vipFlag_ = vip;
  address_ = values[0];
  phoneNum_ = values[1];
  manager_ = values[2];
  setView(root);
}

void RVDealerDetailHeadVIewCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::white());
}

void RVDealerDetailHeadVIewCtr::setData(const DealerRecord& dealer) {
  loadViewIfNeeded();
  // Set on each call and in both directions, so that a later record can show the mark again or
  // hide it.
  vipFlag()->setHidden(dealer.userType != kDealerHeadVipType);
  companyName()->setText(dealer.distributorName);
  address()->setText(dealer.address);
  phoneNum()->setText(dealer.phone);
  manager()->setText(dealer.chief);
  // Both conditions are needed: a merchant looking at a shop not flagged with setIsInMine gets the
  // general placeholder.
  const bool ownShop = isInMine_ && SessionStore::current().userType().integerValue() == kDealerHeadMerchantType;
  ui::ImageLoader::loadImage(headimage(), dealer.shopImageUrl,
                             ui::Image::named(ownShop ? "vrqdefaultbg.jpg" : "sellerdefaulbg.jpg"));
}
