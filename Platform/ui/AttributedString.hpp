#pragma once

#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Numbered as the original's enums so stored or computed values keep their meaning.
enum class TextAlignment { left = 0, center = 1, right = 2, justified = 3, natural = 4 };
enum class LineBreakMode {
  wordWrap = 0,         // wrap at word boundaries, a word too long for a line at characters
  charWrap = 1,         // wrap at any character
  clip = 2,             // no wrapping beyond the lines allowed; the rest is cut off
  truncatingHead = 3,   // "…xyz" on the last line shown
  truncatingTail = 4,   // "abc…"
  truncatingMiddle = 5  // "ab…yz"
};

/// How lines of a paragraph are broken, aligned and spaced.
struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::natural;  // natural is left for our texts
  LineBreakMode lineBreakMode = LineBreakMode::wordWrap;
  double lineSpacing = 0;  // extra points between lines

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

/// Attributes of a run of text; an unset one falls back to the layout's defaults.
struct TextAttributes {
  std::optional<Font> font = std::nullopt;
  std::optional<Color> color = std::nullopt;
  std::optional<ParagraphStyle> paragraph = std::nullopt;  // the first run's style applies to the whole text
  std::optional<bool> underline = std::nullopt;            // a single line under the run

  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

/// A UTF-8 text with attributes over ranges. Ranges are UTF-16 units (location, length),
/// as the original counted characters: "北京" is 2, "😀" is 2. Ranges past the end are
/// clamped; an empty range changes nothing.
class AttributedString {
 public:
  struct Run {
    size_t location = 0;  // UTF-16 units
    size_t length = 0;
    TextAttributes attributes;

    friend bool operator==(const Run&, const Run&) = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, TextAttributes attributes = {});

  const std::string& string() const { return text_; }
  size_t length() const { return length_; }  // UTF-16 units
  bool empty() const { return text_.empty(); }

  // Sets the attributes given in `attributes` over the range; unset ones stay.
  void addAttributes(size_t location, size_t length, const TextAttributes& attributes);
  // Replaces all attributes over the range.
  void setAttributes(size_t location, size_t length, const TextAttributes& attributes);
  void setFont(size_t location, size_t length, const Font& font);
  void setColor(size_t location, size_t length, const Color& color);
  void append(const AttributedString& other);
  void append(std::string_view text, const TextAttributes& attributes = {});

  // Maximal runs of equal attributes, in order, covering the whole text (none when empty).
  const std::vector<Run>& runs() const { return runs_; }
  // The attributes at a UTF-16 index (the last run's past the end; none when empty).
  TextAttributes attributesAt(size_t index) const;

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  template <class Change>
  void change(size_t location, size_t length, Change&& apply);
  void merge();

  std::string text_;
  size_t length_ = 0;
  std::vector<Run> runs_;
};

}  // namespace ui
