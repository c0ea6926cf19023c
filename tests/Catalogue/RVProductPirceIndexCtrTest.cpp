/*
 * Checks the price history page: which month it asks for, how the reply turns into a load(days,
 * prices) script for the chart page, and how the month picker changes the choice. A typical test
 * calls open(), then showAndAsk() to get past the load delay and obtain the pending request, then
 * answer() to feed in the prices. The picker, its bar and its shade hang on the window and not on
 * the page, so they must be hidden or removed separately, and one test covers what happens when
 * the page goes away. The clock is set before the page is made because the starting month comes
 * from it.
 */
#include "Catalogue/RVProductPirceIndexCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/PickerView.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/Catalogue/PriceChartFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;

// June is the current month at this time, so the page starts on May 2015.
constexpr double kJune10th2015 = 1433908800;  // 12:00 in Shanghai
// Noon in Shanghai as well, in a year after 2025, to show that the picker's last year follows the
// clock.
constexpr double kJune10th2027 = 1812600000;
constexpr const char* kPriceIndexOp = "getCarPriceIndex";
// A month of the sandbox's series for product 20001 at dealer 1001 (May 2015).
constexpr const char* kSandboxMay2015 = R"([
    {"price":310500,"date":"2015-05-01 10:00:00"},{"price":312000,"date":"2015-05-02 10:00:00"},
    {"price":311100,"date":"2015-05-03 10:00:00"},{"price":311100,"date":"2015-05-04 10:00:00"},
    {"price":312100,"date":"2015-05-05 10:00:00"},{"price":312800,"date":"2015-05-06 10:00:00"},
    {"price":313000,"date":"2015-05-07 10:00:00"},{"price":313100,"date":"2015-05-08 10:00:00"},
    {"price":314300,"date":"2015-05-09 10:00:00"},{"price":314500,"date":"2015-05-10 10:00:00"},
    {"price":315400,"date":"2015-05-10 16:30:00"},{"price":315900,"date":"2015-05-11 10:00:00"},
    {"price":314900,"date":"2015-05-12 10:00:00"},{"price":315600,"date":"2015-05-13 10:00:00"},
    {"price":316500,"date":"2015-05-13 16:30:00"},{"price":316500,"date":"2015-05-14 10:00:00"},
    {"price":316700,"date":"2015-05-15 10:00:00"},{"price":314800,"date":"2015-05-16 10:00:00"},
    {"price":315600,"date":"2015-05-17 10:00:00"},{"price":316300,"date":"2015-05-18 10:00:00"},
    {"price":314900,"date":"2015-05-19 10:00:00"},{"price":314800,"date":"2015-05-19 16:30:00"},
    {"price":316200,"date":"2015-05-20 10:00:00"},{"price":316200,"date":"2015-05-21 10:00:00"},
    {"price":317100,"date":"2015-05-22 10:00:00"},{"price":318000,"date":"2015-05-23 10:00:00"},
    {"price":317400,"date":"2015-05-24 10:00:00"},{"price":317000,"date":"2015-05-25 10:00:00"},
    {"price":318800,"date":"2015-05-26 10:00:00"},{"price":320300,"date":"2015-05-27 10:00:00"},
    {"price":319000,"date":"2015-05-28 10:00:00"},{"price":317300,"date":"2015-05-29 10:00:00"}
])";

