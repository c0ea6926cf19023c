#pragma once

#include "Platform/kit/WebView.hpp"
#include "Platform/ui/Label.hpp"

#include <memory>
#include <string>
#include <string_view>

/// What the three price chart pages share: the chart web view, how it loads its page
/// from the resources, the unit label and the two notes under a chart.
namespace PriceChartPage {

// A web view for a chart page: the page as its delegate, clear, no scrolling. Automation
// finds the drawn chart by `chartId` (its text says what it shows).
std::shared_ptr<ui::WebView> makeChartView(const ui::Rect& frame, std::weak_ptr<ui::WebViewDelegate> delegate,
                                           std::string chartId);
// Loads "<name>.html" of the resources through a file URL; false when it is missing.
bool loadChartPage(ui::WebView& chart, std::string_view name);
// The unit ("(万元)", "(元)") at (W − 70, y, 70, 20).
std::shared_ptr<ui::Label> addUnitLabel(ui::View& page, double y, std::string_view unit);
// The two notes from y1 down.
void addNotes(ui::View& page, double y1);

}  // namespace PriceChartPage
