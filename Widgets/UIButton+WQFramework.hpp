#pragma once

#include "Platform/ui/Action.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Geometry.hpp"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
}  // namespace ui

/// Buttons in the house style. Actions run on touch-up-inside; titles and colours are
/// those of the normal state. An empty TargetAction adds no action.
namespace WQFramework {

// A theme button: white system-15 title on an image of the theme colour as big as the
// frame, corners rounded by 3 and clipped. The colour is the theme's at this call, so
// buttons made before a theme change keep theirs. Without a theme colour there is no
// background image.
std::shared_ptr<ui::Button> createWithSystemTheme(const ui::Rect& frame, std::optional<std::string> title,
                                                  ui::TargetAction action);
std::shared_ptr<ui::Button> createWithSystemTheme(const ui::Rect& frame, std::optional<std::string> title);
std::shared_ptr<ui::Button> createWithSystemTheme(const ui::Rect& frame);

// As the theme button, on an image of `color`, corners not rounded.
std::shared_ptr<ui::Button> createWithColorTheme(const ui::Color& color, const ui::Rect& frame,
                                                 std::optional<std::string> title, ui::TargetAction action);

// Styles an existing button as the theme button with `color`, the background image as
// big as `rect`; the button's frame is not changed.
void setWithColorTheme(ui::Button& button, const ui::Color& color, const ui::Rect& rect,
                       std::optional<std::string> title, ui::TargetAction action);

// An outlined button: title in the line colour and `font`, the frame, a 1-point border
// in the line colour, corners rounded by 11 and clipped.
void setLineColorTheme(ui::Button& button, const ui::Color& lineColor, const ui::Rect& frame,
                       std::optional<std::string> title, const ui::Font& font, ui::TargetAction action);

}  // namespace WQFramework
