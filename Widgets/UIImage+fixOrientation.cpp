#include "Platform/ui/ImageContext.hpp"
#include "Widgets/UIImage+fixOrientation.hpp"

#include <cmath>

namespace fixOrientation {

ui::ImagePtr fixOrientation(const ui::ImagePtr& image) {
  if (!image || image->imageOrientation() == ui::Image::Orientation::up) { return image; }
  // Drawing honours the orientation, so drawing into an upright canvas of the upright
  // size leaves the pixels standing.
  const ui::Size size = image->size();
  ui::ImageContext context(size, /*opaque=*/false, /*scale=*/1);
  context.drawImage(image, ui::Rect(0, 0, size.width, size.height));
  return context.image();
}

ui::ImagePtr imageRotatedByDegrees(const ui::ImagePtr& image, double degrees) {
  if (!image) { return nullptr; }
  const double radians = degrees * M_PI / 180;
  const ui::Size size = image->size();
  ui::Size canvas = ui::AffineTransform::makeRotation(radians).apply(ui::Rect(0, 0, size.width, size.height)).size;
  // cos(90°) is not exactly 0: drop the rounding noise so 100 × 50 turns into 50 × 100.
  auto snap = [](double v) { return std::round(v * 1e6) / 1e6; };
  canvas = {snap(canvas.width), snap(canvas.height)};
  ui::ImageContext context(canvas, /*opaque=*/false, /*scale=*/1);
  context.translate(canvas.width / 2, canvas.height / 2);
  context.rotate(radians);
  context.drawImage(image, ui::Rect(-size.width / 2, -size.height / 2, size.width, size.height));
  return context.image();
}

}  // namespace fixOrientation
