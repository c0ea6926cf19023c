/*
 * Runs the chat input bar: a strip with three mode buttons and either a text input or a record
 * button, and below it room for the keyboard or a panel. Text growth and bottom space both change
 * the bar's frame while keeping its lower edge in place, then report the new height to the
 * delegate. The selected state of the three buttons is the mode, and buttonAction and the text
 * callbacks keep it in step with what is shown. The strip is made at creation, the controls when
 * the bar first gets a parent.
 */
#include "Chat/DXMessageToolBar.hpp"

#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXRecordView.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/ChatInputTextView.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/GeometryValue.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kToolBarButtonSize = 36;
constexpr double kToolBarButtonTop = 5;
constexpr double kToolBarStyleButtonX = 8;
constexpr double kToolBarInputX = 50;
// At a width of 320 the input is 172 wide and ends at 222, ten points before the face button at
// 232. The more button follows at 276 and ends at 312.
constexpr double kToolBarInputWidthLess = 148;
constexpr double kToolBarMoreHeight = 80;
constexpr double kToolBarFaceHeight = 200;
constexpr double kToolBarSwitchSeconds = 0.2;
constexpr double kToolBarInputFontSize = 17;
const ui::Rect kToolBarRecordViewFrame(90, 130, 140, 140);

}  // namespace

std::shared_ptr<DXMessageToolBar> DXMessageToolBar::create(const ui::Rect& frame) {
  ui::Rect rect = frame;
  // Clamped here as well as in setFrame, because the constructor hands the rectangle straight to
  // the base class and does not pass through the override.
  rect.size.height = std::max(rect.height(), kDefaultHeight);
  auto bar = std::shared_ptr<DXMessageToolBar>(new DXMessageToolBar(rect));
  bar->setupConfigure();
  return bar;
}

DXMessageToolBar::DXMessageToolBar(const ui::Rect& frame) : ui::View(frame) {}

DXMessageToolBar::~DXMessageToolBar() {
  keyboardObservation_.reset();
  delegate_.reset();
  // The text input may outlive the bar in someone's hands; it must not call back here.
  if (inputTextView_) { inputTextView_->setDelegate({}); }
}

std::shared_ptr<DXMessageToolBar> DXMessageToolBar::selfPtr() {
  return std::static_pointer_cast<DXMessageToolBar>(shared_from_this());
}

// Keeps the bar from getting lower than the bare strip. The origin is left alone, so a height
// raised here moves the lower edge down.
void DXMessageToolBar::setFrame(const ui::Rect& frame) {
  ui::Rect rect = frame;
  rect.size.height = std::max(rect.height(), kDefaultHeight);
  ui::View::setFrame(rect);
}

void DXMessageToolBar::setupConfigure() {
  version_ = base::doubleValueOfText(ui::Device::currentDevice()->systemVersion());
  // Has to be set before setupSubviews, which uses it as the upper bound of the first text height.
  maxTextInputViewHeight_ = kMaxTextHeight;
  activityButtomView_.reset();
  isShowButtomView_ = false;

  backgroundImageView_ = ui::ImageView::create(bounds());
  backgroundImageView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  backgroundImageView_->setBackgroundColor(ui::Color::clear());
  if (auto image = ui::Image::named("messageToolbarBg")) { backgroundImageView_->setImage(image->stretchable(0, 10)); }
  addSubview(backgroundImageView_);

  // The strip stays at the top of the bar with a height of its own. What the bar has beyond that
  // height is the bottom space.
  toolbarView_ = ui::View::create(ui::Rect(0, 0, frame().width(), kDefaultHeight));
  toolbarView_->setBackgroundColor(ui::Color::clear());
  toolbarBackgroundImageView_ = ui::ImageView::create(toolbarView_->bounds());
  toolbarBackgroundImageView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth |
                                                   ui::Autoresizing::kFlexibleHeight);
  toolbarBackgroundImageView_->setBackgroundColor(ui::Color::clear());
  toolbarView_->addSubview(toolbarBackgroundImageView_);
  addSubview(toolbarView_);

  // The weak capture keeps the observation from holding the bar alive, and the lock keeps the bar
  // alive while one notification is handled.
  keyboardObservation_ = base::NotificationCenter::defaultCenter().addObserverForName(
      std::string(ui::Keyboard::kWillChangeFrameNotification),
      [weak = base::weakSelf(this)](const base::Notification& notification) {
        if (auto self = weak.lock()) { self->keyboardWillChangeFrame(notification); }
      });
}