/// The "指数" page of product 20001 at dealer 1001.
class RVProductPirceIndexCtrTest : public catalogue::test::PriceChartTest {
 protected:
  void open(double now = kJune10th2015) {
    // Must come before the page is created: the month on the button and the picker's range are
    // taken from the current time.
    env_.setWallNow(now);
    page_ = RVProductPirceIndexCtr::initWithInfor(
        Value::dictionary({{"scrollh", "401.000000"}, {"productid", "20001"}, {"distributorid", "1001"}}));
    host(page_, "指数");
    env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);  // the container shows its first page
  }
  // The page shown: the chart page loads, and 1.0 s later the month is asked.
  std::optional<net::TransferId> showAndAsk() {
    // Stops 1 ms short of the delay to show that nothing was asked early, then crosses it. The
    // result is empty when no request is pending, so callers assert it before use.
    env_.fastForwardBy(RVProductPirceIndexCtr::kLoadDelaySeconds - 0.001);
    EXPECT_FALSE(transport_->findPending(kPriceIndexOp)) << "asked before the delay";
    env_.fastForwardBy(0.001 + 1e-9);  // mock seconds add up in binary fractions
    return transport_->findPending(kPriceIndexOp);
  }
  void answer(net::TransferId id, const Value& priceindex) {
    // A failed ASSERT in a helper leaves only the helper, so the calling test still runs on to its
    // own checks.
    ASSERT_TRUE(transport_->replyJson(
        id,
        Value::dictionary({{"status", 1}, {"msg", ""}, {"data", Value::dictionary({{"priceindex", priceindex}})}})));
    env_.runUntilIdle();
  }
  // Prices are passed as texts with two decimals, such as "12.35", and so stand in quotes in the
  // script. Two empty lists give the script for a month without prices.
  static std::string script(const std::vector<std::string>& days, const std::vector<std::string>& prices) {
    Value d = Value::array();
    Value p = Value::array();
    for (const auto& day : days) { d.append(day); }
    for (const auto& price : prices) { p.append(price); }
    return "load(" + *AppUtils::dataTransferToJson(d) + "," + *AppUtils::dataTransferToJson(p) + ");";
  }
  void pickMonth(int year, int month) {
    auto picker = page_->monthPicker();
    // Picker rows count from 0: a year's row is its distance from minimumYear, and March (3) is
    // row 2. This only turns the wheels; the page's month changes when 确定 is tapped.
    picker->pickerView()->spinToRow(year - picker->minimumYear(), picker->yearComponent());
    picker->pickerView()->spinToRow(month - 1, picker->monthComponent());
  }
  // The picker, bar and shade have to appear and vanish together, so one missing piece makes this
  // false.
  bool pickerShown() const {
    return !page_->monthPicker()->isHidden() && !page_->toolBar()->isHidden() && page_->shadeV() &&
           page_->shadeV()->superview() == window_;
  }

  std::shared_ptr<RVProductPirceIndexCtr> page_;
};

TEST_F(RVProductPirceIndexCtrTest, AsksTheMonthBeforeTheCurrentOneASecondAfterTheChartPageLoaded) {
  open();
  EXPECT_EQ(page_->chooseMonthBtn()->currentTitle(), "2015年05月 ");
  EXPECT_EQ(page_->monthPicker()->superview(), window_);
  EXPECT_TRUE(page_->monthPicker()->isHidden());
  EXPECT_EQ(page_->lineChart()->resourcePage(), "line.html");
  auto id = showAndAsk();
  ASSERT_TRUE(id);
  auto fields = fieldsOf(*id);
  EXPECT_EQ(fields["year"], "2015");
  // The month is sent with two digits, "05" and not "5".
  EXPECT_EQ(fields["month"], "05");
  EXPECT_EQ(fields["productid"], "20001");
  EXPECT_EQ(fields["distributorid"], "1001");
  // Nothing may be drawn before the reply, even though the chart page has already loaded.
  EXPECT_TRUE(page_->lineChart()->evaluatedScripts().empty());
}

TEST_F(RVProductPirceIndexCtrTest, ADaysFirstRecordWinsAndPricesAreInTenThousands) {
  open();
  auto id = showAndAsk();
  ASSERT_TRUE(id);
  // Each record tests one rule. 123456 is divided by 10000 and rounded to "12.35", and the second
  // record of that day is dropped. The null and missing prices on 05-02 are skipped without using
  // up the day, so the later text "301234.5" still counts and gives "30.12". The date without a
  // time, 05-03, is left out. A price of 0 is a real price and gives "0.00".
  answer(*id, Value::parseJson(R"([
      {"price": 123456, "date": "2015-05-01 09:00:00"},
      {"price": 999999, "date": "2015-05-01 17:00:00"},
      {"price": null, "date": "2015-05-02 09:00:00"},
      {"date": "2015-05-02 09:30:00"},
      {"price": 150000, "date": "2015-05-03"},
      {"price": "301234.5", "date": "2015-05-02 10:00:00"},
      {"price": 0, "date": "2015-05-04 10:00:00"}])")
                  .value());
  const auto& chart = *page_->lineChart();
  EXPECT_EQ(lastScript(chart), script({"2015-05-01", "2015-05-02", "2015-05-04"}, {"12.35", "30.12", "0.00"}));
  EXPECT_TRUE(chart.isUserInteractionEnabled());
  // The handler drew the same lists.
  EXPECT_FALSE(chart.scriptCanvas()->isHidden());
  EXPECT_EQ(chart.scriptCanvas()->accessibilityLabel(), "3 points, low 0.00 on 2015-05-04, high 30.12 on 2015-05-02");
}

