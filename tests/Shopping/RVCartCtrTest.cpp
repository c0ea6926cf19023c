/*
 * Runs the cart screen against scripted replies, from loading and selecting to deleting and
 * settling. Two structures matter throughout: arrData holds the dealers and lines from the server,
 * and dicStats holds the local selection, edit mode and quantity under the dealer id as text.
 * Helpers reach cells through nested tables, tap them, and condense the flags into short strings.
 * Requests wait until a test answers them, which lets a test look at the screen in between or
 * change the order of replies. Toasts must be waited out before the next tap.
 */
#include "Shopping/RVCartCtr.hpp"

#include "AppCore/SessionStore.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Shopping/RVConfirmOrder.hpp"
#include "Shopping/ShopRecords.hpp"
#include "Shopping/WQShopCarTableViewCell.hpp"
#include "Shopping/WQShopItemTableViewCell.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"
#include "Widgets/WQButton.hpp"
#include "tests/Shopping/CartFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shopping::test {
namespace {

using base::Value;

// Numbers the parameters from 1, so a row's text shows which parameter it came from.
Value cartParams(int count) {
  Value params = Value::array();
  for (int p = 1; p <= count; ++p) {
    params.append(
        Value::dictionary({{"deparamname", "参数" + std::to_string(p)}, {"deparamvalue", "值" + std::to_string(p)}}));
  }
  return params;
}

Value cartLine(const std::string& id, Value cartsId, const std::string& intention, Value counts, int type, int params) {
  return Value::dictionary({{"saleproductid", id},
                            {"productid", "2" + id.substr(1)},
                            {"cartsid", std::move(cartsId)},
                            {"counts", std::move(counts)},
                            {"intention", intention},
                            {"productname", "商品 " + id},
                            {"carurl", "http://img.test/" + id + ".jpg"},
                            {"producttype", std::to_string(type)},
                            {"params", cartParams(params)}});
}

// Two dealers: a car with a whole-number quantity and a number cart id, an insurance with
// a text quantity, and (dealer id sent as a number) a maintenance package with five
// parameters and a deposit with cents.
Value twoDealers() {
  // The line sums used by the totals below are 1000.5 x 2 = 2001.00, 33333.33 x 3 = 99999.99 and
  // 200000.01 x 1, together 302001.00.
  return Value::array(
      {Value::dictionary({{"distributorid", "1001"},
                          {"disshopname", "北京海淀福特4S店"},
                          {"productList", Value::array({cartLine("30201", 501, "1000.5", 2, 0, 6),
                                                        cartLine("30202", "502", "33333.33", "3", 1, 3)})}}),
       Value::dictionary({{"distributorid", 1002},
                          {"disshopname", "北京东城吉利4S店"},
                          {"productList", Value::array({cartLine("30203", "503", "200000.01", "1", 2, 5)})}})});
}

class RVCartCtrTest : public CartScreenTest {
 protected:
  // The cart as the cart tab's root screen, its first load answered with `cart`.
  void openTab(const Value& cart = twoDealers()) {
    screen_ = RVCartCtr::create();
    nav_->setViewControllers({screen_});
    env_.runUntilIdle();
    // Passing a missing value leaves the first load pending, for tests that want to see the
    // spinner or send their own reply.
    if (!cart.isMissing()) { ASSERT_TRUE(replyOk("getCartsList", cart)); }
  }
  // A dealer is one row of the outer table, and its cell contains a table of its own for the
  // lines. The row is scrolled into view and laid out first, since a row off the screen may have
  // no cell. The result is null when there is none.
  std::shared_ptr<WQShopCarTableViewCell> groupCell(int group) {
    auto& table = *screen_->tabShop();
    table.scrollToRowAtIndexPath(ui::IndexPath::forRow(group, 0), ui::TableViewScrollPosition::none, false);
    window_->layoutIfNeeded();
    return std::dynamic_pointer_cast<WQShopCarTableViewCell>(
        table.cellForRowAtIndexPath(ui::IndexPath::forRow(group, 0)));
  }
  std::shared_ptr<WQShopItemTableViewCell> lineCell(int group, int line) {
    auto cell = groupCell(group);
    if (!cell) { return nullptr; }
    // The inner table needs a layout pass before it can be asked for its rows.
    cell->layoutIfNeeded();
    return std::dynamic_pointer_cast<WQShopItemTableViewCell>(
        cell->tabView()->cellForRowAtIndexPath(ui::IndexPath::forRow(line, 0)));
  }
  // The dealer's header belongs to the inner table, not to the outer one, so it is reached through
  // the dealer's cell.
  std::shared_ptr<ui::View> groupHeader(int group) {
    auto cell = groupCell(group);
    return cell ? cell->tabView()->headerViewForSection(0) : nullptr;
  }
  template <class T>
  static std::shared_ptr<T> childOf(const std::shared_ptr<ui::View>& view) {
    // Looks at direct children only and returns the first that casts to T, so subview order
    // decides when several would match. A null view gives null, which lets callers chain lookups
    // without checking each one.
    if (!view) { return nullptr; }
    for (const auto& child : view->subviews()) {
      if (auto found = std::dynamic_pointer_cast<T>(child)) { return found; }
    }
    return nullptr;
  }
  ::testing::AssertionResult tapLine(int group, int line) {
    auto cell = lineCell(group, line);
    // Names the missing group and line in the failure instead of tapping through a null cell.
    if (!cell) { return ::testing::AssertionFailure() << "no line " << group << "/" << line; }
    return ui().tap(cell->imgSel());
  }
  ::testing::AssertionResult tapGroup(int group) { return ui().tap(childOf<WQButton>(groupHeader(group))); }
  ::testing::AssertionResult tapEdit(int group) { return ui().tap(childOf<ui::Button>(groupHeader(group))); }
  // The selection flags of the lines, group by group in cart order ("10|1"), and of the
  // groups ("01").
  std::string lineFlags() const {
    std::string flags;
    for (const auto& group : screen_->arrData().items()) {
      if (!flags.empty()) { flags += "|"; }
      // The dealer id may arrive as a number, while the keys of dicStats are text; description()
      // turns 1002 into the key "1002".
      const Value status = screen_->dicStats()[group["distributorid"].description()];
      for (const auto& line : status["productList"].items()) { flags += line["isSel"].text(); }
    }
    return flags;
  }
  // Kept apart from lineFlags because a group's flag can differ from what its lines would suggest.
  std::string groupFlags() const {
    std::string flags;
    for (const auto& group : screen_->arrData().items()) {
      flags += screen_->dicStats()[group["distributorid"].description()]["isSel"].text();
    }
    return flags;
  }
  std::string total() const { return screen_->priceLbl()->text(); }
  // A toast covers the screen and takes its touches until it goes.
  void toastGone() { env_.fastForwardBy(AlertUtils::kToastSeconds + 0.5); }

