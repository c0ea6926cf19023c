/*
 * Colours for the app's look: one is looked up in the shared theme manager and may be absent, the
 * others are constants.
 */
#include "AppCore/ThemeManager.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

namespace WQFramework {

std::optional<ui::Color> themeColor() {
  return ThemeManager::sharedManager().colorForKey("theme_color");
}

ui::Color themeBgColor() {
  return ui::Color::fromRGB(238, 236, 234);
}

ui::Color themeTxtGrayColor() {
  return ui::Color::fromRGB(171, 171, 171);
}

ui::Color themeTxtDarkColor() {
  return ui::Color::fromRGB(71, 71, 71);
}

}  // namespace WQFramework
