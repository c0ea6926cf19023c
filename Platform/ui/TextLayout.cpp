/*
 * Lays out plain or attributed text with Pango, keeps a table of its lines, and answers size,
 * hit-test, caret and drawing requests from the two together. Both constructors run the same build
 * step: set text and attributes, read the lines, cut them to the line and height limits, then
 * measure what is left. Pango counts in bytes and callers in UTF-16 units, so each index is
 * converted against the repaired copy of the text, never the caller's string. Alignment inside a
 * width is Pango's work when lines wrap; otherwise a horizontal offset is worked out once and
 * added wherever positions leave the class.
 */
#include "Platform/ui/TextLayout.hpp"

#include "Platform/base/Strings.hpp"
#include "Platform/ui/PangoSupport.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Pango needs valid UTF-8. Each invalid byte becomes U+FFFD, as base::utf16Length
// counts it, so UTF-16 ranges mean the same before and after.
std::string validUtf8(std::string_view text) {
  // Validation stops at the first bad byte; the good stretch is copied, one replacement character
  // is added and the scan resumes a byte later. "a\xFFb" grows from three bytes to five but stays
  // three UTF-16 units.
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* validEnd = nullptr;
    g_utf8_validate(p, end - p, &validEnd);
    out.append(p, validEnd);
    p = validEnd;
    if (p < end) {
      out += "\xEF\xBF\xBD";
      ++p;
    }
  }
  return out;
}

// Counts from the start of the text on each call, which suits a single lookup; loops use
// Utf16Cursor.
size_t utf16Index(const std::string& text, size_t byteIndex) {
  return base::utf16Length(std::string_view(text).substr(0, std::min(byteIndex, text.size())));
}

// Converts between byte offsets and UTF-16 indexes asked for in increasing order (the
// lines, the attribute runs), each from where the last stopped: a long text is counted
// once, not once per line. Byte offsets are on character boundaries.
class Utf16Cursor {
 public:
  // Holds only a view, so the string must outlive the cursor and stay unchanged.
  explicit Utf16Cursor(std::string_view text) : text_(text) {}
  size_t indexAt(size_t byte) {
    byte = std::min(byte, text_.size());
    // Going backwards is allowed but restarts the count from zero. Going forwards, in "a😀b"
    // indexAt(5) gives 3, and a following indexAt(6) counts just the "b" to reach 4.
    if (byte < byte_) { byte_ = units_ = 0; }
    units_ += base::utf16Length(text_.substr(byte_, byte - byte_));
    byte_ = byte;
    return units_;
  }
  size_t byteAt(size_t index) {
    if (index < units_) { byte_ = units_ = 0; }
    // An index inside a surrogate pair gives the pair's offset: count up to where it stopped.
    indexAt(byte_ + base::utf16Offset(text_.substr(byte_), index - units_));
    return byte_;
  }

 private:
  std::string_view text_;
  size_t byte_ = 0;
  size_t units_ = 0;
};

