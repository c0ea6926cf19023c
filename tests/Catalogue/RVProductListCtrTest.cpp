/*
 * Drives the dealer's product list screen through a replaceable transport and a mock clock, then
 * checks the requests it sends and the rows and views it ends up with. A screen test starts with
 * open(), which pushes the screen and so starts the first page; the test then answers pending
 * requests by operation name and reads the result back. The ads request goes out a little later,
 * so the banner tests move the clock by 0.1 s before they answer it. The tests at the end need no
 * screen: they fill a row cell directly from the same products() records.
 */
#include "Catalogue/RVProductListCtr.hpp"

#include "Catalogue/ProductDetailCtr.hpp"
#include "Catalogue/RVProductFilterList.hpp"
#include "Catalogue/RVProductListCell.hpp"
#include "Platform/kit/PageDots.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/GestureRecognizer.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/VerticallyAlignedLabel.hpp"
#include "Widgets/WQWebBrowser.hpp"
#include "tests/Catalogue/DealerShopFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace catalogue::test {
namespace {

using base::Value;

// Products "<prefix>1".."<prefix>n", every one with six parameters.
Value products(const std::string& prefix, int count, int type = 0) {
  Value rows = Value::array();
  for (int i = 1; i <= count; ++i) {
    Value params = Value::array();
    for (int p = 1; p <= 6; ++p) {
      params.append(
          Value::dictionary({{"deparamname", "参数" + std::to_string(p)}, {"deparamvalue", "值" + std::to_string(p)}}));
    }
    // The prefix goes into saleproductid and productname only. "s" and "t" batches both contain
    // productid "p1", so it is saleproductid that tells pages apart, and it is also what the
    // screen sends back as its cursor.
    rows.append(Value::dictionary({{"saleproductid", prefix + std::to_string(i)},
                                   {"productid", "p" + std::to_string(i)},
                                   {"productname", "宝马3系 " + prefix + std::to_string(i)},
                                   {"producttype", std::to_string(type)},
                                   {"carurl", "http://img.test/car" + std::to_string(i) + ".jpg"},
                                   {"intention", "意向金：500"},
                                   {"params", params}}));
  }
  return rows;
}

// Ad 0 has a link and ad 1 has an empty one, so the same reply serves the timing tests and the
// link test.
Value twoAds() {
  return Value::array({Value::dictionary({{"adsurls", "http://img.test/ad0.jpg"}, {"adsurllink", "http://ads.test/0"}}),
                       Value::dictionary({{"adsurls", "http://img.test/ad1.jpg"}, {"adsurllink", ""}})});
}

class RVProductListCtrTest : public DealerShopTest {
 protected:
  // The info record supplies what requests and the detail page later need: distributorid goes out
  // with the page request, and reqtype becomes its "type". screen_ holds a reference of its own
  // besides the navigation stack, which a test about freeing must drop first.
  void open(Value info = Value::dictionary(
                {{"distributorid", "d9"}, {"disshopname", "宝马4S店"}, {"reqtype", "1"}, {"brandid", "0"}})) {
    screen_ = RVProductListCtr::create(std::move(info));
    screen_->setHidesBottomBarWhenPushed(true);  // as the home tab pushes it
    push(screen_);
  }
  // Reads the screen's data, not the cells on view, so rows scrolled out of sight count too.
  std::vector<std::string> shownIds() const {
    std::vector<std::string> ids;
    for (const auto& row : screen_->dataArr().items()) { ids.push_back(row["saleproductid"].text()); }
    return ids;
  }
  // Both ends are included: ids("t", 1, 3) gives t1, t2, t3.
  static std::vector<std::string> ids(const std::string& prefix, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) { out.push_back(prefix + std::to_string(i)); }
    return out;
  }
  // Finds an ad by its tag, which equals its index in the reply. Subviews of other kinds are
  // passed over, and null comes back when no image view has the tag, so check the result before
  // using it.
  std::shared_ptr<ui::ImageView> adView(int index) const {
    for (const auto& view : screen_->headScrollView()->subviews()) {
      if (auto image = std::dynamic_pointer_cast<ui::ImageView>(view); image && image->tag() == index) { return image; }
    }
    return nullptr;
  }

  std::shared_ptr<RVProductListCtr> screen_;
};

