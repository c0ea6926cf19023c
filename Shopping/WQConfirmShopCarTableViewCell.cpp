/*
 * Shows one group of lines as a table nested in a table cell, with the cell acting as data source
 * and delegate of its own inner table. loadCellData stores the group and reloads; the inner table
 * then asks back for row count, heights, header and rows, which are all answered from that stored
 * group. As the inner table does not scroll, layoutSubviews gives it the full height from
 * cellHeight, and the outer row needs the same height for every line to be visible.
 */
#include "Shopping/WQConfirmShopCarTableViewCell.hpp"

#include "AppCore/ParamPair.hpp"
#include "Platform/base/Object.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIView+Position.hpp"

#include <utility>

namespace {

double confirmGroupScreenWidth() {
  return ui::Screen::mainScreen()->bounds().width();
}

}  // namespace

std::shared_ptr<WQConfirmShopCarTableViewCell> WQConfirmShopCarTableViewCell::create(
    ui::TableViewCellStyle style, std::string reuseIdentifier,
    std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate) {
  auto cell = std::shared_ptr<WQConfirmShopCarTableViewCell>(
      new WQConfirmShopCarTableViewCell(style, std::move(reuseIdentifier), std::move(delegate)));
  // Done here and not in the constructor, because the table is handed a shared_ptr to the cell,
  // which exists only once construction is over.
  cell->tabView_->setDataSource(cell);
  cell->tabView_->setDelegate(cell);
  return cell;
}

WQConfirmShopCarTableViewCell::WQConfirmShopCarTableViewCell(
    ui::TableViewCellStyle style, std::string reuseIdentifier,
    std::weak_ptr<RVConfirmShopItemTableViewCellDelegate> delegate)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), delegate_(std::move(delegate)) {
  // The height of 0 is provisional; layoutSubviews sets the real one from the stored group.
  tabView_ = ui::TableView::create(ui::Rect(0, 0, confirmGroupScreenWidth(), 0), ui::TableViewStyle::plain);
  tabView_->setScrollEnabled(false);
  tabView_->setBackgroundColor(ui::Color::clear());
  tabView_->setBackgroundView(ui::View::create());
  // Captures a weak copy of the delegate and not the cell, so the table owned by the cell does not
  // own the cell in turn. The copy is taken now, which is why delegate_ has to be set in the
  // initializer list already.
  tabView_->registerCellFactory(kLineReuseIdentifier, [weak = delegate_](const std::string& identifier) {
    return std::static_pointer_cast<ui::TableViewCell>(
        WQConfirmShopItemTableViewCell::create(ui::TableViewCellStyle::defaultStyle, identifier, weak));
  });
  contentView()->addSubview(tabView_);
}

void WQConfirmShopCarTableViewCell::loadCellData(const base::Value& group, const base::Value& status) {
  if (group.isNil()) { return; }
  dicData_ = group;
  dicStatus_ = status;
  // Both calls are needed: the number of lines changes the table's frame, and the reload changes
  // the rows inside it.
  setNeedsLayout();
  tabView_->reloadData();
}

double WQConfirmShopCarTableViewCell::cellHeight(const base::Value& group) {
  const base::Value lines = group["productList"];
  // Guards at(0) below, which needs a first line. Measuring only that one is enough because the
  // line cell's height does not depend on its argument: three lines of height h give 3h + 50.
  if (lines.size() == 0) { return kHeaderHeight + kFooterHeight; }
  return static_cast<double>(lines.size()) * WQConfirmShopItemTableViewCell::cellHeight(lines.at(0)) + kHeaderHeight +
         kFooterHeight;
}

void WQConfirmShopCarTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  tabView_->setFrame(ui::Rect(0, 0, confirmGroupScreenWidth(), cellHeight(dicData_)));
}

int WQConfirmShopCarTableViewCell::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dicData_["productList"].size());
}

std::shared_ptr<ui::TableViewCell> WQConfirmShopCarTableViewCell::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The identifier must be the one registered in the constructor, whose factory makes the very
  // type this cast expects.
  auto cell = std::dynamic_pointer_cast<WQConfirmShopItemTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kLineReuseIdentifier));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  cell->loadCellData(dicData_["productList"].at(static_cast<size_t>(indexPath.row)), dicData_, dicStatus_);
  return cell;
}

double WQConfirmShopCarTableViewCell::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Has to agree with the height cellHeight assumes for each line; otherwise the rows would no
  // longer fill the fixed frame exactly.
  return WQConfirmShopItemTableViewCell::cellHeight(dicData_["productList"].at(static_cast<size_t>(indexPath.row)));
}

double WQConfirmShopCarTableViewCell::heightForHeaderInSection(ui::TableView&, int) {
  return kHeaderHeight;
}

double WQConfirmShopCarTableViewCell::heightForFooterInSection(ui::TableView&, int) {
  return kFooterHeight;
}

// Builds a new header on each call and reads the name from the stored group, so a reload after
// loadCellData brings the new group's name.
std::shared_ptr<ui::View> WQConfirmShopCarTableViewCell::viewForHeaderInSection(ui::TableView&, int) {
  const double width = confirmGroupScreenWidth();
  auto header = ui::View::create(ui::Rect(0, 0, width, kHeaderHeight));
  auto mark = ui::ImageView::create(ui::Rect(15, 10, 15, 15));
  mark->setImage(ui::Image::named("product_detail_go_dealer"));
  header->addSubview(mark);
  const double nameLeft = Position::right(*mark) + 10;
  auto name = ui::Label::create(ui::Rect(nameLeft, 0, width - Position::right(*mark) + 10, kHeaderHeight));
  name->setText(ParamPair::text(dicData_["disshopname"]));
  name->setFont(ui::Font::system(14));
  name->setTextColor(ui::Color::black());
  name->setTextAlignment(ui::TextAlignment::left);
  header->addSubview(name);
  // 39.5 + 0.5 = 40 puts the line on the lower edge of the header; the literal has to follow a
  // change of kHeaderHeight.
  auto line = ui::View::create(ui::Rect(10, 39.5, width - 10, 0.5));
  line->setBackgroundColor(ui::Color::black());
  header->addSubview(line);
  return header;
}

void WQConfirmShopCarTableViewCell::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // A tap has no other effect than clearing the row's highlight.
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
}
