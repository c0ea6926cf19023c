/*
 * Tests the list of car-mate talks and the cell that draws one talk. The page tests call the
 * page's load, refresh and load-more methods or act on its controls, then inspect the recorded
 * getInfoList requests, answer them by hand and check the rows and the overlay text. Because
 * nothing is answered until a test does so, late and failed replies can be played out step by
 * step. The cell tests feed records to a single cell and compare its frames with the height the
 * list computes without a cell.
 */
#include "Community/RVCarmateTalkCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/Openers.hpp"
#include "Community/RVCarmateTalkCell.hpp"
#include "Community/RVCarmateTalkDetailCtr.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "tests/Community/TalkRows.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;
using talktest::talk;
using talktest::talks;

constexpr const char* kTalkListOp = "getInfoList";

/// The talk page as the message tab holds it: made for any need and brand, laid out in
/// the page frame of the container (320 × 406 under the segment bar).
class RVCarmateTalkCtrTest : public appcore::test::ScreenWithImagesTest {
 protected:
  // The page is pushed first and then laid out in its own coordinates, starting at 0, 0. Only
  // after that does its view move to y 94, the place that the keyboard test later expects it to
  // have kept.
  RVCarmateTalkCtrTest() {
    push(page_);
    page_->UIInitWithFrame(ui::Rect(0, 0, 320, 406));
    page_->view()->setFrame(ui::Rect(0, 94, 320, 406));  // below the bars and the segment bar
  }
  // Reads a field of the latest list request. With none sent it returns a readable text, so a
  // comparison fails with a clear message instead of reading the back of an empty list.
  std::string lastField(const char* name) const {
    auto requests = sent(kTalkListOp);
    return requests.empty() ? "(no request)" : field(requests.back(), name);
  }
  int rows() const { return page_->tableView()->numberOfRowsInSection(0); }

  // The need 3 and the brand "0" given here are what the requests carry as protype and brandid.
  std::shared_ptr<RVCarmateTalkCtr> page_ = RVCarmateTalkCtr::initWithReqType(3, "0");
};

TEST_F(RVCarmateTalkCtrTest, PagesByTheRowsHeldAndAnEmptyFurtherPageKeepsThem) {
  page_->subReloadData();
  EXPECT_EQ(overlayText(page_->view()), "请稍侯");
  auto first = sent(kTalkListOp);
  ASSERT_EQ(first.size(), 1u);
  // startid is the number of rows already held, not the id of a talk, and offset is the page size
  // of ten.
  for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"startid", "0"}, {"offset", "10"}, {"protype", "3"}, {"brandid", "0"}, {"keyword", ""}}) {
    EXPECT_EQ(field(first[0], name), value) << name;
  }
  page_->subReloadData();  // a second showing loads nothing
  EXPECT_EQ(sent(kTalkListOp).size(), 1u);

  ASSERT_TRUE(replyOk(kTalkListOp, talks(1, 10)));
  EXPECT_EQ(rows(), 10);
  EXPECT_TRUE(page_->isHaveLoad());
  EXPECT_EQ(overlayText(page_->view()), "");
  // With 10 rows held, the first round asks from 10, gets talks 11 to 20 and holds 20; the second
  // asks from 20, gets 21 to 30 and holds 30.
  for (int more : {20, 30}) {
    page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
    EXPECT_EQ(lastField("startid"), std::to_string(more - 10));
    ASSERT_TRUE(replyOk(kTalkListOp, talks(more - 9, 10)));
    EXPECT_EQ(rows(), more);
  }
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  EXPECT_EQ(lastField("startid"), "30");
  ASSERT_TRUE(replyOk(kTalkListOp, Value::array()));
  EXPECT_EQ(rows(), 30);
  // An empty further page tells the user there is no more, whereas an empty first page stays
  // silent, as the next test shows.
  EXPECT_EQ(overlayText(page_->view()), "没有数据");

  // A new request from 0 replaces the rows instead of adding to them: 30 become 4. The short page
  // does not end the paging, and the next fetch asks from 4.
  page_->reRequstData();
  EXPECT_EQ(lastField("startid"), "0");
  ASSERT_TRUE(replyOk(kTalkListOp, talks(1, 4)));
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(page_->dataArr().at(0)["carmatetopicid"], Value("1"));
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  EXPECT_EQ(lastField("startid"), "4");
}

