#pragma once

#include "Platform/ui/AttributedString.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Platform/ui/View.hpp"

#include <optional>
#include <string>

namespace ui {

/// Read-only text: plain (one font and colour) or attributed, on one line or wrapped
/// into numberOfLines (0: as many as fit), drawn centred vertically in the bounds.
/// Takes no touches unless told to. Measuring and drawing use the same TextLayout.
class Label : public View {
 public:
  static std::shared_ptr<Label> create(const Rect& frame = {});

  static constexpr base::ClassInfo kClass{"Label", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The plain text; setting it drops the attributed text.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Setting it makes text() its string.
  const std::optional<AttributedString>& attributedText() const { return attributedText_; }
  void setAttributedText(std::optional<AttributedString> text);

  const Font& font() const { return font_; }
  void setFont(const Font& font) { font_ = font; }
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines) { numberOfLines_ = lines < 0 ? 0 : lines; }
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
  // A text shadow drawn under the text at the offset; none when unset.
  const std::optional<Color>& shadowColor() const { return shadowColor_; }
  void setShadowColor(std::optional<Color> color) { shadowColor_ = std::move(color); }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) { shadowOffset_ = offset; }
  const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> color) { highlightedTextColor_ = std::move(color); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // One-line text too wide for the bounds shrinks, down to minimumScaleFactor.
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }
  double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; }
  double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
  void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }

  // One line: the whole text's size, whatever `size` says. More lines: wrapped in
  // size.width (0: unlimited) and limited to numberOfLines. Whole points, rounded up;
  // zero for an empty text.
  Size sizeThatFits(Size size) const override;
  // Where the text goes in `bounds` with at most `lines` lines (0: no limit): the
  // bounds' origin and the text's size, no larger than the bounds.
  virtual Rect textRectForBounds(const Rect& bounds, int lines) const;
  // Draws the text in `rect` (centred vertically in it) into currentContext(); the
  // renderer calls it with the bounds. Subclasses override it to place text elsewhere.
  virtual void drawTextInRect(const Rect& rect) const;
  void renderContent(ImageContext& context) const override;

  // The layout of the text as drawn in `width` (0: unlimited) with the label's lines,
  // font, colour, alignment and line-break mode.
  TextLayout layoutForWidth(double width, double maxHeight = 0) const;

 protected:
  explicit Label(const Rect& frame);

 private:
  AttributedString content() const;

  std::string text_;
  std::optional<AttributedString> attributedText_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::truncatingTail;
  std::optional<Color> shadowColor_;
  Size shadowOffset_{0, -1};
  std::optional<Color> highlightedTextColor_;
  bool highlighted_ = false;
  bool enabled_ = true;
  bool adjustsFontSize_ = false;
  double minimumScaleFactor_ = 0;
  double preferredMaxLayoutWidth_ = 0;
};

}  // namespace ui
