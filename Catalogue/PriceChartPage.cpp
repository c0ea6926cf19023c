/*
 * Builds the parts a price chart page puts together: a see-through web view that does not scroll
 * by itself, the unit at the right edge and two notes below. The view comes back without a page;
 * loadChartPage is the separate step that gives it one from the resources. Positions across the
 * page come from the main screen's width, not from the view passed in.
 */
#include "Catalogue/PriceChartPage.hpp"

#include "Platform/base/Bundle.hpp"
#include "Platform/kit/WebScriptCanvas.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Widgets/UILabel+WQFramework.hpp"

#include <string>

namespace PriceChartPage {

std::shared_ptr<ui::WebView> makeChartView(const ui::Rect& frame, std::weak_ptr<ui::WebViewDelegate> delegate,
                                           std::string chartId) {
  auto chart = ui::WebView::create(frame);
  chart->scriptCanvas()->setAccessibilityIdentifier(std::move(chartId));
  chart->setDelegate(std::move(delegate));
  // A clear colour alone is not enough: the view must also be marked not opaque for what lies
  // behind the chart to show through.
  chart->setBackgroundColor(ui::Color::clear());
  chart->setOpaque(false);
  chart->setScalesPageToFit(true);
  chart->scrollView()->setScrollEnabled(false);
  return chart;
}

bool loadChartPage(ui::WebView& chart, std::string_view name) {
  // A missing resource leaves the chart untouched and only reports false.
  auto file = base::Bundle::pathForResource(name, "html");
  if (!file) { return false; }
  chart.loadRequest(ui::WebRequest::get(ui::WebRequest::fileUrl(*file)));
  return true;
}

std::shared_ptr<ui::Label> addUnitLabel(ui::View& page, double y, std::string_view unit) {
  const double w = ui::Screen::mainScreen()->bounds().width();
  // On a 320-wide screen the label starts at 250 and ends at the right edge.
  auto label = WQFramework::createWithFrame(ui::Rect(w - 70, y, 70, 20), std::string(unit), ui::Color::gray(),
                                            ui::Font::system(12), ui::TextAlignment::center);
  page.addSubview(label);
  return label;
}

void addNotes(ui::View& page, double y1) {
  const double w = ui::Screen::mainScreen()->bounds().width();
  page.addSubview(WQFramework::createWithFrame(ui::Rect(15, y1, w - 30, 20),
                                               "以上杭州报价仅供参考，请以当地实际成交价格为准", ui::Color::gray(),
                                               ui::Font::system(12), ui::TextAlignment::center));
  // The first note is 20 high, so this one starts where it ends.
  page.addSubview(WQFramework::createWithFrame(ui::Rect(15, y1 + 20, w - 60, 20), "团购价格还可以更低哦",
                                               ui::Color::gray(), ui::Font::system(12), ui::TextAlignment::center));
}

}  // namespace PriceChartPage
