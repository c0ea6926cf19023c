/*
 * Shows a scrolling list of sections and rows while keeping cells only for the rows inside the
 * bounds. rebuildLayout turns data source and delegate answers into spans, and tile then matches
 * live cells against the visible band, pooling the ones that leave. Content changes through a full
 * reloadData, or through edits gathered in pending_ and applied together by the outermost
 * endUpdates. The flags needsReload_, rebuilding_ and tiling_ hold off work that callbacks ask for
 * in the middle of a pass. Selection and the delete button are stored as index paths, so they
 * outlast the cells that show them.
 */
#include "Platform/ui/TableView.hpp"

#include "Platform/ui/ImageContext.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/SwipeGestureRecognizer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

namespace ui {

namespace {

// Built on first use, so code running during static initialisation can reach it too. An empty
// handler means that fail goes on to abortWith.
TableView::FailureHandler& failureHandler() {
  static auto* handler = new TableView::FailureHandler;  // process-wide, never destroyed
  return *handler;
}

void abortWith(const std::string& message) {
  std::fprintf(stderr,
               "*** Terminating app due to uncaught exception 'NSInternalInconsistencyException', reason: '%s'\n",
               message.c_str());
  // std::abort need not flush open streams, so the reason is pushed out first.
  std::fflush(stderr);
  std::abort();
}

// Gives subviews.size() when the child is not there, which cellInsertIndex relies on to tell a
// missing view from a found one.
size_t indexOf(const View& parent, const View* child) {
  const auto& subviews = parent.subviews();
  for (size_t i = 0; i < subviews.size(); ++i) {
    if (subviews[i].get() == child) { return i; }
  }
  return subviews.size();
}

}  // namespace

/// The section index down a table's right edge: one label per title, stacked and
/// centred vertically; a finger on it picks the title under it.
class TableSectionIndexView : public View {
 public:
  // An upper limit rather than a fixed height: entryHeight squeezes the entries when the strip is
  // too short for all of them.
  static constexpr double kEntryHeight = 16;

  // The table is held weakly because it owns this view through indexView_; a strong pointer back
  // would keep both alive for good.
  static std::shared_ptr<TableSectionIndexView> create(const std::shared_ptr<TableView>& table) {
    auto view = std::shared_ptr<TableSectionIndexView>(new TableSectionIndexView);
    view->table_ = table;
    return view;
  }

  static constexpr base::ClassInfo kClass{"TableSectionIndexView", &View::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void setTitles(const std::vector<std::string>& titles, const Color& color) {
    // placeFixedViews calls this on each tiling pass, scrolling included, so labels are rebuilt
    // only when their number changes; otherwise the same labels take the new text and colour.
    if (titles.size() != labels_.size()) {
      for (auto& label : labels_) { label->removeFromSuperview(); }
      labels_.clear();
      for (size_t i = 0; i < titles.size(); ++i) {
        auto label = Label::create();
        label->setFont(Font::boldSystem(11));
        label->setTextAlignment(TextAlignment::center);
        label->setAdjustsFontSizeToFitWidth(true);  // "热门" in a 15-point strip
        label->setMinimumScaleFactor(0.5);
        label->setBackgroundColor(Color::clear());
        addSubview(label);
        labels_.push_back(label);
      }
    }
    for (size_t i = 0; i < titles.size(); ++i) {
      labels_[i]->setText(titles[i]);
      labels_[i]->setTextColor(color);
    }
    setNeedsLayout();
  }

  // With 10 titles in a strip 400 high, entries are 16 high and start at (400 - 160) / 2 = 120.
  // With 40 titles they shrink to 10 and start at 0.
  void layoutSubviews() override {
    Rect b = bounds();
    double entry = entryHeight();
    double top = (b.height() - entry * static_cast<double>(labels_.size())) / 2;
    for (size_t i = 0; i < labels_.size(); ++i) {
      labels_[i]->setFrame(Rect(0, top + entry * static_cast<double>(i), b.width(), entry));
    }
  }

  void touchesBegan(const std::vector<Touch>& touches, const Event& /*event*/) override { pick(touches); }
  void touchesMoved(const std::vector<Touch>& touches, const Event& /*event*/) override { pick(touches); }
  // Nothing is left to do when the finger lifts, since each pick has already moved the table.
  void touchesEnded(const std::vector<Touch>& /*touches*/, const Event& /*event*/) override {}
  void touchesCancelled(const std::vector<Touch>& /*touches*/, const Event& /*event*/) override {}

 private:
  TableSectionIndexView() : View(Rect()) {}

  double entryHeight() const {
    // Keeps the division below away from a zero count.
    if (labels_.empty()) { return kEntryHeight; }
    return std::min(kEntryHeight, bounds().height() / static_cast<double>(labels_.size()));
  }

  // Repeats the arithmetic of layoutSubviews, and the two must agree or a finger picks the wrong
  // title. With 10 titles in 400 points the stack starts at 120, so y = 150 gives floor(30 / 16) =
  // 1. A finger above or below the stack counts as the first or last title.
  void pick(const std::vector<Touch>& touches) {
    auto table = table_.lock();
    if (!table || touches.empty() || labels_.empty()) { return; }
    Point p = touches.front().locationInView(this);
    double entry = entryHeight();
    double top = (bounds().height() - entry * static_cast<double>(labels_.size())) / 2;
    int index = static_cast<int>(std::floor((p.y - top) / entry));
    index = std::clamp(index, 0, static_cast<int>(labels_.size()) - 1);
    table->scrollToSectionIndexTitleAtIndex(index);
  }

  std::weak_ptr<TableView> table_;
  std::vector<std::shared_ptr<Label>> labels_;
};

// Lets the swipe recogniser begin only over a row that offers swipe to delete, so
// other sideways swipes (a pager around the table) are not taken from their owners.
class TableView::SwipeDelegate : public GestureRecognizerDelegate {
 public:
  explicit SwipeDelegate(TableView& owner) : owner_(owner) {}

  // The location is taken in the table's own coordinates, which is what the row lookup expects. A
  // point over no row, such as a header, gives no path and so refuses the swipe.
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    auto path = owner_.indexPathForRowAtPoint(recognizer.locationInView(&owner_));
    return path && owner_.canSwipeToDelete(*path);
  }

 private:
  TableView& owner_;  // owns this delegate (the recogniser holds it weakly)
};

// ---- creation and wiring

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style) {
  // Wiring waits until the shared_ptr exists, because installSwipeRecognizer needs self() to
  // register the table as a target, and the constructor has no owner to hand out yet.
  auto table = std::shared_ptr<TableView>(new TableView(frame, style));
  table->panGestureRecognizer();
  table->installSwipeRecognizer();
  return table;
}

