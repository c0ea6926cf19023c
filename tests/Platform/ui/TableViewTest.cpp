/*
 * Exercises a table view from its first load to its pixels: cell reuse, batch updates, selection,
 * row heights, headers, scrolling, swipe to delete, editing and the section index. One object
 * serves as data source and delegate; it builds cells from lists of texts and records the calls it
 * gets. A test edits those lists, tells the table, then compares cells, rects, counters and the
 * log. The data must already match by the time an update is applied, because the table checks the
 * row counts then; the fixture collects such failures as texts instead of letting them abort.
 */
#include "Platform/ui/TableView.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Renderer.hpp"
#include "tests/Platform/ui/ImageTestSupport.hpp"
#include "tests/support/ScrollDriver.hpp"
#include "tests/support/UiDriver.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

// Gives "[0, 3]" for section 0, row 3, the form used in the event log and in the cells' marks.
std::string path(const IndexPath& p) {
  return fmt::format("[{}, {}]", p.section, p.row);
}

// A screen's list: rows of texts per section, cells by reuse, and a log of what the
// table tells it.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  // The texts by section and then row, from which counts and cells are answered. Tests edit them
  // directly, so an edit has to be followed by a reload or a matching update call.
  std::vector<std::vector<std::string>> sections;
  std::vector<std::string> headerTitles;
  std::vector<std::string> indexTitles;
  std::vector<std::string> events;
  // While this is empty the matching answers method returns false, as if the delegate lacked the
  // call. The table has to ask that first, because calling an empty std::function throws.
  // headerView works the same way.
  std::function<double(const IndexPath&)> rowHeight;
  std::function<std::shared_ptr<View>(int)> headerView;
  // Empty means that the tapped row is accepted; returning nullopt refuses the selection.
  std::function<std::optional<IndexPath>(const IndexPath&)> willSelect;
  bool commits = false;
  bool logDisplay = false;
  bool nullCell = false;
  // Counts cells newly built, while cellRequests counts every question, including those answered
  // with a reused cell or with null. The gap between the two shows how much was reused.
  int cellsMade = 0;
  int cellRequests = 0;
  int headerViewRequests = 0;

  static std::shared_ptr<Rows> make(int sectionCount, int rowsEach) {
    auto rows = std::make_shared<Rows>();
    for (int s = 0; s < sectionCount; ++s) {
      rows->sections.emplace_back();
      for (int r = 0; r < rowsEach; ++r) { rows->sections.back().push_back(fmt::format("row {}.{}", s, r)); }
    }
    return rows;
  }

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRowsInSection(TableView&, int section) override {
    return static_cast<int>(sections[static_cast<size_t>(section)].size());
  }
  // The text is set on each request, but the mark is added only when the cell is built. After
  // reuse the mark therefore still names the row the cell was first made for, which is how the
  // tests tell a reused cell from a new one.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
    ++cellRequests;
    if (nullCell) { return nullptr; }
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = TableViewCell::create(TableViewCellStyle::defaultStyle, "row");
      ++cellsMade;
      // What a screen puts into a new cell, once.
      auto mark = Label::create(Rect(200, 0, 100, 20));
      mark->setTag(9);
      mark->setText(fmt::format("made for {}", path(p)));
      cell->contentView()->addSubview(mark);
    }
    cell->textLabel()->setText(sections[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)]);
    return cell;
  }
  // Sections past the end of the list get an empty title, so a test may give fewer titles than
  // sections, or none.
  std::string titleForHeaderInSection(TableView&, int section) override {
    return static_cast<size_t>(section) < headerTitles.size() ? headerTitles[static_cast<size_t>(section)] : "";
  }
  bool answersCommitEditingStyle() const override { return commits; }
  // The text is erased before the table is told. The table compares its old count less the
  // deletion with the new count, so with 5 rows it expects to find 4 here.
  void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& p) override {
    events.push_back(fmt::format("commit {} {}", static_cast<int>(style), path(p)));
    auto& rows = sections[static_cast<size_t>(p.section)];
    rows.erase(rows.begin() + p.row);
    table.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::fade);
  }
  std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return indexTitles; }
  // One title is tied to section 0 by name; the others lead to the section at their own position
  // in the index, so "A" at position 1 leads to section 1.
  int sectionForSectionIndexTitle(TableView&, const std::string& title, int index) override {
    return title == "热门" ? 0 : index;
  }

  bool answersHeightForRowAtIndexPath() const override { return static_cast<bool>(rowHeight); }
  double heightForRowAtIndexPath(TableView&, const IndexPath& p) override { return rowHeight(p); }
  bool answersViewForHeaderInSection() const override { return static_cast<bool>(headerView); }
  std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
    ++headerViewRequests;
    return headerView(section);
  }
  void willDisplayCell(TableView&, TableViewCell&, const IndexPath& p) override {
    if (logDisplay) { events.push_back("will-display " + path(p)); }
  }
  void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath& p) override {
    if (logDisplay) { events.push_back("did-end-displaying " + path(p)); }
  }
  // Logged before the answer is worked out, so a refused row leaves a will-select entry as well.
  std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
    events.push_back("will-select " + path(p));
    return willSelect ? willSelect(p) : p;
  }
  void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { events.push_back("did-select " + path(p)); }
  std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
    events.push_back("will-deselect " + path(p));
    return p;
  }
  void didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
    events.push_back("did-deselect " + path(p));
  }
};

class TableViewTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  std::shared_ptr<View> root_ = View::create(Rect(0, 0, 320, 480));
  std::shared_ptr<TableView> table_ = TableView::create(Rect(0, 0, 320, 480));
  std::shared_ptr<Rows> rows_;
  std::vector<std::string> failures_;

  TableViewTest() {
    Keyboard::resetForTesting();
    // The handler is static and captures this fixture, so the destructor must remove it; otherwise
    // a later failure would write into a destroyed object.
    TableView::setFailureHandlerForTesting([this](const std::string& message) { failures_.push_back(message); });
    root_->addSubview(table_);
  }
  ~TableViewTest() override { TableView::setFailureHandlerForTesting(nullptr); }

  // reloadData() comes last so that the load already sees the data source and the delegate, whose
  // heights and headers shape the layout. The events of this first load are logged too if
  // logDisplay is on.
  void use(std::shared_ptr<Rows> rows) {
    rows_ = std::move(rows);
    table_->setDataSource(rows_);
    table_->setDelegate(rows_);
    table_->reloadData();
  }
  std::vector<std::string> visibleTexts() {
    std::vector<std::string> texts;
    for (auto& cell : table_->visibleCells()) { texts.push_back(cell->textLabel()->text()); }
    return texts;
  }
  // Finds the label by the tag that cellForRowAtIndexPath() gave it; a cell without one yields an
  // empty string.
  std::string markOf(const std::shared_ptr<TableViewCell>& cell) {
    auto mark = std::dynamic_pointer_cast<Label>(cell->viewWithTag(9));
    return mark ? mark->text() : "";
  }
};

TEST_F(TableViewTest, ReloadRealisesOnlyTheRowsInTheVisibleArea) {
  use(Rows::make(1, 1000));
  EXPECT_EQ(rows_->cellRequests, 11);  // 480 / 44 → rows 0 to 10
  EXPECT_EQ(table_->visibleCells().size(), 11u);
  // 1000 rows of 44 points each, although only 11 of them have a cell.
  EXPECT_EQ(table_->contentSize(), (Size{320, 44000}));
  EXPECT_EQ(visibleTexts().front(), "row 0.0");
  EXPECT_EQ(visibleTexts().back(), "row 0.10");
  auto cell = table_->cellForRowAtIndexPath({0, 3});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->frame(), Rect(0, 132, 320, 44));
  EXPECT_EQ(cell->superview(), table_);
  // Row 11 starts at 11 * 44 = 484, just below the visible 480 points, so it has no cell and the
  // lookup gives null.
  EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 11}));
}

TEST_F(TableViewTest, TheFirstLayoutLoadsTheDataWhenNoOneReloaded) {
  // Sets things up by hand because use() would reload. No cell is asked for until the task
  // environment runs the pending layout.
  rows_ = Rows::make(1, 3);
  table_->setDataSource(rows_);
  table_->setDelegate(rows_);
  EXPECT_EQ(rows_->cellRequests, 0);
  env_.runUntilIdle();
  EXPECT_EQ(rows_->cellRequests, 3);
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"row 0.0", "row 0.1", "row 0.2"}));
}

TEST_F(TableViewTest, ScrollingReusesCellsAsTheyAre) {
  use(Rows::make(1, 1000));
  auto first = table_->cellForRowAtIndexPath({0, 0});
  // 4400 is exactly the top of row 100, so rows 100 to 110 show. None of them was visible before,
  // so all 11 cells change rows and no new one is needed.
  table_->setContentOffset({0, 4400});
  EXPECT_EQ(rows_->cellsMade, 11);
  EXPECT_EQ(visibleTexts().front(), "row 0.100");
  // A reused cell keeps what the screen put into it when it was made.
  auto reused = table_->cellForRowAtIndexPath({0, 100});
  ASSERT_TRUE(reused);
  // rfind() from position 0 is a prefix test: the mark must start with this text, whichever of the
  // first rows the cell was made for.
  EXPECT_EQ(markOf(reused).rfind("made for [0, ", 0), 0u);
  EXPECT_NE(markOf(reused), "made for [0, 100]");
  EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 0}));
  // All 11 cells are in use again, so none is left waiting.
  EXPECT_EQ(table_->reusableCellCount("row"), 0u);
  // Scrolling through the whole table makes at most one cell more than fit.
  for (int step = 0; step <= 100; ++step) { table_->setContentOffset({0, (44000 - 480) * step / 100.0}); }
  // 480 points are 10 rows and 40 points. An offset more than 4 points into a row therefore
  // touches 12 rows, and 12 cells are enough for every step.
  EXPECT_LE(rows_->cellsMade, 12);
  EXPECT_EQ(visibleTexts().back(), "row 0.999");
}

TEST_F(TableViewTest, CellsAreToldWhenTheyShowAndLeave) {
  auto rows = Rows::make(1, 100);
  rows->logDisplay = true;
  use(rows);
  // Drops the will-display entries of the first load, leaving only what the scroll causes.
  rows_->events.clear();
  table_->setContentOffset({0, 44});
  // One row's height of scrolling takes row 0 out and brings in row 11, and the leaving row is
  // reported first.
  EXPECT_EQ(rows_->events, (std::vector<std::string>{"did-end-displaying [0, 0]", "will-display [0, 11]"}));
}

TEST_F(TableViewTest, AnInconsistentUpdateFailsWithTheOriginalsTextAndTheTableReloads) {
  use(Rows::make(1, 10));
  // With one row reported as deleted the table expects 9 rows, but the data source still answers
  // 10.
  table_->deleteRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::fade);  // the data still holds 10 rows
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0],
            "Invalid update: invalid number of rows in section 0.  The number of rows contained in an existing "
            "section after the update (10) must be equal to the number of rows contained in that section before the "
            "update (10), plus or minus the number of rows inserted or deleted from that section (0 inserted, 1 "
            "deleted) and plus or minus the number of rows moved into or out of that section (0 moved in, 0 moved "
            "out).");
  // After the handler returns, the table has reloaded from the data: 10 rows take 440 points, so
  // all of them show.
  EXPECT_EQ(table_->visibleCells().size(), 10u);

  failures_.clear();
  rows_->sections[0].resize(5);
  table_->reloadData();
  // Going from 5 rows to 4 agrees with one deletion, so the counts are in order and only the row
  // number is wrong. It is checked against the 5 rows that existed before the update.
  rows_->sections[0].pop_back();
  table_->deleteRowsAtIndexPaths({{0, 7}}, TableViewRowAnimation::none);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], "attempt to delete row 7 from section 0 which only contains 5 rows before the update");
  EXPECT_EQ(table_->numberOfRowsInSection(0), 4);
}

