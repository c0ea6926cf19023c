/*
 * Shows a location message as a stretched preview picture with the address laid over it. create
 * builds the views, setModel puts the address into the label, and sizeThatFits measures that same
 * address to choose the bubble's width. layoutSubviews then fits the preview to the content frame
 * and places the label from the preview's size. The height is fixed, so only the width depends on
 * the model.
 */
#include "Chat/VXChatLocationBubbleView.hpp"

#include "Chat/MessageModel.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextLayout.hpp"

namespace {

constexpr const char* kLocationBubblePreviewName = "chat_location_preview";
// With the content insets of 21 and 16 this side gives the minimum bubble of 116 × 111.
constexpr double kLocationBubblePreviewSide = 95;
constexpr double kLocationBubblePreviewCap = 10;
constexpr double kLocationBubbleFontSize = 10;
constexpr double kLocationBubbleAddressMaxWidth = 130;
constexpr double kLocationBubbleAddressHeight = 25;
constexpr double kLocationBubbleAddressInset = 5;
// Measured from the preview's bottom up to the label's top: a label 25 high ends 5 points above
// the edge.
constexpr double kLocationBubbleAddressBottom = 30;

double locationBubbleAddressWidth(const std::string& address) {
  return ui::TextLayout::boundingSize(address, ui::Font::system(kLocationBubbleFontSize),
                                      {kLocationBubbleAddressMaxWidth, kLocationBubbleAddressHeight},
                                      ui::LineBreakMode::charWrap)
      .width;
}

}  // namespace

std::shared_ptr<VXChatLocationBubbleView> VXChatLocationBubbleView::create(const ui::Rect& frame) {
  std::shared_ptr<VXChatLocationBubbleView> bubble(new VXChatLocationBubbleView(frame));
  bubble->setupSubviews();
  return bubble;
}

VXChatLocationBubbleView::VXChatLocationBubbleView(const ui::Rect& frame) : VXChatBaseBubbleView(frame) {}

void VXChatLocationBubbleView::setupSubviews() {
  VXChatBaseBubbleView::setupSubviews();
  ui::ImagePtr preview = ui::Image::named(kLocationBubblePreviewName);
  // The caps keep 10 points at the edges unstretched when a long address widens the preview; a
  // preview that was not found stays null.
  if (preview) { preview = preview->stretchable(kLocationBubblePreviewCap, kLocationBubblePreviewCap); }
  locationImageView_ = ui::ImageView::create(ui::Rect(0, 0, kLocationBubblePreviewSide, kLocationBubblePreviewSide));
  locationImageView_->setImage(std::move(preview));
  addSubview(locationImageView_);

  addressLabel_ = ui::Label::create();
  addressLabel_->setFont(ui::Font::system(kLocationBubbleFontSize));
  addressLabel_->setTextColor(ui::Color::white());
  addressLabel_->setNumberOfLines(0);
  addressLabel_->setBackgroundColor(ui::Color::clear());
  // The label is a child of the preview, so its frame is in the preview's coordinates.
  locationImageView_->addSubview(addressLabel_);
}

void VXChatLocationBubbleView::setModel(std::shared_ptr<MessageModel> model) {
  if (!model) { return; }
  VXChatBaseBubbleView::setModel(std::move(model));
  // Read through model_, since the parameter was moved from above.
  addressLabel_->setText(model_->address());
}

void VXChatLocationBubbleView::bubbleViewPressed(const std::shared_ptr<ui::TapGestureRecognizer>& /*recognizer*/) {
  raiseRouterEvent(kRouterEventLocationBubbleTapEventName);
}

double VXChatLocationBubbleView::heightForBubbleWithObject(const MessageModel& /*model*/) {
  return kBubbleHeight;
}

ui::Size VXChatLocationBubbleView::sizeThatFits(ui::Size /*size*/) const {
  double width = locationBubbleAddressWidth(model_ ? model_->address() : std::string());
  // An address 60 wide gives the minimum 116, one 120 wide gives 141; the measuring limit of 130
  // gives 151.
  return {width < kLocationBubblePreviewSide ? kMinBubbleWidth : width + kBubbleContentInsetWidth, kBubbleHeight};
}

void VXChatLocationBubbleView::layoutSubviews() {
  VXChatBaseBubbleView::layoutSubviews();
  locationImageView_->setFrame(contentFrame());
  const ui::Rect preview = locationImageView_->frame();
  // In a preview 95 × 95 the label is at (5, 65) and 85 wide.
  addressLabel_->setFrame(ui::Rect(kLocationBubbleAddressInset, preview.height() - kLocationBubbleAddressBottom,
                                   preview.width() - 2 * kLocationBubbleAddressInset, kLocationBubbleAddressHeight));
}
