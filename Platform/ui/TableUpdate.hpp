#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/ui/IndexPath.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

/// The row and section changes gathered between a table's beginUpdates and endUpdates
/// (a private helper of TableView). Deleted and reloaded rows and sections are counted
/// before the update, inserted ones after it, as in the original.
struct TableUpdate {
  std::set<IndexPath> insertedRows;
  std::set<IndexPath> deletedRows;
  std::set<IndexPath> reloadedRows;
  std::set<int> insertedSections;
  std::set<int> deletedSections;
  std::set<int> reloadedSections;

  bool empty() const {
    return insertedRows.empty() && deletedRows.empty() && reloadedRows.empty() && insertedSections.empty() &&
           deletedSections.empty() && reloadedSections.empty();
  }
};

/// Where the rows before an update are after it. Answers take time logarithmic in the
/// rows changed, never linear in the rows of the table.
class TableUpdateMapping {
 public:
  // The row's index path after the update; nullopt for a row that was deleted or
  // reloaded (alone or with its section).
  std::optional<IndexPath> newIndexPath(const IndexPath& old) const;

  // Consecutive old rows that stay consecutive in their new section.
  struct KeptRows {
    int oldRow = 0;
    int newRow = 0;
    int count = 0;
    bool operator==(const KeptRows&) const = default;
  };
  // The section the old section's rows are in after the update; nullopt when it was
  // deleted or reloaded.
  std::optional<int> newSection(int oldSection) const;
  // The rows of the old section (of `oldRows` rows) that the update keeps, neither
  // deleted nor reloaded, in order: as many runs as there are changes in the section,
  // whatever its length. Empty when the section itself goes.
  std::vector<KeptRows> keptRows(int oldSection, int oldRows) const;

 private:
  friend base::Result<TableUpdateMapping> resolveTableUpdate(const TableUpdate& update,
                                                             const std::vector<int>& oldRowCounts, int newSectionCount,
                                                             const std::function<int(int)>& newRowCount);
  struct OldSection {
    std::optional<int> newSection;  // none when deleted or reloaded
    std::vector<int> gone;          // deleted and reloaded rows, ascending
    std::vector<int> deleted;       // deleted rows only, ascending
  };
  std::vector<OldSection> old_;
  std::vector<std::vector<int>> inserted_;  // per new section, ascending
};

// Checks an update against the row counts before it (oldRowCounts) and the data
// source's counts after it; on success tells where the old rows went. Errors carry the
// original's text ("Invalid update: invalid number of rows in section 0. ...",
// "attempt to delete row 7 from section 0 which only contains 5 rows before the update").
base::Result<TableUpdateMapping> resolveTableUpdate(const TableUpdate& update, const std::vector<int>& oldRowCounts,
                                                    int newSectionCount, const std::function<int(int)>& newRowCount);

}  // namespace ui
