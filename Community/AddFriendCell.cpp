/*
 * Builds a contact row with a fixed-size badge label and repositions it on each layout pass. The
 * factory constructs the cell before installing the long press, because that step takes the
 * finished shared pointer.
 */
#include "Community/AddFriendCell.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/ui/Font.hpp"

#include <utility>

namespace {

constexpr double kAddFriendTextNarrowing = 70;

}  // namespace

std::shared_ptr<AddFriendCell> AddFriendCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier) {
  auto cell = std::shared_ptr<AddFriendCell>(new AddFriendCell(style, std::move(reuseIdentifier)));
  installLongPress(cell);
  return cell;
}

AddFriendCell::AddFriendCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : BaseTableViewCell(style, std::move(reuseIdentifier)) {
  addLabel_ = ui::Label::create(ui::Rect(frame().width() - 60, 0, kBadgeWidth, kBadgeHeight));
  addLabel_->setBackgroundColor(ui::Color::fromRGB(10, 82, 104));
  addLabel_->setTextAlignment(ui::TextAlignment::center);
  addLabel_->setTextColor(ui::Color::white());
  addLabel_->setFont(ui::Font::system(14));
  addLabel_->setText(base::Bundle::localizedString("add"));
  contentView()->addSubview(addLabel_);
}

void AddFriendCell::layoutSubviews() {
  BaseTableViewCell::layoutSubviews();
  auto text = textLabel();
  ui::Rect frame = text->frame();
  // Takes 70 points off the right of the name to leave room for the badge: a 300 point label
  // becomes 230.
  text->setFrame(ui::Rect(frame.x(), frame.y(), frame.width() - kAddFriendTextNarrowing, frame.height()));
  ui::Rect badge = addLabel_->frame();
  // Centres the badge on the current row height; in a 50 point row y is (50 - 30) / 2 = 10.
  addLabel_->setFrame(ui::Rect(badge.x(), (this->frame().height() - kBadgeHeight) / 2, badge.width(), badge.height()));
}
