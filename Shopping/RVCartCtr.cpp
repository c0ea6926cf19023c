/*
 * Shows the cart as a table with one row per dealer group, above a bar for select-all, the total
 * and settling. Two stores work side by side: arrData_ keeps the usable groups of the last reply
 * in cart order, and dicStats_ keeps the changeable flags and quantities under the dealer id. A
 * load runs from viewWillAppear through loadData to applyCart, which replaces both stores
 * together. Later changes of dicStats_ are followed by a table update and reCalPrice, so that rows
 * and total agree. Settling joins the two stores again into the list for RVConfirmOrder.
 */
#include "Shopping/RVCartCtr.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Shopping/Money.hpp"
#include "Shopping/RVConfirmOrder.hpp"
#include "Shopping/ShopRecords.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/WQButton.hpp"

#include <utility>

namespace {

// The status and navigation bars above the view, and the tab bar below it.
constexpr double kCartBarsHeight = 44 + 20;
// Taken off the table height when the cart is a tab root; a cart pushed from a product has no tab
// bar below it.
constexpr double kCartTabBarHeight = 49;
// "合计：" is drawn a point larger than the amount.
constexpr size_t kCartTotalPrefix = 3;

// The larger font goes to a fixed range at the start, so the text must begin with the
// three-character prefix.
void cartShowTotal(ui::Label& label, const std::string& text) {
  ui::AttributedString total(text, ui::TextAttributes{.font = ui::Font::system(12)});
  total.setFont(0, kCartTotalPrefix, ui::Font::system(13));
  label.setAttributedText(total);
}

// The reply's groups that can carry a status: a group needs its dealer id and a line its
// sale product id; a group left without lines goes too.
base::Value cartUsableGroups(const base::Value& data) {
  base::Value groups = base::Value::array();
  // Nil, a non-array and an empty list all end as an empty array, which the table shows as no
  // rows.
  if (data.isNil() || !data.isArray() || data.size() == 0) { return groups; }
  for (const auto& group : data.items()) {
    if (!group.isDictionary() || ShopGroupRecord::distributorId(group).empty()) { continue; }
    base::Value lines = base::Value::array();
    // Remembers whether a line was left out, so that a group is copied just when its list has to
    // change.
    bool dropped = false;
    for (const auto& line : group[ShopGroupRecord::kProductList].items()) {
      if (line.isDictionary() && !ShopItemRecord::saleProductId(line).empty()) {
        lines.append(line);
      } else {
        dropped = true;
      }
    }
    if (lines.size() == 0) { continue; }
    if (dropped) {
      // With lines "7" and one without an id, the copy gets a list holding just "7" and keeps the
      // group's other fields.
      base::Value kept = ShopRecord::mutableCopy(group);
      kept.set(ShopGroupRecord::kProductList, lines);
      groups.append(kept);
    } else {
      groups.append(group);
    }
  }
  return groups;
}

}  // namespace

// The constructor is protected, which std::make_shared cannot reach, hence the plain new.
std::shared_ptr<RVCartCtr> RVCartCtr::create() {
  return std::shared_ptr<RVCartCtr>(new RVCartCtr());
}

RVCartCtr::RVCartCtr() {
  answer("setIsFromProduct:", [this](const base::Value& flag) { isFromProduct_ = flag.boolValue(); });
}

void RVCartCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // The views must exist before the first reply arrives, because applyCart writes to the table and
  // the total label.
  UIInit();
}

void RVCartCtr::viewWillAppear(bool animated) {
  BaseController::viewWillAppear(animated);
  loadData();
}

