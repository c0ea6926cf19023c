#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"

#include <memory>

/// The "配置参数" tab of the car-purchase page: the car's parameters, one row each. It
/// asks the server every time the tab is shown until a reply brings rows, then never
/// again; until the detail screen's header has scrolled away, scrolling the list
/// scrolls the page around it.
class ProductParamerterCtr : public BaseController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "ProductParamerterCellidentifier";

  // `information`: {"productid", "distributorid", "scrollh"} of the product detail.
  static std::shared_ptr<ProductParamerterCtr> initWithInfor(base::Value information);

  static constexpr base::ClassInfo kClass{"ProductParamerterCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& information() const { return information_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const base::Value& dataArr() const { return dataArr_; }
  bool isLoad() const { return isLoad_; }

  void UIInitWithFrame(const ui::Rect& frame) override;
  void subReloadData() override;
  void refreshData();
  void getData();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 protected:
  explicit ProductParamerterCtr(base::Value information) : information_(std::move(information)) {}

 private:
  void applyParams(const base::Value& reply);
  base::Value information_;
  std::shared_ptr<ui::TableView> tableView_;
  base::Value dataArr_ = base::Value::array();
  bool isLoad_ = false;
};

/// A screen kept for its name: a blue panel, opened by no one.
class RVConfigurationParametercCtr : public BaseController {
 public:
  static std::shared_ptr<RVConfigurationParametercCtr> create();

  static constexpr base::ClassInfo kClass{"RVConfigurationParametercCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

 protected:
  RVConfigurationParametercCtr() = default;
};
