/*
 * Opens the my-orders screen, answers its list requests by hand and checks the lists, toasts and
 * pushed screens that follow. The four pages are told apart by the request type, 3, 0, 1 and 4 in
 * tab order. A test normally starts with openWith, which answers the first pages and lets the
 * delayed first reload pass, and then works on one page through taps or direct callbacks. Order
 * records are shared: a Value taken from a list refers to the same record as the list, so a state
 * set through one handle is seen through the other.
 */
#include "Shopping/RVMineOrderViewController.hpp"

#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Shopping/RVConfirmOrder.hpp"
#include "Shopping/RVMineOrderListCtr.hpp"
#include "Shopping/RVNewOrderDetailCtr.hpp"
#include "Shopping/RVRefundReqCtr.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "tests/Shopping/MineOrderFixture.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace shopping::test {
namespace {

using base::Value;

class RVMineOrderViewControllerTest : public MineOrderTest {
 protected:
  // Pushing the screen makes it appear, and that sends the four first-page requests; they stay
  // pending until the test answers them.
  void open() {
    screen_ = RVMineOrderViewController::create();
    push(screen_);
  }
  // Opens the screen and answers the four first pages (and the second ask of "全部订单").
  void openWith(const Value& all, const Value& waiting, const Value& paid = Value::array(),
                const Value& finished = Value::array()) {
    // A failed ASSERT in here leaves only this helper, not the calling test, so the first failure
    // reported is the one to look at.
    open();
    ASSERT_TRUE(replyList(3, ok(all)));
    ASSERT_TRUE(replyList(0, ok(waiting)));
    ASSERT_TRUE(replyList(1, ok(paid)));
    ASSERT_TRUE(replyList(4, ok(finished)));
    // The container's delayed first reload falls within this step. Type 3 has been answered by
    // now, so the reload sends nothing and a test starts with exactly four requests sent.
    env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
  }
  std::shared_ptr<RVMineOrderListCtr> waiting() const { return screen_->waitingListCtr(); }
  // Each order is a section of its own with a single row, so an order's index in dataArr is the
  // section and the row is 0. The cast yields null if the cell is of another type.
  std::shared_ptr<RVOrderListCell> row(const std::shared_ptr<RVMineOrderListCtr>& page, int section) {
    return std::dynamic_pointer_cast<RVOrderListCell>(
        page->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, section)));
  }
  // A set keeps equal ids once, so it is smaller than the list exactly when some id occurs twice.
  static bool hasDuplicates(const std::vector<std::string>& list) {
    return std::set<std::string>(list.begin(), list.end()).size() != list.size();
  }

  std::shared_ptr<RVMineOrderViewController> screen_;
};

// Appearing, not creation, triggers the loading. The counts follow from that: four requests on
// opening, one repeat for the unanswered type 3, and four more on coming back, which makes nine.
TEST_F(RVMineOrderViewControllerTest, EachAppearanceAsksForTheFourFirstPages) {
  open();
  EXPECT_EQ(screen_->title(), "我的订单");
  auto lists = sent("getOrdersList");
  ASSERT_EQ(lists.size(), 4u);
  // The requests go out in tab order, so index i here is also the tab index used with setSelect.
  const char* types[] = {"3", "0", "1", "4"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(field(lists[i], "type"), types[i]);
    EXPECT_EQ(field(lists[i], "startid"), "0");
    EXPECT_EQ(field(lists[i], "offset"), "10");
  }
  EXPECT_EQ(overlayText(waiting()->view()), "请稍侯");
  // "全部订单" unanswered after 0.1 s: the container's first call asks once more.
  env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds - 0.01);
  // Just short of the delay nothing has been added; the remaining 0.01 s brings the repeat.
  EXPECT_EQ(sent("getOrdersList").size(), 4u);
  env_.fastForwardBy(0.01);
  EXPECT_EQ(pendingLists(3).size(), 2u);

  // Back from any screen pushed over it: all four again.
  for (int type : {3, 3, 0, 1, 4}) { ASSERT_TRUE(replyList(type, ok(orders(50010, 2)))); }
  // Both type 3 requests were answered above, so whatever is pending after the pop comes from the
  // second appearance alone.
  nav_->pushViewController(ui::ViewController::create(), /*animated=*/false);
  env_.runUntilIdle();
  nav_->popViewControllerAnimated(/*animated=*/false);
  env_.runUntilIdle();
  EXPECT_EQ(sent("getOrdersList").size(), 9u);
  for (int type : {3, 0, 1, 4}) { EXPECT_EQ(pendingLists(type).size(), 1u) << type; }
}

