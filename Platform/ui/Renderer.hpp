#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"

#include <filesystem>
#include <string>

namespace ui {

class ImageContext;
class View;

/// Draws a view tree as the screen would show it, with Cairo and Pango: per view its
/// background (rounded by the corner radius), layer contents, drawn contents and class
/// content (text, images, control chrome), then its subviews (clipped when the view
/// clips), then its border; alpha, transform, shadow and mask apply to the view with
/// everything in it. Hidden views and views of alpha 0 are skipped. What is drawn is
/// what the tree says. Pending layout and display of the tree run first.
class Renderer {
 public:
  Renderer() = delete;

  // The view's bounds as an image at `scale` over `background` (white: a screenshot);
  // the view's own position and transform do not apply, its alpha does.
  static ImagePtr render(View& view, double scale = 2, const Color& background = Color::white());
  // The same, written as a PNG file; false when the file cannot be written.
  static bool writePng(View& view, const std::filesystem::path& path, double scale = 2,
                       const Color& background = Color::white());
  // Draws the view into a context at the context's origin (its own position and
  // transform do not apply), over what is there.
  static void renderInContext(View& view, ImageContext& context);
};

}  // namespace ui
