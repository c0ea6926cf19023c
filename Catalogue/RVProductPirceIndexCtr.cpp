/*
 * Charts one month of a product's prices in a web view and lets the user pick another month.
 * UIInitWithFrame builds the views and sets chartedMonth_; subReloadData then loads the chart
 * page, and its finish callback requests the prices after a short delay. Replies pass through
 * applyPrices to dataHandle, which hands the points to the page's script. The picker, its bar and
 * the shade sit in the key window rather than in this page's view, so the page shows, hides and
 * finally removes them itself.
 */
#include "Catalogue/RVProductPirceIndexCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/Dates.hpp"
#include "AppCore/F.hpp"
#include "Catalogue/PriceChartPage.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/Dates.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace {

constexpr double kPriceIndexBarHeight = 44;

// The result can be null while the application has no key window; buildPicker and showDatePick
// test for that.
std::shared_ptr<ui::Window> priceIndexKeyWindow() {
  return ui::Application::sharedApplication()->keyWindow();
}

std::shared_ptr<ui::Button> priceIndexBarButton(const ui::Rect& frame, const std::string& title) {
  auto button = ui::Button::create(frame);
  button->setTitle(title);
  button->setTitleColor(WQFramework::themeTxtDarkColor());
  button->titleLabel()->setFont(ui::Font::system(14));
  return button;
}

}  // namespace

std::shared_ptr<RVProductPirceIndexCtr> RVProductPirceIndexCtr::initWithInfor(base::Value information) {
  auto page = std::shared_ptr<RVProductPirceIndexCtr>(new RVProductPirceIndexCtr());
  page->information_ = std::move(information);
  return page;
}

RVProductPirceIndexCtr::~RVProductPirceIndexCtr() {
  // A chart load still waiting for its delay has no page left to serve.
  pendingLoad_.cancel();
  // They live in the key window, above every screen: they go with the page.
  for (const auto& view : {std::static_pointer_cast<ui::View>(monthPicker_), toolBar_, shadeV_}) {
    if (view) { view->removeFromSuperview(); }
  }
}

std::string RVProductPirceIndexCtr::formatDate(double date) {
  // A date in May 2015 becomes "2015年05月 ", with the month padded to two digits and a space at the
  // end.
  return base::DateFormatter("y年MM月 ").stringFromDate(date);
}

double RVProductPirceIndexCtr::getPriousorLaterDateFromDate(double date, int months) {
  // A negative count goes back in time: -1 from January 2016 lands in December 2015.
  return base::Calendar().dateByAddingMonths(date, months);
}

void RVProductPirceIndexCtr::UIInitWithFrame(const ui::Rect& frame) {
  auto self = base::weakSelf(this).lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();
  // The container has placed the page; only its size comes from the frame.
  view()->setFrame(ui::Rect(view()->frame().x(), view()->frame().y(), frame.width(), frame.height()));

  PriceChartPage::addUnitLabel(*view(), 2, "(万元)");

  chooseMonthBtn_ = ui::Button::create(ui::Rect(0, 205, 155, 33));
  chooseMonthBtn_->setBackgroundImage(ui::Image::named("monthSelect"));
  chooseMonthBtn_->setTitleColor(ui::Color::black());
  chooseMonthBtn_->setAccessibilityIdentifier("chooseMonthBtn");
  chooseMonthBtn_->setTitleEdgeInsets(ui::EdgeInsets{0, -5, 0, 0});
  chooseMonthBtn_->addTarget(ui::makeTargetAction(self, "showDatePick", &RVProductPirceIndexCtr::showDatePick),
                             ui::ControlEvent::kTouchUpInside);
  Position::addSubViewToHorizontalCenter(*view(), chooseMonthBtn_);

  // This has to come before the next line, which reads the starting date from the picker.
  buildPicker();
  // The first chart shows the month before the picker's date, but the picker itself is not moved
  // back. Confirming without turning it therefore charts the later month.
  chartedMonth_ = getPriousorLaterDateFromDate(monthPicker_->date(), -1);
  chooseMonthBtn_->setTitle(formatDate(chartedMonth_));

  lineChart_ = PriceChartPage::makeChartView(ui::Rect(0, 25, w, 160), base::weakSelf(this), "priceIndexChart");
  view()->addSubview(lineChart_);

  // With its top at 205 and a height of 33 the button ends at 238, so the notes start at 258. On
  // the shorter screens handled below it moves up to 190 and ends at 223, and the notes start at
  // 228.
  double y1 = Position::bottom(*chooseMonthBtn_) + 20;
  if (!AppUtils::isIphone5OrLater()) {
    Position::setTop(*chooseMonthBtn_, Position::top(*chooseMonthBtn_) - 15);
    y1 = Position::bottom(*chooseMonthBtn_) + 5;
  }
  PriceChartPage::addNotes(*view(), y1);

  // The purchase calculator stays hidden: its two buttons do nothing yet.
  auto calculator = ui::View::create(ui::Rect(0, h - 214, w, 80));
  calculator->setBackgroundColor(ui::Color::white());
  calculator->setHidden(true);
  auto icon = ui::ImageView::create(ui::Image::named("product_detail_price_cal_icon"));
  icon->setFrame(ui::Rect(20, 5, 20, 20));
  calculator->addSubview(icon);
  calculator->addSubview(WQFramework::createWithFrame(ui::Rect(Position::right(*icon) + 2, 5, 90, 20), "购车计算器",
                                                      ui::Color::black(), ui::Font::system(13),
                                                      ui::TextAlignment::left));
  // Three gaps of 10 are taken off the width: at 320 each button is 145 wide, they start at 10 and
  // 165, and the second ends at 310.
  const double buttonWidth = (w - 30) / 2;
  int index = 0;
  for (const char* title : {"全款购车计算", "贷款购车计算"}) {
    auto button =
        ui::Button::create(ui::Rect(10 + index * (buttonWidth + 10), Position::bottom(*icon) + 5, buttonWidth, 30));
    button->setTitle(std::string(title));
    button->setTitleColor(WQFramework::themeTxtGrayColor());
    button->titleLabel()->setFont(ui::Font::system(13));
    button->layer().setBorderColor(WQFramework::themeTxtGrayColor());
    button->layer().setBorderWidth(1);
    button->layer().setCornerRadius(5);
    button->addTarget(index == 0 ? ui::makeTargetAction(self, "clickFullBuy", &RVProductPirceIndexCtr::clickFullBuy)
                                 : ui::makeTargetAction(self, "clickPartBuy", &RVProductPirceIndexCtr::clickPartBuy),
                      ui::ControlEvent::kTouchUpInside);
    calculator->addSubview(button);
    ++index;
  }
  view()->addSubview(calculator);
}