// The style picks the starting header and footer heights, 22 for plain and 10 for grouped. They
// count only where the delegate does not answer heights itself.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::plain ? 22 : 10),
      sectionFooterHeight_(style == TableViewStyle::plain ? 22 : 10) {
  setBackgroundColor(style == TableViewStyle::plain ? Color::white() : Color::groupTableViewBackground());
  setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

// Passing an empty handler brings back the aborting behaviour.
void TableView::setFailureHandlerForTesting(FailureHandler handler) {
  failureHandler() = std::move(handler);
}

// Returns when a handler is installed, so callers must carry on with a usable fallback after it.
// The handler is copied first, so it may replace itself while it runs.
void TableView::fail(const std::string& message) {
  auto handler = failureHandler();
  if (handler) {
    handler(message);
  } else {
    abortWith(message);
  }
}

// Only marks the data as stale. The load happens at the next layout or at the first query that
// goes through ensureLoaded, so setting data source and delegate one after the other costs one
// load.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  // Copied here and moved into the base on the next line, so this order matters: the table keeps
  // its own pointer for row questions and the scroll view gets one for scrolling.
  delegate_ = delegate;
  ScrollView::setDelegate(std::move(delegate));
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::installSwipeRecognizer() {
  // Both create and didMoveToSuperview call this; the check keeps a second recogniser from being
  // added.
  if (swipe_) { return; }
  auto me = std::static_pointer_cast<TableView>(self());
  swipe_ = SwipeGestureRecognizer::create();
  swipe_->setDirection(SwipeGestureRecognizer::kDirectionLeft);
  swipeDelegate_ = std::make_shared<SwipeDelegate>(*this);
  swipe_->setDelegate(swipeDelegate_);
  swipe_->addTarget(me, "handleSwipe:", &TableView::handleSwipe);
  addGestureRecognizer(swipe_);
}

// Covers a table that was not made through create: it gets its swipe recogniser when it gains a
// superview.
void TableView::didMoveToSuperview() {
  ScrollView::didMoveToSuperview();
  if (superview()) { installSwipeRecognizer(); }
}

// The row is looked up afresh at recognition, and swipeToDeleteRowAtIndexPath checks it again,
// since rows may have changed after the gesture was allowed to begin.
void TableView::handleSwipe(const std::shared_ptr<SwipeGestureRecognizer>& swipe) {
  if (!swipe || swipe->state() != kGestureRecognized) { return; }
  if (auto path = indexPathForRowAtPoint(swipe->locationInView(this))) { swipeToDeleteRowAtIndexPath(*path); }
}

void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  // A pending load will read the new height anyway, so the work is done here only when a layout
  // already exists. If the delegate answers row heights, this value no longer sizes rows but still
  // spaces the empty lines drawn by renderContent.
  if (!needsReload_) {
    rebuildLayout();
    tile();
  }
}

void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = height;
  if (!needsReload_) {
    rebuildLayout();
    tile();
  }
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = height;
  if (!needsReload_) {
    rebuildLayout();
    tile();
  }
}

// ---- reuse

void TableView::registerCellFactory(std::string reuseIdentifier, CellFactory factory) {
  factories_[std::move(reuseIdentifier)] = std::move(factory);
}

// Tries the pool first, then the registered factory, and gives null when neither has a cell. The
// cell retired last is handed out first. Only pooled cells get prepareForReuse; one fresh from the
// factory does not.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(std::string_view reuseIdentifier) {
  std::string key(reuseIdentifier);
  auto pooled = pool_.find(key);
  // A pool entry stays in the map after its last cell is taken, so finding the key does not mean
  // that there is a cell.
  if (pooled != pool_.end() && !pooled->second.empty()) {
    auto cell = std::move(pooled->second.back());
    pooled->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto factory = factories_.find(key);
  if (factory != factories_.end() && factory->second) { return factory->second(key); }
  return nullptr;
}

// Unlike the one-argument form this does not return null for want of a factory: it reports the
// failure and, if the handler returns, hands out a plain cell carrying the same identifier.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(std::string_view reuseIdentifier,
                                                                            const IndexPath& indexPath) {
  (void)indexPath;
  if (auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier)) { return cell; }
  fail(
      fmt::format("unable to dequeue a cell with identifier {} - must register a nib or a class for the identifier "
                  "or connect a prototype cell in a storyboard",
                  reuseIdentifier));
  return TableViewCell::create(TableViewCellStyle::defaultStyle, std::string(reuseIdentifier));
}

size_t TableView::reusableCellCount(std::string_view reuseIdentifier) const {
  auto pooled = pool_.find(std::string(reuseIdentifier));
  return pooled == pool_.end() ? 0 : pooled->second.size();
}

// A cell without a reuse identifier is not pooled, so after leaving the screen it lives on only if
// someone else holds it.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  if (cell->reuseIdentifier().empty()) { return; }
  pool_[cell->reuseIdentifier()].push_back(cell);
}

// ---- data

void TableView::ensureLoaded() {
  if (needsReload_ && !rebuilding_ && !tiling_) { reloadData(); }
}

// Counts come from the layout of the last load or update, not from a fresh question to the data
// source. That is what lets applyUpdate compare the old counts with the new ones.
int TableView::numberOfSections() {
  ensureLoaded();
  return layout_.numberOfSections();
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  return layout_.numberOfRows(section);
}

// Starts over: live cells go to the pool, section views, selection and gathered edits are dropped,
// then everything is measured and tiled again.
void TableView::reloadData() {
  base::assertMainThread();
  if (rebuilding_ || tiling_) {  // asked from a data source call: do it at the next layout
    needsReload_ = true;
    setNeedsLayout();
    return;
  }
  // Callbacks below may release the last outside owner of the table; this holds it until the
  // method ends.
  auto keep = self();
  // Must be cleared before the queries below, as cellForRowAtIndexPath passes through ensureLoaded
  // and would start this reload again.
  needsReload_ = false;
  // The gathered edits described rows that are now being replaced. updateDepth_ is left alone so
  // that an open beginUpdates still pairs with its endUpdates.
  pending_ = TableUpdate{};
  // The button is taken off while the cell can still be found by path, so the cell does not go
  // into the pool wearing it.
  if (deleteConfirmation_) {
    if (auto cell = cellForRowAtIndexPath(*deleteConfirmation_)) { cell->hideDeleteConfirmation(); }
    deleteConfirmation_.reset();
  }
  // The map is emptied before any cell is retired, because retire calls the delegate, which may
  // ask the table which cells are visible. The clear is needed since a moved-from map has no
  // promised content.
  auto shown = std::move(visible_);
  visible_.clear();
  for (auto& [path, cell] : shown) { retire(path, cell); }
  for (auto* views : {&shownHeaders_, &shownFooters_}) {
    for (auto& [section, view] : *views) { view->removeFromSuperview(); }
    views->clear();
  }
  headerViews_.clear();
  footerViews_.clear();
  // Cells already in the pool may still be marked selected; configure puts that right when they
  // are shown again.
  selected_.clear();
  // The order is fixed: the clamp needs the content size that rebuildLayout sets, and tile needs
  // the final offset to know which rows to show.
  rebuildLayout();
  clampOffsetToContent();
  tile();
}

