#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <memory>

/// The insurance detail's "价格" page: the insurers' prices per set of cover. Until its
/// chart is built it is an empty page that keeps its data.
class RVProductDetailInsurancePriceCtr : public BaseController {
 public:
  static std::shared_ptr<RVProductDetailInsurancePriceCtr> create();

  static constexpr base::ClassInfo kClass{"RVProductDetailInsurancePriceCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // An InsuranceIndexRecord ("basic", "price0"…"price2"); called after UIInitWithFrame.
  void setInsuranceData(const base::Value& record);
  const base::Value& insuranceData() const { return insuranceData_; }

 protected:
  RVProductDetailInsurancePriceCtr() = default;

 private:
  base::Value insuranceData_;
};
