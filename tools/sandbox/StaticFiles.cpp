/*
 * Turns a static address into bytes: a picture drawn on the spot with cairo and Pango, or a small
 * HTML page. StaticFiles::find looks among the kept pictures, then uses the folder in the address
 * and the store to settle a kind and a title; without a title the address yields nothing.
 * drawPicture hashes the address into a seed, picks a canvas size, hands both to one of the draw
 * functions and encodes the surface as JPEG or PNG. The draw functions build their scenes from
 * shared parts such as sky, hills, car and words, painting back to front, so the order of calls
 * decides what covers what.
 */
#include "tools/sandbox/StaticFiles.hpp"

#include "tools/sandbox/Database.hpp"
#include "tools/sandbox/Operations.hpp"

#include <cairo.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>
#include <turbojpeg.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

namespace sandbox {

namespace {

using nlohmann::json;

// Names and slogans are largely Chinese, so the family needs those glyphs. Where it is not
// installed, Pango picks another font and the widths change, which words() absorbs by measuring.
constexpr const char* kFont = "WenQuanYi Micro Hei";
constexpr int kJpegQuality = 85;
constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1, as cairo takes them.
struct Rgb {
  double r, g, b;
};

// A stable number from a text: the same address always draws the same picture.
std::uint32_t hashOf(std::string_view text) {
  // This is 32-bit FNV-1a: xor a byte in, then multiply, with unsigned overflow wrapping by
  // design. Unlike std::hash it gives the same value on every platform, so a picture does not
  // change between builds.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) { h = (h ^ c) * 16777619u; }
  return h;
}

// A saturated colour of a hue picked by `seed`, lightness `l`.
Rgb colourOf(std::uint32_t seed, double l = 0.45, double s = 0.6) {
  // HSL to RGB, with the hue as a sector from 0 up to 6. Seed 200 with l 0.55 and s 0.7 gives h
  // 3.33, c 0.63 and x 0.42, so sector 3 yields (0, 0.42, 0.63); adding m = 0.235 makes a sky blue
  // of (0.235, 0.655, 0.865).
  const double h = static_cast<double>(seed % 360) / 60.0;
  const double c = (1 - std::abs(2 * l - 1)) * s;
  const double x = c * (1 - std::abs(std::fmod(h, 2.0) - 1));
  Rgb rgb{0, 0, 0};
  switch (static_cast<int>(h)) {
    case 0:
      rgb = {c, x, 0};
      break;
    case 1:
      rgb = {x, c, 0};
      break;
    case 2:
      rgb = {0, c, x};
      break;
    case 3:
      rgb = {0, x, c};
      break;
    case 4:
      rgb = {x, 0, c};
      break;
    default:
      rgb = {c, 0, x};
      break;
  }
  const double m = l - c / 2;
  return {rgb.r + m, rgb.g + m, rgb.b + m};
}

// The source colour stays in force until the next call, so several shapes in a row can share one
// set().
void set(cairo_t* cr, const Rgb& c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Only builds the path; the caller fills it. The new sub-path keeps cairo from drawing a line from
// an earlier current point to the first arc, and cairo itself joins the four corner arcs with the
// straight sides. `r` must not exceed half the shorter side.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Lets a unique_ptr own a GObject, which is freed by dropping a reference rather than by delete.
struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

// Pango's font maps are not thread-safe: one of our own per server thread, released with
// the thread (the process-wide default one never is).
PangoContext* pangoContext() {
  // Built on a thread's first call and then reused for every text that thread draws, since loading
  // fonts anew for each picture would be slow.
  thread_local std::unique_ptr<PangoContext, GObjectUnref> context([] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* made = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps it
    pango_context_set_language(made, pango_language_from_string("zh-cn"));
    return made;
  }());
  return context.get();
}

// Words centred in a box, wrapped, shrunk until they fit.
void words(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size, const Rgb& c,
           bool bold = true) {
  PangoContext* context = pangoContext();
  // Matches the shared context to this surface's resolution and transformation before the text is
  // measured; a context last used for another surface could otherwise measure differently from
  // what is drawn.
  pango_cairo_update_context(cr, context);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, text.c_str(), -1);
  // Pango counts in units of 1/PANGO_SCALE of a pixel, hence the factor here and for the font
  // size.
  pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  int tw = 0, th = 0;
  // Only the height is tested, because wrapping already deals with the width. Each round takes 15
  // % off: 27 px, then 22.95, then 19.5. If even the last size of 6 px or more is too tall, the
  // text is drawn at that size and spills evenly above and below the box.
  for (; size >= 6; size *= 0.85) {
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFont);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_get_pixel_size(layout, &tw, &th);
    if (th <= h) { break; }
  }
  set(cr, c);
  cairo_move_to(cr, x, y + (h - th) / 2);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// The hue stays between 200 and 229 degrees, so each seed gives a blue, fading to a fixed pale
// tone at the bottom. It paints the whole surface and must therefore come first.
void sky(cairo_t* cr, double h, std::uint32_t seed) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb top = colourOf(200 + seed % 30, 0.55, 0.7);
  cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.93, 0.95, 0.98);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
}

