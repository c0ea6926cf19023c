/*
 * Fills one order row with records in different states and checks its labels, its buttons and the
 * requests its taps send. The record passed to loadCellData is shared with the row, not copied,
 * and a tap looks at the record as it is at that moment. A recording delegate stands in for the
 * page: the row asks it through answersRequest whether a request is wanted, and the callbacks note
 * the name and the record. The same cell is refilled throughout a test, so leftovers from an
 * earlier record would show up as failures.
 */
#include "Shopping/RVOrderListCell.hpp"

#include "Platform/ui/AttributedString.hpp"
#include "tests/Shopping/MineOrderFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shopping::test {
namespace {

using Request = RVOrderListCellDelegate::Request;

/// Records the requests it answers; the comment only when told to, as the page does not.
class RequestRecorder : public RVOrderListCellDelegate {
 public:
  bool answersComment = false;
  std::vector<std::pair<std::string, base::Value>> heard;

  // Requests other than the comment are answered in any case; kComment depends on the flag, which
  // a test can flip while the row is in use.
  bool answersRequest(Request request) const override { return request != Request::kComment || answersComment; }
  void clickCancelCallBack(const base::Value& r) override { heard.emplace_back("cancel", r); }
  void clickPayCallBack(const base::Value& r) override { heard.emplace_back("pay", r); }
  void clickOrderDetailCallBack(const base::Value& r) override { heard.emplace_back("detail", r); }
  void clickOrderRefundReqCallBack(const base::Value& r) override { heard.emplace_back("refund", r); }
  void clickOrderSucCallBack(const base::Value& r) override { heard.emplace_back("groupbuy", r); }
  void clickRefundDetailCallBack(const base::Value& r) override { heard.emplace_back("refunddetail", r); }
  void clickCommentCallBack(const base::Value& r) override { heard.emplace_back("comment", r); }
};

class RVOrderListCellTest : public MineOrderTest {
 protected:
  // Takes a one-order list from the fixture and overwrites the two fields that choose the buttons.
  // Both are strings, as the row cases give them.
  base::Value record(const std::string& state, const std::string& productState = "0") {
    base::Value r = orders(50001, 1).at(0);
    r.set("state", state);
    r.set("productstate", productState);
    return r;
  }
  // What one tap sends: the request's name, "" for none.
  std::string tapped(bool left) {
    // Clearing first keeps a tap that sends nothing from returning the name heard on the tap
    // before.
    recorder_->heard.clear();
    // The click methods are called directly, so a hidden button can be tried as well.
    left ? cell_->clickLeft() : cell_->clickRight();
    if (recorder_->heard.empty()) { return ""; }
    // The delegate must get the row's own record and not a copy, so that a change it makes reaches
    // the row.
    EXPECT_TRUE(recorder_->heard.back().second.isSameObject(cell_->dict()));
    return recorder_->heard.back().first;
  }