// Two separate guards are checked: an answered page is not repeated by the delayed reload, and
// selecting a tab loads its page only while that page's reload flag is cleared.
TEST_F(RVMineOrderViewControllerTest, AnAnsweredFirstPageIsNotAskedAgainAndAPageLoadsWhenMadeCurrentOnlyAfterAReset) {
  open();
  // Type 3 is answered before the delay runs out, the one difference from the test above, so the
  // count stays at four.
  ASSERT_TRUE(replyList(3, ok(orders(50010, 2))));
  env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
  EXPECT_EQ(sent("getOrdersList").size(), 4u);
  for (int type : {0, 1, 4}) { ASSERT_TRUE(replyList(type, ok(Value::array()))); }

  screen_->segmentCtr()->setSelect(2);
  EXPECT_EQ(sent("getOrdersList").size(), 4u);
  // This clears the flag on the pages without sending anything. Selecting tab 3 then loads type 4,
  // while type 1 stays idle although its flag was cleared too, because it was not made current.
  screen_->setCtrHaveReload(false);
  screen_->segmentCtr()->setSelect(3);
  EXPECT_FALSE(pendingLists(4).empty());
  EXPECT_TRUE(pendingLists(1).empty());
}

// Follows one page through its ways of changing. A later page is appended, a later page that is
// empty or fails leaves the list alone, and a first page replaces the list even when it is empty.
TEST_F(RVMineOrderViewControllerTest, PagesReplaceExtendOrKeepTheList) {
  openWith(orders(50030, 10), orders(50030, 10));
  auto page = waiting();
  EXPECT_EQ(idsOf(page->dataArr()), ids(50030, 10));
  EXPECT_EQ(page->tableView()->numberOfSections(), 10);
  EXPECT_EQ(overlayText(page->view()), "");

  // The next page starts after the last id shown. orders(50030, 10) runs down from 50030 to 50021,
  // so 50021 is sent as the start; the three orders of the reply then end at 50018.
  page->loadMoreData();
  EXPECT_EQ(startIdOf(pendingLists(0).back()), "50021");
  ASSERT_TRUE(replyList(0, ok(orders(50020, 3))));
  auto expected = ids(50030, 10);
  for (auto& id : ids(50020, 3)) { expected.push_back(id); }
  EXPECT_EQ(idsOf(page->dataArr()), expected);

  struct Step {
    const char* what;
    Value reply;
    const char* toast;
  };
  const Step keeps[] = {{"an empty later page", ok(Value::array()), "没有更多数据了"},
                        {"a later page without data", ok(Value()), "没有更多数据了"},
                        {"a failed later page", failed("服务器繁忙"), "服务器繁忙"}};
  // The start id stays 50018 in each pass, which shows that a reply without orders does not move
  // the position, so the same page can be asked for again.
  for (const auto& step : keeps) {
    SCOPED_TRACE(step.what);
    page->loadMoreData();
    EXPECT_EQ(startIdOf(pendingLists(0).back()), "50018");
    ASSERT_TRUE(replyList(0, step.reply));
    EXPECT_EQ(idsOf(page->dataArr()), expected);
    EXPECT_EQ(overlayText(page->view()), step.toast);
    // Both pull controls must return to state 0 after a failure as well as after a success.
    EXPECT_EQ(page->pullToLoadMore()->state(), 0);
    EXPECT_EQ(page->pullToRefresh()->state(), 0);
    // Lets the toast disappear, so that the next pass reads its own text and not the one left from
    // this pass.
    env_.fastForwardBy(1);
  }

  // A first page replaces the list, silently also when it brings nothing.
  for (const Value& empty : {Value::array(), Value(""), Value::null()}) {
    // Two orders are loaded first in each pass, so that the empty reply has something to clear.
    page->loadData();
    ASSERT_TRUE(replyList(0, ok(orders(50040, 2))));
    EXPECT_EQ(idsOf(page->dataArr()), ids(50040, 2));
    page->loadData();
    ASSERT_TRUE(replyList(0, ok(empty)));
    EXPECT_TRUE(page->dataArr().items().empty());
    EXPECT_EQ(page->tableView()->numberOfSections(), 0);
    EXPECT_EQ(overlayText(page->view()), "");
  }
}

