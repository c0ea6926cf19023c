#pragma once

#include "Platform/ui/IndexPath.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TableLayout.hpp"
#include "Platform/ui/TableUpdate.hpp"
#include "Platform/ui/TableViewCell.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

class SwipeGestureRecognizer;
class TableSectionIndexView;
class TableView;

enum class TableViewStyle { plain = 0, grouped = 1 };
enum class TableViewScrollPosition { none = 0, top = 1, middle = 2, bottom = 3 };
// Recorded nowhere: every change applies at once.
enum class TableViewRowAnimation {
  fade = 0,
  right = 1,
  left = 2,
  top = 3,
  bottom = 4,
  none = 5,
  middle = 6,
  automatic = 100,
};

/// What a table asks for its content (the original's UITableViewDataSource). The
/// number of rows and the cells must be given; the rest is optional.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;

  virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
  virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
  // A cell for the row, usually from dequeueReusableCellWithIdentifier. Null is a
  // programming error (reported as the table's failure; an empty cell stands in).
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
  // Empty: no title.
  virtual std::string titleForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return {}; }
  virtual std::string titleForFooterInSection(TableView& /*tableView*/, int /*section*/) { return {}; }

  virtual bool canEditRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) { return true; }
  // Whether commitEditingStyle is answered; swipe to delete is offered only then.
  virtual bool answersCommitEditingStyle() const { return false; }
  virtual void commitEditingStyle(TableView& /*tableView*/, TableViewCellEditingStyle /*style*/,
                                  const IndexPath& /*indexPath*/) {}

  // The titles of the index down the right edge; empty: no index.
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& /*tableView*/) { return {}; }
  // The section an index title leads to; the default is the title's position.
  virtual int sectionForSectionIndexTitle(TableView& /*tableView*/, const std::string& /*title*/, int index) {
    return index;
  }
};

/// What a table tells its delegate and asks of it (the original's UITableViewDelegate,
/// which is also the scroll view's delegate); every method is optional. Where the
/// table must know whether a method is answered, the delegate says so with the
/// matching answers...() query.
class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Row height; unanswered: the table's rowHeight.
  virtual bool answersHeightForRowAtIndexPath() const { return false; }
  virtual double heightForRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) { return 44; }
  // Section header and footer heights; unanswered: the table's sectionHeaderHeight
  // (sectionFooterHeight) when the section has a title or the delegate answers
  // viewFor..., else 0 — in the grouped style always the table's height.
  virtual bool answersHeightForHeaderInSection() const { return false; }
  virtual double heightForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return 0; }
  virtual bool answersHeightForFooterInSection() const { return false; }
  virtual double heightForFooterInSection(TableView& /*tableView*/, int /*section*/) { return 0; }
  // Section header and footer views, asked when the section's header (footer) comes
  // into view; null shows the title, if any.
  virtual bool answersViewForHeaderInSection() const { return false; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return nullptr; }
  virtual bool answersViewForFooterInSection() const { return false; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView& /*tableView*/, int /*section*/) { return nullptr; }

  // A cell is about to show / has left the visible area (or the table).
  virtual void willDisplayCell(TableView& /*tableView*/, TableViewCell& /*cell*/, const IndexPath& /*indexPath*/) {}
  virtual void didEndDisplayingCell(TableView& /*tableView*/, TableViewCell& /*cell*/, const IndexPath& /*indexPath*/) {
  }

  // Selection by the user. will-select may answer another row, or nullopt to refuse.
  virtual bool shouldHighlightRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) { return true; }
  virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& indexPath) {
    return indexPath;
  }
  virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
  virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& indexPath) {
    return indexPath;
  }
  virtual void didDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}

  // Editing.
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                                  const IndexPath& /*indexPath*/) {
    return TableViewCellEditingStyle::remove;
  }
  virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& /*tableView*/,
                                                                        const IndexPath& /*indexPath*/) {
    return "删除";
  }
  virtual bool shouldIndentWhileEditingRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
    return true;
  }
  // Swipe to delete begins (the delete button shows) and ends.
  virtual void willBeginEditingRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
  virtual void didEndEditingRowAtIndexPath(TableView& /*tableView*/, const std::optional<IndexPath>& /*indexPath*/) {}
};