  std::shared_ptr<RequestRecorder> recorder_ = std::make_shared<RequestRecorder>();
  std::shared_ptr<RVOrderListCell> cell_ =
      RVOrderListCell::create(ui::TableViewCellStyle::defaultStyle, RVOrderListCell::kReuseIdentifier, recorder_, 3);
};

struct RowCase {
  const char* state;
  const char* productState;
  const char* stateText;
  const char* leftTitle;  // nullptr: hidden
  const char* rightTitle;
  const char* leftRequest;
  const char* rightRequest;
};

TEST_F(RVOrderListCellTest, ButtonsAndRequestsFollowTheStateAndAReusedRowKeepsNone) {
  // State "7" hides both buttons, yet the right one still sends "detail". The first case comes
  // back at the end to show that titles and visibility recover after a row that had none.
  const RowCase cases[] = {
      {"0", "0", "等待付款", "取消订单", "付款", "cancel", "pay"},
      {"1", "0", "", "申请退款", "查看详情", "refund", "detail"},
      {"2", "0", "", "待退款", "查看详情", "refunddetail", "detail"},
      {"3", "0", "", "已退款", "查看详情", "refunddetail", "detail"},
      // The comment is not offered, and the page does not answer it.
      {"4", "0", "交易成功", nullptr, "查看详情", "", "detail"},
      {"4", "1", "交易成功", nullptr, "查看详情", "", "detail"},
      {"7", "0", "", nullptr, nullptr, "", "detail"},
      {"0", "0", "等待付款", "取消订单", "付款", "cancel", "pay"},
  };
  for (const auto& c : cases) {  // one row refilled, as the table reuses it
    SCOPED_TRACE(std::string("state ") + c.state + " productstate " + c.productState);
    cell_->loadCellData(record(c.state, c.productState));
    EXPECT_EQ(cell_->orderStateLabel()->text(), c.stateText);
    EXPECT_EQ(cell_->leftBt()->isHidden(), c.leftTitle == nullptr);
    // The title is compared only for a visible left button, because a hidden one may still carry
    // text, as in state "4" with productstate "0".
    if (c.leftTitle) { EXPECT_EQ(cell_->leftBt()->currentTitle(), c.leftTitle); }
    EXPECT_EQ(cell_->rightBt()->isHidden(), c.rightTitle == nullptr);
    // The right button differs: when hidden, its title must be empty too.
    EXPECT_EQ(cell_->rightBt()->currentTitle(), c.rightTitle ? c.rightTitle : "");
    EXPECT_EQ(tapped(/*left=*/true), c.leftRequest);
    EXPECT_EQ(tapped(/*left=*/false), c.rightRequest);
  }
  // The completed order's hidden left button carries "评论" only while the product can be commented.
  cell_->loadCellData(record("4", "0"));
  EXPECT_EQ(cell_->leftBt()->currentTitle(), "评论");
  cell_->loadCellData(record("4", "1"));
  EXPECT_EQ(cell_->leftBt()->currentTitle(), "");
  // The title is empty here, yet the tap now sends "comment". What decides is the state and the
  // delegate's answer, not the title.
  recorder_->answersComment = true;
  EXPECT_EQ(tapped(/*left=*/true), "comment");
}

TEST_F(RVOrderListCellTest, ATapReadsTheStateTheSharedRecordHasThen) {
  base::Value shared = record("1");
  cell_->loadCellData(shared);
  // The set goes through the test's own handle and the row sees it, since both refer to one
  // dictionary.
  shared.set("state", "2");  // the refund request answered; the row is not refilled yet
  EXPECT_EQ(tapped(/*left=*/true), "refunddetail");
  shared.set("state", "0");
  EXPECT_EQ(tapped(/*left=*/false), "pay");
}

struct MoneyCase {
  const char* intention;
  const char* mounts;  // nullptr: missing
  const char* deposit;
  const char* total;
};

TEST_F(RVOrderListCellTest, TheTotalIsTheDepositTimesTheUnitsToTheCent) {
  // 33333.33 × 3 must give 99999.99; single precision would hold 33333.328125 and end at 99999.98.
  // The deposit keeps the text of the record, "99.9", while the total is padded to two decimals,
  // "99.90". A record without mounts counts as zero units, hence 0.00.
  const MoneyCase cases[] = {
      {"500", "2", "意向金：¥500", "合计:¥1000.00"},
      {"33333.33", "3", "意向金：¥33333.33", "合计:¥99999.99"},
      {"99.9", "1", "意向金：¥99.9", "合计:¥99.90"},
      {"288.50", nullptr, "意向金：¥288.50", "合计:¥0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intention);
    base::Value r = record("0");
    r.set("intention", c.intention);
    if (c.mounts) {
      r.set("mounts", c.mounts);
    } else {
      // The key is removed rather than set to an empty string, so the case covers a record that
      // lacks it.
      r.remove("mounts");
    }
    cell_->loadCellData(r);
    // The deposit is an attributed text; asserting it first keeps the next line from following a
    // null pointer.
    ASSERT_TRUE(cell_->intention()->attributedText());
    EXPECT_EQ(cell_->intention()->attributedText()->string(), c.deposit);
    EXPECT_EQ(cell_->totalMoney()->text(), c.total);
  }
}

TEST_F(RVOrderListCellTest, AMaintenancePackageShowsThreeParametersOthersFour) {
  struct Case {
    const char* type;
    int params;
    size_t labels;
  };
  // The maintenance package's second entry is a name label and a value label.
  const Case cases[] = {{"2", 5, 4}, {"0", 5, 4}, {"1", 2, 2}, {"2", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.type + " with " + std::to_string(c.params));
    base::Value r = record("0");
    r.set("producttype", c.type);
    base::Value params = base::Value::array();
    for (int i = 0; i < c.params; ++i) {
      params.append(base::Value::dictionary({{"deparamname", "名"}, {"deparamvalue", "值"}}));
    }
    r.set("params", params);
    cell_->loadCellData(r);
    // As the row is reused, the count also proves that the labels of the previous case were taken
    // out: 4, 4, 2, then 0.
    EXPECT_EQ(cell_->contentV()->subviews().size(), c.labels);
  }
  base::Value bare = record("0");
  // A record with no params key must behave like one with an empty list.
  bare.remove("params");
  cell_->loadCellData(bare);
  EXPECT_TRUE(cell_->contentV()->subviews().empty());
}

}  // namespace
}  // namespace shopping::test
