#include "tests/tools/Session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using tools::test::Session;
using Json = Session::Json;

constexpr double kChartWalkTimeout = 20;
// The detail's "加入购物车"/"马上抢" bar, over the page's bottom.
constexpr double kChartWalkBottomBar = 50;

std::string chartWalkShot(const std::string& name) {
  auto folder = std::filesystem::current_path() / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

bool chartWalkWait(Session& s, const std::string& by, const std::string& what) {
  return s.value({{"command", "wait"}, {"using", by}, {"value", what}, {"timeout", kChartWalkTimeout}}).is_object();
}

bool chartWalkIdle(Session& s) {
  return s.value({{"command", "idle"}, {"timeout", kChartWalkTimeout}}) == true;
}

// A short pause of real time: a wait for something that never shows.
void chartWalkPause(Session& s, double seconds) {
  s.call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", seconds}});
}

// The first match whose centre lies on the screen: the detail lays its need pages and
// their sub-pages side by side, so "价格" is there once per need.
Json chartWalkOnScreen(Session& s, const std::string& by, const std::string& what) {
  Json window = s.value({{"command", "find"}, {"using", "class"}, {"value", "Window"}});
  const double width = window.is_object() ? window["frame"][2].get<double>() : 375;
  const double height = window.is_object() ? window["frame"][3].get<double>() : 667;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Json all = s.value({{"command", "findAll"}, {"using", by}, {"value", what}});
    for (const auto& found : all) {
      const Json& f = found["frame"];
      const double x = f[0].get<double>() + f[2].get<double>() / 2;
      const double y = f[1].get<double>() + f[3].get<double>() / 2;
      if (x >= 0 && x < width && y >= 0 && y < height) { return found; }
    }
    chartWalkPause(s, 0.2);
  }
  ADD_FAILURE() << "nothing on screen has " << by << " " << what << ": "
                << s.value({{"command", "findAll"}, {"using", by}, {"value", what}}).dump();
  return nullptr;
}

// Taps the on-screen match once no toast or spinner covers it.
bool chartWalkTap(Session& s, const std::string& by, const std::string& what) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    Json found = chartWalkOnScreen(s, by, what);
    if (!found.is_object()) { return false; }
    Json reply = s.call({{"command", "tap"}, {"element", found["element"]}});
    if (reply.contains("value")) { return true; }
    if (reply["error"]["error"] != "element not interactable" && reply["error"]["error"] != "stale element reference") {
      ADD_FAILURE() << reply.dump();
      return false;
    }
    chartWalkPause(s, 0.1);
  }
  ADD_FAILURE() << what << " stayed covered";
  return false;
}

// The chart's text for the automation once it starts with `prefix` and differs from
// `before`; "" when it does not within the timeout.
std::string chartWalkText(Session& s, const std::string& chartId, const std::string& before,
                          const std::string& prefix = "") {
  std::string last;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Json found = s.call({{"command", "find"}, {"using", "id"}, {"value", chartId}});
    last = found.contains("value") ? found["value"].value("label", "") : "";
    if (!last.empty() && last != before && last.starts_with(prefix)) { return last; }
    chartWalkPause(s, 0.2);
  }
  ADD_FAILURE() << chartId << " stayed at \"" << last << "\"";
  return "";
}

// Scrolls the screen a little at a time until the element (the on-screen match among
// its twins) lies wholly between the navigation bar and the detail's bottom bar.
bool chartWalkScrollInto(Session& s, const std::string& by, const std::string& what) {
  Json window = s.value({{"command", "find"}, {"using", "class"}, {"value", "Window"}});
  const double height = window.is_object() ? window["frame"][3].get<double>() : 667;
  const double width = window.is_object() ? window["frame"][2].get<double>() : 375;
  for (int attempt = 0; attempt < 8; ++attempt) {
    Json all = s.value({{"command", "findAll"}, {"using", by}, {"value", what}});
    Json found;
    for (const auto& one : all) {
      const double x = one["frame"][0].get<double>() + one["frame"][2].get<double>() / 2;
      if (x >= 0 && x < width) {
        found = one;
        break;
      }
    }
    if (!found.is_object()) { return false; }
    const Json& f = found["frame"];
    const double top = f[1].get<double>();
    const double bottom = top + f[3].get<double>();
    if (top >= 64 && bottom <= height - kChartWalkBottomBar) { return true; }
    s.value({{"command", "scroll"}, {"direction", top < 64 ? "up" : "down"}, {"distance", 150}});
    if (!chartWalkIdle(s)) { return false; }
  }
  ADD_FAILURE() << what << " stayed off the screen";
  return false;
}

