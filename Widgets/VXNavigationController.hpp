#pragma once

#include "Platform/ui/NavigationController.hpp"

#include <memory>

/// A navigation controller of the chat toolkit with no behaviour of its own.
class VXNavigationController : public ui::NavigationController {
 public:
  // initWithRootViewController:
  static std::shared_ptr<VXNavigationController> create(std::shared_ptr<ui::ViewController> root = nullptr);

  static constexpr base::ClassInfo kClass{"VXNavigationController", &ui::NavigationController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;

 protected:
  VXNavigationController() = default;
};
