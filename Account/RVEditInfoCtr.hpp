#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The merchant information form, root of the scene "editInfoNav" of the storyboard
/// "EditInfo". Until its own screen is built it is an empty screen titled with its name.
class RVEditInfoCtr : public BaseController {
 public:
  static std::shared_ptr<RVEditInfoCtr> create();
  // Registers the storyboard "EditInfo": scene "editInfoNav", a navigation controller
  // around a new form.
  static void registerScenes();

  static constexpr base::ClassInfo kClass{"RVEditInfoCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

 protected:
  RVEditInfoCtr();
};
