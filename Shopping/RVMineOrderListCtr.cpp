/*
 * Loads one state filter's orders page by page, shows each order as a table section and carries
 * out the actions of its rows. Requests start in loadData or loadMoreData, pass through getData
 * and come back in applyPage, which replaces dataArr_ or appends to it; the start id and
 * firstPageGeneration_ decide whether a reply still fits. Row actions call the server or push
 * another screen, and callbacks that change the list look the order up in dataArr_ again, because
 * a reload may have replaced it meanwhile. Refund and group-buy changes can also mark the sibling
 * pages for loading again.
 */
#include "Shopping/RVMineOrderListCtr.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/ParamPair.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/Window.hpp"
#include "Shopping/OrderRecord.hpp"
#include "Shopping/RVMineOrderViewController.hpp"
#include "Shopping/RVNewOrderDetailCtr.hpp"
#include "Shopping/RVOrderCommentCtr.hpp"
#include "Shopping/RVRefundReqCtr.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"

#include <utility>

namespace {

// The group-buy password alert's "确定".
constexpr long kMineOrderConfirmButton = 1;
// As a filter, 3 means all orders, while RVNewOrderDetailCell shows an order whose own state is 3
// as refunded, so filter and state must not be compared directly.
constexpr int kMineOrderFilterAll = 3;
constexpr int kMineOrderFilterPaid = 1;

// Builds a new top-level dictionary, so set() on the copy leaves the listed order alone. Copying
// the base::Value itself would share the dictionary, which refundBlock and reloadRecord rely on.
base::Value mineOrderRecordCopy(const base::Value& record) {
  return base::Value(base::Value::Dictionary(record.entries()));
}

}  // namespace

// The constructor is protected, so std::make_shared cannot reach it and the object is made with
// new.
std::shared_ptr<RVMineOrderListCtr> RVMineOrderListCtr::initWithOrderState(unsigned long orderState) {
  return std::shared_ptr<RVMineOrderListCtr>(new RVMineOrderListCtr(orderState));
}

RVMineOrderListCtr::RVMineOrderListCtr(unsigned long orderState) : orderState_(orderState) {}

void RVMineOrderListCtr::UIInitWithFrame(const ui::Rect& frame) {
  // The table, the loaders and the cell factory belong to the page, so they are given a weak
  // reference; a strong one captured in the factory would keep the page alive through its own
  // table.
  auto self = base::weakSelf(this);
  tableView_ = ui::TableView::create(frame, ui::TableViewStyle::plain);
  tableView_->setBackgroundColor(ui::Color::fromRGB(238, 238, 238));
  tableView_->setBackgroundView(ui::View::create());
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  tableView_->setRowHeight(RVOrderListCell::kRowHeight);
  tableView_->setDelegate(self);
  tableView_->setDataSource(self);
  // Copied out of the member so that the factory can build a cell without reaching into the page.
  const unsigned long filter = orderState_;
  tableView_->registerCellFactory(RVOrderListCell::kReuseIdentifier, [self, filter](const std::string& identifier) {
    auto cell = RVOrderListCell::create(ui::TableViewCellStyle::defaultStyle, identifier, self, filter);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::none);
    return std::static_pointer_cast<ui::TableViewCell>(cell);
  });
  view()->addSubview(tableView_);

  pullToLoadMore_ = PullToLoadMore::create(tableView_);
  pullToLoadMore_->setDelegate(self);
  tableView_->addSubview(pullToLoadMore_);
  pullToRefresh_ = PullToRefreshView::create(tableView_);
  pullToRefresh_->setDelegate(self);
  tableView_->addSubview(pullToRefresh_);
  dataArr_ = base::Value::array();
}

// haveReload_ turns true once a reply has been applied, so a page whose first load failed asks
// again the next time it becomes current.
void RVMineOrderListCtr::subReloadData() {
  if (!haveReload_) { loadData(); }
}

void RVMineOrderListCtr::subViewWillAppear() {
  loadData();
}

// --- Paging ----------------------------------------------------------------------

void RVMineOrderListCtr::loadData() {
  // Rewinds the cursor only; the old rows stay listed until applyPage replaces them.
  startid_ = kFirstPage;
  refreshData();
}

void RVMineOrderListCtr::refreshData() {
  getData();
}

