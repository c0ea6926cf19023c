/*
 * Lets the user write a talk with a brand and photos, publish it and, if chosen, share it to the
 * WeChat timeline. Photos are kept as encoded data, and the thumbnails are rebuilt from that list
 * after each change. Publishing checks the input, uploads the photos if there are any, sends the
 * talk with the ids the upload returned, then shares or closes after a short delay. One flag
 * blocks a second publish from the first accepted tap until a failure clears it. Callbacks hold
 * the screen weakly, so a late one does nothing once it is gone.
 */
#include "Community/RVPublishCarMateTalkCtr.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/SharingService.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/Touch.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/PictureSource.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIButton+WQFramework.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIView+Position.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double kPublishThumbSide = 65;
// A thumbnail of 65 plus a gap of 4, used both across and down.
constexpr double kPublishThumbPitch = 69;
constexpr double kPublishKeyboardHeight = 216;
constexpr double kPublishAnimationSeconds = 0.3;
constexpr ui::Size kPublishPhotoPixels{400, 400};

ui::Color publishThemeColor() {
  return WQFramework::themeColor().value_or(ui::Color::fromRGB(37, 172, 223));
}

std::string publishCityName() {
  const base::Value city = SessionStore::current().cityName();
  // With no city the text is empty, and the location tag shrinks to its padding of 35 points.
  return city.isNil() ? std::string() : city.description();
}

}  // namespace

// The block is kept until the screen closes; popToParentCtr runs it then, whether or not the talk
// was shared.
std::shared_ptr<RVPublishCarMateTalkCtr> RVPublishCarMateTalkCtr::initWithBlock(Block block) {
  return std::shared_ptr<RVPublishCarMateTalkCtr>(new RVPublishCarMateTalkCtr(std::move(block)));
}

RVPublishCarMateTalkCtr::RVPublishCarMateTalkCtr(Block block) : fBlock_(std::move(block)) {}

void RVPublishCarMateTalkCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