void RVCartCtr::UIInit() {
  // Needs an owner in a shared_ptr, which create() provides; the same call in the constructor
  // would throw.
  auto self = std::static_pointer_cast<RVCartCtr>(shared_from_this());
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double width = screen.width();
  // Read once for the layout: a later setIsFromProduct changes what the confirmation is told, but
  // not these frames.
  const double below = isFromProduct_ ? 0 : kCartTabBarHeight;
  // On a screen 667 points high this gives 667 - 64 - 49 - 40 = 514, or 563 when pushed from a
  // product.
  const double tableHeight = screen.height() - kCartBarsHeight - below - kBottomBarHeight;

  setTitle("购物车");
  arrData_ = base::Value::array();
  dicStats_ = base::Value::dictionary();

  tabShop_ = ui::TableView::create(ui::Rect(0, 0, width, tableHeight), ui::TableViewStyle::plain);
  tabShop_->setBackgroundColor(ui::Color::clear());
  tabShop_->setBackgroundView(ui::View::create());
  tabShop_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  // The controller owns the table, so the factory holds it weakly; a strong capture would make a
  // cycle and neither would be freed.
  tabShop_->registerCellFactory(kReuseIdentifier, [weak = std::weak_ptr<RVCartCtr>(self)](const std::string& id) {
    return std::static_pointer_cast<ui::TableViewCell>(
        WQShopCarTableViewCell::create(id, std::weak_ptr<WQShopCarDelegate>(weak.lock())));
  });
  tabShop_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tabShop_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  view()->addSubview(tabShop_);

  bottomBar_ = ui::View::create(ui::Rect(0, tableHeight, width, kBottomBarHeight));
  bottomBar_->setBackgroundColor(ui::Color::white());
  bottomBar_->layer().setBorderWidth(0.5);
  bottomBar_->layer().setBorderColor(ui::Color::fromRGB(242, 242, 242));
  view()->addSubview(bottomBar_);

  yBtn_ = WQButton::create(ui::Rect(10, 5, 100, 30), ui::Image::named("shop_normal"), "全选", ui::Color::black(),
                           ui::Font::system(14), ui::TextAlignment::right);
  yBtn_->addTarget(self, "clickSelectAll:", &RVCartCtr::clickSelectAll, ui::ControlEvent::kTouchUpInside);
  bottomBar_->addSubview(yBtn_);

  settleBtn_ = ui::Button::create(ui::Rect(width - 85, 0, 85, kBottomBarHeight));
  settleBtn_->setBackgroundColor(ui::Color::fromRGB(255, 114, 11));
  settleBtn_->setTitle("结算");
  settleBtn_->titleLabel()->setFont(ui::Font::system(13));
  settleBtn_->addTarget(self, "calAction:", &RVCartCtr::calAction, ui::ControlEvent::kTouchUpInside);
  bottomBar_->addSubview(settleBtn_);

  // Laid out after both buttons, whose frames set its limits. On a width of 320 the label starts
  // at 110 and is 235 - 10 - 120 = 105 wide, ending 20 points before the settle button.
  const double priceX = yBtn_->frame().maxX();
  priceLbl_ = ui::Label::create(ui::Rect(priceX, 0, settleBtn_->frame().x() - 10 - (priceX + 10), kBottomBarHeight));
  priceLbl_->setTextColor(ui::Color::fromRGB(254, 136, 4));
  priceLbl_->setTextAlignment(ui::TextAlignment::left);
  // Stands until the first reply is applied.
  cartShowTotal(*priceLbl_, "合计：¥" + Money::format(0));
  bottomBar_->addSubview(priceLbl_);

  // Matches the "全选" caption and the shop_normal image given to yBtn_ above.
  isAllSelect_ = false;
}

void RVCartCtr::loadData() {
  AlertUtils::showLoadingWithMessage("加载数据中", view());
  // The handler works on the screen it is handed and captures nothing itself.
  auto [onReply, onFailure] =
      replyTo(this, [](RVCartCtr& screen, const base::Value& reply) { screen.applyCart(reply["data"]); });
  ComData::shareInstance()->getShopCartListSuccess(onReply, onFailure);
}

void RVCartCtr::applyCart(const base::Value& data) {
  arrData_ = cartUsableGroups(data);
  // Starting from an empty dictionary drops the statuses of dealers that are no longer in the
  // reply.
  dicStats_ = base::Value::dictionary();
  // Two groups of one dealer share the later one's status, as the reply is expected to
  // hold each dealer once.
  bool adjusted = false;
  for (const auto& group : arrData_.items()) {
    // The key must be the same distributorId that settleInput and removeLine look up later.
    dicStats_.set(ShopGroupRecord::distributorId(group), ShopGroupStatus::create(group));
    for (const auto& line : group[ShopGroupRecord::kProductList].items()) {
      // One quantity changed by the limits is enough for the notice; the || then skips the check
      // for the remaining lines.
      const base::Value counts = line[ShopItemRecord::kCounts];
      adjusted = adjusted || ShopItemStatus::amountWithinLimits(counts) != counts;
    }
  }
  tabShop_->reloadData();
  reCalPrice();
  // A stored quantity no order takes is shown within the limits, and the cart says why.
  if (adjusted) {
    AlertUtils::showToastWithMessage(ShopItemStatus::kAmountRule, view());
  } else {
    // With nothing to explain, the loading message put up by loadData is taken down.
    AlertUtils::hideToastInView(view());
  }
}