  std::shared_ptr<RVCartCtr> screen_;
};

TEST_F(RVCartCtrTest, ALoadRebuildsEveryStatusFromTheReplyAndLeavesOutWhatCannotCarryOne) {
  screen_ = RVCartCtr::create();
  nav_->setViewControllers({screen_});
  env_.runUntilIdle();
  EXPECT_EQ(screen_->title(), "购物车");
  EXPECT_EQ(overlayText(screen_->view()), "加载数据中");
  EXPECT_EQ(total(), "合计：¥0.00");
  // Three bad entries are added to the good reply: a line without a sale product id, a dealer
  // without a dealer id, and a dealer whose only line is empty. Each must vanish, leaving the two
  // dealers with their original lines.
  Value reply = twoDealers();
  reply.at(0)["productList"].append(Value::dictionary({{"productname", "无编号"}, {"counts", 1}}));
  reply.append(Value::dictionary(
      {{"disshopname", "无商户编号"}, {"productList", Value::array({cartLine("30209", 9, "1", 1, 0, 0)})}}));
  reply.append(Value::dictionary({{"distributorid", "1009"}, {"productList", Value::array({Value::dictionary()})}}));
  ASSERT_TRUE(replyOk("getCartsList", reply));

  EXPECT_EQ(overlayText(screen_->view()), "");
  ASSERT_EQ(screen_->arrData().size(), 2u);
  EXPECT_EQ(screen_->arrData().at(0)["productList"].size(), 2u);
  EXPECT_EQ(screen_->tabShop()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(screen_->dicStats().keys(), (std::vector<std::string>{"1001", "1002"}));
  const Value dealer = screen_->dicStats()["1001"];
  EXPECT_EQ(dealer["isSel"], Value("0"));
  EXPECT_EQ(dealer["edit"], Value("0"));
  // The whole status is compared, so an additional key in it would fail the test too.
  EXPECT_EQ(dealer["productList"].at(0),
            Value::dictionary({{"saleproductid", "30201"}, {"isSel", "0"}, {"amount", 2}, {"intention", "1000.5"}}));
  EXPECT_TRUE(dealer["productList"].at(0)["amount"].isInteger());  // "counts" as it came
  EXPECT_EQ(dealer["productList"].at(1)["amount"], Value("3"));
  EXPECT_EQ(lineFlags(), "00|0");
  EXPECT_EQ(total(), "合计：¥0.00");
  EXPECT_EQ(lineCell(0, 0)->lblNum()->text(), "2");
  EXPECT_EQ(lineCell(0, 0)->lblMoney()->text(), "意向金:¥1000.5");
  groupCell(0);
  picture("cart-two-dealers.png");
}

TEST_F(RVCartCtrTest, AnExpiredSessionEndsTheLoadWithoutItsSpinnerUnderOneAlert) {
  auto showing = [&] {
    size_t count = 0;
    // Overlays are counted by whether they are showing, not by being attached, because a hidden
    // one may still be in the view.
    for (const auto& overlay : ui::ProgressOverlay::allForView(*screen_->view())) { count += overlay->isShowing(); }
    return count;
  };
  const Value expired = Value::dictionary({{"status", -899}, {"msg", "登录超时"}});
  // The load is left unanswered so that the spinner can be seen before the expired reply ends it.
  openTab(Value());
  EXPECT_EQ(overlayText(screen_->view()), "加载数据中");
  ASSERT_TRUE(reply("getCartsList", expired));
  EXPECT_EQ(showing(), 0u);  // no spinner left, and no toast of its own under the alert
  EXPECT_EQ(ui::Application::sharedApplication()->alerts().size(), 1u);
  // Another request answered so while the alert is up: its spinner goes too, no second alert.
  screen_->loadData();
  ASSERT_TRUE(reply("getCartsList", expired));
  EXPECT_EQ(showing(), 0u);
  EXPECT_EQ(ui::Application::sharedApplication()->alerts().size(), 1u);
  EXPECT_TRUE(screen_->arrData().size() == 0);
}

TEST_F(RVCartCtrTest, EmptyRepliesLeaveAnEmptyCartAndAFailureKeepsWhatWasShown) {
  openTab();
  // Everything is selected first, so that the failed reload has flags and a total it could wrongly
  // reset.
  ASSERT_TRUE(ui().tap(screen_->yBtn()));
  EXPECT_EQ(total(), "合计：¥302001.00");

  screen_->loadData();
  ASSERT_TRUE(replyFail("getCartsList", "服务器繁忙"));
  EXPECT_EQ(overlayText(screen_->view()), "服务器繁忙");
  EXPECT_EQ(screen_->arrData().size(), 2u);
  EXPECT_EQ(lineFlags(), "11|1");
  EXPECT_EQ(total(), "合计：¥302001.00");

  const Value empties[] = {Value(), Value::null(), Value(""), Value::array()};
  for (const auto& data : empties) {
    SCOPED_TRACE(data.description());
    screen_->loadData();
    // Each round fills the cart again, so the emptiness checked below comes from this round's
    // reply and not from the one before.
    ASSERT_TRUE(replyOk("getCartsList", twoDealers()));
    ASSERT_EQ(screen_->tabShop()->numberOfRowsInSection(0), 2);
    screen_->loadData();
    Value body = ok(data);
    // Removing the key makes a reply with no data at all, which differs from one whose data is
    // null.
    if (data.isMissing()) { body.remove("data"); }
    ASSERT_TRUE(reply("getCartsList", body));
    EXPECT_EQ(screen_->arrData().size(), 0u);
    EXPECT_EQ(screen_->dicStats().size(), 0u);
    EXPECT_EQ(screen_->tabShop()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(total(), "合计：¥0.00");
  }
  picture("cart-empty.png");
}

TEST_F(RVCartCtrTest, TapsSetLineAndGroupFlagsAndTheTotalCountsSelectedLinesOnly) {
  openTab();
  struct Step {
    const char* what;  // "line g l", "group g", "all"
    int group;
    int line;
    const char* lines;
    const char* groups;
    const char* total;
  };
  // Steps build on each other. After group 1 is tapped the total is 2001.00 + 200000.01 =
  // 202001.01. Tapping group 0 with one line already selected selects both lines, because the
  // group's own flag was still 0, giving 102000.99. The last step clears everything: the
  // select-all control is still on, even though one line was deselected in between.
  const Step steps[] = {
      {"line", 0, 0, "10|0", "00", "合计：¥2001.00"},    {"group", 1, 0, "10|1", "01", "合计：¥202001.01"},
      {"line", 1, 0, "10|0", "01", "合计：¥2001.00"},  // the group's flag stays
      {"group", 0, 0, "11|0", "11", "合计：¥102000.99"}, {"group", 0, 0, "00|0", "01", "合计：¥0.00"},
      {"all", 0, 0, "11|1", "11", "合计：¥302001.00"},   {"line", 0, 1, "10|1", "11", "合计：¥202001.01"},
      {"all", 0, 0, "00|0", "00", "合计：¥0.00"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.what) + " " + std::to_string(step.group) + "/" + std::to_string(step.line));
    const std::string what = step.what;
    if (what == "line") {
      ASSERT_TRUE(tapLine(step.group, step.line));
    } else if (what == "group") {
      ASSERT_TRUE(tapGroup(step.group));
    } else {
      ASSERT_TRUE(ui().tap(screen_->yBtn()));
    }
    EXPECT_EQ(lineFlags(), step.lines);
    EXPECT_EQ(groupFlags(), step.groups);
    EXPECT_EQ(total(), step.total);
  }
  // With the control off again, its caption offers to select all.
  EXPECT_EQ(screen_->yBtn()->lblText()->text(), "全选");
}

TEST_F(RVCartCtrTest, EveryAppearanceClearsSelectionsEditModesAndQuantitiesButNotTheSelectAllControl) {
  openTab();
  ASSERT_TRUE(ui().tap(screen_->yBtn()));
  ASSERT_TRUE(tapEdit(0));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->btnRight()));
  // Raising the first line from 2 to 3 adds one deposit: 302001.00 + 1000.50.
  EXPECT_EQ(total(), "合计：¥303001.50");