/// A vertical list of rows in sections (the original's UITableView), plain (section
/// headers stay at the top while their section scrolls under them) or grouped.
///
/// Content: the table header view, then per section its header, rows and footer, then
/// the table footer view. Rows are cells the data source gives, normally taken from
/// the reuse pool with dequeueReusableCellWithIdentifier; only the rows that meet the
/// visible area have cells, and a cell leaving it goes back to the pool as it is.
/// reloadData forgets every row, asks the counts and heights again and realises the
/// visible rows at once; the first layout loads the data when no one did. Queries
/// (visibleCells, cellForRowAtIndexPath, rect...) load it too.
///
/// Row changes (insert, delete, reload of rows and sections) apply at once, alone or
/// gathered between beginUpdates and endUpdates (nestable). Each update is checked as
/// the original checks it: the counts the data source gives after it must equal the
/// counts before plus insertions minus deletions. A failing update is a programming
/// error: it is reported with the original's text to the failure handler (the default
/// prints it and aborts) and the table then reloads. A row's height is asked once and
/// kept: an update asks only for the rows it inserts or reloads (rows in inserted or
/// reloaded sections included), so a page added to a long list costs that page; an
/// empty update (beginUpdates then endUpdates) asks for every row again.
///
/// Selection by the user (a finger lifted on a row, see TableViewCell) asks will-select,
/// selects and tells did-select; in single selection it first deselects the other rows
/// with will-/did-deselect. Code's select/deselect tell the delegate nothing.
/// Editing: in editing mode rows show their editing control; with multiple selection
/// during editing, taps toggle rows. Swipe to delete (a leftward swipe over a row, or
/// swipeToDeleteRowAtIndexPath) shows a delete button on rows the data source can edit
/// and commit; tapping it commits the delete style.
class TableView : public ScrollView {
 public:
  static constexpr double kDefaultRowHeight = 44;
  static constexpr double kSectionIndexWidth = 15;
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
  using FailureHandler = std::function<void(const std::string& message)>;

