/*
 * Shows the rows held in dataArr_ and passes pulls and taps to a weakly held delegate. Pulling
 * down ends in getData, which only asks the delegate; the rows come back through setDataArr and
 * appear once the caller reloads the table. The table and the pull-down view exist only after
 * viewDidLoad has run.
 */
#include "Catalogue/RVSellerListViewCtr.hpp"

#include "AppCore/AppUtils.hpp"
#include "Catalogue/NearbyRecord.hpp"
#include "Catalogue/RVNearSellerCell.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

std::shared_ptr<RVSellerListViewCtr> RVSellerListViewCtr::create() {
  return std::shared_ptr<RVSellerListViewCtr>(new RVSellerListViewCtr());
}

void RVSellerListViewCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  UIInit();
}

void RVSellerListViewCtr::UIInit() {
  // Starts the list empty, so rows have to be set after the view has loaded; earlier ones are
  // replaced here.
  dataArr_ = base::Value::array();
  // On a screen 667 points high the table gets 667 − 20 − 44 − 49 − 30 = 524 points.
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  // Below the home's 30-point notice bar, less the status, navigation and tab bars.
  tableView_ = ui::TableView::create(ui::Rect(0, 30, screen.width(), screen.height() - 20 - 44 - 49 - 30));
  // Weak, because this controller owns both the table and the pull-down view; strong references
  // back from them would form a cycle.
  auto self = base::weakSelf(this);
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  tableView_->setBackgroundColor(WQFramework::themeBgColor());
  AppUtils::setExtraCellLineHidden(tableView_);
  view()->addSubview(tableView_);
  tableView_->registerCellFactory(RVNearSellerCell::kIdentifier, [](const std::string& identifier) {
    return RVNearSellerCell::create(ui::TableViewCellStyle::defaultStyle, identifier);
  });
  pullToRefresh_ = PullToRefreshView::create(tableView_);
  pullToRefresh_->setDelegate(self);
  tableView_->addSubview(pullToRefresh_);
}

void RVSellerListViewCtr::loadMoreData() {
  // The index size() - 1 below needs at least one row.
  if (dataArr_.size() == 0) { return; }
  startid_ = NearbyRecord::from(dataArr_.at(dataArr_.size() - 1)).distributorId;
  getData();
}

void RVSellerListViewCtr::loadData() {
  refreshData();
}
void RVSellerListViewCtr::refreshData() {
  getData();
}

void RVSellerListViewCtr::getData() {
  // Once the owner is gone the request is simply dropped.
  if (auto delegate = this->delegate()) { delegate->getSellerList(); }
}

int RVSellerListViewCtr::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> RVSellerListViewCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RVNearSellerCell>(
      tableView.dequeueReusableCellWithIdentifier(RVNearSellerCell::kIdentifier));
  // Covers a dequeue that gives nothing or a cell of another class, since the cast is then null.
  if (!cell) { cell = RVNearSellerCell::create(ui::TableViewCellStyle::defaultStyle, RVNearSellerCell::kIdentifier); }
  cell->setData(dataArr_.at(static_cast<size_t>(indexPath.row)));
  return cell;
}

double RVSellerListViewCtr::heightForRowAtIndexPath(ui::TableView& /*tableView*/, const ui::IndexPath& /*indexPath*/) {
  return RVNearSellerCell::kRowHeight;
}

double RVSellerListViewCtr::heightForHeaderInSection(ui::TableView& /*tableView*/, int /*section*/) {
  return kHeaderHeight;
}

std::shared_ptr<ui::View> RVSellerListViewCtr::viewForHeaderInSection(ui::TableView& /*tableView*/, int /*section*/) {
  // A gap through which the table's background shows above the first row.
  auto header = ui::View::create(ui::Rect(0, 0, ui::Screen::mainScreen()->bounds().width(), kHeaderHeight));
  header->setBackgroundColor(ui::Color::clear());
  return header;
}

void RVSellerListViewCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  // Held in a local for the whole callback, because the delegate may call setDataArr while
  // handling the tap.
  const base::Value row = dataArr_.at(static_cast<size_t>(indexPath.row));
  if (auto delegate = this->delegate()) { delegate->clickSellerCallBack(row); }
}

void RVSellerListViewCtr::pullToRefreshViewShouldRefresh(PullToRefreshView& /*view*/) {
  loadData();
}