  // Covering the screen and uncovering it makes it appear a second time, which sends a new list
  // request for the test to answer.
  nav_->pushViewController(ui::ViewController::create(), /*animated=*/false);
  env_.runUntilIdle();
  nav_->popViewControllerAnimated(/*animated=*/false);
  env_.runUntilIdle();
  ASSERT_TRUE(replyOk("getCartsList", twoDealers()));
  EXPECT_EQ(lineFlags(), "00|0");
  EXPECT_EQ(groupFlags(), "00");
  EXPECT_EQ(screen_->dicStats()["1001"]["edit"], Value("0"));
  EXPECT_EQ(screen_->dicStats()["1001"]["productList"].at(0)["amount"], Value(2));
  EXPECT_EQ(total(), "合计：¥0.00");
  EXPECT_EQ(screen_->yBtn()->lblText()->text(), "全不选");
  EXPECT_TRUE(screen_->isAllSelect());

  // The control still counts as on while no line is selected, so this tap switches it off and
  // selects nothing.
  ASSERT_TRUE(ui().tap(screen_->yBtn()));
  EXPECT_EQ(screen_->yBtn()->lblText()->text(), "全选");
  EXPECT_EQ(lineFlags(), "00|0");
}

TEST_F(RVCartCtrTest, SettleHandsTheSelectedLinesInCartOrderWithTheirLocalQuantities) {
  openTab();
  ASSERT_TRUE(tapEdit(0));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->btnRight()));
  ASSERT_TRUE(tapLine(0, 0));
  ASSERT_TRUE(tapLine(1, 0));
  // The sum is 3 x 1000.50 + 200000.01; the second line of the first dealer is not selected and
  // does not count.
  EXPECT_EQ(total(), "合计：¥203001.51");
  ASSERT_TRUE(ui().tapText("结算"));

  auto confirm = std::dynamic_pointer_cast<RVConfirmOrder>(top());
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->isFromProduct());
  EXPECT_TRUE(confirm->hidesBottomBarWhenPushed());
  EXPECT_EQ(confirm->price(), "合计：¥203001.51");
  const Value input = confirm->arrData();
  ASSERT_EQ(input.size(), 2u);
  EXPECT_EQ(input.at(0)["distributorid"], Value("1001"));
  EXPECT_EQ(input.at(0)["disshopname"], Value("北京海淀福特4S店"));
  // Only the selected line of this dealer is handed over, so the list is shorter than in the cart.
  ASSERT_EQ(input.at(0)["productList"].size(), 1u);
  const Value line = input.at(0)["productList"].at(0);
  EXPECT_EQ(line["saleproductid"], Value("30201"));
  EXPECT_EQ(line["isSel"], Value("1"));
  // The stepper writes text, so the local quantity is "3", while the server's own counts key
  // travels beside it with its old value 2.
  EXPECT_EQ(line["amount"], Value("3"));
  EXPECT_EQ(line["productid"], Value("20201"));  // the server's other keys travel along
  EXPECT_NE(input.toJson().find("\"counts\":2"), std::string::npos) << input.toJson();
  EXPECT_EQ(input.at(1)["distributorid"], Value(1002));
  EXPECT_EQ(input.at(1)["productList"].at(0)["amount"], Value("1"));
  // The cart's own records are not changed by the settle.
  EXPECT_FALSE(screen_->arrData().at(0)["productList"].at(0).contains("isSel"));
}

