/*
 * Lays out picture buttons on a grid of four columns and turns each tap into one delegate call.
 * Creation first makes the object, then adds the buttons and sets the height that fits the type.
 * The delegate is held weakly and looked up at each tap, so it can be set or go away at any time
 * after creation.
 */
#include "Chat/DXChatBarMoreView.hpp"

#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"

namespace {

// The numbers hang together: a 50 point button at 10 with 20 below it gives the one-row height of
// 80. The second row starts there, and 80 + 50 + 20 gives 150.
constexpr double kMoreViewFirstRowY = 10;
constexpr double kMoreViewSecondRowY = 80;
constexpr double kMoreViewHeightType1 = 80;
constexpr double kMoreViewHeightType0 = 150;

}  // namespace

std::shared_ptr<DXChatBarMoreView> DXChatBarMoreView::create(const ui::Rect& frame, int type) {
  auto view = std::shared_ptr<DXChatBarMoreView>(new DXChatBarMoreView(frame));
  // The buttons are added after construction because makeButton calls shared_from_this, which
  // needs a shared_ptr that already owns the view.
  view->setupSubviewsForType(type);
  return view;
}

DXChatBarMoreView::DXChatBarMoreView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<ui::Button> DXChatBarMoreView::makeButton(ui::Point origin, const char* image,
                                                          const char* selectedImage, const char* actionName,
                                                          void (DXChatBarMoreView::*action)()) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
  button->setFrame(ui::Rect(origin.x, origin.y, kButtonSize, kButtonSize));
  button->setImage(ui::Image::named(image), ui::ControlState::kNormal);
  button->setImage(ui::Image::named(selectedImage), ui::ControlState::kHighlighted);
  auto self = std::static_pointer_cast<DXChatBarMoreView>(shared_from_this());
  button->addTarget(self, actionName, action, ui::ControlEvent::kTouchUpInside);
  button->setAccessibilityIdentifier(actionName);  // picture-only buttons: automation finds them by action
  addSubview(button);
  return button;
}

void DXChatBarMoreView::setupSubviewsForType(int type) {
  // Four columns leave five equal gaps. A width of 320 gives (320 - 200) / 5 = 24, so the columns
  // start at 24, 98, 172 and 246. Below a width of 200 the gap turns negative and the buttons
  // overlap.
  const double gap = (bounds().width() - kButtonSize * 4) / 5;

  photoButton_ = makeButton({gap, kMoreViewFirstRowY}, "chatBar_colorMore_photo", "chatBar_colorMore_photoSelected",
                            "photoAction", &DXChatBarMoreView::photoAction);
  locationButton_ =
      makeButton({gap * 2 + kButtonSize, kMoreViewFirstRowY}, "chatBar_colorMore_location",
                 "chatBar_colorMore_locationSelected", "locationAction", &DXChatBarMoreView::locationAction);
  takePicButton_ = makeButton({gap * 3 + kButtonSize * 2, kMoreViewFirstRowY}, "chatBar_colorMore_camera",
                              "chatBar_colorMore_cameraSelected", "takePicAction", &DXChatBarMoreView::takePicAction);

  ui::Rect frame = this->frame();
  // Type 0 fills the fourth column and starts the second row. Type 1 leaves the fourth column
  // empty, as does any other type, but the other types also keep the height they were given.
  if (type == 0) {
    audioCallButton_ = makeButton({gap * 4 + kButtonSize * 3, kMoreViewFirstRowY}, "chatBar_colorMore_audioCall",
                                  "chatBar_colorMore_audioCallSelected", "takeAudioCallAction",
                                  &DXChatBarMoreView::takeAudioCallAction);
    videoCallButton_ =
        makeButton({gap, kMoreViewSecondRowY}, "chatBar_colorMore_videoCall", "chatBar_colorMore_videoCallSelected",
                   "takeVideoCallAction", &DXChatBarMoreView::takeVideoCallAction);
    frame.size.height = kMoreViewHeightType0;
  } else if (type == 1) {
    frame.size.height = kMoreViewHeightType1;
  }
  setFrame(frame);
}

// Like the other actions, this holds the delegate through the call and does nothing when there is
// none.
void DXChatBarMoreView::photoAction() {
  if (auto delegate = this->delegate()) { delegate->moreViewPhotoAction(*this); }
}

void DXChatBarMoreView::locationAction() {
  if (auto delegate = this->delegate()) { delegate->moreViewLocationAction(*this); }
}

void DXChatBarMoreView::takePicAction() {
  if (auto delegate = this->delegate()) { delegate->moreViewTakePicAction(*this); }
}

void DXChatBarMoreView::takeAudioCallAction() {
  if (auto delegate = this->delegate()) { delegate->moreViewAudioCallAction(*this); }
}

void DXChatBarMoreView::takeVideoCallAction() {
  if (auto delegate = this->delegate()) { delegate->moreViewVideoCallAction(*this); }
}