// Two ridges, the second lighter and over the first, then a green ground from the horizon down.
// Different bits of the seed choose the hue (90 to 149 degrees), the number of steps (3 to 5) and
// each peak's height, which lies between 8 % and about 18 % of `h` above the horizon.
void hills(cairo_t* cr, double w, double h, double horizon, std::uint32_t seed) {
  for (int layer = 0; layer < 2; ++layer) {
    set(cr, colourOf(90 + (seed >> (layer * 4)) % 60, 0.35 + layer * 0.1, 0.4));
    cairo_move_to(cr, 0, horizon);
    const int peaks = 3 + static_cast<int>((seed >> (layer * 3)) % 3);
    for (int i = 0; i <= peaks; ++i) {
      const double px = w * i / peaks;
      const double py = horizon - h * (0.08 + 0.12 * (((seed >> (i + layer)) % 7) / 7.0));
      cairo_line_to(cr, px, py);
    }
    cairo_line_to(cr, w, horizon);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  set(cr, Rgb{0.45, 0.62, 0.35});
  cairo_rectangle(cr, 0, horizon, w, h - horizon);
  cairo_fill(cr);
}

// A road from the horizon to the bottom edge.
void road(cairo_t* cr, double w, double h, double horizon) {
  set(cr, Rgb{0.3, 0.3, 0.32});
  // Narrow at the horizon and wide at the bottom edge, which gives the depth.
  cairo_move_to(cr, w * 0.47, horizon);
  cairo_line_to(cr, w * 0.53, horizon);
  cairo_line_to(cr, w * 0.85, h);
  cairo_line_to(cr, w * 0.15, h);
  cairo_close_path(cr);
  cairo_fill(cr);
  set(cr, Rgb{0.95, 0.85, 0.3});
  for (int i = 0; i < 5; ++i) {
    // Dashes cover 9 % of the road's length and start every 18 %, the last ending at 91 %. Their
    // width grows from 2 px at the horizon towards 8 px at the bottom, to follow the same
    // perspective.
    const double t0 = 0.1 + i * 0.18, t1 = t0 + 0.09;
    const double y0 = horizon + (h - horizon) * t0, y1 = horizon + (h - horizon) * t1;
    cairo_move_to(cr, w * 0.5 - 1 - 3 * t0, y0);
    cairo_line_to(cr, w * 0.5 + 1 + 3 * t0, y0);
    cairo_line_to(cr, w * 0.5 + 1 + 3 * t1, y1);
    cairo_line_to(cr, w * 0.5 - 1 - 3 * t1, y1);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

// A car seen from the side, `w` wide with its wheels on y = `ground`.
void car(cairo_t* cr, double x, double ground, double w, const Rgb& paint, std::uint32_t seed) {
  // All heights derive from the width, so the car scales as one piece. A car 248 px wide has h =
  // 79.4, and its roof stands 1.1 h (87 px) above the ground, or 1.175 h (93 px) for the taller
  // shape that one seed in three gets.
  const double h = w * 0.32;
  const bool suv = seed % 3 == 0;
  const double roof = suv ? 0.95 : 0.8;
  // Body.
  set(cr, paint);
  roundedRect(cr, x, ground - h * 0.75, w, h * 0.5, h * 0.15);
  cairo_fill(cr);
  // Cabin.
  cairo_move_to(cr, x + w * 0.2, ground - h * 0.7);
  cairo_line_to(cr, x + w * 0.32, ground - h * (0.7 + 0.5 * roof));
  cairo_line_to(cr, x + w * (suv ? 0.82 : 0.68), ground - h * (0.7 + 0.5 * roof));
  cairo_line_to(cr, x + w * (suv ? 0.86 : 0.8), ground - h * 0.7);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Windows.
  set(cr, Rgb{0.75, 0.88, 0.95});
  cairo_move_to(cr, x + w * 0.26, ground - h * 0.72);
  cairo_line_to(cr, x + w * 0.34, ground - h * (0.72 + 0.4 * roof));
  cairo_line_to(cr, x + w * 0.49, ground - h * (0.72 + 0.4 * roof));
  cairo_line_to(cr, x + w * 0.49, ground - h * 0.72);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, x + w * 0.52, ground - h * 0.72);
  cairo_line_to(cr, x + w * 0.52, ground - h * (0.72 + 0.4 * roof));
  cairo_line_to(cr, x + w * (suv ? 0.79 : 0.66), ground - h * (0.72 + 0.4 * roof));
  cairo_line_to(cr, x + w * (suv ? 0.82 : 0.76), ground - h * 0.72);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Lights.
  set(cr, Rgb{1, 0.9, 0.5});
  cairo_rectangle(cr, x + w - w * 0.05, ground - h * 0.65, w * 0.04, h * 0.1);
  cairo_fill(cr);
  set(cr, Rgb{0.85, 0.1, 0.1});
  cairo_rectangle(cr, x + w * 0.01, ground - h * 0.65, w * 0.03, h * 0.1);
  cairo_fill(cr);
  // Wheels.
  for (double at : {0.2, 0.78}) {
    set(cr, Rgb{0.12, 0.12, 0.12});
    // The centre is one radius above the ground line, so the tyre just touches it.
    cairo_arc(cr, x + w * at, ground - h * 0.22, h * 0.22, 0, 2 * kPi);
    cairo_fill(cr);
    set(cr, Rgb{0.75, 0.75, 0.78});
    cairo_arc(cr, x + w * at, ground - h * 0.22, h * 0.1, 0, 2 * kPi);
    cairo_fill(cr);
  }
}

// `size` is the full height, centred on (cx, cy); the width is 0.84 of it. Filling clears the
// path, so the white tick is a path of its own.
void shield(cairo_t* cr, double cx, double cy, double size, const Rgb& c) {
  set(cr, c);
  cairo_move_to(cr, cx, cy - size / 2);
  cairo_line_to(cr, cx + size * 0.42, cy - size * 0.35);
  cairo_curve_to(cr, cx + size * 0.42, cy + size * 0.1, cx + size * 0.2, cy + size * 0.35, cx, cy + size / 2);
  cairo_curve_to(cr, cx - size * 0.2, cy + size * 0.35, cx - size * 0.42, cy + size * 0.1, cx - size * 0.42,
                 cy - size * 0.35);
  cairo_close_path(cr);
  cairo_fill(cr);
  set(cr, Rgb{1, 1, 1});
  cairo_set_line_width(cr, size * 0.07);
  cairo_move_to(cr, cx - size * 0.17, cy);
  cairo_line_to(cr, cx - size * 0.03, cy + size * 0.14);
  cairo_line_to(cr, cx + size * 0.2, cy - size * 0.13);
  cairo_stroke(cr);
}

void gear(cairo_t* cr, double cx, double cy, double size, const Rgb& c) {
  set(cr, c);
  const int teeth = 8;
  for (int i = 0; i < teeth; ++i) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, 2 * kPi * i / teeth);
    // The bar runs through the centre and makes two opposite teeth. Save and restore undo the
    // translation and rotation each time; otherwise the turns would add up.
    cairo_rectangle(cr, -size * 0.08, -size / 2, size * 0.16, size);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_arc(cr, cx, cy, size * 0.38, 0, 2 * kPi);
  cairo_fill(cr);
  set(cr, Rgb{1, 1, 1});
  cairo_arc(cr, cx, cy, size * 0.15, 0, 2 * kPi);
  cairo_fill(cr);
}

// The part of a 4:3 photo-like picture that every screen showing it keeps. The product
// detail's header is the screen's width and 180 points high, filled: on screens 320 to
// 414 points wide it keeps only the rows from 21 % to 79 % of the height. The product
// list (100 × 75) keeps it all; the activity rows (120 × 100, filled) keep the columns
// from 5 % to 95 %. Other screens show these pictures whole.
constexpr double kShownTop = 0.22;
// The limits lie a little inside the strictest crop, 22 % to 78 % against 21 % to 79 %, so words
// never touch a screen's edge.
constexpr double kShownBottom = 0.78;
constexpr double kShownLeft = 0.08;
constexpr double kShownRight = 0.92;

// The name band of a photo-like picture: across the picture at the bottom of the part
// every screen shows, the words inside that part.
void caption(cairo_t* cr, const std::string& title, double w, double h) {
  // An untitled picture gets no dark band at all, rather than an empty one.
  if (title.empty()) { return; }
  constexpr double kBandTop = 0.6;
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  // On a 400 × 300 picture the band covers rows 180 to 234, and the words keep to columns 32 to
  // 368.
  cairo_rectangle(cr, 0, h * kBandTop, w, h * (kShownBottom - kBandTop));
  cairo_fill(cr);
  words(cr, title, w * kShownLeft, h * kBandTop, w * (kShownRight - kShownLeft), h * (kShownBottom - kBandTop),
        h * 0.09, Rgb{1, 1, 1});
}

// The tinted disc (radius 0.39) ends just short of the ring's inner edge (0.395), which leaves a
// hairline of white between them.
void drawBrand(cairo_t* cr, double w, double h, const std::string& name, std::uint32_t seed) {
  set(cr, Rgb{1, 1, 1});
  cairo_paint(cr);
  const Rgb c = colourOf(seed, 0.4, 0.65);
  cairo_set_line_width(cr, w * 0.05);
  set(cr, c);
  cairo_arc(cr, w / 2, h / 2, w * 0.42, 0, 2 * kPi);
  cairo_stroke(cr);
  set(cr, colourOf(seed, 0.93, 0.5));
  cairo_arc(cr, w / 2, h / 2, w * 0.39, 0, 2 * kPi);
  cairo_fill(cr);
  words(cr, name, w * 0.16, h * 0.2, w * 0.68, h * 0.6, h * 0.26, c);
}

// The car, its road and the need's badge stand above the name band, inside the part
// every screen shows.
void drawCar(cairo_t* cr, double w, double h, const std::string& name, std::uint32_t seed, const std::string& kind) {
  sky(cr, h, seed);
  // With 400 × 300 the wheels stand on row 174, above the band at 180, and the tallest roof
  // reaches row 81, below the crop at 66. The badge spans about columns 311 to 361, clear of the
  // car, which ends at 296. Changing one of these factors means checking the others.
  const double horizon = h * 0.4;
  hills(cr, w, h, horizon, seed);
  set(cr, Rgb{0.55, 0.55, 0.57});
  cairo_rectangle(cr, 0, h * 0.46, w, h * 0.14);
  cairo_fill(cr);
  car(cr, w * 0.12, h * 0.58, w * 0.62, colourOf(seed, 0.42, 0.7), seed);
  if (kind == "insurance") { shield(cr, w * 0.84, h * 0.34, h * 0.2, Rgb{0.1, 0.45, 0.85}); }
  if (kind == "maintenance") { gear(cr, w * 0.84, h * 0.34, h * 0.19, Rgb{0.95, 0.55, 0.1}); }
  caption(cr, name, w, h);
}

void drawShop(cairo_t* cr, double w, double h, const std::string& name, std::uint32_t seed) {
  sky(cr, h, seed);
  set(cr, Rgb{0.6, 0.6, 0.62});
  cairo_rectangle(cr, 0, h * 0.8, w, h * 0.2);
  cairo_fill(cr);
  // The building, its sign, its glass front and a car on show.
  const Rgb brand = colourOf(seed, 0.4, 0.7);
  set(cr, Rgb{0.92, 0.92, 0.94});
  cairo_rectangle(cr, w * 0.06, h * 0.18, w * 0.88, h * 0.62);
  cairo_fill(cr);
  set(cr, brand);
  cairo_rectangle(cr, w * 0.06, h * 0.18, w * 0.88, h * 0.17);
  cairo_fill(cr);
  words(cr, name, w * 0.08, h * 0.18, w * 0.84, h * 0.17, h * 0.09, Rgb{1, 1, 1});
  set(cr, Rgb{0.55, 0.75, 0.88});
  cairo_rectangle(cr, w * 0.1, h * 0.4, w * 0.8, h * 0.4);
  cairo_fill(cr);
  set(cr, Rgb{0.85, 0.85, 0.88});
  for (int i = 1; i < 4; ++i) {
    cairo_rectangle(cr, w * (0.1 + 0.2 * i) - 1.5, h * 0.4, 3, h * 0.4);
    cairo_fill(cr);
  }
  // Shifted seeds keep the car's colour and shape from simply following the colour of the sign.
  car(cr, w * 0.2, h * 0.78, w * 0.4, colourOf(seed >> 5, 0.45, 0.7), seed >> 3);
}

void drawAvatar(cairo_t* cr, double w, double h, const std::string& name, std::uint32_t seed) {
  set(cr, colourOf(seed, 0.6, 0.55));
  cairo_paint(cr);
  // Head and shoulders, and the first character of the name on the chest.
  set(cr, colourOf(seed, 0.9, 0.3));
  cairo_arc(cr, w / 2, h * 0.38, w * 0.2, 0, 2 * kPi);
  cairo_fill(cr);
  // The circle's centre lies below the bottom edge, so only the upper arc shows, as shoulders.
  cairo_arc(cr, w / 2, h * 1.05, w * 0.42, kPi, 2 * kPi);
  cairo_fill(cr);
  std::string first;
  if (!name.empty()) {
    const auto lead = static_cast<unsigned char>(name[0]);
    // The lead byte of a UTF-8 character tells its length: 0xE8 falls below 0xF0 and gives 3
    // bytes, as for common Chinese characters. Taking one byte would hand Pango invalid text. The
    // min() guards a name that ends in the middle of a character.
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    first = name.substr(0, std::min(n, name.size()));
  }
  words(cr, first, 0, h * 0.7, w, h * 0.28, h * 0.22, colourOf(seed, 0.3, 0.6));
}

void drawBackground(cairo_t* cr, double w, double h, std::uint32_t seed) {
  sky(cr, h, seed);
  const double horizon = h * 0.55;
  hills(cr, w, h, horizon, seed);
  road(cr, w, h, horizon);
}

void drawAd(cairo_t* cr, double w, double h, const std::string& title, std::uint32_t seed) {
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, w, h);
  const Rgb a = colourOf(seed, 0.45, 0.75), b = colourOf(seed + 60, 0.3, 0.7);
  cairo_pattern_add_color_stop_rgb(fill, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(fill, 1, b.r, b.g, b.b);
  cairo_set_source(cr, fill);
  cairo_paint(cr);
  cairo_pattern_destroy(fill);
  // One layout serves both shapes: the 560 × 800 ad has room for a car below the text, while the
  // 640 × 200 banner gives its height to larger relative type.
  const bool tall = h > w;
  words(cr, "路骁会", w * 0.05, h * (tall ? 0.08 : 0.08), w * 0.9, h * (tall ? 0.1 : 0.3), h * (tall ? 0.07 : 0.22),
        Rgb{1, 1, 1});
  words(cr, title, w * 0.08, h * (tall ? 0.2 : 0.4), w * 0.84, h * (tall ? 0.25 : 0.5), h * (tall ? 0.05 : 0.16),
        Rgb{1, 0.95, 0.7});
  if (tall) { car(cr, w * 0.1, h * 0.82, w * 0.8, Rgb{0.95, 0.95, 0.97}, seed); }
}

void drawNews(cairo_t* cr, double w, double h, const std::string& title, std::uint32_t seed) {
  // The kind "car" draws no badge, which leaves the upper right corner free for the red label.
  drawCar(cr, w, h, title, seed, "car");
  set(cr, Rgb{0.9, 0.15, 0.15});
  roundedRect(cr, w * 0.7, h * kShownTop + 4, w * 0.2, h * 0.12, 6);
  cairo_fill(cr);
  words(cr, "资讯", w * 0.7, h * kShownTop + 4, w * 0.2, h * 0.12, h * 0.08, Rgb{1, 1, 1});
}

void drawTalk(cairo_t* cr, double w, double h, const std::string& title, std::uint32_t seed) {
  sky(cr, h, seed);
  const double horizon = h * 0.42;
  hills(cr, w, h, horizon, seed);
  road(cr, w, h, horizon);
  car(cr, w * 0.06, h * 0.58, w * 0.4, colourOf(seed >> 2, 0.45, 0.7), seed);
  caption(cr, title, w, h);
}

// Cairo's pixels (premultiplied BGRA on a little-endian machine; opaque here) as JPEG.
std::string jpegOf(cairo_surface_t* surface) {
  // Cairo may hold back drawing; flushing makes the pixels complete before they are read directly.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::string bytes;
  // BGRX makes the encoder skip the fourth byte. With `out` null and no flags, TurboJPEG allocates
  // the buffer itself, so it must go back through tjFree, which also accepts null. Any failure
  // leaves `bytes` empty, and find() takes that as no picture.
  if (handle && tjCompress2(handle, cairo_image_surface_get_data(surface), w, cairo_image_surface_get_stride(surface),
                            h, TJPF_BGRX, &out, &size, TJSAMP_420, kJpegQuality, 0) == 0) {
    bytes.assign(reinterpret_cast<const char*>(out), size);
  }
  tjFree(out);
  if (handle) { tjDestroy(handle); }
  return bytes;
}

// Cairo delivers the PNG in pieces through a C callback. The lambda captures nothing so that it
// converts to a function pointer, and the string travels as the closure.
std::string pngOf(cairo_surface_t* surface) {
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

// Takes plain text and escapes all three values itself, so callers must not escape beforehand.
StaticFile page(const std::string& title, const std::string& picture, const std::string& body) {
  return {"text/html; charset=utf-8",
          fmt::format("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width\"><title>{0}</title></head>"
                      "<body style=\"margin:0;font-family:sans-serif\"><img src=\"{1}\" style=\"width:100%\" alt=\"\">"
                      "<h2 style=\"margin:12px\">{0}</h2><p style=\"margin:12px\">{2}</p>"
                      "<p style=\"margin:12px;color:#888\">路骁会</p></body></html>",
                      htmlEscape(title), htmlEscape(picture), htmlEscape(body))};
}

// The first column of the first row. A failed query and an empty result both give nullopt, but a
// row whose text is empty still counts as found.
std::optional<std::string> firstText(Database& db, std::string_view sql, const std::vector<Database::Param>& params) {
  auto rows = db.query(sql, params);
  if (!rows.ok() || rows.value().empty()) { return std::nullopt; }
  return Database::text(rows.value()[0][0]);
}

// The ad record whose picture or page is `path`, its position and the ads' headline.
struct AdFound {
  std::string headline;
  std::string picture;
  // The position within its own list, so "photos" and "banner" each count from 0.
  size_t index = 0;
  bool banner = false;
};

// `key` says which field must equal the path: the picture's address or the page's. The first match
// wins, with "photos" searched before "banner".
std::optional<AdFound> findAd(Database& db, const std::string& path, const char* key) {
  auto text = firstText(db, "SELECT value FROM settings WHERE key = 'ads'", {});
  if (!text) { return std::nullopt; }
  // Without exceptions, malformed JSON becomes a discarded value, which is not an object and so
  // ends the search below.
  const json ads = json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!ads.is_object()) { return std::nullopt; }
  for (const char* list : {"photos", "banner"}) {
    if (!ads.contains(list) || !ads[list].is_array()) { continue; }
    for (size_t i = 0; i < ads[list].size(); ++i) {
      const json& record = ads[list][i];
      if (record.is_object() && record.value(key, "") == path) {
        return AdFound{ads.value("adsContent", ""), record.value("adsurls", ""), i, std::string_view(list) == "banner"};
      }
    }
  }
  return std::nullopt;
}

// The slogan of the n-th ad picture.
std::string adTitle(const AdFound& ad) {
  static const char* const kPopUp[] = {"本周末车展试驾", "新车到店 限时优惠", "保养季 工时八折"};
  static const char* const kBanner[] = {"冬季用车关怀", "热门车型 团购价"};
  // The remainder reuses slogans when there are more ads than texts: the fourth pop-up, index 3,
  // gets the first one again.
  return ad.banner ? kBanner[ad.index % 2] : kPopUp[ad.index % 3];
}

}  // namespace