void RVPublishCarMateTalkCtr::UIInit() {
  auto self = base::weakSelf(this);
  // The targets and delegates below are made from a shared pointer, so the object must already
  // have an owner: this cannot run from the constructor.
  auto strong = self.lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double W = screen.width();
  const double H = screen.height();

  setTitle("车友话题");
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::create("发布", ui::BarButtonItemStyle::plain,
                                ui::makeTargetAction(strong, "clickPublish", &RVPublishCarMateTalkCtr::clickPublish)));

  mainScroll_ = ui::ScrollView::create(ui::Rect(0, 0, W, H - 64));
  mainScroll_->setBackgroundColor(ui::Color::white());
  auto endEditing = ui::TapGestureRecognizer::create(strong, "clickScroll", &RVPublishCarMateTalkCtr::clickScroll);
  // Makes shouldReceiveTouch decide which touches this tap may have; without it a tap inside the
  // text box would end editing too.
  endEditing->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(strong));
  mainScroll_->addGestureRecognizer(endEditing);
  view()->addSubview(mainScroll_);

  content_ = ui::TextView::create(ui::Rect(0, 10, W, 150));
  content_->setFont(ui::Font::system(14));
  content_->setAccessibilityIdentifier("talk.publish.content");
  content_->setBackgroundColor(ui::Color::white());
  content_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(strong));
  mainScroll_->addSubview(content_);
  contentPromt_ = AppUtils::initUILabel("请输入内容", 14, ui::Color::gray(),
                                        ui::Rect(10, 10, 100, ui::Font::system(14).lineHeight()));
  // The placeholder is a child of the text box and is shown and hidden by the editing callbacks.
  content_->addSubview(contentPromt_);

  // The rest of the page is stacked from here: the box ends at 160, so this row is at 165, the
  // share bar at 190, the two picture buttons at 239 and the thumbnails at 284.
  const double rowTop = content_->frame().maxY() + 5;
  selectBt_ = ui::Button::create();
  WQFramework::setLineColorTheme(
      *selectBt_, publishThemeColor(), ui::Rect(10, rowTop, 100, 22), std::string("请选择车友品牌"),
      ui::Font::system(12),
      ui::makeTargetAction(strong, "clickSelectBrand", &RVPublishCarMateTalkCtr::clickSelectBrand));
  mainScroll_->addSubview(selectBt_);

  const std::string city = publishCityName();
  // The tag grows with the city name and keeps its right edge 15 points from the screen's: a text
  // 24 wide gives a tag 59 wide, which starts at 246 on a screen 320 wide.
  const double tagWidth = AppUtils::sizeWithFont(ui::Font::system(12), city).width + 35;
  auto location = ui::Button::create(ui::Rect(W - 15 - tagWidth, rowTop, tagWidth, 22));
  // The tag only displays the city, so it takes no taps.
  location->setUserInteractionEnabled(false);
  location->setImage(ui::Image::named("loc_ic"));
  location->setTitle(city);
  location->titleLabel()->setFont(ui::Font::system(12));
  location->setTitleColor(publishThemeColor());
  location->setTitleEdgeInsets(ui::EdgeInsets{0, 0, 0, -8});
  location->layer().setBorderWidth(1);
  location->layer().setBorderColor(publishThemeColor());
  // Half the height of 22, which makes the ends of the tag round.
  location->layer().setCornerRadius(11);
  location->setClipsToBounds(true);
  mainScroll_->addSubview(location);

  auto shareBar = ui::View::create(ui::Rect(0, location->frame().maxY() + 3, W, 44));
  shareBar->layer().setBorderWidth(1);
  shareBar->layer().setBorderColor(ui::Color::fromRGB(224, 224, 224));
  mainScroll_->addSubview(shareBar);
  auto camera = ui::Button::create(ui::Rect(10, 2, 40, 40));
  camera->setImage(ui::Image::named("takePhoto"));
  camera->addTarget(ui::makeTargetAction(strong, "clickPhoto:", &RVPublishCarMateTalkCtr::clickPhoto),
                    ui::ControlEvent::kTouchUpInside);
  shareBar->addSubview(camera);
  auto shareTo = AppUtils::initUILabel("分享到:", 12, ui::Color::gray(), ui::Rect(W - 100, 2, 50, 40));
  shareTo->setTextAlignment(ui::TextAlignment::center);
  shareBar->addSubview(shareTo);
  // The selected state of this button is the only record of the wish to share: clickShare flips it
  // and successHandle reads it after publishing.
  shareBt_ = ui::Button::create(ui::Rect(W - 50, 2, 40, 40));
  shareBt_->setImage(ui::Image::named("syn_weixin_gray"));
  shareBt_->setImage(ui::Image::named("syn_weixin_selected"), ui::ControlState::kSelected);
  shareBt_->addTarget(ui::makeTargetAction(strong, "clickShare:", &RVPublishCarMateTalkCtr::clickShare),
                      ui::ControlEvent::kTouchUpInside);
  shareBar->addSubview(shareBt_);

  const double buttonsTop = shareBar->frame().maxY() + 5;
  auto take = ui::Button::create(ui::Rect(7, buttonsTop, 150, 40));
  take->setImage(ui::Image::named("talk_takePhoto"));
  take->setAccessibilityIdentifier("talk.publish.take");
  take->addTarget(ui::makeTargetAction(strong, "clickTake", &RVPublishCarMateTalkCtr::clickTake),
                  ui::ControlEvent::kTouchUpInside);
  mainScroll_->addSubview(take);
  // On a screen 320 wide the two buttons fill 7 to 157 and 164 to 314.
  auto picture = ui::Button::create(ui::Rect(take->frame().maxX() + 7, buttonsTop, 150, 40));
  picture->setImage(ui::Image::named("talk_picture"));
  picture->setAccessibilityIdentifier("talk.publish.picture");
  picture->addTarget(ui::makeTargetAction(strong, "clickPicture", &RVPublishCarMateTalkCtr::clickPicture),
                     ui::ControlEvent::kTouchUpInside);
  mainScroll_->addSubview(picture);

  photoView_ = ui::View::create(ui::Rect(0, shareBar->frame().maxY() + 50, W, 81));
  photoView_->setBackgroundColor(ui::Color::white());
  mainScroll_->addSubview(photoView_);
}

