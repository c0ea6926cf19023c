/*
 * Checks the parameter table and the comment list of the price page. The parameter tests open a
 * product, switch to 配置参数 and answer the getCarParam request, then look at how often it is asked
 * and how a row divides its width. The comment test needs no product screen: it hands records to
 * the comment controller and to a cell directly.
 */
#include "Catalogue/ProductParamerterCtr.hpp"

#include "Catalogue/ProductCommentCell.hpp"
#include "Catalogue/ProductCommentCtr.hpp"
#include "Catalogue/ProductParamerterCell.hpp"
#include "Catalogue/RVProductDetailPriceCtr.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "tests/Catalogue/ProductDetailFixture.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace catalogue::test {
namespace {

using base::Value;

// Names are numbered from 参数0 and the values are all alike; a count of 0 gives an empty list.
Value paramRows(int count) {
  Value rows = Value::array();
  for (int i = 0; i < count; ++i) {
    rows.append(Value::dictionary({{"deparamname", "参数" + std::to_string(i)}, {"deparamvalue", "值"}}));
  }
  return rows;
}

class ProductParamerterCtrTest : public ProductDetailTest {
 protected:
  std::shared_ptr<ProductParamerterCtr> showParameters() {
    open();
    // The detail loads are answered first, because their spinner would take the tap on the tab.
    answerLoads();
    auto parameters = detail_->productPriceCtr()->productParamerterCtr();
    EXPECT_TRUE(ui().tapText("配置参数"));
    env_.runUntilIdle();
    // Returns with the getCarParam request still pending, so each test chooses its own answer.
    return parameters;
  }
  void showAgain() {
    // Leaving for another tab is needed, since it is showing the page anew that may trigger a
    // request.
    ASSERT_TRUE(ui().tapText("指数"));
    ASSERT_TRUE(ui().tapText("配置参数"));
    env_.runUntilIdle();
  }
};

TEST_F(ProductParamerterCtrTest, AsksEachTimeItShowsUntilRowsCome) {
  auto parameters = showParameters();
  ASSERT_EQ(sent("getCarParam").size(), 1u);
  EXPECT_EQ(field(sent("getCarParam")[0], "productid"), "20150");
  EXPECT_EQ(overlayText(parameters->view()), "请稍候");
  ASSERT_TRUE(replyOk("getCarParam", Value::array()));  // nothing yet: quietly asked again later
  EXPECT_EQ(overlayText(parameters->view()), "");
  // An empty list does not count as loaded, and that is what makes the next showing ask again.
  EXPECT_FALSE(parameters->isLoad());
  showAgain();
  ASSERT_TRUE(replyFail("getCarParam", "网络异常"));
  EXPECT_EQ(overlayText(parameters->view()), "网络异常");
  showAgain();
  ASSERT_TRUE(replyOk("getCarParam", paramRows(3)));
  EXPECT_TRUE(parameters->isLoad());
  EXPECT_EQ(parameters->tableView()->numberOfRowsInSection(0), 3);
  showAgain();
  // The page was shown four times but asked three times: after the empty reply and the failure it
  // tried again, and after the three rows it did not.
  EXPECT_EQ(sent("getCarParam").size(), 3u);
}

TEST_F(ProductParamerterCtrTest, RowsShowNameAndValueAndAMissingValueIsEmpty) {
  auto parameters = showParameters();
  Value rows = paramRows(1);
  rows.append(Value::dictionary({{"deparamname", "颜色"}}));
  ASSERT_TRUE(replyOk("getCarParam", rows));
  // Row 1 is the record without deparamvalue.
  auto cell = std::dynamic_pointer_cast<ProductParamerterCell>(
      parameters->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->title()->text(), "颜色");
  EXPECT_EQ(cell->detail()->text(), "");
  EXPECT_EQ(cell->contentView()->backgroundColor(), ui::Color::white());
}

// The columns share the row by their texts: a long name beside a short value shows whole,
// a short name keeps its width beside a long value, two long ones split the row.
TEST_F(ProductParamerterCtrTest, NameAndValueShareTheRowByTheirWidths) {
  auto parameters = showParameters();
  const std::string longValue = "LED大灯、自适应远近光、转向辅助灯、大灯清洗、随动转向";
  Value rows = Value::array();
  for (const auto& [name, value] :
       std::initializer_list<std::pair<std::string, std::string>>{{"综合油耗(L/100km)", "7.2"},
                                                                  {"厂商", longValue},
                                                                  {"发动机最大功率对应转速(rpm)", longValue},
                                                                  {"级别", "中型车"}}) {
    rows.append(Value::dictionary({{"deparamname", name}, {"deparamvalue", value}}));
  }
  ASSERT_TRUE(replyOk("getCarParam", rows));
  auto cellAt = [&](int row) {
    auto cell = std::dynamic_pointer_cast<ProductParamerterCell>(
        parameters->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, row}));
    // Lays the cell out at a fixed 320 by 44, so the frames read below do not depend on the
    // table's size.
    cell->setFrame(ui::Rect(0, 0, 320, 44));
    cell->layoutIfNeeded();
    return cell;
  };
  // The width the text would take on one line. A label at least this wide shows its text whole.
  auto natural = [](const std::shared_ptr<ui::Label>& label) {
    return ui::TextLayout::singleLineSize(label->text(), label->font()).width;
  };
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    auto cell = cellAt(row);
    const ui::Rect title = cell->title()->frame();
    const ui::Rect detail = cell->detail()->frame();
    EXPECT_GE(detail.minX(), title.maxX());  // never over each other
    // The value ends 15 points before the right edge, 320 - 15 = 305, however the row is divided.
    EXPECT_DOUBLE_EQ(detail.maxX(), 305);
    if (row != 2) { EXPECT_GE(title.width(), natural(cell->title())); }  // the name whole
    // Rows 0 and 3 have short values, which must fit whole; in rows 1 and 2 the value is the long
    // text and may be cut or wrapped.
    if (row == 0 || row == 3) { EXPECT_GE(detail.width(), natural(cell->detail())); }
    if (row == 2) {  // both long: each keeps a fair share
      // 80 is a quarter of the 320 wide row, a lower bound that keeps either column from being
      // squeezed out.
      EXPECT_GT(title.width(), 80);
      EXPECT_GT(detail.width(), 80);
    }
  }
  // 4 * 44 = 176 points, just enough for the four rows to appear in the picture.
  parameters->tableView()->setFrame(ui::Rect(0, 0, 320, 4 * 44));
  picture(*parameters->tableView(), "catalogue-parameters-long-names.png");
}