void DXMessageToolBar::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
  ui::View::willMoveToSuperview(newSuperview);
  // The controls are laid out from the width the bar has at this moment. This method also runs
  // when the bar moves to another parent or leaves one, so the button check makes sure they are
  // built once.
  if (newSuperview && !styleChangeButton_) { setupSubviews(); }
}

void DXMessageToolBar::setupSubviews() {
  auto self = selfPtr();
  const double width = frame().width();
  const unsigned topAndLeft = ui::Autoresizing::kFlexibleLeftMargin | ui::Autoresizing::kFlexibleTopMargin;

  styleChangeButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  styleChangeButton_->setAutoresizingMask(ui::Autoresizing::kFlexibleTopMargin);
  styleChangeButton_->setFrame(
      ui::Rect(kToolBarStyleButtonX, kToolBarButtonTop, kToolBarButtonSize, kToolBarButtonSize));
  // In all three mode buttons the selected picture is the keyboard, since a tap on a selected
  // button leads back to typing.
  styleChangeButton_->setImage(ui::Image::named("chatBar_record"), ui::ControlState::kNormal);
  styleChangeButton_->setImage(ui::Image::named("chatBar_keyboard"), ui::ControlState::kSelected);
  styleChangeButton_->addTarget(self, "buttonAction:", &DXMessageToolBar::buttonAction,
                                ui::ControlEvent::kTouchUpInside);
  // The three mode buttons share buttonAction, which tells them apart by their tags.
  styleChangeButton_->setTag(kStyleButtonTag);

  moreButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  moreButton_->setAutoresizingMask(topAndLeft);
  moreButton_->setFrame(ui::Rect(width - 44, kToolBarButtonTop, kToolBarButtonSize, kToolBarButtonSize));
  moreButton_->setImage(ui::Image::named("chatBar_more"), ui::ControlState::kNormal);
  moreButton_->setImage(ui::Image::named("chatBar_moreSelected"), ui::ControlState::kHighlighted);
  moreButton_->setImage(ui::Image::named("chatBar_keyboard"), ui::ControlState::kSelected);
  moreButton_->addTarget(self, "buttonAction:", &DXMessageToolBar::buttonAction, ui::ControlEvent::kTouchUpInside);
  moreButton_->setTag(kMoreButtonTag);
  moreButton_->setAccessibilityIdentifier("moreButton");

  faceButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  faceButton_->setAutoresizingMask(topAndLeft);
  faceButton_->setFrame(ui::Rect(width - 88, kToolBarButtonTop, kToolBarButtonSize, kToolBarButtonSize));
  faceButton_->setImage(ui::Image::named("chatBar_face"), ui::ControlState::kNormal);
  faceButton_->setImage(ui::Image::named("chatBar_faceSelected"), ui::ControlState::kHighlighted);
  faceButton_->setImage(ui::Image::named("chatBar_keyboard"), ui::ControlState::kSelected);
  faceButton_->addTarget(self, "buttonAction:", &DXMessageToolBar::buttonAction, ui::ControlEvent::kTouchUpInside);
  faceButton_->setTag(kFaceButtonTag);

  const ui::Rect inputFrame(kToolBarInputX, kToolBarButtonTop, width - kToolBarInputWidthLess, kToolBarButtonSize);
  inputTextView_ = ui::ChatInputTextView::create(inputFrame);
  inputTextView_->setAutoresizingMask(ui::Autoresizing::kFlexibleHeight);
  inputTextView_->setScrollEnabled(true);
  // One line of it measures the strip's 36 points.
  inputTextView_->setFont(ui::Font::system(kToolBarInputFontSize));
  inputTextView_->setReturnKeyType(ui::ReturnKeyType::send);
  // shouldChangeTextInRange has no check of its own for an empty text. This setting is what ties
  // the return key to there being some.
  inputTextView_->setEnablesReturnKeyAutomatically(true);
  inputTextView_->setPlaceholder(base::Bundle::localizedString("message.toolBar.inputPlaceHolder"));
  inputTextView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self));
  inputTextView_->setBackgroundColor(ui::Color::clear());
  inputTextView_->layer().setBorderColor(ui::Color::fromWhite(0.8, 1));
  inputTextView_->layer().setBorderWidth(0.65);
  inputTextView_->layer().setCornerRadius(6);
  // Clamped like every later height, so that the strip is back at 46 whenever the text
  // needs no more than the smallest height.
  previousTextViewContentHeight_ = std::clamp(measuredTextHeight(), kMinTextHeight, maxTextInputViewHeight_);

  recordButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  // Lies exactly over the text input, and setInputHidden shows one of the two at a time. It has no
  // resizing mask, so it does not grow with the strip. Entering record mode empties the input,
  // which shrinks the strip again.
  recordButton_->setFrame(inputFrame);
  recordButton_->titleLabel()->setFont(ui::Font::system(15));
  recordButton_->setTitleColor(ui::Color::darkGray(), ui::ControlState::kNormal);
  if (auto image = ui::Image::named("chatBar_recordBg")) {
    recordButton_->setBackgroundImage(image->stretchable(10, 10), ui::ControlState::kNormal);
  }
  if (auto image = ui::Image::named("chatBar_recordSelectedBg")) {
    recordButton_->setBackgroundImage(image->stretchable(10, 10), ui::ControlState::kHighlighted);
  }
  recordButton_->setTitle(base::Bundle::localizedString("message.toolBar.record.touch"), ui::ControlState::kNormal);
  recordButton_->setTitle(base::Bundle::localizedString("message.toolBar.record.send"), ui::ControlState::kHighlighted);
  recordButton_->setHidden(true);
  // A press starts a recording, lifting the finger inside ends it and lifting it outside cancels
  // it. Dragging out and back in reports the change without ending anything.
  recordButton_->addTarget(self, "recordButtonTouchDown", &DXMessageToolBar::recordButtonTouchDown,
                           ui::ControlEvent::kTouchDown);
  recordButton_->addTarget(self, "recordButtonTouchUpOutside", &DXMessageToolBar::recordButtonTouchUpOutside,
                           ui::ControlEvent::kTouchUpOutside);
  recordButton_->addTarget(self, "recordButtonTouchUpInside", &DXMessageToolBar::recordButtonTouchUpInside,
                           ui::ControlEvent::kTouchUpInside);
  recordButton_->addTarget(self, "recordDragOutside", &DXMessageToolBar::recordDragOutside,
                           ui::ControlEvent::kTouchDragExit);
  recordButton_->addTarget(self, "recordDragInside", &DXMessageToolBar::recordDragInside,
                           ui::ControlEvent::kTouchDragEnter);

  // Panels that are already set are kept. They are not added to the bar here: willShowBottomView
  // does that and also corrects their y, which depends on how tall the strip is by then. The more
  // panel gets no delegate here, so its taps have no effect until one is set.
  if (!moreView_) {
    moreView_ = DXChatBarMoreView::create(ui::Rect(0, kDefaultHeight, width, kToolBarMoreHeight), 1);
    moreView_->setBackgroundColor(ui::Color::lightGray());
    moreView_->setAutoresizingMask(ui::Autoresizing::kFlexibleTopMargin);
  }
  if (!faceView_) {
    auto face = DXFaceView::create(ui::Rect(0, kDefaultHeight, width, kToolBarFaceHeight));
    face->setDelegate(std::static_pointer_cast<DXFaceDelegate>(self));
    face->setBackgroundColor(ui::Color::lightGray());
    face->setAutoresizingMask(ui::Autoresizing::kFlexibleTopMargin);
    faceView_ = face;
  }
  // The overlay is not put into any view here. It is handed to the delegate with each recording
  // call.
  if (!recordView_) { recordView_ = DXRecordView::create(kToolBarRecordViewFrame); }

  toolbarView_->addSubview(styleChangeButton_);
  toolbarView_->addSubview(moreButton_);
  toolbarView_->addSubview(faceButton_);
  toolbarView_->addSubview(inputTextView_);
  toolbarView_->addSubview(recordButton_);
}

