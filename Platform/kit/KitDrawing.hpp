#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"

namespace ui {

class ImageContext;

namespace kit {

// Fills `rect` with rounded corners (the radius is limited to half the shorter side);
// nothing for an empty rect.
void fillRoundedRect(ImageContext& context, const Rect& rect, double radius, const Color& color);

}  // namespace kit
}  // namespace ui
