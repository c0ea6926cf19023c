#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/Image.hpp"

#include <string>

namespace ui {
class Button;
}  // namespace ui

/// An image and a title on a button in one call, for one control state: the image above
/// the title (the "Up" forms, through the insets) or the two side by side. Image view and
/// title label are centred in their rects (content mode centre).
namespace UIButtonImageWithLable {

// Image above the title: system 14, black title; image insets (−8, 0, 0, −t), title
// insets (40, −i, 0, 0), with t the title's width and i the image's.
void setImageUp(ui::Button& button, const ui::ImagePtr& image, const std::string& title,
                unsigned state = ui::ControlState::kNormal);
// The same in `color`.
void setImageUpColor(ui::Button& button, const ui::ImagePtr& image, const std::string& title, const ui::Color& color,
                     unsigned state = ui::ControlState::kNormal);
// Side by side: system 14 in the house orange (240, 100, 48), no insets.
void setImage(ui::Button& button, const ui::ImagePtr& image, const std::string& title,
              unsigned state = ui::ControlState::kNormal);
// Side by side in `color`.
void setImageColor(ui::Button& button, const ui::ImagePtr& image, const std::string& title, unsigned state,
                   const ui::Color& color);
// Side by side, system 12 in `color`, the title moved right by `point`; the title's
// background is left as it is.
void setImage(ui::Button& button, const ui::ImagePtr& image, const std::string& pointTitle, unsigned state,
              const ui::Color& color, double point);

}  // namespace UIButtonImageWithLable
