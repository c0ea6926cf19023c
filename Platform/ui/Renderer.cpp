#include "Platform/ui/Renderer.hpp"

#include "Platform/ui/GraphicsContext.hpp"
#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/View.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace ui {

namespace {

bool finite(const Rect& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
  radius = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
  if (radius <= 0) {
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Paints `source` through an image's alpha stretched over `rect`.
void maskWithImage(cairo_t* cr, const Image& mask, const Rect& rect) {
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask.surface());
  cairo_matrix_t matrix;
  double sx = rect.width() > 0 ? mask.pixelWidth() / rect.width() : 1;
  double sy = rect.height() > 0 ? mask.pixelHeight() / rect.height() : 1;
  cairo_matrix_init_scale(&matrix, sx, sy);
  cairo_matrix_translate(&matrix, -rect.x(), -rect.y());
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
}

// The shadow of what `shape` paints: its alpha in the shadow colour, moved by the
// offset and blurred by averaging it over a square as wide as the radius.
void paintShadow(cairo_t* cr, cairo_pattern_t* shape, const Layer& layer) {
  double opacity = std::clamp(layer.shadowOpacity(), 0.0, 1.0);
  Size offset = layer.shadowOffset();
  double radius = std::max(0.0, layer.shadowRadius());
  int steps = radius < 0.5 ? 1 : 4;
  double share = 1.0 / (steps * steps);
  cairo_save(cr);
  cairo_push_group(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  for (int i = 0; i < steps; ++i) {
    for (int j = 0; j < steps; ++j) {
      double dx = steps == 1 ? 0 : -radius + 2 * radius * i / (steps - 1);
      double dy = steps == 1 ? 0 : -radius + 2 * radius * j / (steps - 1);
      cairo_save(cr);
      cairo_translate(cr, offset.width + dx, offset.height + dy);
      layer.shadowColor().setSource(cr, share);
      cairo_mask(cr, shape);
      cairo_restore(cr);
    }
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, opacity);
  cairo_restore(cr);
}

void drawTree(ImageContext& context, const View& view, bool root);

void drawBody(ImageContext& context, const View& view) {
  cairo_t* cr = context.cairo();
  const Layer& layer = view.layer();
  Rect b = view.bounds();
  double radius = layer.cornerRadius();

  if (!view.backgroundColor().isClear()) {
    cairo_save(cr);
    roundedRectPath(cr, b, radius);
    view.backgroundColor().setSource(cr);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  bool clip = layer.masksToBounds();
  if (clip) {
    cairo_save(cr);
    roundedRectPath(cr, b, radius);
    cairo_clip(cr);
  }
  if (layer.contents()) { context.drawImage(layer.contents(), b); }
  if (view.drawnContents()) { context.drawImage(view.drawnContents(), b); }
  cairo_save(cr);
  view.renderContent(context);
  cairo_restore(cr);
  for (const auto& subview : view.subviews()) { drawTree(context, *subview, /*root=*/false); }
  if (clip) { cairo_restore(cr); }

  double border = layer.borderWidth();
  if (border > 0 && !layer.borderColor().isClear()) {
    cairo_save(cr);
    roundedRectPath(cr, b.insetBy(border / 2, border / 2), std::max(0.0, radius - border / 2));
    layer.borderColor().setSource(cr);
    cairo_set_line_width(cr, border);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

void drawTree(ImageContext& context, const View& view, bool root) {
  if (view.isHidden() || view.alpha() <= 0) { return; }
  Rect b = view.bounds();
  Point c = view.center();
  AffineTransform t = view.transform();
  // A non-finite number would put the cairo context into its sticky error state and
  // blank the rest of the picture; such a view is skipped instead.
  if (!finite(b) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(t.a + t.b + t.c + t.d + t.tx + t.ty)) {
    return;
  }
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  if (root) {
    cairo_translate(cr, -b.x(), -b.y());
  } else {
    if (std::abs(t.a * t.d - t.b * t.c) < 1e-12) {  // collapsed to a line: nothing shows
      cairo_restore(cr);
      return;
    }
    cairo_translate(cr, c.x, c.y);
    if (!t.isIdentity()) {
      cairo_matrix_t m;
      cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
      cairo_transform(cr, &m);
    }
    cairo_translate(cr, -b.midX(), -b.midY());
  }

  const Layer& layer = view.layer();
  bool shadow = layer.shadowOpacity() > 0 && !layer.shadowColor().isClear();
  double alpha = std::min(1.0, view.alpha());
  bool group = alpha < 1 || shadow || layer.mask();
  if (!group) {
    drawBody(context, view);
    cairo_restore(cr);
    return;
  }
  cairo_push_group(cr);
  drawBody(context, view);
  cairo_pattern_t* body = cairo_pop_group(cr);
  if (layer.mask()) {
    cairo_push_group(cr);
    cairo_set_source(cr, body);
    maskWithImage(cr, *layer.mask(), b);
    cairo_pattern_destroy(body);
    body = cairo_pop_group(cr);
  }
  if (shadow) { paintShadow(cr, body, layer); }
  cairo_set_source(cr, body);
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(body);
  cairo_restore(cr);
}

}  // namespace

void Renderer::renderInContext(View& view, ImageContext& context) {
  view.layoutIfNeeded();
  view.displayIfNeeded();
  ScopedCurrentContext current(context);
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  drawTree(context, view, /*root=*/true);
  cairo_restore(cr);
}

ImagePtr Renderer::render(View& view, double scale, const Color& background) {
  view.layoutIfNeeded();
  view.displayIfNeeded();
  Rect b = view.bounds();
  // Always an alpha context: taking the image out of an opaque one is many times slower,
  // and a solid background makes the result opaque anyway.
  ImageContext context(b.size, /*opaque=*/false, scale);
  if (!background.isClear()) { context.fillRect(Rect(0, 0, b.width(), b.height()), background); }
  renderInContext(view, context);
  return takeImage(context);
}

bool Renderer::writePng(View& view, const std::filesystem::path& path, double scale, const Color& background) {
  ImagePtr image = render(view, scale, background);
  return image && image->writePngFile(path);
}

}  // namespace ui
