#pragma once

#include "AppCore/BaseController.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/WebView.hpp"
#include "Platform/ui/Label.hpp"
#include "Widgets/WQSlider.hpp"

#include <memory>
#include <vector>

/// The insurance detail's "价格" page: three sets of new-car cover on a stepped slider,
/// the chosen set's cover text in a grey box that grows with it, and the three insurers'
/// prices for that set as columns ("columnss" page) over a legend. It fetches nothing:
/// the detail page hands it its reply's InsuranceIndexRecord.
///
/// A touch on the track jumps to the nearest set at once; lifting the finger snaps the
/// thumb to a set and shows it again. The chart is called only when the record has all
/// three price lists. Main thread only.
class RVProductDetailInsurancePriceCtr : public BaseController, public ui::WebViewDelegate, public WQSliserDelegate {
 public:
  static std::shared_ptr<RVProductDetailInsurancePriceCtr> create();

  static constexpr base::ClassInfo kClass{"RVProductDetailInsurancePriceCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void UIInitWithFrame(const ui::Rect& frame) override;
  // An InsuranceIndexRecord ("basic", "price0"…"price2"); called after UIInitWithFrame.
  // Loads the chart page, which then shows the slider's set.
  void setInsuranceData(const base::Value& record);
  const base::Value& insuranceData() const { return insuranceData_; }

  void webViewDidFinishLoad(ui::WebView& webView) override;
  void wqSliderSetValue(double value) override;
  void segmentValue();

  // The set a slider value stands for: below 0.5 → 0, below 1.5 → 1, else 2.
  static int snapToSet(double value);

  const base::Value& information() const { return information_; }
  const std::vector<std::shared_ptr<ui::Label>>& typeInsuranceArr() const { return typeInsuranceArr_; }
  const std::shared_ptr<WQSlider>& slider() const { return slider_; }
  const std::shared_ptr<ui::View>& mainBg() const { return mainBg_; }
  const std::shared_ptr<ui::Label>& insuranceLabel() const { return insuranceLabel_; }
  const std::shared_ptr<ui::WebView>& lineChart() const { return lineChart_; }

 protected:
  RVProductDetailInsurancePriceCtr() = default;

 private:
  // Cover text, box height and chart of set k; the set labels are recoloured on request.
  void showSet(int set, bool recolour);

  base::Value information_;
  base::Value insuranceData_;
  InsuranceIndexRecord index_;  // the last index set; none at first
  std::vector<std::shared_ptr<ui::Label>> typeInsuranceArr_;
  std::shared_ptr<WQSlider> slider_;
  std::shared_ptr<ui::View> mainBg_;
  std::shared_ptr<ui::Label> insuranceLabel_;
  std::shared_ptr<ui::WebView> lineChart_;
};