Json chartWalkDefaults() {
  return Json{{"isFirst", "isFirst"},
              {"isChoiceNeed", "0"},
              {"islogin", true},
              {"userid", "9001"},
              {"tokenid", "sandbox-token-9001"},
              {"username", "13800000001"},
              {"nickname", "测试车主"},
              {"usertype", "1"},
              {"avator", ""},
              {"mycityname9001", "上海"},
              {"mycityid9001", "2"}};
}

// A signed-in user opens a car's detail: its price index over a month, then another
// month chosen on the picker; the insurance prices of the full cover; the maintenance
// stops stepped on the slider. Each chart follows, on real time against the sandbox.
TEST(ChartWalkTest, PriceIndexInsuranceAndMaintenanceChartsFollowTheirControls) {
  Session s(chartWalkDefaults(), {});
  ASSERT_TRUE(s.ready());
  ASSERT_TRUE(chartWalkWait(s, "class", "TabBar"));
  ASSERT_TRUE(chartWalkIdle(s));
  s.closeAdIfShown();
  ASSERT_TRUE(s.tap("id", "mapListButton"));
  ASSERT_TRUE(chartWalkWait(s, "text", "上海徐汇奔驰4S店"));
  ASSERT_TRUE(s.tap("text", "上海徐汇奔驰4S店"));
  ASSERT_TRUE(chartWalkWait(s, "text", "奔驰 E级 2024款"));
  ASSERT_TRUE(chartWalkIdle(s));
  ASSERT_TRUE(s.tap("text", "奔驰 E级 2024款"));
  ASSERT_TRUE(chartWalkWait(s, "text", "意向金:¥1000.50"));
  ASSERT_TRUE(chartWalkIdle(s));

  // The price index of the month before this one.
  ASSERT_TRUE(chartWalkTap(s, "text", "指数"));
  const std::string first = chartWalkText(s, "priceIndexChart", "", "");
  ASSERT_NE(first.find(" points, low "), std::string::npos) << first;
  // The month button lies below the fold: the detail scrolls up, as a finger would.
  ASSERT_TRUE(chartWalkScrollInto(s, "id", "chooseMonthBtn"));
  Json button = chartWalkOnScreen(s, "id", "chooseMonthBtn");
  ASSERT_TRUE(button.is_object());
  const std::string firstMonth = button.value("text", "");
  EXPECT_EQ(firstMonth.size(), std::string("yyyy年MM月 ").size()) << firstMonth;
  ASSERT_TRUE(chartWalkIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", chartWalkShot("chart-walk-price-index")}}).is_object());

  // The picker opens on this month; a year back on its year wheel, then "确定".
  ASSERT_TRUE(chartWalkTap(s, "id", "chooseMonthBtn"));
  Json picker = s.value(
      {{"command", "wait"}, {"using", "id"}, {"value", "priceIndexMonthPicker"}, {"timeout", kChartWalkTimeout}});
  ASSERT_TRUE(picker.is_object());
  ASSERT_TRUE(chartWalkIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", chartWalkShot("chart-walk-month-picker")}}).is_object());
  const Json& pf = picker["frame"];
  const double bandY = pf[1].get<double>() + pf[3].get<double>() / 2;
  EXPECT_EQ(s.value({{"command", "tap"}, {"x", pf[0].get<double>() + pf[2].get<double>() / 4}, {"y", bandY - 32}}),
            true);
  ASSERT_TRUE(chartWalkIdle(s));
  ASSERT_TRUE(chartWalkTap(s, "text", "确定"));
  const std::string second = chartWalkText(s, "priceIndexChart", first);
  EXPECT_NE(second.find(" points, low "), std::string::npos) << second;
  button = chartWalkOnScreen(s, "id", "chooseMonthBtn");
  const std::string secondMonth = button.value("text", "");
  EXPECT_NE(secondMonth, firstMonth);
  ASSERT_TRUE(chartWalkIdle(s));
  EXPECT_TRUE(
      s.value({{"command", "screenshot"}, {"path", chartWalkShot("chart-walk-price-index-chosen")}}).is_object());
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "id"}, {"value", "priceIndexMonthPicker"}})["value"]["visible"],
            false);

  // Insurance: the full cover's three insurer prices.
  ASSERT_TRUE(chartWalkScrollInto(s, "text", "车险"));
  ASSERT_TRUE(chartWalkTap(s, "text", "车险"));
  ASSERT_TRUE(chartWalkWait(s, "text", "意向金：¥200"));
  ASSERT_TRUE(chartWalkTap(s, "text", "价格"));
  const std::string basic = chartWalkText(s, "insurancePriceChart", "", "3 columns: ");
  ASSERT_FALSE(basic.empty());
  ASSERT_TRUE(chartWalkScrollInto(s, "id", "insurancePriceSlider"));
  Json slider = chartWalkOnScreen(s, "id", "insurancePriceSlider");
  ASSERT_TRUE(slider.is_object());
  const Json& sf = slider["frame"];
  EXPECT_EQ(s.value({{"command", "tap"},
                     {"x", sf[0].get<double>() + sf[2].get<double>() - 4},
                     {"y", sf[1].get<double>() + sf[3].get<double>() / 2}}),
            true);
  const std::string full = chartWalkText(s, "insurancePriceChart", basic, "3 columns: ");
  EXPECT_FALSE(full.empty());
  EXPECT_TRUE(chartWalkWait(s, "text", "全险（含不计免赔）"));
  ASSERT_TRUE(chartWalkIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", chartWalkShot("chart-walk-insurance")}}).is_object());

  // Maintenance: the slider stepped on from the first stop.
  ASSERT_TRUE(chartWalkScrollInto(s, "text", "保养"));
  ASSERT_TRUE(chartWalkTap(s, "text", "保养"));
  ASSERT_TRUE(chartWalkWait(s, "text", "意向金：¥150"));
  ASSERT_TRUE(chartWalkTap(s, "text", "价格"));
  const std::string stop0 = chartWalkText(s, "maintainPriceChart", "", "");
  EXPECT_NE(stop0.find(" stops, stop 0 at "), std::string::npos) << stop0;
  EXPECT_TRUE(chartWalkWait(s, "text", "行驶公里数：5000公里"));
  ASSERT_TRUE(chartWalkScrollInto(s, "id", "maintainPriceSlider"));
  Json maintainSlider = chartWalkOnScreen(s, "id", "maintainPriceSlider");
  ASSERT_TRUE(maintainSlider.is_object());
  EXPECT_EQ(s.value({{"command", "swipe"}, {"element", maintainSlider["element"]}, {"direction", "right"}}), true);
  const std::string stepped = chartWalkText(s, "maintainPriceChart", stop0, "");
  EXPECT_EQ(stepped.find(" stops, stop 0 at "), std::string::npos) << stepped;
  EXPECT_EQ(s.call({{"command", "find"}, {"using", "text"}, {"value", "行驶公里数：5000公里"}})["error"]["error"],
            "no such element");
  ASSERT_TRUE(chartWalkIdle(s));
  EXPECT_TRUE(s.value({{"command", "screenshot"}, {"path", chartWalkShot("chart-walk-maintenance")}}).is_object());
  EXPECT_EQ(s.value({{"command", "quit"}}), true);
  EXPECT_EQ(s.app().wait(30), std::optional<int>(0));
}

}  // namespace
