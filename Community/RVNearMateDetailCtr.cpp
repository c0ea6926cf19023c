/*
 * Shows one mate's profile, fetched by the "userid" of the record the screen holds. Loading the
 * view lays out the banner, avatar, rows and button, then sends the request; the reply comes back
 * to applyProfile, which stores the profile and writes it into those views. The views must
 * therefore exist before the request goes out. The stored profile is kept a dictionary even when
 * the reply carries none.
 */
#include "Community/RVNearMateDetailCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/F.hpp"
#include "AppCore/MateInfo.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

namespace {

constexpr double kNearMateBannerHeight = 150;
constexpr double kNearMateAvatarSize = 64;
constexpr double kNearMateRowHeight = 44;
constexpr double kNearMateFontSize = 14;

// One caption-and-value row of the interface file; answers the value label.
std::shared_ptr<ui::Label> nearMateRow(ui::View& parent, double top, const std::string& caption,
                                       const std::string& initial) {
  // The value label takes what the caption leaves: on a screen 320 wide it is 195 wide and runs
  // from 110 to 305, a margin of 15 on the right.
  const double width = ui::Screen::mainScreen()->bounds().width();
  auto row = ui::View::create(ui::Rect(0, top, width, kNearMateRowHeight));
  row->setBackgroundColor(ui::Color::white());
  row->addSubview(AppUtils::initUILabel(caption, kNearMateFontSize, WQFramework::themeTxtDarkColor(),
                                        ui::Rect(15, 0, 90, kNearMateRowHeight)));
  auto value = AppUtils::initUILabel(initial, kNearMateFontSize, WQFramework::themeTxtGrayColor(),
                                     ui::Rect(110, 0, width - 125, kNearMateRowHeight));
  value->setTextAlignment(ui::TextAlignment::right);
  row->addSubview(value);
  // A half-point line along the bottom edge of the row, at 43.5 of 44, set in 15 points on the
  // left and running to the right edge.
  auto line = ui::View::create(ui::Rect(15, kNearMateRowHeight - 0.5, width - 15, 0.5));
  line->setBackgroundColor(ui::Color::fromRGB(221, 221, 221));
  row->addSubview(line);
  parent.addSubview(row);
  return value;
}

}  // namespace

std::shared_ptr<RVNearMateDetailCtr> RVNearMateDetailCtr::create(const base::Value& info) {
  return std::shared_ptr<RVNearMateDetailCtr>(new RVNearMateDetailCtr(info));
}

// The record given here can still be replaced by the "initWithInfo:" message; getData reads
// whichever is held when it runs, so a later message does not change a request already sent.
RVNearMateDetailCtr::RVNearMateDetailCtr(const base::Value& info) : information_(info) {
  // Handlers are owned by this object, so `this` outlives them.
  answer("initWithInfo:", [this](const base::Value& record) { information_ = record; });
}

