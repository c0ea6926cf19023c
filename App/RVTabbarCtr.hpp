#pragma once

#include "Platform/ui/TabBarController.hpp"

#include <memory>
#include <string>
#include <string_view>

/// The main screen's tab bar controller (openers().mainTab): home,
/// messages, cart and mine, each a navigation controller around the tab's first
/// screen. With nobody logged in only the home tab can be selected; the others push
/// the login screen on the home tab instead.
class RVTabbarCtr : public ui::TabBarController, public ui::TabBarControllerDelegate {
 public:
  enum Tab : size_t { kHome = 0, kMessages = 1, kCart = 2, kMine = 3 };

  // The scene's contents: the four tabs with their first screens.
  static std::shared_ptr<RVTabbarCtr> create();

  static constexpr base::ClassInfo kClass{"RVTabbarCtr", &ui::TabBarController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Dresses the four items in their own-coloured images and becomes its own delegate.
  void viewDidLoad() override;
  // The login gate.
  bool shouldSelectViewController(ui::TabBarController& tabs,
                                  const std::shared_ptr<ui::ViewController>& controller) override;

 protected:
  RVTabbarCtr();
};
