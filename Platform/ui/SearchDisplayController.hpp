#pragma once

#include "Platform/ui/SearchBar.hpp"
#include "Platform/ui/TableView.hpp"

#include <memory>
#include <string>

namespace ui {

class SearchDisplayController;
class ViewController;

/// What a search display controller asks its delegate.
class SearchDisplayDelegate {
 public:
  virtual ~SearchDisplayDelegate() = default;
  // The text changed; answer whether the results table should reload.
  virtual bool shouldReloadTableForSearchString(SearchDisplayController& controller, const std::string& text) {
    (void)controller;
    (void)text;
    return true;
  }
  virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) { (void)controller; }
  virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& controller) { (void)controller; }
};

/// Shows search results over a screen's content: while its search bar is being edited
/// (active) a results table covers the contents controller's view below the bar, shown
/// once the text is not empty. The results table takes the data source and delegate
/// given here; the text changes are handed to the delegate, which answers whether the
/// table reloads. Ending the search (cancel or setActive(false)) empties the bar and
/// hides the table.
class SearchDisplayController : public SearchBarDelegate, public std::enable_shared_from_this<SearchDisplayController> {
 public:
  static std::shared_ptr<SearchDisplayController> create(const std::shared_ptr<SearchBar>& searchBar,
                                                         const std::shared_ptr<ViewController>& contents);

  const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<TableView>& searchResultsTableView() const { return resultsTable_; }
  std::shared_ptr<ViewController> searchContentsController() const { return contents_.lock(); }

  void setDelegate(std::weak_ptr<SearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }
  void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> source) {
    resultsTable_->setDataSource(std::move(source));
  }
  void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    resultsTable_->setDelegate(std::move(delegate));
  }

  bool isActive() const { return active_; }
  void setActive(bool active);
  // Whether the results table is on screen (active with some text).
  bool isShowingResults() const;

  // SearchBarDelegate (as the bar's controller).
  void searchBarTextDidBeginEditing(SearchBar& bar) override;
  void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;

 protected:
  SearchDisplayController() = default;
  // What create does after construction (subclasses' factories call it).
  static void setUp(const std::shared_ptr<SearchDisplayController>& controller,
                    const std::shared_ptr<SearchBar>& searchBar, const std::shared_ptr<ViewController>& contents);

 private:
  void placeResults();

  std::shared_ptr<SearchBar> searchBar_;
  std::weak_ptr<ViewController> contents_;
  std::weak_ptr<SearchDisplayDelegate> delegate_;
  std::shared_ptr<TableView> resultsTable_;
  bool active_ = false;
};

}  // namespace ui