TEST_F(RVCarmateTalkCtrTest, AFirstPageWithoutRowsEmptiesTheListQuietly) {
  // The four forms of no rows: no data key at all, null, empty text and an empty array. The first
  // is made by skipping the set() below when the value is missing.
  const Value empties[] = {Value(), Value::null(), Value(""), Value::array()};
  for (const Value& data : empties) {
    SCOPED_TRACE(data.toJson());
    // Refills the list with three rows for each case, so that the later count of 0 proves the list
    // was emptied.
    page_->reRequstData();
    ASSERT_TRUE(replyOk(kTalkListOp, talks(1, 3)));
    ASSERT_EQ(rows(), 3);
    page_->pullToRefreshViewShouldRefresh(*page_->pullToRefresh());
    Value body = Value::dictionary({{"status", 1}, {"msg", "成功"}});
    if (!data.isMissing()) { body.set("data", data); }
    ASSERT_TRUE(reply(kTalkListOp, body));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(overlayText(page_->view()), "");
  }
}

TEST_F(RVCarmateTalkCtrTest, AReloadBeforeThePageIsLaidOutIsHarmless) {
  auto early = RVCarmateTalkCtr::initWithReqType(3, "0");
  push(early);
  early->reRequstData();  // published before the container laid the page out
  ASSERT_TRUE(replyOk(kTalkListOp, talks(1, 2)));
  // The page has not been through UIInitWithFrame, and the two rows in the reply are not taken
  // over.
  EXPECT_EQ(early->dataArr().size(), 0u);
}

TEST_F(RVCarmateTalkCtrTest, AFailedFetchShowsItsTextAndKeepsTheRows) {
  page_->subReloadData();
  ASSERT_TRUE(replyOk(kTalkListOp, talks(1, 10)));
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  ASSERT_TRUE(replyFail(kTalkListOp, "网络不给力"));
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(overlayText(page_->view()), "网络不给力");
}

// The delay does not restart with further typing: each change leads to its own fetch half a second
// later. The changes come at 0, 0.2 and 0.4 seconds, the fetches at 0.5, 0.7 and 0.9.
TEST_F(RVCarmateTalkCtrTest, EachSearchChangeFetchesHalfASecondLaterFromTheFirstPage) {
  page_->subReloadData();
  ASSERT_TRUE(replyOk(kTalkListOp, talks(1, 10)));
  page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
  ASSERT_TRUE(replyOk(kTalkListOp, talks(11, 10)));

  ASSERT_TRUE(page_->searchTF()->becomeFirstResponder());
  EXPECT_TRUE(page_->keyboardShown());
  ASSERT_TRUE(page_->tapGesture());
  ASSERT_TRUE(ui().type("保"));
  env_.fastForwardBy(0.2);
  ASSERT_TRUE(ui().type("养"));
  env_.fastForwardBy(0.2);
  ASSERT_TRUE(ui().type(" "));
  // Still the two paging requests from above; the clock stands at 0.4 seconds after the first
  // change.
  EXPECT_EQ(sent(kTalkListOp).size(), 2u);
  env_.fastForwardBy(0.099);
  EXPECT_EQ(sent(kTalkListOp).size(), 2u);
  env_.fastForwardBy(0.001);  // 0.5 s after the first change
  ASSERT_EQ(sent(kTalkListOp).size(), 3u);
  EXPECT_EQ(lastField("keyword"), "保养");  // trimmed, as current when it fires
  EXPECT_EQ(lastField("startid"), "0");
  env_.fastForwardBy(0.4);
  // At 0.9 seconds the fetches for the second and third change have gone out too, three for the
  // search in all, none of them answered yet.
  EXPECT_EQ(sent(kTalkListOp).size(), 5u);

  // Only the latest fetch's reply counts: older ones arrive late and are dropped.
  ASSERT_TRUE(replyOk(kTalkListOp, talks(100, 1)));
  ASSERT_TRUE(replyOk(kTalkListOp, talks(200, 2)));
  // Two replies have come in and the 20 rows from before the search are still there, since the
  // third fetch is the latest one.
  EXPECT_EQ(rows(), 20);
  ASSERT_TRUE(replyOk(kTalkListOp, talks(300, 3)));
  EXPECT_EQ(rows(), 3);

  // Removes the three characters typed above and leaves blanks only, which are trimmed to an empty
  // keyword, the same as no search.
  ui().deleteBackward(3);
  ASSERT_TRUE(ui().type("   "));
  env_.fastForwardBy(0.5);
  EXPECT_EQ(lastField("keyword"), "");
  // Answers whatever is still waiting, until no request is left to reply to.
  while (replyOk(kTalkListOp, talks(1, 10))) {}

  // A tap anywhere on the page ends editing; the tap goes with the keyboard. The page
  // stays in its place in the container all along.
  ASSERT_TRUE(ui().tap(page_->tableView()));
  EXPECT_FALSE(page_->searchTF()->isFirstResponder());
  env_.fastForwardBy(1);
  EXPECT_EQ(page_->view()->frame(), (ui::Rect(0, 94, 320, 406)));
  EXPECT_FALSE(page_->keyboardShown());
  EXPECT_FALSE(page_->tapGesture());
}