TEST_F(RVCartCtrTest, SettleNeedsASelectedLineAndABoundPhone) {
  openTab();
  ASSERT_TRUE(ui().tapText("结算"));
  EXPECT_EQ(overlayText(screen_->view()), "请至少选择一件商品");
  EXPECT_EQ(top(), screen_);
  toastGone();

  ASSERT_TRUE(tapLine(0, 1));
  // The session record is written again with an empty phone field; the user stays signed in.
  SessionStore::current().setRecord("9001", "", "token", "1", "", "测试车主");  // no phone bound
  ASSERT_TRUE(ui().tapText("结算"));
  EXPECT_EQ(top()->title(), "RVBindingPhoneCtr");
  // The whole stack is searched, so a confirmation screen hidden beneath the phone binding would
  // be found as well.
  for (const auto& controller : nav_->viewControllers()) {
    EXPECT_EQ(std::dynamic_pointer_cast<RVConfirmOrder>(controller), nullptr);
  }
}

TEST_F(RVCartCtrTest, DeletingRemovesTheLineThenItsGroupsRowThenLeavesAnEmptyCart) {
  openTab();
  ASSERT_TRUE(tapEdit(0));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->imgDelete()));
  EXPECT_EQ(overlayText(screen_->view()), "删除中");
  ASSERT_EQ(sent("delgoodshopcar").size(), 1u);
  // The cart id came as the number 501 and goes out as form text.
  EXPECT_EQ(field(sent("delgoodshopcar")[0], "cartsid"), "501");
  ASSERT_TRUE(replyOk("delgoodshopcar", ""));
  EXPECT_EQ(overlayText(screen_->view()), "删除成功");
  ASSERT_EQ(screen_->arrData().at(0)["productList"].size(), 1u);
  EXPECT_EQ(screen_->dicStats()["1001"]["productList"].size(), 1u);
  // The dealer still has a line, so the number of outer rows does not change yet.
  EXPECT_EQ(screen_->tabShop()->numberOfRowsInSection(0), 2);
  toastGone();

  // Edit mode outlasts the first delete, so the picture can be tapped again without another tap on
  // the edit button. The second line has moved up to index 0.
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->imgDelete()));
  ASSERT_TRUE(replyOk("delgoodshopcar", ""));
  toastGone();
  EXPECT_EQ(screen_->tabShop()->numberOfRowsInSection(0), 1);
  EXPECT_FALSE(screen_->dicStats().contains("1001"));
  EXPECT_EQ(screen_->arrData().at(0)["distributorid"], Value(1002));

  ASSERT_TRUE(tapLine(0, 0));
  EXPECT_EQ(total(), "合计：¥200000.01");
  // Index 0 now means the other dealer, whose edit mode has not been switched on before.
  ASSERT_TRUE(tapEdit(0));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->imgDelete()));
  ASSERT_TRUE(replyOk("delgoodshopcar", ""));
  EXPECT_EQ(screen_->tabShop()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(screen_->dicStats().size(), 0u);
  // The deleted line was selected, so the total must fall from 200000.01 to zero along with the
  // records.
  EXPECT_EQ(total(), "合计：¥0.00");
}