void RVProductPirceIndexCtr::buildPicker() {
  auto self = base::weakSelf(this).lock();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  const double w = screen.width();
  const double h = screen.height();
  monthPicker_ = ui::MonthPicker::create();
  // The picker's own height decides the layout: it sits at the bottom edge and the bar directly on
  // top of it. If it were 216 high on a screen of 568, it would start at 352 and the bar at 308.
  const double pickerHeight = monthPicker_->frame().height();
  monthPicker_->setFrame(ui::Rect(0, h - pickerHeight, w, pickerHeight));
  monthPicker_->setDelegate(base::weakSelf(this));
  // Up to this year at least, or today's month would be pulled back into the range.
  const int thisYear = base::Calendar().components(base::Clock::current().wallNow()).year;
  monthPicker_->setYearRange(kFirstYear, std::max(kLastYear, thisYear));
  monthPicker_->setYearFirst(true);
  monthPicker_->setBackgroundColor(WQFramework::themeBgColor());
  // The picker and bar are placed in the window right away but stay hidden until showDatePick.
  monthPicker_->setHidden(true);
  monthPicker_->setAccessibilityIdentifier("priceIndexMonthPicker");

  // As wide as the screen, so "确定" stays on it on wider phones.
  toolBar_ = ui::View::create(ui::Rect(0, h - pickerHeight - kPriceIndexBarHeight, w, kPriceIndexBarHeight));
  toolBar_->setBackgroundColor(ui::Color::white());
  toolBar_->setHidden(true);
  auto cancel = priceIndexBarButton(ui::Rect(0, 0, 70, kPriceIndexBarHeight), "取消");
  cancel->addTarget(ui::makeTargetAction(self, "pickCancel", &RVProductPirceIndexCtr::pickCancel),
                    ui::ControlEvent::kTouchUpInside);
  toolBar_->addSubview(cancel);
  auto confirm = priceIndexBarButton(ui::Rect(w - 70, 0, 70, kPriceIndexBarHeight), "确定");
  confirm->addTarget(ui::makeTargetAction(self, "pickConfirm", &RVProductPirceIndexCtr::pickConfirm),
                     ui::ControlEvent::kTouchUpInside);
  toolBar_->addSubview(confirm);

  // Without a key window both views are still built, since their date and frames are needed;
  // showDatePick adds them to the window later.
  if (auto window = priceIndexKeyWindow()) {
    window->addSubview(monthPicker_);
    window->addSubview(toolBar_);
  }
}

void RVProductPirceIndexCtr::subReloadData() {
  // Before UIInitWithFrame there is no chart view, and the call does nothing.
  if (lineChart_) { PriceChartPage::loadChartPage(*lineChart_, "line"); }
}

void RVProductPirceIndexCtr::webViewDidFinishLoad(ui::WebView& /*webView*/) {
  // If the page finishes loading twice within the delay, the first task is dropped and only one
  // request goes out.
  pendingLoad_.cancel();
  pendingLoad_ = base::RunLoop::main().postDelayed(kLoadDelaySeconds, [weak = base::weakSelf(this)] {
    if (auto self = weak.lock()) { self->loadMonthData(); }
  });
}

