/*
 * Lays a play button over the image bubble, which still does the picture loading, the sizing and
 * the taps outside the button. The button is added after the picture and centred again on each
 * layout pass.
 */
#include "Chat/VXChatVideoBubbleView.hpp"

#include "Platform/ui/Button.hpp"

namespace {

constexpr const char* kVideoBubblePlayImageName = "chat_video_play.png";

}  // namespace

std::shared_ptr<VXChatVideoBubbleView> VXChatVideoBubbleView::create(const ui::Rect& frame) {
  std::shared_ptr<VXChatVideoBubbleView> bubble(new VXChatVideoBubbleView(frame));
  bubble->setupSubviews();
  return bubble;
}

VXChatVideoBubbleView::VXChatVideoBubbleView(const ui::Rect& frame) : VXChatImageBubbleView(frame) {}

void VXChatVideoBubbleView::setupSubviews() {
  VXChatImageBubbleView::setupSubviews();
  // shared_from_this() needs a shared_ptr that already owns the bubble, so this must not run from
  // the constructor.
  auto self = std::static_pointer_cast<VXChatVideoBubbleView>(shared_from_this());
  videoPlayButton_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  videoPlayButton_->setFrame(ui::Rect(0, 0, kPlayButtonSide, kPlayButtonSide));
  videoPlayButton_->setBackgroundImage(ui::Image::named(kVideoBubblePlayImageName));
  videoPlayButton_->addTarget(self, "videoPlayButtonPressed", &VXChatVideoBubbleView::videoPlayButtonPressed,
                              ui::ControlEvent::kTouchUpInside);
  addSubview(videoPlayButton_);
}

void VXChatVideoBubbleView::videoPlayButtonPressed() {
  raiseRouterEvent(kRouterEventChatCellVideoTapEventName);
}

void VXChatVideoBubbleView::layoutSubviews() {
  VXChatImageBubbleView::layoutSubviews();
  // Centred in the whole bubble, not in the picture's frame: a bubble of 141 × 136 puts the button
  // at (45.5, 43).
  videoPlayButton_->setFrame(ui::Rect(bounds().width() / 2 - kPlayButtonSide / 2,
                                      bounds().height() / 2 - kPlayButtonSide / 2, kPlayButtonSide, kPlayButtonSide));
}