// The next page is asked for by the last id shown, and an empty list has none. The pull must still
// end in state 0, although no reply will come to reset it.
TEST_F(RVMineOrderViewControllerTest, APullUpOnAnEmptyPageSendsNothingAndStops) {
  openWith(Value::array(), Value::array());
  auto page = waiting();
  auto& table = *page->tableView();
  ASSERT_TRUE(table.beginDragging());
  table.dragToContentOffset({0, 100});
  table.endDragging(/*decelerate=*/false);
  env_.runUntilIdle();
  EXPECT_EQ(sent("getOrdersList").size(), 4u);
  EXPECT_EQ(page->pullToLoadMore()->state(), 0);
}

// Replies released out of order: the list is the newest first page plus at most the
// pages asked after it, never an order twice.
TEST_F(RVMineOrderViewControllerTest, StaleRepliesAreDroppedWhateverTheirOrder) {
  struct Case {
    const char* what;
    bool newestFirst;
  };
  // Both reply orders run the same three races and must end with the same lists. Each pass opens a
  // new screen, and the cleanup at its end removes the old one.
  for (const Case c : {Case{"newest reply first", true}, Case{"oldest reply first", false}}) {
    SCOPED_TRACE(c.what);
    openWith(orders(50030, 10), orders(50030, 10));
    auto page = waiting();

    // A pull-up, then a pull-down before either comes back.
    page->loadMoreData();
    // pending[0] is now the later page starting after 50021 and pending[1] the fresh first page,
    // 50031 to 50022. Appending the later page to the fresh one would go from 50022 straight to
    // 50020 and lose 50021.
    page->loadData();
    auto pending = pendingLists(0);
    ASSERT_EQ(pending.size(), 2u);
    const Value more = ok(orders(50020, 10));
    const Value fresh = ok(orders(50031, 10));  // a new order arrived meanwhile
    if (c.newestFirst) {
      answer(pending[1], fresh);
      answer(pending[0], more);
    } else {
      answer(pending[0], more);
      answer(pending[1], fresh);
    }
    EXPECT_EQ(idsOf(page->dataArr()), ids(50031, 10));

    // A pull-down, then a pull-up from the list still shown.
    page->loadData();
    // The pull-up starts from the list still shown, so after 50022. The first page on its way ends
    // at 50023, and adding 50021 to 50019 to it would leave out 50022.
    page->loadMoreData();
    pending = pendingLists(0);
    ASSERT_EQ(pending.size(), 2u);
    if (c.newestFirst) {
      answer(pending[1], ok(orders(50021, 3)));
      answer(pending[0], ok(orders(50032, 10)));
      EXPECT_EQ(idsOf(page->dataArr()), ids(50032, 10));
    } else {
      answer(pending[0], ok(orders(50032, 10)));
      answer(pending[1], ok(orders(50021, 3)));  // asked after 50022, no longer the last
      EXPECT_EQ(idsOf(page->dataArr()), ids(50032, 10));
    }

    // Two pull-downs: the second one's page wins.
    page->loadData();
    // The first request brings 50033 to 50024 and the second 50034 to 50031. Just the four ids of
    // the second may remain, also when the first one's reply comes last.
    page->loadData();
    pending = pendingLists(0);
    ASSERT_EQ(pending.size(), 2u);
    if (c.newestFirst) {
      answer(pending[1], ok(orders(50034, 4)));
      answer(pending[0], ok(orders(50033, 10)));
    } else {
      answer(pending[0], ok(orders(50033, 10)));
      answer(pending[1], ok(orders(50034, 4)));
    }
    EXPECT_EQ(idsOf(page->dataArr()), ids(50034, 4));
    EXPECT_FALSE(hasDuplicates(idsOf(page->dataArr())));
    EXPECT_EQ(page->pullToRefresh()->state(), 0);
    EXPECT_EQ(page->pullToLoadMore()->state(), 0);

    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
    // Requests left pending would be counted by pendingLists in the next pass, so they are failed
    // here, after the screen has been popped.
    for (auto id : transport_->pendingIds()) { transport_->fail(id, base::Error{-1, "next case"}); }
    env_.runUntilIdle();
  }
}