void RVMineOrderListCtr::loadMoreData() {
  if (dataArr_.size() == 0) {
    if (pullToLoadMore_) { pullToLoadMore_->finishedLoading(); }  // nothing to continue from
    return;
  }
  // The cursor is an order id, not a page number: if the last of ten listed orders has id 57, the
  // next request starts from "57".
  startid_ = ParamPair::text(dataArr_.at(dataArr_.size() - 1)[OrderRecord::kOrdersId]);
  getData();
}

void RVMineOrderListCtr::getData() {
  AlertUtils::showLoadingWithMessage("请稍侯", view());
  // Captured by value, since startid_ may have moved on by the time the reply arrives.
  const std::string startId = startid_;
  // Two quick pull-downs on a new page make generations 1 and 2; the reply carrying 1 no longer
  // equals the counter and is dropped, whichever arrives first. Later pages leave the counter
  // alone and are judged by their start id.
  if (startId == kFirstPage) { ++firstPageGeneration_; }
  const std::uint64_t generation = firstPageGeneration_;
  auto [onReply, onFailure] = replyTo(
      this,
      [startId, generation](RVMineOrderListCtr& page, const base::Value& reply) {
        page.applyPage(startId, generation, reply);
      },
      [startId, generation](RVMineOrderListCtr& page, const std::string& message) {
        // A superseded first page says nothing over the newer request's overlay.
        if (startId != kFirstPage || generation == page.firstPageGeneration_) {
          AlertUtils::showToastWithMessage(message, page.view());
        }
        page.finishLoaders();
      });
  ComData::shareInstance()->getMyOrderWithStartId(startId, kPageSize, static_cast<int>(orderState_), onReply,
                                                  onFailure);
}

void RVMineOrderListCtr::applyPage(const std::string& startId, std::uint64_t generation, const base::Value& reply) {
  const base::Value data = reply["data"];
  // Anything but an array counts as no rows: a first page then empties the list, a later one
  // reports that there is no more data.
  const base::Value rows = data.isArray() ? data : base::Value::array();
  if (startId == kFirstPage) {
    // The loading overlay is left up here because it now belongs to the newer request.
    if (generation != firstPageGeneration_) {  // a newer first page is on its way
      finishLoaders();
      return;
    }
    AlertUtils::hideToastInView(view());
    dataArr_ = handleArr(rows);
    tableView_->reloadData();
  } else {
    // The page continues the list only from the order it was asked after; a pull-down
    // or a second pull-up since then has made it stale.
    const bool continues =
        dataArr_.size() > 0 && ParamPair::text(dataArr_.at(dataArr_.size() - 1)[OrderRecord::kOrdersId]) == startId;
    // If two pull-ups both ask after order 57, the first reply appends its rows and makes, say, 47
    // the last order; the second still carries 57 and is dropped, so its rows are not listed
    // twice.
    if (!continues) {
      finishLoaders();
      return;
    }
    AlertUtils::hideToastInView(view());
    if (rows.size() > 0) {
      const base::Value copies = handleArr(rows);
      for (const auto& row : copies.items()) { dataArr_.append(row); }
      tableView_->reloadData();
    } else {
      AlertUtils::showToastWithMessage("没有更多数据了", view());
    }
  }
  // Dropped and failed replies do not get here and leave the flag as it was.
  haveReload_ = true;
  finishLoaders();
}

base::Value RVMineOrderListCtr::handleArr(const base::Value& list) {
  base::Value copies = base::Value::array();
  for (const auto& row : list.items()) { copies.append(mineOrderRecordCopy(row)); }
  return copies;
}

// Finishes both loaders because a reply does not record which gesture, if any, asked for it. The
// null checks cover a page whose UIInitWithFrame has not run.
void RVMineOrderListCtr::finishLoaders() {
  if (pullToRefresh_) { pullToRefresh_->finishedLoading(); }
  if (pullToLoadMore_) { pullToLoadMore_->finishedLoading(); }
}

void RVMineOrderListCtr::pullToRefreshViewShouldRefresh(PullToRefreshView&) {
  loadData();
}

void RVMineOrderListCtr::PullToLoadMoreViewShouldRefresh(PullToLoadMore&) {
  loadMoreData();
}

// --- Table -----------------------------------------------------------------------

int RVMineOrderListCtr::numberOfSectionsInTableView(ui::TableView&) {
  // One section per order makes the section number the index into dataArr_; the cell, selection,
  // reload and delete code all depend on that.
  return static_cast<int>(dataArr_.size());
}

int RVMineOrderListCtr::numberOfRowsInSection(ui::TableView&, int) {
  return 1;
}