TEST_F(RVProductListCtrTest, PagesFollowTheLastShownProductAndAnEmptyLaterPageChangesNothing) {
  open();
  EXPECT_EQ(screen_->title(), "产品列表");
  // sent() also keeps requests that were already answered, so its size is a running total for the
  // test and back() is the newest one.
  auto first = sent("getProductList");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(field(first[0], "distributorid"), "d9");
  EXPECT_EQ(field(first[0], "cartypeid"), "0");
  EXPECT_EQ(field(first[0], "startid"), "0");
  EXPECT_EQ(field(first[0], "offset"), "10");
  EXPECT_EQ(field(first[0], "type"), "1");
  EXPECT_EQ(overlayText(screen_->view()), "加载中");
  ASSERT_TRUE(replyOk("getProductList", products("s", 10)));
  EXPECT_EQ(shownIds(), ids("s", 1, 10));
  // Each product is a section of its own, so ten products give ten sections.
  EXPECT_EQ(screen_->tableView()->numberOfSections(), 10);
  EXPECT_EQ(overlayText(screen_->view()), "");

  screen_->loadMoreData();
  // The cursor is the saleproductid of the last row shown, not a page number: after s1 to s10 the
  // next page starts at "s10", and after t1 to t3 at "t3".
  EXPECT_EQ(field(sent("getProductList").back(), "startid"), "s10");
  ASSERT_TRUE(replyOk("getProductList", products("t", 3)));
  auto expected = ids("s", 1, 10);
  for (auto& id : ids("t", 1, 3)) { expected.push_back(id); }
  EXPECT_EQ(shownIds(), expected);

  // The page before this brought 3 rows where 10 were asked for, yet another pull still sends a
  // request. A short page is not taken as the end of the list.
  screen_->loadMoreData();
  EXPECT_EQ(field(sent("getProductList").back(), "startid"), "t3");
  ASSERT_TRUE(replyOk("getProductList", Value::array()));
  // An empty later page must leave all 13 rows in place, and the loader must go back to state 0 or
  // it would look busy for good.
  EXPECT_EQ(shownIds(), expected);
  EXPECT_EQ(screen_->pullToLoadMore()->state(), 0);
}

TEST_F(RVProductListCtrTest, WithoutANeedThePageAndTheCarTypesAskForType0) {
  // Without reqtype in the info the type falls back to "0". Both requests are checked because the
  // list and the filter each send it.
  open(Value::dictionary({{"distributorid", "d9"}}));
  EXPECT_EQ(field(sent("getProductList").back(), "type"), "0");
  ASSERT_TRUE(replyOk("getProductList", products("s", 1)));
  ASSERT_TRUE(driver().tapBarButton("筛选"));
  EXPECT_EQ(field(sent("getCarType").back(), "type"), "0");
}

TEST_F(RVProductListCtrTest, APullUpWithoutRowsSendsNothingAndStopsAtOnce) {
  open();
  ASSERT_TRUE(replyOk("getProductList", Value::array()));
  EXPECT_EQ(overlayText(screen_->view()), "本商户车产品还未上架");
  auto& table = *screen_->tableView();
  // A real drag is used instead of calling loadMoreData(), so the path from the table through the
  // loader is covered too.
  ASSERT_TRUE(table.beginDragging());
  table.dragToContentOffset({0, 100});
  table.endDragging(/*decelerate=*/false);
  env_.runUntilIdle();
  // The single request is the one open() caused. With no rows there is no last product to continue
  // from, so the pull sends nothing.
  EXPECT_EQ(sent("getProductList").size(), 1u);
  EXPECT_EQ(screen_->pullToLoadMore()->state(), 0);
}