// The delegate's height wins, then the fixed height for a grouped table. A plain table gives the
// fixed height only if the section has a title or the delegate supplies header views, and
// otherwise 0, so an untitled section takes no room. headerTitles_ must already hold this
// section's title.
double TableView::headerHeightFor(int section, TableViewDataSource* source, TableViewDelegate* delegate) {
  (void)source;
  if (delegate && delegate->answersHeightForHeaderInSection()) {
    return delegate->heightForHeaderInSection(*this, section);
  }
  if (style_ == TableViewStyle::grouped) { return sectionHeaderHeight_; }
  bool has =
      !headerTitles_[static_cast<size_t>(section)].empty() || (delegate && delegate->answersViewForHeaderInSection());
  return has ? sectionHeaderHeight_ : 0;
}

// Follows the same order of choice as headerHeightFor, with the footer titles and the footer
// height.
double TableView::footerHeightFor(int section, TableViewDataSource* source, TableViewDelegate* delegate) {
  (void)source;
  if (delegate && delegate->answersHeightForFooterInSection()) {
    return delegate->heightForFooterInSection(*this, section);
  }
  if (style_ == TableViewStyle::grouped) { return sectionFooterHeight_; }
  bool has =
      !footerTitles_[static_cast<size_t>(section)].empty() || (delegate && delegate->answersViewForFooterInSection());
  return has ? sectionFooterHeight_ : 0;
}

// Asks the data source and delegate for everything that decides positions, and fills layout_ from
// top to bottom. Heights passed in known are used up by the call, and NaN marks a row to be
// measured: with {44, NaN, 60} for a section of three rows the delegate is asked about row 1
// alone. Without known, all rows are measured.
void TableView::rebuildLayout(KnownHeights* known) {
  auto keep = self();
  // While this is set, reloadData is put off and tile returns early, so callbacks cannot make
  // cells from a half-built layout.
  rebuilding_ = true;
  auto source = dataSource();
  auto d = delegate();
  // No data source means an empty table, and a negative count is treated as 0.
  int sections = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
  headerTitles_.assign(static_cast<size_t>(sections), std::string());
  footerTitles_.assign(static_cast<size_t>(sections), std::string());
  layout_.clear(tableHeaderView_ ? tableHeaderView_->frame().height() : 0);
  bool askHeights = d && d->answersHeightForRowAtIndexPath();
  constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
  for (int s = 0; s < sections; ++s) {
    int rows = std::max(0, source->numberOfRowsInSection(*this, s));
    headerTitles_[static_cast<size_t>(s)] = source->titleForHeaderInSection(*this, s);
    footerTitles_[static_cast<size_t>(s)] = source->titleForFooterInSection(*this, s);
    double header = headerHeightFor(s, source.get(), d.get());
    double footer = footerHeightFor(s, source.get(), d.get());
    std::vector<double> heights;
    if (!askHeights) {
      heights.assign(static_cast<size_t>(rows), rowHeight_);
    } else {
      if (known && static_cast<size_t>(s) < known->size()) { heights = std::move((*known)[static_cast<size_t>(s)]); }
      // Fits the carried heights to the real row count: missing rows at the end are filled with
      // NaN and so measured, and any surplus is cut off.
      heights.resize(static_cast<size_t>(rows), kUnknown);
      for (int row = 0; row < rows; ++row) {
        auto& height = heights[static_cast<size_t>(row)];
        if (std::isnan(height)) { height = d->heightForRowAtIndexPath(*this, IndexPath{s, row}); }
      }
    }
    layout_.appendSection(header, heights, footer);
  }
  layout_.finish(tableFooterView_ ? tableFooterView_->frame().height() : 0);
  indexTitles_ = source ? source->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
  // Cleared before the content size is set, so that a bounds change caused by the new size can
  // tile against the finished layout.
  rebuilding_ = false;
  setContentSize({bounds().width(), layout_.contentHeight()});
}

// Pulls the offset back when the content has become shorter: with a maximum y of 400, an offset of
// 600 becomes 400, while -20 stays as it is. During a drag or a deceleration the offset is left to
// the scroll in progress.
void TableView::clampOffsetToContent() {
  if (isDragging() || isDecelerating()) { return; }
  Point offset = contentOffset();
  Point max = maximumContentOffset();
  Point clamped{std::min(offset.x, max.x), std::min(offset.y, max.y)};
  if (clamped != offset) { setContentOffset(clamped); }
}

// Loads first, so the edits that follow are counted against rows the table already knows. Calls
// nest, and each needs its own endUpdates.
void TableView::beginUpdates() {
  ensureLoaded();
  ++updateDepth_;
}

// Only the outermost call applies the edits. A lone insert takes the depth 0, 1, 0 and is applied
// at once; inside an open batch it goes 1, 2, 1 and waits. A call without a matching beginUpdates
// is ignored.
void TableView::endUpdates() {
  if (updateDepth_ == 0) { return; }
  if (--updateDepth_ > 0) { return; }
  // Taken out and reset before being applied, so that edits made from callbacks land in a fresh
  // batch.
  auto update = std::move(pending_);
  pending_ = TableUpdate{};
  applyUpdate(std::move(update));
}

// The data source must already give the new counts when the outermost endUpdates runs, because
// applyUpdate checks these paths against them. The animation is not used; the rows appear at once.
// The five edit methods below work the same way.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  (void)animation;
  beginUpdates();
  pending_.insertedRows.insert(indexPaths.begin(), indexPaths.end());
  endUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  (void)animation;
  beginUpdates();
  pending_.deletedRows.insert(indexPaths.begin(), indexPaths.end());
  endUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  (void)animation;
  beginUpdates();
  pending_.reloadedRows.insert(indexPaths.begin(), indexPaths.end());
  endUpdates();
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  (void)animation;
  beginUpdates();
  pending_.insertedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  (void)animation;
  beginUpdates();
  pending_.deletedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  (void)animation;
  beginUpdates();
  pending_.reloadedSections.insert(sections.begin(), sections.end());
  endUpdates();
}

