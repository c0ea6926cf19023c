/*
 * Builds the merchant form in code, checks it and sends it in two steps. viewDidLoad lays out the
 * views with buildForm and then has styleForm colour and wire them, so styleForm relies on those
 * views existing. The views hold most of the state: texts in the fields, pictures as the buttons'
 * background images, choices as button titles, with cityId_ and sellDict_ behind those titles.
 * clickConfirm runs checkData and uploads the pictures; submit takes the upload's reply and sends
 * the texts with the returned ids; submitted then schedules the main screen. The city and content
 * choosers answer through weak references, so an answer after the form is gone is dropped.
 */
#include "Account/RVEditInfoCtr.hpp"

#include "Account/AccountLogout.hpp"
#include "Account/BusinessContent.hpp"
#include "Account/RVNewProductContentCtr.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/NormalToolKit.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/PictureSource.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIPlaceHolderTextView.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace {

// The size handed to reSizeImage for each picture before it is encoded for the upload.
constexpr ui::Size kEditInfoUploadSize{400, 400};
constexpr double kEditInfoMargin = 15;
constexpr double kEditInfoLabelWidth = 80;
constexpr double kEditInfoRowHeight = 40;
constexpr double kEditInfoPhotoHeight = 180;

ui::Color editInfoBorderColor() {
  return ui::Color::fromRGB(211, 211, 211);
}

std::shared_ptr<ui::Label> editInfoLabel(const ui::Rect& frame, const char* text) {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::system(14));
  label->setTextColor(ui::Color::fromRGB(71, 71, 71));
  label->setText(text);
  return label;
}

// The upload's ids in the reply's order; none unless "data" lists one non-empty "id"
// for every picture sent.
std::optional<std::vector<base::Value>> editInfoUploadedIds(const base::Value& reply, size_t count) {
  const base::Value data = reply["data"];
  // The count has to match exactly because submit tells shop photos from the licence by position
  // alone. Three pictures sent and two ids returned gives no list at all, not a shorter one.
  if (!data.isArray() || data.size() != count) { return std::nullopt; }
  std::vector<base::Value> ids;
  for (const auto& record : data.items()) {
    const base::Value id = record["id"];
    // One bad id discards those already gathered. Emptiness is tested on the description, while
    // the value itself is kept in the form the server sent it.
    if (id.isNil() || id.description().empty()) { return std::nullopt; }
    ids.push_back(id);
  }
  return ids;
}

bool editInfoEmpty(const std::string& text) {
  return text.empty();  // spaces count as text
}

}  // namespace

// The constructor is protected, which std::make_shared cannot reach, hence the plain new. The form
// has to be owned by a shared_ptr, since weakSelf(this).lock() in buildForm and styleForm must
// yield a live pointer.
std::shared_ptr<RVEditInfoCtr> RVEditInfoCtr::create() {
  return std::shared_ptr<RVEditInfoCtr>(new RVEditInfoCtr());
}

RVEditInfoCtr::RVEditInfoCtr() = default;

void RVEditInfoCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("商户资料");
  buildForm();
  styleForm();
}