TEST_F(TableViewTest, AnInconsistentUpdateAbortsByDefault) {
  // The threadsafe style runs the death test in a freshly started process instead of going on from
  // a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  use(Rows::make(1, 10));
  // Takes the fixture's handler away, so the failure follows the default path and ends the
  // process.
  TableView::setFailureHandlerForTesting(nullptr);
  EXPECT_DEATH(table_->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::fade),
               "Invalid update: invalid number of rows in section 0");
}

TEST_F(TableViewTest, DeletingARowMovesTheRowsBelowUpWithTheirCells) {
  use(Rows::make(1, 10));
  auto fourth = table_->cellForRowAtIndexPath({0, 3});
  // Remembered because all 10 rows fit on the screen: a deletion then brings no new row into view
  // and must not ask for a cell.
  int requests = rows_->cellRequests;
  rows_->sections[0].erase(rows_->sections[0].begin() + 2);
  table_->deleteRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::fade);
  EXPECT_TRUE(failures_.empty());
  // The very same cell now answers for row 2, and its top moves from 132 to 2 * 44 = 88.
  EXPECT_EQ(table_->cellForRowAtIndexPath({0, 2}), fourth);
  EXPECT_EQ(fourth->frame().y(), 88);
  EXPECT_EQ(rows_->cellRequests, requests);  // every row was already showing
  EXPECT_EQ(table_->visibleCells().size(), 9u);
  // The deleted row's cell is kept for reuse.
  EXPECT_EQ(table_->reusableCellCount("row"), 1u);
}

TEST_F(TableViewTest, InsertingAndReloadingAskOnlyForTheChangedRows) {
  use(Rows::make(1, 5));
  auto second = table_->cellForRowAtIndexPath({0, 1});
  int requests = rows_->cellRequests;
  table_->beginUpdates();
  rows_->sections[0].insert(rows_->sections[0].begin(), "new first");
  table_->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::top);
  // The data already has the new first row, so old row 3 sits at index 4 here. The reload call
  // below still names it by its old number.
  rows_->sections[0][4] = "changed";
  table_->reloadRowsAtIndexPaths({{0, 3}}, TableViewRowAnimation::none);  // old row 3 is new row 4
  table_->endUpdates();
  EXPECT_TRUE(failures_.empty()) << failures_.front();
  // One request for the inserted row and one for the reloaded one; the rows that merely moved keep
  // their cells.
  EXPECT_EQ(rows_->cellRequests, requests + 2);
  EXPECT_EQ(table_->cellForRowAtIndexPath({0, 2}), second);
  EXPECT_EQ(visibleTexts(),
            (std::vector<std::string>{"new first", "row 0.0", "row 0.1", "row 0.2", "changed", "row 0.4"}));
}

TEST_F(TableViewTest, SectionsComeAndGoInsideOneUpdate) {
  auto rows = Rows::make(3, 2);
  use(rows);
  table_->beginUpdates();
  rows_->sections.erase(rows_->sections.begin());
  // Deletions use the numbers from before the update and insertions those from after it. Sections
  // 0, 1, 2 lose the first, which leaves two, and the new one becomes number 2 at the end.
  table_->deleteSections({0}, TableViewRowAnimation::fade);
  rows_->sections.push_back({"x", "y", "z"});
  table_->insertSections({2}, TableViewRowAnimation::fade);
  table_->endUpdates();
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(table_->numberOfSections(), 3);
  EXPECT_EQ(table_->numberOfRowsInSection(2), 3);
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"row 1.0", "row 1.1", "row 2.0", "row 2.1", "x", "y", "z"}));

  // The data was not changed, so there are still 3 sections and the highest valid number is 2.
  table_->insertSections({3}, TableViewRowAnimation::none);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], "attempt to insert section 3 but there are only 3 sections after the update");
}

TEST_F(TableViewTest, NestedUpdatesApplyAtTheOuterEndAndAReloadedSectionMayChangeSize) {
  use(Rows::make(2, 3));
  table_->beginUpdates();
  table_->beginUpdates();
  rows_->sections[0] = {"a"};
  table_->reloadSections({0}, TableViewRowAnimation::automatic);
  // Closes only the inner update. The data holds one row by now, yet the table goes on reporting 3
  // until the outer end.
  table_->endUpdates();
  EXPECT_EQ(table_->numberOfRowsInSection(0), 3);  // nothing applied before the outer end
  table_->endUpdates();
  // Section 0 shrank from 3 rows to 1 with no deletions reported. A reload of the whole section
  // takes the new count as it is.
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a", "row 1.0", "row 1.1", "row 1.2"}));
}