// Checks the edits against the old counts in layout_ and the new ones from the data source, then
// carries selection, delete button and live cells over to their new paths. Cells of surviving rows
// are kept and not asked for again.
void TableView::applyUpdate(TableUpdate update) {
  base::assertMainThread();
  auto keep = self();
  if (needsReload_) {  // never loaded: there is nothing to check against
    reloadData();
    return;
  }
  auto source = dataSource();
  int sections = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
  auto resolved = resolveTableUpdate(update, layout_.rowCounts(), sections,
                                     [&](int s) { return source ? source->numberOfRowsInSection(*this, s) : 0; });
  if (!resolved.ok()) {
    // With a handler installed fail returns, and a full reload then replaces the rejected edits.
    fail(resolved.error().text);
    reloadData();  // what the data source says now
    return;
  }
  const auto& mapping = resolved.value();

  // Selected rows follow their data, and those without a new path drop out. If rows 3 and 5 are
  // selected and row 3 is deleted, row 4 is left selected.
  std::vector<IndexPath> stillSelected;
  for (const auto& path : selected_) {
    if (auto moved = mapping.newIndexPath(path)) { stillSelected.push_back(*moved); }
  }
  selected_ = std::move(stillSelected);
  // Has to come before visible_ is rekeyed below, since the cell is looked up by its old path.
  if (deleteConfirmation_) {
    auto moved = mapping.newIndexPath(*deleteConfirmation_);
    if (!moved) {
      if (auto it = visible_.find(*deleteConfirmation_); it != visible_.end()) { it->second->hideDeleteConfirmation(); }
    }
    deleteConfirmation_ = moved;
  }

  auto shown = std::move(visible_);
  visible_.clear();
  std::vector<std::pair<IndexPath, std::shared_ptr<TableViewCell>>> gone;
  for (auto& [path, cell] : shown) {
    if (auto moved = mapping.newIndexPath(path)) {
      visible_[*moved] = cell;
    } else {
      gone.emplace_back(path, cell);
    }
  }
  // Retired only once visible_ holds the new paths, so a delegate that queries the table from
  // didEndDisplayingCell sees the updated state. The path it is given is the old one.
  for (auto& [path, cell] : gone) { retire(path, cell); }
  // Section numbers and titles may have shifted, so header and footer views are thrown away and
  // asked for again while tiling.
  for (auto* views : {&shownHeaders_, &shownFooters_}) {
    for (auto& [section, view] : *views) { view->removeFromSuperview(); }
    views->clear();
  }
  headerViews_.clear();
  footerViews_.clear();

  // Rows the update leaves in place keep their measured heights: only inserted and
  // reloaded rows are measured, so a page added to a long list costs the page alone.
  // An empty update (beginUpdates, endUpdates) measures every row again, as the
  // original does: screens use it to take in changed heights.
  KnownHeights known(static_cast<size_t>(sections));
  const auto oldCounts = layout_.rowCounts();
  for (int s = 0; !update.empty() && s < static_cast<int>(oldCounts.size()); ++s) {
    auto to = mapping.newSection(s);
    if (!to) { continue; }
    auto& heights = known[static_cast<size_t>(*to)];
    // Each run is a block of rows that moved together. Inserting one row at 1 into three rows
    // gives known = {h0, NaN, h1, h2}, so only the new row is measured. The heights are read from
    // layout_ here because rebuildLayout clears it.
    for (const auto& run : mapping.keptRows(s, oldCounts[static_cast<size_t>(s)])) {
      const auto end = static_cast<size_t>(run.newRow + run.count);
      if (heights.size() < end) { heights.resize(end, std::numeric_limits<double>::quiet_NaN()); }
      layout_.copyRowHeights(
          s, run.oldRow,
          std::span<double>(heights).subspan(static_cast<size_t>(run.newRow), static_cast<size_t>(run.count)));
    }
  }
  rebuildLayout(update.empty() ? nullptr : &known);
  // A copy is walked because configure calls the data source and delegate, which may change
  // visible_. Surviving cells need it since the answers for a row can differ under its new path.
  auto kept = visible_;
  for (auto& [path, cell] : kept) { configure(*cell, path); }
  clampOffsetToContent();
  tile();
}

// ---- tiling

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  // The load ends by tiling, so either branch leaves the cells in place.
  if (needsReload_) {
    ensureLoaded();
  } else {
    tile();
  }
}

// Scrolling and resizing both end up here. The content width follows the bounds, so rows stay as
// wide as the table. With a load pending or a rebuild under way the layout does not match the
// data, and the pass that follows does the tiling.
void TableView::visibleBoundsDidChange() {
  if (needsReload_ || rebuilding_) { return; }
  double width = bounds().width();
  if (contentSize().width != width) { setContentSize({width, layout_.contentHeight()}); }
  tile();
}

void TableView::tile() {
  // A nested call, from a callback that scrolls for instance, only leaves a note for the outer
  // loop. The limit of four rounds stops a callback that scrolls each time from looping for ever.
  if (tiling_) {
    tileAgain_ = true;
    return;
  }
  if (needsReload_ || rebuilding_) { return; }
  auto keep = self();
  tiling_ = true;
  for (int round = 0; round < 4; ++round) {  // a data source call may scroll; follow it a few times
    tileAgain_ = false;
    tileOnce();
    if (!tileAgain_) { break; }
  }
  tiling_ = false;
}

// Rows that left are retired before new ones are asked for, so their cells are already in the pool
// when the data source dequeues. Without a data source or a visible area nothing is wanted, and
// all cells go.
void TableView::tileOnce() {
  auto source = dataSource();
  Rect visible = bounds();
  double width = visible.width();
  std::vector<IndexPath> wanted;
  if (source && width > 0 && visible.height() > 0) { wanted = layout_.rowsIn(visible.minY(), visible.maxY()); }
  for (auto it = visible_.begin(); it != visible_.end();) {
    // Depends on rowsIn giving the paths in ascending order.
    if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
      ++it;
      continue;
    }
    // Path and cell are copied because the erase destroys the entry they live in.
    auto path = it->first;
    auto cell = it->second;
    it = visible_.erase(it);
    retire(path, cell);
  }
  for (const auto& path : wanted) {
    if (!visible_.count(path) && source) { realise(path, *source); }
  }
  // Frames are in content coordinates, so plain scrolling changes none of them and costs no cell
  // layout; this catches rows moved by an update and changes of width.
  for (auto& [path, cell] : visible_) {
    auto span = layout_.rowSpan(path);
    Rect frame(0, span.top, width, span.height);
    if (cell->frame() != frame) {
      cell->setFrame(frame);
      cell->layoutIfNeeded();
    }
  }
  // Runs after the cells are settled, because the insert position for section views counts them.
  // The fixed views come last so that the section index can be put on top.
  placeSectionViews(visible);
  placeFixedViews();
}

// New cells go directly above the background view, at index 1 when it sits at 0, and so beneath
// headers and the section index. Without a background, or with one that is no longer a subview,
// they go to the very back.
size_t TableView::cellInsertIndex() const {
  if (!backgroundView_) { return 0; }
  size_t index = indexOf(*this, backgroundView_.get());
  return index < subviews().size() ? index + 1 : 0;
}

