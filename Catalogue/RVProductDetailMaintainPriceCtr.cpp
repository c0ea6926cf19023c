/*
 * Shows maintenance data by mileage: the slider has one stop per row, and the chosen stop fills
 * two text boxes and is passed to the chart. UIInitWithFrame() has to come first, as
 * setDistanceArr() otherwise only stores the rows. setDistanceArr() shows stop 0, sets the slider
 * range and loads the chart page, and webViewDidFinishLoad() draws the chart. Slider moves end in
 * segmentValue(), which runs snap(), showStop() and chartStop() in turn.
 */
#include "Catalogue/RVProductDetailMaintainPriceCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/PriceChartPage.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"
#include "Widgets/UILabel+WQFramework.hpp"
#include "Widgets/UIView+Position.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// Returns the label, not the box, since only its text changes later; the panel holds the box as
// its subview.
std::shared_ptr<ui::Label> maintainBox(ui::View& panel, const ui::Rect& frame) {
  auto box = ui::View::create(frame);
  box->setBackgroundColor(ui::Color::fromRGB(226, 226, 226));
  box->layer().setCornerRadius(5);
  box->setClipsToBounds(true);
  auto label =
      WQFramework::createWithFrame(ui::Rect(5, 0, frame.width() - 10, 40), "", WQFramework::themeTxtGrayColor(),
                                   ui::Font::system(13), ui::TextAlignment::center);
  label->setNumberOfLines(0);
  box->addSubview(label);
  panel.addSubview(box);
  return label;
}

std::shared_ptr<ui::Label> maintainEndLabel(ui::View& panel, const ui::Rect& frame) {
  auto label = WQFramework::createWithFrame(frame, "", WQFramework::themeTxtGrayColor(), ui::Font::system(8),
                                            ui::TextAlignment::center);
  panel.addSubview(label);
  return label;
}

}  // namespace

std::shared_ptr<RVProductDetailMaintainPriceCtr> RVProductDetailMaintainPriceCtr::create() {
  return std::shared_ptr<RVProductDetailMaintainPriceCtr>(new RVProductDetailMaintainPriceCtr());
}

void RVProductDetailMaintainPriceCtr::UIInitWithFrame(const ui::Rect& frame) {
  auto self = base::weakSelf(this).lock();
  const double w = ui::Screen::mainScreen()->bounds().width();
  view()->setFrame(ui::Rect(view()->frame().x(), view()->frame().y(), frame.width(), frame.height()));

  PriceChartPage::addUnitLabel(*view(), 2, "(元)");
  lineChart_ = PriceChartPage::makeChartView(ui::Rect(0, 25, w, 145), base::weakSelf(this), "maintainPriceChart");
  view()->addSubview(lineChart_);

  const bool tall = AppUtils::isIphone5OrLater();
  // The contents end at 133 (slider from 48 to 78, lower box from 93, 40 high), so they fit either
  // panel height; the taller one only adds room below.
  auto panel = ui::View::create(ui::Rect(0, Position::bottom(*lineChart_), w, tall ? 150 : 135));
  panel->setBackgroundColor(ui::Color::white());
  view()->addSubview(panel);
  distanLabel_ = maintainBox(*panel, ui::Rect(18, 5, w - 36, 40));

  slider_ = WQSlider::create(ui::Rect(50, 48, w - 100, 30));
  slider_->setDelegate(base::weakSelf(this));
  slider_->setAccessibilityIdentifier("maintainPriceSlider");
  slider_->addTarget(ui::makeTargetAction(self, "segmentValue:", &RVProductDetailMaintainPriceCtr::segmentValue),
                     ui::ControlEvent::kValueChanged);
  slider_->setMinimumTrackTintColor(WQFramework::themeColor());
  panel->addSubview(slider_);

  auto scale = ui::ImageView::create(ui::Image::named("slider_bottom"));
  scale->setFrame(ui::Rect(45, Position::bottom(*slider_) + 2, 230, 12));
  panel->addSubview(scale);

  const double sliderLeft = Position::left(*slider_);
  const double sliderRight = Position::right(*slider_);
  const double sliderTop = Position::top(*slider_);
  minLabel_ = maintainEndLabel(*panel, ui::Rect(0, sliderTop, sliderLeft - 3, 30));
  maxLabel_ = maintainEndLabel(*panel, ui::Rect(sliderRight + 3, sliderTop, w - sliderRight + 3, 30));
  maintainLabel_ = maintainBox(*panel, ui::Rect(18, Position::bottom(*slider_) + 15, w - 36, 40));

  PriceChartPage::addNotes(*view(), Position::bottom(*panel) + (tall ? 30 : 0));
}

