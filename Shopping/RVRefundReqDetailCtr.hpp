#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Label.hpp"

#include <memory>
#include <string>

/// How far the refund of one order has come ("退款详情"): the amount, the units, the
/// payment's trade number, the refund account and three steps of which the current one
/// is lit. Made by openers().refundDetail, given its order with setOrderId (also as the
/// message "setOrderId:") before it loads; it loads once.
class RVRefundReqDetailCtr : public BaseController {
 public:
  static constexpr double kMarkerSize = 16;

  static std::shared_ptr<RVRefundReqDetailCtr> create();

  static constexpr base::ClassInfo kClass{"RVRefundReqDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setOrderId(std::string orderId) { orderId_ = std::move(orderId); }
  const std::string& orderId() const { return orderId_; }

  void viewDidLoad() override;
  void loadData();
  void UIUpdateWithData(const base::Value& data);
  // Lights step one for 0, two for 1 and three for any other value.
  void setStatus(std::int64_t status);
  // The "联系客服" button: nothing.
  void goToCustomer() {}

  // The step now lit (1 to 3); 0 before any.
  int litStepForTesting() const { return litStep_; }
  const std::shared_ptr<ui::Label>& money() const { return money_; }
  const std::shared_ptr<ui::Label>& num() const { return num_; }
  const std::shared_ptr<ui::Label>& orderNum() const { return orderNum_; }
  const std::shared_ptr<ui::Label>& payType() const { return payType_; }
  const std::shared_ptr<ui::View>& marker(int step) const { return steps_[step - 1].marker; }
  const std::shared_ptr<ui::Label>& stepStatus(int step) const { return steps_[step - 1].status; }
  const std::shared_ptr<ui::Label>& stepContent(int step) const { return steps_[step - 1].content; }

 protected:
  RVRefundReqDetailCtr();

 private:
  struct Step {
    std::shared_ptr<ui::View> marker;
    std::shared_ptr<ui::Label> status;
    std::shared_ptr<ui::Label> time;
    std::shared_ptr<ui::Label> content;
  };
  void buildScene();

  std::string orderId_;
  std::shared_ptr<ui::Label> money_;
  std::shared_ptr<ui::Label> num_;
  std::shared_ptr<ui::Label> orderNum_;
  std::shared_ptr<ui::Label> payType_;
  Step steps_[3];
  int litStep_ = 0;
};