TEST_F(RVMineOrderViewControllerTest, CancellingRemovesTheSectionAndAFailureKeepsIt) {
  openWith(orders(50030, 3), orders(50030, 3));
  auto page = waiting();
  // Tab 1 is the waiting page; it has to be current for the tap to reach its row.
  screen_->segmentCtr()->setSelect(1);
  ASSERT_TRUE(ui().tap(row(page, 1)->leftBt()));
  auto cancels = sent("delOrder");
  ASSERT_EQ(cancels.size(), 1u);
  EXPECT_EQ(field(cancels[0], "ordersid"), "50029");
  EXPECT_EQ(overlayText(page->view()), "取消中");
  ASSERT_TRUE(reply("delOrder", ok("")));
  // Section 1 held 50029, the id sent above, so 50030 and 50028 remain.
  EXPECT_EQ(idsOf(page->dataArr()), (std::vector<std::string>{"50030", "50028"}));
  EXPECT_EQ(page->tableView()->numberOfSections(), 2);
  EXPECT_EQ(overlayText(page->view()), "");

  ASSERT_TRUE(ui().tap(row(page, 0)->leftBt()));
  ASSERT_TRUE(reply("delOrder", failed("订单不存在")));
  EXPECT_EQ(overlayText(page->view()), "订单不存在");
  EXPECT_EQ(page->tableView()->numberOfSections(), 2);
}

// A reply may find its order gone from the list because a reload came in between. It must then
// leave the new list untouched, while a refund still marks the record itself.
TEST_F(RVMineOrderViewControllerTest, RepliesForAnOrderNoLongerListedChangeTheRecordAndReload) {
  openWith(orders(50030, 3, 1), orders(50030, 3));
  auto page = waiting();
  const Value cancelled = page->dataArr().at(1);
  // This handle keeps the record of 50029 alive after the reload has dropped it from the list.
  page->clickCancelCallBack(cancelled);
  page->loadData();
  ASSERT_TRUE(replyList(0, ok(orders(50040, 2))));  // a newer first page without it
  ASSERT_TRUE(reply("delOrder", ok("")));
  EXPECT_EQ(idsOf(page->dataArr()), ids(50040, 2));
  EXPECT_EQ(page->tableView()->numberOfSections(), 2);

  // The refund request answers after the list has changed under it.
  auto all = screen_->allListCtr();
  Value paid = all->dataArr().at(0);
  all->clickOrderRefundReqCallBack(paid);
  auto refund = std::dynamic_pointer_cast<RVRefundReqCtr>(nav_->topViewController());
  ASSERT_TRUE(refund);
  EXPECT_TRUE(refund->dict().isSameObject(paid));
  EXPECT_TRUE(refund->hidesBottomBarWhenPushed());
  all->loadData();
  ASSERT_TRUE(replyList(3, ok(orders(50050, 2))));
  // Runs the refund block directly instead of submitting the form. The list holds 50050 and 50049
  // by now, so no row matches, yet the record gets state 2.
  all->refundBlock(paid)();
  EXPECT_EQ(paid["state"].text(), "2");
  EXPECT_EQ(idsOf(all->dataArr()), ids(50050, 2));
}

// The page where the refund was made updates its row in place and keeps its reload flag. The other
// three lose theirs, so they load again when next made current.
TEST_F(RVMineOrderViewControllerTest, ARefundRequestMarksTheSharedRecordAndResetsThePages) {
  openWith(orders(50030, 3, 1), Value::array(), orders(50030, 3, 1));
  auto page = screen_->goingListCtr();
  screen_->segmentCtr()->setSelect(2);
  const Value record = page->dataArr().at(1);
  ASSERT_TRUE(ui().tap(row(page, 1)->leftBt()));
  ASSERT_TRUE(std::dynamic_pointer_cast<RVRefundReqCtr>(nav_->topViewController()));
  page->refundBlock(record)();
  EXPECT_EQ(record["state"].text(), "2");
  EXPECT_EQ(row(page, 1)->leftBt()->currentTitle(), "待退款");
  EXPECT_TRUE(page->haveReload());
  for (const auto& other : {screen_->allListCtr(), screen_->waitingListCtr(), screen_->finishListCtr()}) {
    EXPECT_FALSE(other->haveReload());
  }
}

