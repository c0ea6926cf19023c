/*
 * Checks a dealer's shop screen, its contact sheet and the views around them. Opening the shop
 * asks for the dealer's detail at once and for the first news page after a delay; the tests answer
 * each request by name and read the labels, rows and overlay text that result. The contact path
 * needs the detail first, then looks up the platform contact, and only then shows a sheet whose
 * choices open a single chat or create a group. A simulated clock drives the delays, so replies
 * and time steps must come in the order the screen asks for them.
 */
#include "Catalogue/RVDealerDetailCtr.hpp"

#include "AppCore/SessionStore.hpp"
#include "Catalogue/DealerRecord.hpp"
#include "Catalogue/ProductDetailCtr.hpp"
#include "Catalogue/RVDealerDetailHeadVIewCtr.hpp"
#include "Catalogue/RVDealerDetailTableViewCell.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Widgets/RVDealerDetailContact.hpp"
#include "Widgets/WQWebBrowser.hpp"
#include "tests/Catalogue/DealerShopFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace catalogue::test {
namespace {

using base::Value;

// A missing userType leaves the field out of the record altogether, which is how a dealer with no
// type is made.
Value dealer(Value userType = 3) {
  Value record = Value::dictionary({{"distributorname", "星辉宝马4S店"},
                                    {"address", "上海市徐汇区漕溪北路88号"},
                                    {"phone", "021-64000000"},
                                    {"chief", "李经理"},
                                    {"usernamehx", "dealer_hx"},
                                    {"brandname", "宝马"},
                                    {"brandurl", "http://img.test/bmw.png"},
                                    {"shopimageurl", "http://img.test/shop.jpg"}});
  if (!userType.isMissing()) { record.set("usertype", userType); }
  return record;
}

// Rows are numbered from `from` up, so successive pages join without a gap or repeat: news(10, 10)
// gives 10 to 19.
Value news(int from, int count) {
  Value rows = Value::array();
  for (int i = from; i < from + count; ++i) {
    rows.append(Value::dictionary({{"activityname", "新车到店 " + std::to_string(i)},
                                   {"content", "到店试驾有礼"},
                                   {"createtime", "2026-12-01 10:00:00"},
                                   {"jumpurl", "http://news.test/" + std::to_string(i)}}));
  }
  return rows;
}

class RVDealerDetailCtrTest : public DealerShopTest {
 protected:
  // The id and the type are set before the push because the detail request goes out as soon as the
  // shop opens and carries both.
  void open(unsigned long reqType = 2) {
    shop_ = RVDealerDetailCtr::create();
    shop_->setDistributorid("d9");
    shop_->setReqType(reqType);
    shop_->setHidesBottomBarWhenPushed(true);  // as under the product list, which hides it
    push(shop_);
  }
  // The shop with its detail and first news page in.
  void openLoaded(Value record = dealer()) {
    // The news request does not exist until the delay has passed, so the clock must move before
    // its reply can be given.
    open();
    ASSERT_TRUE(replyOk("merchantInfo", record));
    env_.fastForwardBy(RVDealerDetailCtr::kFirstNewsDelaySeconds);
    ASSERT_TRUE(replyOk("merchantInfoActivity", news(0, 3)));
  }
  std::shared_ptr<ui::ActionSheet> sheet() const { return driver_->topSheet(); }
  // Looks the platform contact up and shows the sheet.
  void contact(Value platformContact = Value::dictionary({{"usernamehx", "vrq_kefu"}, {"nickname", "小路"}})) {
    // Works only on a shop whose detail is in: before that the tap sends no lookup, and there
    // would be nothing to answer.
    ASSERT_TRUE(ui().tap(shop_->talkButton()));
    ASSERT_TRUE(replyOk("getVelotrix", platformContact));
    ASSERT_TRUE(sheet());
  }
  // Gives null when the top screen is not a chat, so callers assert the pointer before they read
  // the chat's fields.
  std::shared_ptr<appcore::test::ChatScreenRecorder> openedChat() const {
    return std::dynamic_pointer_cast<appcore::test::ChatScreenRecorder>(top());
  }