// ---- images and sizes

void DXMessageToolBar::setToolbarBackgroundImage(ui::ImagePtr image) {
  toolbarBackgroundImage_ = std::move(image);
  toolbarBackgroundImageView_->setImage(toolbarBackgroundImage_);
}

void DXMessageToolBar::setBackgroundImage(ui::ImagePtr image) {
  backgroundImage_ = std::move(image);
  backgroundImageView_->setImage(backgroundImage_);
}

void DXMessageToolBar::setMaxTextInputViewHeight(double height) {
  // A request can lower the limit but not lift it above kMaxTextHeight. The current height stays
  // as it is until the text is next measured.
  maxTextInputViewHeight_ = std::min(height, kMaxTextHeight);
}

// ---- text growth

double DXMessageToolBar::measuredTextHeight() const {
  // Before the controls exist there is nothing to measure, so the smallest height stands in.
  if (!inputTextView_) { return kMinTextHeight; }
  // Going through float drops tiny rounding noise before the ceil. A measured 36.00000000001
  // becomes 36 and not 37, which would make the bar jump by a point.
  const float fitted = static_cast<float>(inputTextView_->sizeThatFits(inputTextView_->frame().size).height);
  return std::ceil(fitted);
}

void DXMessageToolBar::textGrowth() {
  willShowInputTextViewToHeight(measuredTextHeight());
}