TEST_F(TableViewTest, ATapSelectsAndDeselectsTheOtherRowWithDelegateCalls) {
  use(Rows::make(1, 5));
  test::UiDriver ui(root_);
  ASSERT_TRUE(ui.tap(table_->cellForRowAtIndexPath({0, 1})));
  // With nothing selected before, no deselect calls come. The second tap below shows the full
  // order: the new row is asked first, then the old row is given up, and did-select comes last.
  EXPECT_EQ(rows_->events, (std::vector<std::string>{"will-select [0, 1]", "did-select [0, 1]"}));
  EXPECT_EQ(table_->indexPathForSelectedRow(), (IndexPath{0, 1}));
  EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 1})->isSelected());
  rows_->events.clear();
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(ui.tapText("row 0.3"));  // the finger lands on the row through its label
  EXPECT_EQ(rows_->events, (std::vector<std::string>{"will-select [0, 3]", "will-deselect [0, 1]",
                                                     "did-deselect [0, 1]", "did-select [0, 3]"}));
  EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 1})->isSelected());
  // From code the delegate hears nothing.
  rows_->events.clear();
  table_->deselectRowAtIndexPath({0, 3}, /*animated=*/true);
  table_->selectRowAtIndexPath(IndexPath{0, 4}, false, TableViewScrollPosition::none);
  EXPECT_TRUE(rows_->events.empty());
  EXPECT_EQ(table_->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 4}}));
  // A delegate may refuse.
  rows_->willSelect = [](const IndexPath&) { return std::nullopt; };
  // The tap does reach row 0, so the driver reports success, but the refusal leaves the selection
  // on row 4.
  ASSERT_TRUE(driver.tapRow(table_, {0, 0}));
  EXPECT_EQ(table_->indexPathForSelectedRow(), (IndexPath{0, 4}));
}

TEST_F(TableViewTest, AFingerHighlightsTheRowAndADragCancelsIt) {
  use(Rows::make(1, 50));
  TouchDispatcher finger(root_);
  auto cell = table_->cellForRowAtIndexPath({0, 2});
  // y 110 lies in row 2, which spans 88 to 132.
  ASSERT_TRUE(finger.touchDown({160, 110}));
  EXPECT_TRUE(cell->isHighlighted());
  finger.touchMove({160, 90});
  finger.touchMove({160, 60});
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_TRUE(table_->isDragging());
  finger.touchUp({160, 60});
  // The content follows the finger's whole way, from 110 to 60, with nothing taken off for
  // recognising the drag.
  EXPECT_EQ(table_->contentOffset(), (Point{0, 50}));
  EXPECT_FALSE(table_->indexPathForSelectedRow());
  EXPECT_TRUE(rows_->events.empty());
}

// A finger that moves sideways across a row (a swipe, not a tap) selects nothing, either
// way, with swipe to delete offered or not.
TEST_F(TableViewTest, ASidewaysDragAcrossARowSelectsNothing) {
  for (bool commits : {false, true}) {
    auto rows = Rows::make(1, 5);
    rows->commits = commits;
    use(rows);
    // From x 160 the finger goes right to 300 or left to 20, while it drifts down only 2 points,
    // so the movement counts as sideways.
    for (double toX : {300.0, 20.0}) {
      TouchDispatcher finger(root_);
      ASSERT_TRUE(finger.touchDown({160, 110}));
      finger.touchMove({(160 + toX) / 2, 111});
      finger.touchMove({toX, 112});
      finger.touchUp({toX, 112});
      EXPECT_FALSE(table_->indexPathForSelectedRow()) << commits << " " << toX;
      EXPECT_EQ(rows_->events, std::vector<std::string>{}) << commits << " " << toX;
      // A sideways drag may leave a row waiting for its delete confirmation when commits is on.
      // Closing it lets the next pass start from a plain table.
      if (table_->indexPathForDeleteConfirmation()) { table_->setEditing(false, false); }
      rows_->events.clear();
    }
  }
}

TEST_F(TableViewTest, RowHeightsComeFromTheDelegateWhenItAnswers) {
  auto rows = Rows::make(1, 20);
  rows->rowHeight = [](const IndexPath& p) { return 30.0 + p.row; };
  use(rows);
  // Rows 0 and 1 are 30 and 31 high, so row 2 starts at 61 and is 32 high.
  EXPECT_EQ(table_->rectForRowAtIndexPath({0, 2}), Rect(0, 61, 320, 32));
  // A row's top edge belongs to that row: 61 is already row 2, while 60.5 is still row 1. A point
  // below the last row gives nothing.
  EXPECT_EQ(table_->indexPathForRowAtPoint({10, 61}), (IndexPath{0, 2}));
  EXPECT_EQ(table_->indexPathForRowAtPoint({10, 60.5}), (IndexPath{0, 1}));
  EXPECT_FALSE(table_->indexPathForRowAtPoint({10, 5000}));
  // 20 rows of 30 points plus the row numbers 0 to 19, which add up to 190.
  EXPECT_DOUBLE_EQ(table_->contentSize().height, 20 * 30 + 190);
  table_->setRowHeight(50);  // the delegate still answers
  EXPECT_EQ(table_->rectForRowAtIndexPath({0, 2}), Rect(0, 61, 320, 32));
}

