#include "Platform/ui/PangoSupport.hpp"

#include "Platform/base/Queues.hpp"
#include "Platform/base/TaskAndReply.hpp"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace ui::pango {

namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};

// Fontconfig's own set-up (FcInit, which pango calls) also parses every configuration
// template it ships, only to have their descriptions: most of what fonts cost at launch.
// The configuration in effect is loaded here instead, from the same files, before any font
// map needs it; FcInit then finds it in place. On any failure FcInit does it all as usual.
void loadFontConfiguration() {
  static std::once_flag once;
  std::call_once(once, [] {
    FcConfig* config = FcConfigCreate();
    if (!config) { return; }
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && FcConfigBuildFonts(config)) {
      FcConfigSetCurrent(config);  // takes its own reference
    }
    FcConfigDestroy(config);
  });
}

PangoContext* makeContext() {
  loadFontConfiguration();
  PangoFontMap* map = pango_cairo_font_map_new();
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72);
  PangoContext* ctx = pango_font_map_create_context(map);
  g_object_unref(map);  // the context keeps it
  pango_cairo_context_set_resolution(ctx, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
  pango_cairo_context_set_font_options(ctx, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  // Fallback for glyphs the pinned family lacks is chosen by language: fix it.
  pango_context_set_language(ctx, pango_language_from_string("zh-cn"));
  pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);
  return ctx;
}

}  // namespace

PangoContext* context() {
  // Pango font maps are not thread-safe: one per thread, released when the thread ends.
  thread_local std::unique_ptr<PangoContext, GObjectUnref> ctx(makeContext());
  return ctx.get();
}

void startSetUp() {
  // Pango sets fontconfig up once per process, on a thread of its own, started by the
  // first font map; making a context waits for it. A worker makes that first context,
  // so the waiting is the worker's; its context ends with its thread.
  base::postTaskAndReply(
      *base::SerialQueue::create("font set-up"), [] { (void)context(); }, [] {});
}

PangoFontDescription* newDescription(const Font& font) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.familyName().c_str());
  pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(static_cast<int>(font.weight())));
  pango_font_description_set_style(desc, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

int toUnits(double points) {
  double units = std::round(points * PANGO_SCALE);
  if (!(units < std::numeric_limits<int>::max())) { return std::numeric_limits<int>::max(); }
  if (!(units > std::numeric_limits<int>::min())) { return std::numeric_limits<int>::min(); }
  return static_cast<int>(units);
}

}  // namespace ui::pango

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few caches for the life of the process that LeakSanitizer reports
// at exit; every program that lays out text links this file, so the note lives here.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
