#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>

/// The refund progress of one order, the scene scenes::kRefundReqDetail, given its order
/// with setOrderId (also as the message scenes::kSetOrderId). Until its own screen is built
/// it is an empty screen titled with its name that keeps its order id.
class RVRefundReqDetailCtr : public BaseController {
 public:
  static std::shared_ptr<RVRefundReqDetailCtr> create();

  static constexpr base::ClassInfo kClass{"RVRefundReqDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setOrderId(std::string orderId) { orderId_ = std::move(orderId); }
  const std::string& orderId() const { return orderId_; }

 protected:
  RVRefundReqDetailCtr();

 private:
  std::string orderId_;
};
