/*
 * Makes font values from a requested name and size, and measures them with Pango. The factories
 * end in the one private constructor, which sets the pinned family whatever the name. The metric
 * getters ask metricsFor, which uses the font's Pango description as its cache key and lays out
 * text only for a description its thread has not measured yet.
 */
#include "Platform/ui/Font.hpp"

#include "Platform/ui/PangoSupport.hpp"

#include <pango/pango.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace ui {

namespace {

constexpr double kDefaultSize = 17;

// Goes through unsigned char because std::tolower is undefined for the negative values a plain
// char can hold, as in a UTF-8 name.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct Metrics {
  double ascender = 0;
  double lineHeight = 0;
};

// Measured through an empty layout so a font's line is exactly as high as a line of
// text laid out by TextLayout.
Metrics metricsFor(const Font& font) {
  // One cache for each thread, so lookups need no lock; entries stay until the thread ends.
  thread_local std::map<std::string, Metrics> cache;
  std::string key = font.pangoDescription();
  auto it = cache.find(key);
  if (it != cache.end()) { return it->second; }
  PangoLayout* layout = pango_layout_new(pango::context());
  PangoFontDescription* desc = pango::newDescription(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  // Even with no text a layout has one line, whose logical height and baseline come from the font.
  pango_layout_set_text(layout, "", 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  Metrics m{pango::toPoints(pango_layout_get_baseline(layout)), pango::toPoints(logical.height)};
  g_object_unref(layout);
  cache.emplace(std::move(key), m);
  return m;
}

}  // namespace

// A size that is not above zero, NaN included, becomes 17; withSize passes through here too, so
// the rule holds for it.
Font::Font(std::string_view name, double size, Weight weight, bool italic)
    : name_(name), family_(kFamily), size_(size > 0 ? size : kDefaultSize), weight_(weight), italic_(italic) {}

Font Font::system(double size) {
  return Font(kSystemName, size, Weight::regular, false);
}

Font Font::boldSystem(double size) {
  return Font(kBoldSystemName, size, Weight::bold, false);
}

Font Font::italicSystem(double size) {
  return Font(".SystemFont-Italic", size, Weight::regular, true);
}

void Font::prepare() {
  pango::startSetUp();
}

Font Font::named(std::string_view name, double size) {
  // Only the style suffix matters: every family is drawn with the pinned one.
  std::string lower = lowerAscii(name);
  Weight weight = Weight::regular;
  // "semibold" and "demibold" contain "bold", so they enter this branch and are told apart inside
  // it: "X-SemiBold" gives medium, "X-Bold" gives bold.
  if (lower.find("bold") != std::string::npos || lower.find("heavy") != std::string::npos ||
      lower.find("black") != std::string::npos) {
    weight = lower.find("semibold") != std::string::npos || lower.find("demibold") != std::string::npos ? Weight::medium
                                                                                                        : Weight::bold;
  } else if (lower.find("medium") != std::string::npos) {
    weight = Weight::medium;
  } else if (lower.find("light") != std::string::npos || lower.find("thin") != std::string::npos) {
    weight = Weight::light;
  }
  bool italic = lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos;
  return Font(name, size, weight, italic);
}

Font Font::withSize(double size) const {
  return Font(name_, size, weight_, italic_);
}

double Font::ascender() const {
  return metricsFor(*this).ascender;
}

double Font::descender() const {
  Metrics m = metricsFor(*this);
  // With an ascender of 13 and a line height of 17 this gives -4.
  return m.ascender - m.lineHeight;
}

double Font::lineHeight() const {
  return metricsFor(*this).lineHeight;
}

std::string Font::pangoDescription() const {
  PangoFontDescription* desc = pango::newDescription(*this);
  char* text = pango_font_description_to_string(desc);
  std::string out(text);
  g_free(text);
  pango_font_description_free(desc);
  return out;
}

}  // namespace ui