// Walks through the row actions using one order each of state 0, 2 and 4, at sections 0, 1 and 2.
// The list must be restored between steps because the sections are addressed by index.
TEST_F(RVMineOrderViewControllerTest, EachRowActionOpensItsScreenWithTheRecord) {
  Value mixed = orders(50030, 1, 0);
  mixed.append(orders(50029, 1, 2).at(0));
  mixed.append(orders(50028, 1, 4).at(0));
  openWith(mixed, Value::array());
  auto page = screen_->allListCtr();
  const Value waitingOrder = page->dataArr().at(0);

  // Pay: one group holding the record itself; the total is what the payment charges, both
  // units of the 500 deposit.
  ASSERT_TRUE(ui().tap(row(page, 0)->rightBt()));
  auto confirm = std::dynamic_pointer_cast<RVConfirmOrder>(nav_->topViewController());
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->price(), "合计：¥1000.00");
  ASSERT_EQ(confirm->arrData().size(), 1u);
  EXPECT_TRUE(confirm->arrData().at(0)["productList"].at(0).isSameObject(waitingOrder));
  EXPECT_TRUE(confirm->hidesBottomBarWhenPushed());
  // Runs the block for a finished payment directly; it takes 50030 out of this list.
  page->payBlock(waitingOrder)();
  EXPECT_EQ(idsOf(page->dataArr()), (std::vector<std::string>{"50029", "50028"}));
  // Back on my orders the four pages load again; the list here still has all three.
  auto back = [&] {
    nav_->popViewControllerAnimated(false);
    env_.runUntilIdle();
    // Coming back sends the four requests again. Type 3 gets the mixed list, which restores 50030
    // and keeps the refund order at section 1.
    for (int type : {3, 0, 1, 4}) { ASSERT_TRUE(replyList(type, ok(type == 3 ? mixed : Value::array()))); }
  };
  back();

  // Refund detail of the refund-pending order, by scene.
  ASSERT_TRUE(ui().tap(row(page, 1)->leftBt()));
  auto refundDetail = std::dynamic_pointer_cast<SceneRecorderCtr>(nav_->topViewController());
  ASSERT_TRUE(refundDetail);
  EXPECT_EQ(refundDetail->title(), "RVRefundReqDetailCtr");
  EXPECT_EQ(refundDetail->orderId, "50029");
  back();

  // Order detail without the payment banner.
  page->clickOrderDetailCallBack(page->dataArr().at(2));
  auto detail = std::dynamic_pointer_cast<RVNewOrderDetailCtr>(nav_->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->orderIdArr(), (std::vector<std::string>{"50028"}));
  EXPECT_EQ(detail->orderDetailState(), 0u);
  back();

  // The row itself: the product, from a copy with one unit.
  ASSERT_TRUE(ui().tap(row(page, 2)->productName()));
  auto product = std::dynamic_pointer_cast<SceneRecorderCtr>(nav_->topViewController());
  ASSERT_TRUE(product);
  EXPECT_EQ(product->title(), "ProductDetailCtr");
  EXPECT_EQ(product->information["amount"].text(), "1");
  EXPECT_EQ(product->information["distributorid"].text(), "1001");
  EXPECT_EQ(product->information["disshopname"].text(), "北京海淀福特4S店");
  // The amount is written to a copy. If the product screen got the listed record instead, that
  // record would now contain an amount of 1.
  EXPECT_FALSE(product->information.isSameObject(page->dataArr().at(2)));
  EXPECT_FALSE(page->dataArr().at(2).contains("amount"));

  EXPECT_FALSE(page->answersRequest(RVOrderListCellDelegate::Request::kComment));
}