// Works from top to bottom with a running y that the row helpers advance, so the order of the
// calls is the order on screen, and a row added in the middle pushes down whatever follows. The
// content height does not follow: it is the constant kContentHeight, to be adjusted by hand.
void RVEditInfoCtr::buildForm() {
  auto self = base::weakSelf(this).lock();
  // The rows take their width from the screen once, here; the scroll view itself follows its
  // parent through the autoresizing mask.
  const double w = ui::Screen::mainScreen()->bounds().width();
  mainScroll_ = ui::ScrollView::create(view()->bounds());
  mainScroll_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  mainScroll_->setAccessibilityIdentifier("mainScroll");
  view()->addSubview(mainScroll_);

  // The fields start at 15 + 80 = 95. On a screen 320 wide they get 320 - 95 - 15 = 210.
  const double fieldX = kEditInfoMargin + kEditInfoLabelWidth;
  const double fieldWidth = w - fieldX - kEditInfoMargin;
  double y = 10;
  // Adds a label and a field at the current y, then moves y on by 50 (a row of 40 and a gap of
  // 10). Making the form the field's delegate is what brings the end of editing to
  // textFieldDidEndEditing.
  auto textRow = [&](const char* label, const char* placeholder, const char* id) {
    mainScroll_->addSubview(
        editInfoLabel(ui::Rect(kEditInfoMargin, y, kEditInfoLabelWidth, kEditInfoRowHeight), label));
    auto field = ui::TextField::create(ui::Rect(fieldX, y, fieldWidth, kEditInfoRowHeight));
    field->setBorderStyle(ui::TextBorderStyle::roundedRect);
    field->setFont(ui::Font::system(14));
    field->setPlaceholder(placeholder);
    field->setAccessibilityIdentifier(id);
    field->setDelegate(base::weakSelf(this));
    mainScroll_->addSubview(field);
    y += kEditInfoRowHeight + 10;
    return field;
  };
  // Same grid as textRow, but with a button that opens a chooser. The caller attaches the action,
  // and the title stays unset until a choice comes back.
  auto buttonRow = [&](const char* label, const char* id) {
    mainScroll_->addSubview(
        editInfoLabel(ui::Rect(kEditInfoMargin, y, kEditInfoLabelWidth, kEditInfoRowHeight), label));
    auto button = ui::Button::create(ui::Rect(fieldX, y, fieldWidth, kEditInfoRowHeight));
    button->setTitleColor(ui::Color::fromRGB(71, 71, 71));
    button->titleLabel()->setFont(ui::Font::system(14));
    button->setAccessibilityIdentifier(id);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
    // The right inset of 24 keeps a long title clear of the chevron, which begins 22 from the
    // button's right edge.
    button->setContentEdgeInsets(ui::EdgeInsets{0, 10, 0, 24});
    // A chevron says the row opens a chooser; it is no part of the title the checks read.
    auto chevron = ui::Label::create(ui::Rect(fieldWidth - 22, 0, 14, kEditInfoRowHeight));
    chevron->setText("›");
    chevron->setFont(ui::Font::system(20));
    chevron->setTextColor(ui::Color::fromRGB(171, 171, 171));
    // With interaction off, a touch on the chevron goes to the button below it, so the row
    // responds over its full width.
    chevron->setUserInteractionEnabled(false);
    button->addSubview(chevron);
    mainScroll_->addSubview(button);
    y += kEditInfoRowHeight + 10;
    return button;
  };

  shopName_ = textRow("商铺名称", "请输入商铺名称", "shopName");
  peopleName_ = textRow("负责人", "请输入负责人姓名", "peopleName");
  productPhone_ = textRow("联系电话", "请输入商户联系电话", "productPhone");
  productPhone_->setKeyboardType(ui::KeyboardType::phonePad);

  mainScroll_->addSubview(editInfoLabel(ui::Rect(kEditInfoMargin, y, w, 20), "店铺简介"));
  y += 25;
  // Kept in a local of the derived type because introuduce_ is declared as a plain TextView,
  // through which the placeholder cannot be set.
  auto intro = UIPlaceHolderTextView::create(ui::Rect(kEditInfoMargin, y, w - 2 * kEditInfoMargin, 100));
  intro->setPlaceholder("请输入店铺简介");
  intro->setFont(ui::Font::system(14));
  intro->layer().setBorderWidth(0.8);
  intro->layer().setBorderColor(editInfoBorderColor());
  intro->layer().setCornerRadius(6);
  intro->setAccessibilityIdentifier("introuduce");
  introuduce_ = intro;
  mainScroll_->addSubview(introuduce_);
  y += 110;

  // Both start without a title: the checks read an empty title as nothing chosen.
  productBt_ = buttonRow("经营内容", "productBt");
  productBt_->addTarget(ui::makeTargetAction(self, "sellContentClick:", &RVEditInfoCtr::sellContentClick),
                        ui::ControlEvent::kTouchUpInside);
  // Its action is attached in styleForm, together with those of the photo buttons.
  area_ = buttonRow("所在地区", "area");
  address_ = textRow("详细地址", "请输入商铺地址", "address");

  y += 10;
  mainScroll_->addSubview(editInfoLabel(ui::Rect(kEditInfoMargin, y, w, 20), "商铺照片（至少一张）"));
  y += 30;
  // The photos one below the other, as wide as the form: the form runs to its full length.
  auto photo = [&](const char* title, const std::string& id) {
    auto button = ui::Button::create(ui::Rect(kEditInfoMargin, y, w - 2 * kEditInfoMargin, kEditInfoPhotoHeight));
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setAccessibilityIdentifier(id);
    mainScroll_->addSubview(button);
    y += kEditInfoPhotoHeight + 10;
    return button;
  };
  // The slots must start without a background image: checkData and clickConfirm take one as the
  // sign of a chosen picture, so a decorative image here would be accepted and uploaded as a
  // photo.
  shopPhoto1_ = photo("+ 商铺照片1", "shopPhoto1");
  shopPhoto2_ = photo("+ 商铺照片2", "shopPhoto2");
  shopPhoto3_ = photo("+ 商铺照片3", "shopPhoto3");
  y += 10;

  mainScroll_->addSubview(editInfoLabel(ui::Rect(kEditInfoMargin, y, w, 20), "营业执照"));
  y += 30;
  passport_ = photo("+ 上传营业执照", "passport");
  y += 20;

  confirm_ = ui::Button::create(ui::Rect(kEditInfoMargin, y, w - 2 * kEditInfoMargin, 44));
  confirm_->setTitle("提交审核");
  confirm_->setTitleColor(ui::Color::white());
  confirm_->addTarget(ui::makeTargetAction(self, "clickConfirm:", &RVEditInfoCtr::clickConfirm),
                      ui::ControlEvent::kTouchUpInside);
  mainScroll_->addSubview(confirm_);
  y += 44 + 15;

  // Skip and log out share one row, which is why y is not advanced between them. At a width of 320
  // each gets (320 - 30) / 2 = 145, and the second starts at 160.
  const double half = (w - 2 * kEditInfoMargin) / 2;
  jumpBt_ = ui::Button::create(ui::Rect(kEditInfoMargin, y, half, 36));
  jumpBt_->setTitle("跳过，先去逛逛");
  jumpBt_->setTitleColor(ui::Color::fromRGB(34, 179, 233));
  jumpBt_->titleLabel()->setFont(ui::Font::system(14));
  jumpBt_->addTarget(ui::makeTargetAction(self, "clickJump:", &RVEditInfoCtr::clickJump),
                     ui::ControlEvent::kTouchUpInside);
  mainScroll_->addSubview(jumpBt_);
  logoutBt_ = ui::Button::create(ui::Rect(kEditInfoMargin + half, y, half, 36));
  logoutBt_->setTitle("退出登录");
  logoutBt_->setTitleColor(ui::Color::fromRGB(171, 171, 171));
  logoutBt_->titleLabel()->setFont(ui::Font::system(14));
  logoutBt_->addTarget(ui::makeTargetAction(self, "logout:", &RVEditInfoCtr::logout), ui::ControlEvent::kTouchUpInside);
  mainScroll_->addSubview(logoutBt_);
}

