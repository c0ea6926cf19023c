/*
 * Shows the model's mates of one need in a table with pull-down refresh. Rows are read from the
 * model whenever the table asks, so the page keeps no copy of them. A showing or a pull-down goes
 * through loadData to the model's askForMates; the model answers through the observer calls, which
 * reload the table and end the pull-down. Without a model the page stays empty and asks for
 * nothing.
 */
#include "Community/RVNearMateListCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "Community/RVNearMateCell.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <string>

std::shared_ptr<RVNearMateListCtr> RVNearMateListCtr::create(unsigned long reqType,
                                                             std::shared_ptr<NearbyModel> nearby) {
  auto page = std::shared_ptr<RVNearMateListCtr>(new RVNearMateListCtr(reqType, std::move(nearby)));
  // Done here and not in the constructor, since the model is handed a shared pointer to the
  // finished page.
  if (page->nearby_) { page->nearby_->addObserver(page); }
  return page;
}

base::Value RVNearMateListCtr::dataArr() const {
  return nearby_ ? nearby_->mates(reqType_) : base::Value::array();
}

void RVNearMateListCtr::nearbyMatesChanged(unsigned long need) {
  // The model reports changes by need, so a page skips those of other needs. The table is null
  // until UIInitWithFrame has run, and the check covers a change that comes before that.
  if (need == reqType_ && tableView_) { tableView_->reloadData(); }
}

void RVNearMateListCtr::nearbyMatesLoaded(unsigned long need) {
  if (need == reqType_ && pullToRefresh_) { pullToRefresh_->finishedLoading(); }
}

void RVNearMateListCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // Arms the first load; subReloadData carries it out and clears the flag.
  needReload_ = true;
}

void RVNearMateListCtr::UIInitWithFrame(const ui::Rect& frame) {
  // The table and the pull-down view are given a weak reference, as this page owns both and a
  // strong one back would form a cycle.
  auto self = base::weakSelf(this);
  tableView_ = ui::TableView::create(ui::Rect(0, 0, frame.width(), frame.height()));
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  AppUtils::setExtraCellLineHidden(tableView_);
  tableView_->registerCellFactory(RVNearMateCell::kIdentifier, [](const std::string& identifier) {
    return RVNearMateCell::create(ui::TableViewCellStyle::defaultStyle, identifier);
  });
  view()->addSubview(tableView_);
  pullToRefresh_ = PullToRefreshView::create(tableView_);
  pullToRefresh_->setDelegate(self);
  tableView_->addSubview(pullToRefresh_);
}

void RVNearMateListCtr::subReloadData() {
  // Set before any load, so the model already has this page's need when it is asked for mates.
  if (nearby_) { nearby_->setNeed(static_cast<long>(reqType_)); }
  if (needReload_) {
    loadData();
    needReload_ = false;
  }
  // The "全部" page asks again on its first two showings.
  if (indexOneLoadNum_ <= 1 && reqType_ == 3) {
    // Once the view has loaded, the first showing of need 3 asks twice, here and above, and the
    // count goes to 1; the second asks once and makes it 2; later ones do not ask.
    loadData();
    ++indexOneLoadNum_;
  }
}

void RVNearMateListCtr::loadData() {
  refreshData();
}
void RVNearMateListCtr::refreshData() {
  getData();
}

void RVNearMateListCtr::getData() {
  if (nearby_) { nearby_->askForMates(reqType_); }
}

int RVNearMateListCtr::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(dataArr().size());
}

std::shared_ptr<ui::TableViewCell> RVNearMateListCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RVNearMateCell>(
      tableView.dequeueReusableCellWithIdentifier(RVNearMateCell::kIdentifier));
  // Covers a dequeue that gives no cell or one of another class.
  if (!cell) { cell = RVNearMateCell::create(ui::TableViewCellStyle::defaultStyle, RVNearMateCell::kIdentifier); }
  cell->setData(dataArr().at(static_cast<size_t>(indexPath.row)), 1);
  return cell;
}

double RVNearMateListCtr::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return RVNearMateCell::kRowHeight;
}

double RVNearMateListCtr::heightForHeaderInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return kHeaderHeight;
}

std::shared_ptr<ui::View> RVNearMateListCtr::viewForHeaderInSection(ui::TableView& /*tableView*/, int /*section*/) {
  // A clear strip 10 points high, through which the table's background shows above the rows.
  auto header = ui::View::create(ui::Rect(0, 0, ui::Screen::mainScreen()->bounds().width(), kHeaderHeight));
  header->setBackgroundColor(ui::Color::clear());
  return header;
}

void RVNearMateListCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const base::Value row = dataArr().at(static_cast<size_t>(indexPath.row));
  if (nearby_) { nearby_->tapMate(row); }
}

void RVNearMateListCtr::pullToRefreshViewShouldRefresh(PullToRefreshView& /*view*/) {
  // The pull-down is ended later, by nearbyMatesLoaded for this need.
  loadData();
}
