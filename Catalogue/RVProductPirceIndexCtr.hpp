#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/MonthPicker.hpp"
#include "Platform/kit/WebView.hpp"
#include "Platform/ui/Button.hpp"

#include <memory>
#include <string>

/// The car-purchase detail's "指数" page: a dealer's monthly price index of one car, as a
/// chart of the month's days against prices in ten-thousands of yuan ("line" page), with
/// a month button that opens a month picker over the key window.
///
/// The month charted is kept so the button and the chart agree: the picker's month − 1
/// until the first "确定", then the chosen month; each showing reloads the chart page and,
/// 1.0 s after it loaded, asks that month again. Picker, bar and shade live in the key
/// window while the page lives and leave it when the page goes. Main thread only.
class RVProductPirceIndexCtr : public BaseController, public ui::WebViewDelegate, public ui::MonthPickerDelegate {
 public:
  static constexpr double kLoadDelaySeconds = 1.0;
  static constexpr int kFirstYear = 1980;
  static constexpr int kLastYear = 2025;  // or this year, when later

  // `information` carries the page's "productid" and "distributorid".
  static std::shared_ptr<RVProductPirceIndexCtr> initWithInfor(base::Value information);
  ~RVProductPirceIndexCtr() override;

  static constexpr base::ClassInfo kClass{"RVProductPirceIndexCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void UIInitWithFrame(const ui::Rect& frame) override;
  // Loads the chart page anew.
  void subReloadData() override;
  void webViewDidFinishLoad(ui::WebView& webView) override;

  // Asks the kept month.
  void loadMonthData();
  // Asks the price index of the date's year and month.
  void getDataArrWithDate(double date);
  // Charts dataArr: one point per day (the day's first record), prices in ten-thousands.
  void dataHandle();
  void showDatePick();
  void pickCancel();
  void pickConfirm();
  void clickFullBuy() {}
  void clickPartBuy() {}

  // "y年MM月 " (with its trailing blank) in the device's time zone.
  static std::string formatDate(double date);
  // The date moved by whole months in the Gregorian calendar.
  static double getPriousorLaterDateFromDate(double date, int months);

  const base::Value& information() const { return information_; }
  const base::Value& dataArr() const { return dataArr_; }
  // The month the chart shows or is asking (a date in it).
  double chartedMonth() const { return chartedMonth_; }
  const std::shared_ptr<ui::MonthPicker>& monthPicker() const { return monthPicker_; }
  const std::shared_ptr<ui::WebView>& lineChart() const { return lineChart_; }
  const std::shared_ptr<ui::Button>& chooseMonthBtn() const { return chooseMonthBtn_; }
  const std::shared_ptr<ui::View>& toolBar() const { return toolBar_; }
  const std::shared_ptr<ui::View>& shadeV() const { return shadeV_; }

 protected:
  RVProductPirceIndexCtr() = default;

 private:
  void applyPrices(const base::Value& reply);
  void buildPicker();
  void hidePicker();

  base::Value information_;
  base::Value dataArr_ = base::Value::array();
  double chartedMonth_ = 0;
  std::shared_ptr<ui::MonthPicker> monthPicker_;
  std::shared_ptr<ui::WebView> lineChart_;
  std::shared_ptr<ui::Button> chooseMonthBtn_;
  std::shared_ptr<ui::View> toolBar_;
  std::shared_ptr<ui::View> shadeV_;
  base::CancelHandle pendingLoad_;
};