TEST_F(RVProductPirceIndexCtrTest, AnEmptyMonthSaysSoAndChartsTwoEmptyListsWithoutTouches) {
  // The server's "no prices" may come as an empty text, an empty array or null, and the three must
  // look the same to the user.
  for (const Value& empty : {Value(""), Value::array(), Value::null()}) {
    SCOPED_TRACE(empty.toJson());
    open();
    auto id = showAndAsk();
    ASSERT_TRUE(id);
    answer(*id, empty);
    // The script still runs with two empty lists, so the chart is redrawn as "0 points".
    EXPECT_EQ(lastScript(*page_->lineChart()), script({}, {}));
    EXPECT_FALSE(page_->lineChart()->isUserInteractionEnabled());
    EXPECT_TRUE(ui().findByText("无历史价格记录"));
    EXPECT_EQ(page_->lineChart()->scriptCanvas()->accessibilityLabel(), "0 points");
    // Take this page away and let its toast run out; otherwise the next round could find the old
    // message and pass without a new one.
    nav_->popViewControllerAnimated(false);
    env_.fastForwardBy(2);
  }
}

TEST_F(RVProductPirceIndexCtrTest, AFailedRequestLeavesTheChartAsItWas) {
  open();
  auto id = showAndAsk();
  ASSERT_TRUE(id);
  // Unlike an empty month, an HTTP error runs no script at all, so whatever the chart showed would
  // stay.
  ASSERT_TRUE(transport_->reply(*id, net::UrlResponse{500, {}, "down"}));
  env_.runUntilIdle();
  EXPECT_TRUE(page_->lineChart()->evaluatedScripts().empty());
  EXPECT_EQ(page_->chooseMonthBtn()->currentTitle(), "2015年05月 ");
}

TEST_F(RVProductPirceIndexCtrTest, TheConfirmedMonthIsChartedAndAskedAgainWhenThePageShowsAgain) {
  open();
  auto first = showAndAsk();
  ASSERT_TRUE(first);
  answer(*first, Value::array());
  env_.fastForwardBy(2);  // the toast over the window goes

  ASSERT_TRUE(ui().tap(page_->chooseMonthBtn()));
  EXPECT_TRUE(pickerShown());
  // Turning the wheels and then cancelling must change neither the button's month nor send a
  // request.
  pickMonth(2015, 2);
  ASSERT_TRUE(ui().tapText("取消"));  // nothing changes
  EXPECT_FALSE(pickerShown());
  EXPECT_EQ(page_->chooseMonthBtn()->currentTitle(), "2015年05月 ");
  EXPECT_FALSE(transport_->findPending(kPriceIndexOp));

  ASSERT_TRUE(ui().tap(page_->chooseMonthBtn()));
  pickMonth(2015, 3);
  ASSERT_TRUE(ui().tapText("确定"));
  EXPECT_FALSE(pickerShown());
  EXPECT_EQ(page_->chooseMonthBtn()->currentTitle(), "2015年03月 ");
  // The clock has not moved since the tap: a confirmed month is asked for at once, because the
  // delay applies to the loading of the chart page.
  auto chosen = transport_->findPending(kPriceIndexOp);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(fieldsOf(*chosen)["month"], "03");
  answer(*chosen, Value::parseJson(R"([{"price": 300000, "date": "2015-03-02 10:00:00"}])").value());
  EXPECT_EQ(lastScript(*page_->lineChart()), script({"2015-03-02"}, {"30.00"}));

  segment_->setSelect(0);  // the tab shown again: the chart page reloads
  auto again = showAndAsk();
  ASSERT_TRUE(again);
  // The choice outlives the reload; falling back to the month before the current one would ask for
  // "05" here.
  EXPECT_EQ(fieldsOf(*again)["month"], "03");
  EXPECT_EQ(page_->chooseMonthBtn()->currentTitle(), "2015年03月 ");
}

