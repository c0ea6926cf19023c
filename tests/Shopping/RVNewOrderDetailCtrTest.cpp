/*
 * Opens the order detail screen for a list of order ids, answers its getorderdetail request and
 * checks what the header, the rows and the buttons make of the reply. Most tests go through
 * openLoaded, which derives the ids from the records it will send back, and then reach a row
 * through cell. The rows, the refund form and the screen's list share one record per order, so a
 * refund or a confirmation shows in the row without another load. The flag given on opening
 * decides whether the payment banner is part of the header.
 */
#include "Shopping/RVNewOrderDetailCtr.hpp"

#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Window.hpp"
#include "Shopping/RVMineOrderViewController.hpp"
#include "Shopping/RVNewOrderDetailCell.hpp"
#include "Shopping/RVRefundReqCtr.hpp"
#include "Shopping/RVRefundReqDetailCtr.hpp"
#include "Widgets/RVDealerDetailContact.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"
#include "tests/Shopping/OrderScreensFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shopping::test {
namespace {

using base::Value;

// The arguments are the order id, the dealer's number, the state, the deposit and the count, then
// optionally the product type. The three orders are in state 1 and belong to three different
// dealers.
Value threeDealers() {
  return Value::array({orderRecord("50101", "1", 1, "500", 2), orderRecord("50102", "2", 1, "100", 1, 1),
                       orderRecord("50103", "3", 1, "100", 3, 2)});
}

class RVNewOrderDetailCtrTest : public OrderScreensTest {
 protected:
  // Pushes the screen and leaves its request pending, for tests that look at it before the reply
  // or choose the reply themselves. detail_ then refers to the newest screen, even when an older
  // one is still below it.
  void open(std::vector<std::string> ids, unsigned long flag) {
    detail_ = RVNewOrderDetailCtr::initWithOrderArr(std::move(ids), flag);
    detail_->setHidesBottomBarWhenPushed(true);
    push(detail_);
  }
  void openLoaded(Value records = threeDealers(), unsigned long flag = 1) {
    std::vector<std::string> ids;
    for (const auto& r : records.items()) { ids.push_back(r["ordersid"].text()); }
    open(ids, flag);
    Value reply = records;
    // Guards at(0) against an empty list of records.
    if (reply.size() > 0) {
      // first refers to the record inside reply, so the two values set on it are part of what is
      // sent. The header reads the first order, hence no other record gets them.
      Value first = reply.at(0);
      first.set("nickname", "测试车主");
      first.set("phone", "13800000001");
    }
    ASSERT_TRUE(replyOk("getorderdetail", reply));
  }
  // The row of the section as shown, scrolled into view.
  std::shared_ptr<RVNewOrderDetailCell> cell(int section) {
    const ui::IndexPath path{section, 0};
    detail_->tableView()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::top, /*animated=*/false);
    detail_->tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<RVNewOrderDetailCell>(detail_->tableView()->cellForRowAtIndexPath(path));
  }
  // Null while no sheet is shown, which the tests use to check that none was opened.
  std::shared_ptr<ui::ActionSheet> sheet() const { return driver_->topSheet(); }

  std::shared_ptr<RVNewOrderDetailCtr> detail_;
};

