/*
 * Turns script arguments into three charts: a price line, insurer columns and maintenance bars.
 * Each handler checks its arguments, converts the list items to numbers, and returns a drawing
 * made of a text summary and a draw function. The draw functions capture what they need by value,
 * so they can run after the handler has returned, and they work out the layout from the size given
 * to each call. plotRect() and chartAxes() give all three the same frame, and the two bar charts
 * also share chartSlotBar().
 */
#include "Catalogue/PriceChartHandlers.hpp"

#include "Platform/ui/Font.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Margins around the plot. The left one holds the line chart's axis values, the bottom one the
// labels written 4 points under the axis.
constexpr double kChartLeft = 44;
constexpr double kChartRight = 14;
constexpr double kChartTop = 18;
constexpr double kChartBottom = 22;
constexpr double kChartLabelSize = 10;

const ui::Color kChartAxisColor = ui::Color::fromRGB(0xAB, 0xAB, 0xAB);
const ui::Color kChartMarkColor = ui::Color::fromRGB(252, 139, 0);
const ui::Color kChartOtherStopColor = ui::Color::fromRGB(210, 210, 210);
const ui::Color kChartFallbackTheme = ui::Color::fromRGB(0x25, 0xAC, 0xDF);

void setChartColor(cairo_t* cr, const ui::Color& color) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
}

// Text centred on x, its top at y (or its bottom, when `above`).
void chartText(cairo_t* cr, const std::string& text, double x, double y, const ui::Color& color, bool above = false) {
  ui::TextLayout::Options options;
  options.font = ui::Font::system(kChartLabelSize);
  options.color = color;
  ui::TextLayout layout(text, options);
  ui::Size size = layout.size();
  layout.draw(cr, {x - size.width / 2, above ? y - size.height : y});
}

// Right-aligned at x, centred on y (the value axis).
void chartAxisText(cairo_t* cr, const std::string& text, double x, double y) {
  ui::TextLayout::Options options;
  options.font = ui::Font::system(kChartLabelSize);
  options.color = kChartAxisColor;
  ui::TextLayout layout(text, options);
  ui::Size size = layout.size();
  layout.draw(cr, {x - size.width, y - size.height / 2});
}

void chartAxes(cairo_t* cr, const ui::Rect& plot) {
  setChartColor(cr, kChartAxisColor);
  cairo_set_line_width(cr, 1);
  // The half-point offsets put the 1-wide lines just outside the plot: with plot.x() at 44 the
  // vertical line covers 43 to 44, so bars and dots do not start on top of it.
  cairo_move_to(cr, plot.x() - 0.5, plot.y());
  cairo_line_to(cr, plot.x() - 0.5, plot.y() + plot.height() + 0.5);
  cairo_line_to(cr, plot.x() + plot.width(), plot.y() + plot.height() + 0.5);
  cairo_stroke(cr);
}

void chartDot(cairo_t* cr, double x, double y, double radius, const ui::Color& color) {
  setChartColor(cr, color);
  // Drops any current point; otherwise cairo_arc would first add a straight line from it to the
  // start of the circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
  cairo_fill(cr);
}

ui::Color chartTheme() {
  return WQFramework::themeColor().value_or(kChartFallbackTheme);
}

// What a list item shows: a text as sent, a number as "%@" prints it.
std::string chartLabel(const base::Value& value) {
  // Text that chartNumber() cannot read is still shown as sent, although it is plotted as 0.
  return value.isText() || value.isNumber() ? value.description() : "0";
}

std::vector<double> chartNumbers(const base::Value& list) {
  std::vector<double> numbers;
  // Unreadable items become 0 instead of being skipped, so index i here stays index i in the
  // source list and its labels.
  for (const auto& item : list.items()) { numbers.push_back(PriceChartHandlers::chartNumber(item)); }
  return numbers;
}

std::string chartJoin(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) { out += (out.empty() ? "" : ", ") + part; }
  return out;
}

// Columns or bars in equal slots over the plot, from the axis up; 0 and below stay flat.
ui::Rect chartSlotBar(const ui::Rect& plot, size_t index, size_t count, double value, double top) {
  // A bar fills the middle half of its slot: 4 bars over a width of 200 get slots of 50, and bar 1
  // starts at 62.5 and is 25 wide.
  const double slot = plot.width() / static_cast<double>(std::max<size_t>(count, 1));
  // The tallest bar stops 14 points below the plot's top, which leaves room for a label above it.
  // In a plot 160 high with top 200, a value of 100 gives 100 / 200 * 146 = 73. A top of 0 or less
  // gives flat bars and avoids dividing by zero.
  const double height = top > 0 ? std::max(0.0, value) / top * (plot.height() - 14) : 0;
  return ui::Rect(plot.x() + slot * (static_cast<double>(index) + 0.25), plot.y() + plot.height() - height, slot / 2,
                  height);
}

}  // namespace

