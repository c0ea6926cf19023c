#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Geometry.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace ui {

/// Lays text out with Pango once, then answers its size, lines and hit tests and draws
/// it; the same object measures and draws, so what is measured is what is drawn.
/// Fonts resolve through one font map per thread at 72 dpi (1 point = 1 unit of user
/// space) without hinting or glyph-position rounding, so sizes do not depend on the
/// scale the text is later drawn at. Sizes are exact (fractional) points; round up
/// where a whole number is needed. Immutable after construction; use it on the thread
/// that made it (Pango's font maps are per thread). Pattern colours draw as black.
class TextLayout {
 public:
  struct Options {
    // Wrapping width in points; 0 or less: no wrapping, one line per paragraph.
    double width = 0;
    // Only lines that fit wholly in this height are kept (at least the first); 0: no limit.
    double maxHeight = 0;
    // At most this many lines (0: no limit).
    int maxLines = 0;
    // Override the text's paragraph style (first run), else word wrap, natural alignment.
    // Truncating modes wrap by word and ellipsize the last kept line when maxLines or
    // maxHeight drops text; with clip and maxLines 1 the line is not wrapped at all but
    // runs on past the width (the caller clips). Field order is fixed: callers
    // aggregate-initialise.
    std::optional<LineBreakMode> lineBreakMode;
    std::optional<TextAlignment> alignment;
    // Used where a run sets no font or colour.
    Font font;
    Color color = Color::black();
  };

  // A line as laid out, in the layout's own coordinates (origin at its top left).
  struct Line {
    Rect rect;            // logical extents: x from the alignment, width the advance
    double baseline = 0;  // y of the baseline
    double ascent = 0;    // baseline − rect top
    double descent = 0;   // rect bottom − baseline
    size_t location = 0;  // first character, UTF-16 units
    size_t length = 0;    // UTF-16 units, the line's break included
  };

  TextLayout(const AttributedString& text, const Options& options);
  TextLayout(std::string_view text, const Options& options);
  ~TextLayout();
  TextLayout(TextLayout&&) noexcept;
  TextLayout& operator=(TextLayout&&) noexcept;

  // One line, no wrapping: the width and height of the text in the font (an empty text
  // is 0 wide and one line high).
  static Size singleLineSize(std::string_view text, const Font& font);
  // Wrapped into `constraint.width` (0: unlimited), keeping the lines that fit in
  // `constraint.height` (0: unlimited); the size of the lines kept.
  static Size boundingSize(std::string_view text, const Font& font, Size constraint,
                           LineBreakMode mode = LineBreakMode::wordWrap);

  // The size of the lines kept: the widest line's right edge (alignment offsets do not
  // count) by the last kept line's bottom.
  Size size() const;
  // Lines kept after the limits (truncated lines count as kept).
  int lineCount() const;
  // Lines in the full text, before the height and line limits.
  int totalLineCount() const;
  // True when the limits dropped lines or the line-break mode put in an ellipsis.
  bool isTruncated() const;
  const std::vector<Line>& lines() const { return lines_; }

  // The UTF-16 index of the character at `point` (layout coordinates), the nearest one
  // when outside: left of a line its first character, right of it its last, above the
  // text the first line, below the last kept line. The text's length for an empty text.
  size_t characterIndexAtPoint(Point point) const;
  // The caret position nearest `x` (measured from the line's own left edge, as
  // Line::rect.x) in the kept line `lineIndex`: the UTF-16 index of the character
  // boundary there, so the right half of a character gives the index after it. The
  // text's length for a line that is not kept.
  size_t caretIndexInLine(size_t lineIndex, double x) const;
  // Where a caret before the character at UTF-16 `index` stands (layout coordinates): a
  // rect of no width, as tall as its line. Past the end: after the last character.
  Rect caretRect(size_t index) const;

  // Draws the kept lines with the layout's top left at `origin` (user space of `cr`), in
  // the runs' colours multiplied by `alpha`. The current operator and clip apply.
  void draw(cairo_t* cr, Point origin, double alpha = 1) const;
  // Draws centred vertically in `rect` as a label does; horizontally at rect.x (a layout
  // without a width is aligned inside rect.width by its alignment).
  void drawInRect(cairo_t* cr, const Rect& rect, double alpha = 1) const;

 private:
  void build(const AttributedString& text, const Options& options);
  void readLines();

  struct PangoLayoutDeleter {
    void operator()(PangoLayout* layout) const;
  };
  std::unique_ptr<PangoLayout, PangoLayoutDeleter> layout_;
  std::string text_;  // as given to Pango: invalid UTF-8 bytes replaced by U+FFFD
  std::vector<Line> lines_;
  Size size_;
  int totalLines_ = 0;
  bool truncated_ = false;
  bool partial_ = false;  // fewer lines kept than Pango laid out: draw line by line
  double alignX_ = 0;     // alignment inside Options::width when Pango does not wrap
  double width_ = 0;      // Options::width
  TextAlignment alignment_ = TextAlignment::natural;
};

// The caret of an editable text at `at` (a rect of no width, a line tall), in the
// system's tint blue.
void drawCaret(cairo_t* cr, const Rect& at);

}  // namespace ui
