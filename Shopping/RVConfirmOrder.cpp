/*
 * Lists the lines to buy and takes them through ordering and payment. calAction settles where the
 * order ids come from, either the lines themselves or generateOrders, and stores them in
 * orderIdArr_ before the pay sheet opens. The choice there leads through payWithAlipay and
 * payUrlReceived to the payment service, whose answer ends in paymentFinished. The steps are
 * asynchronous and share their state through members: generating_ and fetchingPayUrl_ hold back a
 * second request, while isGernegateOrder_ keeps finished orders from being generated again.
 */
#include "Shopping/RVConfirmOrder.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/sdk/PaymentService.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Shopping/Money.hpp"
#include "Shopping/RVNewOrderDetailCtr.hpp"
#include "Shopping/WQConfirmShopCarTableViewCell.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIView+Position.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr double kConfirmBarsHeight = 44 + 20;  // navigation and status bars
constexpr double kConfirmHeaderHeight = 85;
constexpr double kConfirmContactHeight = 65;
// Compared with the tab bar's selectedIndex in buyType, so it has to follow the cart's position
// among the tabs.
constexpr size_t kConfirmCartTab = 2;
constexpr int kConfirmCartBuyType = 0;
constexpr int kConfirmProductBuyType = 1;

ui::Color confirmOrange() {
  return ui::Color::fromRGB(255, 114, 11);
}

}  // namespace

std::shared_ptr<RVConfirmOrder> RVConfirmOrder::initWithArrData(base::Value arrData, Block block) {
  auto screen = std::shared_ptr<RVConfirmOrder>(new RVConfirmOrder());
  // Anything but an array becomes an empty one, which gives no rows and a total of 0.
  screen->arrData_ = arrData.isArray() ? std::move(arrData) : base::Value::array();
  // Worked out from the member, because the parameter may have been moved from by now.
  screen->price_ = totalText(screen->arrData_);
  screen->fBlock_ = std::move(block);
  return screen;
}

RVConfirmOrder::RVConfirmOrder() {
  answer("setIsFromProduct:", [this](const base::Value& flag) { isFromProduct_ = flag.boolValue(); });
  // The message can come before or after the view is loaded. Before, the table and label don't
  // exist yet and UIInit picks up the new values; after, both are refreshed here.
  answer("initWithArrData:andPrice:initWithBlock:", [this](const base::Value& input) {
    arrData_ = input["arrData"].isArray() ? input["arrData"] : base::Value::array();
    price_ = totalText(arrData_);
    if (tabShop_) { tabShop_->reloadData(); }
    if (priceLbl_) { priceLbl_->setText(price_); }
  });
}

// Adds whole cents over the lines. An amount of 2 at 100.00 and a mounts of 1 at 50.50 give 20000
// + 5050 = 25050, shown as 250.50.
std::string RVConfirmOrder::totalText(const base::Value& arrData) {
  std::int64_t cents = 0;
  for (const auto& group : arrData.items()) {
    for (const auto& line : group["productList"].items()) {
      // Lines of my orders carry "mounts" and no "amount"; the server charges every unit.
      const base::Value units = line.contains("amount") ? line["amount"] : line["mounts"];
      // The multiplication fills this before the || lets the addition use it. Either builtin
      // returns true when its result doesn't fit, and then the whole total, not just this line, is
      // given as 0.
      std::int64_t lineCents = 0;
      // Junk too large to be a deposit shows as 0 rather than overflowing.
      if (__builtin_mul_overflow(Money::cents(line["intention"]), units.integerValue(), &lineCents) ||
          __builtin_add_overflow(cents, lineCents, &cents)) {
        return "合计：¥" + Money::format(0);
      }
    }
  }
  return "合计：¥" + Money::format(cents);
}

void RVConfirmOrder::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

