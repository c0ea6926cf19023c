#include "AppCore/ThemeManager.hpp"
#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIImage+WQFramework.hpp"

namespace WQFramework {

ui::ImagePtr themeImageNamed(std::string_view name) {
  return ThemeManager::sharedManager().getImage(name);
}

ui::ImagePtr imageWithTintColor(const ui::ImagePtr& image, const ui::Color& tintColor) {
  if (!image) { return nullptr; }
  ui::Rect rect(ui::Point{}, image->size());
  ui::ImageContext context(rect.size, /*opaque=*/false, ui::Screen::mainScreen()->scale());
  context.fillRect(rect, tintColor);
  // Destination-in keeps the tint only where the image has alpha, in proportion to it.
  context.setBlendMode(ui::BlendMode::destinationIn);
  context.drawImage(image, rect);
  return ui::takeImage(context);
}

}  // namespace WQFramework