void RVEditInfoCtr::styleForm() {
  auto self = base::weakSelf(this).lock();
  auto tap = ui::TapGestureRecognizer::create(self, "clickTap", &RVEditInfoCtr::clickTap);
  // The tap still reaches the introduction: it ends the editing before the text view
  // takes the focus, instead of keeping the text view from ever getting it.
  tap->setCancelsTouchesInView(false);
  mainScroll_->addGestureRecognizer(tap);
  mainScroll_->layer().setBorderWidth(1);
  mainScroll_->layer().setBorderColor(ui::Color::systemGray());

  confirm_->setBackgroundColor(ui::Color::fromRGB(34, 179, 233));
  confirm_->layer().setCornerRadius(22);

  for (const auto& chooser : {area_, productBt_}) {
    chooser->layer().setCornerRadius(6);
    chooser->layer().setBorderWidth(0.8);
    chooser->layer().setBorderColor(editInfoBorderColor());
    chooser->setBackgroundColor(ui::Color::white());
  }
  area_->addTarget(ui::makeTargetAction(self, "clickArea:", &RVEditInfoCtr::clickArea),
                   ui::ControlEvent::kTouchUpInside);

  // One handler serves the four picture buttons; clickPhoto tells them apart by the sender.
  for (const auto& photo : {shopPhoto1_, shopPhoto2_, shopPhoto3_, passport_}) {
    photo->addTarget(ui::makeTargetAction(self, "clickPhoto:", &RVEditInfoCtr::clickPhoto),
                     ui::ControlEvent::kTouchUpInside);
    photo->setBackgroundColor(ui::Color::fromRGB(204, 204, 204));
  }
}

