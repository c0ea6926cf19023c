#include "Platform/ui/TableUpdate.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ui {

void PrintTo(const TableUpdateMapping::KeptRows& run, std::ostream* out) {
  *out << fmt::format("{{old {}, new {}, {} rows}}", run.oldRow, run.newRow, run.count);
}

namespace {

// The update done the slow, plain way on the rows themselves: where each old row ends
// up, or nullopt when it went (deleted or reloaded, alone or with its section).
struct Replayed {
  std::vector<std::vector<std::optional<IndexPath>>> newPaths;  // per old section and row
  std::vector<int> newCounts;
};

Replayed replay(const std::vector<int>& oldCounts, const TableUpdate& update) {
  constexpr int kFreshSectionRows = 2;
  // A row of a section after the update: the old row it was, or none when new or reloaded.
  using Section = std::optional<std::vector<std::optional<int>>>;  // none: a new or reloaded section
  std::vector<std::pair<int, Section>> sections;                   // with the old section number
  for (int s = 0; s < static_cast<int>(oldCounts.size()); ++s) {
    if (update.deletedSections.count(s)) { continue; }
    if (update.reloadedSections.count(s)) {
      sections.emplace_back(s, std::nullopt);
      continue;
    }
    std::vector<std::optional<int>> rows;
    for (int r = 0; r < oldCounts[static_cast<size_t>(s)]; ++r) {
      if (update.deletedRows.count({s, r})) { continue; }
      rows.push_back(update.reloadedRows.count({s, r}) ? std::nullopt : std::optional<int>(r));
    }
    sections.emplace_back(s, rows);
  }
  for (int at : update.insertedSections) { sections.insert(sections.begin() + at, {-1, std::nullopt}); }
  for (const auto& path : update.insertedRows) {
    auto& rows = sections[static_cast<size_t>(path.section)].second;
    if (rows) { rows->insert(rows->begin() + path.row, std::nullopt); }
  }

  Replayed out;
  out.newPaths.resize(oldCounts.size());
  for (size_t s = 0; s < oldCounts.size(); ++s) {
    out.newPaths[s].assign(static_cast<size_t>(oldCounts[s]), std::nullopt);
  }
  for (int t = 0; t < static_cast<int>(sections.size()); ++t) {
    const auto& [from, rows] = sections[static_cast<size_t>(t)];
    out.newCounts.push_back(rows ? static_cast<int>(rows->size()) : kFreshSectionRows);
    if (!rows) { continue; }
    for (int r = 0; r < static_cast<int>(rows->size()); ++r) {
      if (auto old = (*rows)[static_cast<size_t>(r)]) {
        out.newPaths[static_cast<size_t>(from)][static_cast<size_t>(*old)] = IndexPath{t, r};
      }
    }
  }
  return out;
}

std::vector<IndexPath> rows(int section, std::vector<int> numbers) {
  std::vector<IndexPath> paths;
  for (int r : numbers) { paths.push_back({section, r}); }
  return paths;
}

std::vector<IndexPath> range(int section, int first, int count) {
  std::vector<IndexPath> paths;
  for (int r = first; r < first + count; ++r) { paths.push_back({section, r}); }
  return paths;
}

struct Case {
  const char* what;
  std::vector<int> oldCounts;
  std::vector<IndexPath> inserted;
  std::vector<IndexPath> deleted;
  std::vector<IndexPath> reloaded;
  std::vector<int> insertedSections;
  std::vector<int> deletedSections;
  std::vector<int> reloadedSections;
};

// Every old row's new place and the kept runs, against the update replayed on the rows, for
// long lists with a few changes (what a page of chat history does) and short ones with many.
TEST(TableUpdateTest, OldRowsLandWhereTheUpdateReplayedPutsThem) {
  const Case cases[] = {
      {"nothing changed", {5}, {}, {}, {}, {}, {}, {}},
      {"a page put in front of a long list", {9000}, range(0, 0, 20), {}, {}, {}, {}, {}},
      {"a page in front, the first row gone", {9000}, range(0, 0, 20), {{0, 0}}, {}, {}, {}, {}},
      {"a page appended", {1000}, range(0, 1000, 10), {}, {}, {}, {}, {}},
      {"rows inserted here and there", {6}, rows(0, {0, 2, 3, 7, 9}), {}, {}, {}, {}, {}},
      {"inserted and deleted at the same places", {8}, rows(0, {1, 4}), rows(0, {1, 4, 7}), {}, {}, {}, {}},
      {"reloads keep their places", {10}, rows(0, {5}), rows(0, {0}), rows(0, {3, 4, 9}), {}, {}, {}},
      {"a row both deleted and reloaded", {4}, {}, rows(0, {2}), rows(0, {2}), {}, {}, {}},
      {"every row deleted, others inserted", {3}, range(0, 0, 2), range(0, 0, 3), {}, {}, {}, {}},
      {"rows into an empty section", {0}, range(0, 0, 3), {}, {}, {}, {}, {}},
      {"the last rows deleted", {7}, {}, rows(0, {5, 6}), {}, {}, {}, {}},
      {"sections come and go around one that changes",
       {3, 4, 5, 2},
       rows(1, {0, 3}),
       {{2, 1}, {0, 0}, {1, 1}},
       {{2, 3}, {3, 0}},
       {0},
       {1},
       {3}},
      {"a section inserted before the rows that change", {4, 4}, rows(2, {3}), rows(1, {0}), {}, {1}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableUpdate update;
    update.insertedRows.insert(c.inserted.begin(), c.inserted.end());
    update.deletedRows.insert(c.deleted.begin(), c.deleted.end());
    update.reloadedRows.insert(c.reloaded.begin(), c.reloaded.end());
    update.insertedSections.insert(c.insertedSections.begin(), c.insertedSections.end());
    update.deletedSections.insert(c.deletedSections.begin(), c.deletedSections.end());
    update.reloadedSections.insert(c.reloadedSections.begin(), c.reloadedSections.end());
    const Replayed want = replay(c.oldCounts, update);
    auto resolved = resolveTableUpdate(update, c.oldCounts, static_cast<int>(want.newCounts.size()),
                                       [&](int s) { return want.newCounts[static_cast<size_t>(s)]; });
    ASSERT_TRUE(resolved.ok()) << resolved.error().text;
    const auto& mapping = resolved.value();

    for (int s = 0; s < static_cast<int>(c.oldCounts.size()); ++s) {
      const auto& newPaths = want.newPaths[static_cast<size_t>(s)];
      std::vector<TableUpdateMapping::KeptRows> runs;  // the kept rows, joined where they can be
      for (int r = 0; r < c.oldCounts[static_cast<size_t>(s)]; ++r) {
        const auto& expected = newPaths[static_cast<size_t>(r)];
        ASSERT_EQ(mapping.newIndexPath({s, r}), expected) << fmt::format("old row [{}, {}]", s, r);
        if (!expected) { continue; }
        ASSERT_EQ(mapping.newSection(s), expected->section);
        if (!runs.empty() && runs.back().oldRow + runs.back().count == r &&
            runs.back().newRow + runs.back().count == expected->row) {
          ++runs.back().count;
        } else {
          runs.push_back({r, expected->row, 1});
        }
      }
      // As few runs as the changes allow: a long list that changed at its top is one run.
      EXPECT_EQ(mapping.keptRows(s, c.oldCounts[static_cast<size_t>(s)]), runs) << "old section " << s;
    }
    EXPECT_EQ(mapping.newIndexPath({static_cast<int>(c.oldCounts.size()), 0}), std::nullopt);
    EXPECT_EQ(mapping.newIndexPath({-1, 0}), std::nullopt);
  }
}

}  // namespace
}  // namespace ui
