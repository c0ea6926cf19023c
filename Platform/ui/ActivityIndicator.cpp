/*
 * Draws a ring of twelve fading spokes and ties the view's visibility to its animating state.
 * Starting shows it, and stopping hides it only if hidesWhenStopped_ is set. The style fixes the
 * size and the default colour, which an explicit colour overrides.
 */
#include "Platform/ui/ActivityIndicator.hpp"

#include "Platform/ui/ImageContext.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double sideFor(ActivityIndicatorStyle style) {
  return style == ActivityIndicatorStyle::whiteLarge ? 37 : 20;
}

}  // namespace

std::shared_ptr<ActivityIndicator> ActivityIndicator::create(ActivityIndicatorStyle style) {
  return std::shared_ptr<ActivityIndicator>(new ActivityIndicator(style));
}

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View(Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {
  setOpaque(false);
  setUserInteractionEnabled(false);
  // Matches the initial state: not animating, with hidesWhenStopped_ true.
  setHidden(true);
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
  style_ = style;
  // Read before the frame changes. Around (50, 50) the large style gives an origin of 31.5 and a
  // side of 37.
  Point c = center();
  double side = sideFor(style);
  setFrame(Rect(c.x - side / 2, c.y - side / 2, side, side));
}

Color ActivityIndicator::color() const {
  if (color_) { return *color_; }
  return style_ == ActivityIndicatorStyle::gray ? Color::gray() : Color::white();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // While animating, the new setting is only stored and takes effect at the next stop.
  if (!animating_) { setHidden(hides); }
}

void ActivityIndicator::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) { setHidden(true); }
}

Size ActivityIndicator::sizeThatFits(Size size) const {
  (void)size;
  double side = sideFor(style_);
  return {side, side};
}

void ActivityIndicator::renderContent(ImageContext& context) const {
  cairo_t* cr = context.cairo();
  Rect b = bounds();
  double radius = std::min(b.width(), b.height()) / 2;
  double inner = radius * 0.45;
  // At 20 points the radius is 10, the spokes start at 4.5 and the width is 1.8. They end at 9.1,
  // so the round cap's extra 0.9 just reaches the edge.
  double width = std::max(1.5, radius * 0.18);
  Color c = color();
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  for (int i = 0; i < 12; ++i) {
    // Spoke 0 points straight up and the rest follow clockwise in steps of 30 degrees, from full
    // alpha down to 0.3125 for spoke 11.
    double angle = i * M_PI / 6 - M_PI / 2;
    double alpha = 0.25 + 0.75 * (12 - i) / 12.0;  // a fading tail behind the lead spoke
    c.withAlpha(c.a * alpha).setSource(cr);
    cairo_move_to(cr, b.midX() + inner * std::cos(angle), b.midY() + inner * std::sin(angle));
    cairo_line_to(cr, b.midX() + (radius - width / 2) * std::cos(angle),
                  b.midY() + (radius - width / 2) * std::sin(angle));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace ui