TEST_F(TableViewTest, AnUpdateMeasuresOnlyTheRowsItInsertsOrReloads) {
  auto rows = Rows::make(2, 1000);
  std::vector<IndexPath> asked;
  // A row's height follows its text, so a stale height would show in the rects.
  rows->rowHeight = [&](const IndexPath& p) {
    // Records every height question, so each case below can compare exactly which rows were
    // measured and in what order.
    asked.push_back(p);
    return 20.0 +
           static_cast<double>(rows->sections[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)].size());
  };
  use(rows);
  // The first load measures all rows of both sections, visible or not; later updates are compared
  // with that.
  EXPECT_EQ(asked.size(), 2000u);
  auto heightOf = [&](const IndexPath& p) { return table_->rectForRowAtIndexPath(p).height(); };

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<IndexPath> measured;
  };
  // The cases run in this order on one table, and each starts from the rows the previous one left.
  // Moving or removing one changes the row numbers and the sums checked after the loop.
  const Case cases[] = {
      {"a page appended",
       [&] {
         std::vector<IndexPath> added;
         for (int i = 0; i < 10; ++i) {
           rows->sections[0].push_back(fmt::format("page row {}", i));
           added.push_back({0, 1000 + i});
         }
         table_->insertRowsAtIndexPaths(added, TableViewRowAnimation::none);
       },
       {{0, 1000}, {0, 1001}, {0, 1002}, {0, 1003}, {0, 1004}, {0, 1005}, {0, 1006}, {0, 1007}, {0, 1008}, {0, 1009}}},
      {"older rows put in front",
       [&] {
         rows->sections[1].insert(rows->sections[1].begin(), {"older, longer text", "old"});
         table_->insertRowsAtIndexPaths({{1, 0}, {1, 1}}, TableViewRowAnimation::top);
       },
       {{1, 0}, {1, 1}}},
      {"a row deleted",
       [&] {
         rows->sections[0].erase(rows->sections[0].begin() + 3);
         table_->deleteRowsAtIndexPaths({{0, 3}}, TableViewRowAnimation::fade);
       },
       {}},
      {"a row reloaded with a longer text",
       [&] {
         rows->sections[0][5] = "a much longer text than before";
         table_->reloadRowsAtIndexPaths({{0, 5}}, TableViewRowAnimation::none);
       },
       {{0, 5}}},
      {"a section reloaded",
       [&] {
         // Section 1 holds 1002 rows after the insertion above. Cut to 3, it keeps the two older
         // texts and "row 1.0", and all three are measured again.
         rows->sections[1].resize(3);
         table_->reloadSections({1}, TableViewRowAnimation::none);
       },
       {{1, 0}, {1, 1}, {1, 2}}},
  };
  for (const auto& c : cases) {
    asked.clear();
    c.change();
    EXPECT_TRUE(failures_.empty()) << c.what;
    EXPECT_EQ(asked, c.measured) << c.what;
  }
  EXPECT_DOUBLE_EQ(heightOf({0, 5}), 20 + 30);  // the reloaded row's new height
  EXPECT_DOUBLE_EQ(heightOf({0, 4}), 20 + 7);   // "row 0.5", moved up by the delete, kept its own
  // "older, longer text" has 18 characters; it was put in front of section 1 and survived the cut
  // to 3 rows.
  EXPECT_DOUBLE_EQ(heightOf({1, 0}), 20 + 18);
  // Adds up the heights afresh from the texts, so a stale height kept for any row would make the
  // content height differ.
  double sum = 0;
  for (int s = 0; s < 2; ++s) {
    for (const auto& text : rows->sections[static_cast<size_t>(s)]) { sum += 20 + static_cast<double>(text.size()); }
  }
  EXPECT_DOUBLE_EQ(table_->contentSize().height, sum);

  // An empty update measures everything again (screens use it to take in new heights).
  asked.clear();
  table_->beginUpdates();
  table_->endUpdates();
  // Section 0 had 1000 rows, gained 10 and lost 1; section 1 was cut to 3.
  EXPECT_EQ(asked.size(), 1009u + 3u);
}

TEST_F(TableViewTest, PlainSectionHeadersShowTitlesAndStayAtTheTop) {
  auto rows = Rows::make(3, 10);
  rows->headerTitles = {"A", "B", ""};
  use(rows);
  EXPECT_EQ(table_->rectForHeaderInSection(0), Rect(0, 0, 320, 22));
  EXPECT_EQ(table_->rectForHeaderInSection(2).height(), 0);  // no title, no view
  // Section 0 takes its 22 point header and 10 rows of 44, which is 462. Section 1's own header
  // follows, so its first row starts at 484.
  EXPECT_EQ(table_->rectForRowAtIndexPath({1, 0}), Rect(0, 22 + 440 + 22, 320, 44));
  auto header = table_->headerViewForSection(0);
  ASSERT_TRUE(header);
  EXPECT_TRUE(test::UiDriver(header).findByText("A"));
  table_->setContentOffset({0, 200});
  EXPECT_EQ(header->frame(), Rect(0, 200, 320, 22));  // pinned at the top of the visible area
  table_->setContentOffset({0, 450});                 // section 1's header pushes it up
  // Section 1 starts at 462, only 12 points below the top of the visible area. The 22 point header
  // has to end there, so it sits at 462 - 22 = 440, partly out of view.
  EXPECT_EQ(header->frame(), Rect(0, 440, 320, 22));
  EXPECT_EQ(table_->headerViewForSection(1)->frame(), Rect(0, 462, 320, 22));
}

TEST_F(TableViewTest, HeaderViewsAreAskedForOnlyWhenTheyComeIntoView) {
  auto rows = Rows::make(30, 5);
  rows->headerView = [](int section) {
    auto view = View::create(Rect(0, 0, 320, 8));
    view->setTag(100 + section);
    return view;
  };
  use(rows);
  EXPECT_EQ(table_->rectForHeaderInSection(0).height(), 22);  // answered views get the table's height
  // Two sections come to 484 points, more than the visible 480, so the third header is not reached
  // and its view is not asked for.
  EXPECT_EQ(rows_->headerViewRequests, 2);                    // sections 0 and 1 (242 points each) show
  EXPECT_EQ(table_->headerViewForSection(1)->tag(), 101);
  EXPECT_EQ(table_->headerViewForSection(1)->superview(), table_);
}

TEST_F(TableViewTest, ScrollToRowPlacesItAtTheTopMiddleOrBottom) {
  use(Rows::make(1, 100));
  table_->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::top, false);
  // Row 50 spans 2200 to 2244. The top position uses its start, the middle one puts its centre
  // (2222) half a screen down, and the bottom one puts its end at the lower edge.
  EXPECT_EQ(table_->contentOffset(), (Point{0, 2200}));
  table_->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::middle, false);
  EXPECT_EQ(table_->contentOffset(), (Point{0, 2200 + 22 - 240}));
  table_->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::bottom, false);
  EXPECT_EQ(table_->contentOffset(), (Point{0, 2244 - 480}));
  table_->scrollToRowAtIndexPath({0, 99}, TableViewScrollPosition::top, false);
  // Row 99 starts at 4356, but the last full screen of content begins at 3920, so the offset stops
  // there.
  EXPECT_EQ(table_->contentOffset(), (Point{0, 4400 - 480}));  // no further than the end
  table_->scrollToRowAtIndexPath({0, 98}, TableViewScrollPosition::none, false);
  EXPECT_EQ(table_->contentOffset(), (Point{0, 4400 - 480}));  // already visible
  EXPECT_EQ(visibleTexts().back(), "row 0.99");
}