TEST_F(RVCartCtrTest, AFailedDeleteChangesNothingAndALateOneAfterAReloadOnlyRedraws) {
  openTab();
  ASSERT_TRUE(tapEdit(0));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->imgDelete()));
  ASSERT_TRUE(replyFail("delgoodshopcar", "购物车记录不存在"));
  EXPECT_EQ(overlayText(screen_->view()), "购物车记录不存在");
  EXPECT_EQ(screen_->arrData().at(0)["productList"].size(), 2u);
  EXPECT_EQ(screen_->dicStats()["1001"]["productList"].size(), 2u);
  toastGone();

  // The delete is on its way while a reload, answered first, drops the whole dealer.
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->imgDelete()));
  // Two requests are now open. The load is looked up by its behavior text and answered first, so
  // the delete reply arrives for a dealer that is no longer in the cart.
  screen_->loadData();
  auto load = transport_->findPending("behavior=getCartsList");
  ASSERT_TRUE(load.has_value());
  transport_->replyJson(*load, ok(Value::array({twoDealers().at(1)})));
  env_.runUntilIdle();
  // Selecting the remaining line gives the late reply something it could damage: the selection and
  // total must survive it.
  ASSERT_TRUE(tapLine(0, 0));
  ASSERT_TRUE(replyOk("delgoodshopcar", ""));
  EXPECT_EQ(screen_->tabShop()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(screen_->arrData().size(), 1u);
  EXPECT_EQ(total(), "合计：¥200000.01");
}

