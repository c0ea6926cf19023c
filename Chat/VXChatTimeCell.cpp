/*
 * Styles the table cell's built-in label as a plain centred line for the time between messages.
 * The styling is done once in create, and no text is set here.
 */
#include "Chat/VXChatTimeCell.hpp"

namespace {

constexpr double kTimeCellFontSize = 14;

}  // namespace

std::shared_ptr<VXChatTimeCell> VXChatTimeCell::create(ui::TableViewCellStyle style, std::string reuseIdentifier) {
  // The constructor is protected, so std::make_shared cannot reach it and the cell is made with
  // new.
  std::shared_ptr<VXChatTimeCell> cell(new VXChatTimeCell(style, std::move(reuseIdentifier)));
  cell->setup();
  return cell;
}

VXChatTimeCell::VXChatTimeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

void VXChatTimeCell::setup() {
  setBackgroundColor(ui::Color::clear());
  auto label = textLabel();
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::center);
  label->setFont(ui::Font::system(kTimeCellFontSize));
  label->setTextColor(ui::Color::gray());
  setSelectionStyle(ui::TableViewCellSelectionStyle::none);
}

void VXChatTimeCell::setSelected(bool selected, bool animated) {
  ui::TableViewCell::setSelected(selected, animated);
}
