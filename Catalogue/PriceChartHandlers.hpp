#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/kit/WebScriptHandlers.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"

#include <optional>

/// The product detail's chart pages drawn natively: the web view runs no script, so the
/// `load` of each page the price pages show is a handler registered for that page
/// (App/AppScenes.cpp registers them).
///   line.html        load(days, prices)          prices over the days as a line, the
///                                                 lowest and the highest marked;
///   columnss.html    load(prices)                one column per insurer in the legend's
///                                                 colours, with its value;
///   maintaince.html  load(labels, mileages, k)   one bar per mileage stop, stop k in
///                                                 the theme's colour.
/// Empty lists draw the axes only; a value that is no number draws as 0. Arguments of
/// the wrong shape (not lists where lists belong) draw nothing. Main thread only.
class PriceChartHandlers {
 public:
  PriceChartHandlers() = delete;

  static std::optional<ui::WebScriptDrawing> lineChart(const base::Value& arguments);
  static std::optional<ui::WebScriptDrawing> columnChart(const base::Value& arguments);
  static std::optional<ui::WebScriptDrawing> maintainChart(const base::Value& arguments);

  // The area inside the axes of a chart `size` big; columns and bars share it in equal
  // slots, each drawn in the middle half of its slot.
  static ui::Rect plotRect(ui::Size size);
  // The insurers' colours, in the legend's order.
  static ui::Color insurerColor(size_t index);
  // A number, or a text that is wholly one; anything else is 0.
  static double chartNumber(const base::Value& value);
};