// --- Brand ------------------------------------------------------------------------

void RVPublishCarMateTalkCtr::clickSelectBrand() {
  auto self = base::weakSelf(this);
  // The picker starts from the current need and brand, and hands both back together through the
  // callback.
  auto chooser = openers().brandPicker(
      reqType_, brandId_, /*notAllBrand=*/true, [self](unsigned long need, const base::Value& brand) {
        auto screen = self.lock();
        if (!screen) { return; }
        screen->reqType_ = need;
        // A choice without an id counts as no brand, which checkData refuses.
        screen->brandId_ = brand["brandid"].isNil() ? std::string(kNoBrand) : brand["brandid"].description();
        const std::string name = brand["brandname"].isNil() ? "" : brand["brandname"].description();
        screen->selectBt_->setTitle(name);
        // Measured at 14 points although the button was set up with a 12 point font, which leaves
        // room beside the title. The floor of 50 keeps the button wide enough to tap when the name
        // is short or empty.
        const double width = AppUtils::sizeWithFont(ui::Font::system(14), name).width;
        Position::setWidth(*screen->selectBt_, std::max(width, 50.0));
      });
  auto nav = UIUtils::currentNavCtr();
  // The app's current navigation controller comes first and the screen's own is the fallback; with
  // neither, or with no picker, the tap does nothing.
  if (!nav) { nav = navigationController(); }
  if (!chooser || !nav) { return; }
  chooser->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(chooser, /*animated=*/true);
}

// --- Photos -----------------------------------------------------------------------

bool RVPublishCarMateTalkCtr::refuseSeventhPhoto() {
  // Called before a picker or the sheet opens, so a full list is refused early.
  // didFinishPickingMediaWithInfo checks the limit again when the picture arrives.
  if (photoArray_.size() < kMaxPhotos) { return false; }
  AlertUtils::showToastWithMessage(fmt::format("图片不能超过{}张", kMaxPhotos), view());
  return true;
}

void RVPublishCarMateTalkCtr::clickPhoto() {
  // Ends editing before the sheet comes up, so the keyboard does not stay with it.
  mainScroll_->endEditing(true);
  if (refuseSeventhPhoto()) { return; }
  auto sheet = ui::ActionSheet::create("请选择一张图片", base::weakSelf(this), std::string("取消"), std::nullopt,
                                       {"我的图库", "拍照上传"});
  sheet->setActionSheetStyle(ui::ActionSheetStyle::defaultStyle);
  sheet->showInView(mainScroll_);
}

void RVPublishCarMateTalkCtr::clickedButtonAtIndex(ui::ActionSheet& /*sheet*/, long index) {
  // The indexes follow the order of the titles in clickPhoto: 0 is the library, 1 the camera.
  // Change both together. Any other index, such as a cancel, opens nothing.
  if (index == 0) {
    takePicker(ui::ImagePickerSourceType::photoLibrary);
  } else if (index == 1) {
    takePicker(ui::ImagePickerSourceType::camera);
  }
}

void RVPublishCarMateTalkCtr::clickTake() {
  if (refuseSeventhPhoto()) { return; }
  takePicker(ui::ImagePickerSourceType::camera);
}

void RVPublishCarMateTalkCtr::clickPicture() {
  if (refuseSeventhPhoto()) { return; }
  takePicker(ui::ImagePickerSourceType::photoLibrary);
}

void RVPublishCarMateTalkCtr::takePicker(ui::ImagePickerSourceType source) {
  // The sheet and both picture buttons end up here, and the picker reports back to this screen
  // through the weak reference.
  PictureSource::presentPicker(*this, source, base::weakSelf(this));
}

