/*
 * Lays out a chat row: avatar, name and a bubble chosen by the message's type. create fixes the
 * side and the kind of bubble from its model; setMessageModel then fills the views, sizes the
 * bubble and asks for layout, which places everything from the avatar's frame. Taps travel as
 * named router events from the bubble through the cell to the next responder. A reused cell must
 * get a model of the same side and type, which is what the reuse identifier encodes.
 */
#include "Chat/VXChatViewBaseCell.hpp"

#include "Chat/MessageModel.hpp"
#include "Chat/VXChatAudioBubbleView.hpp"
#include "Chat/VXChatLocationBubbleView.hpp"
#include "Chat/VXChatTextBubbleView.hpp"
#include "Chat/VXChatVideoBubbleView.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"

namespace {

// Points, for the sender's name beside the avatar.
constexpr double kBaseCellNameFontSize = 12;
constexpr double kBaseCellPlainRowHeight = 48;

// ChatBodyKind numbers as the model holds them.
enum BaseCellBodyKind : int { kBaseCellText = 1, kBaseCellImage, kBaseCellVideo, kBaseCellLocation, kBaseCellVoice };

}  // namespace

// The bubble is made here but gets no content until setMessageModel is called.
std::shared_ptr<VXChatViewBaseCell> VXChatViewBaseCell::create(std::shared_ptr<MessageModel> model,
                                                               std::string reuseIdentifier) {
  std::shared_ptr<VXChatViewBaseCell> cell(new VXChatViewBaseCell(std::move(model), std::move(reuseIdentifier)));
  cell->setupSubviews();
  return cell;
}

// isSender_ is worked out from messageModel_ because the parameter has been moved from by then;
// this relies on messageModel_ being declared before isSender_ in the class. Without a model the
// cell counts as received.
VXChatViewBaseCell::VXChatViewBaseCell(std::shared_ptr<MessageModel> model, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, std::move(reuseIdentifier)),
      messageModel_(std::move(model)),
      isSender_(messageModel_ && messageModel_->isSender()) {}

void VXChatViewBaseCell::setupSubviews() {
  // The tap recognizer needs the cell as its target, so a shared_ptr must own the cell before this
  // runs.
  auto self = std::static_pointer_cast<VXChatViewBaseCell>(shared_from_this());
  const double headX = isSender_ ? bounds().width() - kHeadImageSize - kHeadPadding : kHeadPadding;
  headImageView_ = ui::ImageView::create(ui::Rect(headX, kCellPadding, kHeadImageSize, kHeadImageSize));
  headImageView_->addGestureRecognizer(
      ui::TapGestureRecognizer::create(self, "headImagePressed:", &VXChatViewBaseCell::headImagePressed));
  headImageView_->setUserInteractionEnabled(true);
  headImageView_->setMultipleTouchEnabled(true);
  headImageView_->setBackgroundColor(ui::Color::clear());
  contentView()->addSubview(headImageView_);

  nameLabel_ = ui::Label::create();
  nameLabel_->setBackgroundColor(ui::Color::clear());
  nameLabel_->setTextColor(ui::Color::gray());
  nameLabel_->setTextAlignment(ui::TextAlignment::left);
  nameLabel_->setFont(ui::Font::system(kBaseCellNameFontSize));
  contentView()->addSubview(nameLabel_);

  // A cell created without a model gets no bubble, and a later setMessageModel does not add one.
  if (messageModel_) { setupSubviewsForMessageModel(*messageModel_); }
}

void VXChatViewBaseCell::setupSubviewsForMessageModel(const MessageModel& model) {
  // Received avatars start at x 0 here; the layout pass moves them to their place.
  const double headX = isSender_ ? bounds().width() - kHeadImageSize - kHeadPadding : 0;
  headImageView_->setFrame(ui::Rect(headX, kCellPadding, kHeadImageSize, kHeadImageSize));
  bubbleView_ = bubbleViewForMessageModel(model);
  if (bubbleView_) { contentView()->addSubview(bubbleView_); }
}

// Gives an empty bubble of the matching class, or null for an unlisted type; the callers check for
// null and then show just the avatar and name. A new type needs a case here and in
// cellIdentifierForMessageModel, or its cells would share the plain identifier.
std::shared_ptr<VXChatBaseBubbleView> VXChatViewBaseCell::bubbleViewForMessageModel(const MessageModel& model) {
  switch (static_cast<int>(model.type())) {
    case kBaseCellText:
      return VXChatTextBubbleView::create();
    case kBaseCellImage:
      return VXChatImageBubbleView::create();
    case kBaseCellVideo:
      return VXChatVideoBubbleView::create();
    case kBaseCellLocation:
      return VXChatLocationBubbleView::create();
    case kBaseCellVoice:
      return VXChatAudioBubbleView::create();
    default:
      return nullptr;
  }
}