// Gets the cell for a row that has just come into view, places it and brings it up to date.
void TableView::realise(const IndexPath& path, TableViewDataSource& source) {
  auto cell = source.cellForRowAtIndexPath(*this, path);
  if (!cell) {
    fail(
        fmt::format("UITableView dataSource must return a cell from tableView:cellForRowAtIndexPath: (section {}, "
                    "row {})",
                    path.section, path.row));
    cell = TableViewCell::create();
  }
  // Drops the cell's earlier entry so that one cell stands under one path only; indexPathForCell
  // would otherwise find the wrong row.
  for (auto it = visible_.begin(); it != visible_.end(); ++it) {
    if (it->second == cell) {  // a screen that keeps its own cells gave one that shows elsewhere
      visible_.erase(it);
      break;
    }
  }
  // Recorded before configure and willDisplayCell run, so callbacks can already find the cell by
  // its path.
  visible_[path] = cell;
  auto span = layout_.rowSpan(path);
  cell->setFrame(Rect(0, span.top, bounds().width(), span.height));
  if (cell->superview().get() != this) { insertSubview(cell, cellInsertIndex()); }
  configure(*cell, path);
  cell->layoutIfNeeded();
  // Told last, after state and layout are set, so changes the delegate makes to the cell are not
  // overwritten by this pass.
  if (auto d = delegate()) { d->willDisplayCell(*this, *cell, path); }
}

void TableView::retire(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell) {
  if (cell->superview().get() == this) { cell->removeFromSuperview(); }
  // Otherwise a cell that scrolled off under a finger could come back from the pool still lit.
  if (cell->isHighlighted()) { cell->setHighlighted(false, false); }
  if (auto d = delegate()) { d->didEndDisplayingCell(*this, *cell, path); }
  // Pooled last, so a dequeue made from didEndDisplayingCell cannot hand out the cell that is
  // being retired.
  enqueue(cell);
}

// Writes the table's state for this path into the cell: selection, editing style and delete
// button. Since the state belongs to the path, a reused cell sheds whatever its former row had.
// Setters for selection and editing are called only on a change.
void TableView::configure(TableViewCell& cell, const IndexPath& path) {
  bool selected = isSelected(path);
  if (cell.isSelected() != selected) { cell.setSelected(selected, false); }
  auto source = dataSource();
  auto d = delegate();
  TableViewCellEditingStyle style = TableViewCellEditingStyle::none;
  bool indents = true;
  // A row the data source will not let be edited keeps the style none, though its cell still
  // enters editing mode with the rest. Multiple selection takes precedence over the delegate's
  // style, and with no delegate the style is remove.
  if (editing_ && source && source->canEditRowAtIndexPath(*this, path)) {
    if (allowsMultipleSelectionDuringEditing_) {
      style = TableViewCellEditingStyle::multipleSelection;
    } else {
      style = d ? d->editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::remove;
    }
    if (d) { indents = d->shouldIndentWhileEditingRowAtIndexPath(*this, path); }
  }
  cell.setEditingStyleFromTable(style, indents);
  if (cell.isEditing() != editing_) { cell.setEditing(editing_, false); }
  if (deleteConfirmation_ && *deleteConfirmation_ == path) {
    cell.showDeleteConfirmation(d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "删除");
  } else if (cell.showingDeleteConfirmation()) {
    cell.hideDeleteConfirmation();
  }
  cell.setNeedsDisplay();
}

// Serves titled headers and footers alike. The size is only a start: placeSectionViews sets the
// real frame and the label stretches along, keeping 15 points at both sides, so a width of 414
// gives a label of 384.
std::shared_ptr<View> TableView::makeTitleView(const std::string& title) const {
  auto view = View::create(Rect(0, 0, 320, sectionHeaderHeight_));
  view->setBackgroundColor(style_ == TableViewStyle::plain ? Color::fromRGB(247, 247, 247) : Color::clear());
  auto label = Label::create(Rect(15, 0, 290, sectionHeaderHeight_));
  label->setAutoresizingMask(Autoresizing::kFlexibleWidth | Autoresizing::kFlexibleHeight);
  label->setFont(Font::boldSystem(14));
  label->setTextColor(Color::fromRGB(109, 109, 114));
  label->setBackgroundColor(Color::clear());
  label->setText(title);
  view->addSubview(label);
  return view;
}

// Places the headers and footers that meet the visible band, asking for each view when it is first
// needed, and takes away those that no longer show.
void TableView::placeSectionViews(const Rect& visible) {
  auto d = delegate();
  double width = visible.width();
  std::map<int, std::shared_ptr<View>> headers;
  std::map<int, std::shared_ptr<View>> footers;
  // Past the background and the live cells, so rows pass under a pinned header: a background at 0
  // and 8 cells give index 9.
  size_t above = cellInsertIndex() + visible_.size();
  auto show = [&](const std::shared_ptr<View>& view, const Rect& frame) {
    view->setFrame(frame);
    if (view->superview().get() != this) { insertSubview(view, above); }
  };
  for (int s : layout_.sectionsIn(visible.minY(), visible.maxY())) {
    auto header = layout_.headerSpan(s);
    if (header.height > 0) {
      double y = header.top;
      if (style_ == TableViewStyle::plain) {  // the header stays at the top while its section passes under it
        // Take a header 22 high at 500 in a section ending at 900, without inset. At an offset of
        // 450 it rests at 500, at 600 it is pinned at 600, and at 890 it stops at 878, pushed out
        // by the end of its section.
        double pinned = visible.minY() + contentInset().top;
        double last = layout_.sectionSpan(s).bottom() - header.height;
        y = std::max(y, std::min(pinned, last));
      }
      Rect frame(0, y, width, header.height);
      if (frame.intersects(visible)) {
        auto cached = headerViews_.find(s);
        if (cached == headerViews_.end()) {
          std::shared_ptr<View> view;
          if (d && d->answersViewForHeaderInSection()) { view = d->viewForHeaderInSection(*this, s); }
          const auto& title = headerTitles_[static_cast<size_t>(s)];
          if (!view && !title.empty()) { view = makeTitleView(title); }
          // A null view is cached too, so the delegate is asked once per section until the next
          // reload or update.
          cached = headerViews_.emplace(s, view).first;
        }
        // With neither a view nor a title the height stays reserved and the strip is left blank.
        if (cached->second) {
          show(cached->second, frame);
          headers[s] = cached->second;
        }
      }
    }
    auto footer = layout_.footerSpan(s);
    if (footer.height > 0) {
      // Footers are not pinned; they scroll with their section in both styles.
      Rect frame(0, footer.top, width, footer.height);
      if (frame.intersects(visible)) {
        auto cached = footerViews_.find(s);
        if (cached == footerViews_.end()) {
          std::shared_ptr<View> view;
          if (d && d->answersViewForFooterInSection()) { view = d->viewForFooterInSection(*this, s); }
          const auto& title = footerTitles_[static_cast<size_t>(s)];
          if (!view && !title.empty()) { view = makeTitleView(title); }
          cached = footerViews_.emplace(s, view).first;
        }
        if (cached->second) {
          show(cached->second, frame);
          footers[s] = cached->second;
        }
      }
    }
  }
  // Views that dropped out of sight leave the table but stay in headerViews_, ready for when the
  // section returns. The superview check spares a view that was meanwhile put somewhere else.
  for (auto& [section, view] : shownHeaders_) {
    if (!headers.count(section) && view->superview().get() == this) { view->removeFromSuperview(); }
  }
  for (auto& [section, view] : shownFooters_) {
    if (!footers.count(section) && view->superview().get() == this) { view->removeFromSuperview(); }
  }
  shownHeaders_ = std::move(headers);
  shownFooters_ = std::move(footers);
}