TEST_F(RVProductListCtrTest, LateRepliesNeitherReplaceNorRepeatRows) {
  open();
  // Keep the first request's id before the second goes out: both have the same operation name, so
  // a later lookup by name could not tell which is which.
  auto oldFirst = transport_->findPending("getProductList");
  screen_->loadData();  // a pull-down while the first page is on its way
  auto newFirst = transport_->pendingIds().back();
  transport_->replyJson(newFirst, ok(products("n", 10)));
  env_.runUntilIdle();
  // The older reply arrives last and must be dropped; otherwise o1 to o10 would replace the newer
  // rows.
  transport_->replyJson(*oldFirst, ok(products("o", 10)));
  env_.runUntilIdle();
  EXPECT_EQ(shownIds(), ids("n", 1, 10));

  // Two pull-ups after the same row: the page is appended once, whichever comes back.
  screen_->loadMoreData();
  screen_->loadMoreData();
  auto pending = transport_->pendingIds();
  // Both pull-ups do send a request, so the repeat has to be caught when the replies arrive, not
  // when asking.
  ASSERT_EQ(pending.size(), 2u);
  // The later request is answered first. Both replies carry m1 and m2, and the list must end with
  // 12 rows; appending both would give 14.
  transport_->replyJson(pending[1], ok(products("m", 2)));
  transport_->replyJson(pending[0], ok(products("m", 2)));
  env_.runUntilIdle();
  auto expected = ids("n", 1, 10);
  expected.push_back("m1");
  expected.push_back("m2");
  EXPECT_EQ(shownIds(), expected);
}

TEST_F(RVProductListCtrTest, AFailedPageKeepsRowsAndCursorAndSaysWhy) {
  open();
  ASSERT_TRUE(replyOk("getProductList", products("s", 10)));
  screen_->loadMoreData();
  ASSERT_TRUE(replyFail("getProductList", "服务器繁忙"));
  EXPECT_EQ(overlayText(screen_->view()), "服务器繁忙");
  EXPECT_EQ(shownIds(), ids("s", 1, 10));
  // The cursor stays at "s10", so the next pull asks for the failed page again instead of skipping
  // it.
  EXPECT_EQ(screen_->startid(), "s10");
  EXPECT_EQ(screen_->pullToLoadMore()->state(), 0);
  EXPECT_EQ(screen_->pullToRefresh()->state(), 0);
}

TEST_F(RVProductListCtrTest, ACarTypeAsksFromPageOneAndAnEmptyTypeKeepsTheRows) {
  open();
  ASSERT_TRUE(replyOk("getProductList", products("s", 10)));
  // A second page moves the cursor to "t2", which lets the check below prove that choosing a type
  // sets startid back to "0".
  screen_->loadMoreData();
  ASSERT_TRUE(replyOk("getProductList", products("t", 2)));

  ASSERT_TRUE(driver().tapBarButton("筛选"));
  ASSERT_TRUE(screen_->isFilterList());
  auto filter = screen_->filterList();
  EXPECT_EQ(filter->frame(), ui::Rect(0, 0, 320, 568));
  auto types = sent("getCarType");
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(field(types[0], "distributorid"), "d9");
  EXPECT_EQ(field(types[0], "type"), "1");
  // The second cartypeid is a JSON number while the first is a string. The request must carry it
  // as the text "5" all the same.
  ASSERT_TRUE(replyOk("getCarType", Value::array({Value::dictionary({{"cartypename", "3系"}, {"cartypeid", "ct3"}}),
                                                  Value::dictionary({{"cartypename", "5系"}, {"cartypeid", 5}})})));
  ASSERT_TRUE(ui().tapText("5系"));
  // Still the two page requests from above: the tap has chosen the type, but the new request waits
  // for the slide to finish.
  EXPECT_EQ(sent("getProductList").size(), 2u);  // only once the list has slid out
  env_.fastForwardBy(RVProductFilterList::kSlideSeconds);
  auto request = sent("getProductList").back();
  EXPECT_EQ(field(request, "cartypeid"), "5");
  EXPECT_EQ(field(request, "startid"), "0");
  EXPECT_FALSE(screen_->isFilterList());
  EXPECT_EQ(screen_->preV()->superview(), nullptr);
  // At x = 320 the list lies just beyond the right edge of the 320-wide screen.
  EXPECT_EQ(filter->frame().x(), 320);

  ASSERT_TRUE(replyOk("getProductList", Value::array()));
  // The rows from before (10 + 2) stay although this was a first page of a new type. An empty
  // reply shows the message but does not clear the list.
  EXPECT_EQ(shownIds().size(), 12u);
  EXPECT_EQ(overlayText(screen_->view()), "本商户车产品还未上架");
}

