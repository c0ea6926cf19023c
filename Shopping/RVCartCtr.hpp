#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The cart tab's first screen. Until its own screen is built it is an empty screen titled with its name.
class RVCartCtr : public BaseController {
 public:
  static std::shared_ptr<RVCartCtr> create();

  static constexpr base::ClassInfo kClass{"RVCartCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Pushed from a product detail: no tab bar below. Set before the view loads (also as the
  // message scenes::kSetIsFromProduct).
  void setIsFromProduct(bool isFromProduct) { isFromProduct_ = isFromProduct; }
  bool isFromProduct() const { return isFromProduct_; }

 protected:
  RVCartCtr();

 private:
  bool isFromProduct_ = false;
};
