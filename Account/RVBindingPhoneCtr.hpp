#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The phone-binding screen. Until its own screen is built it is an empty screen titled with its name.
class RVBindingPhoneCtr : public BaseController {
 public:
  static std::shared_ptr<RVBindingPhoneCtr> create();

  std::string className() const override { return "RVBindingPhoneCtr"; }
  bool isKindOfClass(std::string_view name) const override {
    return name == "RVBindingPhoneCtr" || BaseController::isKindOfClass(name);
  }

 protected:
  RVBindingPhoneCtr();
};
