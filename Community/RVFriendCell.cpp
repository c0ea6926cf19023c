/*
 * Lays out a friend row once in build() and then, on each setData(), moves and refills the same
 * views, so a reused cell takes on the mode and content of its new row.
 */
#include "Community/RVFriendCell.hpp"

#include "Community/FriendRecord.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"

namespace {

std::string friendCellText(const base::Value& field) {
  // A nil field becomes an empty string, so a row without a nickname clears the text left by the
  // previous one.
  return field.isNil() ? std::string() : field.description();
}

}  // namespace

std::shared_ptr<RVFriendCell> RVFriendCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier) {
  auto cell = std::shared_ptr<RVFriendCell>(new RVFriendCell(style, std::move(reuseIdentifier)));
  cell->build();
  return cell;
}

RVFriendCell::RVFriendCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void RVFriendCell::build() {
  auto content = contentView();
  avatarImgView_ = ui::ImageView::create(ui::Rect(15, 10, 40, 40));
  content->addSubview(avatarImgView_);
  name_ = ui::Label::create(ui::Rect(65, 10, 150, 40));
  name_->setFont(ui::Font::system(15));
  content->addSubview(name_);
  selectedImgView_ = ui::ImageView::create(ui::Rect(15, 15, 20, 20));
  selectedImgView_->setImage(ui::Image::named("friend_select"));
  selectedImgView_->setHidden(true);
  content->addSubview(selectedImgView_);
}

void RVFriendCell::setData(const base::Value& row, bool canEdit) {
  ui::Rect avatar = avatarImgView_->frame();
  // Both positions are set in both modes because a reused cell may come from the other one. The
  // shift is 30: the mark spans 15 to 35, and the avatar then starts at 45, the name at 95.
  avatar.origin.x = canEdit ? 45 : 15;
  avatarImgView_->setFrame(avatar);
  ui::Rect name = name_->frame();
  name.origin.x = canEdit ? 95 : 65;
  name_->setFrame(name);
  selectedImgView_->setHidden(!canEdit);
  // Outside selection mode the mark is hidden, so its image can stay stale until the next call
  // with canEdit.
  if (canEdit) {
    const bool selected = row[FriendRecord::kSelect].integerValue() == 1;
    selectedImgView_->setImage(ui::Image::named(selected ? "friend_selected" : "friend_select"));
  }
  name_->setText(friendCellText(row[FriendRecord::kNickname]));
  ui::ImageLoader::loadImage(avatarImgView_, friendCellText(row[FriendRecord::kAvatar]),
                             ui::Image::named("defaultAvator"));
}
