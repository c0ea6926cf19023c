/*
 * Drives the order confirmation screen from opening to payment and checks what it shows, sends and
 * pushes. Builders make order groups as they come from the cart, a product page or a waiting
 * order, and the fixture pushes the screen with them onto a chosen tab. A run then follows one
 * path: tap the settle button, answer "generateorder" with order ids, choose a payment on the
 * sheet, answer "alipayrequest" with a signed order, and hand back a payment result. Each step
 * opens the next, so a test has to answer a request before it can press the button that the reply
 * brings up. Separate tests check the line cell and the total directly.
 */
#include "Shopping/RVConfirmOrder.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/kit/ChoiceSheet.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Shopping/RVNewOrderDetailCtr.hpp"
#include "Shopping/WQConfirmShopCarTableViewCell.hpp"
#include "Shopping/WQConfirmShopItemTableViewCell.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using base::Value;

// These index both the tab bar and navs_, so they must match the order in which the constructor
// fills them.
constexpr size_t kConfirmHomeTab = 0;
constexpr size_t kConfirmCartTab = 2;
constexpr size_t kConfirmMineTab = 3;
// The reply to "alipayrequest"; the payment test expects this same text, unchanged, as the
// submitted order string.
constexpr const char* kConfirmSignedOrder = R"(partner="2088"&out_trade_no="VT7-51_52"&total_fee="1100.00"&sign="abc")";

// Numbers the rows from 1, so confirmParams(2) gives 参数1/值1 and 参数2/值2; a count of 0 gives an
// empty array.
Value confirmParams(int count) {
  Value list = Value::array();
  for (int i = 0; i < count; ++i) {
    list.append(Value::dictionary(
        {{"deparamname", "参数" + std::to_string(i + 1)}, {"deparamvalue", "值" + std::to_string(i + 1)}}));
  }
  return list;
}

// Two dealers from the cart: a text quantity changed in the cart, and a number "counts"
// copied as "amount".
Value confirmOrderCartGroups() {
  // "counts" and "amount" differ in the first line so that a total shows which one was used: 500 x
  // 2 + 100 x 1 = 1100, whereas "counts" would give 600. The mixed text and number values are
  // deliberate too, because the order JSON test checks that each keeps its kind.
  return Value::array({
      Value::dictionary({{"distributorid", "1001"},
                         {"disshopname", "北京海淀福特4S店"},
                         {"productList", Value::array({Value::dictionary({{"cartsid", 701},
                                                                          {"saleproductid", "30001"},
                                                                          {"productname", "福特 蒙迪欧 2024款"},
                                                                          {"intention", "500"},
                                                                          {"counts", 1},
                                                                          {"amount", "2"},
                                                                          {"isSel", "1"},
                                                                          {"producttype", 0},
                                                                          {"carurl", ""},
                                                                          {"params", confirmParams(5)}})})}}),
      Value::dictionary({{"distributorid", "1003"},
                         {"disshopname", "北京海淀丰田4S店"},
                         {"productList", Value::array({Value::dictionary({{"cartsid", 702},
                                                                          {"saleproductid", "30011"},
                                                                          {"productname", "丰田 凯美瑞 2024款"},
                                                                          {"intention", "100"},
                                                                          {"counts", 1},
                                                                          {"amount", 1},
                                                                          {"isSel", "1"},
                                                                          {"producttype", 1},
                                                                          {"carurl", ""},
                                                                          {"params", confirmParams(2)}})})}}),
  });
}

