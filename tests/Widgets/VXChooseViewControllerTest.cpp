/*
 * Drives a screen that groups records into alphabetical sections and lets the user choose one or
 * several. A delegate supplies the names and records the choice, while blocks set on the chooser
 * provide the comparison text, the sort order and the cells. Options are set before the chooser is
 * pushed, since the push makes it load its data. Rows are then selected by calling the table
 * callbacks directly, and the choose button is tapped through the screen driver.
 */
#include "Widgets/VXChooseViewController.hpp"

#include "Platform/kit/ProgressOverlay.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using base::Value;

/// Supplies names and keeps the choice.
class NameSource : public VXChooseViewDelegate {
 public:
  bool answersLoadDataSource() const override { return answersLoad; }
  Value viewControllerLoadDataSource(VXChooseViewController& controller) override {
    // The overlay can only be observed from inside the load call, as it is gone again once loading
    // ends; the flag carries the finding out to the test.
    for (const auto& overlay : ui::ProgressOverlay::allForView(*controller.view())) {
      if (overlay->isShowing() && overlay->labelText() == "正在加载数据...") { overlayWhileLoading = true; }
    }
    return names;
  }
  bool answersDidFinishSelectedSources() const override { return true; }
  void viewControllerDidFinishSelectedSources(VXChooseViewController&, const Value& sources) override {
    chosen.push_back(sources);
  }

  bool answersLoad = true;
  bool overlayWhileLoading = false;
  // The mix covers both letter cases, Chinese names sorted by pinyin, a name starting with a digit
  // and an empty one; the last two have no letter to go under.
  Value names = Value::array({"zhao", "王小明", "Alice", "bob", "阿杰", "7号", ""});
  std::vector<Value> chosen;
};

class VXChooseViewControllerTest : public appcore::test::ScreenTest {
 protected:
  // Prepares the chooser but does not push it, so that a test can still change its options. The
  // plain controller underneath is needed because closing the chooser must have a screen to return
  // to.
  VXChooseViewControllerTest() {
    push(ui::ViewController::create());  // what the chooser goes back to
    chooser_->setDelegate(source_);
    // This text decides which section a record belongs to; the comparison set next only orders
    // records inside a section.
    chooser_->setObjectComparisonStringBlock([](const Value& name) { return name.text(); });
    chooser_->setComparisonObjectSelector([](const Value& a, const Value& b) { return a.text() < b.text(); });
    chooser_->setCellForRowAtIndexPath([this](ui::TableView& table, const ui::IndexPath& indexPath) {
      auto cell = table.dequeueReusableCellWithIdentifier("Name");
      if (!cell) { cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, "Name"); }
      cell->textLabel()->setText(chooser_->dataSource()
                                     .at(static_cast<size_t>(indexPath.section))
                                     .at(static_cast<size_t>(indexPath.row))
                                     .text());
      return cell;
    });
  }
  // An unknown title gives the number of titles, one past the last section, so callers must pass a
  // title that exists.
  int section(const char* title) const {
    const auto& titles = chooser_->sectionTitles();
    return static_cast<int>(std::find(titles.begin(), titles.end(), title) - titles.begin());
  }
  Value names(const char* title) const { return chooser_->dataSource().at(static_cast<size_t>(section(title))); }
  // Calls the chooser's callbacks without marking the row in the table itself, so the table's own
  // selection stays unchanged.
  void select(const char* title, int row, bool on = true) {
    auto& table = *chooser_->tableView();
    const auto indexPath = ui::IndexPath::forRow(row, section(title));
    if (on) {
      chooser_->didSelectRowAtIndexPath(table, indexPath);
    } else {
      chooser_->didDeselectRowAtIndexPath(table, indexPath);
    }
  }

  std::shared_ptr<NameSource> source_ = std::make_shared<NameSource>();
  std::shared_ptr<VXChooseViewController> chooser_ = VXChooseViewController::create();
};

