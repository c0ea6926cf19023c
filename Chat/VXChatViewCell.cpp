/*
 * Extends the base message row with the state of sent messages: one status view holds a spinner, a
 * resend button and a read mark, and each layout pass picks what shows from the model's status and
 * places it left of the bubble. The views are made once, during setup, for the cell's fixed side.
 * A tap on the button leaves as a router event carrying the cell. Heights come from static
 * functions that need a model but no cell; the first result is stored in the model and answers
 * later calls.
 */
#include "Chat/VXChatViewCell.hpp"

#include "Chat/MessageModel.hpp"
#include "Chat/VXChatAudioBubbleView.hpp"
#include "Chat/VXChatImageBubbleView.hpp"
#include "Chat/VXChatLocationBubbleView.hpp"
#include "Chat/VXChatTextBubbleView.hpp"
#include "Chat/VXChatVideoBubbleView.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kChatCellHeadCornerRadius = 3;
constexpr double kChatCellHasReadFontSize = 12;
constexpr double kChatCellNoBubbleHeight = 40;
constexpr double kChatCellMinRowHeight = 50;
constexpr double kChatCellMinGroupReceivedRowHeight = 70;  // room for the name line
constexpr double kChatCellBubbleTop = 25;

}  // namespace

std::shared_ptr<VXChatViewCell> VXChatViewCell::create(std::shared_ptr<MessageModel> model,
                                                       std::string reuseIdentifier) {
  std::shared_ptr<VXChatViewCell> cell(new VXChatViewCell(std::move(model), std::move(reuseIdentifier)));
  // Has to wait until the shared_ptr owns the cell, because setting up a sent row calls
  // shared_from_this(); the avatar styled below must exist by then too.
  cell->setupSubviews();
  cell->headImageView()->layer().setCornerRadius(kChatCellHeadCornerRadius);
  cell->headImageView()->setClipsToBounds(true);
  return cell;
}

VXChatViewCell::VXChatViewCell(std::shared_ptr<MessageModel> model, std::string reuseIdentifier)
    : VXChatViewBaseCell(std::move(model), std::move(reuseIdentifier)) {}

void VXChatViewCell::setupSubviewsForMessageModel(const MessageModel& model) {
  // Received rows skip this block and keep all four status members null, which layoutSubviews
  // checks before using them.
  if (isSender()) {
    auto self = std::static_pointer_cast<VXChatViewCell>(shared_from_this());
    activityView_ = ui::View::create(ui::Rect(0, 0, kStatusSide, kStatusSide));
    activityView_->setHidden(true);

    retryButton_ = ui::Button::buttonWithType(ui::ButtonType::system);
    retryButton_->setFrame(ui::Rect(0, 0, kStatusSide, kStatusSide));
    retryButton_->setBackgroundImage(ui::Image::named(kRetryImageName));
    retryButton_->addTarget(self, "retryButtonPressed:", &VXChatViewCell::retryButtonPressed,
                            ui::ControlEvent::kTouchUpInside);
    activityView_->addSubview(retryButton_);

    activtiy_ = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::gray);
    activtiy_->setBackgroundColor(ui::Color::clear());
    activityView_->addSubview(activtiy_);

    hasRead_ = ui::Label::create();
    hasRead_->setText(kHasReadText);
    hasRead_->setTextAlignment(ui::TextAlignment::center);
    hasRead_->setFont(ui::Font::system(kChatCellHasReadFontSize));
    // The fitted width is read again in layoutSubviews, where it becomes the width of the status
    // view while the read mark shows.
    hasRead_->sizeToFit();
    activityView_->addSubview(hasRead_);

    contentView()->addSubview(activityView_);
  }
  VXChatViewBaseCell::setupSubviewsForMessageModel(model);
}

void VXChatViewCell::retryButtonPressed(const std::shared_ptr<ui::Button>& /*sender*/) {
  auto self = std::static_pointer_cast<VXChatViewCell>(shared_from_this());
  raiseRouterEvent(kResendButtonTapEventName, RouterUserInfo{{kShouldResendCell, self}});
}

