/*
 * Builds one conversation row and draws the values stored in it. create() constructs the cell and
 * then adds its subviews, and layoutSubviews() copies the stored texts, avatar and count into them
 * on each pass. A value changed after a pass therefore waits for the next one, except the name,
 * which also goes to its label at once.
 */
#include "Chat/ChatListCell.hpp"

#include "Platform/base/Strings.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

namespace {

const ui::Color kChatListLineColor = ui::Color::fromRGB(207, 210, 213, 0.7);

// 13 points for one digit but 9, 12 for two digits but 99, 10 for the rest.
double chatListBadgeFontSize(std::int64_t count) {
  if (count >= 1 && count <= 8) { return 13; }
  if (count >= 10 && count <= 98) { return 12; }
  return 10;
}

}  // namespace

std::shared_ptr<ChatListCell> ChatListCell::create(ui::TableViewCellStyle style, const std::string& reuseIdentifier) {
  auto cell = std::shared_ptr<ChatListCell>(new ChatListCell(style, reuseIdentifier));
  cell->makeSubviews();
  return cell;
}

ChatListCell::ChatListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {}

void ChatListCell::makeSubviews() {
  auto content = contentView();
  // The name and summary columns start at 65 and are 175 wide, so they end at 240, where this
  // label begins.
  timeLabel_ = ui::Label::create(ui::Rect(240, 7, 80, 16));
  timeLabel_->setFont(ui::Font::system(13));
  timeLabel_->setBackgroundColor(ui::Color::clear());
  content->addSubview(timeLabel_);

  detailLabel_ = ui::Label::create(ui::Rect(65, 30, 175, 20));
  detailLabel_->setFont(ui::Font::system(15));
  detailLabel_->setTextColor(ui::Color::lightGray());
  detailLabel_->setBackgroundColor(ui::Color::clear());
  content->addSubview(detailLabel_);

  // The avatar spans 10 to 55 across, so the badge, from 45 to 65, overlaps its right edge by 10
  // points.
  unreadLabel_ = ui::Label::create(ui::Rect(45, 0, 20, 20));
  unreadLabel_->setBackgroundColor(ui::Color::red());
  unreadLabel_->setTextColor(ui::Color::white());
  unreadLabel_->setTextAlignment(ui::TextAlignment::center);
  // Half of the 20-point side, which makes the badge a circle.
  unreadLabel_->layer().setCornerRadius(10);
  unreadLabel_->setClipsToBounds(true);
  unreadLabel_->setHidden(true);
  content->addSubview(unreadLabel_);

  // Has no size until layoutSubviews() knows the width of the content view.
  lineView_ = ui::View::create(ui::Rect());
  lineView_->setBackgroundColor(kChatListLineColor);
  content->addSubview(lineView_);

  textLabel()->setBackgroundColor(ui::Color::clear());
}

void ChatListCell::setName(std::string name) {
  name_ = std::move(name);
  textLabel()->setText(name_);
}

void ChatListCell::layoutSubviews() {
  // Runs first, so that the frames set below replace the base class's placement of the image and
  // text label.
  ui::TableViewCell::layoutSubviews();
  auto avatar = imageView();
  avatar->setFrame(ui::Rect(10, 7, 45, 45));
  ui::ImageLoader::loadImage(avatar, imageURL_.value_or(""), placeholderImage_);

  textLabel()->setFrame(ui::Rect(65, 7, 175, 20));
  textLabel()->setText(name_);
  detailLabel_->setText(detailMsg_);
  timeLabel_->setText(time_);

  if (unreadCount_ > 0) {
    unreadLabel_->setFont(ui::Font::system(chatListBadgeFontSize(unreadCount_)));
    unreadLabel_->setHidden(false);
    // Keeps the badge above the avatar it overlaps.
    contentView()->bringSubviewToFront(unreadLabel_);
    unreadLabel_->setText(base::stringWithFormat("%ld", {base::Value(unreadCount_)}));
  } else {
    unreadLabel_->setHidden(true);
  }

  const ui::Rect content = contentView()->bounds();
  lineView_->setFrame(ui::Rect(0, content.height() - 1, content.width(), 1));
}

void ChatListCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
  // The base class has applied its styling by now, so the red set here is what remains; the label
  // is null until makeSubviews() has run.
  if (unreadLabel_ && !unreadLabel_->isHidden()) { unreadLabel_->setBackgroundColor(ui::Color::red()); }
}

void ChatListCell::setHighlighted(bool highlighted, bool animated) {
  ui::TableViewCell::setHighlighted(highlighted, animated);
  if (unreadLabel_ && !unreadLabel_->isHidden()) { unreadLabel_->setBackgroundColor(ui::Color::red()); }
}
