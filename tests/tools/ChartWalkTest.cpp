#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

// The detail's "加入购物车"/"马上抢" bar, over the page's bottom.
constexpr double kChartWalkBottomBar = 50;

// The chart's text for the automation once it starts with `prefix` and differs from
// `before`; "" when it does not before the walk's hang guard.
std::string chartWalkText(Session& s, const std::string& chartId, const std::string& before,
                          const std::string& prefix = "") {
  std::string last;
  const bool changed = s.poll([&] {
    Json found = s.call({{"command", "find"}, {"using", "id"}, {"value", chartId}});
    last = found.contains("value") ? found["value"].value("label", "") : "";
    return !last.empty() && last != before && last.starts_with(prefix);
  });
  if (changed) { return last; }
  ADD_FAILURE() << chartId << " stayed at \"" << last << "\"";
  return "";
}

// A signed-in user opens a car's detail: its price index over a month, then another
// month chosen on the picker; the insurance prices of the full cover; the maintenance
// stops stepped on the slider. Each chart follows, on real time against the sandbox.
TEST(ChartWalkTest, PriceIndexInsuranceAndMaintenanceChartsFollowTheirControls) {
  Session s(tools::test::signedInDefaults(tools::test::kTestOwnerCarNeed), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(s.openProduct("上海徐汇奔驰4S店", "奔驰 E级 2024款"));
  ASSERT_TRUE(s.waitFor("text", "意向金:¥1000.50"));
  ASSERT_TRUE(s.idle());

  // The price index of the month before this one.
  ASSERT_TRUE(s.tapWhenUncovered("text", "指数"));
  const std::string first = chartWalkText(s, "priceIndexChart", "", "");
  ASSERT_NE(first.find(" points, low "), std::string::npos) << first;
  // The month button lies below the fold: the detail scrolls up, as a finger would.
  ASSERT_TRUE(s.scrollIntoView("id", "chooseMonthBtn", kChartWalkBottomBar));
  Json button = s.onScreen("id", "chooseMonthBtn");
  ASSERT_TRUE(button.is_object());
  const std::string firstMonth = button.value("text", "");
  EXPECT_EQ(firstMonth.size(), std::string("yyyy年MM月 ").size()) << firstMonth;
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("chart-walk-price-index"));

  // The picker opens on this month; a year back on its year wheel, then "确定".
  ASSERT_TRUE(s.tapWhenUncovered("id", "chooseMonthBtn"));
  Json picker = s.element("id", "priceIndexMonthPicker");
  ASSERT_TRUE(picker.is_object());
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("chart-walk-month-picker"));
  const Json& pf = picker["frame"];
  const double bandY = pf[1].get<double>() + pf[3].get<double>() / 2;
  EXPECT_EQ(s.value({{"command", "tap"}, {"x", pf[0].get<double>() + pf[2].get<double>() / 4}, {"y", bandY - 32}}),
            true);
  ASSERT_TRUE(s.idle());
  ASSERT_TRUE(s.tapWhenUncovered("text", "确定"));
  const std::string second = chartWalkText(s, "priceIndexChart", first);
  EXPECT_NE(second.find(" points, low "), std::string::npos) << second;
  button = s.onScreen("id", "chooseMonthBtn");
  const std::string secondMonth = button.value("text", "");
  EXPECT_NE(secondMonth, firstMonth);
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("chart-walk-price-index-chosen"));
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "id"}, {"value", "priceIndexMonthPicker"}})["value"]["visible"],
            false);

  // Insurance: the full cover's three insurer prices.
  ASSERT_TRUE(s.scrollIntoView("text", "车险", kChartWalkBottomBar));
  ASSERT_TRUE(s.tapWhenUncovered("text", "车险"));
  ASSERT_TRUE(s.waitFor("text", "意向金：¥200"));
  ASSERT_TRUE(s.tapWhenUncovered("text", "价格"));
  const std::string basic = chartWalkText(s, "insurancePriceChart", "", "3 columns: ");
  ASSERT_FALSE(basic.empty());
  ASSERT_TRUE(s.scrollIntoView("id", "insurancePriceSlider", kChartWalkBottomBar));
  Json slider = s.onScreen("id", "insurancePriceSlider");
  ASSERT_TRUE(slider.is_object());
  const Json& sf = slider["frame"];
  EXPECT_EQ(s.value({{"command", "tap"},
                     {"x", sf[0].get<double>() + sf[2].get<double>() - 4},
                     {"y", sf[1].get<double>() + sf[3].get<double>() / 2}}),
            true);
  const std::string full = chartWalkText(s, "insurancePriceChart", basic, "3 columns: ");
  EXPECT_FALSE(full.empty());
  EXPECT_TRUE(s.waitFor("text", "全险（含不计免赔）"));
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("chart-walk-insurance"));

  // Maintenance: the slider stepped on from the first stop.
  ASSERT_TRUE(s.scrollIntoView("text", "保养", kChartWalkBottomBar));
  ASSERT_TRUE(s.tapWhenUncovered("text", "保养"));
  ASSERT_TRUE(s.waitFor("text", "意向金：¥150"));
  ASSERT_TRUE(s.tapWhenUncovered("text", "价格"));
  const std::string stop0 = chartWalkText(s, "maintainPriceChart", "", "");
  EXPECT_NE(stop0.find(" stops, stop 0 at "), std::string::npos) << stop0;
  EXPECT_TRUE(s.waitFor("text", "行驶公里数：5000公里"));
  ASSERT_TRUE(s.scrollIntoView("id", "maintainPriceSlider", kChartWalkBottomBar));
  Json maintainSlider = s.onScreen("id", "maintainPriceSlider");
  ASSERT_TRUE(maintainSlider.is_object());
  EXPECT_EQ(s.value({{"command", "swipe"}, {"element", maintainSlider["element"]}, {"direction", "right"}}), true);
  const std::string stepped = chartWalkText(s, "maintainPriceChart", stop0, "");
  EXPECT_EQ(stepped.find(" stops, stop 0 at "), std::string::npos) << stepped;
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "行驶公里数：5000公里"}})["error"]["error"],
            "no such element");
  ASSERT_TRUE(s.idle());
  EXPECT_TRUE(s.screenshot("chart-walk-maintenance"));
  EXPECT_TRUE(s.quit());
}

}  // namespace