// Asks the bubble class itself, so no bubble has to be built. The numbers must stay in step with
// the kinds bubbleViewForMessageModel makes, or rows get a height that does not suit their bubble.
double VXChatViewCell::bubbleViewHeightForMessageModel(const MessageModel& model) {
  switch (static_cast<int>(model.type())) {
    case 1:
      return VXChatTextBubbleView::heightForBubbleWithObject(model);
    case 2:
      return VXChatImageBubbleView::heightForBubbleWithObject(model);
    case 3:
      return VXChatVideoBubbleView::heightForBubbleWithObject(model);
    case 4:
      return VXChatLocationBubbleView::heightForBubbleWithObject(model);
    case 5:
      return VXChatAudioBubbleView::heightForBubbleWithObject(model);
    default:
      return kChatCellNoBubbleHeight;
  }
}

double VXChatViewCell::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/,
                                               const std::shared_ptr<MessageModel>& model) {
  // Without a model there is nowhere to keep a height: the answer is 50 + 8 = 58 and the row is
  // not counted as measured.
  if (!model) { return kChatCellMinRowHeight + kCellPadding; }
  // Measured once per row: the table asks every row's height whenever rows come or go.
  if (const auto& kept = model->rowHeight()) { return *kept; }
  ++measuredRows();
  const double bubbleHeight = std::trunc(bubbleViewHeightForMessageModel(*model));
  const bool groupReceived = !model->isSender() && static_cast<int>(model->messageType()) != 0;
  const double minimum = groupReceived ? kChatCellMinGroupReceivedRowHeight : kChatCellMinRowHeight;
  // The minimum applies before the bottom padding. A bubble of 61.7 truncates to 61, and 61 + 25 +
  // 8 gives 94; one of 40 gives 65, so a received group row is raised to 70 and ends at 78, while
  // other rows end at 73.
  model->setRowHeight(std::max(minimum, bubbleHeight + kChatCellBubbleTop) + kCellPadding);
  return *model->rowHeight();
}

std::uint64_t& VXChatViewCell::measuredRows() {
  static std::uint64_t count = 0;  // main thread only, as the table is
  return count;
}

std::uint64_t VXChatViewCell::measuredRowCount() {
  return measuredRows();
}

void VXChatViewCell::layoutSubviews() {
  // Goes first so that the bubble frame read at the end is the one left by the base's layout.
  VXChatViewBaseCell::layoutSubviews();
  if (!isSender() || !activityView_ || !messageModel_) { return; }

  // Cleared up front because cells are reused; the delivered and read case alone shows it again,
  // and the width below depends on this flag.
  hasRead_->setHidden(true);
  const auto& message = messageModel_->message();
  switch (static_cast<int>(messageModel_->status())) {
    case 1:  // delivering
      activityView_->setHidden(false);
      retryButton_->setHidden(true);
      activtiy_->setHidden(false);
      activtiy_->startAnimating();
      break;
    case 2:  // delivered: "已读" once the peer read it, else nothing
      activtiy_->stopAnimating();
      retryButton_->setHidden(true);
      // A model without a message counts as unread, so the whole status view is hidden.
      if (message && message->isReadAcked) {
        activityView_->setHidden(false);
        hasRead_->setHidden(false);
      } else {
        activityView_->setHidden(true);
      }
      break;
    default:  // pending and failed: the resend button
      activityView_->setHidden(false);
      activtiy_->stopAnimating();
      activtiy_->setHidden(true);
      retryButton_->setHidden(false);
      break;
  }

  if (!bubbleView_) { return; }
  const ui::Rect bubble = bubbleView_->frame();
  ui::Rect status = activityView_->frame();
  // The width is settled before the origin, which subtracts it. With a bubble at x 200 and midY
  // 28, a 20 by 20 status view lands at (175, 18); a read mark 24 wide moves x to 171.
  status.size.width = hasRead_->isHidden() ? kStatusSide : hasRead_->frame().width();
  status.origin = {bubble.x() - status.width() - kHeadPadding, bubble.midY() - status.height() / 2};
  activityView_->setFrame(status);
}
