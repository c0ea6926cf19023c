/*
 * Shows a dealer group by nesting a second table inside a cell and acting as that table's data
 * source and delegate. loadCellData() stores the group and the status dictionary, and the header
 * and rows are then built from those two. Header taps and callbacks from the line cells end in a
 * call to the cart's delegate; nothing is redrawn here on a tap, so the new state shows after the
 * next reload. The outer row and the nested table agree on their size because both can be computed
 * with the static cellHeight().
 */
#include "Shopping/WQShopCarTableViewCell.hpp"

#include "AppCore/Openers.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Shopping/ShopRecords.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/WQButton.hpp"

#include <utility>

namespace {

double shopCarScreenWidth() {
  return ui::Screen::mainScreen()->bounds().width();
}

// The spaces leave room for the shop picture between the selection picture and the name.
constexpr const char* kShopCarNameIndent = "         ";

}  // namespace

std::shared_ptr<WQShopCarTableViewCell> WQShopCarTableViewCell::create(const std::string& reuseIdentifier,
                                                                       std::weak_ptr<WQShopCarDelegate> delegate) {
  // The constructor is protected, so make_shared cannot be used. build() has to wait until a
  // shared_ptr owns the cell, because it calls shared_from_this().
  auto cell = std::shared_ptr<WQShopCarTableViewCell>(new WQShopCarTableViewCell(reuseIdentifier));
  cell->delegate_ = std::move(delegate);
  cell->build();
  return cell;
}

WQShopCarTableViewCell::WQShopCarTableViewCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, reuseIdentifier) {}

void WQShopCarTableViewCell::build() {
  auto self = std::static_pointer_cast<WQShopCarTableViewCell>(shared_from_this());
  // The height starts at 0 because no group is known yet; layoutSubviews() sets the real one from
  // the loaded lines.
  tabView_ = ui::TableView::create(ui::Rect(0, 0, shopCarScreenWidth(), 0), ui::TableViewStyle::plain);
  tabView_->setScrollEnabled(false);
  tabView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tabView_->setBackgroundColor(ui::Color::clear());
  tabView_->setBackgroundView(ui::View::create());
  // The cell owns the table and the table keeps this factory, so capturing the cell strongly would
  // form a cycle and neither would be freed. If the cell is already gone, lock() gives null and
  // the line gets an empty delegate.
  tabView_->registerCellFactory(
      kLineReuseIdentifier, [weak = std::weak_ptr<WQShopCarTableViewCell>(self)](const std::string& identifier) {
        return std::static_pointer_cast<ui::TableViewCell>(
            WQShopItemTableViewCell::create(identifier, std::weak_ptr<WQShopItemDelegate>(weak.lock())));
      });
  tabView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tabView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  setBackgroundColor(ui::Color::clear());
  contentView()->setBackgroundColor(ui::Color::clear());
  contentView()->addSubview(tabView_);
}

// With three lines of 146 each, the result is 3 × 146 + 30 + 10 = 478. An empty list skips at(0)
// and leaves 40 for the header and footer.
double WQShopCarTableViewCell::cellHeight(const base::Value& group) {
  const base::Value list = group[ShopGroupRecord::kProductList];
  const double line = list.size() > 0 ? WQShopItemTableViewCell::cellHeight(list.at(0)) : 0;
  return static_cast<double>(list.size()) * line + kHeaderHeight + kFooterHeight;
}

// A nil group returns before anything is stored, so the cell goes on showing its previous group.
void WQShopCarTableViewCell::loadCellData(base::Value group, base::Value statuses) {
  if (group.isNil()) { return; }
  dicData_ = std::move(group);
  dicStatus_ = std::move(statuses);
  // The reload asks this object for rows and header, so both members must be set before it.
  tabView_->reloadData();
  // A different number of lines changes the height of the nested table, which is only set in
  // layoutSubviews().
  setNeedsLayout();
}

base::Value WQShopCarTableViewCell::lines() const {
  return dicData_[ShopGroupRecord::kProductList];
}