  std::shared_ptr<RVDealerDetailCtr> shop_;
};

TEST_F(RVDealerDetailCtrTest, TheDetailLoadsAtOnceAndTheNewsASecondLater) {
  open(/*reqType=*/2);
  EXPECT_EQ(shop_->title(), "商铺详情");
  auto detail = sent("merchantInfo");
  ASSERT_EQ(detail.size(), 1u);
  // The shop's own id goes out as "id" here but as "distributorid" in the news request, and
  // reqType goes out as "producttype".
  EXPECT_EQ(field(detail[0], "id"), "d9");
  EXPECT_EQ(field(detail[0], "type"), "0");
  EXPECT_EQ(field(detail[0], "producttype"), "2");
  // Stopping 0.01 s short and then adding it pins the delay from both sides.
  env_.fastForwardBy(RVDealerDetailCtr::kFirstNewsDelaySeconds - 0.01);
  EXPECT_TRUE(sent("merchantInfoActivity").empty());
  env_.fastForwardBy(0.01);
  auto page = sent("merchantInfoActivity");
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(field(page[0], "distributorid"), "d9");
  EXPECT_EQ(field(page[0], "startid"), "0");
  EXPECT_EQ(field(page[0], "offset"), "10");

  ASSERT_TRUE(replyOk("merchantInfo", dealer()));
  auto head = shop_->ctr();
  EXPECT_EQ(head->companyName()->text(), "星辉宝马4S店");
  EXPECT_EQ(head->address()->text(), "上海市徐汇区漕溪北路88号");
  EXPECT_EQ(head->phoneNum()->text(), "021-64000000");
  EXPECT_EQ(head->manager()->text(), "李经理");
  EXPECT_EQ(shop_->brandLabel()->text(), "宝马");
  // The chat name is an optional: not yet known and known but empty are different states, and the
  // contact button treats them differently.
  EXPECT_EQ(shop_->contact()->distributorUserNamehx(), std::optional<std::string>("dealer_hx"));
  EXPECT_EQ(shop_->contact()->distributorUserName(), "李经理");
}

TEST_F(RVDealerDetailCtrTest, OnlyAVipDealerShowsTheMark) {
  struct Case {
    Value userType;
    bool shown;
  };
  // The type counts as 3 whether it arrives as a number or as text; another value or no value
  // hides the mark.
  const Case cases[] = {{3, true}, {"3", true}, {2, false}, {Value(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userType.description());
    auto head = RVDealerDetailHeadVIewCtr::create();
    head->setData(DealerRecord::from(dealer(c.userType)));
    EXPECT_EQ(head->vipFlag()->isHidden(), !c.shown);
    EXPECT_EQ(head->view()->backgroundColor(), ui::Color::white());
  }
}

TEST_F(RVDealerDetailCtrTest, NewsPagesGoByRowCountAndAnEmptyLaterPageSaysSo) {
  open();
  env_.fastForwardBy(RVDealerDetailCtr::kFirstNewsDelaySeconds);
  EXPECT_EQ(overlayText(shop_->view()), "请稍侯");
  ASSERT_TRUE(replyOk("merchantInfoActivity", news(0, 10)));
  // startid is the number of rows already held, not a page number times ten. After pages of 10, 10
  // and 3 the next request starts at 23, not at 30.
  shop_->loadMoreData();
  EXPECT_EQ(field(sent("merchantInfoActivity").back(), "startid"), "10");
  ASSERT_TRUE(replyOk("merchantInfoActivity", news(10, 10)));
  shop_->loadMoreData();
  ASSERT_TRUE(replyOk("merchantInfoActivity", news(20, 3)));
  EXPECT_EQ(shop_->dataArr().size(), 23u);
  EXPECT_EQ(shop_->tableView()->numberOfRowsInSection(0), 23);
  shop_->loadMoreData();
  EXPECT_EQ(field(sent("merchantInfoActivity").back(), "startid"), "23");
  // An empty string in place of a list counts as an empty page. The rows stay, and the user is
  // told there is no more.
  ASSERT_TRUE(replyOk("merchantInfoActivity", Value("")));
  EXPECT_EQ(overlayText(shop_->view()), "没有数据");
  EXPECT_EQ(shop_->dataArr().size(), 23u);
  EXPECT_EQ(shop_->pullToLoadMore()->state(), 0);
}

TEST_F(RVDealerDetailCtrTest, AnEmptyFirstPageLeavesTheListEmptyQuietly) {
  open();
  env_.fastForwardBy(RVDealerDetailCtr::kFirstNewsDelaySeconds);
  // On the first page an empty reply shows no message, unlike on a later page; the waiting overlay
  // just goes away.
  ASSERT_TRUE(replyOk("merchantInfoActivity", Value()));
  EXPECT_EQ(overlayText(shop_->view()), "");
  EXPECT_EQ(shop_->dataArr().size(), 0u);
}

TEST_F(RVDealerDetailCtrTest, ANewsRowOpensItsPageAndARowWithoutOneOnlyDeselects) {
  Value rows = news(0, 2);
  rows.at(1).remove("jumpurl");
  open();
  ASSERT_TRUE(replyOk("merchantInfo", dealer()));
  env_.fastForwardBy(RVDealerDetailCtr::kFirstNewsDelaySeconds);
  ASSERT_TRUE(replyOk("merchantInfoActivity", rows));
  auto& table = *shop_->tableView();
  // The row is selected first so that the deselection can be seen. This row is tried before the
  // one that opens, while the shop is still the top screen.
  table.selectRowAtIndexPath(ui::IndexPath{0, 1}, /*animated=*/false, ui::TableViewScrollPosition::none);
  shop_->didSelectRowAtIndexPath(table, ui::IndexPath{0, 1});
  env_.runUntilIdle();
  EXPECT_EQ(top(), shop_);
  EXPECT_FALSE(table.indexPathForSelectedRow());
  shop_->didSelectRowAtIndexPath(table, ui::IndexPath{0, 0});
  env_.runUntilIdle();
  auto browser = std::dynamic_pointer_cast<WQWebBrowser>(top());
  ASSERT_TRUE(browser);
  EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
}

TEST_F(RVDealerDetailCtrTest, AFailedDetailSaysWhyAndTheContactStaysOff) {
  open();
  ASSERT_TRUE(replyFail("merchantInfo", "商户不存在"));
  EXPECT_EQ(overlayText(shop_->view()), "商户不存在");
  // The news still loads after the detail has failed. Its reply also takes the overlay away, so
  // the empty text at the end shows that the tap put up nothing new.
  env_.fastForwardBy(RVDealerDetailCtr::kFirstNewsDelaySeconds);
  ASSERT_TRUE(replyOk("merchantInfoActivity", news(0, 1)));
  ASSERT_TRUE(ui().tap(shop_->talkButton()));
  EXPECT_TRUE(sent("getVelotrix").empty());
  EXPECT_EQ(overlayText(shop_->view()), "");
}

// --- Contact -----------------------------------------------------------------------

TEST_F(RVDealerDetailCtrTest, WithoutABoundPhoneTheContactOpensTheBindingScreen) {
  // The empty stored username is what counts as no bound phone. The tap then leads to the binding
  // screen, and no contact lookup is sent.
  base::UserDefaults::standard().setObject("", "username");
  openLoaded();
  ASSERT_TRUE(ui().tap(shop_->talkButton()));
  env_.runUntilIdle();
  EXPECT_EQ(top()->title(), "RVBindingPhoneCtr");
  EXPECT_TRUE(sent("getVelotrix").empty());
}

TEST_F(RVDealerDetailCtrTest, BeforeTheDetailArrivesTheContactDoesNothing) {
  open();
  env_.fastForwardBy(RVDealerDetailCtr::kFirstNewsDelaySeconds);
  // The news is answered but the detail is left pending, so the missing dealer data is the one
  // thing that stops the contact.
  ASSERT_TRUE(replyOk("merchantInfoActivity", news(0, 1)));
  ASSERT_TRUE(ui().tap(shop_->talkButton()));
  EXPECT_TRUE(sent("getVelotrix").empty());
  EXPECT_EQ(overlayText(shop_->view()), "");
}

TEST_F(RVDealerDetailCtrTest, TheSheetOffersThreeChoicesInBlack) {
  openLoaded();
  ASSERT_TRUE(ui().tap(shop_->talkButton()));
  // The waiting overlay covers only the lookup: it must be gone by the time the sheet is up.
  EXPECT_EQ(overlayText(shop_->view()), "请稍候");
  EXPECT_EQ(field(sent("getVelotrix").back(), "distributorid"), "d9");
  ASSERT_TRUE(replyOk("getVelotrix", Value::dictionary({{"usernamehx", "vrq_kefu"}, {"nickname", "小路"}})));
  EXPECT_EQ(overlayText(shop_->view()), "");
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->buttonTitles(), (std::vector<std::string>{"发起群聊", "联系路骁会", "联系商户", "取消"}));
  // The shop uses tag 0 and black titles; the product detail passes its own tag and colour, as a
  // later test shows.
  EXPECT_EQ(sheet()->tag(), 0);
  for (const auto& button : sheet()->buttonViews()) {
    EXPECT_EQ(button->titleColorForState(ui::ControlState::kNormal), ui::Color::black());
  }
  EXPECT_EQ(shop_->contact()->carhxUsername(), "vrq_kefu");
  EXPECT_EQ(shop_->contact()->carNickName(), "小路");
}

TEST_F(RVDealerDetailCtrTest, EachSingleChatOpensOnTheCurrentTabTitledWithItsPeer) {
  struct Case {
    const char* choice;
    const char* chatter;
    const char* title;
  };
  // The title is the peer's readable name and not the chat name: the looked-up nickname for the
  // platform, the detail's chief for the dealer.
  const Case cases[] = {{"联系路骁会", "vrq_kefu", "小路"}, {"联系商户", "dealer_hx", "李经理"}};
  openLoaded();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    contact();
    ASSERT_TRUE(driver().pressAlertButton(c.choice));
    env_.runUntilIdle();
    auto chat = openedChat();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatter, c.chatter);
    EXPECT_FALSE(chat->isGroup);
    EXPECT_EQ(chat->title(), c.title);
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
    // Popping the chat brings the shop back to the top, so the next round can tap its contact
    // button again.
    nav_->popViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

TEST_F(RVDealerDetailCtrTest, AGroupInvitesTheContactThenTheDealerAndOpensTitledWithItsSubject) {
  // Both invited names get an account on the hub before the group is made.
  hub_->addAccount("vrq_kefu", "pw");
  hub_->addAccount("dealer_hx", "pw");
  openLoaded();
  contact();
  ASSERT_TRUE(driver().pressAlertButton("发起群聊"));
  env_.runUntilIdle();
  ASSERT_EQ(hub_->groups().size(), 1u);
  const auto& group = hub_->groups().front();
  EXPECT_EQ(group.group.subject, "临时会话组");
  EXPECT_EQ(group.description, "临时会话组");
  EXPECT_EQ(group.welcomeMessage, "邀请您进入临时群聊");
  // The order matters to this check: the platform contact is invited first, then the dealer.
  EXPECT_EQ(group.members, (std::vector<std::string>{"xiaowang", "vrq_kefu", "dealer_hx"}));
  EXPECT_EQ(overlayText(shop_->view()), "创建成功");
  auto chat = openedChat();
  ASSERT_TRUE(chat);
  // For a group the chat is addressed by the group's id, where a single chat uses the peer's chat
  // name.
  EXPECT_EQ(chat->chatter, group.group.groupId);
  EXPECT_TRUE(chat->isGroup);
  EXPECT_EQ(chat->title(), "临时会话组");
}

TEST_F(RVDealerDetailCtrTest, AFailedGroupSaysSoAndOpensNothing) {
  // The failure is queued before the tap, so it meets the group creation that the sheet starts.
  hub_->failNext(sdk::ChatHub::Operation::CreateGroup, base::Error{1, "refused"});
  openLoaded();
  contact();
  ASSERT_TRUE(driver().pressAlertButton("发起群聊"));
  env_.runUntilIdle();
  EXPECT_EQ(overlayText(shop_->view()), "创建失败");
  EXPECT_EQ(top(), shop_);
}

TEST_F(RVDealerDetailCtrTest, ThePlatformContactCannotGroupWithHimselfButMayChat) {
  // 小路 is the one value this record shares with the lookup's reply, and so the user is taken for
  // the platform contact himself.
  SessionStore::current().setRecord("7", "", "token7", "1", "13800000000", "小路");
  openLoaded();
  contact();
  ASSERT_TRUE(driver().pressAlertButton("发起群聊"));
  env_.runUntilIdle();
  EXPECT_EQ(overlayText(shop_->view()), "不能自己和自己聊");
  EXPECT_TRUE(hub_->groups().empty());
  env_.fastForwardBy(1.5);
  // The refusal covers the group only. The same user may look the contact up again and open the
  // single chat.
  contact();
  ASSERT_TRUE(driver().pressAlertButton("联系路骁会"));
  env_.runUntilIdle();
  ASSERT_TRUE(openedChat());
}

TEST_F(RVDealerDetailCtrTest, AFailedLookupTakesTheOverlayAwayAndSaysWhyOnTheShop) {
  openLoaded();
  ASSERT_TRUE(ui().tap(shop_->talkButton()));
  ASSERT_TRUE(replyFail("getVelotrix", "未找到客服"));
  // The reason must appear on the shop itself and not on the screen at the bottom of the stack.
  // Two seconds later no overlay may be left on the shop.
  EXPECT_EQ(overlayText(shop_->view()), "未找到客服");
  EXPECT_EQ(overlayText(nav_->viewControllers().front()->view()), "");
  env_.fastForwardBy(2);
  EXPECT_TRUE(ui::ProgressOverlay::allForView(*shop_->view()).empty());
  EXPECT_FALSE(sheet());
}

TEST_F(RVDealerDetailCtrTest, AContactWithoutAChatNameLeavesOnlyTheDealerChat) {
  openLoaded();
  // Both the group and the platform chat need the contact's chat name, so without it both choices
  // drop out and the dealer chat stays.
  contact(Value::dictionary({{"nickname", "小路"}}));
  EXPECT_EQ(sheet()->buttonTitles(), (std::vector<std::string>{"联系商户", "取消"}));
  ASSERT_TRUE(driver().pressAlertButton("联系商户"));
  env_.runUntilIdle();
  ASSERT_TRUE(openedChat());
  EXPECT_EQ(openedChat()->chatter, "dealer_hx");
}

TEST_F(RVDealerDetailCtrTest, ADealerWithAnEmptyChatNameCannotBeChattedWith) {
  Value record = dealer();
  // An empty name still counts as known: the lookup runs and the sheet offers the dealer, but
  // choosing him opens nothing. A name that was never set stops the tap before the lookup.
  record.set("usernamehx", "");
  openLoaded(record);
  contact();
  ASSERT_TRUE(driver().pressAlertButton("联系商户"));
  env_.runUntilIdle();
  EXPECT_EQ(top(), shop_);
}

TEST_F(RVDealerDetailCtrTest, TheProductDetailsSettingsTagTheSheetAndColourItsTitles) {
  auto host = ui::ViewController::create();
  push(host);
  const ui::Color theme = ui::Color::fromRGB(0x25, 0xAC, 0xDF);
  // The action is built directly on a bare host, with a colour and a tag, so these settings are
  // checked without a product screen. setDealer must come before clickTalk, or the call sends
  // nothing.
  auto contactAction = RVDealerDetailContact::create(host, {theme, 201});
  contactAction->clickTalk("d9");  // no dealer chat name yet: nothing
  EXPECT_TRUE(sent("getVelotrix").empty());
  contactAction->setDealer("dealer_hx", "李经理");
  contactAction->clickTalk("d9");
  ASSERT_TRUE(replyOk("getVelotrix", Value::dictionary({{"usernamehx", "vrq_kefu"}, {"nickname", "小路"}})));
  ASSERT_TRUE(sheet());
  EXPECT_EQ(sheet()->tag(), 201);
  for (const auto& button : sheet()->buttonViews()) {
    EXPECT_EQ(button->titleColorForState(ui::ControlState::kNormal), theme);
  }
}

// --- Openers, brand strip and pictures -----------------------------------------------

TEST_F(RVDealerDetailCtrTest, TheProductDetailsShopButtonOpensTheShopForItsDealerAndNeed) {
  // The product type arrives as the text "1" and must reach the shop as the number 1, together
  // with the dealer's id.
  auto detail = ProductDetailCtr::create();
  detail->setInformation(Value::dictionary({{"distributorid", "d9"}, {"producttype", "1"}}));
  detail->setHidesBottomBarWhenPushed(true);
  push(detail);
  // The insurance page, selected from code, asks twice; its spinner covers the screen
  // until the answers come.
  ASSERT_TRUE(replyOk("getProductDetail", Value::dictionary({{"extra", 1}})));
  ASSERT_TRUE(replyOk("getProductDetail", Value::dictionary({{"extra", 1}})));
  EXPECT_EQ(detail->title(), "产品详情");
  picture("catalogue-product-detail-stand-in.png");
  ASSERT_TRUE(ui().tapText("店铺"));
  env_.runUntilIdle();
  auto shop = std::dynamic_pointer_cast<RVDealerDetailCtr>(top());
  ASSERT_TRUE(shop);
  EXPECT_EQ(shop->distributorid(), Value("d9"));
  EXPECT_EQ(shop->reqType(), 1u);
}

TEST_F(RVDealerDetailCtrTest, FiveBrandsMakeAStripOf400PointsAndANewCallReplacesTheOld) {
  auto cell = RVDealerDetailTableViewCell::loadFromInterfaceFile();
  Value brands = Value::array();
  for (int i = 0; i < 5; ++i) {
    brands.append(Value::dictionary({{"iurl", "http://img.test/b.png"}, {"brandname", "品牌" + std::to_string(i)}}));
  }
  // The second call must replace the first: five logos are expected below, not ten.
  cell->setData(brands);
  cell->setData(brands);
  auto strip = cell->bgScrollView();
  // Each brand takes 80 points, so five make 400. A logo sits 10 points into its slot: the fifth
  // is at 4 * 80 + 10 = 330.
  EXPECT_EQ(strip->contentSize(), (ui::Size{400, 50}));
  std::vector<double> logos;
  for (const auto& view : strip->subviews()) {
    if (std::dynamic_pointer_cast<ui::ImageView>(view)) { logos.push_back(view->frame().x()); }
  }
  EXPECT_EQ(logos, (std::vector<double>{10, 90, 170, 250, 330}));
}

TEST_F(RVDealerDetailCtrTest, PicturesOfTheShopAndItsContactSheet) {
  openLoaded();
  picture("catalogue-dealer-shop.png");
  // The shop's picture is taken before this call, because the sheet would cover it.
  contact();
  env_.fastForwardBy(0.5);
  picture("catalogue-dealer-contact-sheet.png");
}

}  // namespace
}  // namespace catalogue::test
