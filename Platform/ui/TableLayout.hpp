#pragma once

#include "Platform/ui/IndexPath.hpp"

#include <optional>
#include <span>
#include <vector>

namespace ui {

/// The vertical geometry of a table's content (a private helper of TableView): the
/// table header, then per section its header, rows and footer, then the table footer.
/// Negative heights count as zero. Finding the rows that meet a band of the content
/// takes logarithmic time, so long tables scroll cheaply.
class TableLayout {
 public:
  struct Span {
    double top = 0;
    double height = 0;
    double bottom() const { return top + height; }
  };

  // Starts again, empty, with the table header's height above the sections.
  void clear(double tableHeaderHeight);
  // A section of rows of these heights.
  void appendSection(double headerHeight, const std::vector<double>& rowHeights, double footerHeight);
  // Ends the sections with the table footer's height.
  void finish(double tableFooterHeight);

  int numberOfSections() const { return static_cast<int>(sections_.size()); }
  // Zero for a section out of range.
  int numberOfRows(int section) const;
  std::vector<int> rowCounts() const;
  bool contains(const IndexPath& path) const;
  double contentHeight() const { return contentHeight_; }
  double tableHeaderHeight() const { return tableHeaderHeight_; }
  // Where the table footer starts: the end of the last section.
  double tableFooterTop() const { return sectionsEnd_; }

  // The heights of the section's rows from `first` on, as many as `out` holds (all in range).
  void copyRowHeights(int section, int first, std::span<double> out) const;

  // Spans of parts; zero spans for paths out of range.
  Span rowSpan(const IndexPath& path) const;
  Span sectionSpan(int section) const;  // header, rows and footer
  Span headerSpan(int section) const;
  Span footerSpan(int section) const;

  // Rows whose span meets [top, bottom) (a row of zero height meets nothing), in order.
  std::vector<IndexPath> rowsIn(double top, double bottom) const;
  // Sections whose span meets [top, bottom), in order.
  std::vector<int> sectionsIn(double top, double bottom) const;
  // The row whose span holds y, if any.
  std::optional<IndexPath> rowAt(double y) const;

 private:
  struct Section {
    double top = 0;
    double headerHeight = 0;
    double footerHeight = 0;
    std::vector<double> rowTops;  // one per row, then the end of the last row
  };
  // The first section whose end lies below y (sections().size() when none).
  size_t firstSectionEndingAfter(double y) const;

  double tableHeaderHeight_ = 0;
  double sectionsEnd_ = 0;
  double contentHeight_ = 0;
  std::vector<Section> sections_;
};

}  // namespace ui