ui::Rect PriceChartHandlers::plotRect(ui::Size size) {
  // A size of 320 × 200 gives a plot of 262 × 160 at (44, 18). Sizes smaller than the margins give
  // 0, not a negative extent.
  return ui::Rect(kChartLeft, kChartTop, std::max(0.0, size.width - kChartLeft - kChartRight),
                  std::max(0.0, size.height - kChartTop - kChartBottom));
}

ui::Color PriceChartHandlers::insurerColor(size_t index) {
  static const ui::Color kColours[] = {ui::Color::fromRGB(35, 175, 231), ui::Color::fromRGB(252, 139, 0),
                                       ui::Color::fromRGB(138, 138, 138)};
  // Colours repeat after three, so index 3 gets the colour of index 0.
  return kColours[index % 3];
}

double PriceChartHandlers::chartNumber(const base::Value& value) {
  if (value.isInteger() || value.isReal()) { return value.doubleValue(); }
  if (!value.isText() || value.text().empty()) { return 0; }
  const std::string& text = value.text();
  char* end = nullptr;
  double number = std::strtod(text.c_str(), &end);
  // Blanks after the number are accepted, other leftovers are not: "12.5 " reads 12.5, while
  // "1,200" stops at the comma and reads 0. Overflow to infinity also reads 0.
  while (end && (*end == ' ' || *end == '\t')) { ++end; }
  if (!end || *end != '\0' || !std::isfinite(number)) { return 0; }
  return number;
}

std::optional<ui::WebScriptDrawing> PriceChartHandlers::lineChart(const base::Value& arguments) {
  const base::Value days = arguments.at(0);
  const base::Value prices = arguments.at(1);
  if (!days.isArray() || !prices.isArray()) { return std::nullopt; }
  const std::vector<double> values = chartNumbers(prices);
  const size_t n = values.size();
  size_t low = 0;
  size_t high = 0;
  for (size_t i = 1; i < n; ++i) {
    // The strict comparisons keep the first of equal values, so a low reached on two days is
    // reported for the earlier index.
    if (values[i] < values[low]) { low = i; }
    if (values[i] > values[high]) { high = i; }
  }
  ui::WebScriptDrawing drawing;
  drawing.text =
      n == 0 ? "0 points"
             : fmt::format("{} points, low {} on {}, high {} on {}", n, chartLabel(prices.at(low)),
                           days.at(low).description(), chartLabel(prices.at(high)), days.at(high).description());
  const ui::Color theme = chartTheme();
  // Captures the theme colour as it was when the handler ran; a later theme change does not alter
  // this drawing.
  drawing.draw = [days, prices, values, low, high, theme](cairo_t* cr, ui::Size size) {
    const ui::Rect plot = plotRect(size);
    chartAxes(cr, plot);
    // low and high are 0 for an empty list, so this return must come before they are used as
    // indices.
    if (values.empty()) { return; }
    const double lo = values[low];
    const double hi = values[high];
    const double usable = plot.height() - 24;
    auto x = [&](size_t i) {
      // A single point sits in the middle, as the spacing formula would divide by size - 1 = 0.
      // Otherwise the points keep 6 from both edges: 5 points over a width of 262 are 250 / 4 =
      // 62.5 apart.
      return values.size() == 1
                 ? plot.x() + plot.width() / 2
                 : plot.x() + 6 + static_cast<double>(i) * (plot.width() - 12) / static_cast<double>(values.size() - 1);
    };
    auto y = [&](double v) {
      // The lowest value lies 6 above the plot's bottom and the highest 18 below its top, leaving
      // room for the label over it. In a plot 160 high these are offsets 154 and 154 - 136 = 18.
      // Equal values give a level line at half height instead of 0 / 0.
      return hi > lo ? plot.y() + plot.height() - 6 - (v - lo) / (hi - lo) * usable : plot.y() + plot.height() / 2;
    };
    setChartColor(cr, theme);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < values.size(); ++i) {
      if (i == 0) {
        cairo_move_to(cr, x(i), y(values[i]));
      } else {
        cairo_line_to(cr, x(i), y(values[i]));
      }
    }
    cairo_stroke(cr);
    for (size_t i = 0; i < values.size(); ++i) { chartDot(cr, x(i), y(values[i]), 1.5, theme); }
    // The marks' values beside their dots, on the side with room (the highest above).
    for (size_t i : {low, high}) {
      chartDot(cr, x(i), y(values[i]), 3.5, kChartMarkColor);
      const std::string label = chartLabel(prices.at(i));
      if (i == high) {
        const double labelX = std::clamp(x(i), plot.x() + 16, plot.x() + plot.width() - 16);
        chartText(cr, label, labelX, y(values[i]) - 5, kChartMarkColor, /*above=*/true);
        continue;
      }
      const double width = ui::TextLayout::singleLineSize(label, ui::Font::system(kChartLabelSize)).width;
      // The low label goes right of its dot if it fits, else left. With the plot ending at 306, a
      // dot at 300 and a label 28 wide, 334 is too far, so the text is centred at 300 - 6 - 14 =
      // 280.
      const bool right = x(i) + 6 + width <= plot.x() + plot.width();
      chartText(cr, label, right ? x(i) + 6 + width / 2 : x(i) - 6 - width / 2, y(values[i]) - 12, kChartMarkColor);
    }
    chartAxisText(cr, fmt::format("{:.2f}", hi), plot.x() - 4, y(hi));
    // With equal values both labels would land on the same spot, so only one is written.
    if (hi > lo) { chartAxisText(cr, fmt::format("{:.2f}", lo), plot.x() - 4, y(lo)); }
    // The first and the last day under the axis, as "MM-dd".
    auto dayLabel = [&](size_t i) {
      std::string day = days.at(i).description();
      // A text of ten characters is taken as "YYYY-MM-DD" and loses its first five; any other
      // length is shown whole.
      return day.size() == 10 ? day.substr(5) : day;
    };
    const double axisY = plot.y() + plot.height() + 4;
    // chartText() centres on x, so the end labels are moved in to at least 14 from the plot's
    // edges; the end dots themselves are only 6 in.
    chartText(cr, dayLabel(0), std::max(x(0), plot.x() + 14), axisY, kChartAxisColor);
    if (values.size() > 1) {
      chartText(cr, dayLabel(values.size() - 1), std::min(x(values.size() - 1), plot.x() + plot.width() - 14), axisY,
                kChartAxisColor);
    }
  };
  return drawing;
}

