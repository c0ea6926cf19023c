#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/WebView.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/WQSlider.hpp"

#include <memory>
#include <string>

/// The maintenance detail's "价格" page: the car's maintenance stops by mileage on a
/// slider that moves in whole steps, the chosen stop's mileage and maintenance in grey
/// boxes, and a bar chart of all stops ("maintaince" page). It fetches nothing: the detail
/// page hands it its reply's MaintainIndexRow list. Before that the slider changes
/// nothing. Main thread only.
class RVProductDetailMaintainPriceCtr : public BaseController, public ui::WebViewDelegate, public WQSliserDelegate {
 public:
  static std::shared_ptr<RVProductDetailMaintainPriceCtr> create();

  static constexpr base::ClassInfo kClass{"RVProductDetailMaintainPriceCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void UIInitWithFrame(const ui::Rect& frame) override;
  // The MaintainIndexRow list and the largest, smallest and average mileage as texts (the
  // average is not used); called after UIInitWithFrame. Shows the first stop and loads
  // the chart page, which then charts the slider's stop.
  void setDistanceArr(const base::Value& rows, const std::string& maxDistance, const std::string& minDistance,
                      const std::string& aveDistance);
  const base::Value& dataArr() const { return dataArr_; }

  void webViewDidFinishLoad(ui::WebView& webView) override;
  // Touch-down: the finger's value is not used; the current stop is shown again.
  void wqSliderSetValue(double value) override;
  // Every change while dragging: the thumb snaps to whole steps.
  void segmentValue();

  const base::Value& information() const { return information_; }
  const std::shared_ptr<ui::WebView>& lineChart() const { return lineChart_; }
  const std::shared_ptr<WQSlider>& slider() const { return slider_; }
  const std::shared_ptr<ui::Label>& distanLabel() const { return distanLabel_; }
  const std::shared_ptr<ui::Label>& maintainLabel() const { return maintainLabel_; }
  const std::shared_ptr<ui::Label>& minLabel() const { return minLabel_; }
  const std::shared_ptr<ui::Label>& maxLabel() const { return maxLabel_; }

 protected:
  RVProductDetailMaintainPriceCtr() = default;

 private:
  // The slider on its whole step, which it answers.
  size_t snap();
  void showStop(size_t stop);
  void chartStop(size_t stop);

  base::Value information_;
  base::Value dataArr_;
  std::shared_ptr<ui::WebView> lineChart_;
  std::shared_ptr<WQSlider> slider_;
  std::shared_ptr<ui::Label> distanLabel_;
  std::shared_ptr<ui::Label> maintainLabel_;
  std::shared_ptr<ui::Label> minLabel_;
  std::shared_ptr<ui::Label> maxLabel_;
};