TEST_F(TableViewTest, AReloadWithFewerRowsPullsTheOffsetBackToTheEnd) {
  use(Rows::make(1, 100));
  table_->setContentOffset({0, 3000});
  rows_->sections[0].resize(20);
  table_->reloadData();
  // 20 rows are 880 points high, so an offset of 3000 would show nothing; the largest that still
  // fills the screen is 400.
  EXPECT_EQ(table_->contentOffset(), (Point{0, 880 - 480}));
  EXPECT_EQ(visibleTexts().back(), "row 0.19");
}

TEST_F(TableViewTest, SwipeToDeleteCommitsTheDeleteStyle) {
  auto rows = Rows::make(1, 5);
  rows->commits = true;
  use(rows);
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.swipeToDelete(table_, {0, 1}));
  // The 1 is the editing style as an integer. The swipe itself leaves no select entries in the
  // log.
  EXPECT_EQ(rows_->events, (std::vector<std::string>{"commit 1 [0, 1]"}));
  EXPECT_TRUE(failures_.empty());
  // The data source removed the row and reported it from inside the commit call, so the counts
  // agree and no failure is recorded.
  EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"row 0.0", "row 0.2", "row 0.3", "row 0.4"}));
  EXPECT_FALSE(table_->indexPathForDeleteConfirmation());

  // A tap elsewhere only ends the swipe.
  ASSERT_TRUE(table_->swipeToDeleteRowAtIndexPath({0, 0}));
  EXPECT_TRUE(test::UiDriver(root_).findByText("删除"));
  // The tap is used up by closing the confirmation: row 2 is not selected.
  ASSERT_TRUE(driver.tapRow(table_, {0, 2}));
  EXPECT_FALSE(table_->indexPathForDeleteConfirmation());
  EXPECT_FALSE(test::UiDriver(root_).findByText("删除"));
  EXPECT_FALSE(table_->indexPathForSelectedRow());
}

TEST_F(TableViewTest, SwipeToDeleteNeedsADataSourceThatCommits) {
  use(Rows::make(1, 5));
  test::ScrollDriver driver(root_);
  // commits is false here, so the data source says it does not answer the commit call. Both the
  // finger's swipe and the direct call are then turned down.
  EXPECT_FALSE(driver.swipeToDelete(table_, {0, 1}));
  EXPECT_FALSE(table_->swipeToDeleteRowAtIndexPath({0, 1}));
}

TEST_F(TableViewTest, MultipleSelectionDuringEditingTogglesRowsInTheOrderTapped) {
  use(Rows::make(1, 6));
  table_->setAllowsMultipleSelectionDuringEditing(true);
  table_->setEditing(true, /*animated=*/true);
  auto cell = table_->cellForRowAtIndexPath({0, 0});
  EXPECT_TRUE(cell->isEditing());
  EXPECT_EQ(cell->editingStyle(), TableViewCellEditingStyle::multipleSelection);
  // The content moves right to make room for the editing control, and goes back to 0 when editing
  // ends.
  EXPECT_EQ(cell->contentView()->frame().x(), TableViewCell::kEditingControlWidth);
  test::ScrollDriver driver(root_);
  ASSERT_TRUE(driver.tapRow(table_, {0, 4}));
  ASSERT_TRUE(driver.tapRow(table_, {0, 1}));
  ASSERT_TRUE(driver.tapRow(table_, {0, 2}));
  ASSERT_TRUE(driver.tapRow(table_, {0, 1}));
  // Rows 4, 1 and 2 were selected in turn, and the second tap on row 1 took it out again. What
  // remains is in the order of the taps, not of the rows.
  EXPECT_EQ(table_->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 4}, {0, 2}}));
  EXPECT_EQ(rows_->events.back(), "did-deselect [0, 1]");
  table_->setEditing(false, false);
  // Leaving editing also drops the rows selected during it.
  EXPECT_TRUE(table_->indexPathsForSelectedRows().empty());
  EXPECT_EQ(cell->contentView()->frame().x(), 0);
}

TEST_F(TableViewTest, TheSectionIndexLeadsToItsSection) {
  auto rows = Rows::make(3, 10);
  rows->indexTitles = {"热门", "A", "B"};
  use(rows);
  ASSERT_EQ(table_->sectionIndexTitles().size(), 3u);
  test::UiDriver ui(root_);
  ASSERT_TRUE(ui.tapText("A"));
  // There are no header titles, so the sections start at 0, 440 and 880.
  EXPECT_EQ(table_->contentOffset(), (Point{0, 440}));
  EXPECT_EQ(ui.findByText("A")->superview()->frame().y(), 440);  // the index stays on screen
  ASSERT_TRUE(ui.tapText("B"));
  // The 30 rows are 1320 points high, which makes 1320 - 480 = 840 the largest offset.
  EXPECT_EQ(table_->contentOffset(), (Point{0, 840}));  // section 2 at 880, but no further than the end
  ASSERT_TRUE(ui.tapText("热门"));
  EXPECT_EQ(table_->contentOffset(), (Point{0, 0}));
}

