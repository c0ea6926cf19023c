/*
 * Checks the page that pairs a three-position slider with a price chart and a text listing the
 * cover of the chosen set. A record goes in through setInsuranceData, the chart page loads, and
 * from then on touches on the slider select a set. The tests compare the scripts sent to the
 * chart, the lit set name, the cover text and the box height. Expected scripts are built from the
 * same record, so the price values must reach the chart as they were sent.
 */
#include "Catalogue/RVProductDetailInsurancePriceCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "tests/Catalogue/PriceChartFixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using base::Value;

const char* const kInsuranceCover[] = {
    "交强险、车辆损失险、第三者责任险", "交强险、车辆损失险、第三者责任险（50万）、车上人员责任险、不计免赔特约险",
    "交强险、车辆损失险、第三者责任险（100万）、车上人员责任险（司机）、车上人员责任险（乘客）、全车盗抢险、"
    "玻璃单独破碎险、自燃损失险、车身划痕损失险、发动机涉水损失险、不计免赔特约险"};

// Entry i of "basic" describes the cover priced by "price" plus i. One price is a string among
// numbers, so the chart call has to cope with mixed types. The doubled braces are fmt's escape for
// literal ones.
Value insuranceRecord() {
  return Value::parseJson(fmt::format(R"({{
      "basic": ["{}", "{}", "{}"],
      "price0": [1950, 1880, 1820],
      "price1": ["3680.50", 3520, 3450],
      "price2": [6380, 6120, 5990]}})",
                                      kInsuranceCover[0], kInsuranceCover[1], kInsuranceCover[2]))
      .value();
}

/// The insurance detail's "价格" page with a record handed over as the detail page does.
class RVProductDetailInsurancePriceCtrTest : public catalogue::test::PriceChartTest {
 protected:
  void open(const Value& record) {
    page_ = RVProductDetailInsurancePriceCtr::create();
    // The page is hosted before it gets the record, and callers may read the chart only once the
    // loop is idle.
    host(page_);
    page_->setInsuranceData(record);
    env_.runUntilIdle();  // the chart page loads and shows the slider's set
  }
  // A finger down and up on the track where the slider reads `value`.
  void tapAtValue(double value) {
    auto& slider = *page_->slider();
    const ui::Rect track = slider.trackRectForBounds(slider.bounds());
    // The ends of the range lie 4 points inside the track, and the range is 0 to 2. On a track 208
    // points wide starting at 0, the value 0.5 gives 4 + 0.5 * 200 / 2 = 54.
    const double x = track.x() + 4 + value * (track.width() - 8) / 2;
    // The slider's own mapping confirms the computed x, so a change in its geometry fails here and
    // not as a puzzling wrong set.
    ASSERT_NEAR(slider.touchedValue(x), value, 1e-6);
    ASSERT_TRUE(ui().tapAt(slider.convertPointToView({x, slider.bounds().height() / 2}, nullptr)));
  }
  std::string chartOf(const Value& record, int set) {
    return "load(" + *AppUtils::dataTransferToJson(record["price" + std::to_string(set)]) + ");";
  }
  // Gives the index of the set drawn in the theme colour, or -1 when none is, and fails the test
  // if two are lit at once.
  int litSet() const {
    int lit = -1;
    for (size_t i = 0; i < page_->typeInsuranceArr().size(); ++i) {
      if (page_->typeInsuranceArr()[i]->textColor() == *WQFramework::themeColor()) {
        EXPECT_EQ(lit, -1) << "two sets lit";
        lit = static_cast<int>(i);
      }
    }
    return lit;
  }

  std::shared_ptr<RVProductDetailInsurancePriceCtr> page_;
};