TEST_F(VXChooseViewControllerTest, GroupsTheRecordsByTheCollationAndSortsEachSection) {
  push(chooser_);
  EXPECT_TRUE(source_->overlayWhileLoading);
  EXPECT_EQ(overlayText(chooser_->view()), "");
  // 26 letters plus "#", which collects whatever has no letter; sections without records are still
  // present.
  ASSERT_EQ(chooser_->sectionTitles().size(), 27u);
  EXPECT_EQ(chooser_->sectionTitles().front(), "A");
  EXPECT_EQ(chooser_->sectionTitles().back(), "#");
  EXPECT_EQ(names("A"), Value::array({"Alice", "阿杰"}));  // either case, and by pinyin
  EXPECT_EQ(names("B"), Value::array({"bob"}));
  EXPECT_EQ(names("W"), Value::array({"王小明"}));
  EXPECT_EQ(names("Z"), Value::array({"zhao"}));
  // The empty string sorts before any other text, so it comes first.
  EXPECT_EQ(names("#"), Value::array({"", "7号"}));
  auto& table = *chooser_->tableView();
  // The side index lists only sections that have records, and empty sections get a header of
  // height 0 and no header view.
  EXPECT_EQ(chooser_->sectionIndexTitlesForTableView(table), (std::vector<std::string>{"A", "B", "W", "Z", "#"}));
  EXPECT_EQ(chooser_->heightForHeaderInSection(table, section("A")), 22);
  EXPECT_EQ(chooser_->heightForHeaderInSection(table, section("C")), 0);
  EXPECT_FALSE(chooser_->viewForHeaderInSection(table, section("C")));
  EXPECT_EQ(chooser_->heightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), 50);
  EXPECT_EQ(chooser_->editingStyleForRowAtIndexPath(table, {}), ui::TableViewCellEditingStyle::multipleSelection);
  EXPECT_EQ(chooser_->chooseButton()->currentTitle(), "选择");
  // An empty string finds no section here, although the empty record itself was filed under "#".
  EXPECT_EQ(chooser_->sectionForString(""), -1);
  EXPECT_EQ(chooser_->sectionForString("北京"), section("B"));
}

// Without the block no record can be placed, so all 27 sections exist but hold nothing. Compare
// the delegate that does not load, where there are no sections at all.
TEST_F(VXChooseViewControllerTest, WithoutAComparisonTextEverySectionIsEmpty) {
  chooser_->setObjectComparisonStringBlock({});
  push(chooser_);
  auto& table = *chooser_->tableView();
  ASSERT_EQ(chooser_->numberOfSectionsInTableView(table), 27);
  for (int s = 0; s < 27; ++s) { EXPECT_EQ(chooser_->numberOfRowsInSection(table, s), 0); }
  EXPECT_TRUE(chooser_->sectionIndexTitlesForTableView(table).empty());
  EXPECT_FALSE(chooser_->viewForHeaderInSection(table, 0));
  // Showing every index: all titles and a 22-point header with its title, empty or not.
  chooser_->setShowAllIndex(true);
  EXPECT_EQ(chooser_->sectionIndexTitlesForTableView(table).size(), 27u);
  EXPECT_EQ(chooser_->heightForHeaderInSection(table, 2), 22);
  auto header = chooser_->viewForHeaderInSection(table, 2);
  ASSERT_TRUE(header);
  auto label = std::dynamic_pointer_cast<ui::Label>(header->subviews().at(0));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "C");
  EXPECT_EQ(label->frame(), ui::Rect(10, 0, 100, 22));
}

TEST_F(VXChooseViewControllerTest, ADelegateThatDoesNotLoadLeavesItEmptyWithoutAnOverlay) {
  source_->answersLoad = false;
  chooser_->setCellForRowAtIndexPath({});
  push(chooser_);
  EXPECT_FALSE(source_->overlayWhileLoading);
  EXPECT_EQ(chooser_->numberOfSectionsInTableView(*chooser_->tableView()), 0);
  // Without a cell block a row is an empty subtitle cell.
  auto cell = chooser_->cellForRowAtIndexPath(*chooser_->tableView(), ui::IndexPath::forRow(0, 0));
  EXPECT_EQ(cell->reuseIdentifier(), "Cell");
  EXPECT_EQ(cell->style(), ui::TableViewCellStyle::subtitle);
}