// The header and the contact data are taken from the first of three orders, while each order, the
// first included, gets a section with its own dealer.
TEST_F(RVNewOrderDetailCtrTest, TheHeaderAndTheContactComeFromTheFirstOrderAndEachOrderHasItsSection) {
  openLoaded();
  ASSERT_EQ(sent("getorderdetail").size(), 1u);
  const std::string orders = field(sent("getorderdetail")[0], "orders");
  // The ids are looked for as substrings, so the exact format of the orders field is not fixed
  // here.
  for (const char* id : {"50101", "50102", "50103"}) { EXPECT_NE(orders.find(id), std::string::npos) << orders; }
  EXPECT_EQ(detail_->title(), "订单详情");
  EXPECT_EQ(detail_->userLabel()->text(), "测试车主");
  EXPECT_EQ(detail_->phoneLabel()->text(), "13800000001");
  EXPECT_EQ(detail_->distributorId(), "d1");
  EXPECT_EQ(detail_->distributorUserName(), "刘经理1");
  EXPECT_EQ(detail_->distributorUserNamehx(), "dealer1");
  ASSERT_EQ(detail_->tableView()->numberOfSections(), 3);
  for (int s = 0; s < 3; ++s) {
    auto row = cell(s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->distributorName()->text(), "北京" + std::to_string(s + 1) + "号4S店");
    // Comparing addresses shows that the row holds the record of the list itself and not an equal
    // copy; marking a refund in place relies on this.
    EXPECT_EQ(&row->dict().entries(), &detail_->dataArr().at(s).entries());
  }
  auto first = cell(0);
  EXPECT_EQ(first->distributorAddress()->text(), "地址：北京市海淀区中山路1号");
  EXPECT_EQ(first->distributorcheifName()->text(), "联系人：刘经理1");
  EXPECT_EQ(first->distributorPhone()->text(), "联系电话：010-23857681");
  EXPECT_EQ(first->orderIntention()->text(), "订单意向金：¥500");
  EXPECT_EQ(first->orderNum()->text(), "订单号：VX202612120050101");
  EXPECT_EQ(first->orderTime()->text(), "订单时间：2026-12-12 10:20:30");
  EXPECT_EQ(first->productCount()->text(), "x2");
  EXPECT_EQ(first->intention()->attributedText()->string(), "意向金：¥500");
  // The total is the deposit times the count: 500 × 2 = 1000.00.
  EXPECT_EQ(first->totalMoney()->attributedText()->string(), "合计:¥1000.00");
}

// No reply is given here, so the header's height and the banner depend on the flag alone.
TEST_F(RVNewOrderDetailCtrTest, TheBannerFlagSetsTheHeader) {
  struct Case {
    unsigned long flag;
    double height;
    bool banner;
  };
  for (const Case& c : {Case{1, 120, true}, Case{0, 85, false}}) {
    SCOPED_TRACE(c.flag);
    open({"50101"}, c.flag);
    EXPECT_EQ(detail_->tableView()->tableHeaderView()->frame().height(), c.height);
    EXPECT_EQ(ui().findByText("支付成功") != nullptr, c.banner);
    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

// Missing values must leave the label prefixes standing and count as zero in the total. Without a
// first order there is no dealer to contact, so the talk button sends nothing.
TEST_F(RVNewOrderDetailCtrTest, AbsentHeaderValuesShowEmptyAndAnEmptyReplyLeavesTheContactClosed) {
  open({"50101"}, 0);
  Value bare = Value::dictionary({{"ordersid", "50101"}, {"state", 1}});
  ASSERT_TRUE(replyOk("getorderdetail", Value::array({bare})));
  EXPECT_EQ(detail_->userLabel()->text(), "");
  EXPECT_EQ(cell(0)->distributorAddress()->text(), "地址：");
  EXPECT_EQ(cell(0)->totalMoney()->attributedText()->string(), "合计:¥0.00");

  open({"50199"}, 0);
  // Called directly because the overlay would catch a tap at this point.
  detail_->clickTalk();  // before the reply (under its overlay): nothing
  ASSERT_TRUE(replyOk("getorderdetail", Value::array()));
  EXPECT_FALSE(detail_->distributorId());
  ASSERT_TRUE(ui().tap(detail_->talkButton()));
  EXPECT_TRUE(sent("getVelotrix").empty());
}

// The failure text replaces the loading overlay, and neither a section nor a dealer id is left
// behind.
TEST_F(RVNewOrderDetailCtrTest, AFailedLoadSaysWhyAndLeavesTheTableEmpty) {
  open({"50101"}, 0);
  EXPECT_EQ(overlayText(detail_->view()), "请稍候");
  ASSERT_TRUE(replyFail("getorderdetail", "订单 50101 不存在"));
  EXPECT_EQ(overlayText(detail_->view()), "订单 50101 不存在");
  EXPECT_EQ(detail_->tableView()->numberOfSections(), 0);
  EXPECT_FALSE(detail_->distributorId());
}

TEST_F(RVNewOrderDetailCtrTest, TheRowButtonFollowsTheState) {
  struct Case {
    int state;
    const char* title;  // null: hidden
  };
  // States 1, 2 and 3 show the button, each with its own title. 0, 4 and 9 hide it; 9 stands for a
  // state that has no title.
  const Case cases[] = {{0, nullptr}, {1, "申请退款"}, {2, "待退款"}, {3, "已退款"}, {4, nullptr}, {9, nullptr}};
  Value records = Value::array();
  for (size_t i = 0; i < std::size(cases); ++i) {
    records.append(orderRecord(std::to_string(50110 + i), "1", cases[i].state, "500", 1));
  }
  openLoaded(records, 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].state);
    auto button = cell(static_cast<int>(i))->leftBt();
    EXPECT_EQ(!button->isHidden(), cases[i].title != nullptr);
    if (cases[i].title) { EXPECT_EQ(button->currentTitle(), cases[i].title); }
  }
}

