/*
 * Loads a product's parameters from the server and lists them in a table. subReloadData starts a
 * request unless isLoad_ is set; applyParams takes the reply, fills dataArr_, reloads the table
 * and sets isLoad_, and the data source methods read their rows from dataArr_. Scrolling the table
 * is passed on to RVProductScrollHandOff. A second, unrelated controller just shows a coloured
 * panel.
 */
#include "Catalogue/ProductParamerterCtr.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/ParamPair.hpp"
#include "Catalogue/ProductParamerterCell.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Catalogue/RVProductScrollHandOff.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"

std::shared_ptr<ProductParamerterCtr> ProductParamerterCtr::initWithInfor(base::Value information) {
  return std::shared_ptr<ProductParamerterCtr>(new ProductParamerterCtr(std::move(information)));
}

void ProductParamerterCtr::UIInitWithFrame(const ui::Rect& frame) {
  auto self = base::weakSelf(this);
  tableView_ = ui::TableView::create(ui::Rect(0, 10, frame.width(), frame.height()));
  tableView_->setBackgroundColor(ui::Color::clear());
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tableView_->registerCellFactory(kCellIdentifier, [](const std::string& identifier) {
    return std::static_pointer_cast<ui::TableViewCell>(
        ProductParamerterCell::create(ui::TableViewCellStyle::defaultStyle, identifier));
  });
  view()->addSubview(tableView_);
}

// isLoad_ is set by a reply with rows, not by sending the request, so showing the tab twice before
// the first reply sends two requests. The later reply replaces the list instead of adding to it,
// so no row appears twice.
void ProductParamerterCtr::subReloadData() {
  if (isLoad_) { return; }
  dataArr_ = base::Value::array();
  refreshData();
}

// Neither this nor getData looks at isLoad_: a direct call asks the server again even when rows
// are already there.
void ProductParamerterCtr::refreshData() {
  getData();
}

void ProductParamerterCtr::getData() {
  AlertUtils::showLoadingWithMessage("请稍候", view());
  auto [onReply, onFailure] = replyTo(this, &ProductParamerterCtr::applyParams);
  ComData::shareInstance()->getProductParamsWithProduct(ProductRecord::from(information_).productId, onReply,
                                                        onFailure);
}

void ProductParamerterCtr::applyParams(const base::Value& reply) {
  // Done before the rows are checked, so that a reply without rows also takes the loading message
  // away.
  AlertUtils::hideToastInView(view());
  const base::Value rows = reply["data"];
  if (!rows.isArray() || rows.size() == 0) { return; }  // asked again next time
  dataArr_ = base::Value(rows.items());
  // The reply may be applied before UIInitWithFrame has made the table; the rows then wait in
  // dataArr_, where the data source finds them.
  if (tableView_) { tableView_->reloadData(); }
  isLoad_ = true;
}

int ProductParamerterCtr::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> ProductParamerterCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ProductParamerterCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  // Covers both a missing cell and one of another class, since the cast gives null for either; the
  // lines below use the cell without a further check.
  if (!cell) { cell = ProductParamerterCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier); }
  // The index is valid as long as the table's row count came from the present dataArr_, so whoever
  // replaces the list must reload the table as well.
  const base::Value row = dataArr_.at(static_cast<size_t>(indexPath.row));
  cell->contentView()->setBackgroundColor(ui::Color::white());
  cell->title()->setText(ParamPair::text(row[ParamPair::kName]));
  cell->detail()->setText(ParamPair::text(row[ParamPair::kValue]));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
  return cell;
}

void ProductParamerterCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Keeps scrolls of any other view that reports here out of the hand-off. Before the table exists
  // the pointer is null and matches no view.
  if (&scrollView != tableView_.get()) { return; }
  RVProductScrollHandOff::handOff(scrollView, *view(), information_["scrollh"].doubleValue());
}

std::shared_ptr<RVConfigurationParametercCtr> RVConfigurationParametercCtr::create() {
  return std::shared_ptr<RVConfigurationParametercCtr>(new RVConfigurationParametercCtr());
}

void RVConfigurationParametercCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // The panel keeps 20 points free on each side: on a screen 375 wide it is 335 wide.
  auto panel = ui::View::create(ui::Rect(20, 0, ui::Screen::mainScreen()->bounds().width() - 40, 400));
  panel->setBackgroundColor(ui::Color::fromRGB(0, 122, 255));
  view()->addSubview(panel);
}