void TableView::placeFixedViews() {
  Rect b = bounds();
  if (backgroundView_) {
    // The bounds move with the offset, so this makes the background appear to stand still behind
    // the rows.
    backgroundView_->setFrame(b);
    // Cells are inserted relative to this view, so it has to be at the back before more of them
    // arrive.
    if (subviews().empty() || subviews().front() != backgroundView_) { sendSubviewToBack(backgroundView_); }
  }
  // One view may be both (a screen hiding the empty rows' separators sets the same
  // empty view twice); the header's place wins.
  if (tableFooterView_) {
    tableFooterView_->setFrame(
        Rect(0, layout_.tableFooterTop(), b.width(), layout_.contentHeight() - layout_.tableFooterTop()));
  }
  if (tableHeaderView_) { tableHeaderView_->setFrame(Rect(0, 0, b.width(), layout_.tableHeaderHeight())); }
  // Without titles the strip is removed altogether, so it does not take touches from the rows
  // beneath.
  if (indexTitles_.empty()) {
    if (indexView_) {
      indexView_->removeFromSuperview();
      indexView_.reset();
    }
    return;
  }
  if (!indexView_) { indexView_ = TableSectionIndexView::create(std::static_pointer_cast<TableView>(self())); }
  indexView_->setTitles(indexTitles_, sectionIndexColor_);
  indexView_->setBackgroundColor(sectionIndexBackgroundColor_);
  EdgeInsets inset = contentInset();
  // Set from the bounds on each pass, which keeps the strip at the right edge while rows scroll.
  // With bounds from y = 600 and 480 high, and insets of 64 and 49, it starts at 664 and is 367
  // high.
  indexView_->setFrame(Rect(b.maxX() - kSectionIndexWidth, b.minY() + inset.top, kSectionIndexWidth,
                            std::max(0.0, b.height() - inset.top - inset.bottom)));
  // Moved back to the top if other subviews were added over it, since it must get the touches.
  if (subviews().empty() || subviews().back() != indexView_) { addSubview(indexView_); }
  indexView_->layoutIfNeeded();
}

// ---- geometry and queries

Rect TableView::rectForSection(int section) {
  ensureLoaded();
  auto span = layout_.sectionSpan(section);
  // A section in range with no height still reports its position and width.
  return span.height > 0 || section < layout_.numberOfSections() ? Rect(0, span.top, bounds().width(), span.height)
                                                                 : Rect();
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
  ensureLoaded();
  if (!layout_.contains(indexPath)) { return Rect(); }
  auto span = layout_.rowSpan(indexPath);
  return Rect(0, span.top, bounds().width(), span.height);
}

// Gives the header's resting place in the layout. The view on screen may stand lower while it is
// pinned.
Rect TableView::rectForHeaderInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= layout_.numberOfSections()) { return Rect(); }
  auto span = layout_.headerSpan(section);
  return Rect(0, span.top, bounds().width(), span.height);
}

Rect TableView::rectForFooterInSection(int section) {
  ensureLoaded();
  if (section < 0 || section >= layout_.numberOfSections()) { return Rect(); }
  auto span = layout_.footerSpan(section);
  return Rect(0, span.top, bounds().width(), span.height);
}

// Only y is considered, so a point beside the table still finds the row at that height.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureLoaded();
  return layout_.rowAt(point.y);
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
  ensureLoaded();
  // Turns negative sizes round first: y = 100 with a height of -40 covers 60 to 100.
  Rect r = rect.standardized();
  return layout_.rowsIn(r.minY(), r.maxY());
}

// Searches live cells only, so a cell that is pooled or foreign to the table has no path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [path, shown] : visible_) {
    if (shown.get() == &cell) { return path; }
  }
  return std::nullopt;
}

// Null for a row that is scrolled out of view, even though the row exists.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
  ensureLoaded();
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  ensureLoaded();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  cells.reserve(visible_.size());
  for (auto& [path, cell] : visible_) { cells.push_back(cell); }
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  ensureLoaded();
  std::vector<IndexPath> paths;
  paths.reserve(visible_.size());
  for (auto& [path, cell] : visible_) { paths.push_back(path); }
  return paths;
}

// Looks at the views now in place, not at the cache, so a header that scrolled away gives null.
std::shared_ptr<View> TableView::headerViewForSection(int section) {
  ensureLoaded();
  auto it = shownHeaders_.find(section);
  return it == shownHeaders_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  ensureLoaded();
  auto it = shownFooters_.find(section);
  return it == shownFooters_.end() ? nullptr : it->second;
}

// Works out the offset that puts the row where asked, allowing for insets and, in a plain table,
// for the pinned header that would cover it. A row at 1000 under a 22-point header with a top
// inset of 64 gives 1000 - 22 - 64 = 914 for top.
void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
  ensureLoaded();
  if (!layout_.contains(indexPath)) { return; }
  Rect b = bounds();
  EdgeInsets inset = contentInset();
  auto row = layout_.rowSpan(indexPath);
  double pinned = style_ == TableViewStyle::plain ? layout_.headerSpan(indexPath.section).height : 0;
  double shownHeight = b.height() - inset.top - inset.bottom;
  double y = b.minY();
  switch (position) {
    case TableViewScrollPosition::top:
      y = row.top - pinned - inset.top;
      break;
    case TableViewScrollPosition::middle:
      // Centres the row in the area between the insets: a row 44 high at 1000 in 480 free points
      // gives 1022 - 240 = 782.
      y = row.top + row.height / 2 - inset.top - shownHeight / 2;
      break;
    case TableViewScrollPosition::bottom:
      y = row.bottom() - b.height() + inset.bottom;
      break;
    case TableViewScrollPosition::none:
      // Moves no further than needed, and not at all if the row is already in full view. The upper
      // edge is tested first, so it decides for a row that sticks out at both ends.
      if (row.top - pinned < b.minY() + inset.top) {
        y = row.top - pinned - inset.top;
      } else if (row.bottom() > b.maxY() - inset.bottom) {
        y = row.bottom() - b.height() + inset.bottom;
      }
      break;
  }
  Point min = minimumContentOffset();
  Point max = maximumContentOffset();
  setContentOffset({b.minX(), std::clamp(y, min.y, max.y)}, animated);
}