void RVProductPirceIndexCtr::loadMonthData() {
  // The month is read when the delay ends, so a choice confirmed in the meantime is the one
  // requested.
  getDataArrWithDate(chartedMonth_);
}

void RVProductPirceIndexCtr::getDataArrWithDate(double date) {
  AlertUtils::showLoadingWithMessage("加载中", view());
  auto [onReply, onFailure] = replyTo(this, &RVProductPirceIndexCtr::applyPrices);
  const ProductRecord product = ProductRecord::from(information_);
  ComData::shareInstance()->getProductPriceWithProductId(
      product.productId, product.distributorId, dates::yyyyFromDate(date), dates::mmFromDate(date), onReply, onFailure);
}

void RVProductPirceIndexCtr::applyPrices(const base::Value& reply) {
  AlertUtils::hideToastInView(view());
  // The records are stored before dataHandle runs, as it takes its input from dataArr_ and not
  // from an argument.
  dataArr_ = PricePointRecord::listIn(reply);
  dataHandle();
}

void RVProductPirceIndexCtr::dataHandle() {
  // days and prices are parallel lists: entry i of one belongs to entry i of the other. Each check
  // that skips a record must therefore stay ahead of both appends.
  base::Value days = base::Value::array();
  base::Value prices = base::Value::array();
  // Holds the days already taken. The first priced record of a day wins and later ones for that
  // day are ignored, while the reply's order is kept.
  std::vector<std::string> seen;
  for (const auto& record : dataArr_.items()) {
    const PricePointRecord point = PricePointRecord::from(record);
    const base::Value& price = point.price;
    // This check comes before the day is marked as seen, so a record without a price does not
    // block a later one for the same day.
    if (price.isNil()) { continue; }
    // A day that cannot be written cannot be charted either.
    auto day = dates::strFormatToYMD(point.date);
    if (!day || std::find(seen.begin(), seen.end(), *day) != seen.end()) { continue; }
    seen.push_back(*day);
    days.append(*day);
    // The chart's unit is 万元, ten thousand yuan: a price of 123400 is passed on as the text
    // "12.34".
    prices.append(fmt::format("{:.2f}", price.doubleValue() / 10000));
  }
  // An empty month shows a message and makes the chart ignore touches; the next month with prices
  // has to switch them on again.
  if (days.size() == 0) {
    AlertUtils::showToastWithMessage("无历史价格记录", priceIndexKeyWindow());
    lineChart_->setUserInteractionEnabled(false);
  } else {
    lineChart_->setUserInteractionEnabled(true);
  }
  // The script runs for an empty month too, so the page is told about the change instead of being
  // left with the previous month's call. Days go first, prices second.
  lineChart_->stringByEvaluatingJavaScriptFromString(fmt::format("load({},{});",
                                                                 AppUtils::dataTransferToJson(days).value_or(""),
                                                                 AppUtils::dataTransferToJson(prices).value_or("")));
}

void RVProductPirceIndexCtr::showDatePick() {
  auto window = priceIndexKeyWindow();
  if (!window || !monthPicker_) { return; }
  // Makes up for buildPicker having found no key window. The bar was left out together with the
  // picker, so testing one is enough for both.
  if (!monthPicker_->superview()) {
    window->addSubview(monthPicker_);
    window->addSubview(toolBar_);
  }
  monthPicker_->setHidden(false);
  toolBar_->setHidden(false);
  // The shade is created on first use and kept. It covers only the space above the bar, so that
  // the bar and picker remain undimmed.
  if (!shadeV_) {
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    shadeV_ = ui::View::create(
        ui::Rect(0, 0, screen.width(), screen.height() - monthPicker_->frame().height() - kPriceIndexBarHeight));
    shadeV_->setBackgroundColor(ui::Color::fromWhite(0, 0.6));
  }
  // hidePicker takes the shade out of the window, so it must be added at each opening and not just
  // the first.
  window->addSubview(shadeV_);
}

void RVProductPirceIndexCtr::hidePicker() {
  // The null checks allow this call before anything is built. The picker and bar stay in the
  // window and are only hidden, whereas the shade is removed.
  if (monthPicker_) { monthPicker_->setHidden(true); }
  if (toolBar_) { toolBar_->setHidden(true); }
  if (shadeV_) { shadeV_->removeFromSuperview(); }
}

void RVProductPirceIndexCtr::pickCancel() {
  // The title and chartedMonth_ keep their values, but the picker is not turned back and opens
  // next time where the user left it.
  hidePicker();
}

void RVProductPirceIndexCtr::pickConfirm() {
  chooseMonthBtn_->setTitle(formatDate(monthPicker_->date()));
  hidePicker();
  // Storing the month matters beyond this request: when subReloadData loads the page again,
  // loadMonthData asks for the month kept here.
  chartedMonth_ = monthPicker_->date();
  // The chart page is not reloaded for a new month; only the data is requested, and dataHandle
  // calls the script of the page in place.
  getDataArrWithDate(chartedMonth_);
}
