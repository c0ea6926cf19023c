#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "AppCore/BaseController.hpp"

/// The merchant information form, root of the scene "editInfoNav" of the storyboard
/// "EditInfo". Until its own screen is built it is an empty screen titled with its name.
class RVEditInfoCtr : public BaseController {
 public:
  static std::shared_ptr<RVEditInfoCtr> create();
  // Registers the storyboard "EditInfo": scene "editInfoNav", a navigation controller
  // around a new form.
  static void registerScenes();

  std::string className() const override { return "RVEditInfoCtr"; }
  bool isKindOfClass(std::string_view name) const override {
    return name == "RVEditInfoCtr" || BaseController::isKindOfClass(name);
  }

 protected:
  RVEditInfoCtr();
};