TEST_F(RVProductDetailInsurancePriceCtrTest, TheLoadedChartPageShowsSetZero) {
  const Value record = insuranceRecord();
  open(record);
  const auto& chart = *page_->lineChart();
  EXPECT_EQ(chart.resourcePage(), "columnss.html");
  EXPECT_EQ(chart.evaluatedScripts(), std::vector<std::string>{chartOf(record, 0)});
  // The label comes from the chart's canvas, so it shows that the script took effect and was not
  // merely sent.
  EXPECT_EQ(chart.scriptCanvas()->accessibilityLabel(), "3 columns: 1950, 1880, 1820");
  EXPECT_EQ(page_->insuranceLabel()->text(), kInsuranceCover[0]);
  EXPECT_EQ(litSet(), 0);
}

TEST_F(RVProductDetailInsurancePriceCtrTest, ATouchJumpsToTheNearestSetAndLiftingShowsItAgain) {
  const Value record = insuranceRecord();
  open(record);
  struct Case {
    double value;
    int set;
    size_t scripts;  // chart calls of the tap: the touch-down's (when the set changes) and the lift's
  };
  // The cases build on each other, starting from set 0. A touch at 0.49 rounds to 0, which is
  // already shown, so only the lift draws: one script. At 0.5 it rounds up to 1, so touch-down and
  // lift both draw: two. Reordering the cases changes the counts.
  const Case cases[] = {{0.49, 0, 1}, {0.5, 1, 2}, {1.49, 1, 1}, {1.5, 2, 2}, {2, 2, 1}, {0.2, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const size_t before = page_->lineChart()->evaluatedScripts().size();
    tapAtValue(c.value);
    EXPECT_EQ(page_->slider()->value(), c.set);
    EXPECT_EQ(litSet(), c.set);
    EXPECT_EQ(page_->insuranceLabel()->text(), kInsuranceCover[c.set]);
    EXPECT_EQ(page_->lineChart()->evaluatedScripts().size() - before, c.scripts);
    EXPECT_EQ(lastScript(*page_->lineChart()), chartOf(record, c.set));
  }
}

TEST_F(RVProductDetailInsurancePriceCtrTest, TheCoverBoxGrowsWithItsText) {
  const Value record = insuranceRecord();
  open(record);
  const double width = ui::Screen::mainScreen()->bounds().width() - 80;
  bool grew = false;
  for (int set = 0; set < 3; ++set) {
    SCOPED_TRACE(set);
    page_->slider()->setValue(set);
    // The handler is called by hand after the value is set, so no touch is involved.
    page_->segmentValue();
    const double needed = AppUtils::getsize(kInsuranceCover[set], width, 11).height;
    // Text below 40 points gets a box of 40, and anything taller gets 10 points extra: 26 gives
    // 40, 55 gives 65.
    const double expected = needed < 40 ? 40 : needed + 10;
    grew = grew || expected > 40;
    EXPECT_EQ(page_->mainBg()->frame().height(), expected);
    EXPECT_EQ(page_->insuranceLabel()->frame().height(), expected);
  }
  EXPECT_TRUE(grew) << "the longest cover should need more than 40 points";
}

TEST_F(RVProductDetailInsurancePriceCtrTest, WithoutAllThreePriceListsThereIsNoChartAndMissingCoverIsBlank) {
  Value record = insuranceRecord();
  // One empty list is enough to suppress the chart for every set, though the other two still have
  // prices.
  record.set("price1", Value::array());
  record.set("basic", Value::array({kInsuranceCover[0], kInsuranceCover[1]}));
  open(record);
  // The round ends on 0, so the later tap at 2 is again a change of set, this time to the one
  // without a cover text.
  for (double value : {1.0, 2.0, 0.0}) { tapAtValue(value); }
  EXPECT_TRUE(page_->lineChart()->evaluatedScripts().empty());
  tapAtValue(2);
  EXPECT_EQ(page_->insuranceLabel()->text(), "");
  EXPECT_EQ(page_->mainBg()->frame().height(), 40);
}

TEST_F(RVProductDetailInsurancePriceCtrTest, PictureOfTheAllCoverSet) {
  open(insuranceRecord());
  tapAtValue(2);
  shoot("catalogue-insurance-price.png");
}

}  // namespace