guint16 channel(double v) {
  return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

void insertColor(PangoAttrList* list, const Color& color, guint start, guint end) {
  PangoAttribute* fg = pango_attr_foreground_new(channel(color.r), channel(color.g), channel(color.b));
  // Pango reads alpha 0 as "unset" (opaque): the smallest alpha it knows is invisible anyway.
  guint16 a = std::max<guint16>(channel(color.a), 1);
  PangoAttribute* alpha = pango_attr_foreground_alpha_new(a);
  // The list takes ownership of both attributes, so they are not freed here.
  for (PangoAttribute* attr : {fg, alpha}) {
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
  }
}

PangoAlignment pangoAlignment(TextAlignment a) {
  switch (a) {
    case TextAlignment::center:
      return PANGO_ALIGN_CENTER;
    case TextAlignment::right:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

// The share of the spare width that goes to the left of the text; justified and the other modes
// put none there.
double alignmentFactor(TextAlignment a) {
  switch (a) {
    case TextAlignment::center:
      return 0.5;
    case TextAlignment::right:
      return 1;
    default:
      return 0;
  }
}

bool isTruncating(LineBreakMode mode) {
  return mode == LineBreakMode::truncatingHead || mode == LineBreakMode::truncatingMiddle ||
         mode == LineBreakMode::truncatingTail;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::truncatingHead:
      return PANGO_ELLIPSIZE_START;
    case LineBreakMode::truncatingMiddle:
      return PANGO_ELLIPSIZE_MIDDLE;
    default:
      return PANGO_ELLIPSIZE_END;
  }
}

}  // namespace

void TextLayout::PangoLayoutDeleter::operator()(PangoLayout* layout) const {
  g_object_unref(layout);
}

TextLayout::TextLayout(const AttributedString& text, const Options& options) {
  build(text, options);
}

TextLayout::TextLayout(std::string_view text, const Options& options) {
  build(AttributedString(std::string(text)), options);
}

TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::build(const AttributedString& text, const Options& options) {
  layout_.reset(pango_layout_new(pango::context()));
  PangoLayout* layout = layout_.get();
  // Kept as a member because every byte offset Pango returns later refers to this repaired copy.
  text_ = validUtf8(text.string());
  pango_layout_set_text(layout, text_.data(), static_cast<int>(text_.size()));

  PangoFontDescription* base = pango::newDescription(options.font);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);

  PangoAttrList* attrs = pango_attr_list_new();
  // The base colour goes in first over the whole text, so that a run's colour, inserted later,
  // wins where they overlap.
  insertColor(attrs, options.color, 0, PANGO_ATTR_INDEX_TO_TEXT_END);
  // Words broken across lines get no hyphen, as on the phone.
  pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  Utf16Cursor runCursor(text_);
  for (const AttributedString::Run& run : text.runs()) {
    auto start = static_cast<guint>(runCursor.byteAt(run.location));
    auto end = static_cast<guint>(runCursor.byteAt(run.location + run.length));
    if (run.attributes.font) {
      PangoFontDescription* desc = pango::newDescription(*run.attributes.font);
      PangoAttribute* attr = pango_attr_font_desc_new(desc);
      pango_font_description_free(desc);
      attr->start_index = start;
      attr->end_index = end;
      pango_attr_list_insert(attrs, attr);
    }
    if (run.attributes.color) { insertColor(attrs, *run.attributes.color, start, end); }
    if (run.attributes.underline) {
      PangoAttribute* attr =
          pango_attr_underline_new(*run.attributes.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE);
      attr->start_index = start;
      attr->end_index = end;
      pango_attr_list_insert(attrs, attr);
    }
  }
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);

  ParagraphStyle paragraph;
  // Only the first run's paragraph style is read, and it governs the whole layout. Line break mode
  // and alignment given in the options take precedence over it.
  if (!text.runs().empty() && text.runs().front().attributes.paragraph) {
    paragraph = *text.runs().front().attributes.paragraph;
  }
  LineBreakMode mode = options.lineBreakMode.value_or(paragraph.lineBreakMode);
  alignment_ = options.alignment.value_or(paragraph.alignment);
  if (paragraph.lineSpacing > 0) { pango_layout_set_spacing(layout, pango::toUnits(paragraph.lineSpacing)); }

  // One clipped line is not wrapped at all: it runs on past the width and is cut there.
  bool wraps = options.width > 0 && !(mode == LineBreakMode::clip && options.maxLines == 1);
  if (wraps) {
    pango_layout_set_width(layout, pango::toUnits(options.width));
    pango_layout_set_wrap(layout, mode == LineBreakMode::charWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, pangoAlignment(alignment_));
    pango_layout_set_justify(layout, alignment_ == TextAlignment::justified);
  } else {
    // With no width set, Pango aligns the lines against the widest one; placing the block within
    // options.width happens at the end of build.
    pango_layout_set_alignment(layout, pangoAlignment(alignment_));
  }

  // The full line table is needed before cutting, both for the total count and to see how many
  // lines fit.
  readLines();
  totalLines_ = static_cast<int>(lines_.size());
  size_t keep = lines_.size();
  if (options.maxLines > 0) { keep = std::min(keep, static_cast<size_t>(options.maxLines)); }
  if (options.maxHeight > 0) {
    size_t fit = 0;
    // A small tolerance: a height computed from these same sizes must keep its lines.
    while (fit < lines_.size() && lines_[fit].rect.maxY() <= options.maxHeight + 1e-6) { ++fit; }
    keep = std::min(keep, std::max<size_t>(fit, 1));
  }
  if (keep < lines_.size()) {
    truncated_ = true;
    if (wraps && isTruncating(mode)) {
      // Pango's positive height keeps the lines that fit wholly and ellipsizes the last.
      pango_layout_set_ellipsize(layout, ellipsizeMode(mode));
      pango_layout_set_height(layout, pango::toUnits(lines_[keep - 1].rect.maxY()));
      // Ellipsizing changes the lines inside Pango, so the earlier table is stale and must be read
      // again.
      readLines();
    }
    // Pango may still hold more lines than wanted: nothing was ellipsized, or the text has several
    // paragraphs, each of which keeps at least one line. draw() must then leave out the surplus
    // itself.
    partial_ = lines_.size() > keep;
    lines_.resize(std::min(keep, lines_.size()));
  }

  double width = 0;
  for (const Line& line : lines_) { width = std::max(width, line.rect.width()); }
  size_ = {width, lines_.empty() ? 0 : lines_.back().rect.maxY()};
  width_ = options.width;
  if (!wraps && options.width > 0) {
    // Negative when the text is wider than the space: 140 of text centred in 100 gives -20, so it
    // sticks out equally on both sides. The line rects move along, which keeps hit-testing in step
    // with drawing.
    alignX_ = (options.width - width) * alignmentFactor(alignment_);
    for (Line& line : lines_) { line.rect.origin.x += alignX_; }
  }
}