// A kind that no branch names is drawn as a talk picture, on the default 400 × 300 canvas.
StaticFile drawPicture(const std::string& kind, const std::string& title, const std::string& seedText, bool jpeg) {
  struct Size {
    int w, h;
  };
  Size size{400, 300};
  if (kind == "brand" || kind == "avatar") { size = {120, 120}; }
  if (kind == "background") { size = {640, 400}; }
  if (kind == "ad") { size = {560, 800}; }
  if (kind == "banner") { size = {640, 200}; }
  if (kind == "talk") { size = {400, 400}; }
  const std::uint32_t seed = hashOf(seedText);
  // JPEG has no transparency, so its surface has no alpha channel. The surface outlives the
  // drawing context and is released only after its bytes have been encoded.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(jpeg ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, size.w, size.h),
      cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface.get());
  const double w = size.w, h = size.h;
  if (kind == "brand") {
    drawBrand(cr, w, h, title, seed);
  } else if (kind == "car" || kind == "insurance" || kind == "maintenance") {
    drawCar(cr, w, h, title, seed, kind);
  } else if (kind == "shop") {
    drawShop(cr, w, h, title, seed);
  } else if (kind == "avatar") {
    drawAvatar(cr, w, h, title, seed);
  } else if (kind == "background") {
    drawBackground(cr, w, h, seed);
  } else if (kind == "ad" || kind == "banner") {
    drawAd(cr, w, h, title, seed);
  } else if (kind == "news") {
    drawNews(cr, w, h, title, seed);
  } else {
    drawTalk(cr, w, h, title, seed);
  }
  cairo_destroy(cr);
  if (jpeg) { return {"image/jpeg", jpegOf(surface.get())}; }
  return {"image/png", pngOf(surface.get())};
}