TEST_F(RVProductListCtrTest, ClosingTheFilterByItsButtonKeepsTheTypeAndEachOpeningAsksAgain) {
  open();
  ASSERT_TRUE(driver().tapBarButton("筛选"));
  ASSERT_TRUE(replyFail("getCarType", "网络不给力"));
  // The filter's error is shown over the window, while the product list's own errors appear over
  // the screen's view.
  EXPECT_EQ(overlayText(window_), "网络不给力");
  env_.fastForwardBy(1.5);  // the toast covers the screen until it goes
  // The same bar button opens and closes the filter, so this second tap closes it.
  ASSERT_TRUE(driver().tapBarButton("筛选"));
  EXPECT_FALSE(screen_->isFilterList());
  // Let the closing slide end before the next tap, which has to count as a new opening.
  env_.fastForwardBy(RVProductFilterList::kSlideSeconds);
  ASSERT_TRUE(driver().tapBarButton("筛选"));
  // The car types are asked for at every opening, here after a failed try, while the product list
  // is not asked again because no type was chosen.
  EXPECT_EQ(sent("getCarType").size(), 2u);
  EXPECT_EQ(sent("getProductList").size(), 1u);
  EXPECT_EQ(screen_->carTypeId(), "0");
}

TEST_F(RVProductListCtrTest, TwoAdsTakeTurnsEveryThreeSecondsWithTheDots) {
  open();
  // The clock has to move before the ads request can be found; open() alone does not bring it out.
  env_.fastForwardBy(0.1);
  auto ads = sent("getAdsPhoto");
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(field(ads[0], "type"), "1");
  ASSERT_TRUE(replyOk("getAdsPhoto", twoAds()));
  auto banner = screen_->headScrollView();
  // Two ads side by side, each as wide as the screen: 2 x 320 = 640.
  EXPECT_EQ(banner->contentSize(), (ui::Size{640, 70}));
  auto dots = screen_->pageControl();
  ASSERT_TRUE(dots);
  EXPECT_FALSE(dots->isHidden());
  EXPECT_EQ(dots->numberOfPages(), 2);
  // The dots cover the lowest 20 points of the 70-point banner (50 + 20).
  EXPECT_EQ(dots->frame(), ui::Rect(0, 50, 320, 20));

  // The banner starts at 0, so the first turn goes to 320, the second wraps back to 0 and the
  // third goes on to 320 again.
  const double pages[] = {320, 0, 320};
  for (double x : pages) {
    // Each round is split into the interval less 0.01 s and then the last 0.01 s. The two add up
    // to one interval, so the loop stays in step with the timer and shows that a turn comes
    // neither early nor late.
    env_.fastForwardBy(RVProductListCtr::kBannerAdvanceSeconds - 0.01);
    EXPECT_NE(banner->contentOffset().x, x);
    env_.fastForwardBy(0.01);
    EXPECT_EQ(banner->contentOffset().x, x);
    EXPECT_EQ(dots->currentPage(), x > 0 ? 1 : 0);
  }
}

TEST_F(RVProductListCtrTest, OnlyAnAdWithALinkOpensItsPage) {
  open();
  ASSERT_TRUE(replyOk("getProductList", products("s", 1)));
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(replyOk("getAdsPhoto", twoAds()));
  auto linkless = adView(1);
  ASSERT_TRUE(linkless);
  // Ad 1 has an empty adsurllink, so it gets neither touches nor a tap recognizer. A tap on it has
  // nothing to open.
  EXPECT_FALSE(linkless->isUserInteractionEnabled());
  EXPECT_TRUE(linkless->gestureRecognizers().empty());
  ASSERT_TRUE(ui().tap(adView(0)));
  env_.runUntilIdle();
  // The cast gives null if anything but the browser is on top, so this also proves that a page was
  // pushed.
  auto browser = std::dynamic_pointer_cast<WQWebBrowser>(top());
  ASSERT_TRUE(browser);
}

TEST_F(RVProductListCtrTest, TheBannerStopsWhileHiddenAndAPoppedListIsFreed) {
  open();
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(replyOk("getAdsPhoto", twoAds()));
  EXPECT_TRUE(screen_->isBannerAdvanceScheduledForTesting());
  // Pushing any other page hides the list, and the banner's timer must stop then. The 10 s below
  // would otherwise move the offset away from 0.
  nav_->pushViewController(ui::ViewController::create(), /*animated=*/false);
  env_.runUntilIdle();
  EXPECT_FALSE(screen_->isBannerAdvanceScheduledForTesting());
  env_.fastForwardBy(10);
  EXPECT_EQ(screen_->headScrollView()->contentOffset().x, 0);
  nav_->popViewControllerAnimated(false);
  env_.runUntilIdle();
  // Coming back must start the timer again; nothing else on this path would.
  EXPECT_TRUE(screen_->isBannerAdvanceScheduledForTesting());

  // A weak pointer lets the test see the screen go. The fixture's own reference is dropped before
  // the pop, since it would keep the screen alive, and the extra 10 s give delayed callbacks time
  // to run and release whatever they hold.
  std::weak_ptr<RVProductListCtr> weak = screen_;
  screen_.reset();
  nav_->popViewControllerAnimated(false);
  env_.runUntilIdle();
  env_.fastForwardBy(10);
  EXPECT_TRUE(weak.expired());
}

