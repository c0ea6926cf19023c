/*
 * Declares a search controller that keeps the result records and the blocks describing their rows.
 * A caller creates it with a search bar and a contents screen, sets the blocks it wants and fills
 * resultsSource(); the table then calls the overridden methods, which forward to those blocks. The
 * blocks receive the table and an index path, not a record, so a block that needs the record looks
 * it up in resultsSource() itself.
 */
#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/SearchDisplayController.hpp"
#include "Platform/ui/TableView.hpp"

#include <functional>
#include <memory>
#include <string>

/// Search results driven by handler blocks: one section listing resultsSource, its own
/// data source and delegate. Without handlers a row is an empty contact row
/// (BaseTableViewCell) 50 points high that cannot be edited.
class VXSearchDisplayController : public ui::SearchDisplayController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  static constexpr double kDefaultRowHeight = 50;
  // Used only by the built-in cell path; a cell block may choose its own identifiers.
  static constexpr const char* kCellIdentifier = "ContactListCell";

  using CellBlock =
      std::function<std::shared_ptr<ui::TableViewCell>(ui::TableView& tableView, const ui::IndexPath& indexPath)>;
  using CanEditBlock = std::function<bool(ui::TableView& tableView, const ui::IndexPath& indexPath)>;
  using HeightBlock = std::function<double(ui::TableView& tableView, const ui::IndexPath& indexPath)>;
  using RowBlock = std::function<void(ui::TableView& tableView, const ui::IndexPath& indexPath)>;

  // initWithSearchBar:contentsController:
  static std::shared_ptr<VXSearchDisplayController> create(const std::shared_ptr<ui::SearchBar>& searchBar,
                                                           const std::shared_ptr<ui::ViewController>& contents);

  // The rows shown, a list shared by reference; empty at first.
  const base::Value& resultsSource() const { return resultsSource_; }
  // Changing the list through this reference tells the table nothing, so the caller has to reload
  // it.
  base::Value& resultsSource() { return resultsSource_; }
  ui::TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
  // One style for all rows; setting it does not reload the table.
  void setEditingStyle(ui::TableViewCellEditingStyle style) { editingStyle_ = style; }
  // The localized "searchResults" text.
  const std::string& searchResultsTitle() const { return searchResultsTitle_; }

  // The controller owns this block and the ones below, so a block that captures the controller by
  // shared_ptr keeps it alive for good; capture it weakly. Setting an empty block brings back the
  // default behaviour.
  void setCellForRowAtIndexPathCompletion(CellBlock block) { cellForRowAtIndexPathCompletion_ = std::move(block); }
  // Without this block each row answers false, whatever editingStyle is.
  void setCanEditRowAtIndexPath(CanEditBlock block) { canEditRowAtIndexPath_ = std::move(block); }
  void setHeightForRowAtIndexPathCompletion(HeightBlock block) {
    heightForRowAtIndexPathCompletion_ = std::move(block);
  }
  void setDidSelectRowAtIndexPathCompletion(RowBlock block) { didSelectRowAtIndexPathCompletion_ = std::move(block); }
  void setDidDeselectRowAtIndexPathCompletion(RowBlock block) {
    didDeselectRowAtIndexPathCompletion_ = std::move(block);
  }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // True even without a height block, since heightForRowAtIndexPath then supplies
  // kDefaultRowHeight.
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didDeselectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 protected:
  // Kept from callers because the object must be owned by a shared_ptr before it can register as
  // its own data source and delegate, which create takes care of.
  VXSearchDisplayController() = default;

 private:
  // Starts as an empty list rather than null, so the row count is 0 before the first search.
  base::Value resultsSource_ = base::Value::array();
  ui::TableViewCellEditingStyle editingStyle_ = ui::TableViewCellEditingStyle::remove;
  std::string searchResultsTitle_;
  CellBlock cellForRowAtIndexPathCompletion_;
  CanEditBlock canEditRowAtIndexPath_;
  HeightBlock heightForRowAtIndexPathCompletion_;
  RowBlock didSelectRowAtIndexPathCompletion_;
  RowBlock didDeselectRowAtIndexPathCompletion_;
};
