/*
 * Makes bitmaps from a colour or a view at scale 1, so one point is one pixel whatever the
 * screen's density.
 */
#include "Widgets/WQImageUtils.hpp"

#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/View.hpp"

ui::ImagePtr WQImageUtils::imageWithColor(const ui::Color& color) {
  return ui::Image::withColor(color, {1, 1}, 1);
}

ui::ImagePtr WQImageUtils::createImageWithColor(const ui::Color& color, const ui::Rect& rect) {
  if (rect.isEmpty()) { return nullptr; }
  ui::ImageContext context(rect.size, /*opaque=*/false, /*scale=*/1);
  // The context has the rect's size but not its origin: a rect (2, 0, 10, 5) gives a 10-wide image
  // with 2 clear columns, the fill being cut at the right edge.
  context.fillRect(rect, color);
  return ui::takeImage(context);
}

ui::Color WQImageUtils::colorWithImage(const ui::ImagePtr& image) {
  return ui::Color::fromPatternImage(image);
}

ui::ImagePtr WQImageUtils::imageWithUIView(ui::View& view) const {
  ui::Size size = view.bounds().size;
  if (size.width <= 0 || size.height <= 0) { return nullptr; }
  ui::ImageContext context(size, /*opaque=*/false, /*scale=*/1);
  ui::Renderer::renderInContext(view, context);
  return ui::takeImage(context);
}
