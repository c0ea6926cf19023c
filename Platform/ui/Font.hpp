#pragma once

#include <string>
#include <string_view>

namespace ui {

/// A font: a requested name, a point size, and the installed family, weight and slant
/// that draw it. Every name maps to the one pinned CJK family ("WenQuanYi Micro Hei"),
/// bold or light as the name says, so that text measures the same on every machine.
class Font {
 public:
  enum class Weight { light = 300, regular = 400, medium = 500, bold = 700 };

  // The name used for system fonts.
  static constexpr std::string_view kSystemName = ".SystemFont";
  static constexpr std::string_view kBoldSystemName = ".SystemFont-Bold";
  // The family every font is drawn with.
  static constexpr std::string_view kFamily = "WenQuanYi Micro Hei";

  Font() : Font(kSystemName, 17, Weight::regular, false) {}  // the system font at 17
  static Font system(double size);
  static Font boldSystem(double size);
  static Font italicSystem(double size);
  // A font by its PostScript or family name ("Helvetica-Bold", "HelveticaNeue-Light",
  // "BanglaSangamMN", "AppleColorEmoji", "Arial"). The weight and slant come from the
  // name's style suffix ("-Bold", "-Light", "-Medium", "-Italic", "-BoldItalic"...);
  // unknown names draw like the system font of that style. A size of 0 or less gives 17.
  static Font named(std::string_view name, double size);
  // Starts the process's font set-up (reading the font configuration and caches) on
  // another thread and returns at once; the first text measured waits only for what is
  // left of it. A program calls it early, so the set-up overlaps the rest of its start.
  static void prepare();

  const std::string& name() const { return name_; }
  double pointSize() const { return size_; }
  Weight weight() const { return weight_; }
  bool isBold() const { return weight_ >= Weight::bold; }
  bool isItalic() const { return italic_; }
  const std::string& familyName() const { return family_; }
  Font withSize(double size) const;

  // Metrics from Pango for this font at 72 dpi (1 point = 1 unit of user space). The
  // descender is negative (below the baseline); lineHeight = ascender − descender,
  // the height of one line of text in this font.
  double ascender() const;
  double descender() const;
  double lineHeight() const;

  // Pango's description text, e.g. "WenQuanYi Micro Hei Bold 14px"; sizes are absolute.
  std::string pangoDescription() const;

  friend bool operator==(const Font& x, const Font& y) { return x.name_ == y.name_ && x.size_ == y.size_; }

 private:
  Font(std::string_view name, double size, Weight weight, bool italic);

  std::string name_;
  std::string family_;
  double size_;
  Weight weight_;
  bool italic_;
};

}  // namespace ui
