/*
 * Lets the user pick one of three insurance sets on a slider and shows that set's cover text and
 * price chart. UIInitWithFrame() builds the views, then setInsuranceData() stores the record and
 * starts loading the chart page, and webViewDidFinishLoad() shows the set under the thumb. Slider
 * input arrives in wqSliderSetValue() and segmentValue(), which snap the thumb and go through
 * showSet(), where text, box height and chart are updated together.
 */
#include "Catalogue/RVProductDetailInsurancePriceCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/PriceChartHandlers.hpp"
#include "Catalogue/PriceChartPage.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"

#include <fmt/format.h>

namespace {

constexpr double kInsuranceBoxHeight = 40;
const char* const kInsuranceSetTitles[] = {"新车基本险种", "新车热门险种", "新车全部险种"};

struct InsuranceLegendEntry {
  const char* name;
  double labelWidth;
};
const InsuranceLegendEntry kInsuranceLegend[] = {{"中国人保", 60}, {"中国平安", 60}, {"太平洋车险", 70}};

// themeColor() is optional, so the dark text colour stands in when it holds no value.
ui::Color insuranceThemeColor() {
  return WQFramework::themeColor().value_or(WQFramework::themeTxtDarkColor());
}

}  // namespace

std::shared_ptr<RVProductDetailInsurancePriceCtr> RVProductDetailInsurancePriceCtr::create() {
  return std::shared_ptr<RVProductDetailInsurancePriceCtr>(new RVProductDetailInsurancePriceCtr());
}

// Rounds to the nearest set with halves going up: 0.49 gives 0, 0.5 gives 1 and 1.5 gives 2.
// Values beyond either end give 0 or 2, so the result is a valid index for the three sets.
int RVProductDetailInsurancePriceCtr::snapToSet(double value) {
  if (value < 0.5) { return 0; }
  if (value < 1.5) { return 1; }
  return 2;
}

void RVProductDetailInsurancePriceCtr::UIInitWithFrame(const ui::Rect& frame) {
  auto self = base::weakSelf(this).lock();
  const double w = ui::Screen::mainScreen()->bounds().width();
  view()->setFrame(ui::Rect(view()->frame().x(), view()->frame().y(), frame.width(), frame.height()));

  auto panel = ui::View::create(ui::Rect(0, 0, w, 135));
  panel->setBackgroundColor(ui::Color::white());
  view()->addSubview(panel);
  // The first title starts highlighted to match the slider's initial value of 0.
  for (int i = 0; i < 3; ++i) {
    auto label = WQFramework::createWithFrame(ui::Rect(i * w / 3, 8, w / 3, 20), kInsuranceSetTitles[i],
                                              i == 0 ? insuranceThemeColor() : WQFramework::themeTxtGrayColor(),
                                              ui::Font::system(12), ui::TextAlignment::center);
    panel->addSubview(label);
    typeInsuranceArr_.push_back(label);
  }

  slider_ = WQSlider::create(ui::Rect(50, 30, w - 100, 30));
  slider_->setDelegate(base::weakSelf(this));
  slider_->setAccessibilityIdentifier("insurancePriceSlider");
  slider_->addTarget(ui::makeTargetAction(self, "segmentValue:", &RVProductDetailInsurancePriceCtr::segmentValue),
                     ui::ControlEvent::kTouchUpInside);
  slider_->setMinimumTrackTintColor(WQFramework::themeTxtGrayColor());
  slider_->setMinimumValue(0);
  slider_->setMaximumValue(2);
  slider_->setValue(0);
  panel->addSubview(slider_);

  mainBg_ = ui::View::create(ui::Rect(25, Position::bottom(*slider_) + 10, w - 50, kInsuranceBoxHeight));
  mainBg_->setBackgroundColor(ui::Color::fromRGB(226, 226, 226));
  mainBg_->layer().setCornerRadius(5);
  mainBg_->setClipsToBounds(true);
  insuranceLabel_ =
      WQFramework::createWithFrame(ui::Rect(15, 0, w - 80, kInsuranceBoxHeight), "", WQFramework::themeTxtGrayColor(),
                                   ui::Font::system(11), ui::TextAlignment::center);
  insuranceLabel_->setNumberOfLines(0);
  mainBg_->addSubview(insuranceLabel_);
  panel->addSubview(mainBg_);

  auto unit = PriceChartPage::addUnitLabel(*view(), 135, "(元)");
  lineChart_ = PriceChartPage::makeChartView(ui::Rect(0, Position::bottom(*unit), w, 130), base::weakSelf(this),
                                             "insurancePriceChart");
  view()->addSubview(lineChart_);

  const double legendY = Position::bottom(*lineChart_) + 10;
  // Each entry is a 10-point dot, its name and a 5-point gap: the dots start at x = 50, 125 (50 +
  // 10 + 60 + 5) and 200, and the wider last name ends at 280.
  double x = 50;
  for (size_t i = 0; i < 3; ++i) {
    auto dot = ui::View::create(ui::Rect(x, legendY, 10, 10));
    dot->setBackgroundColor(PriceChartHandlers::insurerColor(i));
    dot->layer().setCornerRadius(5);
    view()->addSubview(dot);
    auto name = WQFramework::createWithFrame(
        ui::Rect(Position::right(*dot), legendY, kInsuranceLegend[i].labelWidth, 10), kInsuranceLegend[i].name,
        WQFramework::themeTxtGrayColor(), ui::Font::system(13), ui::TextAlignment::center);
    view()->addSubview(name);
    x = Position::right(*name) + 5;
  }
  PriceChartPage::addNotes(*view(), Position::bottom(*lineChart_) + 30);
}

