#include "Chat/VXChatImageBubbleView.hpp"

#include "Chat/MessageModel.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/ImageView.hpp"

#include <string>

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
  std::string path = model_->isSender() ? model_->imagePath() : model_->thumbnailImagePath();
  if (path.empty()) { path = model_->imagePath(); }
  auto loader = ui::ImageLoader::shared();
  if (path.empty()) {
    shownPicture_.reset();
    loader->cancel(*imageView_);  // a reused bubble's earlier picture must not land later
    imageView_->setImage(ui::Image::named(kImageDownloadFailName));
    return;
  }
  // Decoded at the size it shows at, through the loader's budget: the pixels go with the
  // bubble, and a picture scrolled back to comes from the loader's memory or its file.
  const ui::Size fitted = sizeThatFits({});
  const ui::Size size{fitted.width - kBubbleContentInsetWidth, fitted.height - kBubbleContentInsetHeight};
  ShownPicture picture{path, size, ui::View::contentScale()};
  // The same row shown again (its message's state changed) keeps what it shows: the loader
  // may have let that picture go, and it would blink while decoded again.
  if (shownPicture_ == picture) { return; }
  shownPicture_ = picture;
  std::weak_ptr<ui::ImageView> weakView = imageView_;
  loader->setImageWithFile(imageView_, path, size, picture.scale, nullptr,
                           [weakView](const base::Result<ui::ImagePtr>& result) {
                             auto view = weakView.lock();
                             if (!result.ok() && view) { view->setImage(ui::Image::named(kImageDownloadFailName)); }
                           });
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