void RVConfirmOrder::UIInit() {
  // Held weakly, because the table and the pay sheet should not keep their own controller alive.
  auto self = base::weakSelf(this);
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double width = screen.width();
  // The table ends where the bar begins: on a screen 667 points high that is 667 - 64 - 50 = 553.
  const double barTop = screen.height() - kConfirmBarsHeight - kBottomBarHeight;
  setTitle("确认订单");

  tabShop_ = ui::TableView::create(ui::Rect(0, 0, width, barTop), ui::TableViewStyle::plain);
  tabShop_->setBackgroundColor(ui::Color::clear());
  tabShop_->setBackgroundView(ui::View::create());
  tabShop_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tabShop_->registerCellFactory(kReuseIdentifier, [](const std::string& identifier) {
    return std::static_pointer_cast<ui::TableViewCell>(
        WQConfirmShopCarTableViewCell::create(ui::TableViewCellStyle::defaultStyle, identifier));
  });
  tabShop_->setDataSource(self);
  tabShop_->setDelegate(self);

  // The buyer: nickname and bound phone; the 20 points under the white strip stay clear.
  auto header = ui::View::create(ui::Rect(0, 0, width, kConfirmHeaderHeight));
  auto contact = ui::View::create(ui::Rect(0, 0, width, kConfirmContactHeight));
  contact->setBackgroundColor(ui::Color::white());
  // Each text is paired with its top edge: the 22-point labels cover 10 to 32 and 32 to 54, inside
  // the 65-point strip.
  const std::pair<std::string, double> lines[] = {
      {"联系人:" + ParamPair::text(SessionStore::current().nickName()), 10},
      {"联系电话:" + ParamPair::text(SessionStore::current().userName()), 32},
  };
  for (const auto& [text, top] : lines) {
    auto label = ui::Label::create(ui::Rect(10, top, width, 22));
    label->setText(text);
    label->setFont(ui::Font::system(14));
    label->setTextColor(ui::Color::black());
    label->setTextAlignment(ui::TextAlignment::left);
    contact->addSubview(label);
  }
  header->addSubview(contact);
  tabShop_->setTableHeaderView(header);
  view()->addSubview(tabShop_);

  auto bar = ui::View::create(ui::Rect(0, barTop, width, kBottomBarHeight));
  bar->setBackgroundColor(ui::Color::white());
  bar->layer().setBorderWidth(0.5);
  bar->layer().setBorderColor(ui::Color::lightGray());
  settleBt_ = ui::Button::create(ui::Rect(width - 80, 5, 70, 40));
  settleBt_->setBackgroundColor(confirmOrange());
  settleBt_->layer().setCornerRadius(5);
  settleBt_->setTitle("结算");
  settleBt_->addTarget(ui::makeTargetAction(self.lock(), "calAction:", &RVConfirmOrder::calAction),
                       ui::ControlEvent::kTouchUpInside);
  bar->addSubview(settleBt_);
  // Placed after the button, whose left edge limits it. On a width of 320 the button starts at
  // 240, so the label runs from 110 for 120 points and stops 10 short of it.
  priceLbl_ = ui::Label::create(ui::Rect(110, 0, Position::left(*settleBt_) - 120, kBottomBarHeight));
  priceLbl_->setFont(ui::Font::system(14));
  priceLbl_->setTextColor(confirmOrange());
  priceLbl_->setTextAlignment(ui::TextAlignment::right);
  // price_ is set by initWithArrData or the message handler, so the label needs no calculation
  // here.
  priceLbl_->setText(price_);
  bar->addSubview(priceLbl_);
  view()->addSubview(bar);

  // A freshly built screen has generated nothing, so its first settle can't skip the generation.
  isGernegateOrder_ = false;
}

// The selected cart tab decides first. On another tab a true isFromProduct_ still gives the cart
// type, because RVCartCtr passes the flag on when the cart itself was pushed from a product; a
// purchase with the flag unset gives 1. Without a tab bar the flag alone decides.
int RVConfirmOrder::buyType() const {
  auto delegate = AppDelegate::delegate();
  const auto& tab = delegate ? delegate->mainTab() : nullptr;
  if (tab && tab->selectedIndex() == kConfirmCartTab) { return kConfirmCartBuyType; }
  return isFromProduct_ ? kConfirmCartBuyType : kConfirmProductBuyType;
}