std::optional<ui::WebScriptDrawing> PriceChartHandlers::columnChart(const base::Value& arguments) {
  const base::Value prices = arguments.at(0);
  if (!prices.isArray()) { return std::nullopt; }
  const std::vector<double> values = chartNumbers(prices);
  std::vector<std::string> labels;
  for (const auto& item : prices.items()) { labels.push_back(chartLabel(item)); }
  ui::WebScriptDrawing drawing;
  drawing.text = fmt::format("{} columns: {}", values.size(), chartJoin(labels));
  drawing.draw = [values, labels](cairo_t* cr, ui::Size size) {
    const ui::Rect plot = plotRect(size);
    chartAxes(cr, plot);
    // max_element on an empty list returns end(), which must not be dereferenced, hence the 0. The
    // columns are scaled to the largest price, not to a fixed range.
    const double top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    for (size_t i = 0; i < values.size(); ++i) {
      const ui::Rect bar = chartSlotBar(plot, i, values.size(), values[i], top);
      setChartColor(cr, insurerColor(i));
      cairo_rectangle(cr, bar.x(), bar.y(), bar.width(), bar.height());
      cairo_fill(cr);
      chartText(cr, labels[i], bar.x() + bar.width() / 2, bar.y() - 2, kChartAxisColor, /*above=*/true);
    }
  };
  return drawing;
}

std::optional<ui::WebScriptDrawing> PriceChartHandlers::maintainChart(const base::Value& arguments) {
  const base::Value names = arguments.at(0);
  const base::Value mileages = arguments.at(1);
  const base::Value stop = arguments.at(2);
  if (!names.isArray() || !mileages.isArray() || !stop.isNumber()) { return std::nullopt; }
  const std::vector<double> values = chartNumbers(mileages);
  const long long chosen = stop.integerValue();
  std::vector<std::string> labels;
  for (const auto& item : mileages.items()) { labels.push_back(chartLabel(item)); }
  ui::WebScriptDrawing drawing;
  // The size is cast to signed so that a stop of -1 compares as negative. This test also guards
  // the labels index below; values and labels come from the same list and have equal length.
  const bool inRange = chosen >= 0 && chosen < static_cast<long long>(values.size());
  drawing.text =
      inRange ? fmt::format("{} stops, stop {} at {}", values.size(), chosen, labels[static_cast<size_t>(chosen)])
              : fmt::format("{} stops, none chosen", values.size());
  const ui::Color theme = chartTheme();
  drawing.draw = [values, labels, chosen, theme](cairo_t* cr, ui::Size size) {
    const ui::Rect plot = plotRect(size);
    chartAxes(cr, plot);
    const double top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    for (size_t i = 0; i < values.size(); ++i) {
      const ui::Rect bar = chartSlotBar(plot, i, values.size(), values[i], top);
      // An index outside the list matches no bar, so every bar keeps the grey colour, in line with
      // "none chosen" in the text.
      const bool isChosen = static_cast<long long>(i) == chosen;
      setChartColor(cr, isChosen ? theme : kChartOtherStopColor);
      cairo_rectangle(cr, bar.x(), bar.y(), bar.width(), bar.height());
      cairo_fill(cr);
      // Labels stand under the axis here, not above the bars as in columnChart(), so they share
      // one line whatever the bar heights.
      chartText(cr, labels[i], bar.x() + bar.width() / 2, plot.y() + plot.height() + 4,
                isChosen ? theme : kChartAxisColor);
    }
  };
  return drawing;
}
