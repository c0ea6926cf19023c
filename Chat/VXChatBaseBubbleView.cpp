/*
 * Provides what chat bubbles share: a stretchable background chosen by side, a tap recogniser, and
 * router events that carry the model. create() constructs the bubble and then runs
 * setupSubviews(), which must come before setModel() and layout because both use the background
 * view. Until a model is set, the bubble counts as received and raises no events.
 */
#include "Chat/VXChatBaseBubbleView.hpp"

#include "Chat/MessageModel.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/ProgressView.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"

namespace {

constexpr const char* kBubbleSenderBackgroundName = "chat_sender_bg";
constexpr const char* kBubbleReceiverBackgroundName = "chat_receiver_bg";
// The caps are the widths at the image's left edge that do not stretch. The received side has the
// larger one; contentFrame() leaves room for the arrow on that same side.
constexpr double kBubbleSenderLeftCap = 5;
constexpr double kBubbleReceiverLeftCap = 35;
constexpr double kBubbleTopCap = 35;
constexpr double kBaseBubbleHeight = 30;

}  // namespace

std::shared_ptr<VXChatBaseBubbleView> VXChatBaseBubbleView::create(const ui::Rect& frame) {
  std::shared_ptr<VXChatBaseBubbleView> bubble(new VXChatBaseBubbleView(frame));
  bubble->setupSubviews();
  return bubble;
}

VXChatBaseBubbleView::VXChatBaseBubbleView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::clear());
}

void VXChatBaseBubbleView::setupSubviews() {
  // Throws std::bad_weak_ptr if no shared_ptr owns the bubble yet, so this cannot run from the
  // constructor.
  auto self = std::static_pointer_cast<VXChatBaseBubbleView>(shared_from_this());
  // The pointer names a virtual method, so a tap reaches the subclass's override without a second
  // recogniser.
  addGestureRecognizer(
      ui::TapGestureRecognizer::create(self, "bubbleViewPressed:", &VXChatBaseBubbleView::bubbleViewPressed));
  backImageView_ = ui::ImageView::create(bounds());
  backImageView_->setUserInteractionEnabled(true);
  backImageView_->setMultipleTouchEnabled(true);
  backImageView_->setAutoresizingMask(ui::Autoresizing::kFlexibleWidth | ui::Autoresizing::kFlexibleHeight);
  addSubview(backImageView_);
}

void VXChatBaseBubbleView::setModel(std::shared_ptr<MessageModel> model) {
  if (!model) { return; }
  model_ = std::move(model);
  ui::ImagePtr image = model_->isSender() ? ui::Image::named(kBubbleSenderBackgroundName)
                                          : ui::Image::named(kBubbleReceiverBackgroundName);
  // A missing image skips the stretching, and the null then replaces the old background, so the
  // other side's bubble does not linger.
  if (image) {
    image = image->stretchable(model_->isSender() ? kBubbleSenderLeftCap : kBubbleReceiverLeftCap, kBubbleTopCap);
  }
  backImageView_->setImage(std::move(image));
}

void VXChatBaseBubbleView::progress(double progress) {
  if (progressView_) { progressView_->setProgress(progress, /*animated=*/true); }
}

void VXChatBaseBubbleView::bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& /*recognizer*/) {
  raiseRouterEvent(kRouterEventChatCellBubbleTapEventName);
}

double VXChatBaseBubbleView::heightForBubbleWithObject(const MessageModel& /*model*/) {
  return kBaseBubbleHeight;
}

ui::Size VXChatBaseBubbleView::sizeThatFits(ui::Size size) const {
  return ui::View::sizeThatFits(size);
}

void VXChatBaseBubbleView::layoutSubviews() {
  // Sets the frame outright, as the bubble is usually made with a zero frame and sized later.
  backImageView_->setFrame(bounds());
}

void VXChatBaseBubbleView::raiseRouterEvent(const std::string& name, RouterUserInfo extra) {
  if (!model_) { return; }         // nothing shown yet: nothing to report
  auto keep = shared_from_this();  // a handler may reload the table and drop this bubble
  // Replaces an entry the caller may have put under the same key, so handlers find this bubble's
  // model there.
  extra.insert_or_assign(kRouterEventMessageKey, model_);
  Router::routerEventWithName(*this, name, extra);
}

ui::Rect VXChatBaseBubbleView::contentFrame() const {
  // For a bubble of 81 × 41 the content is 60 × 25. Sent, it spans x 8 to 68 and leaves 13 on the
  // right for arrow and padding; received, it spans 13 to 73 and leaves 8.
  double x = isSenderModel() ? kBubbleViewPadding : kBubbleViewPadding + kBubbleArrowWidth;
  return ui::Rect(x, kBubbleViewPadding, bounds().width() - kBubbleContentInsetWidth,
                  bounds().height() - kBubbleContentInsetHeight);
}

bool VXChatBaseBubbleView::isSenderModel() const {
  return model_ && model_->isSender();
}