std::optional<base::Value> RVConfirmOrder::existingOrderIds() const {
  const base::Value lines = arrData_.at(0)["productList"];
  // An empty list of ids would still count as a value in calAction and open the sheet with nothing
  // to pay, so no lines means no answer.
  if (lines.size() == 0) { return std::nullopt; }
  base::Value ids = base::Value::array();
  for (const auto& line : lines.items()) {
    // All or nothing: lines with ids 5 and 6 give [5, 6], but one line without an id sends the
    // whole purchase through generation.
    if (line["ordersid"].isEmptyData()) { return std::nullopt; }
    ids.append(line["ordersid"]);
  }
  return ids;
}

void RVConfirmOrder::calAction() {
  // The flags checked below have no lock; they rely on settling taking place on the main thread.
  base::assertMainThread();
  // Chosen by what the lines are, not by the tab: a cart opened on the mine tab still
  // generates, a waiting order from my orders pays the id it has.
  if (auto ids = existingOrderIds()) {
    orderIdArr_ = std::move(ids);
    showPaySheet();
    return;
  }
  // Orders exist from an earlier settle, perhaps after a cancelled sheet or a failed payment. The
  // same ids are offered again instead of creating a second set.
  if (isGernegateOrder_) {
    showPaySheet();
    return;
  }
  if (generating_) { return; }
  generateOrders();
}

void RVConfirmOrder::generateOrders() {
  // Set before the request goes out and cleared by both outcomes; a path that left it set would
  // make later settles do nothing.
  generating_ = true;
  AlertUtils::showLoadingWithMessage("请稍等", view());
  auto [onReply, onFailure] =
      replyTo(this, &RVConfirmOrder::ordersGenerated, [](RVConfirmOrder& screen, const std::string& msg) {
        screen.generating_ = false;
        AlertUtils::showToastWithMessage(msg, screen.view());
      });
  // The type is worked out at this moment, not when the screen opened. Lines that can't be turned
  // into JSON are sent as an empty string.
  ComData::shareInstance()->generateOrderWithData(AppUtils::dataTransferToJson(arrData_).value_or(""), buyType(),
                                                  onReply, onFailure);
}

void RVConfirmOrder::ordersGenerated(const base::Value& reply) {
  // Cleared ahead of the checks, so that a reply without ids leaves the button usable for another
  // try.
  generating_ = false;
  const base::Value data = reply["data"];
  // No ids is no order: paying an empty list could only fail later.
  if (data.isEmptyData()) {
    const std::string msg = ParamPair::text(reply["msg"]);
    if (msg.empty()) {
      AlertUtils::hideToastInView(view());
    } else {
      AlertUtils::showToastWithMessage(msg, view());
    }
    return;
  }
  AlertUtils::hideToastInView(view());
  // Set just when ids have arrived, since calAction takes it as leave to open the sheet without
  // asking the server.
  isGernegateOrder_ = true;
  // A single id is wrapped, so that 88 becomes [88] and later steps can treat orderIdArr_ as a
  // list.
  orderIdArr_ = data.isArray() ? data : base::Value::array({data});
  showPaySheet();
}

void RVConfirmOrder::showPaySheet() {
  // The one payment title has index 0, the value clickedButtonAtIndex tests for; another title
  // added before it would shift that.
  auto sheet = ui::ChoiceSheet::create(kSheetTitle, base::weakSelf(this), "取消", std::nullopt, {kAlipayTitle});
  sheet->showInView(view());
}

void RVConfirmOrder::clickedButtonAtIndex(ui::ChoiceSheet& /*sheet*/, long index) {
  // The ids are checked here because payWithAlipay dereferences orderIdArr_ without asking again.
  if (index != 0 || !orderIdArr_) { return; }
  payWithAlipay();
}

void RVConfirmOrder::payWithAlipay() {
  if (fetchingPayUrl_) { return; }
  // Blocks a second fetch until payUrlReceived or the failure handler clears it; the ids stay, so
  // a failed fetch can be repeated from the sheet.
  fetchingPayUrl_ = true;
  AlertUtils::showLoadingWithMessage("请稍候", view());
  auto [onReply, onFailure] =
      replyTo(this, &RVConfirmOrder::payUrlReceived, [](RVConfirmOrder& screen, const std::string& msg) {
        screen.fetchingPayUrl_ = false;
        AlertUtils::showToastWithMessage(msg, screen.view());
      });
  ComData::shareInstance()->getAliPayUrlWithOrderIdArr(*orderIdArr_, onReply, onFailure);
}

