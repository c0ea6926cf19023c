#pragma once

#include <memory>
#include <string>

namespace ui {
class ProgressOverlay;
class View;
class ViewController;
}  // namespace ui

/// A spinner remembered per controller, and short hints on the application's window.
/// Main thread only.
namespace HUD {

constexpr double kHintSeconds = 2;

// Shows a new spinner overlay with the hint over `view`, animated, and remembers it as
// the controller's HUD. A spinner remembered before is hidden at once and taken off its
// view first, so a second call never leaves a spinner on screen. Nothing for a null
// view.
void showHudInView(ui::ViewController& controller, const std::shared_ptr<ui::View>& view, const std::string& hint);
// Hides the remembered spinner, animated; it stays remembered and in its view. Nothing
// when none is remembered.
void hideHud(ui::ViewController& controller);
// A text-only hint on the application delegate's window for 2 s, 200 points below the
// centre on a 568-point-high screen, else 150, plus `yOffset`. It takes no touches.
// Nothing without a window.
void showHint(const ui::ViewController& controller, const std::string& hint);
void showHint(const ui::ViewController& controller, const std::string& hint, float yOffset);

// The remembered spinner, or null. It lives as long as the controller or until replaced.
std::shared_ptr<ui::ProgressOverlay> HUD(const ui::ViewController& controller);
void setHUD(ui::ViewController& controller, std::shared_ptr<ui::ProgressOverlay> overlay);

}  // namespace HUD
