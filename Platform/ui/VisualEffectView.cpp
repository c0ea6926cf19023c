/*
 * Blurs what the context already holds and lays a translucent colour chosen by the style over it.
 */
#include "Platform/ui/VisualEffectView.hpp"

#include "Platform/ui/ImageContext.hpp"

namespace ui {

std::shared_ptr<VisualEffectView> VisualEffectView::create(BlurEffectStyle style, const Rect& frame) {
  // The constructor is protected, so std::make_shared could not call it.
  return std::shared_ptr<VisualEffectView>(new VisualEffectView(style, frame));
}

VisualEffectView::VisualEffectView(BlurEffectStyle style, const Rect& frame) : View(frame), style_(style) {}

Color VisualEffectView::tintColor() const {
  switch (style_) {
    case BlurEffectStyle::extraLight:
      return Color::fromRGB(255, 255, 255, 0.6);
    case BlurEffectStyle::light:
      return Color::fromRGB(255, 255, 255, 0.3);
    case BlurEffectStyle::dark:
      return Color::fromRGB(28, 28, 28, 0.5);
  }
  return Color::clear();
}

void VisualEffectView::renderContent(ImageContext& context) const {
  const Rect area = bounds();
  // The blur must come before the tint, or it would sample the tint as part of the backdrop.
  context.drawBlurredBackdrop(area, kBlurRadius);
  context.fillRect(area, tintColor());
}

}  // namespace ui