void RVNearMateDetailCtr::loadInterface() {
  const double width = ui::Screen::mainScreen()->bounds().width();
  auto root = view();
  titleImage_ = ui::ImageView::create(ui::Rect(0, 0, width, kNearMateBannerHeight));
  titleImage_->setImage(ui::Image::named("avatar_bg.jpg"));
  titleImage_->setContentMode(ui::ContentMode::scaleAspectFill);
  titleImage_->setClipsToBounds(true);
  root->addSubview(titleImage_);
  // The avatar straddles the lower edge of the banner: its top is 150 - 32 = 118 and its bottom
  // 182. It is added after the banner so that it lies over it.
  headImage_ =
      ui::ImageView::create(ui::Rect((width - kNearMateAvatarSize) / 2, kNearMateBannerHeight - kNearMateAvatarSize / 2,
                                     kNearMateAvatarSize, kNearMateAvatarSize));
  headImage_->setImage(ui::Image::named("defaultAvator"));
  headImage_->setClipsToBounds(true);
  // Half of the side of 64 makes the clipped square a circle.
  headImage_->layer().setCornerRadius(kNearMateAvatarSize / 2);
  headImage_->layer().setBorderColor(ui::Color::white());
  headImage_->layer().setBorderWidth(2);
  root->addSubview(headImage_);
  nameLabel_ = AppUtils::initUILabel("", 15, WQFramework::themeTxtDarkColor(),
                                     ui::Rect(0, headImage_->frame().maxY() + 6, width, 20));
  nameLabel_->setTextAlignment(ui::TextAlignment::center);
  root->addSubview(nameLabel_);
  // Everything below hangs on the name label: it spans 188 to 208, so the rows start at 220, 264
  // and 308, and the button at 220 + 132 + 24 = 376.
  const double top = nameLabel_->frame().maxY() + 12;
  phone_ = nearMateRow(*root, top, "手机号码", "");
  // "暂无" stays on show when the profile brings a need that setRequirement does not know.
  requirement_ = nearMateRow(*root, top + kNearMateRowHeight, "购车需求", "暂无");
  brand_ = nearMateRow(*root, top + 2 * kNearMateRowHeight, "关注品牌", "");
  addFrienchBg_ = ui::Button::create(ui::Rect(20, top + 3 * kNearMateRowHeight + 24, width - 40, 40));
  addFrienchBg_->setTitle("加为好友");
  addFrienchBg_->setTitleColor(ui::Color::white());
  addFrienchBg_->layer().setCornerRadius(5);
  // shared_from_this() needs a shared owner, so this cannot run from the constructor; create()
  // provides the owner.
  addFrienchBg_->addTarget(std::static_pointer_cast<RVNearMateDetailCtr>(shared_from_this()),
                           "addFriench:", &RVNearMateDetailCtr::addFriench, ui::ControlEvent::kTouchUpInside);
  root->addSubview(addFrienchBg_);
}

void RVNearMateDetailCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // First, because the reply handler and the button colour below both use the views made here.
  loadInterface();
  getData();
  dataArr_ = base::Value::dictionary();
  setTitle("团友信息");
  view()->setBackgroundColor(WQFramework::themeBgColor());
  // The theme may have no colour set; the button then gets this fixed blue.
  addFrienchBg_->setBackgroundColor(WQFramework::themeColor().value_or(ui::Color::fromRGB(0x25, 0xAC, 0xDF)));
}

void RVNearMateDetailCtr::getData() {
  // Put up before the request; applyProfile takes it down when the reply arrives.
  AlertUtils::showLoadingWithMessage("请稍候", view());
  auto [onReply, onFailure] = replyTo(this, &RVNearMateDetailCtr::applyProfile);
  ComData::shareInstance()->getNearMateDetailInfoWithMateId(information_["userid"], onReply, onFailure);
}

void RVNearMateDetailCtr::applyProfile(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  // A reply whose "data" is missing or of another kind becomes an empty dictionary, so the lookups
  // that follow still work on a dictionary.
  dataArr_ = reply["data"].isDictionary() ? reply["data"] : base::Value::dictionary();
  setRequirement();
  fillProfile();
}

void RVNearMateDetailCtr::setRequirement() {
  // The need is compared as text, not as a number.
  const std::string need = MateInfo::text(dataArr_["requirementtype"]);
  if (need == "0") {
    requirement_->setText("我要买车");
  } else if (need == "1") {
    requirement_->setText("我要车险");
  } else if (need == "2") {
    requirement_->setText("我要保养");
  }
}

void RVNearMateDetailCtr::fillProfile() {
  nameLabel_->setText(MateInfo::text(dataArr_["nickname"]));
  // The phone number comes from the profile's "username" and goes through F::secureMobile before
  // it is shown.
  phone_->setText(F::secureMobile(MateInfo::text(dataArr_["username"])));
  brand_->setText(MateInfo::text(dataArr_["requirementbatch"]));
  ui::ImageLoader::loadImage(headImage_, MateInfo::text(dataArr_["avator"]), ui::Image::named("defaultAvator"));
}

void RVNearMateDetailCtr::addFriench() {}
