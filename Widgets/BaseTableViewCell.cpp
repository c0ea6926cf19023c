/*
 * Lays out a contact row and turns a long press into one delegate call. The factory builds the
 * cell and then attaches the recogniser; each layout pass places icon, text and line again, and
 * the press handler reads the index path and delegate held at that moment.
 */
#include "Widgets/BaseTableViewCell.hpp"

#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/LongPressGestureRecognizer.hpp"

#include <utility>

namespace {

constexpr double kBaseCellIconInset = 10;
constexpr double kBaseCellIconTop = 8;
constexpr double kBaseCellTextGap = 10;

}  // namespace

std::shared_ptr<BaseTableViewCell> BaseTableViewCell::create(ui::TableViewCellStyle style,
                                                             std::string reuseIdentifier) {
  auto cell = std::shared_ptr<BaseTableViewCell>(new BaseTableViewCell(style, std::move(reuseIdentifier)));
  installLongPress(cell);
  return cell;
}

BaseTableViewCell::BaseTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  bottomLineView_ = ui::View::create();
  bottomLineView_->setBackgroundColor(ui::Color::fromRGB(207, 210, 213, 0.7));
  contentView()->addSubview(bottomLineView_);
  textLabel()->setBackgroundColor(ui::Color::clear());
}

// Separate from the constructor because no shared_ptr to the cell exists until construction has
// finished.
void BaseTableViewCell::installLongPress(const std::shared_ptr<BaseTableViewCell>& cell) {
  cell->longPress_ =
      ui::LongPressGestureRecognizer::create(cell, "headerLongPress:", &BaseTableViewCell::headerLongPress);
  cell->addGestureRecognizer(cell->longPress_);
}

void BaseTableViewCell::layoutSubviews() {
  // The base layout runs first, since the label's y, width and height are taken from it below.
  ui::TableViewCell::layoutSubviews();
  auto image = imageView();
  image->setFrame(ui::Rect(kBaseCellIconInset, kBaseCellIconTop, kIconSize, kIconSize));
  auto text = textLabel();
  ui::Rect frame = text->frame();
  // The icon spans 10 to 44, so the text starts at 44 + 10 = 54.
  text->setFrame(ui::Rect(image->frame().maxX() + kBaseCellTextGap, frame.y(), frame.width(), frame.height()));
  const ui::Rect content = contentView()->bounds();
  bottomLineView_->setFrame(ui::Rect(0, content.height() - 1, content.width(), 1));
}

void BaseTableViewCell::headerLongPress(const std::shared_ptr<ui::LongPressGestureRecognizer>& press) {
  // A recogniser also fires when the press moves or ends; those states are dropped here.
  if (!press || press->state() != ui::GestureState::began) { return; }
  auto delegate = this->delegate();
  if (!delegate || !indexPath_ || !delegate->answersCellImageViewLongPress()) { return; }
  delegate->cellImageViewLongPressAtIndexPath(*indexPath_);
}
