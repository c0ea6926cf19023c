/*
 * Traces a rounded rectangle as four quarter arcs, starting on the top edge, and fills it between
 * a save and a restore of the context's state.
 */
#include "Platform/kit/KitDrawing.hpp"

#include <algorithm>
#include <cmath>

#include "Platform/ui/ImageContext.hpp"

namespace ui::kit {

void fillRoundedRect(ImageContext& context, const Rect& rect, double radius, const Color& color) {
  if (rect.isEmpty()) { return; }
  // A 100 by 20 rect with radius 50 gets r = 10, which makes both ends half circles.
  double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
  context.saveState();
  context.setFillColor(color);
  context.beginPath();
  context.moveTo({rect.minX() + r, rect.minY()});
  context.addArc({rect.maxX() - r, rect.minY() + r}, r, -M_PI / 2, 0, /*clockwise=*/true);
  context.addArc({rect.maxX() - r, rect.maxY() - r}, r, 0, M_PI / 2, true);
  context.addArc({rect.minX() + r, rect.maxY() - r}, r, M_PI / 2, M_PI, true);
  context.addArc({rect.minX() + r, rect.minY() + r}, r, M_PI, 3 * M_PI / 2, true);
  context.closePath();
  context.fillPath();
  context.restoreState();
}

}  // namespace ui::kit
