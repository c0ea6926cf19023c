#pragma once

#include <compare>
#include <ostream>

namespace ui {

/// A row of a table: its section and its row in that section, both from 0. Ordered by
/// section, then row.
struct IndexPath {
  int section = 0;
  int row = 0;

  // The original's indexPathForRow:inSection:, arguments in its order.
  static constexpr IndexPath forRow(int row, int section) { return IndexPath{section, row}; }

  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
  friend bool operator==(const IndexPath&, const IndexPath&) = default;
  friend std::ostream& operator<<(std::ostream& out, const IndexPath& path) {
    return out << "[" << path.section << ", " << path.row << "]";
  }
};

}  // namespace ui
