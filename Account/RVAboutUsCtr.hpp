#pragma once

#include "AppCore/BaseController.hpp"

#include <memory>

namespace ui {
class ScrollView;
}  // namespace ui

/// About 路骁会: one tall picture scrolling in the screen.
class RVAboutUsCtr : public BaseController {
 public:
  // The picture's height on screen, whatever its own proportions.
  static constexpr double kPictureHeight = 1011;

  static std::shared_ptr<RVAboutUsCtr> create();

  static constexpr base::ClassInfo kClass{"RVAboutUsCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }

 protected:
  RVAboutUsCtr();

 private:
  std::shared_ptr<ui::ScrollView> scrollView_;
};