TEST_F(ProductParamerterCtrTest, CommentRowsExpandOnlyWhenLongAndPageByTheLastId) {
  auto comments = ProductCommentCtr::initWithInfor(Value::dictionary({{"productid", "20150"}}));
  Value first = Value::array();
  first.append(
      Value::dictionary({{"content", "短评"}, {"productcommentid", "7"}, {"createtime", "2026-12-01 10:00:00"}}));
  comments->applyComments("0", Value::dictionary({{"data", first}}));
  comments->applyComments("0", Value::dictionary({{"data", Value::array()}}));  // keeps the rows
  ASSERT_EQ(comments->dataArr().size(), 1u);
  // The record had no click key: applyComments() adds it, and "0" means collapsed.
  EXPECT_EQ(comments->dataArr().at(0)["click"], Value("0"));
  comments->loadMoreData();
  // Paging continues from the productcommentid of the last row, here the only one.
  EXPECT_EQ(comments->startid(), "7");
  EXPECT_TRUE(transport_->started().empty());  // the comment operation is not served

  auto cell = ProductCommentCell::create("c");
  Value shortRow = comments->dataArr().at(0);
  cell->setData(shortRow);
  // The time of day is cut off, and a value that holds only a date is accepted as well.
  EXPECT_EQ(cell->time()->text(), "2026-12-01");
  // 69 is the height of a collapsed row and the baseline for the long comment below.
  EXPECT_EQ(cell->frame().height(), 69);
  cell->setDelegate(comments);
  cell->showAllClick();
  EXPECT_EQ(shortRow["click"], Value("0"));  // short text: no toggle

  // Over 340 characters, so the text cannot fit the collapsed row and the toggle becomes active.
  Value longRow = Value::dictionary({{"content", std::string(300, 'x') + " 很长的评论，" + std::string(40, 'y')},
                                     {"click", "0"},
                                     {"createtime", "2026-12-01"}});
  cell->setData(longRow);
  cell->showAllClick();
  // The cell writes the flag into the record it was given, so the change can be seen through
  // longRow and lasts when the cell is reused.
  EXPECT_EQ(longRow["click"], Value("1"));
  // Sets the record again so that the cell takes its height from the new flag.
  cell->setData(longRow);
  EXPECT_GT(cell->frame().height(), 69);
  // An expanded row is 39 points plus the height of the text, measured at width 213 and size 12.
  EXPECT_EQ(cell->frame().height(), 39 + AppUtils::getsize(longRow["content"].text(), 213, 12).height);
  cell->showAllClick();
  EXPECT_EQ(longRow["click"], Value("0"));
}

}  // namespace
}  // namespace catalogue::test
