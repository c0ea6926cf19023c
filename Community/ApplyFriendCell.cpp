/*
 * Builds and lays out a request row and passes its button taps on. The factory creates the
 * subviews once, and layoutSubviews places them again from the current content size and from
 * whether there is a reason text. The static height function serves the table before a row is laid
 * out, so its margins have to agree with those in layoutSubviews. A tap reports the stored index
 * path to the delegate, which does the real work.
 */
#include "Community/ApplyFriendCell.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextLayout.hpp"

namespace {

constexpr double kApplyButtonWidth = 50;
constexpr double kApplyButtonHeight = 30;
constexpr double kApplyMinRowHeight = 60;
constexpr double kApplyContentWidth = 140;

std::shared_ptr<ui::Button> applyCellButton(const std::string& key, const ui::Color& background) {
  auto button = ui::Button::create(ui::Rect(0, 0, kApplyButtonWidth, kApplyButtonHeight));
  button->setBackgroundColor(background);
  button->setTitle(base::Bundle::localizedString(key));
  button->setTitleColor(ui::Color::white());
  button->titleLabel()->setFont(ui::Font::system(14));
  return button;
}

}  // namespace

std::shared_ptr<ApplyFriendCell> ApplyFriendCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier) {
  auto cell = std::shared_ptr<ApplyFriendCell>(new ApplyFriendCell(style, std::move(reuseIdentifier)));
  // Runs after construction because build() needs a weak reference to the cell, and that exists
  // only once a shared_ptr owns it.
  cell->build();
  return cell;
}

ApplyFriendCell::ApplyFriendCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void ApplyFriendCell::build() {
  auto content = contentView();
  headerImageView_ = ui::ImageView::create(ui::Rect(10, 10, 40, 40));
  headerImageView_->setBackgroundColor(ui::Color::clear());
  headerImageView_->setClipsToBounds(true);
  headerImageView_->layer().setCornerRadius(5);
  content->addSubview(headerImageView_);

  titleLabel_ = ui::Label::create();
  titleLabel_->setFont(ui::Font::boldSystem(15));
  titleLabel_->setTextColor(ui::Color::black());
  titleLabel_->setBackgroundColor(ui::Color::clear());
  content->addSubview(titleLabel_);

  contentLabel_ = ui::Label::create();
  // Zero means no limit on lines, so a long reason wraps as far as the row height allows.
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setFont(ui::Font::system(14));
  contentLabel_->setTextColor(ui::Color::gray());
  contentLabel_->setBackgroundColor(ui::Color::clear());
  content->addSubview(contentLabel_);

  auto self = base::weakSelf(this);
  addButton_ = applyCellButton("accept", ui::Color::fromRGB(10, 82, 104));
  addButton_->addTarget(self.lock(), "addFriend", &ApplyFriendCell::addFriend, ui::ControlEvent::kTouchUpInside);
  content->addSubview(addButton_);
  refuseButton_ = applyCellButton("reject", ui::Color::fromRGB(87, 186, 205));
  refuseButton_->addTarget(self.lock(), "refuseFriend", &ApplyFriendCell::refuseFriend,
                           ui::ControlEvent::kTouchUpInside);
  content->addSubview(refuseButton_);

  bottomLineView_ = ui::View::create();
  bottomLineView_->setBackgroundColor(ui::Color::fromRGB(207, 210, 213, 0.7));
  content->addSubview(bottomLineView_);
}

double ApplyFriendCell::heightWithContent(const std::string& content) {
  if (content.empty()) { return kApplyMinRowHeight; }
  const double height = ui::TextLayout::boundingSize(content, ui::Font::system(14), ui::Size(kApplyContentWidth, 0),
                                                     ui::LineBreakMode::charWrap)
                            .height;
  // The 40 is the 30 points above the reason plus 10 below it in layoutSubviews. A measured height
  // of 34 gives a row of 74, while 17 fits one line and gives 60.
  return height > 20 ? height + 40 : kApplyMinRowHeight;
}

void ApplyFriendCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const ui::Rect bounds = contentView()->bounds();
  const double cw = bounds.width();
  const double ch = bounds.height();
  // In content 320 wide, accept starts at 260 and reject at 200; each is 50 wide, so 10 points
  // stay free between them and at the right edge.
  addButton_->setFrame(ui::Rect(cw - 60, (ch - kApplyButtonHeight) / 2, kApplyButtonWidth, kApplyButtonHeight));
  refuseButton_->setFrame(ui::Rect(cw - 120, (ch - kApplyButtonHeight) / 2, kApplyButtonWidth, kApplyButtonHeight));
  bottomLineView_->setFrame(ui::Rect(0, ch - 1, cw, 1));
  const double x = headerImageView_->frame().maxX() + 10;
  // The text ends where the reject button begins. The picture ends at 50, so x is 60, and content
  // 320 wide gives 320 - 120 - 60 = 140, the width heightWithContent measures with.
  const double width = cw - 120 - x;
  if (!contentLabel_->text().empty()) {
    titleLabel_->setFrame(ui::Rect(x, 10, width, 20));
    contentLabel_->setFrame(ui::Rect(x, 30, width, ch - 40));
  } else {
    // Without a reason the title takes the full height less 10 points at each end, which centres
    // it beside the picture, and the reason label shrinks to nothing.
    titleLabel_->setFrame(ui::Rect(x, 10, width, ch - 20));
    contentLabel_->setFrame(ui::Rect());
  }
}

void ApplyFriendCell::addFriend() {
  // The path is the one last given to setIndexPath, so the screen has to renew it whenever it
  // fills the cell. Once the delegate is gone a tap does nothing.
  if (auto delegate = this->delegate()) { delegate->applyCellAddFriendAtIndexPath(indexPath_); }
}

void ApplyFriendCell::refuseFriend() {
  if (auto delegate = this->delegate()) { delegate->applyCellRefuseFriendAtIndexPath(indexPath_); }
}