TEST_F(RVProductListCtrTest, ClosingTheBannerMovesTheListUpWithNewLoadersThatWork) {
  open();
  ASSERT_TRUE(replyOk("getProductList", products("s", 3)));
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(replyOk("getAdsPhoto", twoAds()));
  ASSERT_TRUE(ui().tap(screen_->closeBt()));
  EXPECT_EQ(screen_->headScrollView()->superview(), nullptr);
  EXPECT_EQ(screen_->pageControl()->superview(), nullptr);
  EXPECT_EQ(screen_->closeBt()->superview(), nullptr);
  EXPECT_FALSE(screen_->isBannerAdvanceScheduledForTesting());
  auto table = screen_->tableView();
  // With the banner gone the table starts at y = 0 and is 504 points high.
  EXPECT_EQ(table->frame(), ui::Rect(0, 0, 320, 568 - 64));
  // Counting by class name catches leftovers: if the old loaders stayed when the new ones were
  // added, each count would be 2.
  int loadMores = 0, refreshes = 0;
  for (const auto& view : table->subviews()) {
    loadMores += view->isKindOfClass("PullToLoadMore");
    refreshes += view->isKindOfClass("PullToRefreshView");
  }
  EXPECT_EQ(loadMores, 1);
  EXPECT_EQ(refreshes, 1);

  // Three rows may not fill the table, and it must still follow a drag past its top edge.
  table->setAlwaysBounceVertical(true);
  ASSERT_TRUE(table->beginDragging());
  // Pulling down past the top reloads from "0"; the upward drag further down asks for the page
  // after the last row, "s3". Together they show that both new loaders are connected to the
  // screen.
  table->dragToContentOffset({0, -80});
  table->endDragging(/*decelerate=*/false);
  env_.runUntilIdle();
  ASSERT_EQ(sent("getProductList").size(), 2u);
  EXPECT_EQ(field(sent("getProductList").back(), "startid"), "0");
  ASSERT_TRUE(replyOk("getProductList", products("s", 3)));
  ASSERT_TRUE(table->beginDragging());
  table->dragToContentOffset({0, 100});
  table->endDragging(/*decelerate=*/false);
  env_.runUntilIdle();
  ASSERT_EQ(sent("getProductList").size(), 3u);
  EXPECT_EQ(field(sent("getProductList").back(), "startid"), "s3");
}

TEST_F(RVProductListCtrTest, AProductOpensTheDetailWithTheDealerAndOneUnit) {
  open();
  Value rows = products("s", 2);
  rows.at(0).remove("distributorid");
  ASSERT_TRUE(replyOk("getProductList", rows));
  ASSERT_TRUE(ui().tapText("宝马3系 s2"));
  env_.runUntilIdle();
  auto detail = std::dynamic_pointer_cast<ProductDetailCtr>(top());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->title(), "产品详情");
  // The detail gets the tapped row plus three fields. The rows from products() carry no amount,
  // distributorid or disshopname: the dealer's two values come from the info given to open(), and
  // amount is the text "1".
  const Value& record = detail->information();
  EXPECT_EQ(record["amount"], Value("1"));
  EXPECT_EQ(record["distributorid"], Value("d9"));
  EXPECT_EQ(record["disshopname"], Value("宝马4S店"));
  EXPECT_EQ(record["saleproductid"], Value("s2"));
  EXPECT_FALSE(screen_->dataArr().at(1).contains("amount"));  // the list's row is left as it was
}