// Layout follows viewDidLoad, so mainScroll_ exists by now. The height is fixed, not measured:
// buildForm's last row starts at 1364 and ends at 1400, which leaves 75 of the 1475 spare. Rows
// reaching past that would lie outside the scrollable area.
void RVEditInfoCtr::viewDidLayoutSubviews() {
  BaseController::viewDidLayoutSubviews();
  mainScroll_->setContentSize(ui::Size{ui::Screen::mainScreen()->bounds().width(), kContentHeight});
}

// Takes the focus from whichever view inside the form has it, so no field needs naming here.
void RVEditInfoCtr::clickTap() {
  view()->endEditing(true);
}

void RVEditInfoCtr::clickArea(const std::shared_ptr<ui::Button>&) {
  auto cities =
      openers().cityPicker(SessionStore::current().cityName(),
                           [weak = base::weakSelf(this)](const base::Value& cityName, const base::Value& cityId) {
                             auto self = weak.lock();
                             if (!self) { return; }
                             // Id and title change together. checkData looks only at the title
                             // while submit sends the id, so setting one without the other would
                             // let a form pass with the wrong city.
                             self->cityId_ = cityId;
                             self->area_->setTitle(cityName.description());
                           });
  auto nav = navigationController();
  // The city list is only ever pushed; without a navigation controller the tap does nothing,
  // whereas sellContentClick falls back to presenting its picker.
  if (!cities || !nav) { return; }
  cities->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(cities, /*animated=*/true);
}

void RVEditInfoCtr::sellContentClick(const std::shared_ptr<ui::Button>&) {
  auto picker = RVNewProductContentCtr::create();
  // Reopening the picker starts from the earlier choice. Before the first one sellDict_ is no
  // dictionary, so an empty dictionary takes its place.
  picker->setMutD(sellDict_.isDictionary() ? sellDict_ : base::Value::dictionary());
  picker->setBlock([weak = base::weakSelf(this)](const base::Value& content) {
    if (auto self = weak.lock()) { self->contentChosen(content); }
  });
  if (auto nav = navigationController()) {
    nav->pushViewController(picker, /*animated=*/true);
  } else {
    presentViewController(picker, /*animated=*/true);
  }
}

// The title is what checkData reads, so content whose summary is empty still counts as nothing
// chosen, even though sellDict_ holds it.
void RVEditInfoCtr::contentChosen(const base::Value& content) {
  sellDict_ = content;
  productBt_->setTitle(BusinessContent::summary(content));
}

void RVEditInfoCtr::clickPhoto(const std::shared_ptr<ui::Button>& sender) {
  view()->endEditing(true);
  // The picture arrives several callbacks later, by way of clickedButtonAtIndex and takePicker,
  // and none of them names the slot. The button is therefore remembered before the sheet opens.
  currentCardBtn_ = sender;
  PictureSource::showSheet(view(), base::weakSelf(this));
}

