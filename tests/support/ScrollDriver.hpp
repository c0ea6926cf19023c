#pragma once

#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/TouchDispatcher.hpp"
#include "Platform/ui/View.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

namespace ui {
class PickerView;
class ScrollView;
class TableView;
class TableViewCell;
}  // namespace ui

namespace ui::test {

/// Scrolls, taps rows and spins pickers as a person would, for screen tests (the
/// scroll part of the UI driver). A drag lands its finger on the scroll view first:
/// the root hit-tests the point, so hit-test overrides run and a covered scroll view
/// cannot be dragged; then the scroll view's drag API moves the content to exact
/// offsets. After each action the main run loop runs what is due now.
class ScrollDriver {
 public:
  explicit ScrollDriver(std::shared_ptr<View> root);

  // A drag in three steps. beginDrag puts the finger at `point` (the scroll view's
  // bounds coordinates; the centre of its visible area by default). Each fails (and
  // says why) when there is no drag, the scroll view is not in the tree, something
  // else takes the finger, or scrolling is off.
  ::testing::AssertionResult beginDrag(const std::shared_ptr<ScrollView>& scrollView,
                                       std::optional<Point> point = std::nullopt);
  // Moves the content to `offset` (the scroll view's drag rules apply: no bounce
  // without bounces, no move along an axis that cannot scroll).
  ::testing::AssertionResult moveTo(Point offset);
  // Lifts the finger; `decelerate` with `velocity` (points per second) lets the
  // content coast.
  ::testing::AssertionResult endDrag(bool decelerate = false, Point velocity = {});
  // All three: the content moves to `offset` in `steps` equal steps.
  ::testing::AssertionResult drag(const std::shared_ptr<ScrollView>& scrollView, Point offset, int steps = 1,
                                  bool decelerate = false, Point velocity = {});
  // Drags the content by `delta` from where it is.
  ::testing::AssertionResult dragBy(const std::shared_ptr<ScrollView>& scrollView, Point delta, int steps = 1);

  // The visible cell showing `text` (any label, button or field in it), scrolling the
  // table a screen at a time from the top when it is not in view; null when no row
  // shows it.
  std::shared_ptr<TableViewCell> findCellByText(const std::shared_ptr<TableView>& table, std::string_view text);
  // Drags the table until the row is wholly visible (if it is not), then taps the
  // middle of its cell with a finger.
  ::testing::AssertionResult tapRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
  // A leftward swipe over the row, then a tap on the delete button it shows.
  ::testing::AssertionResult swipeToDelete(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
  // Spins a picker's wheel to the row, as a person would (the delegate hears it).
  ::testing::AssertionResult pickRow(const std::shared_ptr<PickerView>& picker, int row, int component = 0);
  // A two-finger pinch to a zoom scale.
  ::testing::AssertionResult pinch(const std::shared_ptr<ScrollView>& scrollView, double scale);

 private:
  ::testing::AssertionResult tapAt(const std::shared_ptr<View>& view, Point point);
  ::testing::AssertionResult makeRowVisible(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
  void settle();

  std::shared_ptr<View> root_;
  TouchDispatcher dispatcher_;
  std::shared_ptr<ScrollView> dragging_;
};

}  // namespace ui::test