void RVPublishCarMateTalkCtr::didFinishPickingMediaWithInfo(ui::ImagePicker& picker,
                                                            const ui::ImagePickerMedia& media) {
  // Only a new camera shot is saved to the album, and in its original form; a library picture is
  // there already.
  if (picker.sourceType() == ui::ImagePickerSourceType::camera) {
    ui::ImagePicker::saveImageToSavedPhotosAlbum(media.originalImage, nullptr);
  }
  // Dismissed before the checks below, so the picker closes even when the picture is dropped.
  picker.dismissViewControllerAnimated(/*animated=*/true);
  // A picture that would be the seventh (two picks racing the limit) is dropped.
  if (!media.editedImage || photoArray_.size() >= kMaxPhotos) { return; }
  std::string data;
  // The edited picture is resized to 400 by 400 and encoded into data. If that stays empty,
  // nothing is added and the thumbnails stay as they are.
  AppUtils::imageHandleWithOriginalImage(NormalToolKit::reSizeImage(media.editedImage, kPublishPhotoPixels), data);
  if (data.empty()) { return; }
  photoArray_.push_back(std::move(data));
  updateUI();
}

void RVPublishCarMateTalkCtr::imagePickerControllerDidCancel(ui::ImagePicker& picker) {
  picker.dismissViewControllerAnimated(/*animated=*/true);
}

void RVPublishCarMateTalkCtr::updateUI() {
  // Walks a copy of the list, because removing a view changes the list being walked.
  for (const auto& old : std::vector<std::shared_ptr<ui::View>>(photoView_->subviews())) { old->removeFromSuperview(); }
  auto strong = base::weakSelf(this).lock();
  for (size_t i = 0; i < photoArray_.size(); ++i) {
    // Four to a row: photo 5 is in column 1 of row 1, so its corner is at 19 + 69 = 88 across and
    // 8 + 69 = 77 down.
    auto thumb = ui::ImageView::create(ui::Rect(19 + kPublishThumbPitch * static_cast<double>(i % 4),
                                                8 + kPublishThumbPitch * static_cast<double>(i / 4), kPublishThumbSide,
                                                kPublishThumbSide));
    // The tag is the photo's place in photoArray_; tapPhoto opens the viewer at that place.
    thumb->setTag(static_cast<int>(i));
    // Data that cannot be decoded leaves a blank thumbnail but still takes its place, so the later
    // views keep matching the list.
    if (auto image = ui::Image::fromData(photoArray_[i]); image.ok()) { thumb->setImage(image.value()); }
    thumb->setUserInteractionEnabled(true);
    thumb->addGestureRecognizer(
        ui::TapGestureRecognizer::create(strong, "tapPhoto:", &RVPublishCarMateTalkCtr::tapPhoto));
    photoView_->addSubview(thumb);
  }
  // Up to 3 photos give a height of 85, and 4 to 7 give 154: at 4 there is already room for the
  // row the next one would start.
  Position::setHeight(*photoView_, 85 + kPublishThumbPitch * static_cast<double>(photoArray_.size() / 4));
}

void RVPublishCarMateTalkCtr::tapPhoto(const std::shared_ptr<ui::GestureRecognizer>& sender) {
  auto tapped = sender ? sender->view() : nullptr;
  if (!tapped) { return; }
  std::vector<ui::PhotoViewerPhoto> photos;
  // updateUI adds the thumbnails in list order, so a position in the viewer is also a position in
  // photoArray_, which deleting relies on.
  for (const auto& thumb : photoView_->subviews()) {
    photos.push_back({"", std::dynamic_pointer_cast<ui::ImageView>(thumb)});
  }
  auto viewer = ui::PhotoViewer::create();
  viewer->setPhotos(std::move(photos));
  viewer->setCurrentPhotoIndex(tapped->tag());
  viewer->setDeleteEnabled(true);
  viewer->setDelegate(std::static_pointer_cast<ui::PhotoViewerDelegate>(base::weakSelf(this).lock()));
  viewer->show();
}

