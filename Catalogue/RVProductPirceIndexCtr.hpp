#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"

#include <memory>

/// The car-purchase detail's "指数" page: a dealer's monthly price index of one car.
/// Until its chart is built it is an empty page that keeps its information.
class RVProductPirceIndexCtr : public BaseController {
 public:
  // `information` carries the page's "productid" and "distributorid".
  static std::shared_ptr<RVProductPirceIndexCtr> initWithInfor(base::Value information);

  static constexpr base::ClassInfo kClass{"RVProductPirceIndexCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const base::Value& information() const { return information_; }

 protected:
  RVProductPirceIndexCtr() = default;

 private:
  base::Value information_;
};