// A null model keeps the row as it was. The side and the bubble's class are not chosen again here.
void VXChatViewBaseCell::setMessageModel(std::shared_ptr<MessageModel> model) {
  if (!model) { return; }
  messageModel_ = std::move(model);
  const bool singleChat = static_cast<int>(messageModel_->messageType()) == 0;
  // A messageType of 0 is a single chat, which shows no name. In other chats the name is shown for
  // received messages and hidden for sent ones.
  nameLabel_->setHidden(singleChat);
  ui::ImageLoader::loadImage(headImageView_, messageModel_->headImageURL().value_or(std::string()),
                             ui::Image::named(kDefaultHeadImageName));
  if (!singleChat) {
    nameLabel_->setText(messageModel_->nickName().value_or(std::string()));
    nameLabel_->setHidden(messageModel_->isSender());
  }
  if (bubbleView_) {
    bubbleView_->setModel(messageModel_);
    // Must follow setModel, since the size depends on the content, and come before layout, which
    // uses the bubble's width to place a sent one.
    bubbleView_->sizeToFit();
  }
  setNeedsLayout();
}

void VXChatViewBaseCell::headImagePressed(const std::shared_ptr<ui::TapGestureRecognizer>& /*recognizer*/) {
  if (!messageModel_) { return; }
  // The event carries the whole model, so the handler can tell whose avatar was tapped.
  raiseRouterEvent(kRouterEventChatHeadImageTapEventName, RouterUserInfo{{kRouterEventMessageKey, messageModel_}});
}

// Events from the bubble are handed on unchanged.
void VXChatViewBaseCell::routerEventWithName(const std::string& name, const RouterUserInfo& userInfo) {
  Router::passToNextResponder(*this, name, userInfo);
}

void VXChatViewBaseCell::raiseRouterEvent(const std::string& name, const RouterUserInfo& userInfo) {
  auto keep = shared_from_this();  // the handler may reload the table and drop this cell
  // Starts at the next responder, so the cell's own routerEventWithName is not called for events
  // it raises itself.
  Router::passToNextResponder(*this, name, userInfo);
}

// A sent text message gives "MessageCellSenderText"; an unlisted type received gives just
// "MessageCellReceiver".
std::string VXChatViewBaseCell::cellIdentifierForMessageModel(const MessageModel& model) {
  std::string identifier = "MessageCell";
  identifier += model.isSender() ? "Sender" : "Receiver";
  switch (static_cast<int>(model.type())) {
    case kBaseCellText:
      return identifier + "Text";
    case kBaseCellImage:
      return identifier + "Image";
    case kBaseCellVideo:
      return identifier + "Video";
    case kBaseCellLocation:
      return identifier + "Location";
    case kBaseCellVoice:
      return identifier + "Audio";
    default:
      return identifier;
  }
}

// The same height for each row, whatever the model.
double VXChatViewBaseCell::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/,
                                                   const std::shared_ptr<MessageModel>& /*model*/) {
  return kBaseCellPlainRowHeight;
}

void VXChatViewBaseCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
}

// The avatar goes first because the name and the bubble take their positions from it. Its x is
// computed again from the current content width, so sent rows stay at the right edge when the
// width changes.
void VXChatViewBaseCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  ui::Rect head = headImageView_->frame();
  head.origin.x = isSender_ ? width - head.width() - kHeadPadding : kHeadPadding;
  headImageView_->setFrame(head);

  // Only the fitted height is kept; the width is set to kNameLabelWidth below.
  nameLabel_->sizeToFit();
  nameLabel_->setFrame(ui::Rect(head.width() + kHeadPadding * 2 + kHeadPadding, head.y(), kNameLabelWidth,
                                nameLabel_->frame().height()));

  if (!bubbleView_) { return; }
  ui::Rect bubble = bubbleView_->frame();
  if (isSender_) {
    // The bubble's right edge stays kHeadPadding left of the avatar, so a wider bubble grows to
    // the left.
    bubble.origin = {head.x() - bubble.width() - kHeadPadding, head.y()};
  } else {
    const bool singleChat = !messageModel_ || static_cast<int>(messageModel_->messageType()) == 0;
    // Received bubbles share a fixed left edge. In a single chat they line up with the avatar's
    // top; in a group, where the name takes that place, they use their own y.
    bubble.origin = {kReceivedBubbleX, singleChat ? head.y() : kGroupReceivedBubbleY};
  }
  bubbleView_->setFrame(bubble);
}
