#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"

#include <string_view>

/// Theme images and tinted copies.
namespace WQFramework {

// The current theme's image of that file name; null when the theme has none.
ui::ImagePtr themeImageNamed(std::string_view name);

// A copy of `image` (same size in points, at the screen's scale) in the tint colour
// wherever the image is opaque, keeping its alpha; null for null.
ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& tintColor);

}  // namespace WQFramework
