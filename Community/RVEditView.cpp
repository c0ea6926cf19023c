/*
 * A modal reply box is put together here: a cover the size of the screen whose panel holds the
 * controls and follows the keyboard. create() constructs the object and then runs build(), which
 * needs a shared owner in order to wire the controls, the tap and the keyboard observer. After
 * that, control arrives through callbacks: keyboardWillShow() moves the panel, clickTap() closes
 * the box, and clickSend() checks the text, hands it to the delegate and closes. Both closing
 * paths drop the keyboard first and then remove the view.
 */
#include "Community/RVEditView.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/GeometryValue.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/Touch.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"

namespace {

// The panel's bottom stays this far above the keyboard.
constexpr double kEditViewKeyboardGap = 240;

}  // namespace

std::shared_ptr<RVEditView> RVEditView::create() {
  auto box = std::shared_ptr<RVEditView>(new RVEditView());
  // build() runs after the shared_ptr exists because it calls shared_from_this(), which has no
  // owner to return inside the constructor.
  box->build();
  return box;
}

RVEditView::RVEditView() : ui::View(ui::Screen::mainScreen()->bounds()) {}

void RVEditView::build() {
  auto self = std::static_pointer_cast<RVEditView>(shared_from_this());
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  setBackgroundColor(ui::Color::black().withAlpha(0.8));
  auto tap = ui::TapGestureRecognizer::create(self, "clickTap", &RVEditView::clickTap);
  // Being the recognizer's delegate brings shouldReceiveTouch() into play, which limits the tap to
  // the cover.
  tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
  addGestureRecognizer(tap);

  whiteV_ = ui::View::create(ui::Rect(0, kPanelTop, w, kPanelHeight));
  whiteV_->setBackgroundColor(ui::Color::white());
  addSubview(whiteV_);

  closeBt_ = ui::Button::create(ui::Rect(10, 5, 30, 30));
  closeBt_->setImage(ui::Image::named("close_black_ic"));
  closeBt_->addTarget(ui::makeTargetAction(self, "clickTap", &RVEditView::clickTap), ui::ControlEvent::kTouchUpInside);
  whiteV_->addSubview(closeBt_);

  auto title = ui::Label::create(ui::Rect(0, 5, 60, 30));
  title->setText("回复楼主");
  title->setFont(ui::Font::system(13));
  title->setTextColor(ui::Color::fromRGB(51, 51, 51));
  title->setTextAlignment(ui::TextAlignment::center);
  Position::addSubViewToHorizontalCenter(*whiteV_, title);

  sendBt_ = ui::Button::create(ui::Rect(w - 55, 5, 50, 30));
  sendBt_->setTitle("发表");
  sendBt_->titleLabel()->setFont(ui::Font::system(13));
  sendBt_->setTitleColor(WQFramework::themeColor());
  sendBt_->addTarget(ui::makeTargetAction(self, "clickSend", &RVEditView::clickSend), ui::ControlEvent::kTouchUpInside);
  whiteV_->addSubview(sendBt_);

  auto line = ui::View::create(ui::Rect(5, 40, w - 10, 1));
  line->setBackgroundColor(ui::Color::fromRGB(233, 233, 233));
  whiteV_->addSubview(line);

  contentViewText_ = UIPlaceHolderTextView::create(ui::Rect(5, 41, w - 10, 120));
  contentViewText_->setPlaceholder("请输入回复内容");
  contentViewText_->setAccessibilityIdentifier("talk.reply.text");
  contentViewText_->setPlaceholderColor(ui::Color::fromRGB(201, 201, 201));
  whiteV_->addSubview(contentViewText_);

  const std::string city =
      SessionStore::current().cityName().isNil() ? "" : SessionStore::current().cityName().description();
  const ui::Font cityFont = ui::Font::system(12);
  const double c = AppUtils::sizeWithFont(cityFont, city).width;
  // The left edge moves with the text so that the right edge stays 15 from the screen's side: with
  // w = 320 and c = 24, x is 246 and the width 59, ending at 305.
  cityBt_ = ui::Button::create(ui::Rect(w - 35 - c - 15, contentViewText_->frame().maxY() + 5, c + 35, 22));
  cityBt_->setImage(ui::Image::named("loc_ic"));
  cityBt_->setTitle(city);
  cityBt_->titleLabel()->setFont(cityFont);
  cityBt_->setTitleColor(WQFramework::themeColor());
  cityBt_->setTitleEdgeInsets(ui::EdgeInsets{0, 0, 0, -8});
  if (auto theme = WQFramework::themeColor()) { cityBt_->layer().setBorderColor(*theme); }
  cityBt_->layer().setBorderWidth(1);
  cityBt_->layer().setCornerRadius(11);
  cityBt_->setClipsToBounds(true);
  cityBt_->setUserInteractionEnabled(false);
  whiteV_->addSubview(cityBt_);

  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<RVEditView> weak = self;
  // The observer captures a weak pointer, so the subscription held by the box does not in turn
  // keep the box alive.
  keyboardShow_ = center.addObserverForName(std::string(ui::Keyboard::kWillShowNotification),
                                            [weak](const base::Notification& note) {
                                              if (auto box = weak.lock()) { box->keyboardWillShow(note.userInfo); }
                                            });
}

void RVEditView::focus() {
  contentViewText_->becomeFirstResponder();
}

void RVEditView::keyboardWillShow(const base::Value& userInfo) {
  const ui::Rect keyboard = ui::rectValue(userInfo[ui::Keyboard::kFrameBeginUserInfoKey]);
  const double h = ui::Screen::mainScreen()->bounds().height();
  // The offset is taken from the panel's top. On a 667 high screen with a 258 high keyboard the
  // top lands at 169, so the 200 high panel ends at 369, 40 above the keyboard's edge at 409. A
  // change of kPanelHeight needs a matching change of the constant.
  Position::setTop(*whiteV_, h - keyboard.height() - kEditViewKeyboardGap);
}

void RVEditView::clickTap() {
  auto keep = shared_from_this();  // removal may drop the last owner
  contentViewText_->resignFirstResponder();
  removeFromSuperview();
}

void RVEditView::clickSend() {
  const std::string text = contentViewText_->text();
  // The test is for zero length; a text of spaces passes and reaches the delegate untrimmed.
  if (text.empty()) {
    AlertUtils::showToastWithMessage("发布内容不能为空", std::static_pointer_cast<ui::View>(shared_from_this()));
    return;
  }
  auto delegate = delegate_.lock();
  // With the delegate gone the box stays open and keeps the typed text.
  if (!delegate) { return; }
  // The delegate may remove the box during its callback; this reference keeps the members used
  // afterwards valid.
  auto keep = shared_from_this();
  delegate->sendClickContent(text);
  contentViewText_->resignFirstResponder();
  removeFromSuperview();
}

bool RVEditView::shouldReceiveTouch(ui::GestureRecognizer& /*recognizer*/, const ui::Touch& touch) {
  // A touch on the panel or its controls carries that view instead, so typing or pressing a button
  // does not also count as a tap on the cover.
  return touch.view.get() == this;
}
