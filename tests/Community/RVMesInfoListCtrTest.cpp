/*
 * Drives the paged news list with a simulated clock and hand-written replies. The fixture's
 * constructor pushes a one-page segment container and waits out its first reload, so a test body
 * starts with the first request still unanswered; tests that need rows answer it through loaded().
 * After that they trigger a pull, a keystroke, a row tap or the filter, and read the form fields
 * of the newest request. Of those fields startid matters most: the number of rows held continues
 * the list, while "0" starts it over and lets the reply replace the rows.
 */
#include "Community/RVMesInfoListCtr.hpp"

#include "AppCore/HttpManager.hpp"
#include "AppCore/Openers.hpp"
#include "Community/RVMesInfoCell.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "Widgets/WQWebBrowser.hpp"
#include "tests/Community/PeopleFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace community::test {
namespace {

using base::Value;

constexpr const char* kNewsBehavior = "getInfoList";

// Builds `count` records numbered from `from`, so pages made with adjoining ranges do not share
// ids: newsRows(10, 4) gives 7010 to 7013. The istop mark is 1 just for record 0, which means a
// page that starts later has no top row.
Value newsRows(int from, int count) {
  Value rows = Value::array();
  for (int i = from; i < from + count; ++i) {
    rows.append(Value::dictionary({{"activityid", std::to_string(7000 + i)},
                                   {"activityname", "上汽大众年终团购节，全系车型限时优惠 " + std::to_string(i)},
                                   {"content", "12月20日至31日到店购买朗逸、帕萨特、途观L，享团购价并赠送首年保养。"},
                                   {"createtime", "2026-12-10 09:30:00"},
                                   {"activityimg", "http://img.test/" + std::to_string(i) + ".jpg"},
                                   {"istop", i == 0 ? 1 : 0}}));
  }
  return rows;
}

/// The message tab's container as it holds the page: a segment container of one page.
class NewsHost : public BaseController {
 public:
  // page_ has to be set before the view loads, because viewDidLoad hands it to the segment
  // container. That is why the host is made here and not through a bare constructor.
  static std::shared_ptr<NewsHost> create(std::shared_ptr<RVMesInfoListCtr> page) {
    auto host = std::shared_ptr<NewsHost>(new NewsHost());
    host->page_ = std::move(page);
    return host;
  }
  void viewDidLoad() override {
    BaseController::viewDidLoad();
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    // The container gets the full screen width and 113 points less than its height (49 + 44 + 20).
    segment_ =
        WQSegmentCtr::create(ui::Rect(0, 0, screen.width(), screen.height() - 49 - 44 - 20), {"活动资讯"}, {page_}, 2);
    view()->addSubview(segment_->view());
  }
  std::shared_ptr<RVMesInfoListCtr> page_;
  std::shared_ptr<WQSegmentCtr> segment_;
};

/// A chooser stand-in: keeps what it was opened with and its block.
class ChooserStandIn : public ui::ViewController {
 public:
  static std::shared_ptr<ChooserStandIn> create() { return std::shared_ptr<ChooserStandIn>(new ChooserStandIn()); }
  unsigned long need = 0;
  Value brandId;
  Openers::BrandPicked picked;
};

// The member initializers run before the constructor body and in declaration order, so page_ must
// stay above host_, which is built from it.
class RVMesInfoListCtrTest : public PeopleTest {
 protected:
  RVMesInfoListCtrTest() {
    // The block is kept in chooser_ and not called, so a test decides when and with what the user
    // "picks".
    openers().brandPicker = [this](unsigned long need, const Value& brandId, bool notAllBrand,
                                   Openers::BrandPicked picked) {
      EXPECT_FALSE(notAllBrand);  // "不限品牌" stays on offer
      chooser_ = ChooserStandIn::create();
      chooser_->need = need;
      chooser_->brandId = brandId;
      chooser_->picked = std::move(picked);
      return std::static_pointer_cast<ui::ViewController>(chooser_);
    };
    push(host_);
    // The container delays its first reload; without this step no request would have been sent
    // when the test body begins.
    env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
  }
  // The page with `count` rows of a first page in.
  void loaded(int count) { ASSERT_TRUE(replyOk(kNewsBehavior, newsRows(0, count))); }
  // Relies on at least one request having been sent, which the constructor takes care of. The
  // fields come back by value and stay as they were when later requests go out.
  net::FormFields lastSent() { return sent(kNewsBehavior).back(); }