// States 2 and 3 lead to the same screen through the same button; the order id it receives comes
// from the row that was clicked.
TEST_F(RVNewOrderDetailCtrTest, PendingAndRefundedOrdersOpenTheirRefundDetail) {
  openLoaded(Value::array({orderRecord("50120", "1", 2, "500", 1), orderRecord("50121", "1", 3, "500", 1)}), 0);
  for (int s : {0, 1}) {
    cell(s)->clickLeft();
    env_.runUntilIdle();
    auto refund = std::dynamic_pointer_cast<RVRefundReqDetailCtr>(top());
    ASSERT_TRUE(refund);
    EXPECT_EQ(refund->orderId(), s == 0 ? "50120" : "50121");
    EXPECT_TRUE(refund->hidesBottomBarWhenPushed());
    nav_->popViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

// Both product types end up with four subviews, but type 2 has a value that may wrap over two
// lines.
TEST_F(RVNewOrderDetailCtrTest, ParameterLinesAreLimitedByProductType) {
  openLoaded(Value::array({orderRecord("50130", "1", 1, "500", 1, 0), orderRecord("50131", "1", 1, "100", 1, 2)}), 0);
  EXPECT_EQ(cell(0)->contentV()->subviews().size(), 4u);
  auto maintenance = cell(1)->contentV()->subviews();
  ASSERT_EQ(maintenance.size(), 4u);  // name, wrapped value, third line
  auto wrapped = std::dynamic_pointer_cast<VerticallyAlignedLabel>(maintenance[2]);
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->numberOfLines(), 2);
  EXPECT_EQ(wrapped->frame().y(), 14);
  // The wrapped value starts at 14 and the next line at 42. The 28 between them leaves room for
  // two steps of 14.
  EXPECT_EQ(maintenance[3]->frame().y(), 42);
}

// The user type changes the title of the dealer button but not its effect: for both types it opens
// a chat with the dealer of the first order.
TEST_F(RVNewOrderDetailCtrTest, TheContactSheetAsksAboutTheFirstDealerAndNamesTheDealerButtonByUserType) {
  struct Case {
    const char* userType;
    const char* dealerButton;
  };
  for (const Case& c : {Case{"1", "联系商户"}, Case{"2", "发给客户"}}) {
    SCOPED_TRACE(c.userType);
    // Signing in comes before the screen is opened, so that the user type is in place when the
    // sheet is built.
    signIn(c.userType);
    openLoaded();
    ASSERT_TRUE(ui().tap(detail_->talkButton()));
    EXPECT_EQ(overlayText(detail_->view()), "请稍候");
    // back() picks the newest lookup, since the second pass may still see the one from the first.
    ASSERT_EQ(field(sent("getVelotrix").back(), "distributorid"), "d1");
    ASSERT_TRUE(replyOk("getVelotrix", Value::dictionary({{"usernamehx", "vrq_kefu"}, {"nickname", "小路"}})));
    ASSERT_TRUE(sheet());
    // The sheet appears only once the lookup has been answered, and the dealer button is third in
    // it.
    EXPECT_EQ(sheet()->buttonTitles(), (std::vector<std::string>{"发起群聊", "联系路骁会", c.dealerButton, "取消"}));
    EXPECT_EQ(sheet()->tag(), 0);
    ASSERT_TRUE(driver().pressAlertButton(c.dealerButton));
    env_.runUntilIdle();
    auto chat = std::dynamic_pointer_cast<appcore::test::ChatScreenRecorder>(top());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatter, "dealer1");
    EXPECT_EQ(chat->title(), "刘经理1");
    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

TEST_F(RVNewOrderDetailCtrTest, AFailedContactLookupSaysWhyOnThisScreen) {
  openLoaded();
  ASSERT_TRUE(ui().tap(detail_->talkButton()));
  ASSERT_TRUE(replyFail("getVelotrix", "未找到客服"));
  EXPECT_EQ(overlayText(detail_->view()), "未找到客服");
  EXPECT_FALSE(sheet());
  // Two seconds are enough for the message to go, and no other overlay may remain beneath it.
  env_.fastForwardBy(2);
  EXPECT_TRUE(ui::ProgressOverlay::allForView(*detail_->view()).empty());
}

// The number of screens popped depends on what lies below. From my orders, root, list and detail
// make 3 and back leaves 2. After a payment, root, two screens and detail make 4 and back again
// leaves 2, so two are popped. Alone, 2 become 1.
TEST_F(RVNewOrderDetailCtrTest, BackSkipsTheConfirmationUnlessMyOrdersLiesBelow) {
  struct Case {
    const char* name;
    bool mineOrdersBelow;
    int screensBelow;  // besides the root
    size_t expectedDepth;
  };
  const Case cases[] = {{"from my orders", true, 1, 2}, {"after a payment", false, 2, 2}, {"alone", false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.screensBelow; ++i) {
      if (c.mineOrdersBelow) {
        push(RVMineOrderViewController::create());
      } else {
        push(ui::ViewController::create());
      }
    }
    open({"50101"}, c.mineOrdersBelow ? 0 : 1);
    detail_->back();
    // Gives the pop animation time to finish before the depth is read.
    env_.fastForwardBy(1);
    EXPECT_EQ(nav_->viewControllers().size(), c.expectedDepth);
    nav_->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

// Goes through the real form, from the row button to the answered request. The single
// getorderdetail at the end proves that the row changed through the shared record.
TEST_F(RVNewOrderDetailCtrTest, ARefundFromTheDetailMarksItsRowWithoutAReload) {
  openLoaded(Value::array({orderRecord("50140", "1", 1, "500", 2)}), 0);
  ASSERT_TRUE(ui().tap(cell(0)->leftBt()));
  env_.fastForwardBy(1);  // the push
  auto form = std::dynamic_pointer_cast<RVRefundReqCtr>(top());
  ASSERT_TRUE(form);
  // The same address means that the form writes to the record the row shows.
  EXPECT_EQ(&form->dict().entries(), &detail_->dataArr().at(0).entries());
  ASSERT_TRUE(ui().tap(form->alipayField()));
  ASSERT_TRUE(ui().type("buyer@example.com"));
  // Scrolls towards the end of the form so that the submit button can be tapped.
  form->mainScrollView()->setContentOffset({0, form->mainScrollView()->contentSize().height - 504});
  ASSERT_TRUE(ui().tap(form->submitButton()));
  ASSERT_TRUE(replyOk("refund"));
  EXPECT_EQ(detail_->dataArr().at(0)["state"].text(), "2");
  EXPECT_EQ(cell(0)->leftBt()->currentTitle(), "待退款");
  EXPECT_EQ(sent("getorderdetail").size(), 1u);
}

// The refunded record is not among the listed ones, so there is no row to update. The record still
// gets state 2 and the listed order keeps state 1.
TEST_F(RVNewOrderDetailCtrTest, ARefundOfAnOrderNoLongerListedStillMarksTheSharedRecord) {
  openLoaded(Value::array({orderRecord("50141", "1", 1, "500", 2)}), 0);
  Value elsewhere = orderRecord("50142", "1", 1, "500", 2);
  // Called directly, as no row on the screen could pass this record.
  detail_->clickOrderRefundReqCallBack(elsewhere);
  env_.fastForwardBy(1);  // the push
  auto form = std::dynamic_pointer_cast<RVRefundReqCtr>(top());
  ASSERT_TRUE(form);
  ASSERT_TRUE(ui().tap(form->alipayField()));
  ASSERT_TRUE(ui().type("x"));
  form->mainScrollView()->setContentOffset({0, form->mainScrollView()->contentSize().height - 504});
  ASSERT_TRUE(ui().tap(form->submitButton()));
  ASSERT_TRUE(replyOk("refund"));
  EXPECT_EQ(elsewhere["state"].text(), "2");
  EXPECT_EQ(detail_->dataArr().at(0)["state"].integerValue(), 1);
}

// The pop-up needs promotions, discounts and a registered opener. Each of the first two clicks
// lacks one of these and must do nothing.
TEST_F(RVNewOrderDetailCtrTest, TheBuyInformationPopUpNeedsBothListsAndItsOpener) {
  Value record = orderRecord("50150", "1", 1, "500", 1);
  record.set("promoteList", Value::array({Value::dictionary({{"labelContent", "到店送保养"}})}));
  record.set("discountLabel", Value::array({Value::dictionary({{"labelContent", "团购价再减2000"}})}));
  Value partial = orderRecord("50151", "1", 1, "500", 1);
  // Gets the promotions but no discountLabel, which makes it the record with one list missing.
  partial.set("promoteList", record["promoteList"]);
  openLoaded(Value::array({record, partial}), 0);
  auto keyWindow = ui::Application::sharedApplication()->keyWindow();
  // No opener is registered yet, so buyInfo_ could not show a pop-up; the number of the window's
  // subviews is compared instead.
  const size_t before = keyWindow->subviews().size();

  cell(0)->clickBuyInfo();  // no pop-up opener: nothing
  EXPECT_EQ(keyWindow->subviews().size(), before);

  registerBuyInfo();
  cell(1)->clickBuyInfo();  // no discounts: nothing
  EXPECT_FALSE(buyInfo_);
  ASSERT_TRUE(ui().tap(cell(0)->buyInfoBlock()));
  ASSERT_TRUE(buyInfo_);
  // The pop-up is added to the key window, not to the view of the detail screen.
  EXPECT_EQ(buyInfo_->superview(), keyWindow);
  EXPECT_EQ(buyInfo_->promotions.at(0)["labelContent"].text(), "到店送保养");
  EXPECT_EQ(buyInfo_->discounts.at(0)["labelContent"].text(), "团购价再减2000");
}

// The first attempt leaves the password empty and sends nothing. The alert is then opened again,
// and the answered request sets state 4, which also hides the row button.
TEST_F(RVNewOrderDetailCtrTest, TheGroupBuyConfirmationMarksTheOrderCompleted) {
  openLoaded(Value::array({orderRecord("50160", "1", 1, "500", 1)}), 0);
  detail_->clickOrderSucCallBack(detail_->dataArr().at(0));
  env_.runUntilIdle();
  ASSERT_TRUE(driver().topAlert());
  ASSERT_TRUE(driver().pressAlertButton("确定"));  // no password
  env_.runUntilIdle();
  EXPECT_TRUE(sent("tradestate").empty());
  detail_->clickOrderSucCallBack(detail_->dataArr().at(0));
  env_.runUntilIdle();
  driver().topAlert()->textFieldAtIndex(0)->setText("secret");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  env_.runUntilIdle();
  ASSERT_EQ(sent("tradestate").size(), 1u);
  EXPECT_EQ(field(sent("tradestate")[0], "password"), "secret");
  ASSERT_TRUE(replyOk("tradestate"));
  EXPECT_EQ(overlayText(detail_->view()), "团购成功");
  EXPECT_EQ(detail_->dataArr().at(0)["state"].text(), "4");
  EXPECT_TRUE(cell(0)->leftBt()->isHidden());
}

TEST_F(RVNewOrderDetailCtrTest, Pictures) {
  openLoaded(threeDealers(), 1);
  picture("shopping-order-detail-paid.png");
  // Moves down by two row heights to bring the later dealers into the picture.
  detail_->tableView()->setContentOffset({0, 2 * RVNewOrderDetailCell::kHeight});
  picture("shopping-order-detail-three-dealers.png");
  nav_->popToRootViewControllerAnimated(false);
  env_.runUntilIdle();
  // A single order in state 2 with a long total, 33333.33 × 3 = 99999.99, shown under the header
  // without the banner.
  Value refunding = Value::array({orderRecord("50102", "2", 2, "33333.33", 3, 2)});
  openLoaded(refunding, 0);
  picture("shopping-order-detail.png");
}

}  // namespace
}  // namespace shopping::test
