#pragma once

#include "Platform/ui/Color.hpp"

#include <optional>

/// The house colours: the current theme's colour and three fixed ones.
namespace WQFramework {

// The current theme's "theme_color", read again at every call so views built after a
// theme change take the new colour. Nothing when the theme has none.
std::optional<ui::Color> themeColor();
// Backgrounds of views and tables: EEECEA.
ui::Color themeBgColor();
// Secondary texts: ABABAB.
ui::Color themeTxtGrayColor();
// Main texts: 474747.
ui::Color themeTxtDarkColor();

}  // namespace WQFramework