void TextLayout::readLines() {
  lines_.clear();
  PangoLayoutIter* it = pango_layout_get_iter(layout_.get());
  std::vector<int> starts;
  // The iterator starts on a line, and even empty text has one, so the body runs before the first
  // advance.
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    Line line;
    line.rect = {pango::toPoints(logical.x), pango::toPoints(logical.y), pango::toPoints(logical.width),
                 pango::toPoints(logical.height)};
    line.baseline = pango::toPoints(pango_layout_iter_get_baseline(it));
    line.ascent = line.baseline - line.rect.y();
    line.descent = line.rect.maxY() - line.baseline;
    starts.push_back(pango_layout_iter_get_line_readonly(it)->start_index);
    lines_.push_back(line);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  // Starts were collected as byte offsets and are converted here in one forward pass.
  Utf16Cursor lineCursor(text_);
  for (size_t i = 0; i < lines_.size(); ++i) {
    lines_[i].location = lineCursor.indexAt(static_cast<size_t>(starts[i]));
  }
  const size_t total = lineCursor.indexAt(text_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    // A line reaches to the start of the next, so a newline belongs to the line it ends: "ab\ncd"
    // gives location 0, length 3, then location 3, length 2.
    size_t next = i + 1 < lines_.size() ? lines_[i + 1].location : total;
    lines_[i].length = next > lines_[i].location ? next - lines_[i].location : 0;
  }
}

Size TextLayout::singleLineSize(std::string_view text, const Font& font) {
  Options options;
  options.font = font;
  return TextLayout(text, options).size();
}

// Zero in the constraint lifts that limit: no wrapping for width, no cutting for height. The
// result can be taller than the constraint, since one line is always kept.
Size TextLayout::boundingSize(std::string_view text, const Font& font, Size constraint, LineBreakMode mode) {
  Options options;
  options.font = font;
  options.width = constraint.width;
  options.maxHeight = constraint.height;
  options.lineBreakMode = mode;
  return TextLayout(text, options).size();
}

Size TextLayout::size() const {
  return size_;
}

int TextLayout::lineCount() const {
  return static_cast<int>(lines_.size());
}

int TextLayout::totalLineCount() const {
  return totalLines_;
}

bool TextLayout::isTruncated() const {
  return truncated_;
}

