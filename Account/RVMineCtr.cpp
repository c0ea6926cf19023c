/*
 * Fills a table screen from a menu built in memory and a header of pictures that the server can
 * change. Loading the view creates the menu data, then the table, then the header, and each step
 * relies on the one before. Every appearance then requests the profile, and applyProfile writes
 * the reply into the header. A tap on a picture is remembered in currentImg_ and passes through
 * the sheet, the picker and an upload to changePicture, whose second request registers the
 * uploaded path. The new picture reaches the header when that second request succeeds.
 */
#include "Account/RVMineCtr.hpp"

#include "Account/MineTableViewCell.hpp"
#include "Account/RVAboutUsCtr.hpp"
#include "Account/RVFeedBackViewController.hpp"
#include "Account/RVSettingViewController.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/PictureSource.hpp"
#include "Widgets/ScreenReply.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kMineHeaderHeight = 240;
// The background starts 120 points above the header's top and ends at -120 + 320 = 200, which
// leaves the last 40 points of the 240-point header for the lower part of the avatar and the name.
constexpr double kMineBackgroundTop = -120;
constexpr double kMineBackgroundHeight = 320;
constexpr double kMineOrdersFooterHeight = 14;
// These two values go to the server as the type of change, and changePicture also uses them to
// find the view to update.
constexpr const char* kMineAvatarChange = "0";
constexpr const char* kMineBackgroundChange = "1";
constexpr ui::Size kMineUploadSize{400, 400};

base::Value mineRow(const char* image, const char* text) {
  return base::Value::dictionary({{"img", image}, {"text", text}});
}

// The uploaded picture's path: "url" of the reply's first "data" record, or nothing
// when the reply names none.
std::optional<std::string> mineUploadedPath(const base::Value& reply) {
  // A nil url and one with an empty text are treated alike, so a caller gets either a non-empty
  // path or nothing.
  const base::Value url = reply["data"].at(0)["url"];
  if (url.isNil() || url.description().empty()) { return std::nullopt; }
  return url.description();
}

}  // namespace

// The constructor is protected, so std::make_shared could not call it; hence the plain new inside
// the class.
std::shared_ptr<RVMineCtr> RVMineCtr::create() {
  return std::shared_ptr<RVMineCtr>(new RVMineCtr());
}

RVMineCtr::RVMineCtr() = default;

void RVMineCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

// The reply to this request is written into the header's views, so UIInit must have run first;
// viewDidLoad sees to that.
void RVMineCtr::viewWillAppear(bool animated) {
  BaseController::viewWillAppear(animated);
  loadData();
}

void RVMineCtr::UIInit() {
  setTitle("用户中心");
  // initData appends to the array, so it starts empty here; otherwise a second run would add both
  // sections again.
  arrData_ = base::Value::array();
  initData();

  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  tabMine_ = ui::TableView::create(ui::Rect(0, 0, screen.width(), screen.height() - 113), ui::TableViewStyle::plain);
  tabMine_->setBackgroundColor(ui::Color::clear());
  tabMine_->setBackgroundView(ui::View::create());
  tabMine_->setSeparatorInset(ui::EdgeInsets{0, 45, 0, 0});
  // The screen owns the table through tabMine_, so the table gets weak references back; strong
  // ones would form a cycle and keep both alive.
  tabMine_->setDataSource(base::weakSelf(this));
  tabMine_->setDelegate(base::weakSelf(this));
  view()->addSubview(tabMine_);
  initHeadView();
}

// The outer index is the table section and the inner one the row. didSelectRowAtIndexPath names
// its targets by these same positions, and heightForFooterInSection singles out section 0, so a
// change of order here must be made there too.
void RVMineCtr::initData() {
  base::Value orders = base::Value::array({mineRow("mine_shopbag", "我的订单")});
  base::Value others = base::Value::array(
      {mineRow("mine_config", "设置"), mineRow("mine_info", "关于路骁会"), mineRow("mine_note", "意见反馈")});
  arrData_.append(orders);
  arrData_.append(others);
}

