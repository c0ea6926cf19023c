/*
 * Calls the three chart handlers directly, without a web view, on argument lists parsed from JSON.
 * A handler returns no drawing when the arguments have the wrong shape, and otherwise a drawing
 * with a summary text. draw() puts it on a canvas, saves a picture and returns a rendered image,
 * in which the tests sample single pixels at places worked out from
 * PriceChartHandlers::plotRect().
 */
#include "Catalogue/PriceChartHandlers.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/kit/WebScriptCanvas.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "tests/support/ReferencePicture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using base::Value;

// Shared by the canvas and the plotRect() calls; if the two used different sizes, the samples
// would miss the bars.
constexpr ui::Size kChartSize{320, 160};

/// Each handler drawn on a canvas the size of a chart page, rendered at scale 1.
class PriceChartHandlersTest : public testing::Test {
 protected:
  // Goes by the running program's own path, so the pictures land beside it whatever the working
  // directory is.
  static std::filesystem::path shotPath(const std::string& name) {
    std::error_code error;
    auto dir = std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "screenshots";
    std::filesystem::create_directories(dir, error);
    return dir / name;
  }
  ui::ImagePtr draw(const std::optional<ui::WebScriptDrawing>& drawing, const std::string& shot) {
    auto canvas = ui::WebScriptCanvas::create(ui::Rect({0, 0}, kChartSize));
    canvas->setDrawing(drawing);
    EXPECT_TRUE(ui::test::writePicture(*canvas, shotPath(shot)));
    // At scale 1 a point is a pixel, so plot coordinates can be used as pixel positions.
    return ui::Renderer::render(*canvas, 1);
  }
  // The colour just above the axis in the middle of slot `index` of `count`.
  static ui::Color slotColor(const ui::ImagePtr& image, size_t index, size_t count) {
    const ui::Rect plot = PriceChartHandlers::plotRect(kChartSize);
    const double slot = plot.width() / static_cast<double>(count);
    // Samples the middle of the slot: index 1 of 4 lies at 1.5 / 4 = 0.375 of the plot's width.
    // Staying 3 points above the bottom edge catches low bars too.
    return image->pixelAt(static_cast<int>(plot.x() + slot * (static_cast<double>(index) + 0.5)),
                          static_cast<int>(plot.y() + plot.height() - 3));
  }
  // Allows about 5 steps of 255 per channel for rounding; alpha is not compared.
  static bool near(const ui::Color& a, const ui::Color& b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
  }

  base::test::TaskEnvironment env_;
};

TEST_F(PriceChartHandlersTest, ArgumentsOfTheWrongShapeDrawNothing) {
  const char* lines[] = {"[]", "[[]]", "[{}, []]", R"(["a", "b"])"};
  for (const char* args : lines) {
    EXPECT_FALSE(PriceChartHandlers::lineChart(Value::parseJson(args).value())) << args;
  }
  EXPECT_FALSE(PriceChartHandlers::columnChart(Value::parseJson("[3]").value()));
  // In turn: the chosen stop is absent, is a text instead of a number, and a number stands where
  // the first list belongs.
  const char* stops[] = {"[[], []]", R"([[], [], "1"])", "[1, [], 0]"};
  for (const char* args : stops) {
    EXPECT_FALSE(PriceChartHandlers::maintainChart(Value::parseJson(args).value())) << args;
  }
}

TEST_F(PriceChartHandlersTest, EmptyListsDrawTheAxesOnly) {
  auto line = PriceChartHandlers::lineChart(Value::parseJson("[[], []]").value());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "0 points");
  auto image = draw(line, "catalogue-chart-empty.png");
  const ui::Rect plot = PriceChartHandlers::plotRect(kChartSize);
  // Rendered over white: the plot stays white, the axis is grey.
  EXPECT_TRUE(near(image->pixelAt(static_cast<int>(plot.x() + plot.width() / 2), static_cast<int>(plot.y() + 20)),
                   ui::Color::white()));
  // The axis is drawn just outside the plot rectangle, hence the sample one pixel to its left.
  EXPECT_FALSE(
      near(image->pixelAt(static_cast<int>(plot.x() - 1), static_cast<int>(plot.y() + 20)), ui::Color::white()));
}

TEST_F(PriceChartHandlersTest, ColumnsTakeTheLegendsColoursAndANonNumberDrawsAsZero) {
  // The bad value keeps its slot: "n/a" gets no visible bar, yet 3450 is still the third column
  // with colour 2. The summary shows the values as they came, not as drawn.
  auto columns = PriceChartHandlers::columnChart(Value::parseJson(R"([["3680.50", "n/a", 3450]])").value());
  ASSERT_TRUE(columns);
  EXPECT_EQ(columns->text, "3 columns: 3680.50, n/a, 3450");
  auto image = draw(columns, "catalogue-chart-columns.png");
  EXPECT_TRUE(near(slotColor(image, 0, 3), PriceChartHandlers::insurerColor(0)));
  EXPECT_FALSE(near(slotColor(image, 1, 3), PriceChartHandlers::insurerColor(1)));
  EXPECT_TRUE(near(slotColor(image, 2, 3), PriceChartHandlers::insurerColor(2)));
}

TEST_F(PriceChartHandlersTest, TheChosenStopsBarIsInTheThemeColour) {
  const Value stops = Value::parseJson(R"([["", "", "", ""], [5000, "10000", 20000, 30000]])").value();
  const ui::Color theme = *WQFramework::themeColor();
  for (int chosen = 0; chosen < 4; ++chosen) {
    SCOPED_TRACE(chosen);
    // Copied each round so that stops keeps its two lists and the chosen index is always the third
    // argument.
    Value args = stops.deepCopy();
    args.append(chosen);
    auto bars = PriceChartHandlers::maintainChart(args);
    ASSERT_TRUE(bars);
    auto image = draw(bars, "catalogue-chart-maintain-" + std::to_string(chosen) + ".png");
    for (size_t i = 0; i < 4; ++i) {
      // Checks all four slots, so a second highlighted bar fails as surely as a missing one.
      EXPECT_EQ(near(slotColor(image, i, 4), theme), static_cast<int>(i) == chosen) << i;
    }
  }
}

TEST_F(PriceChartHandlersTest, TheLineMarksItsLowestAndHighestDay) {
  auto line = PriceChartHandlers::lineChart(
      Value::parseJson(R"([["2015-05-01", "2015-05-02", "2015-05-03"], ["31.05", "32.03", "x"]])").value());
  ASSERT_TRUE(line);
  // "x" counts as zero and is therefore the lowest of the three, but the text quotes it unchanged.
  EXPECT_EQ(line->text, "3 points, low x on 2015-05-03, high 32.03 on 2015-05-02");
  draw(line, "catalogue-chart-line.png");
}

}  // namespace