  std::shared_ptr<RVMesInfoListCtr> page_ = RVMesInfoListCtr::initWithReqType(3, "0");
  std::shared_ptr<NewsHost> host_ = NewsHost::create(page_);
  std::shared_ptr<ChooserStandIn> chooser_;
};

// The header takes the top 40 points and the list the rest. On a page 320 wide the field spans 10
// to 247 and the button 250 to 320, so they do not overlap; the button's place is fixed while the
// field follows the width.
TEST_F(RVMesInfoListCtrTest, LaysOutTheSearchHeaderOverTheList) {
  const double w = page_->view()->bounds().width();
  const double h = page_->view()->bounds().height();
  EXPECT_EQ(page_->searchTF()->frame(), ui::Rect(10, 6, w - 83, 30));
  EXPECT_EQ(page_->searchTF()->placeholder(), "以下是全部品牌资讯,搜索关键词找资讯");
  EXPECT_EQ(page_->filterButton()->frame(), ui::Rect(250, 10, 70, 20));
  EXPECT_EQ(page_->filterButton()->currentTitle(), "筛选");
  EXPECT_EQ(page_->tableView()->frame(), ui::Rect(0, 40, w, h - 40));
  EXPECT_EQ(page_->keyword(), "");
  EXPECT_EQ(page_->startid(), "0");
}

TEST_F(RVMesInfoListCtrTest, LoadsTheFirstPageOnTheFirstShowingOnly) {
  ASSERT_EQ(sent(kNewsBehavior).size(), 1u);
  const auto fields = lastSent();
  EXPECT_EQ(field(fields, "startid"), "0");
  EXPECT_EQ(field(fields, "offset"), "10");
  EXPECT_EQ(field(fields, "protype"), "3");
  EXPECT_EQ(field(fields, "brandid"), "0");
  EXPECT_EQ(field(fields, "keyword"), "");
  EXPECT_EQ(overlayText(page_->view()), "请稍侯");
  loaded(10);
  EXPECT_EQ(overlayText(page_->view()), "");
  EXPECT_EQ(page_->tableView()->numberOfRowsInSection(0), 10);
  EXPECT_TRUE(page_->isHaveLoad());
  // Selecting page 0 again shows the page a second time. It has loaded already, so the request
  // count must stay at 1.
  host_->segment_->setSelect(0);  // shown again
  env_.runUntilIdle();
  EXPECT_EQ(sent(kNewsBehavior).size(), 1u);
  picture("mes_info_list.png");
}

TEST_F(RVMesInfoListCtrTest, PullingUpAsksFromTheRowsHeldAndAppends) {
  loaded(10);
  // The delegate method is called directly in place of a drag. The next startid is the number of
  // rows held: 10 after the first page, then 10 + 4 = 14.
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  EXPECT_EQ(field(lastSent(), "startid"), "10");
  ASSERT_TRUE(replyOk(kNewsBehavior, newsRows(10, 4)));
  EXPECT_EQ(page_->dataArr().size(), 14u);
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  EXPECT_EQ(field(lastSent(), "startid"), "14");
  ASSERT_TRUE(replyOk(kNewsBehavior, Value::array()));  // the end: nothing added
  EXPECT_EQ(page_->dataArr().size(), 14u);
  // A pull-down starts again from the first page and replaces the rows.
  page_->pullToRefreshViewShouldRefresh(*page_->pullToRefresh());
  EXPECT_EQ(field(lastSent(), "startid"), "0");
  ASSERT_TRUE(replyOk(kNewsBehavior, newsRows(0, 3)));
  EXPECT_EQ(page_->dataArr().size(), 3u);
}

TEST_F(RVMesInfoListCtrTest, AFailureShowsItsMessageAndKeepsTheRows) {
  loaded(3);
  // Three rows are held when the next page fails; the failure must not count as an empty first
  // page and clear them.
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  ASSERT_TRUE(replyFail(kNewsBehavior, "服务器繁忙"));
  EXPECT_EQ(overlayText(page_->view()), "服务器繁忙");
  EXPECT_EQ(page_->dataArr().size(), 3u);
  picture("mes_info_list_failed.png");
}

TEST_F(RVMesInfoListCtrTest, TypingFetchesHalfASecondLaterWithTheTrimmedKeyword) {
  loaded(10);
  // Brings the list to 12 rows, so that a search wrongly continuing the old list would send "12"
  // and be told apart from "0".
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  ASSERT_TRUE(replyOk(kNewsBehavior, newsRows(10, 2)));
  ASSERT_TRUE(ui().tap(page_->searchTF()));
  EXPECT_TRUE(page_->tapGesture());  // the keyboard is up: a tap outside closes it
  ASSERT_TRUE(ui().type(" 试驾 "));
  EXPECT_EQ(page_->keyword(), "试驾");
  const size_t before = sent(kNewsBehavior).size();
  // Stops just short of the delay to show that nothing goes out early; the remaining hundredth of
  // a second then releases the requests. " 试驾 " is four keystrokes with its two spaces, hence four
  // requests, although the trimmed keyword has two characters.
  env_.fastForwardBy(RVMesInfoListCtr::kSearchDelaySeconds - 0.01);
  EXPECT_EQ(sent(kNewsBehavior).size(), before);
  env_.fastForwardBy(0.01);
  // One request per keystroke, none cancelled; the last carries the whole keyword.
  EXPECT_EQ(sent(kNewsBehavior).size(), before + 4);
  EXPECT_EQ(field(lastSent(), "keyword"), "试驾");
  // A new keyword lists from its first page, not after the rows of the old one.
  EXPECT_EQ(field(lastSent(), "startid"), "0");
  // The two rows replace the twelve; appended they would make 14.
  ASSERT_TRUE(replyOk(kNewsBehavior, newsRows(20, 2)));
  EXPECT_EQ(page_->dataArr().size(), 2u);
  picture("mes_info_list_search.png");
  page_->clickBg();
  EXPECT_FALSE(page_->tapGesture());
  // Spaces only search for everything.
  page_->searchTF()->setText("   ");
  // The text was set from code, so the change handler is called by hand to stand for the
  // keystroke.
  page_->textFieldChange();
  env_.fastForwardBy(1);
  EXPECT_EQ(field(lastSent(), "keyword"), "");
  // Answers what the keystrokes left open. If a reply finds no request, the ASSERT leaves the
  // test, so the loop cannot spin forever.
  while (!transport_->pendingIds().empty()) { ASSERT_TRUE(replyOk(kNewsBehavior, Value::array())); }
}

TEST_F(RVMesInfoListCtrTest, ARowOpensItsPageWithAShareButton) {
  loaded(2);
  // The sum is y = 359. The 40 is the header height checked in the layout test, so a change to the
  // header or to the row height moves the point to be tapped.
  ui().tapAt({160, 64 + 30 + 40 + 150 + 75});  // the second row
  env_.fastForwardBy(1);
  auto browser = std::dynamic_pointer_cast<WQWebBrowser>(top());
  ASSERT_TRUE(browser);
  // The second row is record 1, so its id is 7000 + 1 and ends the address of the page.
  EXPECT_EQ(browser->information()["weburl"].text(),
            HttpManager::shareManager()->baseUrl() + "/commons/message/ActivityDetail.quenx?activityid=7001");
  EXPECT_TRUE(browser->information()["needShare"].boolValue());
  EXPECT_TRUE(browser->hidesBottomBarWhenPushed());
}

TEST_F(RVMesInfoListCtrTest, TheFilterFetchesTheChosenNeedAndBrand) {
  loaded(10);
  // Thirteen rows are held before filtering, so the "0" expected below can only come from a
  // restart of the list.
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  ASSERT_TRUE(replyOk(kNewsBehavior, newsRows(10, 3)));
  ASSERT_TRUE(ui().tap(page_->filterButton()));
  env_.fastForwardBy(1);
  ASSERT_TRUE(chooser_);
  EXPECT_EQ(top(), chooser_);
  // The chooser opens with the page's current choice, here the values given to initWithReqType.
  EXPECT_EQ(chooser_->need, 3u);
  EXPECT_EQ(chooser_->brandId.text(), "0");
  // Picking fetches at once: no time passes before the request is read, unlike the half second
  // after typing.
  chooser_->picked(1, Value::dictionary({{"brandid", "12"}, {"brandname", "福特"}}));
  EXPECT_EQ(page_->reqType(), 1u);
  EXPECT_EQ(page_->brandId(), "12");
  EXPECT_EQ(field(lastSent(), "protype"), "1");
  EXPECT_EQ(field(lastSent(), "brandid"), "12");
  EXPECT_EQ(field(lastSent(), "startid"), "0");
  ASSERT_TRUE(replyOk(kNewsBehavior, newsRows(5, 1)));
  EXPECT_EQ(page_->dataArr().size(), 1u);  // a first page replaces the rows
}

}  // namespace
}  // namespace community::test
