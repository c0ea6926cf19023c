#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <vector>

class RVMineOrderListCtr;
class WQSegmentCtr;

/// My orders: four pages of the user's orders ("全部订单", "待付款", "已付款", "已完成")
/// in a segment container. Every appearance reloads all four pages from their first
/// page, since any screen pushed over it may have changed an order. Opened from the mine
/// tab (openers().mineOrders).
class RVMineOrderViewController : public BaseController {
 public:
  static std::shared_ptr<RVMineOrderViewController> create();

  static constexpr base::ClassInfo kClass{"RVMineOrderViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void UIInit();
  // Sets haveReload of the four pages: false makes each load when it next becomes current.
  void setCtrHaveReload(bool haveReload);

  const std::vector<std::shared_ptr<RVMineOrderListCtr>>& ctrArr() const { return ctrArr_; }
  const std::shared_ptr<WQSegmentCtr>& segmentCtr() const { return segmentCtr_; }
  const std::shared_ptr<RVMineOrderListCtr>& allListCtr() const { return allListCtr_; }
  const std::shared_ptr<RVMineOrderListCtr>& waitingListCtr() const { return waitingListCtr_; }
  const std::shared_ptr<RVMineOrderListCtr>& goingListCtr() const { return goingListCtr_; }
  const std::shared_ptr<RVMineOrderListCtr>& finishListCtr() const { return finishListCtr_; }

 protected:
  RVMineOrderViewController();

 private:
  std::vector<std::shared_ptr<RVMineOrderListCtr>> ctrArr_;
  std::shared_ptr<WQSegmentCtr> segmentCtr_;
  std::shared_ptr<RVMineOrderListCtr> allListCtr_;
  std::shared_ptr<RVMineOrderListCtr> waitingListCtr_;
  std::shared_ptr<RVMineOrderListCtr> goingListCtr_;
  std::shared_ptr<RVMineOrderListCtr> finishListCtr_;
};