// Grows the bar upwards by moving its top and its height by the same amount. If the text height
// goes from 36 to 56, a bar at y 400 with height 46 moves to y 380 with height 66, and its lower
// edge stays at 446.
void DXMessageToolBar::willShowInputTextViewToHeight(double toHeight) {
  toHeight = std::max(toHeight, kMinTextHeight);
  // The upper limit is applied last, so it wins over the smallest height if the two conflict.
  toHeight = std::min(toHeight, maxTextInputViewHeight_);
  // Most keystrokes do not change the number of lines, and this keeps them from moving frames or
  // calling the delegate.
  if (toHeight == previousTextViewContentHeight_) { return; }

  const double change = toHeight - previousTextViewContentHeight_;
  ui::Rect rect = frame();
  rect.origin.y -= change;
  rect.size.height += change;
  setFrame(rect);

  // The strip has to grow by the same amount, because willShowBottomHeight takes the strip's
  // height as the base of the bar's. The text input follows through its flexible height, and an
  // open panel keeps its place at the bottom through its flexible top margin.
  ui::Rect strip = toolbarView_->frame();
  strip.size.height += change;
  toolbarView_->setFrame(strip);

  // Stored before the delegate is called, so that a measurement made during that call compares
  // with the new height.
  previousTextViewContentHeight_ = toHeight;
  if (auto delegate = this->delegate()) { delegate->didChangeFrameToHeight(frame().height()); }
}

// ---- space below the strip

void DXMessageToolBar::willShowBottomHeight(double bottomHeight) {
  // Sets the bar to the strip plus the given space and keeps the lower edge where it is. A bar at
  // y 434 with height 46 that is asked for 80 becomes 126 high, and its y is 434 + 46 - 126 = 354.
  const ui::Rect from = frame();
  const double toHeight = toolbarView_->frame().height() + bottomHeight;
  // Closing a bar that is already just the strip is skipped. Any other request goes on and reaches
  // the delegate, even when the height comes out the same.
  if (bottomHeight == 0 && from.height() == toolbarView_->frame().height()) { return; }
  isShowButtomView_ = bottomHeight != 0;
  setFrame(ui::Rect(from.x(), from.y() + from.height() - toHeight, from.width(), toHeight));
  if (auto delegate = this->delegate()) { delegate->didChangeFrameToHeight(toHeight); }
}

// Puts a panel below the strip in place of the current one, or closes it for null. Switching
// between two panels goes straight from one height to the other, without closing in between.
void DXMessageToolBar::willShowBottomView(const std::shared_ptr<ui::View>& bottomView) {
  // This also covers null when no panel is open. The space the keyboard takes is then left alone
  // here and is given back by keyboardWillChangeFrame.
  if (bottomView == activityButtomView_) { return; }
  if (bottomView) {
    willShowBottomHeight(bottomView->frame().height());
    ui::Rect rect = bottomView->frame();
    // Taken from the strip's current lower edge, since a text of several lines makes the strip
    // taller than when the panel was made.
    rect.origin.y = toolbarView_->frame().maxY();
    bottomView->setFrame(rect);
    addSubview(bottomView);
  } else {
    willShowBottomHeight(0);
  }
  if (activityButtomView_) { activityButtomView_->removeFromSuperview(); }
  activityButtomView_ = bottomView;
}

