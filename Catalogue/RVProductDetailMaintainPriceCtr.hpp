#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <memory>
#include <string>

/// The maintenance detail's "价格" page: the price at each mileage stop. Until its chart is
/// built it is an empty page that keeps its data.
class RVProductDetailMaintainPriceCtr : public BaseController {
 public:
  static std::shared_ptr<RVProductDetailMaintainPriceCtr> create();

  static constexpr base::ClassInfo kClass{"RVProductDetailMaintainPriceCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The MaintainIndexRow list and the largest, smallest and average mileage as texts (the
  // average is not used); called after UIInitWithFrame.
  void setDistanceArr(const base::Value& rows, const std::string& maxDistance, const std::string& minDistance,
                      const std::string& aveDistance);
  const base::Value& dataArr() const { return dataArr_; }

 protected:
  RVProductDetailMaintainPriceCtr() = default;

 private:
  base::Value dataArr_;
};