void RVPublishCarMateTalkCtr::photoBrowserDeleteWithIndex(ui::PhotoViewer& /*viewer*/, long index) {
  // The sign is tested first, since a negative index cast to size_t would be huge. An index
  // outside the list is ignored.
  if (index < 0 || static_cast<size_t>(index) >= photoArray_.size()) { return; }
  photoArray_.erase(photoArray_.begin() + index);
  // Rebuilds every thumbnail, because the photos after the deleted one move down by one and need
  // new tags.
  updateUI();
}

void RVPublishCarMateTalkCtr::clickShare() {
  shareBt_->setSelected(!shareBt_->isSelected());
}

bool RVPublishCarMateTalkCtr::shouldReceiveTouch(ui::GestureRecognizer& /*recognizer*/, const ui::Touch& touch) {
  // Climbs from the touched view to the top; a touch in the text box or in a view inside it is
  // refused, so the user can tap there and go on writing.
  for (auto v = touch.view; v; v = v->superview()) {
    if (v == content_) { return false; }
  }
  return true;
}

void RVPublishCarMateTalkCtr::clickScroll() {
  view()->endEditing(true);
}

// --- Keyboard and placeholder -----------------------------------------------------

void RVPublishCarMateTalkCtr::textViewDidBeginEditing(ui::TextView& textView) {
  // Hidden as soon as editing starts, before anything is typed; it returns at the end if the text
  // is still empty.
  contentPromt_->setHidden(true);
  const double y = textView.convertRectToView(textView.bounds(), mainScroll_.get()).y();
  // How far the spot 161 points below the box's top lies under the keyboard's upper edge. In a
  // scroll view 504 high, a box at 10 gives 171 - 288 = -117 and nothing moves; one at 200 would
  // give 361 - 288 = 73 and the page would slide up by 73.
  const double shift = std::trunc((y + 161) - (mainScroll_->frame().height() - kPublishKeyboardHeight));
  if (shift < 1) { return; }
  const ui::Rect frame = mainScroll_->frame();
  // The block refers to local variables, so it has to run before this method returns.
  ui::View::animateWithDuration(kPublishAnimationSeconds, 0, ui::AnimationOption::kCurveEaseIn,
                                [&] { mainScroll_->setFrame(ui::Rect(0, -shift, frame.width(), frame.height())); });
}

bool RVPublishCarMateTalkCtr::textViewShouldEndEditing(ui::TextView& /*textView*/) {
  return true;
}

void RVPublishCarMateTalkCtr::textViewDidEndEditing(ui::TextView& textView) {
  // Here rather than when asked whether editing may end: every way of leaving the box
  // (a tap beside it, 发布, the photo button) forces the end, and is never asked.
  if (textView.text().empty()) { contentPromt_->setHidden(false); }
  // While a keyboard is still up the page keeps its shifted place; otherwise it slides back to the
  // top, which undoes the move made when editing began.
  if (keyboardIsVisible()) { return; }
  const ui::Rect frame = mainScroll_->frame();
  ui::View::animateWithDuration(kPublishAnimationSeconds, 0, ui::AnimationOption::kCurveEaseOut,
                                [&] { mainScroll_->setFrame(ui::Rect(0, 0, frame.width(), frame.height())); });
}

// --- Publishing -------------------------------------------------------------------

bool RVPublishCarMateTalkCtr::checkData() {
  // The text is checked before the brand, so a tap shows one message at a time.
  if (content_->text().empty()) {
    AlertUtils::showToastWithMessage("请输入内容", view());
    return false;
  }
  if (brandId_ == kNoBrand) {
    AlertUtils::showToastWithMessage("请选择品牌", view());
    return false;
  }
  return true;
}

