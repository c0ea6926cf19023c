#pragma once

#include <memory>

#include "AppCore/BaseController.hpp"

/// The account and security list (nickname, bound phone, city, password). Until its own
/// screen is built it is an empty screen titled with its name.
class RVAccountAndSafeCtr : public BaseController {
 public:
  static std::shared_ptr<RVAccountAndSafeCtr> create();

  static constexpr base::ClassInfo kClass{"RVAccountAndSafeCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVAccountAndSafeCtr();
};