void RVProductDetailMaintainPriceCtr::setDistanceArr(const base::Value& rows, const std::string& maxDistance,
                                                     const std::string& minDistance,
                                                     const std::string& /*aveDistance*/) {
  dataArr_ = rows.isArray() ? rows : base::Value::array();
  if (!slider_) { return; }  // not laid out yet: nothing to show the rows on
  showStop(0);
  minLabel_->setText(fmt::format("{}公里", minDistance));
  maxLabel_->setText(fmt::format("{}公里", maxDistance));
  slider_->setMinimumValue(0);
  // Stops count from 0, so five rows give a maximum of 4. The max() keeps an empty list at 0;
  // without it size() - 1 would wrap round to a huge unsigned number.
  slider_->setMaximumValue(static_cast<double>(std::max<size_t>(dataArr_.size(), 1) - 1));
  // Comes last because webViewDidFinishLoad() reads the slider, whose range has to be in place by
  // then.
  PriceChartPage::loadChartPage(*lineChart_, "maintaince");
}

// Rounds down to a whole stop and moves the thumb there: 2.7 gives stop 2. The result is read back
// from the slider, and max() keeps a negative value from reaching the cast to an unsigned type,
// which would be undefined.
size_t RVProductDetailMaintainPriceCtr::snap() {
  const double step = std::floor(slider_->value());
  slider_->setValue(step);
  return static_cast<size_t>(std::max(0.0, slider_->value()));
}

void RVProductDetailMaintainPriceCtr::showStop(size_t stop) {
  // Server lists are read within bounds: a missing row shows empty texts.
  const MaintainStopRecord row = MaintainStopRecord::from(dataArr_.at(stop));
  distanLabel_->setText(fmt::format("行驶公里数：{}公里", ParamPair::text(row.km)));
  maintainLabel_->setText(row.byType);
}

// Sends one empty name and one mileage per row, so both arrays are as long as the list. For two
// rows and stop 1 the script calls load() with two names, two mileages and 1.
void RVProductDetailMaintainPriceCtr::chartStop(size_t stop) {
  base::Value names = base::Value::array();
  base::Value mileages = base::Value::array();
  for (const auto& row : dataArr_.items()) {
    names.append("");
    const base::Value km = MaintainStopRecord::from(row).km;
    // A row without a mileage still adds an entry; skipping it would shift the later mileages
    // against their stops.
    mileages.append(km.isNil() ? base::Value("") : km);
  }
  lineChart_->stringByEvaluatingJavaScriptFromString(
      fmt::format("load({},{},{});", AppUtils::dataTransferToJson(names).value_or(""),
                  AppUtils::dataTransferToJson(mileages).value_or(""), stop));
}

void RVProductDetailMaintainPriceCtr::webViewDidFinishLoad(ui::WebView& /*webView*/) {
  chartStop(snap());
}

// The argument is not used, because snap() takes the position from the slider itself.
void RVProductDetailMaintainPriceCtr::wqSliderSetValue(double /*value*/) {
  segmentValue();
}

void RVProductDetailMaintainPriceCtr::segmentValue() {
  if (dataArr_.isNil()) { return; }
  // One snapped index feeds both calls, so the texts and the chart show the same row.
  const size_t stop = snap();
  showStop(stop);
  chartStop(stop);
}