std::shared_ptr<ui::TableViewCell> RVMineOrderListCtr::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<RVOrderListCell>(
      tableView.dequeueReusableCellWithIdentifier(RVOrderListCell::kReuseIdentifier, indexPath));
  if (!cell) { return ui::TableViewCell::create(); }
  cell->loadCellData(dataArr_.at(static_cast<size_t>(indexPath.section)));
  return cell;
}

void RVMineOrderListCtr::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, /*animated=*/true);
  const base::Value record = dataArr_.at(static_cast<size_t>(indexPath.section));
  base::Value product = mineOrderRecordCopy(record);
  // Set on the copy, so the listed order does not gain an "amount" of its own.
  product.set("amount", "1");
  product.set("distributorid", record["distributorid"]);
  product.set("disshopname", record["disshopname"]);
  auto detail = openers().productDetail(product);
  if (detail) { push(detail); }
}

// The page sits in a segment container and borrows the parent screen's navigation controller. With
// the parent gone or outside a navigation stack, the push is silently skipped.
void RVMineOrderListCtr::push(const std::shared_ptr<ui::ViewController>& screen, bool hidesBottomBar) {
  auto parent = parentCtr_.lock();
  auto nav = parent ? parent->navigationController() : nullptr;
  if (!nav) { return; }
  // Has to be set before the push, which is when the bar's visibility is decided.
  screen->setHidesBottomBarWhenPushed(hidesBottomBar);
  nav->pushViewController(screen, /*animated=*/true);
}

// --- Row actions -----------------------------------------------------------------

bool RVMineOrderListCtr::answersRequest(Request request) const {
  // Written as an exclusion, so a request kind added later counts as answered until it is excluded
  // here.
  return request != Request::kComment;
}

void RVMineOrderListCtr::clickCancelCallBack(const base::Value& record) {
  AlertUtils::showLoadingWithMessage("取消中", view());
  // The row goes only after the server has accepted the cancellation; until then the order stays
  // listed.
  auto [onReply, onFailure] = replyTo(this, [record](RVMineOrderListCtr& page, const base::Value&) {
    AlertUtils::hideToastInView(page.view());
    page.removeRecord(record);
  });
  ComData::shareInstance()->delMyOrderWithOrderId(record[OrderRecord::kOrdersId], onReply, onFailure);
}

void RVMineOrderListCtr::clickPayCallBack(const base::Value& record) {
  base::Value group = mineOrderRecordCopy(record);
  // The confirmation gets a list of one group whose "productList" holds the order itself. The
  // group has to be a copy, since setting this key on the shared record would make the order
  // contain itself.
  group.set("productList", base::Value::array({record}));
  auto confirm = RVConfirmOrder::initWithArrData(base::Value::array({group}), payBlock(record));
  push(confirm);
}

RVConfirmOrder::Block RVMineOrderListCtr::payBlock(const base::Value& record) {
  // Holds the page weakly, so a confirmation screen that outlives it does not keep it alive.
  return [self = base::weakSelf(this), record] {
    auto page = self.lock();
    if (!page) { return; }
    // Searched for at the time of payment, because an index taken when the row was tapped could
    // point at another order after a reload.
    if (auto index = OrderRecord::indexIn(page->dataArr_, record)) { page->dataArr_.removeAt(*index); }
    page->tableView_->reloadData();
  };
}

void RVMineOrderListCtr::clickOrderDetailCallBack(const base::Value& record) {
  push(RVNewOrderDetailCtr::initWithOrderArr({ParamPair::text(record[OrderRecord::kOrdersId])}, 0));
}

void RVMineOrderListCtr::clickOrderRefundReqCallBack(const base::Value& record) {
  push(RVRefundReqCtr::initWithData(record, refundBlock(record)));
}

std::function<void()> RVMineOrderListCtr::refundBlock(const base::Value& record) {
  // The capture shares its dictionary with the caller's record; mutable is needed because set() is
  // called on the captured value.
  return [self = base::weakSelf(this), shared = record]() mutable {
    // The shared record changes even when the page is gone: the refund screen shows it.
    shared.set(OrderRecord::kState, "2");
    auto page = self.lock();
    if (!page) { return; }
    page->resetPagesAfterChange();
    page->reloadRecord(shared);
  };
}

void RVMineOrderListCtr::clickRefundDetailCallBack(const base::Value& record) {
  auto detail = openers().refundDetail(ParamPair::text(record[OrderRecord::kOrdersId]));
  if (detail) { push(detail); }
}