// "马上抢" on a maintenance page: one group of one line.
Value confirmOrderProductGroups() {
  // The line carries no "ordersid", so settling it has to generate an order first. It has four
  // parameters, one of them a long value, which the cell test uses for its row checks.
  return Value::array({Value::dictionary(
      {{"distributorid", "1001"},
       {"disshopname", "北京海淀福特4S店"},
       {"productList",
        Value::array({Value::dictionary(
            {{"saleproductid", "30005"},
             {"productid", "20005"},
             {"productname", "福特 蒙迪欧 小保养套餐"},
             {"intention", "50"},
             {"amount", "1"},
             {"producttype", "2"},
             {"carurl", ""},
             {"params", Value::array({
                            Value::dictionary({{"deparamname", "保养里程"}, {"deparamvalue", "5000公里"}}),
                            Value::dictionary({{"deparamname", "保养项目"},
                                               {"deparamvalue",
                                                "更换机油、机油滤清器，检查"
                                                "刹车片、轮胎与灯光"}}),
                            Value::dictionary({{"deparamname", "工时"}, {"deparamvalue", "1小时"}}),
                            Value::dictionary({{"deparamname", "质保"}, {"deparamvalue", "3个月"}}),
                        })}})})}})});
}

// A waiting order from my orders: the record itself is its one line.
Value confirmOrderWaitingGroups() {
  // The quantity is under "mounts" and there is no "amount", so the total is 500 x 3 = 1500. The
  // "ordersid" is what lets the screen pay without generating an order.
  Value order = Value::dictionary({{"ordersid", "41"},
                                   {"distributorid", "1001"},
                                   {"disshopname", "北京海淀福特4S店"},
                                   {"productname", "福特 锐界 2024款"},
                                   {"intention", "500"},
                                   {"mounts", "3"},
                                   {"state", "0"}});
  // The copy is taken before "productList" is set, so the line inside the list stays the plain
  // record and does not contain a list of its own.
  Value group = order.deepCopy();
  group.set("productList", Value::array({order}));
  return Value::array({group});
}

// Sets up four tabs and a signed-in user once per test. Tests that loop over cases share this one
// fixture, so sent requests, the navigation stacks and blockRuns_ carry over from one case to the
// next unless the loop allows for it.
class RVConfirmOrderTest : public appcore::test::ScreenTest {
 protected:
  RVConfirmOrderTest() {
    std::vector<std::shared_ptr<ui::ViewController>> tabs;
    // The home tab takes the navigation controller of the base fixture; the other three get their
    // own, each with a plain root controller.
    for (size_t i = 0; i < 4; ++i) {
      navs_.push_back(i == kConfirmHomeTab ? nav_ : ui::NavigationController::create(ui::ViewController::create()));
      tabs.push_back(navs_.back());
    }
    tab_->setViewControllers(tabs);
    window_->setRootViewController(tab_);
    appDelegate_->setMainTab(tab_);
    // The last two values are the phone number and name that the buyer test looks for on the
    // screen.
    SessionStore::current().setRecord("7", "", "token7", "1", "13800000000", "小王");
    SessionStore::current().setSignedIn(true);
    env_.runUntilIdle();
  }

