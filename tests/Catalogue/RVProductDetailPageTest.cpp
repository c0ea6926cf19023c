/*
 * Tests the behaviour shared by the car, insurance and maintenance detail pages, and the points
 * where they differ. A page is made by a factory, laid out at 320 by 400 and given a record,
 * either directly through updateUIWithData or by way of a captured request and its reply. The
 * second path also stores the record and reports it to the delegate, which the pop-up, reload and
 * failure tests rely on. The group-buy and comment tests open the complete detail screen instead,
 * because they need navigation or tabs.
 */
#include "Catalogue/RVProductDetailPage.hpp"

#include "Catalogue/ProductCommentCtr.hpp"
#include "Catalogue/RVBuyInfoView.hpp"
#include "Catalogue/RVProductDetailInsuranceCtr.hpp"
#include "Catalogue/RVProductDetailMaintainCtr.hpp"
#include "Catalogue/RVProductDetailPriceCtr.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "Widgets/WQWebBrowser.hpp"
#include "tests/Catalogue/ProductDetailFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace catalogue::test {
namespace {

using base::Value;

const Value kPageTestInformation =
    Value::dictionary({{"productid", "20150"}, {"distributorid", "1017"}, {"scrollh", "401.000000"}});

/// What a page reports, and to whom.
class PageReports : public RVProductDetailPageDelegate {
 public:
  // Records and senders grow in step, so equal indexes belong to one report. The sender's address
  // is kept only to compare identity and is not dereferenced.
  void selectFeedback(const Value& record, RVProductDetailPage& sender) override {
    records.push_back(record);
    senders.push_back(&sender);
  }
  std::vector<Value> records;
  std::vector<RVProductDetailPage*> senders;
};

class RVProductDetailPageTest : public ProductDetailTest {
 protected:
  using Make = std::function<std::shared_ptr<RVProductDetailPage>()>;
  // The three factories share one signature, so a table of cases can name a page kind and build a
  // fresh page for every case.
  static std::shared_ptr<RVProductDetailPage> price() {
    return RVProductDetailPriceCtr::initWithInfor(kPageTestInformation);
  }
  static std::shared_ptr<RVProductDetailPage> insurance() {
    return RVProductDetailInsuranceCtr::initWithInfor(kPageTestInformation);
  }
  static std::shared_ptr<RVProductDetailPage> maintenance() {
    return RVProductDetailMaintainCtr::initWithInfor(kPageTestInformation);
  }
  // A page laid out as the detail's container lays it out, reporting to `reports_`.
  std::shared_ptr<RVProductDetailPage> laidOut(const Make& make) {
    // Gives the page its delegate, then its frame, then its contents. Tests read labels and apply
    // records only after these steps.
    auto page = make();
    page->setDelegate(reports_);
    page->view()->setFrame(ui::Rect(0, 0, 320, 400));
    page->UIInitWithFrame(ui::Rect(0, 0, 320, 400));
    return page;
  }
  // Pop-ups are added to the window and not to the page, so they are counted by type among the
  // window's direct subviews.
  size_t popUps() const {
    size_t count = 0;
    for (const auto& view : window_->subviews()) { count += std::dynamic_pointer_cast<RVBuyInfoView>(view) != nullptr; }
    return count;
  }