void RVProductDetailInsurancePriceCtr::setInsuranceData(const base::Value& record) {
  insuranceData_ = record;
  index_ = InsuranceIndexRecord::from(record);
  // The cover text is not set here: showSet() runs from webViewDidFinishLoad(), because the page's
  // load() function cannot be called earlier. Before UIInitWithFrame() there is no chart view and
  // the record is only stored.
  if (lineChart_) { PriceChartPage::loadChartPage(*lineChart_, "columnss"); }
}

void RVProductDetailInsurancePriceCtr::showSet(int set, bool recolour) {
  if (recolour) {
    for (size_t i = 0; i < typeInsuranceArr_.size(); ++i) {
      typeInsuranceArr_[i]->setTextColor(static_cast<int>(i) == set ? insuranceThemeColor()
                                                                    : WQFramework::themeTxtGrayColor());
    }
  }
  // Server lists are read within bounds: a missing set shows no text.
  const std::string text = ParamPair::text(index_.basic.at(static_cast<size_t>(set)));
  insuranceLabel_->setText(text);
  const double w = ui::Screen::mainScreen()->bounds().width();
  // Measured with the label's own width (w - 80) and font size (11) from UIInitWithFrame(); change
  // them together or the box no longer fits its text. A text 30 high keeps the box at 40, one 52
  // high makes it 62.
  const double needed = AppUtils::getsize(text, w - 80, 11).height;
  const double height = needed < kInsuranceBoxHeight ? kInsuranceBoxHeight : needed + 10;
  // The box clips its content, so box and label have to grow together.
  Position::setHeight(*mainBg_, height);
  Position::setHeight(*insuranceLabel_, height);
  const base::Value money = index_.prices;
  if (money.size() == 3) {
    lineChart_->stringByEvaluatingJavaScriptFromString(
        fmt::format("load({});", AppUtils::dataTransferToJson(money.at(static_cast<size_t>(set))).value_or("")));
  }
}

void RVProductDetailInsurancePriceCtr::webViewDidFinishLoad(ui::WebView& /*webView*/) {
  // No recolouring is needed: the titles already match the slider, from UIInitWithFrame() or from
  // its last move.
  showSet(snapToSet(slider_->value()), /*recolour=*/false);
}

void RVProductDetailInsurancePriceCtr::wqSliderSetValue(double value) {
  const int set = snapToSet(value);
  // With the thumb exactly on 1 and a value of 1.2 there is nothing to redo; with the thumb at 1.3
  // the two differ, so it is snapped to 1 and the set shown.
  if (slider_->value() == set) { return; }
  slider_->setValue(set);
  showSet(set, /*recolour=*/true);
}

void RVProductDetailInsurancePriceCtr::segmentValue() {
  // Unlike wqSliderSetValue() there is no early return, so the set is drawn again even if the
  // thumb already rests on it.
  const int set = snapToSet(slider_->value());
  slider_->setValue(set);
  showSet(set, /*recolour=*/true);
}
