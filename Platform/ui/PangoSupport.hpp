#pragma once

#include "Platform/ui/Font.hpp"

#include <pango/pango.h>

// Private to Platform/ui: the one place that sets up Pango for measuring and drawing.
namespace ui::pango {

// This thread's context: its own cairo font map, 72 dpi, no hinting, no glyph-position
// rounding, language zh-cn, so layouts measure the same at any drawing scale. Owned by
// the thread; never null.
PangoContext* context();

// Starts the process's font set-up (fontconfig reading its configuration and caches)
// without waiting for it; the first context made waits only for what is left of it.
void startSetUp();

// A new description for the font (free with pango_font_description_free).
PangoFontDescription* newDescription(const Font& font);

// Pango units ↔ points.
inline double toPoints(int units) {
  return static_cast<double>(units) / PANGO_SCALE;
}
int toUnits(double points);

}  // namespace ui::pango
