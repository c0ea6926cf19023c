#include "Chat/VXChatImageBubbleView.hpp"

#include "Chat/MessageModel.hpp"
#include "Platform/ui/ImageView.hpp"

namespace {

// A landscape picture fills the width: 120 + 21.
constexpr double kImageBubbleLandscapeWidth = VXChatImageBubbleView::kMaxImageSide + 21;
// A portrait or square picture fills the height: 120 + 16.
constexpr double kImageBubblePortraitHeight = VXChatImageBubbleView::kMaxImageSide + 16;

// The picture's size with a zero side read as 120 × 120.
ui::Size imageBubblePictureSize(const MessageModel& model) {
  double width = model.size().width;
  double height = model.size().height;
  if (width == 0 || height == 0) {
    return {VXChatImageBubbleView::kMaxImageSide, VXChatImageBubbleView::kMaxImageSide};
  }
  return {width, height};
}

}  // namespace

std::shared_ptr<VXChatImageBubbleView> VXChatImageBubbleView::create(const ui::Rect& frame) {
  std::shared_ptr<VXChatImageBubbleView> bubble(new VXChatImageBubbleView(frame));
  bubble->setupSubviews();
  return bubble;
}

VXChatImageBubbleView::VXChatImageBubbleView(const ui::Rect& frame) : VXChatBaseBubbleView(frame) {}

void VXChatImageBubbleView::setupSubviews() {
  VXChatBaseBubbleView::setupSubviews();
  imageView_ = ui::ImageView::create();
  addSubview(imageView_);
}

void VXChatImageBubbleView::setModel(std::shared_ptr<MessageModel> model) {
  if (!model) { return; }
  VXChatBaseBubbleView::setModel(std::move(model));
  ui::ImagePtr image = model_->isSender() ? model_->image() : model_->thumbnailImage();
  if (!image) { image = model_->image(); }
  if (!image) { image = ui::Image::named(kImageDownloadFailName); }
  imageView_->setImage(std::move(image));
}

void VXChatImageBubbleView::bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& /*recognizer*/) {
  raiseRouterEvent(kRouterEventImageBubbleTapEventName);
}

double VXChatImageBubbleView::heightForBubbleWithObject(const MessageModel& model) {
  double width = model.size().width;
  double height = model.size().height;
  if (width > height && width != 0 && height != 0) {
    return height * kMaxImageSide / width + kBubbleContentInsetHeight;
  }
  return kImageBubblePortraitHeight;
}

ui::Size VXChatImageBubbleView::sizeThatFits(ui::Size /*size*/) const {
  if (!model_) { return {kImageBubbleLandscapeWidth, kImageBubblePortraitHeight}; }
  ui::Size picture = imageBubblePictureSize(*model_);
  if (picture.width > picture.height) {
    return {kImageBubbleLandscapeWidth, picture.height * kMaxImageSide / picture.width + kBubbleContentInsetHeight};
  }
  return {picture.width * kMaxImageSide / picture.height + kBubbleContentInsetWidth, kImageBubblePortraitHeight};
}

void VXChatImageBubbleView::layoutSubviews() {
  VXChatBaseBubbleView::layoutSubviews();
  imageView_->setFrame(contentFrame());
}
