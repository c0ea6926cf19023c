/*
 * Shows one table section per order, with the buyer in the table header and two buttons in a bar
 * underneath. The order ids and the flag have to be set before viewDidLoad, which builds the views
 * and then requests the orders. The reply is deep-copied into dataArr_, and its first record fills
 * the header labels and the dealer contact. A row hands its record back through the delegate
 * methods; that record is the same object as the element of dataArr_, so markRecord can write a
 * new state into it and redraw just the section concerned.
 */
#include "Shopping/RVNewOrderDetailCtr.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/ParamPair.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/Window.hpp"
#include "Shopping/RVMineOrderViewController.hpp"
#include "Shopping/RVRefundReqCtr.hpp"
#include "Shopping/RVRefundReqDetailCtr.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/RVDealerDetailContact.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIUtils.hpp"
#include "Widgets/UIViewController+NavigationItem.hpp"

#include <algorithm>
#include <utility>

namespace {

// The status and navigation bars above the table and the contact bar below it.
constexpr double kOrderDetailChrome = 44 + 20;

// Compares order ids, not object identity, so two separate copies of one order count as the same
// order.
bool orderDetailSameOrder(const base::Value& a, const base::Value& b) {
  return a["ordersid"].integerValue() == b["ordersid"].integerValue();
}

}  // namespace

// The constructor is protected, so std::make_shared cannot be used here. The contact is made after
// the screen because it takes the screen's shared pointer, which does not exist yet while the
// constructor runs.
std::shared_ptr<RVNewOrderDetailCtr> RVNewOrderDetailCtr::initWithOrderArr(std::vector<std::string> orderIdArr,
                                                                           unsigned long orderDetailState) {
  auto screen = std::shared_ptr<RVNewOrderDetailCtr>(new RVNewOrderDetailCtr());
  screen->orderIdArr_ = std::move(orderIdArr);
  screen->orderDetailState_ = orderDetailState;
  // No tag, black titles; the dealer button's title follows the user's type at each tap.
  screen->contact_ =
      RVDealerDetailContact::create(screen, {ui::Color::black(), 0, RVDealerDetailContact::kDealerChoice});
  return screen;
}

RVNewOrderDetailCtr::RVNewOrderDetailCtr() {
  // Clearing first makes a repeated message replace the ids instead of adding to them.
  answer(kInitMessage, [this](const base::Value& input) {
    orderIdArr_.clear();
    for (const auto& id : input["orders"].items()) { orderIdArr_.push_back(id.description()); }
    // A negative flag becomes 0. Without the clamp, -1 would turn into a huge unsigned number, and
    // buildHeader, which tests for anything other than 0, would show the payment banner.
    orderDetailState_ = static_cast<unsigned long>(std::max<std::int64_t>(0, input["flag"].integerValue()));
  });
}

// Deep copies keep later changes, such as the state written by markRecord, out of the reply that
// the records came from.
base::Value RVNewOrderDetailCtr::handleArr(const base::Value& array) {
  base::Value copies = base::Value::array();
  for (const auto& record : array.items()) { copies.append(record.deepCopy()); }
  return copies;
}

void RVNewOrderDetailCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  auto self = base::weakSelf(this);
  auto strong = self.lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double width = screen.width();
  setTitle("订单详情");

  auto backButton = ui::Button::buttonWithType(ui::ButtonType::custom);
  backButton->setFrame(ui::Rect(0, 0, 44, 44));
  if (auto arrow = ui::Image::named("ic_arrow_left_white")) { backButton->setImage(arrow->resizable({0, 13, 0, 1})); }
  backButton->setAccessibilityIdentifier("back");
  backButton->addTarget(ui::makeTargetAction(strong, "back", &RVNewOrderDetailCtr::back),
                        ui::ControlEvent::kTouchUpInside);
  NavigationItem::setLeftBackButton(*this, backButton);
  navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::createWithImage(ui::Image::named("tab_home_sel"), ui::BarButtonItemStyle::plain,
                                         ui::makeTargetAction(strong, "clickHome", &RVNewOrderDetailCtr::clickHome)));

  // On a screen 667 high the table gets 667 - 64 - 35 = 568, and the bar starts at 568 and ends at
  // 603, which is the height left under the 64 of the top bars.
  const double tableHeight = screen.height() - kOrderDetailChrome - kBarHeight;
  tableView_ = ui::TableView::create(ui::Rect(0, 0, width, tableHeight));
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setBackgroundColor(ui::Color::fromRGB(239, 239, 239));
  view()->addSubview(tableView_);

  auto bar = ui::View::create(ui::Rect(0, tableHeight, width, kBarHeight));
  bar->setBackgroundColor(ui::Color::fromRGB(239, 239, 239));
  view()->addSubview(bar);
  talkButton_ = barButton(0, "product_detail_go_talk", "马上联系", 65);
  talkButton_->addTarget(ui::makeTargetAction(strong, "clickTalk", &RVNewOrderDetailCtr::clickTalk),
                         ui::ControlEvent::kTouchUpInside);
  bar->addSubview(talkButton_);
  // Each button is width / 2 - 1 wide. At a width of 320 they cover 0 to 159 and 161 to 320, and
  // the grey of the bar shows through the gap of 2 as a divider.
  giftButton_ = barButton(width / 2 + 1, "getGiftInfo", "礼包领取说明", 100);
  giftButton_->addTarget(ui::makeTargetAction(strong, "clickGetGift", &RVNewOrderDetailCtr::clickGetGift),
                         ui::ControlEvent::kTouchUpInside);
  bar->addSubview(giftButton_);

  // The order matters: buildHeader attaches its view to tableView_, so the table must exist by
  // now, and applyDetail writes into the labels buildHeader makes, so the request goes out last.
  buildHeader();
  loadData();
}

// The icon and the text are separate subviews at fixed places, not the button's own image and
// title: the icon ends at 60 and the text starts at 65. labelWidth has to be wide enough for the
// text, as nothing here measures it.
std::shared_ptr<ui::Button> RVNewOrderDetailCtr::barButton(double x, const char* image, const char* text,
                                                           double labelWidth) {
  const double width = ui::Screen::mainScreen()->bounds().width();
  auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
  button->setFrame(ui::Rect(x, 0, width / 2 - 1, kBarHeight));
  button->setBackgroundColor(ui::Color::white());
  auto icon = ui::ImageView::create(ui::Rect(40, 7, 20, 20));
  icon->setImage(ui::Image::named(image));
  button->addSubview(icon);
  button->addSubview(WQFramework::createWithFrame(ui::Rect(65, 7, labelWidth, 20), text,
                                                  WQFramework::themeTxtDarkColor(), ui::Font::system(13),
                                                  ui::TextAlignment::left));
  return button;
}

// Lays the header out from y0 downwards. Without the banner the title is at 10, the line at 30,
// the user row at 39 and the phone row at 62 to 77, leaving 8 of the 85. The banner's strip of 35
// moves y0 from 10 to 45, so the phone row ends at 112 of 120. A change to one of the steps must
// be matched in both height constants.
void RVNewOrderDetailCtr::buildHeader() {
  const double width = ui::Screen::mainScreen()->bounds().width();
  const bool banner = orderDetailState_ != 0;
  auto header = ui::View::create(ui::Rect(0, 0, width, banner ? kBannerHeaderHeight : kPlainHeaderHeight));
  header->setBackgroundColor(ui::Color::white());
  double y0 = 10;
  if (banner) {
    auto strip = ui::View::create(ui::Rect(0, 0, width, 35));
    strip->setBackgroundColor(ui::Color::fromRGB(85, 104, 126));
    auto flag = ui::ImageView::create(ui::Rect(10, 10, 16, 16));
    flag->setImage(ui::Image::named("suc_flag"));
    strip->addSubview(flag);
    strip->addSubview(WQFramework::createWithFrame(ui::Rect(35, 10, 100, 16), "支付成功", ui::Color::white(),
                                                   ui::Font::system(13), ui::TextAlignment::left));
    header->addSubview(strip);
    y0 = 45;
  }
  const ui::Color grey = WQFramework::themeTxtGrayColor();
  header->addSubview(WQFramework::createWithFrame(ui::Rect(15, y0, 100, 10), "团友信息",
                                                  WQFramework::themeTxtDarkColor(), ui::Font::system(11),
                                                  ui::TextAlignment::left));
  const double lineY = y0 + 10 + 10;
  auto line = ui::View::create(ui::Rect(15, lineY, width - 15, 1));
  line->setBackgroundColor(ui::Color::fromRGB(243, 243, 243));
  header->addSubview(line);
  const double userY = lineY + 1 + 8;
  auto userIcon = ui::ImageView::create(ui::Rect(15, userY, 15, 15));
  userIcon->setImage(ui::Image::named("order_detail_user"));
  header->addSubview(userIcon);
  // Starts empty, like the phone label below; applyDetail fills both once an order has arrived.
  userLabel_ = WQFramework::createWithFrame(ui::Rect(35, userY, 200, 15), "", grey, ui::Font::system(11),
                                            ui::TextAlignment::left);
  header->addSubview(userLabel_);
  const double phoneY = userY + 15 + 8;
  auto phoneIcon = ui::ImageView::create(ui::Rect(15, phoneY, 15, 15));
  phoneIcon->setImage(ui::Image::named("order_detail_iphone"));
  header->addSubview(phoneIcon);
  phoneLabel_ = WQFramework::createWithFrame(ui::Rect(35, phoneY, 200, 15), "", grey, ui::Font::system(11),
                                             ui::TextAlignment::left);
  header->addSubview(phoneLabel_);
  tableView_->setTableHeaderView(header);
}

