/*
 * Keeps one spinner overlay per controller in a table keyed by the controller's address, and shows
 * short-lived text hints that bypass that table. A new spinner first retires the one found in the
 * table, then takes its place there, which is how a later hide finds it. Hints go on the
 * application window and remove themselves after a delay.
 */
#include "AppCore/AppDelegate.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/UIViewController+HUD.hpp"

#include <cmath>
#include <limits>
#include <map>

namespace HUD {

namespace {

constexpr double kTallScreenHeight = 568;
constexpr double kTallScreenHintOffset = 200;
constexpr double kHintOffset = 150;
constexpr double kHintMargin = 10;

// Each controller's remembered spinner, dropped when the controller is destroyed.
std::map<const ui::ViewController*, std::shared_ptr<ui::ProgressOverlay>>& remembered() {
  // Allocated once and not deleted, so a destroy hook that runs during program exit still finds
  // the table.
  static auto* table = new std::map<const ui::ViewController*, std::shared_ptr<ui::ProgressOverlay>>();
  return *table;
}

}  // namespace

std::shared_ptr<ui::ProgressOverlay> HUD(const ui::ViewController& controller) {
  auto found = remembered().find(&controller);
  return found == remembered().end() ? nullptr : found->second;
}

void setHUD(ui::ViewController& controller, std::shared_ptr<ui::ProgressOverlay> overlay) {
  base::assertMainThread();
  auto& table = remembered();
  const ui::ViewController* key = &controller;
  // The hook is added with the controller's first entry only, since replacing the spinner keeps
  // the key. Without it, a new controller at a reused address would find the old one's spinner. A
  // null overlay also keeps the key, and HUD() then returns null.
  if (table.find(key) == table.end()) {
    controller.addDestroyHook([key] { remembered().erase(key); });
  }
  table[key] = std::move(overlay);
}

void showHudInView(ui::ViewController& controller, const std::shared_ptr<ui::View>& view, const std::string& hint) {
  base::assertMainThread();
  if (!view) { return; }
  if (auto previous = HUD(controller)) {
    // An overlay stays in its view after hiding unless this is set, so it has to come before the
    // hide.
    previous->setRemoveFromSuperViewOnHide(true);
    previous->hide(/*animated=*/false);
  }
  auto overlay = ui::ProgressOverlay::create(view);
  overlay->setLabelText(hint);
  view->addSubview(overlay);
  overlay->show(/*animated=*/true);
  setHUD(controller, overlay);
}

void hideHud(ui::ViewController& controller) {
  base::assertMainThread();
  if (auto overlay = HUD(controller)) { overlay->hide(/*animated=*/true); }
}

void showHint(const ui::ViewController& controller, const std::string& hint) {
  showHint(controller, hint, 0);
}

void showHint(const ui::ViewController& controller, const std::string& hint, float yOffset) {
  (void)controller;  // hints belong to the window, not to the screen that asks
  base::assertMainThread();
  auto delegate = AppDelegate::delegate();
  std::shared_ptr<ui::View> window = delegate ? delegate->window() : nullptr;
  if (!window) { return; }
  auto overlay = ui::ProgressOverlay::showAddedTo(window, /*animated=*/true);
  overlay->setUserInteractionEnabled(false);
  overlay->setMode(ui::ProgressOverlayMode::text);
  overlay->setLabelText(hint);
  overlay->setMargin(kHintMargin);
  double height = ui::Screen::mainScreen()->bounds().height();
  // Doubles near 568 lie further apart than epsilon, so this holds only for exactly 568. A yOffset
  // of 20 then gives 220, and 170 on other heights.
  bool tall = std::fabs(height - kTallScreenHeight) < std::numeric_limits<double>::epsilon();
  overlay->setYOffset((tall ? kTallScreenHintOffset : kHintOffset) + yOffset);
  // No one remembers a hint's overlay, so it must leave the window by itself.
  overlay->setRemoveFromSuperViewOnHide(true);
  overlay->hide(/*animated=*/true, kHintSeconds);
}

}  // namespace HUD
