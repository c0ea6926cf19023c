/*
 * Exercises the page where a slider steps through maintenance stops while a chart and two labels
 * follow. SetUp hosts the page without data, so a test can look at the empty state or call
 * handOver to supply rows and mileage limits. After that, slider movement picks a row by index,
 * and the row supplies the mileage text, the work text and the last argument of the chart script.
 */
#include "Catalogue/RVProductDetailMaintainPriceCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "tests/Catalogue/PriceChartFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using base::Value;

// The second mileage is a string among numbers, and the chart script is expected to keep it that
// way.
Value maintainRows() {
  return Value::parseJson(R"([
      {"km": 5000, "bytype": "更换机油、机油滤清器"},
      {"km": "10000", "bytype": "更换机油、机油滤清器，检查刹车片"},
      {"km": 20000, "bytype": "更换机油、机油滤清器、空气滤清器、空调滤清器"},
      {"km": 30000, "bytype": "更换机油、三滤、刹车油，检查轮胎与底盘"}])")
      .value();
}

/// The maintenance detail's "价格" page with four stops handed over as the detail page does.
class RVProductDetailMaintainPriceCtrTest : public catalogue::test::PriceChartTest {
 protected:
  void SetUp() override {
    page_ = RVProductDetailMaintainPriceCtr::create();
    host(page_);
  }
  void handOver() {
    // Smallest and largest mileage as the server sends them, not the first and last rows.
    page_->setDistanceArr(maintainRows(), "40000", "3000", "16250");
    env_.runUntilIdle();
  }
  // Builds the script expected at a stop: a list with one name entry per row, the mileages as
  // sent, and the stop's index counted from 0.
  static std::string chartAt(int stop) {
    Value rows = maintainRows();
    Value names = Value::array();
    Value kms = Value::array();
    for (const auto& row : rows.items()) {
      names.append("");
      kms.append(row["km"]);
    }
    return "load(" + *AppUtils::dataTransferToJson(names) + "," + *AppUtils::dataTransferToJson(kms) + "," +
           std::to_string(stop) + ");";
  }
  // Drags the thumb from where it is to where the slider reads `value`.
  void dragTo(double value) {
    auto& slider = *page_->slider();
    const ui::Rect track = slider.trackRectForBounds(slider.bounds());
    const ui::Rect thumb = slider.thumbRectForBounds(slider.bounds(), track, slider.value());
    const double y = slider.bounds().height() / 2;
    // The thumb's centre travels the track width less the thumb width over the whole range, which
    // starts at 0. With a track of 230, a thumb of 30 and a maximum of 3, going from 0 to 2.7
    // takes 2.7 * 200 / 3 = 180 points.
    ASSERT_TRUE(ui().drag(page_->slider(), {thumb.x() + thumb.width() / 2, y},
                          {thumb.x() + thumb.width() / 2 +
                               (value - slider.value()) * (track.width() - thumb.width()) / slider.maximumValue(),
                           y},
                          8));
  }

  std::shared_ptr<RVProductDetailMaintainPriceCtr> page_;
};

TEST_F(RVProductDetailMaintainPriceCtrTest, BeforeTheDataTheSliderChangesNothing) {
  ASSERT_TRUE(ui().tap(page_->slider()));
  dragTo(0.8);
  EXPECT_EQ(page_->distanLabel()->text(), "");
  EXPECT_EQ(page_->maintainLabel()->text(), "");
  EXPECT_TRUE(page_->lineChart()->evaluatedScripts().empty());
  // The chart page itself is not loaded until there is data to draw.
  EXPECT_EQ(page_->lineChart()->resourcePage(), "");
}

TEST_F(RVProductDetailMaintainPriceCtrTest, TheDataSetsTheRangeTheEndsAndTheFirstStop) {
  handOver();
  EXPECT_EQ(page_->slider()->minimumValue(), 0);
  // Slider values are row indexes, so four rows end at 3.
  EXPECT_EQ(page_->slider()->maximumValue(), 3);
  // The end labels come from the limits handed over, 3000 and 40000, while the rows run from 5000
  // to 30000.
  EXPECT_EQ(page_->minLabel()->text(), "3000公里");
  EXPECT_EQ(page_->maxLabel()->text(), "40000公里");
  EXPECT_EQ(page_->distanLabel()->text(), "行驶公里数：5000公里");
  EXPECT_EQ(page_->maintainLabel()->text(), "更换机油、机油滤清器");
  EXPECT_EQ(page_->lineChart()->resourcePage(), "maintaince.html");
  EXPECT_EQ(page_->lineChart()->evaluatedScripts(), std::vector<std::string>{chartAt(0)});
  EXPECT_EQ(page_->lineChart()->scriptCanvas()->accessibilityLabel(), "4 stops, stop 0 at 5000");
}

TEST_F(RVProductDetailMaintainPriceCtrTest, DraggingMovesInWholeStepsWithTheChartFollowing) {
  handOver();
  dragTo(2.7);
  const auto& scripts = page_->lineChart()->evaluatedScripts();
  // One script comes from the initial load, so more than two means that the chart was redrawn
  // during the drag and not just at its end.
  ASSERT_GT(scripts.size(), 2u);
  for (const auto& script : scripts) {
    EXPECT_TRUE(script == chartAt(0) || script == chartAt(1) || script == chartAt(2)) << script;
  }
  // The position is cut down to a whole step, not rounded: 2.7 gives stop 2, and stop 3 must not
  // appear among the scripts either.
  EXPECT_EQ(page_->slider()->value(), 2);
  EXPECT_EQ(scripts.back(), chartAt(2));
  EXPECT_EQ(page_->distanLabel()->text(), "行驶公里数：20000公里");
  EXPECT_EQ(page_->maintainLabel()->text(), "更换机油、机油滤清器、空气滤清器、空调滤清器");

  // A tap elsewhere on the track shows the current stop again.
  const size_t before = scripts.size();
  // The tap does not move the thumb, yet it still redraws the chart, once.
  ASSERT_TRUE(ui().tap(page_->slider()));
  EXPECT_EQ(page_->slider()->value(), 2);
  EXPECT_EQ(page_->lineChart()->evaluatedScripts().size(), before + 1);
  EXPECT_EQ(lastScript(*page_->lineChart()), chartAt(2));
  shoot("catalogue-maintain-price.png");
}

}  // namespace