  // Selects the tab and sets the product flag before the push, because the "type" sent later
  // depends on both. Each call pushes a new screen on top of whatever that tab already holds, and
  // screen_ then refers to the newest one.
  std::shared_ptr<RVConfirmOrder> open(Value groups, size_t tab = kConfirmCartTab, bool fromProduct = false) {
    tab_->setSelectedIndex(tab);
    screen_ = RVConfirmOrder::initWithArrData(std::move(groups), [this] { ++blockRuns_; });
    screen_->setIsFromProduct(fromProduct);
    screen_->setHidesBottomBarWhenPushed(true);  // as every caller does
    navs_[tab]->pushViewController(screen_, /*animated=*/false);
    env_.runUntilIdle();
    return screen_;
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the same goes for
  // press() and generateAndPay(). They return void because ASSERT macros need that.
  void settle() {
    ASSERT_TRUE(ui().tap(screen_->settleBt()));
    env_.runUntilIdle();
  }

  // The newest alert is the last in the list; with no alert the result is null, which the casts in
  // sheetShown() and alertMessage() pass on as "not found".
  std::shared_ptr<ui::ModalAlert> topModal() const {
    auto alerts = ui::Application::sharedApplication()->alerts();
    return alerts.empty() ? nullptr : alerts.back();
  }
  // Matches the title and the exact list of buttons, so another kind of modal on top, or a sheet
  // with one more payment choice, counts as not shown.
  bool sheetShown() const {
    auto sheet = std::dynamic_pointer_cast<ui::ChoiceSheet>(topModal());
    return sheet && sheet->title() == "请选择支付方式" &&
           sheet->buttonTitles() == std::vector<std::string>{"支付宝支付", "取消"};
  }
  // Empty when nothing is up and also when the top modal is the payment sheet, so an expected
  // message proves that an alert is in front.
  std::string alertMessage() const {
    auto alert = std::dynamic_pointer_cast<ui::PopupAlert>(topModal());
    return alert ? alert->message() : std::string();
  }
  // Reads the overlay on the current screen's view; an empty string means there is none.
  std::string toast() const {
    auto overlay = ui::ProgressOverlay::forView(*screen_->view());
    return overlay ? overlay->labelText() : std::string();
  }
  void press(std::string_view title) {
    ASSERT_TRUE(driver().pressAlertButton(title));
    env_.fastForwardBy(1);  // the alert's way out, then its handler
  }
  // Generated orders 51 and 52 and the sheet's "支付宝支付" answered with a signed order.
  void generateAndPay() {
    // The sheet comes up only after the reply with ids, so the order of these four steps cannot
    // change.
    settle();
    ASSERT_TRUE(reply("generateorder", ok(Value::array({"51", "52"}))));
    press("支付宝支付");
    ASSERT_TRUE(reply("alipayrequest", ok(kConfirmSignedOrder)));
  }
  const std::shared_ptr<sdk::PaymentService>& payment() const { return APPManager::shareManager()->paymentService(); }

  std::shared_ptr<ui::TabBarController> tab_ = ui::TabBarController::create();
  // Indexed by tab, in the same order as the tab bar's controllers.
  std::vector<std::shared_ptr<ui::NavigationController>> navs_;
  std::shared_ptr<RVConfirmOrder> screen_;
  // Counts runs of the block given to the screen; the payment test expects one run after a
  // confirmed payment and none after a failed one.
  int blockRuns_ = 0;
};

TEST_F(RVConfirmOrderTest, BuyTypeIsZeroOnTheCartTabOrFromACartElseOne) {
  struct Case {
    size_t tab;
    bool fromProduct;
    const char* type;
  };
  // The cart tab gives "0" without the flag, and the flag gives "0" on the other tabs; only a tab
  // other than the cart without the flag gives "1".
  const Case cases[] = {{kConfirmCartTab, false, "0"},
                        {kConfirmHomeTab, true, "0"},
                        {kConfirmMineTab, true, "0"},
                        {kConfirmHomeTab, false, "1"},
                        {kConfirmMineTab, false, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tab " << c.tab << " fromProduct " << c.fromProduct);
    // Requests from earlier cases stay in the list, so each case checks for growth by one instead
    // of a fixed count.
    const size_t before = sent("generateorder").size();
    open(confirmOrderProductGroups(), c.tab, c.fromProduct);
    settle();
    auto requests = sent("generateorder");
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(field(requests.back(), "type"), c.type);
    // Answers the request so that no case leaves one open for the next.
    ASSERT_TRUE(reply("generateorder", failed("稍后再试")));
  }
}

TEST_F(RVConfirmOrderTest, GeneratesOnceAndOnlyAfterASuccessWithIds) {
  open(confirmOrderCartGroups());
  settle();
  EXPECT_EQ(toast(), "请稍等");
  screen_->calAction();  // a second tap (the overlay takes real ones) while the first request is out
  env_.runUntilIdle();
  EXPECT_EQ(sent("generateorder").size(), 1u);

  // A failure, and a success without ids, leave the screen ungenerated.
  ASSERT_TRUE(reply("generateorder", failed("库存不足")));
  EXPECT_EQ(toast(), "库存不足");
  EXPECT_FALSE(sheetShown());
  // A missing value leaves "data" out of the reply, which is a different case from sending null;
  // the empty text and the empty array complete the ways a success can come without ids.
  for (const Value& empty : {Value(), Value(nullptr), Value(""), Value::array()}) {
    SCOPED_TRACE(empty.toJson());
    // Moves the clock on so the previous message can go. The text is the same in each round, so a
    // leftover one could pass for the new one.
    env_.fastForwardBy(2);
    settle();
    Value body = Value::dictionary({{"status", 1}, {"msg", "没有生成订单"}});
    if (!empty.isMissing()) { body.set("data", empty); }
    ASSERT_TRUE(reply("generateorder", body));
    EXPECT_FALSE(screen_->isGernegateOrder());
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(toast(), "没有生成订单");
  }
  // One request from the first tap and one for each of the four empty replies; the direct
  // calAction() call added none.
  EXPECT_EQ(sent("generateorder").size(), 5u);

  env_.fastForwardBy(2);
  settle();
  ASSERT_TRUE(reply("generateorder", ok(Value::array({"51", "52"}))));
  EXPECT_TRUE(screen_->isGernegateOrder());
  EXPECT_TRUE(ui::ProgressOverlay::allForView(*screen_->view()).empty());
  EXPECT_TRUE(sheetShown());
  press("取消");
  settle();  // the same ids, no new generation
  EXPECT_TRUE(sheetShown());
  EXPECT_EQ(sent("generateorder").size(), 6u);
  EXPECT_EQ(screen_->orderIdArr(), Value::array({"51", "52"}));

  // While the payment order is being fetched the sheet's button does nothing.
  press("支付宝支付");
  // Brings the sheet up again while the first payment request is still unanswered; the second
  // press must then leave the count of "alipayrequest" at one.
  screen_->calAction();
  env_.runUntilIdle();
  press("支付宝支付");
  auto pay = sent("alipayrequest");
  ASSERT_EQ(pay.size(), 1u);
  EXPECT_EQ(Value::parseJson(field(pay[0], "ordersid")).value(), Value::array({"51", "52"}));
  EXPECT_EQ(field(pay[0], "type"), "android");
}

TEST_F(RVConfirmOrderTest, LinesWithTheirOrderIdsArePaidWithoutAGeneration) {
  struct Case {
    const char* name;
    Value groups;
    bool generates;
    const char* total;
  };
  // Both cases open on the same tab, so the difference can come only from the lines: the waiting
  // order has an "ordersid" and the cart lines do not.
  const Case cases[] = {{"my orders", confirmOrderWaitingGroups(), false, "合计：¥1500.00"},
                        {"cart on the mine tab", confirmOrderCartGroups(), true, "合计：¥1100.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = sent("generateorder").size();
    open(c.groups, kConfirmMineTab);
    EXPECT_EQ(screen_->priceLbl()->text(), c.total);
    settle();
    EXPECT_EQ(sent("generateorder").size(), before + (c.generates ? 1 : 0));
    if (c.generates) { ASSERT_TRUE(reply("generateorder", ok(Value::array({"61"})))); }
    ASSERT_TRUE(sheetShown());
    press("支付宝支付");
    auto pay = sent("alipayrequest");
    ASSERT_FALSE(pay.empty());
    // The paid id is the line's own 41 in the first case and the newly generated 61 in the second.
    EXPECT_EQ(Value::parseJson(field(pay.back(), "ordersid")).value(), Value::array({c.generates ? "61" : "41"}));
    ASSERT_TRUE(reply("alipayrequest", failed("网络繁忙")));
  }
}

TEST_F(RVConfirmOrderTest, OrderJsonIsTheGroupsInOrderWithTheirOwnKindsOfValue) {
  open(confirmOrderCartGroups());
  settle();
  auto requests = sent("generateorder");
  ASSERT_EQ(requests.size(), 1u);
  const std::string text = field(requests[0], "orderjson");
  EXPECT_NE(text.find('\n'), std::string::npos) << "pretty-printed";
  auto parsed = Value::parseJson(text);
  ASSERT_TRUE(parsed.ok());
  const Value groups = parsed.value();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups.at(0)["distributorid"], Value("1001"));
  EXPECT_EQ(groups.at(1)["distributorid"], Value("1003"));
  for (size_t g = 0; g < 2; ++g) {
    auto keys = groups.at(g).keys();
    // Compared as sets because the order of keys does not matter; an extra or a missing key still
    // fails.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
              (std::set<std::string>{"distributorid", "disshopname", "productList"}));
  }
  const Value changed = groups.at(0)["productList"].at(0);
  const Value copied = groups.at(1)["productList"].at(0);
  // The server gets each value as the cart held it: the changed quantity "2" stays text while the
  // untouched "counts" and "cartsid" stay integers. Normalising them on the way out would fail
  // here.
  EXPECT_TRUE(changed["amount"].isText());
  EXPECT_TRUE(changed["counts"].isInteger());
  EXPECT_TRUE(changed["cartsid"].isInteger());
  EXPECT_TRUE(copied["amount"].isInteger()) << "a number copied from the cart stays a number";
  EXPECT_EQ(changed["params"].size(), 5u);
  EXPECT_EQ(changed["isSel"], Value("1"));
}

TEST_F(RVConfirmOrderTest, OnlyAPaidResultConfirmsAndOpensTheDetailOfThePaidOrders) {
  struct Case {
    Value status;
    bool throughUrl;  // handed back by the payment app, else given straight to the callback
    const char* message;
  };
  // Covers the status as a number and as text, and both roads back to the screen. Only 9000 counts
  // as paid, in either form.
  const Case cases[] = {{Value(9000), false, "支付成功"},
                        {Value("9000"), true, "支付成功"},
                        {Value("4000"), true, "支付失败"},
                        {Value(6001), false, "支付失败"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.toJson());
    // The counter belongs to the fixture and would otherwise carry the run of an earlier paid case
    // into this one.
    blockRuns_ = 0;
    open(confirmOrderCartGroups());
    generateAndPay();
    auto submitted = payment()->calls().lastArguments("submitPayment");
    EXPECT_EQ(submitted["orderString"].text(), kConfirmSignedOrder);
    EXPECT_EQ(submitted["scheme"].text(), "veloTrix");
    ASSERT_TRUE(payment()->hasPendingPayment());
    if (c.throughUrl) {
      payment()->processPaymentResult("veloTrix://safepay/?resultStatus=" + c.status.description(), nullptr);
    } else {
      screen_->paymentFinished(Value::dictionary({{"resultStatus", c.status}}));
    }
    env_.fastForwardBy(1);
    EXPECT_EQ(alertMessage(), c.message);
    const bool paid = std::string(c.message) == "支付成功";
    // The two alerts have different button titles, so pressing the right one also checks which
    // alert is up.
    press(paid ? "确认" : "确定");
    EXPECT_EQ(blockRuns_, paid ? 1 : 0);
    auto top = navs_[kConfirmCartTab]->topViewController();
    if (!paid) {
      EXPECT_EQ(top, screen_);
      settle();  // the sheet again, for the same orders
      EXPECT_TRUE(sheetShown());
      press("取消");
      // Each case so far has sent one request of each kind, so in the third case both counts are
      // 3. If settling again after the failure had generated a new order, this would read 4
      // against 3.
      EXPECT_EQ(sent("generateorder").size(), sent("alipayrequest").size());
      continue;
    }
    auto detail = std::dynamic_pointer_cast<RVNewOrderDetailCtr>(top);
    ASSERT_TRUE(detail);
    // The generated ids reach the detail screen as plain strings and in the same order.
    EXPECT_EQ(detail->orderIdArr(), (std::vector<std::string>{"51", "52"}));
    EXPECT_EQ(detail->orderDetailState(), 1u);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    const auto& stack = navs_[kConfirmCartTab]->viewControllers();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2], screen_) << "the confirmation stays below";
  }
}

