/*
 * Turns a table's heights into running offsets once, so that later questions need only lookups and
 * binary searches. The calls go clear(), appendSection() per section from top to bottom, then
 * finish(); sectionsEnd_ is the cursor that carries the position from one to the next. Each
 * section starts where the one before ended and no height is negative, so offsets never fall,
 * which the searches rely on.
 */
#include "Platform/ui/TableLayout.hpp"

#include <algorithm>

namespace ui {

namespace {

double nonNegative(double v) {
  // NaN fails the comparison and becomes zero too, so it cannot spread through the running sums.
  return v > 0 ? v : 0;
}

}  // namespace

void TableLayout::clear(double tableHeaderHeight) {
  sections_.clear();
  tableHeaderHeight_ = nonNegative(tableHeaderHeight);
  sectionsEnd_ = tableHeaderHeight_;
  contentHeight_ = tableHeaderHeight_;
}

void TableLayout::appendSection(double headerHeight, const std::vector<double>& rowHeights, double footerHeight) {
  Section section;
  section.top = sectionsEnd_;
  section.headerHeight = nonNegative(headerHeight);
  section.footerHeight = nonNegative(footerHeight);
  const size_t rows = rowHeights.size();
  section.rowTops.resize(rows + 1);
  // With top 0, header 20, rows 44 and 44 and footer 10, rowTops becomes 20, 64, 108 and the
  // section ends at 118.
  double y = section.top + section.headerHeight;
  for (size_t row = 0; row < rows; ++row) {
    section.rowTops[row] = y;
    y += nonNegative(rowHeights[row]);
  }
  section.rowTops[rows] = y;
  sectionsEnd_ = y + section.footerHeight;
  contentHeight_ = sectionsEnd_;
  sections_.push_back(std::move(section));
}

void TableLayout::finish(double tableFooterHeight) {
  // Computed from sectionsEnd_, not added to contentHeight_, so a second call replaces the footer
  // height.
  contentHeight_ = sectionsEnd_ + nonNegative(tableFooterHeight);
}

int TableLayout::numberOfRows(int section) const {
  if (section < 0 || section >= numberOfSections()) { return 0; }
  // rowTops holds one entry more than there are rows, hence the minus one.
  return static_cast<int>(sections_[static_cast<size_t>(section)].rowTops.size()) - 1;
}

std::vector<int> TableLayout::rowCounts() const {
  std::vector<int> counts;
  counts.reserve(sections_.size());
  for (int s = 0; s < numberOfSections(); ++s) { counts.push_back(numberOfRows(s)); }
  return counts;
}

bool TableLayout::contains(const IndexPath& path) const {
  return path.section >= 0 && path.section < numberOfSections() && path.row >= 0 &&
         path.row < numberOfRows(path.section);
}

void TableLayout::copyRowHeights(int section, int first, std::span<double> out) const {
  const auto& tops = sections_.at(static_cast<size_t>(section)).rowTops;
  // at() checks the far end, since n heights need n + 1 tops; `first` itself must not be negative.
  const auto* from = &tops.at(static_cast<size_t>(first) + out.size()) - out.size();
  for (size_t i = 0; i < out.size(); ++i) { out[i] = from[i + 1] - from[i]; }
}

TableLayout::Span TableLayout::rowSpan(const IndexPath& path) const {
  if (!contains(path)) { return {}; }
  const auto& tops = sections_[static_cast<size_t>(path.section)].rowTops;
  double top = tops[static_cast<size_t>(path.row)];
  return {top, tops[static_cast<size_t>(path.row) + 1] - top};
}

TableLayout::Span TableLayout::sectionSpan(int section) const {
  if (section < 0 || section >= numberOfSections()) { return {}; }
  const auto& s = sections_[static_cast<size_t>(section)];
  return {s.top, s.rowTops.back() + s.footerHeight - s.top};
}

TableLayout::Span TableLayout::headerSpan(int section) const {
  if (section < 0 || section >= numberOfSections()) { return {}; }
  const auto& s = sections_[static_cast<size_t>(section)];
  return {s.top, s.headerHeight};
}

TableLayout::Span TableLayout::footerSpan(int section) const {
  if (section < 0 || section >= numberOfSections()) { return {}; }
  const auto& s = sections_[static_cast<size_t>(section)];
  return {s.rowTops.back(), s.footerHeight};
}

size_t TableLayout::firstSectionEndingAfter(double y) const {
  // A section that ends exactly at y is passed over, in keeping with bands that include their top
  // but not their bottom.
  auto it = std::partition_point(sections_.begin(), sections_.end(),
                                 [y](const Section& s) { return s.rowTops.back() + s.footerHeight <= y; });
  return static_cast<size_t>(it - sections_.begin());
}

std::vector<IndexPath> TableLayout::rowsIn(double top, double bottom) const {
  std::vector<IndexPath> rows;
  if (!(bottom > top)) { return rows; }
  for (size_t s = firstSectionEndingAfter(top); s < sections_.size(); ++s) {
    const auto& section = sections_[s];
    if (section.top >= bottom) { break; }
    const auto& tops = section.rowTops;
    size_t count = tops.size() - 1;
    // The first row that ends below `top`.
    auto first = std::upper_bound(tops.begin() + 1, tops.end(), top);
    // The search runs over row ends, so the index found is one past the row. With tops 20, 64, 108
    // and `top` 64, the first end beyond 64 is at index 2, giving row 1. If `top` lies in the
    // footer the start equals count and the loop does not run.
    for (size_t row = static_cast<size_t>(first - tops.begin()) - 1; row < count && tops[row] < bottom; ++row) {
      if (tops[row + 1] > tops[row]) { rows.push_back(IndexPath{static_cast<int>(s), static_cast<int>(row)}); }
    }
  }
  return rows;
}

std::vector<int> TableLayout::sectionsIn(double top, double bottom) const {
  std::vector<int> found;
  if (!(bottom > top)) { return found; }
  for (size_t s = firstSectionEndingAfter(top); s < sections_.size(); ++s) {
    // Tops never fall, so no later section can meet the band. Unlike a row, a section of zero
    // height strictly inside the band is reported.
    if (sections_[s].top >= bottom) { break; }
    found.push_back(static_cast<int>(s));
  }
  return found;
}

std::optional<IndexPath> TableLayout::rowAt(double y) const {
  auto rows = rowsIn(y, y + 1e-9);
  if (rows.empty()) { return std::nullopt; }
  return rows.front();
}

}  // namespace ui
