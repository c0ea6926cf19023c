#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The home tab's first screen (nearby dealers and car mates). Until its own screen is built it is an empty screen titled with its name.
class RVHomeCtr : public BaseController {
 public:
  static std::shared_ptr<RVHomeCtr> create();

  static constexpr base::ClassInfo kClass{"RVHomeCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVHomeCtr();
};