TEST_F(RVConfirmOrderTest, ALineCountsAmountElseMountsAndShowsItsParameterRows) {
  struct Case {
    const char* name;
    Value line;
    const char* count;
    size_t rows;
  };
  // The first line has both quantities, and "amount" 2 must win over "mounts" 9. Rows stop at
  // four, so five parameters show 4 and one shows 1; the maintenance line has four parameters but
  // shows 3.
  const Case cases[] = {
      {"cart", Value::dictionary({{"amount", "2"}, {"mounts", "9"}, {"params", confirmParams(5)}}), "x 2", 4},
      {"my orders", Value::dictionary({{"mounts", "3"}, {"params", confirmParams(1)}}), "x 3", 1},
      {"number amount", Value::dictionary({{"amount", 1}, {"producttype", "1"}, {"params", confirmParams(4)}}), "x 1",
       4},
      {"maintenance", confirmOrderProductGroups().at(0)["productList"].at(0), "x 1", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = WQConfirmShopItemTableViewCell::create(ui::TableViewCellStyle::defaultStyle, "line", {});
    cell->setFrame(ui::Rect(0, 0, 320, WQConfirmShopItemTableViewCell::cellHeight(c.line)));
    cell->loadCellData(c.line, Value::dictionary(), Value());
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->lblNum()->text(), c.count);
    // Counts distinct top edges instead of subviews, because a row can hold a name and its value
    // as two views: the maintenance line has four subviews in three rows.
    std::set<double> rowTops;
    for (const auto& view : cell->contentV()->subviews()) { rowTops.insert(view->frame().origin.y); }
    EXPECT_EQ(rowTops.size(), c.rows);
  }
  // The maintenance line's second row is a name and a two-line value beside it.
  auto cell = WQConfirmShopItemTableViewCell::create(ui::TableViewCellStyle::defaultStyle, "line", {});
  cell->loadCellData(confirmOrderProductGroups().at(0)["productList"].at(0), Value::dictionary(), Value());
  cell->layoutIfNeeded();
  auto rows = cell->contentV()->subviews();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(ui::test::UiDriver::textOf(*rows[1]), "保养项目:");
  EXPECT_EQ(rows[2]->frame().size.height, 42);
  EXPECT_EQ(rows[3]->frame().origin.y, 42);
  // A null line changes nothing.
  cell->loadCellData(Value(), Value(), Value());
  EXPECT_EQ(cell->lblNum()->text(), "x 1");
}

