#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"

#include <memory>

/// The product detail (scene scenes::kProductDetail). Until its own screen is built it
/// is a screen titled with its name that keeps its ProductRecord and offers the shop
/// button "店铺", so the dealer's shop is reachable.
class ProductDetailCtr : public BaseController {
 public:
  static std::shared_ptr<ProductDetailCtr> create();

  static constexpr base::ClassInfo kClass{"ProductDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Kept by reference; set before the screen is shown (also by the message
  // "setInformation:").
  void setInformation(base::Value information) { information_ = std::move(information); }
  const base::Value& information() const { return information_; }
  // The page shown, which is the need: the record's "producttype".
  unsigned long reqType() const;

  void viewDidLoad() override;
  // Opens the dealer's shop for the product's dealer and need.
  void dealerDetailBtnClick();

  const std::shared_ptr<ui::Button>& shopButton() const { return shopButton_; }

 protected:
  ProductDetailCtr();

 private:
  base::Value information_;
  std::shared_ptr<ui::Button> shopButton_;
};
