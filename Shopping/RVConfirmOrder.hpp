#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <functional>
#include <memory>
#include <string>

/// The order confirmation: the lines to buy grouped by dealer, order generation and payment.
/// Until its own screen is built it is an empty screen titled with its name that keeps its input.
/// Other subsystems reach it as the scene scenes::kConfirmOrder.
class RVConfirmOrder : public BaseController {
 public:
  using Block = std::function<void()>;

  // `arrData`: list of ShopGroupRecord; `price`: the total text shown; `block` runs once after
  // a successful payment, before the order detail opens.
  static std::shared_ptr<RVConfirmOrder> initWithArrData(base::Value arrData, std::string price, Block block);

  static constexpr base::ClassInfo kClass{"RVConfirmOrder", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setIsFromProduct(bool isFromProduct) { isFromProduct_ = isFromProduct; }
  bool isFromProduct() const { return isFromProduct_; }
  const base::Value& arrData() const { return arrData_; }
  const std::string& price() const { return price_; }

 protected:
  RVConfirmOrder();

 private:
  base::Value arrData_;
  std::string price_;
  Block fBlock_;
  bool isFromProduct_ = false;
};
