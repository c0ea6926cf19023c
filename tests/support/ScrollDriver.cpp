/*
 * Turns what a finger does into calls on scroll views, tables and pickers, with assertion results
 * that say why when it cannot be done. A scroll goes through beginDrag, moveTo and endDrag, which
 * share dragging_: it is set while the finger is down, so there is one such drag at a time. The
 * table methods build on that: makeRowVisible drags a row into view, and tapRow and swipeToDelete
 * then touch its cell through the dispatcher. settle() follows each action so that the next step
 * sees the cells and offsets it led to.
 */
#include "tests/support/ScrollDriver.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/PickerView.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "tests/support/UiDriver.hpp"

#include <algorithm>
#include <functional>

namespace ui::test {

namespace {

bool inTree(const std::shared_ptr<View>& view, const std::shared_ptr<View>& root) {
  return view && root && (view == root || view->isDescendantOfView(root.get()));
}

// A hidden view ends the search of its whole subtree, so text inside it does not count as shown.
// The match is of the full text, not a part.
bool showsText(const View& view, std::string_view text) {
  if (view.isHidden()) { return false; }
  if (UiDriver::textOf(view) == text) { return true; }
  for (const auto& subview : view.subviews()) {
    if (showsText(*subview, text)) { return true; }
  }
  return false;
}

}  // namespace

// The dispatcher is built from root_, not from the moved parameter, which works because root_ is
// declared first.
ScrollDriver::ScrollDriver(std::shared_ptr<View> root) : root_(std::move(root)), dispatcher_(root_) {}

void ScrollDriver::settle() {
  base::RunLoop::main().runUntilIdle();
}

::testing::AssertionResult ScrollDriver::beginDrag(const std::shared_ptr<ScrollView>& scrollView,
                                                   std::optional<Point> point) {
  if (dragging_) { return ::testing::AssertionFailure() << "a drag is already on"; }
  if (!scrollView) { return ::testing::AssertionFailure() << "no scroll view to drag"; }
  if (!inTree(scrollView, root_)) {
    return ::testing::AssertionFailure() << scrollView->className() << " is not in the driver's tree";
  }
  // Bounds and the hit test below are only right once waiting layout is done.
  root_->layoutIfNeeded();
  Rect b = scrollView->bounds();
  Point at = point.value_or(b.center());
  Point inRoot = scrollView->convertPointToView(at, root_.get());
  Event probe;
  auto hit = root_->hitTest(inRoot, &probe);
  if (!hit) {
    return ::testing::AssertionFailure() << scrollView->className() << " takes no touch at (" << at.x << ", " << at.y
                                         << ") (hidden, not interactive or outside its parent)";
  }
  // A hit inside the scroll view counts too, since a finger on a cell drags the table around it.
  if (hit != scrollView && !hit->isDescendantOfView(scrollView.get())) {
    return ::testing::AssertionFailure() << "the finger landed on " << hit->className() << ", which covers "
                                         << scrollView->className();
  }
  if (!scrollView->beginDragging()) {
    return ::testing::AssertionFailure() << scrollView->className() << " does not scroll (scrolling is off)";
  }
  // Set only once the scroll view has accepted the drag, so a failed attempt leaves none on.
  dragging_ = scrollView;
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScrollDriver::moveTo(Point offset) {
  if (!dragging_) { return ::testing::AssertionFailure() << "no drag is on"; }
  auto scrollView = dragging_;
  scrollView->dragToContentOffset(offset);
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScrollDriver::endDrag(bool decelerate, Point velocity) {
  if (!dragging_) { return ::testing::AssertionFailure() << "no drag is on"; }
  // Cleared before endDragging, so a callback it triggers already finds no drag on; the local
  // pointer keeps the scroll view alive meanwhile.
  auto scrollView = std::move(dragging_);
  dragging_.reset();
  scrollView->endDragging(decelerate, velocity);
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScrollDriver::drag(const std::shared_ptr<ScrollView>& scrollView, Point offset, int steps,
                                              bool decelerate, Point velocity) {
  auto began = beginDrag(scrollView);
  if (!began) { return began; }
  Point from = scrollView->contentOffset();
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // Each target is worked out from the starting offset, so rounding does not build up: from 0 to
    // 300 in three steps gives 100, 200 and 300.
    double f = static_cast<double>(i) / steps;
    auto moved = moveTo({from.x + (offset.x - from.x) * f, from.y + (offset.y - from.y) * f});
    if (!moved) { return moved; }
  }
  return endDrag(decelerate, velocity);
}

::testing::AssertionResult ScrollDriver::dragBy(const std::shared_ptr<ScrollView>& scrollView, Point delta, int steps) {
  if (!scrollView) { return ::testing::AssertionFailure() << "no scroll view to drag"; }
  Point from = scrollView->contentOffset();
  return drag(scrollView, {from.x + delta.x, from.y + delta.y}, steps);
}

std::shared_ptr<TableViewCell> ScrollDriver::findCellByText(const std::shared_ptr<TableView>& table,
                                                            std::string_view text) {
  // An empty text would match the first visible view whose own text is empty.
  if (!table || text.empty()) { return nullptr; }
  auto visibleMatch = [&]() -> std::shared_ptr<TableViewCell> {
    for (auto& cell : table->visibleCells()) {
      if (showsText(*cell, text)) { return cell; }
    }
    return nullptr;
  };
  if (auto cell = visibleMatch()) { return cell; }
  Point min = table->minimumContentOffset();
  if (table->contentOffset().y != min.y && !drag(table, {table->contentOffset().x, min.y})) { return nullptr; }
  while (true) {
    if (auto cell = visibleMatch()) { return cell; }
    Point now = table->contentOffset();
    // Read again each round, because rows loaded on the way can make the table longer.
    double bottom = table->maximumContentOffset().y;
    // A page is the height between the insets: 600 with insets of 64 and 50 gives 486. The lower
    // limit of 1 keeps the step forward when the insets leave nothing.
    double page = std::max(1.0, table->bounds().height() - table->contentInset().top - table->contentInset().bottom);
    if (now.y >= bottom) { return nullptr; }
    if (!drag(table, {now.x, std::min(bottom, now.y + page)})) { return nullptr; }
    // Without this check, a table that refuses to scroll further would keep the loop running
    // forever.
    if (table->contentOffset().y <= now.y) { return nullptr; }  // it did not move
  }
}

::testing::AssertionResult ScrollDriver::makeRowVisible(const std::shared_ptr<TableView>& table,
                                                        const IndexPath& indexPath) {
  if (!table) { return ::testing::AssertionFailure() << "no table"; }
  if (!inTree(table, root_)) { return ::testing::AssertionFailure() << "the table is not in the driver's tree"; }
  root_->layoutIfNeeded();
  if (indexPath.section < 0 || indexPath.section >= table->numberOfSections() || indexPath.row < 0 ||
      indexPath.row >= table->numberOfRowsInSection(indexPath.section)) {
    return ::testing::AssertionFailure() << "the table has no row " << indexPath;
  }
  Rect row = table->rectForRowAtIndexPath(indexPath);
  Rect b = table->bounds();
  EdgeInsets inset = table->contentInset();
  // A plain table keeps the section header at the top of the visible area, where it would cover
  // the row, so its height counts as taken.
  double pinned =
      table->style() == TableViewStyle::plain ? table->rectForHeaderInSection(indexPath.section).height() : 0;
  double top = b.minY() + inset.top + pinned;
  double bottom = b.maxY() - inset.bottom;
  double y = b.minY();
  if (row.minY() < top) {
    // Puts the row just under the header: with a row at 560, a header of 28 and an inset of 64 the
    // offset becomes 468, and 468 + 64 + 28 is 560 again.
    y = row.minY() - pinned - inset.top;
  } else if (row.maxY() > bottom) {
    // Puts the row's lower edge on the bottom inset: an edge at 1200, a height of 600 and an inset
    // of 50 give 650.
    y = row.maxY() - b.height() + inset.bottom;
  } else {
    return ::testing::AssertionSuccess();
  }
  y = std::clamp(y, table->minimumContentOffset().y, table->maximumContentOffset().y);
  return drag(table, {b.minX(), y});
}

::testing::AssertionResult ScrollDriver::tapAt(const std::shared_ptr<View>& view, Point point) {
  Point inRoot = view->convertPointToView(point, root_.get());
  Event probe;
  auto hit = root_->hitTest(inRoot, &probe);
  if (!hit) { return ::testing::AssertionFailure() << view->className() << " takes no touch there"; }
  if (hit != view && !hit->isDescendantOfView(view.get())) {
    return ::testing::AssertionFailure() << "the finger landed on " << hit->className() << ", which covers "
                                         << view->className();
  }
  if (dispatcher_.touchDown(inRoot)) { dispatcher_.touchUp(inRoot); }
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScrollDriver::tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath) {
  auto visible = makeRowVisible(table, indexPath);
  if (!visible) { return visible; }
  auto cell = table->cellForRowAtIndexPath(indexPath);
  if (!cell) { return ::testing::AssertionFailure() << "row " << indexPath << " has no cell"; }
  return tapAt(cell, cell->bounds().center());
}

::testing::AssertionResult ScrollDriver::swipeToDelete(const std::shared_ptr<TableView>& table,
                                                       const IndexPath& indexPath) {
  auto visible = makeRowVisible(table, indexPath);
  if (!visible) { return visible; }
  auto cell = table->cellForRowAtIndexPath(indexPath);
  if (!cell) { return ::testing::AssertionFailure() << "row " << indexPath << " has no cell"; }
  // Fixed in root coordinates before the swipe, so the finger's path does not shift if the cell
  // slides under it.
  Point start = cell->convertPointToView(cell->bounds().center(), root_.get());
  if (!dispatcher_.touchDown(start)) { return ::testing::AssertionFailure() << "nothing takes the finger"; }
  constexpr int kSteps = 5;
  constexpr double kDistance = 120;
  // The finger's distance from the start grows by 24 points a move: 24, 48, 72, 96, 120.
  for (int i = 1; i <= kSteps; ++i) { dispatcher_.touchMove({start.x - kDistance * i / kSteps, start.y}); }
  dispatcher_.touchUp({start.x - kDistance, start.y});
  settle();
  // Asked for again, because the swipe's handlers may have replaced the cell.
  auto shown = table->cellForRowAtIndexPath(indexPath);
  auto button = shown ? shown->deleteConfirmationButton() : nullptr;
  if (!button) {
    return ::testing::AssertionFailure() << "row " << indexPath
                                         << " shows no delete button (not editable, editing, or the data source "
                                            "does not commit edits)";
  }
  return tapAt(button, button->bounds().center());
}

::testing::AssertionResult ScrollDriver::pickRow(const std::shared_ptr<PickerView>& picker, int row, int component) {
  if (!picker) { return ::testing::AssertionFailure() << "no picker"; }
  if (row < 0 || row >= picker->numberOfRowsInComponent(component)) {
    return ::testing::AssertionFailure() << "component " << component << " has no row " << row;
  }
  // Goes to the picker itself with no hit test, so unlike a drag it does not depend on what covers
  // the picker.
  picker->spinToRow(row, component);
  settle();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScrollDriver::pinch(const std::shared_ptr<ScrollView>& scrollView, double scale) {
  if (!scrollView) { return ::testing::AssertionFailure() << "no scroll view"; }
  auto delegate = scrollView->delegate();
  if (!delegate || !delegate->viewForZoomingInScrollView(*scrollView)) {
    return ::testing::AssertionFailure() << "the scroll view has nothing to zoom";
  }
  scrollView->pinchToZoomScale(scale);
  settle();
  return ::testing::AssertionSuccess();
}

}  // namespace ui::test