TEST_F(RVCartCtrTest, EditModeShowsTheStepperAndDeletePictureForThatGroupOnly) {
  openTab();
  // Both groups start outside edit mode, with stepper and delete picture hidden.
  for (int group : {0, 1}) {
    EXPECT_TRUE(lineCell(group, 0)->imgNum()->isHidden());
    EXPECT_TRUE(lineCell(group, 0)->imgDelete()->isHidden());
  }
  ASSERT_TRUE(tapEdit(0));
  EXPECT_EQ(childOf<ui::Button>(groupHeader(0))->currentTitle(), "完成");
  EXPECT_EQ(childOf<ui::Button>(groupHeader(1))->currentTitle(), "编辑");
  for (int line : {0, 1}) {
    EXPECT_FALSE(lineCell(0, line)->imgNum()->isHidden());
    EXPECT_FALSE(lineCell(0, line)->imgDelete()->isHidden());
  }
  EXPECT_TRUE(lineCell(1, 0)->imgNum()->isHidden());
  EXPECT_TRUE(lineCell(1, 0)->imgDelete()->isHidden());
  // The checks above scrolled to the second group; this brings the first one back into view for
  // the picture.
  groupCell(0);
  picture("cart-edit-mode.png");

  ASSERT_TRUE(tapEdit(0));
  EXPECT_TRUE(lineCell(0, 0)->imgNum()->isHidden());
  EXPECT_EQ(childOf<ui::Button>(groupHeader(0))->currentTitle(), "编辑");
}

