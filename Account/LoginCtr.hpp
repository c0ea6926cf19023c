#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The login screen. Until its own screen is built it is an empty screen titled with its name.
class LoginCtr : public BaseController {
 public:
  static std::shared_ptr<LoginCtr> create();

  static constexpr base::ClassInfo kClass{"LoginCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  LoginCtr();
};
