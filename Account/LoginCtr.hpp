#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The login screen. Until its own screen is built it is an empty screen titled with its name.
class LoginCtr : public BaseController {
 public:
  static std::shared_ptr<LoginCtr> create();

  std::string className() const override { return "LoginCtr"; }
  bool isKindOfClass(std::string_view name) const override {
    return name == "LoginCtr" || BaseController::isKindOfClass(name);
  }

 protected:
  LoginCtr();
};