// Only pictures are kept, under their full path. Pages are built on each call, as they carry the
// caller's `baseUrl` and the store's current text.
std::optional<StaticFile> StaticFiles::find(Database& db, const std::string& path, const std::string& baseUrl) {
  if (auto kept = pictures_.find(path); kept != pictures_.end()) { return kept->second; }
  const bool jpeg = path.ends_with(".jpg") || path.ends_with(".jpeg");
  const bool picture = jpeg || path.ends_with(".png");
  const bool html = path.ends_with(".html");
  if (!picture && !html) { return std::nullopt; }
  auto under = [&](std::string_view folder) { return path.starts_with(folder); };
  // What the address stands for: its kind and its words.
  std::optional<std::string> title;
  std::string kind;
  if (under("/static/ads/")) {
    auto ad = findAd(db, path, html ? "adsurllink" : "adsurls");
    if (!ad) { return std::nullopt; }
    if (html) { return page(adTitle(*ad), baseUrl + ad->picture, ad->headline); }
    kind = ad->banner ? "banner" : "ad";
    title = adTitle(*ad);
  } else if (under("/static/news/")) {
    // "/static/news/<dealer>-<n>.jpg|html": the picture of topic n, the page of item n.
    const std::string stem = path.substr(13, path.rfind('.') - 13);
    // "1001-2" splits at index 4 into dealer "1001" and number "2". The prefix is 13 characters
    // long, and the extension checked above guarantees that a dot exists.
    const size_t dash = stem.find('-');
    if (dash == std::string::npos || stem.find_first_not_of("0123456789-") != std::string::npos) {
      return std::nullopt;
    }
    const std::string dealer = stem.substr(0, dash), number = stem.substr(dash + 1);
    // Both parts whole numbers: "1001--" or "1001-1-2" name nothing.
    if (number.empty() || number.size() > 3 || dealer.empty() || number.find('-') != std::string::npos) {
      return std::nullopt;
    }
    // At most three digits remain here, so the value cannot exceed 999 and the conversion cannot
    // overflow.
    int n = 0;
    std::from_chars(number.data(), number.data() + number.size(), n);
    if (html) {
      // Pages count from 1 and dealerNews from 0, so page 2 asks for index 1 and page 0 does not
      // exist. Pictures pass their number on unchanged.
      auto news = n >= 1 ? dealerNews(db, dealer, n - 1) : std::nullopt;
      if (!news) { return std::nullopt; }
      return page(news->title, baseUrl + news->picture, news->content);
    }
    auto news = dealerNews(db, dealer, n);
    // Another spelling such as "02" parses to the same number, but is refused unless the record's
    // own picture address is written that way.
    if (!news || news->picture != path) { return std::nullopt; }
    kind = "news";
    title = news->topic;
  } else if (html) {
    return std::nullopt;
  } else if (under("/static/brand/")) {
    kind = "brand";
    title = firstText(db, "SELECT brandname FROM brands WHERE brandurl = ?", {path});
  } else if (under("/static/product/")) {
    auto rows = db.query("SELECT productname, producttype FROM products WHERE carurl = ? LIMIT 1", {path});
    if (rows.ok() && !rows.value().empty()) {
      static const char* const kKinds[] = {"car", "insurance", "maintenance"};
      const auto type = Database::integer(rows.value()[0][1]);
      // Types 0, 1 and 2 index the table; any other value is drawn as a plain car instead of
      // reading past its end.
      kind = type >= 0 && type <= 2 ? kKinds[type] : "car";
      title = Database::text(rows.value()[0][0]);
    }
  } else if (under("/static/shop/")) {
    kind = "shop";
    const std::string id = path.substr(13, path.rfind('.') - 13);
    // Comparing as text lets an id that is no number simply match no row.
    title = firstText(db, "SELECT disshopname FROM dealers WHERE CAST(distributorid AS TEXT) = ?", {id});
  } else if (under("/static/avatar/")) {
    kind = "avatar";
    // The numbered ?1 lets a single bound value serve all three selects.
    title = firstText(db,
                      "SELECT nickname FROM accounts WHERE avator = ?1 UNION ALL SELECT nickname FROM mates WHERE "
                      "avator = ?1 UNION ALL SELECT nickname FROM friends WHERE avator = ?1",
                      {path});
  } else if (under("/static/bg/")) {
    kind = "background";
    // A background carries no words; the query only establishes that some row uses this address.
    title = firstText(db, "SELECT '' FROM mates WHERE bgurl = ?1 UNION ALL SELECT '' FROM accounts WHERE bgurl = ?1",
                      {path});
  } else if (under("/static/activity/")) {
    kind = "news";
    title = firstText(db, "SELECT activityname FROM activities WHERE activityimg = ?", {path});
  } else if (under("/static/topic/")) {
    kind = "talk";
    // The added quotes make the search hit a whole quoted entry in `imgs`, not part of a longer
    // address. instr also treats % and _ as ordinary characters, which LIKE would not.
    title = firstText(db, "SELECT content FROM topics WHERE instr(imgs, ?) > 0", {"\"" + path + "\""});
    if (title && title->size() > 45) {
      // A few words of the talk, cut on a character.
      size_t cut = 45;
      // Steps back over UTF-8 continuation bytes. Fifteen three-byte characters fill 45 bytes
      // exactly; with one ASCII letter in front, byte 45 is the last of a character starting at
      // 43, so the cut moves to 43.
      while (cut > 0 && (static_cast<unsigned char>((*title)[cut]) & 0xC0) == 0x80) { --cut; }
      *title = title->substr(0, cut) + "…";
    }
  }
  if (!title) { return std::nullopt; }
  StaticFile drawn = drawPicture(kind, *title, path, jpeg);
  // A failed encoding is not kept, so the next request for the address tries again.
  if (drawn.bytes.empty()) { return std::nullopt; }
  pictures_[path] = drawn;
  return drawn;
}

// Works in one pass, so the ampersands it writes are not escaped again: "<b>" becomes "&lt;b&gt;".
// Single quotes stay as they are, so an attribute holding the result must be in double quotes, as
// in page().
std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace sandbox

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few caches for the life of the process that LeakSanitizer reports at
// exit, as Platform/ui says for the app; weak, so a program linking both keeps one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