TEST_F(RVConfirmOrderTest, ShowsTheBuyerTheGroupsAndTheTotal) {
  open(confirmOrderCartGroups());
  EXPECT_EQ(screen_->title(), "确认订单");
  EXPECT_TRUE(ui().findByText("联系人:小王"));
  EXPECT_TRUE(ui().findByText("联系电话:13800000000"));
  EXPECT_EQ(screen_->priceLbl()->text(), "合计：¥1100.00");
  EXPECT_TRUE(ui().findByText("北京海淀福特4S店"));
  EXPECT_TRUE(ui().findByText("北京海淀丰田4S店"));
  // The line shows the deposit of one unit, 500.00, although its quantity is 2; only the total
  // multiplies.
  EXPECT_TRUE(ui().findByText("意向金:¥500.00"));
  const double line = WQConfirmShopItemTableViewCell::cellHeight(Value());
  // A group with one line is that line's height plus 50. The height taken from a missing value
  // stands for the cart line's too, so the two must stay equal.
  EXPECT_EQ(WQConfirmShopCarTableViewCell::cellHeight(confirmOrderCartGroups().at(0)), line + 50);
}

// The total is what the payment will charge (every unit of every line), in the cart's
// format whatever the road in; a caller's own total text is not taken.
TEST_F(RVConfirmOrderTest, TotalIsTheChargeOfEveryUnitInTheCartsFormat) {
  Value decimal = confirmOrderWaitingGroups();
  // Only the line inside "productList" is changed; the group's own fields still say 500 and 3. The
  // expected 288.50 x 2 = 577.00 therefore shows that the total reads the lines and keeps the
  // decimals.
  decimal.at(0)["productList"].at(0).set("intention", "288.50");
  decimal.at(0)["productList"].at(0).set("mounts", "2");
  Value junk = confirmOrderProductGroups();
  // The product is 90000000000000 x 9000000000 = 8.1e23, far beyond a 64-bit integer at about
  // 9.2e18, and the total is expected to fall back to 0.00.
  junk.at(0)["productList"].at(0).set("intention", "90000000000000");
  junk.at(0)["productList"].at(0).set("amount", "9000000000");
  const std::pair<const char*, Value> cases[] = {
      {"合计：¥1100.00", confirmOrderCartGroups()},     // text and number quantities
      {"合计：¥50.00", confirmOrderProductGroups()},    // "马上抢": one unit
      {"合计：¥1500.00", confirmOrderWaitingGroups()},  // my orders: "mounts" units
      {"合计：¥577.00", decimal},
      {"合计：¥0.00", Value::array()},
      {"合计：¥0.00", junk},  // too large to be a deposit: no overflow
  };
  for (const auto& [total, groups] : cases) {
    SCOPED_TRACE(total);
    EXPECT_EQ(RVConfirmOrder::totalText(groups), total);
  }
  // Through the message the automation channel's scene takes (a walk's pushScene).
  auto scene = RVConfirmOrder::initWithArrData(Value::array(), {});
  // The view is loaded while the groups are still empty, so the message has to refresh a label
  // that already exists. The "price" it carries, 288.50 for one unit, must not appear.
  scene->loadViewIfNeeded();
  scene->perform("initWithArrData:andPrice:initWithBlock:",
                 Value::dictionary({{"arrData", decimal}, {"price", "合计：288.50"}}));
  EXPECT_EQ(scene->priceLbl()->text(), "合计：¥577.00");
}

