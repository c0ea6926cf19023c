/*
 * Checks a batch of row and section changes against the counts before and after it, then answers
 * where old rows and sections went. resolveTableUpdate() validates sections first, pairs the
 * surviving old ones with their new indexes, sorts the row changes into per-section lists and
 * compares the row counts; the first problem ends it with an error instead of a mapping. The
 * mapping's queries search those sorted lists through shift(), which takes removals in old
 * numbering and insertions in final numbering.
 */
#include "Platform/ui/TableUpdate.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

constexpr int kInconsistency = 1;

base::Error fail(std::string text) {
  return base::Error{kInconsistency, std::move(text)};
}

// How many of the ascending final positions `inserted` land at or before the row that is
// at `r` once the removals are done: the j-th does when inserted[j] - j <= r. That
// difference never falls (the positions are distinct), so the ones that do are a prefix.
int insertedUpTo(int r, const std::vector<int>& inserted) {
  // For `inserted` 1, 2, 5 and r = 1 the differences are 1, 1, 3, so two positions count and the
  // row ends up at 3.
  size_t low = 0;
  size_t high = inserted.size();
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    if (inserted[mid] - static_cast<int>(mid) <= r) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return static_cast<int>(low);
}

// Where index `i` lands after removing the ascending `removed` indexes and then
// inserting the ascending `inserted` ones (final positions).
int shift(int i, const std::vector<int>& removed, const std::vector<int>& inserted) {
  // lower_bound counts the removed indexes below i; i itself must not be one of them. For i = 4,
  // removed 1, 3 and inserted 0, 2, r is 2, both insertions land before it, and the result is 4.
  int r = i - static_cast<int>(std::lower_bound(removed.begin(), removed.end(), i) - removed.begin());
  return r + insertedUpTo(r, inserted);
}

}  // namespace

std::optional<IndexPath> TableUpdateMapping::newIndexPath(const IndexPath& old) const {
  // Only the section is range-checked. The mapping keeps no row counts, so old.row must be a row
  // that existed before the update.
  if (old.section < 0 || old.section >= static_cast<int>(old_.size())) { return std::nullopt; }
  const auto& section = old_[static_cast<size_t>(old.section)];
  if (!section.newSection) { return std::nullopt; }
  if (std::binary_search(section.gone.begin(), section.gone.end(), old.row)) { return std::nullopt; }
  // Reloaded rows keep their places: only deletions and insertions move the others.
  int row = shift(old.row, section.deleted, inserted_[static_cast<size_t>(*section.newSection)]);
  return IndexPath{*section.newSection, row};
}

std::optional<int> TableUpdateMapping::newSection(int oldSection) const {
  if (oldSection < 0 || oldSection >= static_cast<int>(old_.size())) { return std::nullopt; }
  return old_[static_cast<size_t>(oldSection)].newSection;
}

std::vector<TableUpdateMapping::KeptRows> TableUpdateMapping::keptRows(int oldSection, int oldRows) const {
  std::vector<KeptRows> runs;
  auto to = newSection(oldSection);
  if (!to) { return runs; }
  const auto& section = old_[static_cast<size_t>(oldSection)];
  const auto& inserted = inserted_[static_cast<size_t>(*to)];
  auto gone = section.gone.begin();
  int row = 0;
  // With 6 old rows, row 2 reloaded and a row inserted at 4, the runs (old, new, count) are (0, 0,
  // 2), (3, 3, 1) and (4, 5, 2). The reload leaves a gap but shifts nothing; the insertion splits
  // what follows.
  while (row < oldRows) {
    // `row` only grows, so the cursor never has to go back and `gone` is swept once.
    while (gone != section.gone.end() && *gone < row) { ++gone; }
    if (gone != section.gone.end() && *gone == row) {
      ++row;
      continue;
    }
    // The run ends at the next row that goes or the next row inserted after it.
    const int newRow = shift(row, section.deleted, inserted);
    int count = (gone != section.gone.end() ? std::min(*gone, oldRows) : oldRows) - row;
    // The next insertion lies strictly after newRow and the next gone row strictly after `row`, so
    // count is at least 1 and the loop advances.
    auto next = std::upper_bound(inserted.begin(), inserted.end(), newRow);
    if (next != inserted.end()) { count = std::min(count, *next - newRow); }
    runs.push_back({row, newRow, count});
    row += count;
  }
  return runs;
}