void TableView::scrollToSectionIndexTitleAtIndex(int index) {
  ensureLoaded();
  if (index < 0 || index >= static_cast<int>(indexTitles_.size())) { return; }
  auto source = dataSource();
  // Copied, because the data source call below may reload the table and replace indexTitles_.
  std::string title = indexTitles_[static_cast<size_t>(index)];
  // The data source decides which section a title leads to; without one, title and section numbers
  // are taken as equal.
  int section = source ? source->sectionForSectionIndexTitle(*this, title, index) : index;
  if (section < 0 || section >= layout_.numberOfSections()) { return; }
  Point min = minimumContentOffset();
  Point max = maximumContentOffset();
  double y = layout_.sectionSpan(section).top - contentInset().top;
  setContentOffset({contentOffset().x, std::clamp(y, min.y, max.y)});
}

// ---- selection

bool TableView::isSelected(const IndexPath& path) const {
  return std::find(selected_.begin(), selected_.end(), path) != selected_.end();
}

// selected_ is in the order of selection, so the topmost row is sought: after choosing row 5 and
// then row 2, this gives row 2.
std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) { return std::nullopt; }
  return *std::min_element(selected_.begin(), selected_.end());
}

// Changes the record and, if the row is on screen, its cell, without telling the delegate. A row
// out of view is only recorded, and configure marks its cell later. Repeated calls do not add a
// path twice.
void TableView::setRowSelected(const IndexPath& path, bool selected, bool animated) {
  auto it = std::find(selected_.begin(), selected_.end(), path);
  if (selected && it == selected_.end()) { selected_.push_back(path); }
  if (!selected && it != selected_.end()) { selected_.erase(it); }
  if (auto cell = visible_.find(path); cell != visible_.end()) { cell->second->setSelected(selected, animated); }
}

void TableView::clearSelection() {
  // The record is emptied before the cells change, so isSelected already says no to anything they
  // trigger.
  auto rows = std::move(selected_);
  selected_.clear();
  for (const auto& path : rows) {
    if (auto cell = visible_.find(path); cell != visible_.end()) { cell->second->setSelected(false, false); }
  }
}

// Selection from code: unlike a tap, it neither asks nor tells the delegate. No path clears the
// selection, and a path outside the table is ignored.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     TableViewScrollPosition position) {
  ensureLoaded();
  if (!indexPath) {
    clearSelection();
    return;
  }
  if (!layout_.contains(*indexPath)) { return; }
  bool multiple = editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
  if (!multiple) {
    // Copied because setRowSelected erases from selected_ while this loop runs.
    auto others = selected_;
    for (const auto& other : others) {
      if (other != *indexPath) { setRowSelected(other, false, animated); }
    }
  }
  setRowSelected(*indexPath, true, animated);
  if (position != TableViewScrollPosition::none) { scrollToRowAtIndexPath(*indexPath, position, animated); }
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  setRowSelected(indexPath, false, animated);
}

// Only lights the row; selecting waits for cellTouchEnded. While a delete button is showing the
// row stays dark, since the tap will merely dismiss the button.
void TableView::cellTouchBegan(TableViewCell& cell) {
  auto path = indexPathForCell(cell);
  if (!path || deleteConfirmation_) { return; }
  bool allowed = editing_ ? (allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_) : allowsSelection_;
  if (!allowed) { return; }
  if (auto d = delegate(); d && !d->shouldHighlightRowAtIndexPath(*this, *path)) { return; }
  cell.setHighlighted(true, false);
}

// Decides what a tap means, in this order: dismiss an open delete button, open one from the minus
// control, and only then change the selection.
void TableView::cellTouchEnded(TableViewCell& cell, Point pointInCell, bool inside) {
  auto keep = self();
  auto path = indexPathForCell(cell);
  if (cell.isHighlighted()) { cell.setHighlighted(false, false); }
  if (!path || !inside) { return; }
  if (deleteConfirmation_) {  // a tap anywhere ends swipe to delete, selecting nothing
    hideDeleteConfirmation();
    return;
  }
  if (editing_ && cell.editingStyle() == TableViewCellEditingStyle::remove && cell.indentsWhileEditing_ &&
      pointInCell.x < TableViewCell::kEditingControlWidth) {  // the red minus: show the delete button
    if (auto d = delegate()) { d->willBeginEditingRowAtIndexPath(*this, *path); }
    deleteConfirmation_ = *path;
    auto d = delegate();
    cell.showDeleteConfirmation(d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path) : "删除");
    return;
  }
  bool allowed = editing_ ? (allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_) : allowsSelection_;
  if (!allowed) { return; }
  bool multiple = editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
  // The delegate may refuse by giving no path, or name another row instead. It is fetched again
  // for the second call because the first may have replaced it.
  auto deselect = [this](const IndexPath& row) {
    auto d = delegate();
    auto target = d ? d->willDeselectRowAtIndexPath(*this, row) : std::optional<IndexPath>(row);
    if (!target) { return; }
    setRowSelected(*target, false, false);
    if (auto now = delegate()) { now->didDeselectRowAtIndexPath(*this, *target); }
  };
  // With multiple selection a second tap on a row turns it off.
  if (multiple && isSelected(*path)) {
    deselect(*path);
    return;
  }
  // Asked before other rows are deselected, so a refusal leaves the old selection untouched.
  auto d = delegate();
  auto target = d ? d->willSelectRowAtIndexPath(*this, *path) : std::optional<IndexPath>(*path);
  // The delegate may answer with another row, or may have reloaded the table, so the path is
  // checked against the present layout.
  if (!target || !layout_.contains(*target)) { return; }
  if (!multiple) {
    auto others = selected_;
    for (const auto& other : others) {
      // Tapping the row that is already selected does not deselect it first, yet
      // didSelectRowAtIndexPath is still called.
      if (other != *target) { deselect(other); }
    }
  }
  setRowSelected(*target, true, false);
  if (auto now = delegate()) { now->didSelectRowAtIndexPath(*this, *target); }
}

// ---- editing

void TableView::setEditing(bool editing, bool animated) {
  if (editing_ == editing) { return; }
  // Closed before the mode changes, so the delegate hears that the swipe has ended while the table
  // is still in its former mode.
  hideDeleteConfirmation();
  editing_ = editing;
  clearSelection();
  // Only live cells are switched here; a cell shown later takes the mode from configure.
  auto shown = visible_;
  for (auto& [path, cell] : shown) {
    configure(*cell, path);
    cell->setEditing(editing, animated);
    cell->layoutIfNeeded();
  }
}