// Follows the keyboard with the bar, using the keyboard's own duration and curve so that both move
// together.
void DXMessageToolBar::keyboardWillChangeFrame(const base::Notification& notification) {
  const base::Value& info = notification.userInfo;
  const ui::Rect endFrame = ui::rectValue(info[ui::Keyboard::kFrameEndUserInfoKey]);
  const ui::Rect beginFrame = ui::rectValue(info[ui::Keyboard::kFrameBeginUserInfoKey]);
  const double duration = info[ui::Keyboard::kAnimationDurationUserInfoKey].doubleValue();
  // The notification gives the curve as a plain number, while the animation options carry it from
  // bit 16 upwards, so curve 1 becomes 65536 in the call below.
  const auto curve = static_cast<unsigned>(info[ui::Keyboard::kAnimationCurveUserInfoKey].intValue());
  const double screenHeight = ui::Screen::mainScreen()->bounds().height();

  // The animations block runs inside the call, while the bar lives.
  ui::View::animateWithDuration(
      duration, 0, (curve << 16) | ui::AnimationOption::kBeginFromCurrentState,
      [this, endFrame, beginFrame, screenHeight] {
        // A keyboard that starts at the screen's lower edge is coming up. On a screen 480 high, a
        // move from y 480 to y 264 with height 216 gives a bottom space of 216.
        if (beginFrame.y() == screenHeight) {
          willShowBottomHeight(endFrame.height());
          if (activityButtomView_) {
            // The panel is taken out directly. Going through willShowBottomView(nullptr) would set
            // the bottom space back to 0 under the rising keyboard.
            activityButtomView_->removeFromSuperview();
            activityButtomView_.reset();
          }
        } else if (endFrame.y() == screenHeight) {
          willShowBottomHeight(0);
        } else {
          // The keyboard was up and stays up, for instance with a new height, so just the space is
          // adjusted.
          willShowBottomHeight(endFrame.height());
        }
      },
      [](bool) {});
}

// ---- buttons

void DXMessageToolBar::setInputHidden(bool recordMode) {
  recordButton_->setHidden(!recordMode);
  inputTextView_->setHidden(recordMode);
}

// Switches between typing, recording, faces and the more panel. Selecting one button deselects the
// others, and deselecting a button brings the keyboard back.
void DXMessageToolBar::buttonAction(const std::shared_ptr<ui::Button>& button) {
  if (!button) { return; }
  // The delegate and the responder calls may lead to the last owner letting go of the bar. This
  // keeps it alive until the method returns, as in the other methods that do the same.
  auto keep = selfPtr();
  // The state is flipped first, so every test below reads the mode being entered and not the one
  // being left.
  button->setSelected(!button->isSelected());
  switch (button->tag()) {
    case kStyleButtonTag: {
      if (button->isSelected()) {
        faceButton_->setSelected(false);
        moreButton_->setSelected(false);
        willShowBottomView(nullptr);
        // Entering record mode discards what was typed. Setting the text from code is followed by
        // textGrowth throughout this class, so that the strip fits the new content.
        inputTextView_->setText("");
        textGrowth();
        inputTextView_->resignFirstResponder();
      } else {
        // Taking the focus runs textViewShouldBeginEditing, which deselects all three buttons, and
        // the rising keyboard then removes an open panel.
        inputTextView_->becomeFirstResponder();
      }
      // The block runs inside the call.
      ui::View::animateWithDuration(kToolBarSwitchSeconds, 0, ui::AnimationOption::kCurveEaseInOut,
                                    [this] { setInputHidden(styleChangeButton_->isSelected()); });
      // Told after the switch, with true for record mode and false for typing.
      if (auto delegate = this->delegate()) { delegate->didStyleChangeToRecord(button->isSelected()); }
      break;
    }
    case kFaceButtonTag: {
      if (button->isSelected()) {
        moreButton_->setSelected(false);
        // In record mode the input has already given up the focus, so leaving that mode is enough.
        // Otherwise the keyboard has to go.
        if (styleChangeButton_->isSelected()) {
          styleChangeButton_->setSelected(false);
        } else {
          inputTextView_->resignFirstResponder();
        }
        // Comes after the focus is given up. The closing keyboard sets the bottom space to 0, and
        // the panel's height has to be set after that to last.
        willShowBottomView(faceView_);
        // Picked faces go into the text input, so it is shown even when the panel is opened from
        // record mode.
        ui::View::animateWithDuration(kToolBarSwitchSeconds, 0, ui::AnimationOption::kCurveEaseInOut,
                                      [this] { setInputHidden(false); });
      } else if (styleChangeButton_->isSelected()) {
        willShowBottomView(nullptr);
      } else {
        inputTextView_->becomeFirstResponder();
      }
      break;
    }
    // Works like the face button, with the other panel.
    case kMoreButtonTag: {
      if (button->isSelected()) {
        faceButton_->setSelected(false);
        if (styleChangeButton_->isSelected()) {
          styleChangeButton_->setSelected(false);
        } else {
          inputTextView_->resignFirstResponder();
        }
        willShowBottomView(moreView_);
        ui::View::animateWithDuration(kToolBarSwitchSeconds, 0, ui::AnimationOption::kCurveEaseInOut,
                                      [this] { setInputHidden(false); });
      } else {
        styleChangeButton_->setSelected(false);
        inputTextView_->becomeFirstResponder();
      }
      break;
    }
    default:
      break;
  }
}