// An empty password is refused with a toast on the window and nothing is sent. After a successful
// confirmation the order stays on the page of all orders with state 4, but leaves the paid page.
TEST_F(RVMineOrderViewControllerTest, TheGroupBuyConfirmationAsksForThePassword) {
  openWith(orders(50030, 2, 1), Value::array(), orders(50030, 2, 1));
  auto all = screen_->allListCtr();
  const Value record = all->dataArr().at(1);
  all->clickOrderSucCallBack(record);
  auto alert = driver().topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "请输入登录密码");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  EXPECT_EQ(overlayText(window_), "请输入密码");
  EXPECT_TRUE(sent("tradestate").empty());

  all->clickOrderSucCallBack(record);
  driver().topAlert()->textFieldAtIndex(0)->setText("123456");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  auto confirms = sent("tradestate");
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(field(confirms[0], "ordersid"), "50029");
  EXPECT_EQ(field(confirms[0], "password"), "123456");
  ASSERT_TRUE(reply("tradestate", ok("")));
  EXPECT_EQ(overlayText(all->view()), "团购成功");
  EXPECT_EQ(record["state"].text(), "4");
  EXPECT_EQ(row(all, 1)->orderStateLabel()->text(), "交易成功");
  EXPECT_FALSE(screen_->goingListCtr()->haveReload());

  // On the paid page the confirmed order leaves the list.
  auto paid = screen_->goingListCtr();
  // at(0) is 50030, so 50029 is what remains.
  paid->clickOrderSucCallBack(paid->dataArr().at(0));
  driver().topAlert()->textFieldAtIndex(0)->setText("123456");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  ASSERT_TRUE(reply("tradestate", ok("")));
  EXPECT_EQ(idsOf(paid->dataArr()), (std::vector<std::string>{"50029"}));
}

// Pictures to look at: each page with orders, an empty page, and a row of every state.
TEST_F(RVMineOrderViewControllerTest, RendersThePagesAndARowOfEveryState) {
  Value all = Value::array();
  const char* names[] = {"蒙迪欧 常规保养套餐", "大众 帕萨特 2024款", "平安 全险套餐（帝豪）"};
  const char* deposits[] = {"99.90", "33333.33", "500"};
  const char* counts[] = {"1", "3", "2"};
  int id = 50030;
  for (int state : {0, 1, 2, 3, 4, 7}) {
    Value r = orders(id--, 1, state).at(0);
    // The states 0, 1, 2, 3, 4 and 7 give k = 0, 1, 2, 0, 1, 1. State 7 therefore gets the second
    // name, the deposit 33333.33 and the count 3.
    const int k = state % 3;
    r.set("productname", names[k]);
    r.set("intention", deposits[k]);
    r.set("mounts", counts[k]);
    r.set("producttype", k == 0 ? "2" : k == 1 ? "0" : "1");
    all.append(r);
  }
  openWith(all, orders(50040, 3, 0), orders(50050, 3, 1), Value::array());
  const char* pages[] = {"mine_orders_all.png", "mine_orders_waiting.png", "mine_orders_paid.png",
                         "mine_orders_finished_empty.png"};
  for (long i = 0; i < 4; ++i) {
    screen_->segmentCtr()->setSelect(i);
    for (int type : {3, 0, 1, 4}) {
      // A type can have more than one request pending, so each is drained until none is left;
      // otherwise a loading overlay could end up in the picture.
      while (!pendingLists(type).empty()) {
        ASSERT_TRUE(replyList(type, ok(type == 3   ? all
                                       : type == 0 ? orders(50040, 3, 0)
                                       : type == 1 ? orders(50050, 3, 1)
                                                   : Value::array())));
      }
    }
    env_.fastForwardBy(1);  // toasts gone
    picture(pages[i]);
  }
  // Resolves the running test binary through /proc, which ties this to Linux, so that the pictures
  // land next to the binary whatever the working directory is.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
  // One cell outside the table is loaded with each record in turn, so anything that loadCellData
  // fails to reset would show up in the next picture.
  auto cell = RVOrderListCell::create(ui::TableViewCellStyle::defaultStyle, RVOrderListCell::kReuseIdentifier,
                                      screen_->allListCtr(), 3);
  for (size_t i = 0; i < all.size(); ++i) {
    cell->loadCellData(all.at(i));
    cell->layoutIfNeeded();
    EXPECT_TRUE(ui::test::writePicture(*cell, dir / ("order_row_state_" + all.at(i)["state"].text() + ".png")));
  }
}

}  // namespace
}  // namespace shopping::test