void RVPublishCarMateTalkCtr::clickPublish() {
  // "发布" sits in the navigation bar, beyond the spinner's reach: a tap while the talk is
  // on its way (or published, the screen about to close) would publish it once more.
  if (sending_) { return; }
  view()->endEditing(true);
  if (!checkData()) { return; }
  // Set only after the checks pass, so refused input does not block the next tap. Either failure
  // handler clears it; success leaves it set while the screen waits to close.
  sending_ = true;
  AlertUtils::showToastWithMessage("发布话题中", view(), kPublishSpinnerSeconds, /*beIndeter=*/true);
  // Without photos there is nothing to upload, and the talk goes out with an empty list of ids.
  if (photoArray_.empty()) {
    publish(base::Value::array());
    return;
  }
  auto [onReply, onFailure] = replyTo(
      this,
      [](RVPublishCarMateTalkCtr& screen, const base::Value& reply) {
        base::Value ids = base::Value::array();
        // Gathers the ids of the uploaded pictures in the order of the reply; the talk refers to
        // its pictures by these.
        for (const auto& record : reply["data"].items()) { ids.append(record["id"]); }
        screen.publish(ids);
      },
      [](RVPublishCarMateTalkCtr& screen, const std::string& message) {
        // Cleared so that the user can try again; without this every later tap on "发布" would be
        // ignored.
        screen.sending_ = false;
        kQuietFailure(screen, message);
      });
  ComData::shareInstance()->uploadImgs(
      photoArray_, onReply, [](auto&&...) {}, onFailure);
}

void RVPublishCarMateTalkCtr::publish(const base::Value& imageIds) {
  auto [onReply, onFailure] = replyTo(this, &RVPublishCarMateTalkCtr::published,
                                      [](RVPublishCarMateTalkCtr& screen, const std::string& message) {
                                        // A new try starts again from clickPublish, so any photos
                                        // are uploaded once more.
                                        screen.sending_ = false;
                                        ToastFailure{}(screen, message);
                                      });
  // The text, need and brand are read here, after any upload, and not at the moment of the tap.
  ComData::shareInstance()->publishVelotrixTopic(content_->text(), imageIds, static_cast<int>(reqType_), brandId_,
                                                 onReply, onFailure);
}

void RVPublishCarMateTalkCtr::published(const base::Value& /*reply*/) {
  AlertUtils::showToastWithMessage("发布成功", view());
  // The delay gives the message time on screen before the next step. If the screen has gone by
  // then, neither sharing nor closing happens.
  base::RunLoop::main().postDelayed(kAfterPublishSeconds, [self = base::weakSelf(this)] {
    if (auto later = self.lock()) { later->successHandle(); }
  });
}

void RVPublishCarMateTalkCtr::successHandle() {
  auto sharing = APPManager::shareManager()->sharingService();
  // With sharing not chosen, or no sharing service at hand, the screen closes at once.
  if (!shareBt_->isSelected() || !sharing) {
    popToParentCtr(true);
    return;
  }
  // Title and link go into the service's own content object, so they must be set before the post.
  sharing->shareContent().weChatTimeline.title = kShareTitle;
  sharing->shareContent().weChatTimeline.url = kShareLink;
  auto self = base::weakSelf(this);
  sharing->postToPlatforms({sdk::kShareWeChatTimeline}, "", "", [self](const sdk::ShareResponse& response) {
    auto screen = self.lock();
    if (!screen) { return; }
    AlertUtils::showToastWithMessage(
        response.responseCode == sdk::kShareSuccess ? "分享到微信朋友圈成功" : "分享到微信朋友圈失败", screen->view());
    // The screen closes after the same delay whether sharing worked or not, because the talk
    // itself is already published.
    base::RunLoop::main().postDelayed(kAfterPublishSeconds, [self] {
      if (auto later = self.lock()) { later->popToParentCtr(true); }
    });
  });
}

void RVPublishCarMateTalkCtr::popToParentCtr(bool /*flag*/) {
  auto keep = base::weakSelf(this).lock();  // the pop may drop the last owner
  // The block runs before the pop, while the screen is still in the navigation stack; an empty
  // block is skipped.
  if (fBlock_) { fBlock_(); }
  if (auto nav = navigationController()) { nav->popViewControllerAnimated(true); }
}
