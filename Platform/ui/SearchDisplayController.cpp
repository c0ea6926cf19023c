/*
 * Shows a results table over the contents controller's view while a search is on. It hears the
 * search bar as its second listener: editing or typing activates it, and the table stays hidden
 * while the text is empty. The delegate is told before the table is placed and after it is
 * removed.
 */
#include "Platform/ui/SearchDisplayController.hpp"

#include "Platform/ui/ViewController.hpp"

#include <algorithm>

namespace ui {

std::shared_ptr<SearchDisplayController> SearchDisplayController::create(
    const std::shared_ptr<SearchBar>& searchBar, const std::shared_ptr<ViewController>& contents) {
  auto controller = std::shared_ptr<SearchDisplayController>(new SearchDisplayController());
  setUp(controller, searchBar, contents);
  return controller;
}

void SearchDisplayController::setUp(const std::shared_ptr<SearchDisplayController>& controller,
                                    const std::shared_ptr<SearchBar>& searchBar,
                                    const std::shared_ptr<ViewController>& contents) {
  controller->searchBar_ = searchBar;
  controller->contents_ = contents;
  controller->resultsTable_ = TableView::create();
  controller->resultsTable_->setHidden(true);
  // The bar keeps only a weak reference back, so the controller's strong hold on the bar makes no
  // cycle.
  if (searchBar) { searchBar->setController(controller); }
}

void SearchDisplayController::placeResults() {
  auto contents = contents_.lock();
  if (!contents) { return; }
  auto host = contents->view();
  // Below the bar where it sits now (it may scroll with a table header).
  double top = 0;
  if (searchBar_ && searchBar_->superview()) {
    top = searchBar_->convertRectToView(searchBar_->bounds(), host.get()).maxY();
  }
  // A bar scrolled out above the host has a negative lower edge, which counts as zero here.
  top = std::max(0.0, top);
  const Rect b = host->bounds();
  resultsTable_->setFrame(Rect(b.minX(), b.minY() + top, b.width(), std::max(0.0, b.height() - top)));
  if (resultsTable_->superview() != host) { host->addSubview(resultsTable_); }
  host->bringSubviewToFront(resultsTable_);
}

void SearchDisplayController::setActive(bool active) {
  if (active == active_) { return; }
  // Changed before any callback, so a nested call with the same value returns at the check above.
  active_ = active;
  auto delegate = delegate_.lock();
  if (active) {
    if (delegate) { delegate->searchDisplayControllerWillBeginSearch(*this); }
    placeResults();
    resultsTable_->setHidden(searchBar_ ? searchBar_->text().empty() : true);
    return;
  }
  if (searchBar_) {
    // Setting text from code reports no change; otherwise searchBarTextDidChange would switch the
    // search on again.
    searchBar_->setText("");
    searchBar_->textField()->resignFirstResponder();
  }
  resultsTable_->setHidden(true);
  resultsTable_->removeFromSuperview();
  if (delegate) { delegate->searchDisplayControllerDidEndSearch(*this); }
}

bool SearchDisplayController::isShowingResults() const {
  return active_ && resultsTable_->superview() != nullptr && !resultsTable_->isHidden();
}

void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar& /*bar*/) {
  setActive(true);
}

void SearchDisplayController::searchBarTextDidChange(SearchBar& /*bar*/, const std::string& text) {
  // Typing after the search was closed opens it again.
  if (!active_) { setActive(true); }
  resultsTable_->setHidden(text.empty());
  auto delegate = delegate_.lock();
  // Without a delegate each change reloads the table; a delegate that answers false leaves the
  // reload to be done later.
  if (!delegate || delegate->shouldReloadTableForSearchString(*this, text)) { resultsTable_->reloadData(); }
}

}  // namespace ui