// Runs after tabMine_ is created, because the finished header is attached to it at the end.
void RVMineCtr::initHeadView() {
  auto self = base::weakSelf(this).lock();
  const double w = ui::Screen::mainScreen()->bounds().width();
  auto header = ui::View::create(ui::Rect(0, 0, w, kMineHeaderHeight));

  imgView_ = ui::ImageView::create(ui::Rect(0, kMineBackgroundTop, w, kMineBackgroundHeight));
  imgView_->setImage(ui::Image::named("avatar_bg.jpg"));
  imgView_->setAccessibilityIdentifier("profileBackground");
  imgView_->setUserInteractionEnabled(true);
  imgView_->addGestureRecognizer(ui::TapGestureRecognizer::create(self, "clickBg", &RVMineCtr::clickBg));
  header->addSubview(imgView_);

  const double backgroundBottom = imgView_->frame().maxY();
  // With the background ending at 200, this frame spans 173 to 239: it overlaps the picture by 27
  // points and ends one point inside the header. The radius of 33 is half the side, which makes it
  // a circle.
  auto avatarFrame = ui::View::create(ui::Rect(17, backgroundBottom - 27, 66, 66));
  avatarFrame->setBackgroundColor(ui::Color::white());
  avatarFrame->layer().setCornerRadius(33);
  avatarFrame->setClipsToBounds(true);
  header->addSubview(avatarFrame);

  // A 60-point circle inset by 3 in the 66-point white frame, so a white ring of 3 points shows
  // around the avatar.
  imgHead_ = ui::ImageView::create(ui::Rect(3, 3, 60, 60));
  imgHead_->layer().setCornerRadius(30);
  imgHead_->setClipsToBounds(true);
  // The avatar from the session record fills the header until the profile reply arrives and
  // applyProfile loads the one it names.
  ui::ImageLoader::loadImage(imgHead_, SessionStore::current().record()["avator"].description(),
                             ui::Image::named("avatar_bg.jpg"));
  imgHead_->setAccessibilityIdentifier("avatar");
  imgHead_->setUserInteractionEnabled(true);
  imgHead_->addGestureRecognizer(ui::TapGestureRecognizer::create(self, "clickAvatar", &RVMineCtr::clickAvatar));
  avatarFrame->addSubview(imgHead_);

  const ui::Font font = ui::Font::system(13);
  // The name starts at x = 17 + 66 + 10 = 93 and y = 210, to the right of the avatar and just
  // below the background picture.
  lblName_ =
      ui::Label::create(ui::Rect(avatarFrame->frame().maxX() + 10, backgroundBottom + 10, w - 83, font.lineHeight()));
  lblName_->setFont(font);
  lblName_->setTextColor(ui::Color::black());
  lblName_->setBackgroundColor(ui::Color::clear());
  lblName_->setText(SessionStore::current().nickName().description());
  header->addSubview(lblName_);

  tabMine_->setTableHeaderView(header);
}

void RVMineCtr::loadData() {
  AlertUtils::showLoadingWithMessage("请稍候", view());
  // replyTo turns the member function into the two callbacks the request takes, one for a reply
  // and one for a failure.
  auto [onReply, onFailure] = replyTo(this, &RVMineCtr::applyProfile);
  ComData::shareInstance()->getNearMateDetailInfoWithMateId(SessionStore::current().userId(), onReply, onFailure);
}

void RVMineCtr::applyProfile(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  const base::Value data = reply["data"];
  ui::ImageLoader::loadImage(imgHead_, data["avator"].description(), ui::Image::named("defaultAvator"));
  ui::ImageLoader::loadImage(imgView_, data["bgurl"].description(), ui::Image::named("avatar_bg.jpg"));
  // The name comes from the session and not from the reply, so a nickname changed there since the
  // last visit shows up now.
  lblName_->setText(SessionStore::current().nickName().description());
}

// currentImg_ must be set before the sheet opens: the picker's answer doesn't say which picture
// was tapped, and didFinishPickingMediaWithInfo reads it from here.
void RVMineCtr::clickAvatar() {
  currentImg_ = imgHead_;
  showPictureChoice();
}

void RVMineCtr::clickBg() {
  currentImg_ = imgView_;
  showPictureChoice();
}

void RVMineCtr::showPictureChoice() {
  view()->endEditing(true);
  PictureSource::showSheet(view(), base::weakSelf(this));
}

void RVMineCtr::clickedButtonAtIndex(ui::ChoiceSheet&, long index) {
  // A button that stands for no picture source yields an empty optional, and then no picker opens.
  if (auto source = PictureSource::sourceForButton(index)) { takePicker(*source); }
}

void RVMineCtr::takePicker(ui::ImagePickerSourceType source) {
  PictureSource::presentPicker(*this, source, base::weakSelf(this));
}