// Closes the keyboard and any panel, which are two separate things: the base call ends the focus,
// and willShowBottomView removes the panel. The style button is left as it is, so record mode
// outlasts this call. The null checks allow for a call before the controls exist.
bool DXMessageToolBar::endEditing(bool force) {
  auto keep = selfPtr();
  const bool result = ui::View::endEditing(force);
  if (faceButton_) { faceButton_->setSelected(false); }
  if (moreButton_) { moreButton_->setSelected(false); }
  willShowBottomView(nullptr);
  return result;
}

// ---- text input

bool DXMessageToolBar::textViewShouldBeginEditing(ui::TextView& textView) {
  (void)textView;
  // The delegate hears of it before the buttons are reset, so at that moment it can still see the
  // mode being left.
  if (auto delegate = this->delegate()) { delegate->inputTextViewWillBeginEditing(*inputTextView_); }
  faceButton_->setSelected(false);
  styleChangeButton_->setSelected(false);
  moreButton_->setSelected(false);
  return true;
}

void DXMessageToolBar::textViewDidBeginEditing(ui::TextView& textView) {
  textView.becomeFirstResponder();
  if (auto delegate = this->delegate()) { delegate->inputTextViewDidBeginEditing(*inputTextView_); }
}

void DXMessageToolBar::textViewDidEndEditing(ui::TextView& textView) {
  textView.resignFirstResponder();
}

bool DXMessageToolBar::shouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& text) {
  (void)range;
  // The return key arrives as a text of a single newline and is used for sending, so it is never
  // typed into the input. Longer texts that contain newlines, such as a pasted paragraph, go in
  // unchanged.
  if (text != "\n") { return true; }
  auto delegate = this->delegate();
  // Without a delegate that takes texts nothing is sent, and the input keeps its content.
  if (delegate && delegate->answersDidSendText()) {
    const std::string typed = textView.text();
    if (refuseTooLong(typed)) { return false; }
    delegate->didSendText(typed);
    // Cleared after the delegate has been given its copy. The text change this callback asked
    // about is still refused below, or the newline would land in the emptied input.
    inputTextView_->setText("");
    textGrowth();
  }
  return false;
}

bool DXMessageToolBar::refuseTooLong(const std::string& text) {
  // The limit itself is allowed: a text of exactly kChatTextLimit characters is sent, and one
  // character more is refused.
  if (sdk::chatCharacters(text) <= sdk::kChatTextLimit) { return false; }
  // The text stays in the input, to be cut and sent in parts.
  AlertUtils::showToastWithMessage(base::stringWithFormat(base::Bundle::localizedString("message.toolBar.tooLong"),
                                                          {base::Value(static_cast<long long>(sdk::kChatTextLimit))}));
  return true;
}

void DXMessageToolBar::textViewDidChange(ui::TextView& textView) {
  (void)textView;
  textGrowth();
}

