#pragma once

#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <string>
#include <string_view>

/// A minimal screen base whose view stays clear of the bars (no extended layout
/// edges). Nothing derives from it yet; screens use BaseController.
class BaseViewController : public ui::ViewController {
 public:
  static std::shared_ptr<BaseViewController> create();

  static constexpr base::ClassInfo kClass{"BaseViewController", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;

 protected:
  BaseViewController() = default;
};
