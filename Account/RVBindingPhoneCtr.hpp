#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The phone-binding screen. Until its own screen is built it is an empty screen titled with its name.
class RVBindingPhoneCtr : public BaseController {
 public:
  static std::shared_ptr<RVBindingPhoneCtr> create();

  static constexpr base::ClassInfo kClass{"RVBindingPhoneCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVBindingPhoneCtr();
};