TEST_F(TableViewTest, TheContentViewIsWhatATouchOnALabelLandsOn) {
  use(Rows::make(1, 3));
  auto cell = table_->cellForRowAtIndexPath({0, 0});
  Event probe;
  auto hit = table_->hitTest({100, 22}, &probe);
  ASSERT_TRUE(hit);
  // The touch lands on the content view rather than on a label, and the cell is that view's direct
  // parent.
  EXPECT_EQ(hit->className(), "TableViewCellContentView");
  EXPECT_EQ(hit->superview(), cell);
  EXPECT_EQ(cell->tableView(), table_);
}

TEST_F(TableViewTest, CellStylesPlaceTheirLabels) {
  auto value1 = TableViewCell::create(TableViewCellStyle::value1, "v1");
  value1->setFrame(Rect(0, 0, 320, 44));
  value1->textLabel()->setText("名称");
  value1->detailTextLabel()->setText("详情");
  value1->setAccessoryType(TableViewCellAccessoryType::disclosureIndicator);
  value1->layoutIfNeeded();
  Rect detail = value1->detailTextLabel()->frame();
  // The accessory takes 33 points at the right, which leaves a 287 wide content view; the detail
  // text ends 15 points before its edge, at 272.
  EXPECT_NEAR(detail.maxX(), 320 - 33 - 15, 0.01);
  EXPECT_EQ(value1->contentView()->frame(), Rect(0, 0, 287, 44));
  EXPECT_EQ(value1->textLabel()->frame().x(), 15);
  EXPECT_NEAR(detail.midY(), 22, 0.5);

  auto subtitle = TableViewCell::create(TableViewCellStyle::subtitle, "s");
  subtitle->textLabel()->setText("标题");
  subtitle->detailTextLabel()->setText("副标题");
  subtitle->layoutIfNeeded();
  Rect top = subtitle->textLabel()->frame();
  Rect below = subtitle->detailTextLabel()->frame();
  EXPECT_DOUBLE_EQ(below.minY(), top.maxY());
  // The two labels touch and are centred as one block, so the middle from the top of the first to
  // the bottom of the second is 22.
  EXPECT_NEAR((top.minY() + below.maxY()) / 2, 22, 0.5);

  auto plain = TableViewCell::create();
  // The default style has no detail label, so callers get null for it.
  EXPECT_FALSE(plain->detailTextLabel());
  plain->imageView()->setImage(Image::withColor(Color::red(), {30, 30}));
  plain->textLabel()->setText("文字");
  plain->layoutIfNeeded();
  // The image is centred in the 44 point height, (44 - 30) / 2 = 7. The text starts after it with
  // another margin: 15 + 30 + 15 = 60.
  EXPECT_EQ(plain->imageView()->frame(), Rect(15, 7, 30, 30));
  EXPECT_EQ(plain->textLabel()->frame().x(), 60);
}

TEST_F(TableViewTest, DequeueMakesRegisteredCellsAndFailsClearlyWithoutOne) {
  use(Rows::make(1, 1));
  table_->registerClass<TableViewCell>("registered");
  // Nothing was waiting for reuse under this identifier, so the registered class is what supplies
  // the cell.
  auto cell = table_->dequeueReusableCellWithIdentifier("registered");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "registered");
  // Without an index path an unknown identifier just gives null, which a data source takes as the
  // sign to build a cell itself.
  EXPECT_FALSE(table_->dequeueReusableCellWithIdentifier("unknown"));
  EXPECT_TRUE(failures_.empty());
  // With an index path the same unknown identifier is reported as a failure. Once the handler
  // returns, the caller still gets a cell.
  EXPECT_TRUE(table_->dequeueReusableCellWithIdentifier("unknown", IndexPath{0, 0}));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("unable to dequeue a cell with identifier unknown"), std::string::npos);
}

TEST_F(TableViewTest, ADataSourceWithoutACellIsAFailure) {
  auto rows = Rows::make(1, 2);
  rows->nullCell = true;
  use(rows);
  ASSERT_EQ(failures_.size(), 2u);
  EXPECT_NE(failures_[0].find("must return a cell"), std::string::npos);
  // Each of the two rows reported its failure, and the table still put a cell in each place.
  EXPECT_EQ(table_->visibleCells().size(), 2u);
}

TEST_F(TableViewTest, TableHeaderAndFooterViewsFrameTheSections) {
  auto header = View::create(Rect(0, 0, 100, 150));
  table_->setTableHeaderView(header);
  auto footer = View::create(Rect(0, 0, 100, 30));
  table_->setTableFooterView(footer);
  use(Rows::make(1, 3));
  // The header is stretched from 100 to the table's width of 320 and keeps its own height, which
  // pushes the first row down to 150.
  EXPECT_EQ(header->frame(), Rect(0, 0, 320, 150));
  EXPECT_EQ(table_->rectForRowAtIndexPath({0, 0}).y(), 150);
  // Three rows of 44 make 132, and the footer follows right after them.
  EXPECT_EQ(footer->frame(), Rect(0, 150 + 132, 320, 30));
  EXPECT_EQ(table_->contentSize().height, 150 + 132 + 30);
  // A new height counts once the header is set again.
  header->setFrame(Rect(0, 0, 320, 50));
  table_->setTableHeaderView(header);
  EXPECT_EQ(table_->rectForRowAtIndexPath({0, 0}).y(), 50);
}