TEST_F(RVProductListCtrTest, PicturesOfTheListAndTheOpenFilter) {
  open();
  Value rows = products("s", 3);
  // The fourth row has producttype 2, so one picture shows both row layouts.
  rows.append(products("m", 1, 2).at(0));
  ASSERT_TRUE(replyOk("getProductList", rows));
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(replyOk("getAdsPhoto", twoAds()));
  picture("catalogue-product-list.png");
  ASSERT_TRUE(driver().tapBarButton("筛选"));
  ASSERT_TRUE(replyOk("getCarType", Value::array({Value::dictionary({{"cartypename", "3系"}, {"cartypeid", "ct3"}}),
                                                  Value::dictionary({{"cartypename", "5系"}, {"cartypeid", "ct5"}})})));
  // Wait for the slide to end, so the picture shows the filter at rest and not halfway in.
  env_.fastForwardBy(RVProductFilterList::kSlideSeconds);
  picture("catalogue-product-filter.png");
}

// --- Rows ----------------------------------------------------------------------

using RVProductListCellTest = DealerShopTest;

// The record has six parameters but only the first four become rows. They are 14 points high and
// stacked without gaps at y = 0, 14, 28 and 42, each reading "name:value".
TEST_F(RVProductListCellTest, ACarShowsFourOfSixParametersOneLineEach) {
  auto cell = RVProductListCell::loadFromInterfaceFile();
  cell->setData(products("s", 1).at(0));
  const auto& rows = cell->contentV()->subviews();
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->frame(), ui::Rect(5, 14.0 * static_cast<double>(i), 140, 14));
  }
  EXPECT_EQ(ui::test::UiDriver::textOf(*rows[3]), "参数4:值4");
  // The parameters are placed from the picture's right edge with a gap of 5, so moving or resizing
  // the picture moves them too.
  EXPECT_EQ(cell->contentV()->frame().x(), cell->carPic()->frame().maxX() + 5);
  EXPECT_EQ(cell->title()->text(), "宝马3系 s1");
  EXPECT_EQ(cell->price()->text(), "意向金：500");
}

TEST_F(RVProductListCellTest, AMaintenancePackageShowsThreeWithATwoLineSecondValue) {
  auto cell = RVProductListCell::loadFromInterfaceFile();
  cell->setData(products("s", 1).at(0));  // a reused row drops the earlier rows
  // Type 2 selects the maintenance layout. Since the cell already holds four car rows, the count
  // below would be 8 if setData() did not clear them first.
  cell->setData(products("m", 1, 2).at(0));
  const auto& views = cell->contentV()->subviews();
  ASSERT_EQ(views.size(), 4u);  // row 0, the name and value of row 1, row 2
  EXPECT_EQ(views[0]->frame(), ui::Rect(5, 0, 140, 14));
  // The value begins where its name ends, so its frame depends on the measured width of "参数2:" at
  // 11 points, and it takes what is left of the 140 points.
  const double nameWidth = AppUtils::sizeWithFont(ui::Font::system(11), "参数2:").width;
  EXPECT_EQ(views[1]->frame(), ui::Rect(5, 14, nameWidth, 14));
  auto value = std::dynamic_pointer_cast<VerticallyAlignedLabel>(views[2]);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->frame(), ui::Rect(5 + nameWidth, 14, 140 - (5 + nameWidth), 42));
  EXPECT_EQ(value->numberOfLines(), 2);
  // The name beside it sits in the top 14 points of this 42-point frame, so the value is aligned
  // to the top to begin on the same line.
  EXPECT_EQ(value->verticalAlignment(), VerticallyAlignedLabel::kTop);
  EXPECT_EQ(value->text(), "值2");
  EXPECT_EQ(views[3]->frame(), ui::Rect(5, 42, 140, 14));
}

TEST_F(RVProductListCellTest, MissingValuesShowAsEmptyTexts) {
  auto cell = RVProductListCell::loadFromInterfaceFile();
  // Three kinds of gap in one record: a null name, no intention key at all, and a parameter
  // without a value. Each becomes an empty text, and the parameter still gets its row with the
  // colon.
  cell->setData(Value::dictionary(
      {{"productname", nullptr}, {"params", Value::array({Value::dictionary({{"deparamname", "排量"}})})}}));
  EXPECT_EQ(cell->title()->text(), "");
  EXPECT_EQ(cell->price()->text(), "");
  ASSERT_EQ(cell->contentV()->subviews().size(), 1u);
  EXPECT_EQ(ui::test::UiDriver::textOf(*cell->contentV()->subviews()[0]), "排量:");
}

}  // namespace
}  // namespace catalogue::test