// A row qualifies only outside editing mode, when the data source handles commits and allows the
// edit, and when the delegate, if there is one, gives the remove style.
bool TableView::canSwipeToDelete(const IndexPath& indexPath) {
  ensureLoaded();
  if (editing_ || !layout_.contains(indexPath)) { return false; }
  auto source = dataSource();
  if (!source || !source->answersCommitEditingStyle() || !source->canEditRowAtIndexPath(*this, indexPath)) {
    return false;
  }
  auto d = delegate();
  return !d || d->editingStyleForRowAtIndexPath(*this, indexPath) == TableViewCellEditingStyle::remove;
}

bool TableView::swipeToDeleteRowAtIndexPath(const IndexPath& indexPath) {
  if (!canSwipeToDelete(indexPath)) { return false; }
  // The button is already open on this row, so the delegate is not told a second time.
  if (deleteConfirmation_ == indexPath) { return true; }
  auto d = delegate();
  hideDeleteConfirmation();
  if (d) { d->willBeginEditingRowAtIndexPath(*this, indexPath); }
  deleteConfirmation_ = indexPath;
  // The row may be out of view. The path is recorded all the same, and configure shows the button
  // when the row gets its cell.
  if (auto cell = cellForRowAtIndexPath(indexPath)) {
    auto now = delegate();
    cell->showDeleteConfirmation(now ? now->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath)
                                     : "删除");
  }
  return true;
}

void TableView::hideDeleteConfirmation() {
  if (!deleteConfirmation_) { return; }
  auto path = *deleteConfirmation_;
  // Reset before the cell and the delegate are called, so that a nested call returns at once
  // instead of announcing the end twice.
  deleteConfirmation_.reset();
  if (auto it = visible_.find(path); it != visible_.end()) { it->second->hideDeleteConfirmation(); }
  if (auto d = delegate()) { d->didEndEditingRowAtIndexPath(*this, path); }
}

// Runs the deletion the user confirmed. The button goes first, while the path still names its
// cell, because the data source will usually remove the row and renumber those after it. The
// delegate then gets the path as it was before the commit.
void TableView::commitDeleteConfirmation() {
  if (!deleteConfirmation_) { return; }
  // The data source may close the screen in response, so the table holds itself until the delegate
  // has been told.
  auto keep = self();
  auto path = *deleteConfirmation_;
  deleteConfirmation_.reset();
  if (auto it = visible_.find(path); it != visible_.end()) { it->second->hideDeleteConfirmation(); }
  if (auto source = dataSource()) { source->commitEditingStyle(*this, TableViewCellEditingStyle::remove, path); }
  if (auto d = delegate()) { d->didEndEditingRowAtIndexPath(*this, path); }
}

// Starting a scroll closes an open delete button, so it does not travel along with the rows.
void TableView::dragWillBegin() {
  hideDeleteConfirmation();
}

// ---- appearance

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  // Pooled cells are skipped, as configure marks each cell for redrawing when it is shown. The
  // table itself is redrawn for the lines below the last row.
  for (auto& [path, cell] : visible_) {
    cell->setNeedsLayout();
    cell->setNeedsDisplay();
  }
  setNeedsDisplay();
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  for (auto& [path, cell] : visible_) { cell->setNeedsDisplay(); }
  setNeedsDisplay();
}

void TableView::setSeparatorInset(EdgeInsets insets) {
  separatorInset_ = insets;
  for (auto& [path, cell] : visible_) { cell->setNeedsDisplay(); }
  setNeedsDisplay();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_ == view) { return; }
  if (backgroundView_ && backgroundView_->superview().get() == this) { backgroundView_->removeFromSuperview(); }
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Put at the very back, the place from which cellInsertIndex counts.
    insertSubview(backgroundView_, 0);
  }
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  // The old view stays if it also serves as the table footer; removing it would take the footer
  // off the screen. The superview check leaves alone a view that has moved elsewhere.
  if (tableHeaderView_ && tableHeaderView_ != view && tableHeaderView_ != tableFooterView_ &&
      tableHeaderView_->superview().get() == this) {
    tableHeaderView_->removeFromSuperview();
  }
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_ && tableHeaderView_->superview().get() != this) {
    insertSubview(tableHeaderView_, cellInsertIndex());
  }
  // Set again after a change of its height, the header moves the rows (as in the original).
  if (!needsReload_) {
    rebuildLayout();
    clampOffsetToContent();
    tile();
  }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  // Mirrors the header's rule: a view still in use as the table header is not removed.
  if (tableFooterView_ && tableFooterView_ != view && tableFooterView_ != tableHeaderView_ &&
      tableFooterView_->superview().get() == this) {
    tableFooterView_->removeFromSuperview();
  }
  tableFooterView_ = std::move(view);
  if (tableFooterView_ && tableFooterView_->superview().get() != this) {
    insertSubview(tableFooterView_, cellInsertIndex());
  }
  if (!needsReload_) {
    rebuildLayout();
    clampOffsetToContent();
    tile();
  }
  // renderContent draws its lines only while there is no footer view, so setting or clearing one
  // changes what the table paints.
  setNeedsDisplay();
}

void TableView::setSectionIndexColor(const Color& color) {
  sectionIndexColor_ = color;
  if (indexView_) { indexView_->setTitles(indexTitles_, sectionIndexColor_); }
}

void TableView::setSectionIndexBackgroundColor(const Color& color) {
  sectionIndexBackgroundColor_ = color;
  if (indexView_) { indexView_->setBackgroundColor(color); }
}

// Continues the separators of a plain table below its last row, as if empty rows followed. A row
// height under 2 is turned away, which also keeps zero out of the division below.
void TableView::renderContent(ImageContext& context) const {
  if (style_ != TableViewStyle::plain || separatorStyle_ == TableViewCellSeparatorStyle::none || tableFooterView_ ||
      needsReload_ || rowHeight_ < 2) {
    return;
  }
  Rect b = bounds();
  double line = 1 / View::contentScale();
  double end = layout_.tableFooterTop();
  double width = b.width() - separatorInset_.left - separatorInset_.right;
  if (width <= 0) { return; }
  double first = std::max(1.0, std::floor((b.minY() - end) / rowHeight_));
  // Each line sits just inside the bottom of its empty row: with rows ending at 132, a height of
  // 44 and a line of 0.5, the first is at 175.5.
  for (double k = first; end + k * rowHeight_ - line < b.maxY(); k += 1) {
    context.fillRect(Rect(separatorInset_.left, end + k * rowHeight_ - line, width, line), separatorColor_);
  }
}

}  // namespace ui
