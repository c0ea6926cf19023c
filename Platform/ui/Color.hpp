#pragma once

#include <memory>
#include <string_view>

typedef struct _cairo cairo_t;

namespace ui {

class Image;

/// A colour: red, green, blue and alpha from 0 to 1 (not premultiplied), or a pattern
/// that repeats an image. Copies share the pattern image.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 0;
  // When set, the colour paints this image tiled from the drawing origin; the
  // components above then only keep the alpha (1 for a pattern).
  std::shared_ptr<const Image> pattern;

  static Color fromRGBA(double red, double green, double blue, double alpha = 1) {
    return {red, green, blue, alpha, nullptr};
  }
  // Components from 0 to 255 (alpha 0 to 1): fromRGB(37, 172, 223).
  static Color fromRGB(double red, double green, double blue, double alpha = 1) {
    return {red / 255, green / 255, blue / 255, alpha, nullptr};
  }
  // A grey: 0 black, 1 white.
  static Color fromWhite(double white, double alpha = 1) { return {white, white, white, alpha, nullptr}; }
  // Six hex digits "RRGGBB", with or without a leading "#" or "0x", either case, blanks
  // around ignored; `fallback` for anything else (white, as the theme reader wants).
  static Color fromHex(std::string_view text, const Color& fallback = white());
  // A colour that paints the image repeated from the origin; clear for a null image.
  static Color fromPatternImage(std::shared_ptr<const Image> image);

  static Color black() { return fromWhite(0); }
  static Color darkGray() { return fromWhite(1.0 / 3); }
  static Color gray() { return fromWhite(0.5); }
  static Color lightGray() { return fromWhite(2.0 / 3); }
  static Color white() { return fromWhite(1); }
  static Color clear() { return fromWhite(0, 0); }
  static Color red() { return fromRGBA(1, 0, 0); }
  static Color green() { return fromRGBA(0, 1, 0); }
  static Color blue() { return fromRGBA(0, 0, 1); }
  static Color cyan() { return fromRGBA(0, 1, 1); }
  static Color yellow() { return fromRGBA(1, 1, 0); }
  static Color magenta() { return fromRGBA(1, 0, 1); }
  static Color orange() { return fromRGBA(1, 0.5, 0); }
  static Color purple() { return fromRGBA(0.5, 0, 0.5); }
  static Color brown() { return fromRGBA(0.6, 0.4, 0.2); }
  // The system's secondary text grey, the grouped-table background, and the default
  // text-field placeholder grey.
  static Color systemGray() { return fromRGB(142, 142, 147); }
  static Color groupTableViewBackground() { return fromRGB(239, 239, 244); }
  static Color placeholderGray() { return fromRGB(199, 199, 205); }

  // Same colour (or pattern) with another alpha.
  Color withAlpha(double alpha) const;
  bool isPattern() const { return pattern != nullptr; }
  // Fully transparent and no pattern: drawing it changes nothing.
  bool isClear() const { return !pattern && a <= 0; }

  // Makes this colour the cairo source. A pattern is tiled at its image's scale from the
  // user-space origin. `extraAlpha` multiplies the colour's own alpha (a view's alpha).
  void setSource(cairo_t* cr, double extraAlpha = 1) const;

  // Components compared exactly; patterns by image identity.
  friend bool operator==(const Color& x, const Color& y);
};

}  // namespace ui