void RVConfirmOrder::payUrlReceived(const base::Value& reply) {
  fetchingPayUrl_ = false;
  const base::Value data = reply["data"];
  // Without an order string there is nothing to pay: say so instead of starting a
  // payment bound to fail.
  if (!data.isText() || data.text().empty()) {
    // The server's own message is preferred, with a fixed text when it sends none.
    const std::string msg = ParamPair::text(reply["msg"]);
    AlertUtils::showToastWithMessage(msg.empty() ? "获取支付信息失败" : msg, view());
    return;
  }
  AlertUtils::hideToastInView(view());
  APPManager::shareManager()->paymentService()->submitPayment(data.text(), kPaymentScheme,
                                                              [self = base::weakSelf(this)](const base::Value& result) {
                                                                if (auto screen = self.lock()) {
                                                                  screen->paymentFinished(result);
                                                                }
                                                              });
}

void RVConfirmOrder::paymentFinished(const base::Value& result) {
  base::assertMainThread();
  // Compared as an integer, so a status sent as text counts as well as a number.
  if (result["resultStatus"].integerValue() == sdk::kPaymentPaid) {
    showPaidAlert();
    return;
  }
  // The ids and the generated state stay: the next settle offers the sheet again.
  auto alert = ui::PopupAlert::create("温馨提示", "支付失败");
  alert->setTransitionStyle(ui::PopupTransitionStyle::slideFromTop);
  alert->addButtonWithTitle("确定", ui::PopupButtonType::defaultType, nullptr);
  alert->show();
}

// The caller's block and the order detail wait for the tap on "确认"; showing the alert alone runs
// neither.
void RVConfirmOrder::showPaidAlert() {
  auto alert = ui::PopupAlert::create("温馨提示", "支付成功");
  alert->setTransitionStyle(ui::PopupTransitionStyle::slideFromTop);
  alert->addButtonWithTitle("确认", ui::PopupButtonType::defaultType, [self = base::weakSelf(this)](ui::PopupAlert&) {
    auto screen = self.lock();
    // If the screen has gone before the tap, the block and the push are both skipped.
    if (!screen) { return; }
    if (screen->fBlock_) { screen->fBlock_(); }
    std::vector<std::string> ids;
    if (screen->orderIdArr_) {
      // The detail takes its ids as strings, while the list may hold other kinds of values, so
      // they are converted in order.
      for (const auto& id : screen->orderIdArr_->items()) { ids.push_back(ParamPair::text(id)); }
    }
    auto detail = RVNewOrderDetailCtr::initWithOrderArr(std::move(ids), 1);
    detail->setHidesBottomBarWhenPushed(true);
    // The confirmation stays below the detail.
    auto nav = UIUtils::currentNavCtr();
    // The screen's own navigation controller is the fallback; with neither, the detail isn't
    // opened although the block has run.
    if (!nav) { nav = screen->navigationController(); }
    if (nav) { nav->pushViewController(detail, /*animated=*/true); }
  });
  alert->show();
}

int RVConfirmOrder::numberOfRowsInSection(ui::TableView&, int) {
  // One row per dealer group, as in the cart.
  return static_cast<int>(arrData_.size());
}

std::shared_ptr<ui::TableViewCell> RVConfirmOrder::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<WQConfirmShopCarTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  // The cart's statuses aren't needed here, as the quantities to buy are already in the lines; the
  // cell gets an empty value in their place.
  cell->loadCellData(arrData_.at(static_cast<size_t>(indexPath.row)), base::Value());
  return cell;
}

double RVConfirmOrder::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  // Worked out from the group itself, so the height is known without building the cell.
  return WQConfirmShopCarTableViewCell::cellHeight(arrData_.at(static_cast<size_t>(indexPath.row)));
}

void RVConfirmOrder::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // Rows can't be edited or opened here; the tap just loses its highlight.
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
}