size_t TextLayout::characterIndexAtPoint(Point point) const {
  if (text_.empty() || lines_.empty()) { return base::utf16Length(text_); }
  size_t i = 0;
  // Points above the text fall to the first line and points below it to the last.
  while (i + 1 < lines_.size() && point.y >= lines_[i].rect.maxY()) { ++i; }
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_.get(), static_cast<int>(i));
  int index = 0;
  int trailing = 0;
  pango_layout_line_x_to_index(line, pango::toUnits(point.x - lines_[i].rect.x()), &index, &trailing);
  // `trailing` is ignored on purpose of the result: this is the character under the point, not the
  // nearest gap between characters.
  return utf16Index(text_, static_cast<size_t>(index));
}

// Here x is measured from the line's own left edge, not from the layout's. A line number past the
// end gives the end of the text.
size_t TextLayout::caretIndexInLine(size_t lineIndex, double x) const {
  if (lineIndex >= lines_.size()) { return base::utf16Length(text_); }
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout_.get(), static_cast<int>(lineIndex));
  int index = 0;
  int trailing = 0;
  pango_layout_line_x_to_index(line, pango::toUnits(x), &index, &trailing);
  // `trailing` counts characters (grapheme positions) past `index`: step over them.
  size_t byte = static_cast<size_t>(index);
  // A tap on the right half of a leading "é" (U+00E9) yields index 0 and trailing 1; the step
  // moves two bytes, and the result is UTF-16 index 1.
  for (int i = 0; i < trailing && byte < text_.size(); ++i) {
    const char* next = g_utf8_next_char(text_.data() + byte);
    byte = static_cast<size_t>(next - text_.data());
  }
  return utf16Index(text_, std::min(byte, text_.size()));
}

void drawCaret(cairo_t* cr, const Rect& at) {
  cairo_save(cr);
  // A bar two units wide centred on the left edge of `at`, whose width is not used.
  cairo_rectangle(cr, at.x() - 1, at.y(), 2, at.height());
  cairo_set_source_rgb(cr, 0, 122 / 255.0, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

Rect TextLayout::caretRect(size_t index) const {
  const size_t byte = std::min(base::utf16Offset(text_, index), text_.size());
  PangoRectangle strong{};
  pango_layout_get_cursor_pos(layout_.get(), static_cast<int>(byte), &strong, nullptr);
  // Pango knows nothing of alignX_, so it is added here to match where draw() puts the text. The
  // width is zero.
  return Rect(alignX_ + pango::toPoints(strong.x), pango::toPoints(strong.y), 0, pango::toPoints(strong.height));
}

void TextLayout::draw(cairo_t* cr, Point origin, double alpha) const {
  if (alpha <= 0) { return; }
  cairo_save(cr);
  // The text is drawn opaque into a group and faded as a whole, so overlapping parts do not show
  // through each other.
  if (alpha < 1) { cairo_push_group(cr); }
  if (!partial_) {
    cairo_move_to(cr, origin.x + alignX_, origin.y);
    pango_cairo_show_layout(cr, layout_.get());
  } else {
    for (size_t i = 0; i < lines_.size(); ++i) {
      // Showing a single line starts at its baseline, whereas showing the layout starts at its top
      // left corner. The line's x already contains alignX_.
      cairo_move_to(cr, origin.x + lines_[i].rect.x(), origin.y + lines_[i].baseline);
      pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout_.get(), static_cast<int>(i)));
    }
  }
  if (alpha < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

void TextLayout::drawInRect(cairo_t* cr, const Rect& rect, double alpha) const {
  double x = rect.x();
  // Without a layout width nothing has been aligned yet, so it is done against the rect:
  // right-aligned text 120 wide in a rect of 200 moves by 80. With a width, moving again would
  // count the alignment twice.
  if (width_ <= 0) { x += (rect.width() - size_.width) * alignmentFactor(alignment_); }
  // Centred vertically; text taller than the rect overflows equally above and below.
  draw(cr, {x, rect.y() + (rect.height() - size_.height) / 2}, alpha);
}

}  // namespace ui