TEST_F(RVCartCtrTest, QuantitiesStayWithinOneToNinetyNineWhereverTheyChangeAndTheCartSaysWhy) {
  // What the server stores may be more than an order takes: it shows within the limits.
  Value cart = twoDealers();
  // 152 is cut to 99, so the total checked below is 99 x 1000.50 = 99049.50.
  cart.at(0)["productList"].at(0).set("counts", 152);
  openTab(cart);
  EXPECT_EQ(overlayText(screen_->view()), "数量应为 1 到 99 的整数");
  EXPECT_EQ(lineCell(0, 0)->lblNum()->text(), "99");
  toastGone();
  ASSERT_TRUE(tapLine(0, 0));
  EXPECT_EQ(total(), "合计：¥99049.50");

  // "+" stops at 99 and "-" at 1, each saying why, and the change is still reported.
  ASSERT_TRUE(tapEdit(0));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->btnRight()));
  EXPECT_EQ(lineCell(0, 0)->lblNum()->text(), "99");
  EXPECT_EQ(screen_->dicStats()["1001"]["productList"].at(0)["amount"], Value("99"));
  EXPECT_EQ(overlayText(screen_->view()), "数量应为 1 到 99 的整数");
  EXPECT_EQ(total(), "合计：¥99049.50");
  toastGone();
  // A step inside the limits changes the quantity without a message, hence the empty overlay text.
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->btnLeft()));
  EXPECT_EQ(lineCell(0, 0)->lblNum()->text(), "98");
  EXPECT_EQ(overlayText(screen_->view()), "");

  ASSERT_TRUE(tapEdit(1));
  ASSERT_TRUE(ui().tap(lineCell(1, 0)->btnLeft()));
  EXPECT_EQ(lineCell(1, 0)->lblNum()->text(), "1");
  EXPECT_EQ(screen_->dicStats()["1002"]["productList"].at(0)["amount"], Value("1"));
  EXPECT_EQ(overlayText(screen_->view()), "数量应为 1 到 99 的整数");
  // Nothing about quantities reaches the server.
  EXPECT_EQ(transport_->started().size(), 1u);

  // A quantity within the limits is kept as it came; anything else becomes the nearest.
  struct Case {
    Value counts;
    Value amount;
  };
  // Values in range keep their kind, number or text, while a replaced one becomes text: 100 gives
  // "99" and 0 gives "1". A fraction loses its decimals, and unreadable, empty or missing input
  // falls to the lower limit.
  const Case cases[] = {{1, 1},      {"99", "99"}, {99, 99},      {100, "99"},    {"152", "99"}, {0, "1"},
                        {"-3", "1"}, {"2.5", "2"}, {"junk", "1"}, {Value(), "1"}, {"", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counts.description());
    EXPECT_EQ(ShopItemStatus::amountWithinLimits(c.counts), c.amount);
    // Checked separately so that the kind of the value is pinned as well as the amount.
    EXPECT_EQ(ShopItemStatus::amountWithinLimits(c.counts).isInteger(), c.amount.isInteger());
  }
}