base::Result<TableUpdateMapping> resolveTableUpdate(const TableUpdate& update, const std::vector<int>& oldRowCounts,
                                                    int newSectionCount, const std::function<int(int)>& newRowCount) {
  const int oldSections = static_cast<int>(oldRowCounts.size());
  for (int s : update.deletedSections) {
    if (s < 0 || s >= oldSections) {
      return fail(fmt::format("attempt to delete section {}, but there are only {} sections before the update", s,
                              oldSections));
    }
  }
  for (int s : update.reloadedSections) {
    if (s < 0 || s >= oldSections) {
      return fail(fmt::format("attempt to delete section {}, but there are only {} sections before the update", s,
                              oldSections));
    }
  }
  for (int s : update.insertedSections) {
    if (s < 0 || s >= newSectionCount) {
      return fail(fmt::format("attempt to insert section {} but there are only {} sections after the update", s,
                              newSectionCount));
    }
  }
  int inserted = static_cast<int>(update.insertedSections.size());
  int deleted = static_cast<int>(update.deletedSections.size());
  // Reloaded sections are on neither side of this sum. Once it holds, the surviving sections
  // exactly fill the new places not taken by insertions, which keeps every index that shift()
  // yields below newSectionCount.
  if (newSectionCount != oldSections + inserted - deleted) {
    return fail(fmt::format(
        "Invalid update: invalid number of sections.  The number of sections contained in the table view after the "
        "update ({}) must be equal to the number of sections contained in the table view before the update ({}), "
        "plus or minus the number of sections inserted or deleted ({} inserted, {} deleted).",
        newSectionCount, oldSections, inserted, deleted));
  }

  TableUpdateMapping mapping;
  // The sets iterate in ascending order, so these copies are already sorted as shift() requires.
  std::vector<int> deletedSections(update.deletedSections.begin(), update.deletedSections.end());
  std::vector<int> insertedSections(update.insertedSections.begin(), update.insertedSections.end());
  mapping.old_.resize(static_cast<size_t>(oldSections));
  mapping.inserted_.resize(static_cast<size_t>(newSectionCount));
  std::vector<std::optional<int>> newToOld(static_cast<size_t>(newSectionCount));
  for (int s = 0; s < oldSections; ++s) {
    if (update.deletedSections.count(s)) { continue; }
    int to = shift(s, deletedSections, insertedSections);
    // A reloaded section gets no link in either direction, so it is treated as replaced: its old
    // rows map to nothing and its row count may change freely.
    if (!update.reloadedSections.count(s)) {
      mapping.old_[static_cast<size_t>(s)].newSection = to;
      newToOld[static_cast<size_t>(to)] = s;
    }
  }

  // A reload is checked as a delete of the old row, with the same messages.
  auto badOldRow = [&](const IndexPath& path) -> std::optional<std::string> {
    if (path.section < 0 || path.section >= oldSections) {
      return fmt::format("attempt to delete row {} from section {}, but there are only {} sections before the update",
                         path.row, path.section, oldSections);
    }
    int rows = oldRowCounts[static_cast<size_t>(path.section)];
    if (path.row < 0 || path.row >= rows) {
      return fmt::format("attempt to delete row {} from section {} which only contains {} rows before the update",
                         path.row, path.section, rows);
    }
    return std::nullopt;
  };
  for (const auto& path : update.deletedRows) {
    // The check comes before the skip below, so a bad row fails the update even when its section
    // is deleted or reloaded.
    if (auto bad = badOldRow(path)) { return fail(*bad); }
    auto& section = mapping.old_[static_cast<size_t>(path.section)];
    if (!section.newSection) { continue; }  // its section goes as a whole
    section.deleted.push_back(path.row);
    section.gone.push_back(path.row);
  }
  for (const auto& path : update.reloadedRows) {
    if (auto bad = badOldRow(path)) { return fail(*bad); }
    auto& section = mapping.old_[static_cast<size_t>(path.section)];
    // A row both deleted and reloaded counts as deleted, and enters `gone` only once.
    if (!section.newSection || update.deletedRows.count(path)) { continue; }
    section.gone.push_back(path.row);
  }
  std::vector<int> newCounts(static_cast<size_t>(newSectionCount), -1);
  auto countAfter = [&](int s) {
    auto& n = newCounts[static_cast<size_t>(s)];
    // -1 marks a section not asked about yet, so newRowCount runs at most once for each. Clamping
    // a negative answer to zero also keeps it from looking unasked.
    if (n < 0) { n = std::max(0, newRowCount(s)); }
    return n;
  };
  for (const auto& path : update.insertedRows) {
    if (path.section < 0 || path.section >= newSectionCount) {
      return fail(
          fmt::format("attempt to insert row {} into section {}, but there are only {} sections after the "
                      "update",
                      path.row, path.section, newSectionCount));
    }
    int rows = countAfter(path.section);
    if (path.row < 0 || path.row >= rows) {
      return fail(
          fmt::format("attempt to insert row {} into section {}, but there are only {} rows in section {} "
                      "after the update",
                      path.row, path.section, rows, path.section));
    }
    // The row was still range-checked above; it needs no entry because no old rows have to move
    // around it.
    if (!newToOld[static_cast<size_t>(path.section)]) { continue; }  // a new or reloaded section
    mapping.inserted_[static_cast<size_t>(path.section)].push_back(path.row);
  }

  for (int s = 0; s < newSectionCount; ++s) {
    auto from = newToOld[static_cast<size_t>(s)];
    if (!from) { continue; }
    auto& old = mapping.old_[static_cast<size_t>(*from)];
    // `gone` was filled by two passes, deletions then reloads, so it can be out of order here, and
    // the binary searches need it ascending.
    std::sort(old.gone.begin(), old.gone.end());
    std::sort(old.deleted.begin(), old.deleted.end());
    auto& ins = mapping.inserted_[static_cast<size_t>(s)];
    std::sort(ins.begin(), ins.end());
    int before = oldRowCounts[static_cast<size_t>(*from)];
    int after = countAfter(s);
    int added = static_cast<int>(ins.size());
    int removed = static_cast<int>(old.deleted.size());
    // 5 rows before, 2 inserted and 1 deleted must leave 6. Reloads do not enter the sum, and a
    // surviving section without recorded changes is checked too, so its count must be the same as
    // before.
    if (after != before + added - removed) {
      return fail(fmt::format(
          "Invalid update: invalid number of rows in section {}.  The number of rows contained in an existing "
          "section after the update ({}) must be equal to the number of rows contained in that section before the "
          "update ({}), plus or minus the number of rows inserted or deleted from that section ({} inserted, {} "
          "deleted) and plus or minus the number of rows moved into or out of that section (0 moved in, 0 moved "
          "out).",
          s, after, before, added, removed));
    }
  }
  return mapping;
}

}  // namespace ui
