/*
 * Answers the results table's questions from one list and a set of optional blocks. create makes
 * the controller both data source and delegate of its own results table, so row counts come from
 * resultsSource_ and the other row calls go to the matching block. Where no block is set, each
 * method falls back to a fixed answer or does nothing.
 */
#include "Widgets/VXSearchDisplayController.hpp"

#include "Platform/base/Bundle.hpp"
#include "Widgets/BaseTableViewCell.hpp"

std::shared_ptr<VXSearchDisplayController> VXSearchDisplayController::create(
    const std::shared_ptr<ui::SearchBar>& searchBar, const std::shared_ptr<ui::ViewController>& contents) {
  auto controller = std::shared_ptr<VXSearchDisplayController>(new VXSearchDisplayController());
  setUp(controller, searchBar, contents);
  // Both casts share ownership with the pointer made above, so this step needs a finished, owned
  // object and cannot move into the constructor.
  controller->setSearchResultsDataSource(std::static_pointer_cast<ui::TableViewDataSource>(controller));
  controller->setSearchResultsDelegate(std::static_pointer_cast<ui::TableViewDelegate>(controller));
  controller->searchResultsTitle_ = base::Bundle::localizedString("searchResults");
  return controller;
}

int VXSearchDisplayController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  // The section is ignored, as the list is not divided; the size is read afresh on each call.
  return static_cast<int>(resultsSource_.size());
}

std::shared_ptr<ui::TableViewCell> VXSearchDisplayController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
  // A cell block takes over completely: nothing is dequeued for it, so reusing cells is its own
  // task.
  if (cellForRowAtIndexPathCompletion_) { return cellForRowAtIndexPathCompletion_(tableView, indexPath); }
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  // Made with the identifier used to dequeue above; with a different one these cells would not be
  // found again for reuse. No record is written into the cell.
  if (!cell) { cell = BaseTableViewCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier); }
  return cell;
}

bool VXSearchDisplayController::canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  return canEditRowAtIndexPath_ ? canEditRowAtIndexPath_(tableView, indexPath) : false;
}

double VXSearchDisplayController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  return heightForRowAtIndexPathCompletion_ ? heightForRowAtIndexPathCompletion_(tableView, indexPath)
                                            : kDefaultRowHeight;
}

ui::TableViewCellEditingStyle VXSearchDisplayController::editingStyleForRowAtIndexPath(
    ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return editingStyle_;
}

void VXSearchDisplayController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (didSelectRowAtIndexPathCompletion_) { didSelectRowAtIndexPathCompletion_(tableView, indexPath); }
}

void VXSearchDisplayController::didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (didDeselectRowAtIndexPathCompletion_) { didDeselectRowAtIndexPathCompletion_(tableView, indexPath); }
}
