// What a long list costs: reloading a 10,000-row table (only the visible rows may get
// cells) and scrolling it from end to end in 100 steps (under 50 ms). Prints the
// figures and exits non-zero when a bound is missed.
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/TableView.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each case must handle these 10,000 rows, either as one section or as 100 sections of 100, so the
// scroll figures compare like with like.
constexpr int kRows = 10000;
constexpr int kSteps = 100;
constexpr double kScrollBudgetMs = 50;
constexpr ui::Rect kScreen(0, 0, 320, 568);

// A list screen: value-1 rows with a name and a price, optionally its own heights.
class List : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int sections = 1;
  int rowsPerSection = kRows;
  bool ownHeights = false;
  int requests = 0;
  int made = 0;

  int numberOfSectionsInTableView(ui::TableView&) override { return sections; }
  int numberOfRowsInSection(ui::TableView&, int) override { return rowsPerSection; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
    ++requests;
    auto cell = table.dequeueReusableCellWithIdentifier("item");
    if (!cell) {
      cell = ui::TableViewCell::create(ui::TableViewCellStyle::value1, "item");
      cell->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator);
      ++made;
    }
    // The texts are set outside the branch above because a dequeued cell still carries those of
    // the row it served before.
    cell->textLabel()->setText(fmt::format("商品 {}-{}", path.section, path.row));
    // Prices run from 100 to 999 and then repeat: row 899 gives 999, row 900 gives 100 again.
    cell->detailTextLabel()->setText(fmt::format("¥{}.00", 100 + path.row % 900));
    return cell;
  }
  std::string titleForHeaderInSection(ui::TableView&, int section) override {
    return sections > 1 ? fmt::format("第{}组", section) : "";
  }
  bool answersHeightForRowAtIndexPath() const override { return ownHeights; }
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override {
    // Heights cycle through 44, 54 and 64, so three rows take 162 points and no row is lower than
    // 44.
    return 44 + (path.row % 3) * 10;
  }
};

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the sort leaves the caller's samples in order. The list must not be empty; with
// seven runs the result is element 3 of the sorted values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Setup {
  std::shared_ptr<ui::TableView> table;
  std::shared_ptr<List> list;
};

Setup makeTable(int sections, int rowsPerSection, bool ownHeights) {
  Setup s;
  s.table = ui::TableView::create(kScreen);
  s.list = std::make_shared<List>();
  s.list->sections = sections;
  s.list->rowsPerSection = rowsPerSection;
  s.list->ownHeights = ownHeights;
  // The counts and the height flag are filled in before the list is attached, so the table can't
  // see the defaults.
  s.table->setDataSource(s.list);
  s.table->setDelegate(s.list);
  return s;
}

// Rows that meet the screen at the worst offset (a row cut at the top and the bottom).
int visibleRows(double rowHeight) {
  return static_cast<int>(std::ceil(kScreen.height() / rowHeight));
}

bool reloadCase(const char* name, bool ownHeights) {
  std::vector<double> times;
  int realised = 0;
  for (int run = 0; run < 7; ++run) {
    // A new table for each run: no cells are left over from the run before, and building it stays
    // outside the timed span.
    auto s = makeTable(1, kRows, ownHeights);
    auto start = std::chrono::steady_clock::now();
    s.table->reloadData();
    times.push_back(msSince(start));
    realised = s.list->requests;
  }
  // 568 / 44 is 12.9, rounded up to 13, and one more makes 14. Delegate heights start at 44 too,
  // so the same bound serves both cases. Only this count decides the result; the time is just
  // printed.
  int bound = visibleRows(44) + 1;
  bool ok = realised <= bound;
  std::printf("%-44s %8.3f ms   cells realised %d (bound %d)%s\n", name, median(times), realised, bound,
              ok ? "" : "   ** OVER **");
  return ok;
}

bool scrollCase(const char* name, int sections, int rowsPerSection, bool ownHeights, bool drag) {
  std::vector<double> times;
  int made = 0;
  int requests = 0;
  for (int run = 0; run < 7; ++run) {
    auto s = makeTable(sections, rowsPerSection, ownHeights);
    s.table->reloadData();
    // Rows realised by the first reload are subtracted later, so `requests` covers the scroll
    // alone. `made` is not reduced and includes the cells of that reload.
    int before = s.list->requests;
    double end = s.table->maximumContentOffset().y;
    auto start = std::chrono::steady_clock::now();
    if (drag) { s.table->beginDragging(); }
    for (int step = 1; step <= kSteps; ++step) {
      // Step 100 lands on the end itself. With delegate heights the rows add up to 539,990 points,
      // so a step is about 5,394 points, over nine screens, and no row stays visible from one step
      // to the next.
      ui::Point offset{0, end * step / kSteps};
      if (drag) {
        s.table->dragToContentOffset(offset);
      } else {
        s.table->setContentOffset(offset);
      }
    }
    if (drag) { s.table->endDragging(false); }
    times.push_back(msSince(start));
    made = s.list->made;
    requests = s.list->requests - before;
  }
  double ms = median(times);
  bool ok = ms < kScrollBudgetMs;
  std::printf("%-44s %8.3f ms   cells made %d, rows realised %d (budget %.0f ms)%s\n", name, ms, made, requests,
              kScrollBudgetMs, ok ? "" : "   ** OVER **");
  return ok;
}

}  // namespace

int main() {
  base::test::TaskEnvironment env;  // this thread is the main one; mock time
  std::printf("TableView, %d rows on a %gx%g screen, median of 7 runs\n", kRows, kScreen.width(), kScreen.height());
  bool ok = true;
  // `&=` runs the right-hand side even when `ok` is already false, so a missed bound doesn't hide
  // the figures of later cases. `&&` would skip them.
  ok &= reloadCase("reloadData, rowHeight", false);
  ok &= reloadCase("reloadData, delegate heights", true);
  ok &= scrollCase("scroll end to end, 100 offset steps", 1, kRows, false, false);
  ok &= scrollCase("scroll end to end, 100 drag steps", 1, kRows, false, true);
  ok &= scrollCase("scroll end to end, delegate heights", 1, kRows, true, false);
  ok &= scrollCase("scroll end to end, 100 sections with titles", 100, kRows / 100, false, false);
  std::printf(ok ? "all bounds met\n" : "BOUND MISSED\n");
  return ok ? 0 : 1;
}