TEST_F(RVCarmateTalkCtrTest, TheFilterChoiceSetsNeedAndBrandAndFetchesAtOnce) {
  std::shared_ptr<ui::ViewController> chooser;
  Openers::BrandPicked picked;
  bool notAllBrand = true;
  // Stands in for the brand chooser: it checks the need and brand handed over, keeps the callback
  // and returns an empty controller. The test then calls the callback itself, as a choice by the
  // user would.
  openers().brandPicker = [&](unsigned long need, const Value& brandId, bool notAll, Openers::BrandPicked block) {
    EXPECT_EQ(need, 3u);
    EXPECT_EQ(brandId, Value("0"));
    notAllBrand = notAll;
    picked = std::move(block);
    chooser = ui::ViewController::create();
    return chooser;
  };
  ASSERT_TRUE(ui().tap(page_->filterBt()));
  EXPECT_EQ(top(), chooser);
  EXPECT_TRUE(chooser->hidesBottomBarWhenPushed());
  EXPECT_FALSE(notAllBrand);
  ASSERT_TRUE(picked);
  picked(1, Value::dictionary({{"brandid", "12"}, {"brandname", "福特"}}));
  EXPECT_EQ(page_->reqType(), 1u);
  EXPECT_EQ(page_->brandId(), "12");
  // No time is moved forward between the choice and this check, so the fetch does not wait half a
  // second as a search does.
  EXPECT_EQ(lastField("protype"), "1");
  EXPECT_EQ(lastField("brandid"), "12");
}

TEST_F(RVCarmateTalkCtrTest, GoingBackFromADetailPutsItsRecordInPlace) {
  page_->subReloadData();
  ASSERT_TRUE(replyOk(kTalkListOp, talks(1, 3)));
  // Kept to compare by identity later: the other rows must remain the same objects, not equal
  // copies from a rebuilt list.
  const Value untouched = page_->dataArr().at(0);
  ASSERT_TRUE(ui().tap(page_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0))));
  auto detail = std::dynamic_pointer_cast<RVCarmateTalkDetailCtr>(top());
  ASSERT_TRUE(detail);
  // The replies follow the detail screen's order: comments when it opens, then the praise, then
  // the refreshed record. That last one, with a count of 4, is what the list takes over on going
  // back.
  ASSERT_TRUE(replyOk("getComList", Value::array()));
  ASSERT_TRUE(ui().tap(detail->praiseBt()));
  ASSERT_TRUE(replyOk("putPraise"));
  Value refreshed = talk("2");
  refreshed.set("topiczan", "4");
  ASSERT_TRUE(replyOk("getDetails", refreshed));
  detail->back();
  env_.runUntilIdle();
  EXPECT_EQ(top(), page_);
  EXPECT_EQ(page_->dataArr().at(1)["topiczan"], Value("4"));
  EXPECT_TRUE(page_->dataArr().at(0).isSameObject(untouched));
  // The record alone is not enough; the row on screen has to show the new count as well.
  auto cell = std::dynamic_pointer_cast<RVCarmateTalkCell>(
      page_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->zanBt()->currentTitle(), "4");
}

// Talks with three photos of their own each, so that every row's pictures are new.
Value talksWithOwnPhotos(int from, int count) {
  Value list = Value::array();
  for (int i = from; i < from + count; ++i) {
    // The talk is made without photos because its photo list is replaced below. Talk 1 gets
    // pictures numbered 1-0 to 1-2, so no two rows share one.
    Value row = talk(std::to_string(i), 0, "第" + std::to_string(i) + "条：周末去哪里自驾？");
    Value photos = Value::array();
    for (int p = 0; p < 3; ++p) {
      photos.append("http://img.test/t" + std::to_string(i) + "-" + std::to_string(p) + ".jpg");
    }
    row.set("topicimgarr", photos);
    list.append(row);
  }
  return list;
}

