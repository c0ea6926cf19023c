#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The mine tab's first screen. Until its own screen is built it is an empty screen titled with its name.
class RVMineCtr : public BaseController {
 public:
  static std::shared_ptr<RVMineCtr> create();

  static constexpr base::ClassInfo kClass{"RVMineCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVMineCtr();
};
