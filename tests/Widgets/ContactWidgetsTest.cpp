/*
 * Covers the small widgets around a contact list: the row, its long press, the search bar with its
 * results controller, the captioned picture tile and the navigation controller. Layout is checked
 * by calling the widgets directly and comparing frames, while the long press goes through the
 * window with simulated touches. The search controller is asked as a table would ask it, first
 * without handlers to see its defaults and then with handlers that override them.
 */
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/LongPressGestureRecognizer.hpp"
#include "Platform/ui/Renderer.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/BaseTableViewCell.hpp"
#include "Widgets/VXNavigationController.hpp"
#include "Widgets/VXRemarkImageView.hpp"
#include "Widgets/VXSearchBar.hpp"
#include "Widgets/VXSearchDisplayController.hpp"
#include "tests/support/ReferencePicture.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using base::Value;

// The answers flag plays the part of an optional delegate method: with false the listener is
// attached but says it does not handle the press, and the cell must then stay silent.
class PressListener : public BaseTableCellDelegate {
 public:
  bool answersCellImageViewLongPress() const override { return answers; }
  void cellImageViewLongPressAtIndexPath(const ui::IndexPath& indexPath) override { pressed.push_back(indexPath); }
  bool answers = true;
  std::vector<ui::IndexPath> pressed;
};

using ContactWidgetsTest = appcore::test::ScreenTest;

TEST_F(ContactWidgetsTest, ContactRowLaysOutIconNameAndBottomLine) {
  auto cell = BaseTableViewCell::create(ui::TableViewCellStyle::defaultStyle, "ContactListCell");
  cell->setFrame(ui::Rect(0, 0, 320, 50));
  cell->imageView()->setImage(ui::Image::named("defaultAvator"));
  cell->textLabel()->setText("老司机");
  // Called by hand because this cell is in no window that would lay it out.
  cell->layoutSubviews();
  // In a row of 50 points the 34-point icon has 8 above and 8 below. The name starts 10 points
  // after it, at 10 + 34 + 10 = 54, and the line takes the last point, at y 49.
  EXPECT_EQ(cell->imageView()->frame(), ui::Rect(10, 8, 34, 34));
  EXPECT_EQ(cell->textLabel()->frame().x(), 54);
  EXPECT_EQ(cell->bottomLineView()->frame(), ui::Rect(0, 49, cell->contentView()->bounds().width(), 1));
}

TEST_F(ContactWidgetsTest, ALongPressIsReportedOnceToADelegateThatAnswersWithAnIndexPath) {
  auto table = ui::TableView::create(ui::Rect(0, 0, 320, 400));
  auto listener = std::make_shared<PressListener>();
  struct Case {
    bool delegate;
    bool answers;
    bool indexPath;
    size_t reports;
  };
  // The first case meets all three conditions and is reported; each of the others takes away
  // exactly one, so a condition that was no longer checked would fail its own case.
  const Case cases[] = {{true, true, true, 1}, {true, false, true, 0}, {false, true, true, 0}, {true, true, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reports);
    // One listener serves all cases, so what it recorded and how it answers are reset before each
    // press.
    listener->pressed.clear();
    listener->answers = c.answers;
    auto cell = BaseTableViewCell::create();
    cell->setFrame(ui::Rect(0, 0, 320, 50));
    // The simulated touch is delivered through the window, so the cell must be in its view tree.
    window_->rootViewController()->view()->addSubview(cell);
    if (c.delegate) { cell->setDelegate(listener); }
    if (c.indexPath) { cell->setIndexPath(ui::IndexPath::forRow(3, 1)); }
    // The finger rests for a full second, and that must still give a single report.
    ASSERT_TRUE(ui().longPress(cell, 1.0));
    EXPECT_EQ(listener->pressed.size(), c.reports);
    if (c.reports) { EXPECT_EQ(listener->pressed[0], ui::IndexPath::forRow(3, 1)); }
    cell->removeFromSuperview();
  }
}