void RVCartCtr::reCalPrice() {
  // Summed in whole cents, so no rounding error builds up: a deposit of 12.50 taken 3 times adds
  // 1250 * 3 = 3750, shown as 37.50.
  std::int64_t cents = 0;
  for (const auto& [id, groupStatus] : dicStats_.entries()) {
    for (const auto& status : groupStatus[ShopGroupStatus::kProductList].items()) {
      // The line's own flag decides; the group's flag is not consulted here.
      if (!ShopRecord::isOn(status[ShopItemRecord::kIsSel])) { continue; }
      // The quantity comes from the status and not from arrData_, so an edit in the cart counts
      // before the server knows of it.
      cents += Money::cents(status[ShopItemRecord::kIntention]) * status[ShopItemRecord::kAmount].integerValue();
    }
  }
  cartShowTotal(*priceLbl_, "合计：¥" + Money::format(cents));
}

// Sets the group flag and the line flags alike, since the totals and settling read the line flags.
// The caller has to redraw and recalculate.
void RVCartCtr::setAllFlags(const char* flag) {
  for (auto&& [id, groupStatus] : dicStats_.mutableEntries()) {
    groupStatus.set(ShopGroupStatus::kIsSel, flag);
    // The flag is set through a copied handle and nothing is written back, so this relies on
    // copies of a base::Value sharing their contents.
    for (auto status : groupStatus[ShopGroupStatus::kProductList].items()) { status.set(ShopItemRecord::kIsSel, flag); }
  }
}

// Toggles by isAllSelect_ and not by looking at the lines: selecting lines one by one leaves the
// flag and the caption as they are. The caption names what the next tap will do, so "全不选" appears
// once all are selected.
void RVCartCtr::clickSelectAll() {
  const bool was = isAllSelect_;
  isAllSelect_ = !isAllSelect_;
  if (was) {
    yBtn_->resetContent(ui::Image::named("shop_normal"), "全选");
    setAllFlags(ShopRecord::kOff);
  } else {
    yBtn_->resetContent(ui::Image::named("shop_select"), "全不选");
    setAllFlags(ShopRecord::kOn);
  }
  yBtn_->setNeedsLayout();
  // The rows draw their flags from dicStats_, so the reload has to come after setAllFlags.
  tabShop_->reloadData();
  reCalPrice();
}

bool RVCartCtr::hasSelectedLine() const {
  for (const auto& [id, groupStatus] : dicStats_.entries()) {
    for (const auto& status : groupStatus[ShopGroupStatus::kProductList].items()) {
      if (ShopRecord::isOn(status[ShopItemRecord::kIsSel])) { return true; }
    }
  }
  return false;
}

base::Value RVCartCtr::settleInput() const {
  base::Value input = base::Value::array();
  for (const auto& group : arrData_.items()) {
    const base::Value groupStatus = dicStats_[ShopGroupRecord::distributorId(group)];
    base::Value lines = base::Value::array();
    for (const auto& line : group[ShopGroupRecord::kProductList].items()) {
      const std::string id = ShopItemRecord::saleProductId(line);
      for (const auto& status : groupStatus[ShopGroupStatus::kProductList].items()) {
        // Lines and statuses are paired by sale product id, not by position.
        if (ShopItemRecord::saleProductId(status) != id || !ShopRecord::isOn(status[ShopItemRecord::kIsSel])) {
          continue;
        }
        base::Value copy = ShopRecord::mutableCopy(line);
        copy.set(ShopItemRecord::kIsSel, ShopRecord::kOn);
        // The stored line lacks the user's edits, so the quantity is taken over from the status
        // into the copy.
        copy.set(ShopItemRecord::kAmount, status[ShopItemRecord::kAmount]);
        lines.append(copy);
        // Stops at the first selected match, so a line is added at most once.
        break;
      }
    }
    // A dealer with nothing selected is left out instead of being sent as an empty group.
    if (lines.size() == 0) { continue; }
    input.append(base::Value::dictionary({{ShopGroupRecord::kDistributorId, group[ShopGroupRecord::kDistributorId]},
                                          {ShopGroupRecord::kDisShopName, group[ShopGroupRecord::kDisShopName]},
                                          {ShopGroupRecord::kProductList, lines}}));
  }
  return input;
}

// The binding check comes first: when it reports true the tap ends there, before any message about
// the selection.
void RVCartCtr::calAction() {
  if (Binding::isGotoBinding()) { return; }
  if (!hasSelectedLine()) {
    AlertUtils::showToastWithMessage("请至少选择一件商品", view());
    return;
  }
  // The block is empty because the cart has nothing to do on payment; it reloads anyway when it
  // appears again.
  auto confirm = RVConfirmOrder::initWithArrData(settleInput(), [] {});
  // Set before the push, as the confirmation derives its buyType from this flag.
  confirm->setIsFromProduct(isFromProduct_);
  confirm->setHidesBottomBarWhenPushed(true);
  if (auto nav = navigationController()) { nav->pushViewController(confirm, /*animated=*/true); }
}