// The status dictionary is keyed by the dealer's id. Callers must expect a result that is not a
// dictionary when the group has no entry; the two actions below check for that before they write.
base::Value WQShopCarTableViewCell::groupStatus() const {
  return dicStatus_[ShopGroupRecord::distributorId(dicData_)];
}

std::string WQShopCarTableViewCell::strShopSel() const {
  return ParamPair::text(groupStatus()[ShopGroupStatus::kIsSel]);
}

std::string WQShopCarTableViewCell::strShopEdit() const {
  return ParamPair::text(groupStatus()[ShopGroupStatus::kEdit]);
}

// The group's own flag alone decides the new value, whatever the lines hold. With the group off
// and its lines on, off, on, a tap turns the group and all three lines on, and the next tap turns
// them all off. The changes are made in copies, which then replace the group's entry.
void WQShopCarTableViewCell::selectAction() {
  base::Value copy = ShopRecord::mutableCopy(groupStatus());
  if (!copy.isDictionary()) { return; }  // a group without a status has nothing to select
  const char* flag = ShopRecord::isOn(copy[ShopGroupStatus::kIsSel]) ? ShopRecord::kOff : ShopRecord::kOn;
  copy.set(ShopGroupStatus::kIsSel, flag);
  base::Value statuses = base::Value::array();
  for (const auto& status : copy[ShopGroupStatus::kProductList].items()) {
    base::Value line = ShopRecord::mutableCopy(status);
    line.set(ShopItemRecord::kIsSel, flag);
    statuses.append(line);
  }
  copy.set(ShopGroupStatus::kProductList, statuses);
  dicStatus_.set(ShopGroupRecord::distributorId(dicData_), copy);
  report();
}

// Flips only the group's edit flag. The line cells read the same flag from the statuses and show
// or hide their stepper and delete picture when they are laid out.
void WQShopCarTableViewCell::operatorAction() {
  base::Value copy = ShopRecord::mutableCopy(groupStatus());
  if (!copy.isDictionary()) { return; }
  copy.set(ShopGroupStatus::kEdit, ShopRecord::isOn(copy[ShopGroupStatus::kEdit]) ? ShopRecord::kOff : ShopRecord::kOn);
  dicStatus_.set(ShopGroupRecord::distributorId(dicData_), copy);
  report();
}

// The change must already be in dicStatus_ when this runs, since the whole dictionary is handed
// over. If the cart is gone, the weak pointer yields null and the report is dropped.
void WQShopCarTableViewCell::report() {
  auto keep = shared_from_this();  // the cart reloads its rows, this one among them
  if (auto delegate = delegate_.lock()) { delegate->resetStatuCallBack(dicStatus_); }
}

// The dictionary from the line replaces the one held here before it goes further up, so this cell
// and the cart's delegate work from the same statuses.
void WQShopCarTableViewCell::shopItemCallBack(base::Value statuses) {
  dicStatus_ = std::move(statuses);
  report();
}

// Only passes the request on; neither the group nor the statuses change here. The local reference
// keeps this cell alive should the delegate let go of it during the call.
void WQShopCarTableViewCell::productDeleteCallBack(const base::Value& group, const base::Value& line) {
  auto keep = shared_from_this();
  if (auto delegate = delegate_.lock()) { delegate->deleteStatuCallBack(group, line); }
}

void WQShopCarTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  tabView_->setFrame(ui::Rect(0, 0, shopCarScreenWidth(), cellHeight(dicData_)));
}

int WQShopCarTableViewCell::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(lines().size());
}

std::shared_ptr<ui::TableViewCell> WQShopCarTableViewCell::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WQShopItemTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kLineReuseIdentifier, indexPath));
  // A null cell or one of another class ends up here, and the table still gets a plain cell to
  // show.
  if (!cell) { return ui::TableViewCell::create(); }
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  // The line goes in as a mutable copy, while the group and statuses are passed as this cell holds
  // them.
  cell->loadCellData(ShopRecord::mutableCopy(lines().at(static_cast<size_t>(indexPath.row))), dicData_, dicStatus_);
  return cell;
}