TEST_F(TableViewTest, GroupedSectionsAreSpacedAndTheBackgroundViewStaysPut) {
  auto grouped = TableView::create(Rect(0, 0, 320, 480), TableViewStyle::grouped);
  root_->addSubview(grouped);
  auto rows = Rows::make(2, 3);
  grouped->setDataSource(rows);
  grouped->setDelegate(rows);
  auto background = View::create();
  grouped->setBackgroundView(background);
  grouped->reloadData();
  EXPECT_TRUE(test::colorNear(grouped->backgroundColor(), Color::groupTableViewBackground()));
  EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}).y(), 10);
  // A gap of 10 above section 0, its 132 points of rows, a gap of 10 below it and another 10 above
  // section 1 give 162.
  EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}).y(), 10 + 132 + 10 + 10);
  grouped->setContentOffset({0, 30});
  // The background's frame moves along with the offset, so it keeps its place on the screen. It
  // must stay first among the subviews, or it would cover the rows.
  EXPECT_EQ(background->frame(), Rect(0, 30, 320, 480));
  EXPECT_EQ(grouped->subviews().front(), background);
  EXPECT_FALSE(grouped->headerViewForSection(0));  // no title: a gap only
}

class TableRenderTest : public TableViewTest {
 protected:
  ImagePtr image_;
  // Has to run before at(), which reads the picture from the latest call. The picture is drawn at
  // scale 1, so a point is a pixel.
  void render() { image_ = Renderer::render(*root_, 1); }
  Color at(double x, double y) const { return image_->pixelAt(static_cast<int>(x), static_cast<int>(y)); }
};

TEST_F(TableRenderTest, RowsDrawSeparatorsAccessoriesAndTheSelection) {
  use(Rows::make(1, 3));
  View::setContentScale(1);
  table_->cellForRowAtIndexPath({0, 0})->setAccessoryType(TableViewCellAccessoryType::disclosureIndicator);
  table_->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::none);
  render();
  // The scale is set for all views, not just this table, so it is put back to 2 as soon as the
  // picture is taken.
  View::setContentScale(2);
  Color separator = Color::fromRGB(200, 199, 204);
  // y 43 is the last line of row 0, where its separator runs.
  EXPECT_TRUE(test::colorNear(at(100, 43), separator));
  EXPECT_TRUE(test::colorNear(at(5, 43), Color::white()));                   // inset 15 on the left
  EXPECT_TRUE(test::colorNear(at(300, 60), Color::fromRGB(217, 217, 217)));  // the selected row
  EXPECT_TRUE(test::colorNear(at(300, 20), Color::white()));
  // Below the rows of a plain table without a footer: empty rows' separators.
  EXPECT_TRUE(test::colorNear(at(100, 132 + 43), separator));
  bool chevron = false;  // the disclosure indicator of row 0, grey, at the right
  // Searches a 20 by 20 patch at the right end of row 0 for one pixel close to the grey, so the
  // check does not depend on the indicator's exact shape.
  for (int x = 290; x < 310; ++x) {
    for (int y = 12; y < 32; ++y) { chevron = chevron || test::colorNear(at(x, y), separator, 0.1); }
  }
  EXPECT_TRUE(chevron);

  // An empty footer view (the app's way to hide them) leaves the empty rows blank.
  table_->setTableFooterView(View::create());
  View::setContentScale(1);
  render();
  View::setContentScale(2);
  // The same pixel held a separator before the footer was set.
  EXPECT_TRUE(test::colorNear(at(100, 132 + 43), Color::white()));
}

TEST_F(TableRenderTest, AScrolledTableDrawsTheRowsAtItsOffset) {
  use(Rows::make(1, 100));
  // Works only for a row in view, since other rows have no cell. That is why the scroll comes
  // before the call.
  auto drawn = [&](int row) {
    auto cell = table_->cellForRowAtIndexPath({0, row});
    cell->setBackgroundColor(Color::blue());
  };
  table_->setContentOffset({0, 44 * 50});
  drawn(50);
  render();
  // At offset 2200 row 50 fills y 0 to 44 of the picture, so y 20 hits the blue row and y 60 the
  // untouched one below it.
  EXPECT_TRUE(test::colorNear(at(100, 20), Color::blue()));
  EXPECT_TRUE(test::colorNear(at(100, 60), Color::white()));
}

TEST_F(TableViewTest, APagerOfTablesTakesSidewaysDragsAndTheTablesVerticalOnes) {
  auto pager = ScrollView::create(Rect(0, 0, 320, 480));
  pager->setContentSize({640, 480});
  pager->setPagingEnabled(true);
  root_->addSubview(pager);
  // Moves the fixture's table from the root into the pager, so that both scroll views compete for
  // the same finger.
  table_->removeFromSuperview();
  pager->addSubview(table_);
  use(Rows::make(1, 50));
  test::UiDriver ui(root_);
  ASSERT_TRUE(ui.drag(table_, {200, 200}, {200, 100}));
  // An upward drag of 100 points moves the table by just that much and leaves the pager where it
  // was.
  EXPECT_EQ(table_->contentOffset(), (Point{0, 100}));
  EXPECT_EQ(pager->contentOffset(), (Point{0, 0}));
  ASSERT_TRUE(ui.drag(table_, {300, 300}, {100, 300}));
  // The finger went 200 points left; half a page is 160.
  EXPECT_EQ(pager->contentOffset(), (Point{320, 0}));  // past half a page: the next one
  EXPECT_EQ(table_->contentOffset(), (Point{0, 100}));
}

TEST_F(TableViewTest, ScrollDriverFindsACellByTextAndTapsItsRow) {
  use(Rows::make(1, 200));
  test::ScrollDriver driver(root_);
  // Row 150 lies far beyond the rows that have cells after the load, so the driver has to bring it
  // into view to find its text.
  auto cell = driver.findCellByText(table_, "row 0.150");
  ASSERT_TRUE(cell);
  EXPECT_EQ(table_->indexPathForCell(*cell), (IndexPath{0, 150}));
  // A text that no row holds gives null.
  EXPECT_FALSE(driver.findCellByText(table_, "nowhere"));
  ASSERT_TRUE(driver.tapRow(table_, {0, 20}));
  EXPECT_EQ(rows_->events.back(), "did-select [0, 20]");
}

}  // namespace
}  // namespace ui