void RVEditInfoCtr::clickedButtonAtIndex(ui::ChoiceSheet&, long index) {
  // An index without a source, such as cancel, ends the choice here and leaves the slot as it was.
  if (auto source = PictureSource::sourceForButton(index)) { takePicker(*source); }
}

void RVEditInfoCtr::takePicker(ui::ImagePickerSourceType source) {
  PictureSource::presentPicker(*this, source, base::weakSelf(this));
}

void RVEditInfoCtr::didFinishPickingMediaWithInfo(ui::ImagePicker& picker, const ui::ImagePickerMedia& media) {
  // A pick without a picture leaves the button as it was.
  if (media.editedImage && currentCardBtn_) {
    // The form stores the picture nowhere else: checkData looks for it on the button and
    // clickConfirm encodes it from there. Clearing the title takes the caption off the picture.
    currentCardBtn_->setBackgroundImage(media.editedImage);
    currentCardBtn_->setTitle("");
  }
  picker.dismissViewControllerAnimated(/*animated=*/true);
}

// Only closes the picker; a picture chosen earlier for the slot stays in place.
void RVEditInfoCtr::imagePickerControllerDidCancel(ui::ImagePicker& picker) {
  picker.dismissViewControllerAnimated(/*animated=*/true);
}

// Moves the view back to its resting position and keeps its size. buildForm sets this delegate on
// the text fields but not on the introduction, which is a text view.
void RVEditInfoCtr::textFieldDidEndEditing(ui::TextField&) {
  if (keyboardIsVisible()) { return; }  // focus moved to another field
  auto view = this->view();
  const ui::Rect frame = view->frame();
  ui::View::transitionWithView(view, 0.3, ui::AnimationOption::kCurveEaseOut,
                               [&] { view->setFrame(ui::Rect(0, kFormTop, frame.width(), frame.height())); });
}

bool RVEditInfoCtr::checkData() {
  // Returns false so that a check can report and leave in one statement. The focus is null for
  // choosers and pictures, which have no text to type.
  auto fail = [](const char* text, const std::shared_ptr<ui::Responder>& focus) {
    AlertUtils::showToastWithMessage(text);
    if (focus) { focus->becomeFirstResponder(); }
    return false;
  };
  auto hasPicture = [](const std::shared_ptr<ui::Button>& button) {
    return button->backgroundImageForState(ui::ControlState::kNormal) != nullptr;
  };
  if (editInfoEmpty(shopName_->text())) { return fail("请输入商铺名称", shopName_); }
  if (editInfoEmpty(peopleName_->text())) { return fail("请输入负责人姓名", peopleName_); }
  if (editInfoEmpty(productPhone_->text())) { return fail("请输入商户联系电话", productPhone_); }
  if (editInfoEmpty(introuduce_->text())) { return fail("请输入店铺简介", introuduce_); }
  // A title never set comes back as no value and is treated like an empty one.
  if (editInfoEmpty(productBt_->titleForState(ui::ControlState::kNormal).value_or(""))) {
    return fail("请输入经营内容", nullptr);
  }
  if (editInfoEmpty(area_->titleForState(ui::ControlState::kNormal).value_or(""))) {
    return fail("请选择商铺地区", nullptr);
  }
  if (editInfoEmpty(address_->text())) { return fail("请输入商铺地址", address_); }
  // Any one slot is enough. With only the third filled the check passes, and clickConfirm sends
  // two pictures: that photo and the licence.
  if (!hasPicture(shopPhoto1_) && !hasPicture(shopPhoto2_) && !hasPicture(shopPhoto3_)) {
    return fail("请至少上传一张商铺照片", nullptr);
  }
  // submit takes the last id for the licence, so a form without one must stop here; otherwise a
  // shop photo's id would be sent in its place.
  if (!hasPicture(passport_)) { return fail("请上传营业执照", nullptr); }
  return true;
}