// ---- emoji panel

void DXMessageToolBar::sendFace() {
  // The face panel's send button follows the same path as the return key, but checks for an empty
  // text itself because no key setting guards it.
  const std::string text = inputTextView_->text();
  if (text.empty()) { return; }
  auto delegate = this->delegate();
  // The length check comes last, so the toast appears only when there is a delegate to send to.
  if (!delegate || !delegate->answersDidSendText() || refuseTooLong(text)) { return; }
  delegate->didSendText(text);
  inputTextView_->setText("");
  textGrowth();
}

// Adds a face at the end of the text or removes the last character, wherever the cursor is. An
// empty string counts as a delete even without the flag.
void DXMessageToolBar::selectedFacialView(const std::string& str, bool isDelete) {
  std::string text = inputTextView_->text();
  if (!isDelete && !str.empty()) {
    text += str;
  } else {
    // Lengths are in UTF-16 units, where a face such as U+1F60A takes two. With "a" and that face
    // the length is 3, the last two units match a face of the panel, and the first unit, "a", is
    // kept.
    const size_t length = base::utf16Length(text);
    auto face = std::dynamic_pointer_cast<DXFaceView>(faceView_);
    if (length >= 2 && face && face->stringIsFace(base::utf16Substring(text, length - 2, 2))) {
      // With nothing to delete neither branch runs, and the empty text is simply set again.
      text = base::utf16Substring(text, 0, length - 2);
    } else if (length > 0) {
      // A character outside the basic plane goes whole: half of it would be no text.
      text = text.substr(0, base::utf16Offset(text, length - 1));
    }
  }
  inputTextView_->setText(text);
  textGrowth();
}

// ---- record button

std::shared_ptr<DXRecordView> DXMessageToolBar::recordOverlay() const {
  // The record view is held as a plain view. If it is of another class the result is null, and the
  // handlers below skip the overlay but still call the delegate.
  return std::dynamic_pointer_cast<DXRecordView>(recordView_);
}

// The overlay goes into its recording state before the delegate is told, so the delegate receives
// it ready to be shown.
void DXMessageToolBar::recordButtonTouchDown() {
  auto keep = selfPtr();
  if (auto overlay = recordOverlay()) { overlay->recordButtonTouchDown(); }
  if (auto delegate = this->delegate()) { delegate->didStartRecordingVoiceAction(recordView_); }
}

void DXMessageToolBar::recordButtonTouchUpOutside() {
  auto keep = selfPtr();
  // The delegate cancels first, while the overlay is still in place, and the overlay is reset and
  // taken away afterwards.
  if (auto delegate = this->delegate()) { delegate->didCancelRecordingVoiceAction(recordView_); }
  if (auto overlay = recordOverlay()) {
    overlay->recordButtonTouchUpOutside();
    overlay->removeFromSuperview();
  }
}

void DXMessageToolBar::recordButtonTouchUpInside() {
  auto keep = selfPtr();
  if (auto overlay = recordOverlay()) { overlay->recordButtonTouchUpInside(); }
  if (auto delegate = this->delegate()) { delegate->didFinishRecoingVoiceAction(recordView_); }
  // The overlay stays up until the delegate has finished with it. It is looked up again because
  // the record view may have changed during that call.
  if (auto overlay = recordOverlay()) { overlay->removeFromSuperview(); }
}

// Dragging out and in updates the overlay and the delegate but leaves the overlay on screen, since
// lifting the finger is what decides the outcome.
void DXMessageToolBar::recordDragOutside() {
  if (auto overlay = recordOverlay()) { overlay->recordButtonDragOutside(); }
  if (auto delegate = this->delegate()) { delegate->didDragOutsideAction(recordView_); }
}

void DXMessageToolBar::recordDragInside() {
  if (auto overlay = recordOverlay()) { overlay->recordButtonDragInside(); }
  if (auto delegate = this->delegate()) { delegate->didDragInsideAction(recordView_); }
}

// Puts the overlay away as if the finger had been lifted inside, but without telling the delegate.
// The caller has to deal with the running recording itself.
void DXMessageToolBar::cancelTouchRecord() {
  if (auto overlay = recordOverlay()) {
    overlay->recordButtonTouchUpInside();
    overlay->removeFromSuperview();
  }
}
