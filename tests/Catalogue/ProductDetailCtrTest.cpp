/*
 * Drives the product detail screen through scripted server replies and simulated taps, and checks
 * what it shows, sends and opens. A test pushes the screen with open(), answers pending
 * getProductDetail requests by need, then reads the buttons, the overlay text, the sent requests
 * or the top of the navigation stack. Need and page share one number: 0 is 车价, 1 is 车险, 2 is 保养.
 * An offer has to be answered before a step that depends on it, and env_ has to run or be
 * forwarded before delayed loads and pushed screens can be seen.
 */
#include "Catalogue/ProductDetailCtr.hpp"

#include "AppCore/SessionStore.hpp"
#include "Catalogue/RVProductDetailErrorInfoCtr.hpp"
#include "Catalogue/RVProductDetailInsuranceCtr.hpp"
#include "Catalogue/RVProductDetailMaintainCtr.hpp"
#include "Catalogue/RVProductDetailPriceCtr.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/RVDealerDetailContact.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "Widgets/WQWebBrowser.hpp"
#include "tests/Catalogue/ProductDetailFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>

namespace catalogue::test {
namespace {

using base::Value;

// Fill of both buttons while nothing can be bought, in the same whole RGB steps that fill()
// returns.
const std::tuple<int, int, int> kDetailTestGrey{149, 149, 149};

// Adds readers for the two buttons and a page switch to the shared fixture, so the tests compare
// states instead of widgets.
class ProductDetailCtrTest : public ProductDetailTest {
 protected:
  // True only when both buttons take touches, so a false result does not tell which of the two is
  // off.
  bool buyable() const {
    return detail_->addCartBt()->isUserInteractionEnabled() && detail_->buyBt()->isUserInteractionEnabled();
  }
  // The colour of a button's background image, in whole RGB steps.
  static std::tuple<int, int, int> fill(const std::shared_ptr<ui::Button>& button) {
    // Needs a background image for the normal state, since the returned image is dereferenced at
    // once.
    const ui::Color c = button->backgroundImageForState(ui::ControlState::kNormal)->pixelAt(2, 2);
    // Rounding matters: 149 / 255 * 255 can come out just below 149 in floating point, and a plain
    // cast would then give 148.
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
  }
  // Runs the loop after the switch, so reports and requests caused by the selection have happened
  // before the caller checks anything.
  void select(long page) {
    detail_->segmentCtr()->setSelect(page);
    env_.runUntilIdle();
  }
  // A button without a title reads as an empty string, which then fails the comparison instead of
  // throwing.
  std::string buyTitle() const { return detail_->buyBt()->titleForState(ui::ControlState::kNormal).value_or(""); }
};

TEST_F(ProductDetailCtrTest, ShowsTheProductAndOpensOnThePageOfItsNeed) {
  struct Case {
    Value type;
    long page;
  };
  // Types "0" to "2" open the page of that number. A nil type and numbers outside that range, here
  // "5" and "-1", fall back to page 0.
  const Case cases[] = {{"2", 2}, {"1", 1}, {"0", 0}, {Value(), 0}, {"5", 0}, {"-1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type.description());
    open(product(c.type));
    EXPECT_EQ(detail_->segmentCtr()->segment()->lastSelectedIndex(), c.page);
    EXPECT_EQ(detail_->reqType(), static_cast<unsigned long>(c.page));
    // The page of the need asks at once, page 0 after the container's first delay.
    EXPECT_GE(detailRequests(static_cast<int>(c.page)), 1u);
    env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
    // Page 0 loads whichever page was opened: a product of type "2" has a request for need 0 by
    // now as well.
    EXPECT_GE(detailRequests(0), 1u);
    // Takes the screen off again so that the next case is pushed from the root.
    nav_->popToRootViewControllerAnimated(false);
  }
  // detail_ still owns the screen of the last case although it was popped, so its labels can be
  // read.
  EXPECT_EQ(detail_->productName()->text(), "奥迪 A6L 2024款");
  EXPECT_EQ(detail_->price()->text(), "厂商指导价：460000.00");
  Value noPrice = product();
  // With an empty price the label falls back to carprice, so 437000.00 appears in place of
  // 460000.00.
  noPrice.set("price", "");
  open(noPrice);
  EXPECT_EQ(detail_->price()->text(), "厂商指导价：437000.00");
  EXPECT_EQ(detail_->mainScroll()->tag(), ProductDetailCtr::kMainScrollTag);
  // Which request comes first does not matter here, because product() gives each case the same
  // dealer and product ids.
  EXPECT_EQ(field(sent("getProductDetail").front(), "distributorid"), "1017");
  EXPECT_EQ(field(sent("getProductDetail").front(), "productid"), "20150");
}

// Replies may arrive in any order. One for a hidden page has to leave the buttons, the sale
// product and the contact alone until that page is selected.
TEST_F(ProductDetailCtrTest, OnlyThePageOnShowSetsTheScreen) {
  open(product("2"));
  env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
  Value maintenance = offer("m1");
  ASSERT_TRUE(replyOffer(2, maintenance));
  // The car-price page answers last; it is not on show, so the maintenance offer stays.
  ASSERT_TRUE(replyOffer(0, offer("c1", 0)));
  EXPECT_EQ(detail_->reqType(), 2u);
  EXPECT_EQ(detail_->sellProductId(), Value("m1"));
  EXPECT_TRUE(buyable());

  // "车价" becomes current: its kept record is reported again and applies.
  // (Tabs are switched from code: the loading spinner on the window takes taps.)
  select(0);
  EXPECT_EQ(detail_->reqType(), 0u);
  // c1 was answered with extra 0, so applying the kept record turns the buttons off.
  EXPECT_FALSE(buyable());
  EXPECT_EQ(buyTitle(), "已抢光");
  EXPECT_EQ(detail_->sellProductId(), Value("m1"));  // kept while nothing can be bought
  EXPECT_EQ(detailRequests(0), 1u);                  // reported again, not asked again

  // The insurance page fails while the user has moved on: nothing changes.
  select(2);
  // Passing over page 1 makes it ask, and going back to page 2 leaves that request pending, so the
  // failure below arrives for a hidden page.
  select(1);
  select(2);
  ASSERT_TRUE(failOffer(1));
  EXPECT_TRUE(buyable());
  EXPECT_EQ(detail_->reqType(), 2u);
  EXPECT_EQ(detail_->contact()->distributorUserNamehx(), std::optional<std::string>("dealer1017"));
  // On show, the same failure reports no record: sold out, no contact, need unchanged.
  select(1);
  // Page 1 kept no record from its failure, so selecting it asks again. failOffer() needs that new
  // pending request to succeed.
  ASSERT_TRUE(failOffer(1));
  EXPECT_FALSE(buyable());
  EXPECT_EQ(buyTitle(), "已抢光");
  EXPECT_TRUE(detail_->selectDict().isNil());
  EXPECT_EQ(detail_->contact()->distributorUserNamehx(), std::nullopt);
  // Page 1 is selected while reqType is still 2, so reqType cannot be read as the number of the
  // current tab.
  EXPECT_EQ(detail_->reqType(), 2u);
}

TEST_F(ProductDetailCtrTest, ATabWithoutAnOfferSellsNothingUntilItsOfferShows) {
  // A maintenance package: its own page sells, the car-price page has no offer for it.
  open(product("2"));
  // Starts the delayed load of page 0. Before that, replyDetail(0, ...) would find no pending
  // request.
  env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
  ASSERT_TRUE(replyOffer(2, offer("m1")));
  ASSERT_TRUE(replyDetail(0, Value::dictionary({{"status", 0}, {"msg", "该商户暂无此车型报价"}})));
  // The refusal for page 0 came while page 2 was on show, so the maintenance offer can still be
  // bought.
  ASSERT_TRUE(buyable());

  // "车价" becomes current and asks again: nothing to buy while it loads...
  select(0);
  // Loading and sold out both disable the buttons and differ in the title: 马上抢 while the answer is
  // awaited, 已抢光 once there is nothing to sell.
  EXPECT_FALSE(buyable());
  EXPECT_EQ(buyTitle(), "马上抢");
  // ...nor once it has said it has no offer.
  while (replyDetail(0, Value::dictionary({{"status", 0}, {"msg", "该商户暂无此车型报价"}}))) {}
  // The loop above ends when no request for need 0 is pending, so these checks see the state after
  // the last answer.
  EXPECT_FALSE(buyable());
  EXPECT_EQ(buyTitle(), "已抢光");
  // Waits out the toast with half a second to spare, so that the taps below are not stopped merely
  // by an overlay.
  env_.fastForwardBy(AlertUtils::kToastSeconds + 0.5);
  (void)ui().tap(detail_->addCartBt());  // refused or not, it must send nothing
  (void)ui().tap(detail_->buyBt());
  env_.runUntilIdle();
  // Covers both ways to buy: no cart request was sent, and no confirmation screen was pushed.
  EXPECT_TRUE(sent("addtoshopcar").empty());
  EXPECT_FALSE(recorderOnTop());

  // Back on "保养" its kept offer sells again, and a tab still loading sells nothing.
  select(2);
  EXPECT_TRUE(buyable());
  EXPECT_EQ(detail_->sellProductId(), Value("m1"));
  select(1);
  // Page 1 has been selected but not answered, and the offer of page 2 must not stay buyable under
  // the wrong tab.
  EXPECT_FALSE(buyable());
  ASSERT_TRUE(replyOffer(1, offer("i1")));
  // A reply for the page on show applies at once, without another selection.
  EXPECT_TRUE(buyable());
  EXPECT_EQ(detail_->sellProductId(), Value("i1"));
}

// Feeds records straight into the screen and checks that touch state, title, width and colour
// change together.
TEST_F(ProductDetailCtrTest, BuyButtonsFollowTheStockSaleProductAndDeposit) {
  struct Case {
    const char* name;
    Value record;
    bool on;
    const char* title;
  };
  Value noSale = offer("s1", 3);
  noSale.remove("saleproductid");
  Value noDeposit = offer("s1", 3);
  noDeposit.set("intention", "");
  // Buying needs three things at once: an extra other than 0, a saleproductid and a filled
  // intention. The number 0 and the string "0" both count as sold out, while -1 still sells, so
  // the rule is "not zero" rather than "positive". Without a report the buttons are off but keep
  // the selling title.
  const Case cases[] = {
      {"no report", Value(), false, "马上抢"},
      {"extra 0", offer("s1", 0), false, "已抢光"},
      {"extra \"0\"", offer("s1", "0"), false, "已抢光"},
      {"no sale product", noSale, false, "已抢光"},
      {"no deposit", noDeposit, false, "已抢光"},
      {"extra 3", offer("s1", 3), true, "马上抢"},
      {"extra -1", offer("s1", -1), true, "马上抢"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen for each case keeps the record of the previous one from leaking into the
    // result.
    open(product("0"));
    // Stands in for the price page reporting its record, with no request answered. The product has
    // type "0" so that this page is the one on show, since reports from hidden pages are ignored.
    if (!c.record.isNil()) { detail_->selectFeedback(c.record, *detail_->productPriceCtr()); }
    EXPECT_EQ(buyable(), c.on);
    EXPECT_EQ(buyTitle(), c.title);
    // The cart button is one point wider when it is on, 95 against 94.
    EXPECT_EQ(detail_->addCartBt()->frame().width(), c.on ? 95 : 94);
    EXPECT_EQ(fill(detail_->buyBt()), c.on ? std::tuple(254, 148, 0) : kDetailTestGrey);
    // In decimal the blue is 37, 172, 223, which is the form a failed comparison prints.
    EXPECT_EQ(fill(detail_->addCartBt()), c.on ? std::tuple(0x25, 0xAC, 0xDF) : kDetailTestGrey);
    nav_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(ProductDetailCtrTest, ContactDoesNothingBeforeARecordThenAsksForTheDealersContact) {
  open(product("0"));
  // Called directly instead of tapped, so it is the handler that has to do nothing, whatever state
  // the button is in.
  detail_->clickTalk();
  EXPECT_TRUE(sent("getVelotrix").empty());
  ASSERT_TRUE(replyOffer(0, offer("c1")));
  ASSERT_TRUE(ui().tap(detail_->talkButton()));
  ASSERT_TRUE(replyOk("getVelotrix", Value::dictionary({{"usernamehx", "vrq_kefu"}, {"nickname", "小路"}})));
  // Checked after the getVelotrix reply, because the tap first asks for the dealer's contact.
  ASSERT_TRUE(driver().topSheet());
  EXPECT_EQ(driver().topSheet()->tag(), ProductDetailCtr::kContactSheetTag);
  EXPECT_EQ(field(sent("getVelotrix").front(), "distributorid"), "1017");
}

// The confirmation takes a list of dealer groups, each with its own productList, so a single
// product has to arrive wrapped in both levels.
TEST_F(ProductDetailCtrTest, BuyNowHandsOneGroupWithOneLineToTheConfirmation) {
  open(product("2"));
  ASSERT_TRUE(replyOffer(2, offer("m1")));
  ASSERT_TRUE(ui().tap(detail_->buyBt()));
  env_.runUntilIdle();
  auto confirm = recorderOnTop();
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->title(), "RVConfirmOrder");
  // The fixture's confirmOrder opener stored the groups in the recorder, so this is exactly what
  // the screen handed over.
  const Value groups = confirm->shopGroups;
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups.at(0)["disshopname"], Value("深圳宝安奥迪4S店"));
  EXPECT_EQ(groups.at(0)["distributorid"], Value("1017"));
  const Value lines = groups.at(0)["productList"];
  ASSERT_EQ(lines.size(), 1u);
  // The line joins two sources: saleproductid, intention and params come from the offer that was
  // answered, while productname, productid and carurl come from the product given to open().
  const Value line = lines.at(0);
  EXPECT_EQ(line["amount"], Value("1"));
  EXPECT_EQ(line["producttype"], Value("2"));
  EXPECT_EQ(line["saleproductid"], Value("m1"));
  EXPECT_EQ(line["intention"], Value("1000.50"));
  EXPECT_EQ(line["productname"], Value("奥迪 A6L 2024款"));
  EXPECT_EQ(line["productid"], Value("20150"));
  EXPECT_EQ(line["carurl"], Value("http://img.test/a6l.jpg"));
  // The offer nests this list as deparam.params, and the line carries the inner list directly
  // under params.
  EXPECT_EQ(line["params"].at(0)["deparamname"], Value("排量"));
}

TEST_F(ProductDetailCtrTest, BuyNowLeavesMissingKeysOutAndStopsWithoutABoundPhone) {
  Value bare = product("0");
  bare.remove("carurl");
  bare.remove("disshopname");
  open(bare);
  Value record = offer("c1");
  record.remove("deparam");
  ASSERT_TRUE(replyOffer(0, record));
  // Asks for the group without buying, to check that an absent source key stays absent in the
  // result and does not turn into an empty value.
  const Value group = detail_->buyGroup();
  EXPECT_TRUE(group["disshopname"].isMissing());
  EXPECT_TRUE(group["productList"].at(0)["carurl"].isMissing());
  EXPECT_TRUE(group["productList"].at(0)["params"].isMissing());

  // The session changes after the screen was opened, so the phone has to be looked up when the
  // button is tapped.
  SessionStore::current().setRecord("7", "", "token7", "1", "", "小王");  // no phone bound
  ASSERT_TRUE(ui().tap(detail_->buyBt()));
  env_.runUntilIdle();
  EXPECT_EQ(nav_->topViewController()->title(), "RVBindingPhoneCtr");
  // Looks through the whole stack, since a confirmation lying below the phone binding screen would
  // be wrong too.
  for (const auto& screen : nav_->viewControllers()) { EXPECT_NE(screen->title(), "RVConfirmOrder"); }
}

TEST_F(ProductDetailCtrTest, AddToCartSendsTheSaleProductAndDepositAndSaysHowItWent) {
  open(product("1"));
  // Lets the delayed load of page 0 start, so that its request can be answered below and no
  // spinner is left to take the tap.
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(replyOffer(1, offer("i1")));
  ASSERT_TRUE(replyOffer(1, offer("i1")));  // selecting the page from code asks twice
  ASSERT_TRUE(replyOffer(0, offer("c1")));
  ASSERT_TRUE(ui().tap(detail_->addCartBt()));
  EXPECT_EQ(overlayText(detail_->view()), "正在加入购物车");
  auto sentCart = sent("addtoshopcar");
  ASSERT_EQ(sentCart.size(), 1u);
  EXPECT_EQ(field(sentCart[0], "saleproductid"), "i1");
  // The request calls it deposit, but the value is the offer's intention field.
  EXPECT_EQ(field(sentCart[0], "deposit"), "1000.50");
  ASSERT_TRUE(replyOk("addtoshopcar", Value("")));
  EXPECT_EQ(overlayText(detail_->view()), "加入成功");
  // The success toast has to be gone before the button can be tapped again.
  env_.fastForwardBy(AlertUtils::kToastSeconds);
  ASSERT_TRUE(ui().tap(detail_->addCartBt()));
  ASSERT_TRUE(replyFail("addtoshopcar", "该产品已抢光"));
  EXPECT_EQ(overlayText(detail_->view()), "该产品已抢光");
  // A refused cart request shows the server's message but does not touch the offer, so the buttons
  // stay on.
  EXPECT_TRUE(buyable());
}

TEST_F(ProductDetailCtrTest, TheCartOpensFromTheProduct) {
  open();
  // Answers the pending loads first, because a loading spinner would take the tap.
  answerLoads();
  ASSERT_TRUE(ui().tap(detail_->cartButton()));
  env_.runUntilIdle();
  auto cart = recorderOnTop();
  ASSERT_TRUE(cart);
  EXPECT_EQ(cart->title(), "RVCartCtr");
  // Only the fixture's cartFromProduct opener sets this flag, so it proves that the cart was
  // opened through that opener.
  EXPECT_EQ(cart->fromProduct, std::optional<bool>(true));
}

TEST_F(ProductDetailCtrTest, TheMenuIsMadeOnceAndTogglesWithTheMoreButton) {
  open();
  answerLoads();
  ASSERT_TRUE(ui().tap(detail_->moreButton()));
  auto menu = detail_->itemTableView();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->superview(), detail_->mainScroll());
  EXPECT_EQ(menu->frame(), ui::Rect(186, 40, 128, 118));
  EXPECT_EQ(menu->numberOfRowsInSection(0), 3);
  ASSERT_TRUE(ui().tap(detail_->moreButton()));
  // The second tap takes the menu out of the view tree but does not destroy it.
  EXPECT_FALSE(menu->superview());
  ASSERT_TRUE(ui().tap(detail_->moreButton()));
  // The same object comes back on the third tap, so whatever the menu holds survives being closed.
  EXPECT_EQ(detail_->itemTableView(), menu);
  EXPECT_TRUE(menu->superview());
}

TEST_F(ProductDetailCtrTest, MessagesLeaveForTheConversationList) {
  auto messages = SceneRecorderCtr::create("RVMessageCtr");
  // Puts the message screen on the second tab. nav_ has to stay first, since the test expects
  // index 1 to be selected.
  tab_->setViewControllers({nav_, ui::NavigationController::create(messages)});
  open();
  answerLoads();
  ASSERT_TRUE(ui().tap(detail_->moreButton()));
  ASSERT_TRUE(ui().tapText("消息"));
  env_.runUntilIdle();
  // The home tab is back at its root, so returning to it later does not show the product again.
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  EXPECT_EQ(tab_->selectedIndex(), 1u);
  // Comparing the whole list also proves that the page was selected exactly once.
  EXPECT_EQ(messages->selectedPages, std::vector<long>{0});
}

// Three passes through the error sheet: a fixed reason that succeeds, one that fails, and 其他,
// which sends nothing and opens a form.
TEST_F(ProductDetailCtrTest, FixedReasonsAreSentAtOnceAndOtherOpensTheReport) {
  open();
  answerLoads();
  ASSERT_TRUE(ui().tap(detail_->moreButton()));
  ASSERT_TRUE(ui().tapText("报错"));
  ASSERT_TRUE(detail_->errorSheet());
  EXPECT_EQ(detail_->errorSheet()->tag(), ProductDetailCtr::kErrorSheetTag);
  ASSERT_TRUE(driver().pressAlertButton("商户重复"));
  EXPECT_EQ(overlayText(detail_->view()), "上传中");
  ASSERT_EQ(sent("pushAppErrorMsg").size(), 1u);
  // The title of the pressed button is itself the content of the report.
  EXPECT_EQ(field(sent("pushAppErrorMsg")[0], "errorContent"), "商户重复");
  EXPECT_EQ(field(sent("pushAppErrorMsg")[0], "distributorid"), "1017");
  ASSERT_TRUE(replyOk("pushAppErrorMsg", Value("")));
  EXPECT_EQ(overlayText(detail_->view()), "上传错误信息成功");
  env_.fastForwardBy(AlertUtils::kToastSeconds);

  // The menu is still open after a report, so its row can be tapped again without the more button.
  ASSERT_TRUE(ui().tapText("报错"));
  ASSERT_TRUE(driver().pressAlertButton("地图位置错误"));
  ASSERT_TRUE(replyFail("pushAppErrorMsg", "服务器忙"));
  EXPECT_EQ(overlayText(detail_->view()), "");  // a failed report is silent

  ASSERT_TRUE(ui().tapText("报错"));
  ASSERT_TRUE(driver().pressAlertButton("其他"));
  env_.runUntilIdle();
  // Still the two requests of the fixed reasons: 其他 added none.
  EXPECT_EQ(sent("pushAppErrorMsg").size(), 2u);
  auto report = std::dynamic_pointer_cast<RVProductDetailErrorInfoCtr>(nav_->topViewController());
  ASSERT_TRUE(report);
  // The dealer's id has to travel with the form, which is pushed without a request being sent.
  EXPECT_EQ(report->distributorId(), Value("1017"));
}

TEST_F(ProductDetailCtrTest, TheHeaderScrollsAwayFirstAndTheMainScrollStaysWithinItsRange) {
  open();
  auto outer = detail_->mainScroll();
  auto page = detail_->productPriceCtr();
  struct Clamp {
    double set;
    double kept;
  };
  // Offsets are held between 0 and 401, so 500 becomes 401 and -20 becomes 0. The last case leaves
  // the outer scroll at 0, which is where the drags below start.
  for (const Clamp c : {Clamp{500, 401}, Clamp{-20, 0}, Clamp{200, 200}, Clamp{401, 401}, Clamp{0, 0}}) {
    outer->setContentOffset(ui::Point{0, c.set});
    EXPECT_EQ(outer->contentOffset().y, c.kept) << c.set;
  }
  // Dragging the page moves the screen until its header is gone, then the page itself.
  page->mainScroll()->setContentOffset(ui::Point{0, 150});
  // The outer scroll takes the page's 150 points, and the page is put back to 0, so the content
  // does not move twice.
  EXPECT_EQ(outer->contentOffset().y, 150);
  EXPECT_EQ(page->mainScroll()->contentOffset().y, 0);
  page->mainScroll()->setContentOffset(ui::Point{0, 300});
  // 150 + 300 would be 450, which the range cuts to 401: the header is now gone.
  EXPECT_EQ(outer->contentOffset().y, 401);
  page->mainScroll()->setContentOffset(ui::Point{0, 1});
  EXPECT_EQ(outer->contentOffset().y, 401);
  // With the outer scroll at its end the page keeps its own offset.
  EXPECT_EQ(page->mainScroll()->contentOffset().y, 1);
  // Pulled past its top, the page brings the header back.
  page->mainScroll()->setContentOffset(ui::Point{0, -60});
  // The pull of 60 is taken from the outer offset, 401 - 60 = 341, and the page returns to 0.
  EXPECT_EQ(outer->contentOffset().y, 341);
  EXPECT_EQ(page->mainScroll()->contentOffset().y, 0);
}

TEST_F(ProductDetailCtrTest, TheExplanationOpensTheServersPage) {
  open();
  answerLoads();
  ASSERT_TRUE(ui().tap(detail_->buyInfoButton()));
  env_.runUntilIdle();
  auto browser = std::dynamic_pointer_cast<WQWebBrowser>(nav_->topViewController());
  ASSERT_TRUE(browser);
  // Matches the path alone, so the test does not depend on the server's base address.
  EXPECT_NE(browser->information()["weburl"].text().find("/commons/product/BuyExplanation.quenx"), std::string::npos);
}

}  // namespace
}  // namespace catalogue::test