// The first tap on the button starts editing and the second hands over the choice. Deselecting a
// row loses its place: A1 is picked second, dropped, then picked again after B0, so the order is
// Z0, B0, A1, which is "zhao", "bob", "阿杰".
TEST_F(VXChooseViewControllerTest, MultipleChoiceHandsOverTheRowsInSelectionOrderAndCloses) {
  push(chooser_);
  ASSERT_TRUE(ui().tap(chooser_->chooseButton()));
  EXPECT_TRUE(chooser_->tableView()->isEditing());
  EXPECT_EQ(chooser_->chooseButton()->currentTitle(), "完成");
  select("Z", 0);
  select("A", 1);
  select("A", 1, /*on=*/false);
  select("B", 0);
  select("A", 1);
  select("B", 0);  // again: kept once
  EXPECT_EQ(chooser_->selectedIndexPaths().size(), 3u);
  // Marks the same rows in the table, since select() bypassed it, so that the picture shows them
  // as selected.
  for (const auto& path : chooser_->selectedIndexPaths()) {
    chooser_->tableView()->selectRowAtIndexPath(path, /*animated=*/false, ui::TableViewScrollPosition::none);
  }
  picture("vx_choose.png");
  ASSERT_TRUE(ui().tap(chooser_->chooseButton()));
  // Moves the test clock on so that the chooser has closed before the top screen is checked.
  env_.fastForwardBy(1);
  EXPECT_FALSE(chooser_->tableView()->isEditing());
  ASSERT_EQ(source_->chosen.size(), 1u);
  EXPECT_EQ(source_->chosen[0], Value::array({"zhao", "bob", "阿杰"}));
  EXPECT_NE(top(), chooser_);
}

// The screen opens already in editing mode, so a single tap finishes the choice where the usual
// flow needs two.
TEST_F(VXChooseViewControllerTest, DefaultEditingFinishesFromTheBarButtonAtOnce) {
  chooser_->setDefaultEditing(true);
  push(chooser_);
  EXPECT_TRUE(chooser_->tableView()->isEditing());
  EXPECT_EQ(chooser_->chooseButton()->currentTitle(), "完成");
  select("W", 0);
  ASSERT_TRUE(ui().tap(chooser_->chooseButton()));
  env_.fastForwardBy(1);
  ASSERT_EQ(source_->chosen.size(), 1u);
  EXPECT_EQ(source_->chosen[0], Value::array({"王小明"}));
}

// With a completion block, outside editing mode, a selected row goes straight to the block and is
// not collected for the delegate.
TEST_F(VXChooseViewControllerTest, SingleChoiceGoesToTheBlock) {
  std::vector<Value> picked;
  chooser_->setDidSelectRowAtIndexPathCompletion([&](const Value& record) { picked.push_back(record); });
  // Makes the height depend on the record, so it can be told from the fixed 50: "bob" has 3 bytes,
  // which gives 30.
  chooser_->setHeightForRowAtIndexPathCompletion([](const Value& record) { return record.text().size() * 10.0; });
  int loadedHook = 0;
  chooser_->setViewDidLoadBlock([&](VXChooseViewController&) { ++loadedHook; });
  push(chooser_);
  EXPECT_EQ(loadedHook, 1);
  select("B", 0);
  EXPECT_EQ(picked, std::vector<Value>{Value("bob")});
  EXPECT_TRUE(chooser_->selectedIndexPaths().empty());
  EXPECT_EQ(chooser_->heightForRowAtIndexPath(*chooser_->tableView(), ui::IndexPath::forRow(0, section("B"))), 30);
}

}  // namespace