void RVNewOrderDetailCtr::loadData() {
  AlertUtils::showLoadingWithMessage("请稍候", view());
  base::Value ids = base::Value::array();
  for (const auto& id : orderIdArr_) { ids.append(id); }
  auto [onReply, onFailure] = replyTo(this, &RVNewOrderDetailCtr::applyDetail);
  ComData::shareInstance()->getOrderDetailWithOrders(ids, onReply, onFailure);
}

// Takes over the orders of a reply. The buyer and the dealer are read from the first record only,
// even when the sections that follow belong to other dealers.
void RVNewOrderDetailCtr::applyDetail(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  const base::Value records = reply["data"];
  dataArr_ = handleArr(records);
  // With no orders there is no first record to read, so the labels, the dealer fields and the
  // contact keep what they had.
  if (dataArr_.size() == 0) { return; }
  const base::Value first = dataArr_.at(0);
  userLabel_->setText(ParamPair::text(first["nickname"]));
  phoneLabel_->setText(ParamPair::text(first["phone"]));
  distributorUserName_ = ParamPair::text(first["dischiefname"]);
  distributorUserNamehx_ = ParamPair::text(first["disusernamehx"]);
  distributorId_ = ParamPair::text(first["distributorid"]);
  contact_->setDealer(distributorUserNamehx_, distributorUserName_);
  tableView_->reloadData();
}

void RVNewOrderDetailCtr::clickTalk() {
  // A user who is not a member (a dealer) sends to his own customer.
  contact_->setDealerChoiceTitle(
      SessionStore::current().userType().integerValue() == 1 ? RVDealerDetailContact::kDealerChoice : "发给客户");
  // Before a reply with an order the contact has no dealer and stops after the binding check.
  contact_->clickTalk(base::Value(distributorId_.value_or("")));
}

// Assumes this screen is on top of the stack. With [home, my orders, this] it pops one screen,
// back to my orders. With [home, product, confirmation, this] the count is 4, so it goes to index
// 1, the product. With [home, this] it pops one.
void RVNewOrderDetailCtr::back() {
  auto nav = navigationController();
  if (!nav) { return; }
  const auto stack = nav->viewControllers();
  const size_t count = stack.size();
  // This test has to come before the count >= 3 case, which would otherwise jump past my orders
  // too. Checking the count first also keeps the unsigned count - 2 from wrapping around.
  if (count >= 2 && std::dynamic_pointer_cast<RVMineOrderViewController>(stack[count - 2])) {
    nav->popViewControllerAnimated(/*animated=*/true);
  } else if (count >= 3) {
    nav->popToViewController(stack[count - 3], /*animated=*/true);  // past the order confirmation
  } else {
    nav->popViewControllerAnimated(/*animated=*/true);
  }
}

void RVNewOrderDetailCtr::clickHome() {
  if (auto nav = navigationController()) { nav->popToRootViewControllerAnimated(/*animated=*/true); }
}