TEST_F(RVProductPirceIndexCtrTest, TheCurrentMonthCanBeChosenAfter2025) {
  open(kJune10th2027);
  EXPECT_EQ(page_->monthPicker()->maximumYear(), 2027);
  // The button starts on the previous month, May, while the picker stands on the current one,
  // June. Confirming without turning a wheel therefore asks for "06".
  EXPECT_EQ(page_->chooseMonthBtn()->currentTitle(), "2027年05月 ");
  ASSERT_TRUE(ui().tap(page_->chooseMonthBtn()));
  ASSERT_TRUE(ui().tapText("确定"));  // the picker starts on this month
  auto id = transport_->findPending(kPriceIndexOp);
  ASSERT_TRUE(id);
  EXPECT_EQ(fieldsOf(*id)["year"], "2027");
  EXPECT_EQ(fieldsOf(*id)["month"], "06");
}

TEST_F(RVProductPirceIndexCtrTest, ConfirmStaysTappableOnAWideScreen) {
  // The size is set before open() so that the page, bar and picker are laid out for 414 points.
  useScreen(414, 736);
  open();
  ASSERT_TRUE(ui().tap(page_->chooseMonthBtn()));
  // The bar has to span the whole window, since a button that lies outside its parent's bounds
  // gets no taps.
  EXPECT_EQ(page_->toolBar()->frame().width(), 414);
  // December 2014 needs both wheels to move, so year and month are both checked at this width.
  pickMonth(2014, 12);
  ASSERT_TRUE(ui().tapText("确定"));
  EXPECT_EQ(page_->chooseMonthBtn()->currentTitle(), "2014年12月 ");
  shoot("catalogue-price-index-picked-414.png");
}

TEST_F(RVProductPirceIndexCtrTest, PickerBarAndShadeLeaveTheWindowWithThePageAndTheDelayedLoadFindsNoPage) {
  open();
  ASSERT_TRUE(ui().tap(page_->chooseMonthBtn()));
  // Weak pointers let the test look at the window's views after the page is gone without keeping
  // them alive itself.
  std::weak_ptr<ui::View> picker = page_->monthPicker();
  std::weak_ptr<ui::View> bar = page_->toolBar();
  std::weak_ptr<ui::View> shade = page_->shadeV();
  env_.fastForwardBy(0.5);  // the chart page loaded; its delayed load is pending
  nav_->popViewControllerAnimated(false);
  // The fixture's references to the page, its container and the screen are all dropped; any one
  // left could keep the page alive and hide the case under test.
  page_.reset();
  segment_.reset();
  screen_.reset();
  env_.runUntilIdle();
  for (const auto& view : {picker, bar, shade}) {
    auto v = view.lock();
    // A view passes if it was destroyed or if something still holds it but it no longer has a
    // parent. What matters is that nothing is left on the window.
    EXPECT_TRUE(!v || !v->superview());
  }
  // This goes past the moment when the delayed load was due. Its callback must cope with the page
  // being gone and send no request.
  env_.fastForwardBy(2);
  EXPECT_FALSE(transport_->findPending(kPriceIndexOp));
}

TEST_F(RVProductPirceIndexCtrTest, PicturesOfTheChartAndTheOpenPicker) {
  open();
  auto id = showAndAsk();
  ASSERT_TRUE(id);
  // The series has 32 records for 29 days, as the 10th, 13th and 19th each have a second one at
  // 16:30 that is dropped. The lowest price, 310500, shows as 31.05 and the highest, 320300, as
  // 32.03.
  answer(*id, Value::parseJson(kSandboxMay2015).value());
  EXPECT_EQ(page_->lineChart()->scriptCanvas()->accessibilityLabel(),
            "29 points, low 31.05 on 2015-05-01, high 32.03 on 2015-05-27");
  EXPECT_EQ(ui().findByAccessibilityId("priceIndexChart"), page_->lineChart()->scriptCanvas());
  env_.fastForwardBy(2);  // the toast has gone
  shoot("catalogue-price-index.png");
  ASSERT_TRUE(ui().tap(page_->chooseMonthBtn()));
  shoot("catalogue-price-index-picker.png");
}

}  // namespace
