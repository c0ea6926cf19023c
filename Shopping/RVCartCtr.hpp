#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The cart tab's first screen. Until its own screen is built it is an empty screen titled with its name.
class RVCartCtr : public BaseController {
 public:
  static std::shared_ptr<RVCartCtr> create();

  static constexpr base::ClassInfo kClass{"RVCartCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVCartCtr();
};