void RVMineOrderListCtr::clickCommentCallBack(const base::Value& record, const base::Value& shopDic) {
  base::Value copy = mineOrderRecordCopy(record);
  // The dealer comes from the shop passed in and replaces the record's own value, in the copy
  // alone.
  copy.set("distributorid", shopDic["distributorid"]);
  push(RVOrderCommentCtr::initWithDic(copy), /*hidesBottomBar=*/false);
}

void RVMineOrderListCtr::clickBookCallBack(const base::Value& record, const base::Value& shopDic) {
  base::Value copy = mineOrderRecordCopy(record);
  copy.set("distributorid", shopDic["distributorid"]);
  copy.set("disshopname", shopDic["disshopname"]);  // booking is not offered: the copy goes nowhere
}

void RVMineOrderListCtr::clickOrderSucCallBack(const base::Value& record) {
  // Keeps the order while the password alert is open, as the alert's callback brings only a button
  // index.
  sucMutDic_ = record;
  auto alert = ui::AlertView::create("请输入登录密码", "", base::weakSelf(this), "取消", {"确定"});
  alert->setAlertViewStyle(ui::AlertViewStyle::secureTextInput);
  alert->show();
}

void RVMineOrderListCtr::clickedButtonAtIndex(ui::AlertView& alert, long index) {
  if (index != kMineOrderConfirmButton) { return; }
  auto field = alert.textFieldAtIndex(0);
  const std::string password = field ? field->text() : std::string();
  if (password.empty()) {
    auto window = ui::Application::sharedApplication()->keyWindow();
    AlertUtils::showToastWithMessage("请输入密码", window);
    return;
  }
  confirmGroupBuy(password);
}

void RVMineOrderListCtr::confirmGroupBuy(const std::string& password) {
  AlertUtils::showLoadingWithMessage("请稍候", view());
  // Taken before the request, so another order stored in sucMutDic_ meanwhile cannot change which
  // one this reply updates.
  base::Value record = sucMutDic_;
  auto [onReply, onFailure] = replyTo(this, [record](RVMineOrderListCtr& page, const base::Value&) {
    AlertUtils::showToastWithMessage("团购成功", page.view());
    // Under the "all" filter the order stays listed with its new state 4; under the paid filter
    // (1) it no longer belongs and its section goes. On the other filters the list is left
    // untouched.
    if (page.orderState_ == kMineOrderFilterAll) {
      page.resetPagesAfterChange();
      base::Value shared = record;  // the listed order itself, changed in place
      shared.set(OrderRecord::kState, "4");
      page.reloadRecord(shared);
    } else if (page.orderState_ == kMineOrderFilterPaid) {
      page.resetPagesAfterChange();
      page.removeRecord(record);
    }
  });
  ComData::shareInstance()->groupbuyOrderSucOrderId(record[OrderRecord::kOrdersId], password, onReply, onFailure);
}

void RVMineOrderListCtr::resetPagesAfterChange() {
  // The parent clears the flag on all four pages, this one included, so it has to run before the
  // line that sets this page's flag again. In the reverse order this page would also reload on
  // becoming current.
  if (auto parent = parentCtr_.lock()) { parent->setCtrHaveReload(false); }
  haveReload_ = true;
}

void RVMineOrderListCtr::reloadRecord(const base::Value& record) {
  auto index = OrderRecord::indexIn(dataArr_, record);
  if (!index) {  // listed no more (a newer page replaced it): the shared record changed anyway
    tableView_->reloadData();
    return;
  }
  base::Value listed = dataArr_.at(*index);
  // The local value shares the listed dictionary, so this write reaches dataArr_ without storing
  // it back.
  listed.set(OrderRecord::kState, record[OrderRecord::kState]);  // a newer page's copy of the same order
  tableView_->beginUpdates();
  tableView_->reloadSections({static_cast<int>(*index)}, ui::TableViewRowAnimation::none);
  tableView_->endUpdates();
}

void RVMineOrderListCtr::removeRecord(const base::Value& record) {
  auto index = OrderRecord::indexIn(dataArr_, record);
  if (!index) {
    tableView_->reloadData();
    return;
  }
  // The order leaves dataArr_ before its section is deleted, so that with ten orders the data
  // source already answers nine when the table applies the update.
  dataArr_.removeAt(*index);
  tableView_->beginUpdates();
  tableView_->deleteSections({static_cast<int>(*index)}, ui::TableViewRowAnimation::none);
  tableView_->endUpdates();
}