  std::shared_ptr<PageReports> reports_ = std::make_shared<PageReports>();
};

TEST_F(RVProductDetailPageTest, EachFamilyWritesTheDepositItsOwnWay) {
  struct Case {
    const char* name;
    Make make;
    const char* deposit;
    double fontSize;
    double width;
    std::vector<std::string> tabs;
  };
  // Besides font size and width, the colon differs: half-width on the car page, full-width on the
  // other two. It is easily lost when editing these strings.
  const Case cases[] = {
      {"car", price, "意向金:¥1000.50", 12, 120, {"指数", "配置参数", "评论"}},
      {"insurance", insurance, "意向金：¥1000.50", 13, 125, {"价格", "评论"}},
      {"maintenance", maintenance, "意向金：¥1000.50", 13, 125, {"价格", "评论"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = laidOut(c.make);
    // Before a record arrives the label holds the bare caption; the update adds the colon and the
    // amount.
    EXPECT_EQ(page->intentionLabel()->text(), "意向金");
    EXPECT_EQ(page->segmentCtr()->titleArr(), c.tabs);
    page->updateUIWithData(offer("s1"));
    EXPECT_EQ(page->intentionLabel()->text(), c.deposit);
    EXPECT_EQ(page->intentionLabel()->font().pointSize(), c.fontSize);
    EXPECT_EQ(page->intentionLabel()->frame().width(), c.width);
    EXPECT_EQ(page->buyPercentLabel()->text(), "已抢35%");
    EXPECT_EQ(page->buyNumLabel()->text(), "已团12笔");
    EXPECT_EQ(page->adInfo()->text(), "A6L团购进行中");
  }
}

TEST_F(RVProductDetailPageTest, OfferLinesJoinTitlesAndSayWhenThereIsNone) {
  struct Case {
    const char* name;
    Value list;
    std::string joined;
  };
  const Case cases[] = {
      {"three", titled({"A", "B", "C"}), "A、B、C"},
      {"one", titled({"A"}), "A"},
      {"empty", Value::array(), ""},
      {"missing", Value(), ""},
  };
  // One page serves all the cases, so the fallback texts must replace the titles left by the case
  // before.
  auto page = laidOut(price);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RVProductDetailPage::joinTitles(c.list), c.joined);
    Value record = offer("s1");
    record.set("discountLabel", c.list);
    record.set("promoteList", c.list);
    // A key that is absent and a list that is empty are separate inputs, so the keys are taken out
    // here. Both lead to the same fallback text.
    if (c.list.isMissing()) {
      record.remove("discountLabel");
      record.remove("promoteList");
    }
    record.set("teambuyTitle", "");
    page->updateUIWithData(record);
    EXPECT_EQ(page->huiInfoLabel()->text(), c.joined.empty() ? "暂无优惠信息" : c.joined);
    EXPECT_EQ(page->cuInfoLabel()->text(), c.joined.empty() ? "暂无促销信息" : c.joined);
    EXPECT_EQ(page->adInfo()->text(), "暂无团购活动");
  }
}

TEST_F(RVProductDetailPageTest, TheBarShowsTheSoldShare) {
  auto page = laidOut(price);
  // The share may be a number or a string, with or without a percent sign, and is divided by 100
  // for the bar: 35 and "35%" both give 0.35.
  for (auto [sold, bar] : {std::pair{Value(35), 0.35}, std::pair{Value("100"), 1.0}, std::pair{Value(0), 0.0},
                           std::pair{Value("35%"), 0.35}}) {
    Value record = offer("s1");
    record.set("hadsoldpercent", sold);
    page->updateUIWithData(record);
    EXPECT_DOUBLE_EQ(page->buyPercentProgress()->progress(), bar) << sold.description();
  }
  Value record = offer("s1");
  record.set("hadsoldpercent", 35);
  page->updateUIWithData(record);
  // The label repeats the value as sent. The number 35 therefore shows no percent sign, while the
  // bar is the same as for "35%".
  EXPECT_EQ(page->buyPercentLabel()->text(), "已抢35");
}

// The sold share keeps its column while it fits; a wider text ("已抢100%" in the 50-pt
// column of the other pages) pushes the bar and the count right instead of running into it.
TEST_F(RVProductDetailPageTest, TheSoldShareNeverRunsIntoItsBar) {
  for (const Make& make : {Make(price), Make(insurance), Make(maintenance)}) {
    auto page = laidOut(make);
    const double column = page->family().buyPercentWidth;
    for (const char* sold : {"35%", "100%", "100.0%"}) {
      SCOPED_TRACE(sold);
      Value record = offer("s1");
      record.set("hadsoldpercent", sold);
      page->updateUIWithData(record);
      auto label = page->buyPercentLabel();
      const double text = ui::TextLayout::singleLineSize(label->text(), label->font()).width;
      const double barLeft = page->buyPercentProgress()->frame().minX();
      // The label's frame could be wide enough while its text is not, so the measured text is what
      // must end before the bar begins.
      EXPECT_GE(barLeft, label->frame().minX() + text);
      // The column is the minimum width. In a column of 50, text measuring 40 keeps 50, while text
      // measuring 53.2 needs 54 + 3 = 57.
      EXPECT_EQ(label->frame().width(), std::max(column, std::ceil(text) + 3));
      EXPECT_DOUBLE_EQ(page->buyNumLabel()->frame().minX(), page->buyPercentProgress()->frame().maxX());
      // The count label still ends at the page's right edge, so a bar pushed to the right makes it
      // narrower and does not move it off the page.
      EXPECT_DOUBLE_EQ(page->buyNumLabel()->frame().maxX(), 320);
    }
  }
  auto page = laidOut(insurance);
  Value record = offer("s1");
  record.set("hadsoldpercent", "100%");
  page->updateUIWithData(record);
  picture(*page->view(), "catalogue-detail-page-sold-share.png");
}

TEST_F(RVProductDetailPageTest, ThePopUpNeedsBothListsOnTheCarPageAndEitherElsewhere) {
  struct Case {
    const char* name;
    Make make;
    bool promotions;
    bool discounts;
    bool shows;
  };
  const Case cases[] = {
      {"car, both", price, true, true, true},
      {"car, promotions only", price, true, false, false},
      {"car, discounts only", price, false, true, false},
      {"insurance, promotions only", insurance, true, false, true},
      {"maintenance, discounts only", maintenance, false, true, true},
      {"insurance, none", insurance, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = laidOut(c.make);
    // A click before any record has arrived must do nothing.
    page->clickBuyInfo();  // no record yet
    EXPECT_EQ(popUps(), 0u);
    page->loadData();
    Value record = offer("s1");
    record.set("promoteList", c.promotions ? titled({"到店礼"}) : Value::array());
    record.set("discountLabel", c.discounts ? titled({"立减"}) : Value::array());
    // The record comes in as a reply to loadData, because the click works from the record the page
    // has kept.
    ASSERT_TRUE(replyOffer(page->family().need, record));
    page->clickBuyInfo();
    EXPECT_EQ(popUps(), c.shows ? 1u : 0u);
    // An open pop-up would stay on the window and be counted in the next case, so it is closed
    // here.
    for (const auto& view : window_->subviews()) {
      if (auto popUp = std::dynamic_pointer_cast<RVBuyInfoView>(view)) { popUp->clickClose(); }
    }
  }
}

TEST_F(RVProductDetailPageTest, LoadsOnceThenReportsItsKeptRecordAgain) {
  auto page = laidOut(price);
  page->subReloadData();
  // Only a record already received stops a reload from asking the server, so a request still on
  // its way does not prevent another.
  page->subReloadData();  // before the reply: a second request
  EXPECT_EQ(detailRequests(0), 2u);
  EXPECT_EQ(field(sent("getProductDetail")[0], "distributorid"), "1017");
  // The number is the page kind's `need`: 0 for car, 1 for insurance and 2 for maintenance in
  // these tests.
  ASSERT_TRUE(replyOffer(0, offer("s1")));
  ASSERT_TRUE(replyOffer(0, offer("s2")));
  ASSERT_EQ(reports_->records.size(), 2u);  // both replies applied in turn
  // Replies are applied in order of arrival, so the later one is the record kept.
  EXPECT_EQ(page->dataDict()["saleproductid"], Value("s2"));
  page->subReloadData();
  // With a record in hand, a reload sends nothing and simply reports again, which makes the third
  // report.
  EXPECT_EQ(detailRequests(0), 2u);
  ASSERT_EQ(reports_->records.size(), 3u);
  EXPECT_EQ(reports_->senders.back(), page.get());
}

TEST_F(RVProductDetailPageTest, AFailedLoadReportsNoRecordOnEveryPage) {
  const std::pair<const char*, Make> cases[] = {{"car", price}, {"insurance", insurance}, {"maintenance", maintenance}};
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    // The cases share one recorder, so it is emptied before the next page adds to it.
    reports_->records.clear();
    auto page = laidOut(make);
    page->subReloadData();
    ASSERT_TRUE(failOffer(page->family().need));
    // A failure is still reported, exactly once and with a nil record, so the delegate learns that
    // the load has ended.
    ASSERT_EQ(reports_->records.size(), 1u);
    EXPECT_TRUE(reports_->records.front().isNil());
    EXPECT_EQ(page->intentionLabel()->text(), "意向金");
  }
}

TEST_F(RVProductDetailPageTest, TheGroupBuyRowOpensItsPageOnlyWithALink) {
  open();
  auto page = detail_->productPriceCtr();
  page->clickAdInfo();
  // Without a record there is no link to follow, so the stack keeps the depth it had.
  EXPECT_EQ(nav_->viewControllers().size(), 2u);
  Value record = offer("s1");
  ASSERT_TRUE(replyOffer(0, record));
  page->clickAdInfo();
  env_.runUntilIdle();
  auto browser = std::dynamic_pointer_cast<WQWebBrowser>(nav_->topViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->information()["weburl"], Value("http://team.test/30150"));
}

TEST_F(RVProductDetailPageTest, InsuranceAndMaintenanceHandTheirIndexToThePricePage) {
  auto insurancePage = std::static_pointer_cast<RVProductDetailInsuranceCtr>(laidOut(insurance));
  insurancePage->subReloadData();
  // Both lists inside are empty, but the dictionary has keys, so it counts as an index and is
  // handed over.
  Value index = Value::dictionary({{"basic", Value::array()}, {"price0", Value::array()}});
  Value record = offer("i1");
  record.set("insuranceIndex", index);
  ASSERT_TRUE(replyOffer(1, record));
  EXPECT_EQ(insurancePage->productInsurancePriceCtr()->insuranceData(), index);

  auto maintenancePage = std::static_pointer_cast<RVProductDetailMaintainCtr>(laidOut(maintenance));
  maintenancePage->subReloadData();
  Value rows = Value::array();
  rows.append(Value::dictionary({{"km", "5000"}, {"bytype", "更换机油"}, {"price", "300.00"}}));
  record = offer("m1");
  record.set("maintainIndex", rows);
  record.set("max", "45000");
  record.set("min", "5000");
  record.set("distance", 25000);
  ASSERT_TRUE(replyOffer(2, record));
  // The price page has to hold the rows in full, including the price field.
  EXPECT_EQ(maintenancePage->productMaintainPriceCtr()->dataArr(), rows);

  // An empty index is not handed over.
  auto emptyPage = std::static_pointer_cast<RVProductDetailInsuranceCtr>(laidOut(insurance));
  emptyPage->subReloadData();
  record = offer("i2");
  // A dictionary without keys is treated as no index, and the price page's data stays nil.
  record.set("insuranceIndex", Value::dictionary());
  ASSERT_TRUE(replyOffer(1, record));
  EXPECT_TRUE(emptyPage->productInsurancePriceCtr()->insuranceData().isNil());
}

TEST_F(RVProductDetailPageTest, TheCommentPageShowsItsEmptyStateAndAsksNothing) {
  open();
  // The loads are answered first, so that the request count taken below can rise only through the
  // comment tab.
  answerLoads();
  auto comments = detail_->productPriceCtr()->productCommentCtr();
  const size_t before = transport_->started().size();
  // Repeated taps also cover returning to a tab that is already selected.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ui().tapText("评论"));
    env_.runUntilIdle();
  }
  EXPECT_EQ(transport_->started().size(), before);
  // A driver rooted at the comment view finds the text only inside that page, not elsewhere on the
  // screen.
  EXPECT_TRUE(ui::test::UiDriver(comments->view()).findByText(ProductCommentCtr::kEmptyText));
}

}  // namespace
}  // namespace catalogue::test