// Paged to 300 rows with the list scrolled to its end before each further page, as a
// person pulls for more: each page measures its own ten rows once, and only the rows
// that come on screen get cells and start their pictures, however long the list is.
TEST_F(RVCarmateTalkCtrTest, AFurtherPageCostsItsOwnRowsAndWhatComesOnScreen) {
  const auto& table = page_->tableView();
  page_->subReloadData();
  ASSERT_TRUE(replyOk(kTalkListOp, talksWithOwnPhotos(1, 10)));
  const size_t screenRows = table->visibleCells().size() + 1;  // a row cut at each edge
  ASSERT_GE(screenRows, 3u);
  for (int page = 2; page <= 30; ++page) {
    SCOPED_TRACE(page);
    // Scrolled to the end before the counters are read, so cells and pictures from that scrolling
    // are not charged to the next page.
    table->setContentOffset({0, table->maximumContentOffset().y});
    env_.runUntilIdle();
    const auto measured = page_->rowsMeasured();
    const auto filled = page_->cellsFilled();
    const size_t pictures = images_->started().size();
    page_->PullToLoadMoreViewShouldRefresh(*page_->pullToLoadMore());
    // Page 2 starts at talk 11 and page 30 at talk 291.
    ASSERT_TRUE(replyOk(kTalkListOp, talksWithOwnPhotos(page * 10 - 9, 10)));
    table->setContentOffset({0, table->maximumContentOffset().y});
    env_.runUntilIdle();
    ASSERT_EQ(rows(), page * 10);
    // An exact count, unlike the two limits below: measuring depends on the rows that arrive,
    // cells and pictures on how many fit on screen.
    EXPECT_EQ(page_->rowsMeasured() - measured, 10u);
    EXPECT_LE(page_->cellsFilled() - filled, screenRows);
    EXPECT_LE(images_->started().size() - pictures, screenRows * 3);
  }
  // Thirty pages of ten rows, the first page included. Measuring old rows again on each reload
  // would push this far beyond 300.
  EXPECT_EQ(page_->rowsMeasured(), 300u);  // never twice

  // A pull to refresh starts again from the first page, measuring its ten rows.
  const auto measured = page_->rowsMeasured();
  page_->pullToRefreshViewShouldRefresh(*page_->pullToRefresh());
  ASSERT_TRUE(replyOk(kTalkListOp, talksWithOwnPhotos(1, 10)));
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(page_->rowsMeasured() - measured, 10u);
}

TEST_F(RVCarmateTalkCtrTest, RendersRowsOfEveryShape) {
  page_->subReloadData();
  picture("talk-list-loading.png");
  Value featured = talk(
      "1", 0,
      "【自驾】北京到张家口草原天路，一路风景太美了，福特锐界跑山路很稳，油耗8.5。路况好，周末车多，建议早点出发。");
  featured.set("topicisgood", "1");
  Value plain = talk("2", 1, "刚提了新车，分享一张照片");
  // Without this key the row has no brand picture, so the image covers that shape too.
  plain.remove("probrandimg");
  ASSERT_TRUE(replyOk(kTalkListOp, Value::array({featured, plain, talk("3", 4), talk("4", 6)})));
  picture("talk-list.png");
  ASSERT_TRUE(ui().drag(page_->tableView(), ui::Point{160, 300}, ui::Point{160, 60}));
  env_.fastForwardBy(2);
  picture("talk-list-scrolled.png");
}

/// One talk row laid out by its cell.
class RVCarmateTalkCellTest : public appcore::test::ScreenWithImagesTest {
 protected:
  std::shared_ptr<RVCarmateTalkCell> cell_ = RVCarmateTalkCell::create();
};

TEST_F(RVCarmateTalkCellTest, PhotoGridsTakeOneTwoOrThreeColumns) {
  // Tiles are 70 points wide and 75 apart. Five photos use three columns, so the fifth, index 4,
  // falls in column 1 of row 1, at 75, 75. Four photos use two columns, which puts the fourth at
  // the same place. A single photo is a 130-point square, 5 points down in a grid 140 high.
  struct Case {
    int photos;
    double gridHeight;
    ui::Rect last;
  } cases[] = {{0, 0, {}},
               {1, 140, {0, 5, 130, 130}},
               {2, 70, {75, 0, 70, 70}},
               {3, 70, {150, 0, 70, 70}},
               {4, 150, {75, 75, 70, 70}},
               {5, 140, {75, 75, 70, 70}},
               {6, 140, {150, 75, 70, 70}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.photos);
    const Value row = talk("1", c.photos, "短");
    cell_->setData(row);
    const auto& grid = cell_->mutilImgView();
    ASSERT_EQ(grid->subviews().size(), static_cast<size_t>(c.photos));
    EXPECT_EQ(grid->frame().height(), c.gridHeight);
    const ui::Rect text = cell_->contentLabel()->frame();
    EXPECT_EQ(text.y(), 37);
    EXPECT_EQ(grid->frame().y(), text.maxY() + 10);
    if (c.photos > 0) { EXPECT_EQ(grid->subviews().back()->frame(), c.last); }
    // Below the text come a gap of 10, the grid and 35 points for the bottom row. One photo gives
    // 10 + 140 + 35 = 185 under the text; no photos give 45.
    const double expected = c.photos == 0 ? text.maxY() + 45 : text.maxY() + 10 + c.gridHeight + 35;
    EXPECT_EQ(cell_->frame().height(), expected);
    // Cell and static measure must stay in step, or the list would reserve a height that does not
    // fit what the cell draws.
    EXPECT_EQ(RVCarmateTalkCell::heightForRecord(row), expected);  // the list's measure, without a cell
  }
}

