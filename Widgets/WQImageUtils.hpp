#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Image.hpp"

namespace ui {
class View;
}  // namespace ui

/// Images made of a colour or of a view, and a colour made of an image. No state.
class WQImageUtils {
 public:
  // 1 × 1 at scale 1, filled with the colour (the navigation bar's background).
  static ui::ImagePtr imageWithColor(const ui::Color& color);
  // An image of the rect's size at scale 1 in which the rect itself is filled: with the
  // usual origin (0, 0) all of it; with another origin the bands before it stay clear.
  // Null for an empty size.
  static ui::ImagePtr createImageWithColor(const ui::Color& color, const ui::Rect& rect);
  // A colour that paints the image repeated; clear for no image.
  static ui::Color colorWithImage(const ui::ImagePtr& image);

  // The view's bounds drawn into an image at scale 1 over a clear background; null for
  // a view without area.
  ui::ImagePtr imageWithUIView(ui::View& view) const;
};