// cellHeight() multiplies the first line's height by the number of lines, so the nested table fits
// only while this returns the same height for each row.
double WQShopCarTableViewCell::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  return WQShopItemTableViewCell::cellHeight(lines().at(static_cast<size_t>(indexPath.row)));
}

double WQShopCarTableViewCell::heightForHeaderInSection(ui::TableView&, int) {
  return kHeaderHeight;
}

double WQShopCarTableViewCell::heightForFooterInSection(ui::TableView&, int) {
  return kFooterHeight;
}

// Builds a new header on each request, so the flag, name and edit title are those of that moment.
std::shared_ptr<ui::View> WQShopCarTableViewCell::viewForHeaderInSection(ui::TableView&, int) {
  auto self = std::static_pointer_cast<WQShopCarTableViewCell>(shared_from_this());
  const double width = shopCarScreenWidth();
  auto header = ui::View::create(ui::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(ui::Color::white());
  // At a width of 320 this control runs from 10 to 250 and the edit button starts at 260, so the
  // two do not overlap.
  auto select = WQButton::create(
      ui::Rect(10, 10, width - 80, 20),
      ui::Image::named(ShopRecord::isOn(groupStatus()[ShopGroupStatus::kIsSel]) ? "shop_select" : "shop_normal"),
      kShopCarNameIndent + ParamPair::text(dicData_[ShopGroupRecord::kDisShopName]), WQFramework::themeTxtDarkColor(),
      ui::Font::system(13), ui::TextAlignment::left);
  select->addTarget(self, "selectAction:", &WQShopCarTableViewCell::selectAction, ui::ControlEvent::kTouchUpInside);
  header->addSubview(select);
  auto dealer = ui::ImageView::create(ui::Rect(55, 13, 15, 15));
  dealer->setImage(ui::Image::named("product_detail_go_dealer"));
  header->addSubview(dealer);
  auto edit = ui::Button::create(ui::Rect(width - 60, 10, 60, 20));
  // Tests for exactly kOff, as the line cells do when they decide whether to show their edit
  // controls, so title and lines agree for any other value too.
  edit->setTitle(strShopEdit() == ShopRecord::kOff ? "编辑" : "完成");
  edit->setTitleColor(ui::Color::black());
  edit->titleLabel()->setFont(ui::Font::system(13));
  // Scripts find a group's edit switch by its dealer.
  edit->setAccessibilityIdentifier("shopGroupEdit." + ShopGroupRecord::distributorId(dicData_));
  edit->addTarget(self, "operatorAction:", &WQShopCarTableViewCell::operatorAction, ui::ControlEvent::kTouchUpInside);
  header->addSubview(edit);
  // Half a point wide and ending where the edit button begins: at a width of 320 it covers 259.5
  // to 260.
  auto divider = ui::View::create(ui::Rect(edit->frame().x() - 0.5, 12, 0.5, 15));
  divider->setBackgroundColor(ui::Color::fromRGB(211, 211, 211));
  header->addSubview(divider);
  return header;
}

void WQShopCarTableViewCell::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const base::Value line = lines().at(static_cast<size_t>(indexPath.row));
  // The fields below are set on a copy, so the line in the cart keeps its own quantity.
  base::Value product = ShopRecord::mutableCopy(line);
  if (!product.isDictionary()) { return; }
  // The detail buys one piece, whatever the quantity in the cart.
  product.set(ShopItemRecord::kAmount, "1");
  // The dealer's id and name are taken from the group and added to the product handed to the
  // detail.
  product.set(ShopGroupRecord::kDistributorId, dicData_[ShopGroupRecord::kDistributorId]);
  product.set(ShopGroupRecord::kDisShopName, dicData_[ShopGroupRecord::kDisShopName]);
  product.set(ShopItemRecord::kSaleProductId, line[ShopItemRecord::kSaleProductId]);
  auto detail = openers().productDetail(product);
  auto nav = UIUtils::currentNavCtr();
  if (!detail || !nav) { return; }
  // Has to be set before the push, which is when the navigation controller looks at it.
  detail->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(detail, /*animated=*/true);
}