void RVMineCtr::didFinishPickingMediaWithInfo(ui::ImagePicker& picker, const ui::ImagePickerMedia& media) {
  // The edited picture is the one used; a pick that carries none ends in the branch below without
  // an upload.
  const ui::ImagePtr picked = media.editedImage;
  if (!picked) {  // nothing to send: a pick without a picture
    picker.dismissViewControllerAnimated(/*animated=*/true);
    return;
  }
  std::string jpeg;
  // The 400 by 400 size applies to the uploaded data, which is written into jpeg. The header later
  // shows the picked image itself.
  AppUtils::imageHandleWithOriginalImage(NormalToolKit::reSizeImage(picked, kMineUploadSize), jpeg);
  // The choice is fixed now and travels with the callback. Whatever is not the avatar view counts
  // as the background.
  const std::string type = currentImg_ == imgHead_ ? kMineAvatarChange : kMineBackgroundChange;
  AlertUtils::showToastWithMessage("上传头像", view(), kUploadSpinnerSeconds, /*beIndeter=*/true);
  auto [onReply, onFailure] = replyTo(
      this, [type, picked](RVMineCtr& screen, const base::Value& reply) { screen.changePicture(reply, type, picked); },
      kQuietFailure);
  // One picture is sent, which fits mineUploadedPath reading just the first record of the reply.
  // The progress callback does nothing.
  ComData::shareInstance()->uploadImgs(
      {std::move(jpeg)}, onReply, [](std::int64_t, std::int64_t) {}, onFailure);
  // The picker closes without waiting for the upload, whose outcome is reported on this screen.
  picker.dismissViewControllerAnimated(/*animated=*/true);
}

// The second half of a picture change: the upload has stored the file, and this request makes its
// path the user's avatar or background. Until it succeeds, the header keeps the old picture.
void RVMineCtr::changePicture(const base::Value& uploadReply, const std::string& type, const ui::ImagePtr& picked) {
  const std::optional<std::string> path = mineUploadedPath(uploadReply);
  if (!path) {  // an upload that names no picture has failed
    AlertUtils::hideToastInView(view());
    return;
  }
  // The picture the pick was for, even if another tap chose the other one meanwhile.
  auto target = type == kMineAvatarChange ? imgHead_ : imgView_;
  auto [onReply, onFailure] = replyTo(
      this,
      [target, picked, path = *path](RVMineCtr& screen, const base::Value&) {
        AlertUtils::showToastWithMessage("上传成功", screen.view());
        target->setImage(picked);
        if (target == screen.imgHead_) {
          auto& defaults = base::UserDefaults::standard();
          defaults.setObject(HttpManager::shareManager()->baseUrl() + "/" + path, "avator");
          (void)defaults.synchronize();
        }
      },
      kQuietFailure);
  // The server gets the bare path, while the defaults above receive the full address: base URL, a
  // slash, then the path. Just the avatar is remembered there, not the background.
  ComData::shareInstance()->uploadModifyavator(*path, type, onReply, onFailure);
}

void RVMineCtr::imagePickerControllerDidCancel(ui::ImagePicker& picker) {
  picker.dismissViewControllerAnimated(/*animated=*/true);
}

int RVMineCtr::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int>(arrData_.size());
}

int RVMineCtr::numberOfRowsInSection(ui::TableView&, int section) {
  return static_cast<int>(arrData_.at(static_cast<size_t>(section)).size());
}

std::shared_ptr<ui::TableViewCell> RVMineCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when the cell has another type; a
  // new one is made in either case.
  auto cell =
      std::dynamic_pointer_cast<MineTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = MineTableViewCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  }
  cell->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator);
  // Filled on every call, because a reused cell still carries the row it showed before.
  cell->loadData(arrData_.at(static_cast<size_t>(indexPath.section)).at(static_cast<size_t>(indexPath.row)));
  return cell;
}

double RVMineCtr::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return MineTableViewCell::cellHegiht();
}

double RVMineCtr::heightForFooterInSection(ui::TableView&, int section) {
  // Puts a gap of 14 points between the orders row and the second section.
  return section == 0 ? kMineOrdersFooterHeight : 0;
}

void RVMineCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  std::shared_ptr<ui::ViewController> next;
  if (indexPath.section == 0 && indexPath.row == 0) {
    next = openers().mineOrders();
  } else if (indexPath.section == 1 && indexPath.row == 0) {
    next = RVSettingViewController::create();
  } else if (indexPath.section == 1 && indexPath.row == 1) {
    next = RVAboutUsCtr::create();
  } else if (indexPath.section == 1 && indexPath.row == 2) {
    next = RVFeedBackViewController::create();
  }
  auto nav = navigationController();
  // Covers an index pair with no target above as well as a screen that is not in a navigation
  // stack; nothing is pushed then.
  if (!next || !nav) { return; }
  // Set before the push, since the flag concerns how the pushed screen is brought in.
  next->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(next, /*animated=*/true);
}