// Renders each state for a look: the confirmation from the cart and from "马上抢", the
// sheet and both alerts.
TEST_F(RVConfirmOrderTest, RendersEachState) {
  // On Linux this link leads to the running test binary, so the pictures land beside it whatever
  // the working directory is.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  open(confirmOrderCartGroups());
  EXPECT_TRUE(driver().writeScreenshot(dir / "confirm-order-cart.png"));
  settle();
  ASSERT_TRUE(reply("generateorder", ok(Value::array({"51", "52"}))));
  env_.fastForwardBy(1);
  EXPECT_TRUE(driver().writeScreenshot(dir / "confirm-order-sheet.png"));
  press("取消");
  // The failed result goes first because it leaves the confirmation screen in place; confirming
  // the paid one pushes the order detail over it.
  for (const auto& [status, file] :
       {std::pair{"6001", "confirm-order-failed.png"}, std::pair{"9000", "confirm-order-paid.png"}}) {
    screen_->paymentFinished(Value::dictionary({{"resultStatus", status}}));
    env_.fastForwardBy(1);
    EXPECT_TRUE(driver().writeScreenshot(dir / file));
    press(std::string(status) == "9000" ? "确认" : "确定");
  }
  open(confirmOrderProductGroups(), kConfirmHomeTab, false);
  EXPECT_TRUE(driver().writeScreenshot(dir / "confirm-order-product.png"));
}

}  // namespace