  static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle style = TableViewStyle::plain);
  ~TableView() override;

  static constexpr base::ClassInfo kClass{"TableView", &ScrollView::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  TableViewStyle style() const { return style_; }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // Marks the data for a reload at the next layout or query.
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  // Metrics used when the delegate does not answer.
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);

  // Reuse. A registered factory (or class) makes a cell when the pool is empty.
  void registerCellFactory(std::string reuseIdentifier, CellFactory factory);
  template <class Cell>
  void registerClass(std::string reuseIdentifier) {
    registerCellFactory(std::move(reuseIdentifier), [](const std::string& identifier) {
      return std::static_pointer_cast<TableViewCell>(Cell::create(TableViewCellStyle::defaultStyle, identifier));
    });
  }
  // A cell from the pool (its prepareForReuse called), else a new one from the
  // registered factory, else null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(std::string_view reuseIdentifier);
  // The same, but never null: an unregistered identifier is a failure (reported, and a
  // default-style cell stands in).
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(std::string_view reuseIdentifier,
                                                                   const IndexPath& indexPath);
  // Cells waiting in the pool under the identifier.
  size_t reusableCellCount(std::string_view reuseIdentifier) const;

  // Data.
  void reloadData();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  void beginUpdates();
  void endUpdates();
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
  // Where update failures go (null restores the default, which aborts).
  static void setFailureHandlerForTesting(FailureHandler handler);

  // Geometry, in content coordinates (the table's bounds coordinates). Out-of-range
  // paths and sections give the zero rect.
  Rect rectForSection(int section);
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);

  // Realised rows.
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // The cell of a visible row; null for a row without one.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
  // In row order.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  // The header (footer) view showing for a section, or null.
  std::shared_ptr<View> headerViewForSection(int section);
  std::shared_ptr<View> footerViewForSection(int section);
  // Scrolls the row to the top (below a plain table's section header), middle or
  // bottom of the visible area, or (none) the least distance that shows it, within
  // the resting range. An out-of-range path does nothing.
  void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // Selection.
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
  bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool allows) { allowsMultipleSelectionDuringEditing_ = allows; }
  // The first selected row, if any.
  std::optional<IndexPath> indexPathForSelectedRow() const;
  // In the order they were selected.
  const std::vector<IndexPath>& indexPathsForSelectedRows() const { return selected_; }
  // Selects from code (the other rows are deselected unless multiple selection is on)
  // and scrolls the row to `position`; nullopt deselects every row.
  void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

  // Editing. Entering or leaving editing mode deselects every row and ends a swipe to
  // delete.
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditing(editing, /*animated=*/false); }
  void setEditing(bool editing, bool animated);
  // Shows the delete button on the row, as a leftward swipe over it does: only outside
  // editing mode, on a row the data source can edit and commit whose editing style is
  // remove. False when refused.
  bool swipeToDeleteRowAtIndexPath(const IndexPath& indexPath);
  // The row showing its delete button, if any.
  const std::optional<IndexPath>& indexPathForDeleteConfirmation() const { return deleteConfirmation_; }
  void hideDeleteConfirmation();

  // Appearance.
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  const Color& separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& color);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets insets);
  // Stretched over the visible area, behind everything; it does not scroll.
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  // Above the first section and below the last, as wide as the table, as high as
  // their frames were when set.
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);

  // The section index: the data source's titles down the right edge (fixed on screen).
  // Touching a title scrolls its section (sectionForSectionIndexTitle) to the top.
  const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
  const Color& sectionIndexColor() const { return sectionIndexColor_; }
  void setSectionIndexColor(const Color& color);
  const Color& sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
  void setSectionIndexBackgroundColor(const Color& color);
  // What touching the index's title at `index` does.
  void scrollToSectionIndexTitleAtIndex(int index);

  void layoutSubviews() override;
  // Plain tables without a footer view draw empty row separators below the last row.
  void renderContent(ImageContext& context) const override;

 protected:
  TableView(const Rect& frame, TableViewStyle style);
  void visibleBoundsDidChange() override;
  void dragWillBegin() override;
  void didMoveToSuperview() override;

 private:
  friend class TableViewCell;
  friend class TableSectionIndexView;
  class SwipeDelegate;

  void installSwipeRecognizer();
  void handleSwipe(const std::shared_ptr<SwipeGestureRecognizer>& swipe);
  bool canSwipeToDelete(const IndexPath& indexPath);
  void ensureLoaded();
  // Row heights already measured, per section and row of the layout being built; NaN
  // (or missing) where the delegate must be asked. The rebuild takes them over.
  using KnownHeights = std::vector<std::vector<double>>;
  void rebuildLayout(KnownHeights* known = nullptr);
  double headerHeightFor(int section, TableViewDataSource* source, TableViewDelegate* delegate);
  double footerHeightFor(int section, TableViewDataSource* source, TableViewDelegate* delegate);
  void applyUpdate(TableUpdate update);
  void fail(const std::string& message);
  void clampOffsetToContent();
  // Realises the rows, headers and footers that meet the visible area and retires the
  // others; places everything.
  void tile();
  void tileOnce();
  void realise(const IndexPath& path, TableViewDataSource& source);
  void retire(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell);
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  void configure(TableViewCell& cell, const IndexPath& path);
  void placeSectionViews(const Rect& visible);
  std::shared_ptr<View> makeTitleView(const std::string& title) const;
  void placeFixedViews();
  size_t cellInsertIndex() const;
  bool isSelected(const IndexPath& path) const;
  void setRowSelected(const IndexPath& path, bool selected, bool animated);
  void clearSelection();

  // From cells.
  void cellTouchBegan(TableViewCell& cell);
  void cellTouchEnded(TableViewCell& cell, Point pointInCell, bool inside);
  void commitDeleteConfirmation();

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = kDefaultRowHeight;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;

  std::unordered_map<std::string, CellFactory> factories_;
  std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;

  bool needsReload_ = true;
  bool rebuilding_ = false;
  bool tiling_ = false;
  bool tileAgain_ = false;
  TableLayout layout_;
  std::vector<std::string> headerTitles_;
  std::vector<std::string> footerTitles_;
  std::vector<std::string> indexTitles_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<int, std::shared_ptr<View>> headerViews_;  // asked once per load, kept while shown
  std::map<int, std::shared_ptr<View>> footerViews_;
  std::map<int, std::shared_ptr<View>> shownHeaders_;
  std::map<int, std::shared_ptr<View>> shownFooters_;

  int updateDepth_ = 0;
  TableUpdate pending_;

  std::vector<IndexPath> selected_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  bool allowsSelectionDuringEditing_ = false;
  bool allowsMultipleSelectionDuringEditing_ = false;
  bool editing_ = false;
  std::optional<IndexPath> deleteConfirmation_;
  std::shared_ptr<SwipeGestureRecognizer> swipe_;
  std::shared_ptr<SwipeDelegate> swipeDelegate_;

  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::singleLine;
  Color separatorColor_ = Color::fromRGB(200, 199, 204);
  EdgeInsets separatorInset_{0, 15, 0, 0};
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  Color sectionIndexColor_ = Color::fromRGB(0, 122, 255);
  Color sectionIndexBackgroundColor_ = Color::clear();
  std::shared_ptr<TableSectionIndexView> indexView_;
};

}  // namespace ui