void RVEditInfoCtr::clickConfirm(const std::shared_ptr<ui::Button>&) {
  if (!checkData()) { return; }
  ComData::Images images;
  // The licence has to stay last in this list, because submit splits the ids by position. Empty
  // slots are skipped without leaving a gap: photos 1 and 3 with the licence give three images in
  // that order.
  for (const auto& button : {shopPhoto1_, shopPhoto2_, shopPhoto3_, passport_}) {
    const ui::ImagePtr picture = button->backgroundImageForState(ui::ControlState::kNormal);
    if (!picture) { continue; }
    std::string jpeg;
    AppUtils::imageHandleWithOriginalImage(NormalToolKit::reSizeImage(picture, kEditInfoUploadSize), jpeg);
    images.push_back(std::move(jpeg));
  }
  // Taken before images is moved into the upload, after which its size can no longer be relied on.
  // The reply handler carries the count to submit for comparison with the ids.
  const size_t count = images.size();
  AlertUtils::showToastWithMessage("上传资料中", view(), kUploadSpinnerSeconds, /*beIndeter=*/true);
  auto [onReply, onFailure] = replyTo(
      this, [count](RVEditInfoCtr& screen, const base::Value& reply) { screen.submit(reply, count); }, kQuietFailure);
  ComData::shareInstance()->uploadImgs(
      std::move(images), onReply, [](std::int64_t, std::int64_t) {}, onFailure);
}

void RVEditInfoCtr::submit(const base::Value& uploadReply, size_t pictureCount) {
  const auto ids = editInfoUploadedIds(uploadReply, pictureCount);
  if (!ids) {  // a reply without an id for every picture is a failed upload
    // Takes down the upload message and stays on the form. The entries and pictures are untouched,
    // so confirming again repeats the upload from the start.
    AlertUtils::hideToastInView(view());
    return;
  }
  // The licence went last; the shop photos before it, in slot order.
  base::Value shopIds = base::Value::array();
  // With three ids, indexes 0 and 1 are shop photos and index 2 is the licence. Writing i + 1 <
  // size avoids subtracting from an unsigned size. checkData guarantees at least two pictures, so
  // back() below has an element to return.
  for (size_t i = 0; i + 1 < ids->size(); ++i) { shopIds.append((*ids)[i]); }
  const base::Value licenceId = ids->back();
  // Gives the JSON as a string value, or an empty Value when the conversion yields nothing.
  auto json = [](const base::Value& value) {
    auto text = AppUtils::dataTransferToJson(value);
    return text ? base::Value(std::move(*text)) : base::Value();
  };
  auto [onReply, onFailure] = replyTo(this, &RVEditInfoCtr::submitted);
  // The arguments are matched by position, several of them plain strings, so a swap would compile.
  // The content and the shop ids travel as JSON text, the city and licence ids as the values
  // received.
  ComData::shareInstance()->verifymerregWithDistributorname(
      shopName_->text(), peopleName_->text(), productPhone_->text(), cityId_, address_->text(), introuduce_->text(),
      json(sellDict_), json(shopIds), licenceId, onReply, onFailure);
}

// The message goes up first and the main screen follows after kMainScreenDelay, which leaves it
// one second on screen.
void RVEditInfoCtr::submitted(const base::Value& /*reply*/) {
  AlertUtils::showToastWithMessage("资料上传成功，正在审核中", view());
  // The main screen comes even if the form is gone by then.
  base::RunLoop::main().postDelayed(kMainScreenDelay, [] {
    if (auto appDelegate = AppDelegate::delegate()) { appDelegate->showMainCtr(); }
  });
}

void RVEditInfoCtr::logout(const std::shared_ptr<ui::Button>&) {
  AccountLogout::run(view());
}

void RVEditInfoCtr::clickJump(const std::shared_ptr<ui::Button>&) {
  gotoRootViewCtr();
}

// Makes the same switch as submitted, but at once; without an application delegate it does
// nothing.
void RVEditInfoCtr::gotoRootViewCtr() {
  if (auto appDelegate = AppDelegate::delegate()) { appDelegate->showMainCtr(); }
}
