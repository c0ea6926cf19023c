/*
 * Keeps a UTF-8 text beside a list of attribute runs measured in UTF-16 units. Each range edit
 * goes through change(), which cuts the runs at the edges of the range and hands the inner pieces
 * to a callable. Appending shifts the other text's runs behind the existing ones. Both paths end
 * in merge(), which keeps neighbouring runs different.
 */
#include "Platform/ui/AttributedString.hpp"

#include "Platform/base/Strings.hpp"

#include <algorithm>

namespace ui {

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)), length_(base::utf16Length(text_)) {
  // An empty text gets no run, so the attributes passed with it are dropped.
  if (length_ > 0) { runs_.push_back({0, length_, std::move(attributes)}); }
}

template <class Change>
void AttributedString::change(size_t location, size_t length, Change&& apply) {
  if (location >= length_ || length == 0) { return; }
  // Comparing with the room left, instead of adding first, keeps a huge length from overflowing;
  // the check above ensures the subtraction cannot wrap.
  size_t end = length > length_ - location ? length_ : location + length;
  std::vector<Run> out;
  // Each edge of the range splits at most one run, hence at most two extra pieces.
  out.reserve(runs_.size() + 2);
  for (const Run& run : runs_) {
    size_t runEnd = run.location + run.length;
    // Up to three pieces: before the range, inside it, after it.
    size_t cuts[] = {run.location, std::clamp(location, run.location, runEnd), std::clamp(end, run.location, runEnd),
                     runEnd};
    // For a run 0–10 and a range 3–6 the cuts are 0, 3, 6, 10, giving three pieces. A run 10–12
    // gives 10, 10, 10, 12, so only the last piece is non-empty and it stays unchanged.
    for (int i = 0; i < 3; ++i) {
      if (cuts[i + 1] <= cuts[i]) { continue; }
      Run piece{cuts[i], cuts[i + 1] - cuts[i], run.attributes};
      if (i == 1) { apply(piece.attributes); }
      out.push_back(std::move(piece));
    }
  }
  runs_ = std::move(out);
  merge();
}

// Relies on the runs being in order and without gaps, so extending the previous length is enough:
// 0+3 and 3+2 with equal attributes become 0+5.
void AttributedString::merge() {
  std::vector<Run> out;
  for (Run& run : runs_) {
    if (!out.empty() && out.back().attributes == run.attributes) {
      out.back().length += run.length;
    } else {
      out.push_back(std::move(run));
    }
  }
  runs_ = std::move(out);
}

void AttributedString::addAttributes(size_t location, size_t length, const TextAttributes& attributes) {
  change(location, length, [&](TextAttributes& a) {
    if (attributes.font) { a.font = attributes.font; }
    if (attributes.color) { a.color = attributes.color; }
    if (attributes.paragraph) { a.paragraph = attributes.paragraph; }
    if (attributes.underline) { a.underline = attributes.underline; }
  });
}

void AttributedString::setAttributes(size_t location, size_t length, const TextAttributes& attributes) {
  change(location, length, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::setFont(size_t location, size_t length, const Font& font) {
  change(location, length, [&](TextAttributes& a) { a.font = font; });
}

void AttributedString::setColor(size_t location, size_t length, const Color& color) {
  change(location, length, [&](TextAttributes& a) { a.color = color; });
}

void AttributedString::append(const AttributedString& other) {
  // The shift uses the old length, so length_ may grow only after this loop.
  for (const Run& run : other.runs_) { runs_.push_back({length_ + run.location, run.length, run.attributes}); }
  text_ += other.text_;
  length_ += other.length_;
  merge();
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes) {
  append(AttributedString(std::string(text), attributes));
}

TextAttributes AttributedString::attributesAt(size_t index) const {
  for (const Run& run : runs_) {
    // Runs are ordered, so the first one ending beyond the index contains it.
    if (index < run.location + run.length) { return run.attributes; }
  }
  return runs_.empty() ? TextAttributes{} : runs_.back().attributes;
}

}  // namespace ui
