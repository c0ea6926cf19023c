#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The mine tab's first screen. Until its own screen is built it is an empty screen titled with its name.
class RVMineCtr : public BaseController {
 public:
  static std::shared_ptr<RVMineCtr> create();

  std::string className() const override { return "RVMineCtr"; }
  bool isKindOfClass(std::string_view name) const override {
    return name == "RVMineCtr" || BaseController::isKindOfClass(name);
  }

 protected:
  RVMineCtr();
};