TEST_F(RVCartCtrTest, AMaintenanceLineShowsThreeParameterRowsAndOthersFour) {
  openTab();
  auto maintenance = lineCell(1, 0);
  std::vector<std::string> rows;
  for (const auto& view : maintenance->contentV()->subviews()) { rows.push_back(ui::test::UiDriver::textOf(*view)); }
  // Three parameters take four views here, because the second one has its name and its value in
  // separate labels. The line carries five parameters, so the last two are left out.
  EXPECT_EQ(rows, (std::vector<std::string>{"参数1: 值1", "参数2:", "值2", "参数3: 值3"}));
  EXPECT_NE(std::dynamic_pointer_cast<VerticallyAlignedLabel>(maintenance->contentV()->subviews()[2]), nullptr);
  // Index 3 is the third parameter's row, since the second one took up two views.
  EXPECT_EQ(maintenance->contentV()->subviews()[3]->frame().y(), 42);

  auto car = lineCell(0, 0);
  rows.clear();
  for (const auto& view : car->contentV()->subviews()) { rows.push_back(ui::test::UiDriver::textOf(*view)); }
  // The car has six parameters, of which the first four are shown, one view each.
  EXPECT_EQ(rows, (std::vector<std::string>{"参数1: 值1", "参数2: 值2", "参数3: 值3", "参数4: 值4"}));
}

TEST_F(RVCartCtrTest, ALineTapOpensTheProductDetailWithOnePiece) {
  openTab();
  ASSERT_TRUE(tapEdit(0));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->btnRight()));
  ASSERT_TRUE(ui().tap(lineCell(0, 0)->lblName()));
  auto detail = std::dynamic_pointer_cast<ProductDetailRecorder>(top());
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
  // The line's quantity had been raised to 3, yet the detail starts at one piece. The checks after
  // this one show that dealer id and name are merged into the product's record.
  EXPECT_EQ(detail->information["amount"], Value("1"));
  EXPECT_EQ(detail->information["saleproductid"], Value("30201"));
  EXPECT_EQ(detail->information["distributorid"], Value("1001"));
  EXPECT_EQ(detail->information["disshopname"], Value("北京海淀福特4S店"));
  EXPECT_EQ(detail->information["cartsid"], Value(501));
}

TEST_F(RVCartCtrTest, PushedFromAProductDetailItSitsWithoutTheTabBarAndSaysSoToTheConfirmation) {
  // A plain controller takes the root position first, so that the cart is really pushed and its
  // tab bar setting takes effect.
  nav_->setViewControllers({ui::ViewController::create()});
  auto scene = RVCartCtr::create();
  scene->setIsFromProduct(true);  // as the product detail's opener makes it
  scene->setHidesBottomBarWhenPushed(true);
  // The helpers work on screen_, so the hand-made scene has to be stored there before any tap.
  screen_ = scene;
  push(screen_);
  ASSERT_TRUE(replyOk("getCartsList", twoDealers()));
  // The table is 464 points high and the bottom bar starts at y 464, so the two meet without gap
  // or overlap.
  EXPECT_EQ(screen_->tabShop()->frame().height(), 568 - 64 - 40);
  EXPECT_EQ(screen_->bottomBar()->frame().y(), 568 - 64 - 40);
  ASSERT_TRUE(tapLine(0, 0));
  picture("cart-pushed.png");
  ASSERT_TRUE(ui().tapText("结算"));
  auto confirm = std::dynamic_pointer_cast<RVConfirmOrder>(top());
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(confirm->isFromProduct());
}

}  // namespace
}  // namespace shopping::test
