#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The message tab's first screen. Until its own screen is built it is an empty screen titled with its name.
class RVMessageCtr : public BaseController {
 public:
  static std::shared_ptr<RVMessageCtr> create();

  static constexpr base::ClassInfo kClass{"RVMessageCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVMessageCtr();
};