// The form's callback holds this screen weakly, so an open form does not keep it alive, but holds
// the record itself. State "2" turns the row's button from the refund form to the refund detail.
void RVNewOrderDetailCtr::clickOrderRefundReqCallBack(const base::Value& record) {
  auto self = base::weakSelf(this);
  auto form = RVRefundReqCtr::initWithData(record, [self, record] {
    if (auto screen = self.lock()) {
      screen->markRecord(record, "2");
    } else {
      base::Value shared = record;  // the list's record changes even with this screen gone
      shared.set("state", "2");
    }
  });
  form->setHidesBottomBarWhenPushed(true);
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(form, /*animated=*/true); }
}

// The detail screen comes from a replaceable opener that may return null; the tap then does
// nothing.
void RVNewOrderDetailCtr::clickRefundDetailCallBack(const base::Value& record) {
  auto detail = openers().refundDetail(ParamPair::text(record["ordersid"]));
  if (!detail) { return; }
  detail->setHidesBottomBarWhenPushed(true);
  if (auto nav = UIUtils::currentNavCtr()) { nav->pushViewController(detail, /*animated=*/true); }
}

// The state is written before the redraw because the cell reads the record again in
// cellForRowAtIndexPath. Each order has its own section, so the index in dataArr_ is also the
// section number: for the second of three orders only section 1 is reloaded. The table must
// already exist, so call this only after viewDidLoad.
void RVNewOrderDetailCtr::markRecord(const base::Value& record, const char* state) {
  base::Value shared = record;  // the same object as the list's element
  shared.set("state", state);
  for (size_t i = 0; i < dataArr_.size(); ++i) {
    if (!orderDetailSameOrder(dataArr_.at(i), record)) { continue; }
    tableView_->beginUpdates();
    tableView_->reloadSections({static_cast<int>(i)}, ui::TableViewRowAnimation::none);
    tableView_->endUpdates();
    return;
  }
  tableView_->reloadData();
}

// The record is parked in sucMutDic_ because the alert's callback receives only the alert and a
// button index. Another call before the answer replaces it.
void RVNewOrderDetailCtr::clickOrderSucCallBack(const base::Value& record) {
  sucMutDic_ = record;
  auto alert = ui::AlertView::create("请输入登录密码", "", base::weakSelf(this), "取消", {"确定"});
  alert->setAlertViewStyle(ui::AlertViewStyle::secureTextInput);
  alert->show();
}

// Second half of clickOrderSucCallBack. Only index 1, the confirm button, goes on; an empty or
// missing password field ends in a toast and no request.
void RVNewOrderDetailCtr::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (index != 1) { return; }
  auto field = alert.textFieldAtIndex(0);
  const std::string password = field ? field->text() : "";
  if (password.empty()) {
    auto app = ui::Application::sharedApplication();
    AlertUtils::showToastWithMessage("请输入密码", app ? app->keyWindow() : nullptr);
    return;
  }
  AlertUtils::showLoadingWithMessage("请稍候", view());
  // A local copy of the handle ties the reply to this order, even if sucMutDic_ is set to another
  // record while the request is running.
  const base::Value record = sucMutDic_;
  auto [onReply, onFailure] = replyTo(this, [record](RVNewOrderDetailCtr& screen, const base::Value&) {
    AlertUtils::showToastWithMessage("团购成功", screen.view());
    screen.markRecord(record, "4");
  });
  ComData::shareInstance()->groupbuyOrderSucOrderId(record["ordersid"], password, onReply, onFailure);
}

// Gives 0 until a reply with orders has arrived, so the table shows just its header while loading.
int RVNewOrderDetailCtr::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int>(dataArr_.size());
}

int RVNewOrderDetailCtr::numberOfRowsInSection(ui::TableView&, int) {
  return 1;
}

// The section picks the order, as each section has a single row. A reused cell still holds the
// order it showed before, so loadCellData has to run for reused and new cells alike.
std::shared_ptr<ui::TableViewCell> RVNewOrderDetailCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<RVNewOrderDetailCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = RVNewOrderDetailCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier, base::weakSelf(this), 3);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  }
  cell->loadCellData(dataArr_.at(static_cast<size_t>(indexPath.section)));
  return cell;
}

double RVNewOrderDetailCtr::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return RVNewOrderDetailCell::kHeight;
}