// Takes the whole status dictionary, not one dealer's part: whatever is missing from it is lost
// from the cart's state.
void RVCartCtr::resetStatuCallBack(base::Value statuses) {
  dicStats_ = std::move(statuses);
  tabShop_->reloadData();
  reCalPrice();
}

void RVCartCtr::deleteStatuCallBack(const base::Value& group, const base::Value& line) {
  AlertUtils::showLoadingWithMessage("删除中", view());
  // Group and line are captured by value, since the references may be gone when the reply comes.
  // The local stores change after a successful reply and not before.
  auto [onReply, onFailure] = replyTo(this, [group, line](RVCartCtr& screen, const base::Value&) {
    AlertUtils::showToastWithMessage("删除成功", screen.view());
    screen.removeLine(group, line);
  });
  // The server deletes by cart id, while removeLine finds the line by dealer id and sale product
  // id.
  ComData::shareInstance()->deleteGoodsWithCartId(line[ShopItemRecord::kCartsId], onReply, onFailure);
}

void RVCartCtr::removeLine(const base::Value& group, const base::Value& line) {
  const std::string dealer = ShopGroupRecord::distributorId(group);
  const std::string id = ShopItemRecord::saleProductId(line);
  base::Value groupStatus = dicStats_[dealer];
  if (groupStatus.isDictionary()) {
    // The list is edited without being set back into groupStatus, which again relies on copied
    // values sharing their contents.
    base::Value statuses = groupStatus[ShopGroupStatus::kProductList];
    for (size_t i = 0; i < statuses.size(); ++i) {
      if (ShopItemRecord::saleProductId(statuses.at(i)) == id) {
        statuses.removeAt(i);
        break;
      }
    }
    // The dealer's entry goes with its last line, as its group leaves arrData_ below.
    if (statuses.size() == 0) { dicStats_.remove(dealer); }
  }

  // The size serves as "not found", since it can't be a valid index.
  size_t index = arrData_.size();
  for (size_t i = 0; i < arrData_.size(); ++i) {
    if (ShopGroupRecord::distributorId(arrData_.at(i)) == dealer) {
      index = i;
      break;
    }
  }
  if (index == arrData_.size()) {
    // A reload came first and the group is gone: there is no row to delete.
    tabShop_->reloadData();
    reCalPrice();
    return;
  }
  base::Value copy = ShopRecord::mutableCopy(arrData_.at(index));
  // The group is taken out here and its shortened copy goes back at the same index, so the dealer
  // keeps its place in the cart.
  arrData_.removeAt(index);
  base::Value lines = ShopRecord::mutableCopy(copy[ShopGroupRecord::kProductList]);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (ShopItemRecord::saleProductId(lines.at(i)) == id) {
      lines.removeAt(i);
      break;
    }
  }
  copy.set(ShopGroupRecord::kProductList, lines);
  if (lines.size() > 0) {
    arrData_.insert(index, copy);
    // The row stays but its height depends on the group's lines, so the table is reloaded.
    tabShop_->reloadData();
  } else if (arrData_.size() > 0) {
    // arrData_ is already one group shorter here, so the row count the table asks for fits the one
    // row deleted.
    tabShop_->beginUpdates();
    tabShop_->deleteRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(index), 0)},
                                     ui::TableViewRowAnimation::none);
    tabShop_->endUpdates();
  } else {
    tabShop_->reloadData();
  }
  reCalPrice();
}

int RVCartCtr::numberOfRowsInSection(ui::TableView&, int) {
  // A row is a whole dealer group; its lines are drawn inside the cell.
  return static_cast<int>(arrData_.size());
}

std::shared_ptr<ui::TableViewCell> RVCartCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WQShopCarTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier, indexPath));
  // A cell of another type, or none, is replaced by a blank one instead of being dereferenced.
  if (!cell) { return ui::TableViewCell::create(); }
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  // The cell gets the statuses of all dealers, because resetStatuCallBack expects the complete
  // dictionary back.
  cell->loadCellData(arrData_.at(static_cast<size_t>(indexPath.row)), dicStats_);
  return cell;
}

double RVCartCtr::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  return WQShopCarTableViewCell::cellHeight(arrData_.at(static_cast<size_t>(indexPath.row)));
}

void RVCartCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Tapping a row has no action of its own, so the highlight is just taken away.
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
}
