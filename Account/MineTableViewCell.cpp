/*
 * Builds a menu cell once and lets it be refilled: the factory puts both views into the content
 * view, loadData changes what they show, and layoutSubviews gives them fixed frames.
 */
#include "Account/MineTableViewCell.hpp"

#include "Platform/ui/Image.hpp"

std::shared_ptr<MineTableViewCell> MineTableViewCell::create(ui::TableViewCellStyle style,
                                                             std::string reuseIdentifier) {
  auto cell = std::shared_ptr<MineTableViewCell>(new MineTableViewCell(style, std::move(reuseIdentifier)));
  auto content = cell->contentView();
  content->setBackgroundColor(ui::Color::white());
  content->addSubview(cell->lblName_);
  content->addSubview(cell->imgLeft_);
  return cell;
}

MineTableViewCell::MineTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      lblName_(ui::Label::create()),
      imgLeft_(ui::ImageView::create()) {
  lblName_->setFont(ui::Font::system(14));
  lblName_->setTextColor(ui::Color::black());
  lblName_->setBackgroundColor(ui::Color::clear());
}

void MineTableViewCell::loadData(const base::Value& row) {
  // Returning before dicData_ is set keeps the stored row and the shown icon and title in step; a
  // reused cell then still shows its earlier row.
  if (row.isNil()) { return; }
  dicData_ = row;
  imgLeft_->setImage(ui::Image::named(row["img"].description()));
  lblName_->setText(row["text"].description());
}

void MineTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  imgLeft_->setFrame(ui::Rect(10, 7, 30, 30));
  // Needs the icon's frame set first: 10 + 30 + 10 puts the title at x = 50, ending at 135.
  lblName_->setFrame(ui::Rect(imgLeft_->frame().maxX() + 10, 7, 85, 30));
}