TEST_F(ContactWidgetsTest, SearchResultsWithoutHandlersAreContactRowsOfFiftyPoints) {
  auto bar = VXSearchBar::create(ui::Rect(0, 0, 320, 44));
  auto contents = ui::ViewController::create();
  auto search = VXSearchDisplayController::create(bar, contents);
  EXPECT_EQ(search->searchResultsTitle(), "搜索结果");
  EXPECT_EQ(search->editingStyle(), ui::TableViewCellEditingStyle::remove);
  search->resultsSource().append("vrq5005");
  search->resultsSource().append("vrq5006");
  auto& table = *search->searchResultsTableView();
  // The rows were added straight to the source, so the table has to be told to count them again.
  table.reloadData();
  EXPECT_EQ(table.numberOfRowsInSection(0), 2);
  const auto first = ui::IndexPath::forRow(0, 0);
  // With no handler set, the controller falls back to 50 points, rows that cannot be edited and
  // the contact cell.
  EXPECT_EQ(search->heightForRowAtIndexPath(table, first), 50);
  EXPECT_FALSE(search->canEditRowAtIndexPath(table, first));
  auto cell = search->cellForRowAtIndexPath(table, first);
  EXPECT_TRUE(std::dynamic_pointer_cast<BaseTableViewCell>(cell));
  EXPECT_EQ(cell->reuseIdentifier(), "ContactListCell");

  std::vector<int> selected, deselected;
  // Allows editing for row 1 alone, so the answer below proves that the index path reaches the
  // handler.
  search->setCanEditRowAtIndexPath([](ui::TableView&, const ui::IndexPath& p) { return p.row == 1; });
  search->setHeightForRowAtIndexPathCompletion([](ui::TableView&, const ui::IndexPath&) { return 64.0; });
  search->setDidSelectRowAtIndexPathCompletion(
      [&](ui::TableView&, const ui::IndexPath& p) { selected.push_back(p.row); });
  search->setDidDeselectRowAtIndexPathCompletion(
      [&](ui::TableView&, const ui::IndexPath& p) { deselected.push_back(p.row); });
  search->setEditingStyle(ui::TableViewCellEditingStyle::insert);
  EXPECT_TRUE(search->canEditRowAtIndexPath(table, ui::IndexPath::forRow(1, 0)));
  EXPECT_EQ(search->heightForRowAtIndexPath(table, first), 64);
  EXPECT_EQ(search->editingStyleForRowAtIndexPath(table, first), ui::TableViewCellEditingStyle::insert);
  // Selection and deselection use different rows, 1 and 0, so handlers that were swapped would be
  // noticed.
  search->didSelectRowAtIndexPath(table, ui::IndexPath::forRow(1, 0));
  search->didDeselectRowAtIndexPath(table, first);
  EXPECT_EQ(selected, std::vector<int>{1});
  EXPECT_EQ(deselected, std::vector<int>{0});
}

TEST_F(ContactWidgetsTest, SearchBarShowsABorderlessRoundedWhiteFieldAndNoBar) {
  auto bar = VXSearchBar::create(ui::Rect(0, 0, 320, 44));
  bar->layoutSubviews();
  auto field = bar->textField();
  // The field keeps 8 points from every edge of the bar: 320 - 16 = 304 wide and 44 - 16 = 28
  // high.
  EXPECT_EQ(field->frame(), ui::Rect(8, 8, 304, 28));
  EXPECT_EQ(field->borderStyle(), ui::TextBorderStyle::none);
  EXPECT_EQ(field->layer().cornerRadius(), 6);
  EXPECT_TRUE(field->clipsToBounds());
  EXPECT_EQ(bar->backgroundColor(), ui::Color::clear());
  bar->setCancelButtonTitle("取消");  // no button of its own: nothing changes
  EXPECT_EQ(bar->subviews().size(), 1u);
}

TEST_F(ContactWidgetsTest, RemarkTileCaptionsTheLowerThirdOfItsPicture) {
  auto tile = VXRemarkImageView::create(ui::Rect(0, 0, 60, 72));
  // The picture leaves 6 points on the left and right and 12 at the top, and reaches the lower
  // edge: 12 + 60 = 72.
  EXPECT_EQ(tile->imageView()->frame(), ui::Rect(6, 12, 48, 60));
  // The caption's frame is relative to the picture, not the tile: a third of 60 is 20, so it
  // starts at 40 and spans the full 48 points.
  EXPECT_EQ(tile->remarkLabel()->frame(), ui::Rect(0, 40, 48, 20));
  EXPECT_EQ(tile->imageView()->layer().cornerRadius(), 5);
  tile->setImage(ui::Image::named("defaultAvator"));
  tile->setRemark("老司机");
  EXPECT_EQ(tile->remarkLabel()->text(), "老司机");
  EXPECT_EQ(tile->imageView()->image(), tile->image());
  tile->setBackgroundColor(ui::Color::white());
  // The picture is written beside the test binary, wherever the test was started from. The lookup
  // relies on Linux's /proc.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(ui::test::writePicture(*tile, dir / "vx_remark_image.png"));
}

TEST_F(ContactWidgetsTest, NavigationControllerBehavesAsThePlatformsOwn) {
  auto root = ui::ViewController::create();
  auto nav = VXNavigationController::create(root);
  EXPECT_EQ(nav->topViewController(), root);
  auto next = ui::ViewController::create();
  // Without animation the stack has settled when the call returns, so the top controller can be
  // read at once.
  nav->pushViewController(next, /*animated=*/false);
  nav->popViewControllerAnimated(/*animated=*/false);
  EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