TEST_F(RVCarmateTalkCellTest, AFeaturedTalkStartsWithAnOrangeMarkAndItsTextStopsAt50Points) {
  Value row = talk("1", 0, std::string(40, 'x') + "一段很长很长的话题内容，" + std::string(200, 'y'));
  row.set("topicisgood", "1");
  cell_->setData(row);
  ASSERT_TRUE(cell_->contentLabel()->attributedText());
  const auto& shown = *cell_->contentLabel()->attributedText();
  EXPECT_EQ(shown.string().rfind("精 ", 0), 0u);
  // The mark is made of two parts, a white character at the start of the text and a separate view
  // with the orange background, so both are checked.
  EXPECT_EQ(shown.attributesAt(0).color, ui::Color::white());
  EXPECT_FALSE(cell_->featuredMark()->isHidden());
  EXPECT_EQ(cell_->featuredMark()->backgroundColor(), ui::Color::fromRGB(254, 137, 7));
  EXPECT_EQ(cell_->contentLabel()->frame().height(), RVCarmateTalkCell::kTextMaxHeight);
  EXPECT_EQ(RVCarmateTalkCell::heightForRecord(row), cell_->frame().height());

  // The same cell is filled again, as in a scrolling list: the mark and the text prefix of the
  // featured talk must not stay behind.
  cell_->setData(talk("2"));
  EXPECT_TRUE(cell_->featuredMark()->isHidden());
  EXPECT_EQ(cell_->contentLabel()->attributedText()->string(), "周末去哪里自驾？");
  EXPECT_LT(cell_->contentLabel()->frame().height(), RVCarmateTalkCell::kTextMaxHeight);
}

TEST_F(RVCarmateTalkCellTest, NameBrandAndCountsSitAsMeasured) {
  Value row = talk("1");
  row.set("topiccomnum", "128");
  row.set("topiczan", "7");
  cell_->setData(row);
  // Measured with the expected label font instead of fixed numbers, so the frames below follow the
  // width of the text.
  const double nameWidth = AppUtils::sizeWithFont(ui::Font::system(13), "追风少年").width;
  EXPECT_EQ(cell_->nameLb()->frame(), (ui::Rect(70, 12, nameWidth, 20)));
  EXPECT_EQ(cell_->brandImg()->frame(), (ui::Rect(72 + nameWidth, 12, 20, 20)));
  EXPECT_FALSE(cell_->brandImg()->isHidden());
  const double c = AppUtils::sizeWithFont(ui::Font::system(14), "128").width;
  const double z = AppUtils::sizeWithFont(ui::Font::system(14), "7").width;
  // The right edge stays at 305 whatever the count: 292 - c plus c + 13. The praise button ends 20
  // points to the left of this one. With c = 24 and z = 8, this one spans 268 to 305 and the
  // praise button 227 to 248.
  EXPECT_EQ(cell_->commentBt()->frame(), (ui::Rect(320 - 28 - c, 0, c + 13, 30)));
  EXPECT_EQ(cell_->zanBt()->frame(), (ui::Rect(320 - 28 - c - 13 - z - 20, 0, z + 13, 30)));
  EXPECT_EQ(cell_->commentBt()->currentTitle(), "128");
  EXPECT_EQ(cell_->timeLabel()->frame(), (ui::Rect(70, 0, 120, 30)));

  row.remove("probrandimg");
  cell_->setData(row);
  EXPECT_TRUE(cell_->brandImg()->isHidden());
  // The name keeps its place at 70 when there is no brand picture, as the picture stands to its
  // right.
  EXPECT_EQ(cell_->nameLb()->frame().x(), 70);
}

}  // namespace
