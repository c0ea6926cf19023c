/*
 * Parses hex text into colours and hands colours to cairo as paint sources. A plain colour becomes
 * an RGBA source; a pattern colour becomes a repeating surface made from its image, copied at
 * lower opacity first when the alpha is below 1.
 */
#include "Platform/ui/Color.hpp"

#include "Platform/ui/Image.hpp"

#include <cairo.h>

#include <cctype>

namespace ui {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') { return c - '0'; }
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') { return c - 'a' + 10; }
  return -1;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

Color Color::fromHex(std::string_view text, const Color& fallback) {
  while (!text.empty() && isBlank(text.front())) { text.remove_prefix(1); }
  while (!text.empty() && isBlank(text.back())) { text.remove_suffix(1); }
  if (text.starts_with('#')) {
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
  }
  // The length is tested after the prefix is gone: "#25ACDF" leaves six characters and gives 37,
  // 172, 223, while "#FFF" leaves three and gives the fallback.
  if (text.size() != 6) { return fallback; }
  int v[3];
  for (int i = 0; i < 3; ++i) {
    int hi = hexDigit(text[2 * i]);
    int lo = hexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) { return fallback; }
    v[i] = hi * 16 + lo;
  }
  return fromRGB(v[0], v[1], v[2]);
}

Color Color::fromPatternImage(std::shared_ptr<const Image> image) {
  if (!image) { return clear(); }
  return {0, 0, 0, 1, std::move(image)};
}

Color Color::withAlpha(double alpha) const {
  Color c = *this;
  c.a = alpha;
  return c;
}

void Color::setSource(cairo_t* cr, double extraAlpha) const {
  double alpha = a * extraAlpha;
  if (!pattern) {
    cairo_set_source_rgba(cr, r, g, b, alpha);
    return;
  }
  cairo_surface_t* tile = pattern->surface();
  cairo_surface_t* faded = nullptr;
  if (alpha < 1) {
    // A surface pattern carries no alpha of its own: bake it into a copy of the tile.
    faded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pattern->pixelWidth(), pattern->pixelHeight());
    cairo_t* fc = cairo_create(faded);
    cairo_set_source_surface(fc, tile, 0, 0);
    cairo_paint_with_alpha(fc, alpha < 0 ? 0 : alpha);
    cairo_destroy(fc);
    tile = faded;
  }
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t m;
  // A pattern matrix maps user space to surface pixels, so a scale of 2 makes a 40-pixel tile
  // cover 20 units.
  cairo_matrix_init_scale(&m, pattern->scale(), pattern->scale());
  cairo_pattern_set_matrix(p, &m);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, and the pattern one to its surface, so
  // both can be released here while the source stays in use.
  cairo_pattern_destroy(p);
  if (faded) { cairo_surface_destroy(faded); }
}

bool operator==(const Color& x, const Color& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a && x.pattern == y.pattern;
}

}  // namespace ui
