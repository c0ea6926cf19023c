#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>
#include <vector>

/// The order detail of one or more orders; flag 1 shows the payment banner. Until its own
/// screen is built it is an empty screen titled with its name that keeps its input.
class RVNewOrderDetailCtr : public BaseController {
 public:
  static std::shared_ptr<RVNewOrderDetailCtr> initWithOrderArr(std::vector<std::string> orderIdArr,
                                                               unsigned long orderDetailState);

  static constexpr base::ClassInfo kClass{"RVNewOrderDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::vector<std::string>& orderIdArr() const { return orderIdArr_; }
  unsigned long orderDetailState() const { return orderDetailState_; }

 protected:
  RVNewOrderDetailCtr();

 private:
  std::vector<std::string> orderIdArr_;
  unsigned long orderDetailState_ = 0;
};
