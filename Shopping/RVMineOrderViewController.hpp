#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>

/// My orders by state. Until its own screen is built it is an empty screen titled with its name.
class RVMineOrderViewController : public BaseController {
 public:
  static std::shared_ptr<RVMineOrderViewController> create();

  static constexpr base::ClassInfo kClass{"RVMineOrderViewController", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVMineOrderViewController();
};
