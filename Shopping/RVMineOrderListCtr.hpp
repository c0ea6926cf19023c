#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/TableView.hpp"
#include "Shopping/RVConfirmOrder.hpp"
#include "Shopping/RVOrderListCell.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <cstdint>
#include <memory>
#include <string>

class RVMineOrderViewController;

/// One page of my orders: the user's orders of one filter ("type": 3 all, else that
/// state), one order per section, ten a page (pull down for the first page, pull up for
/// the next), and the actions of the rows: cancel, pay, order detail, refund request and
/// refund detail, the product on a row tap, and the group-buy confirmation (which no row
/// offers). Records are the shared dictionaries of the list; actions change them in place.
///
/// Replies are applied by the start id of their own request: a first-page reply only
/// while no newer first page was asked for, a later page only while its start id is
/// still the last listed order. Every reply finishes both loaders.
class RVMineOrderListCtr : public BaseController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public PullToRefreshViewDelegate,
                           public PullToLoadMoreViewDelegate,
                           public RVOrderListCellDelegate,
                           public ui::AlertViewDelegate {
 public:
  static constexpr const char* kPageSize = "10";
  static constexpr const char* kFirstPage = "0";

  // `orderState`: the page's filter, 3, 0, 1 or 4.
  static std::shared_ptr<RVMineOrderListCtr> initWithOrderState(unsigned long orderState);

  static constexpr base::ClassInfo kClass{"RVMineOrderListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The screen holding the page, for the resets after a refund or group-buy confirmation
  // and as the navigation the page pushes on.
  void setParentCtr(std::weak_ptr<RVMineOrderViewController> parent) { parentCtr_ = std::move(parent); }

  // Container hooks: builds the table and its loaders in `frame`; loads the first page
  // when the page becomes current while haveReload is false.
  void UIInitWithFrame(const ui::Rect& frame) override;
  void subReloadData() override;
  // Every appearance of the screen: the first page, always.
  void subViewWillAppear();

  void loadData();
  void refreshData();
  // The page after the last listed order; nothing is asked (and the pull-up loader
  // finishes) while the list is empty.
  void loadMoreData();
  void getData();
  // A new list of a copy of each record: the page's own records, which actions change in place.
  static base::Value handleArr(const base::Value& list);

  bool haveReload() const { return haveReload_; }
  void setHaveReload(bool haveReload) { haveReload_ = haveReload; }
  const std::string& startid() const { return startid_; }
  unsigned long orderState() const { return orderState_; }
  const base::Value& dataArr() const { return dataArr_; }
  const base::Value& sucMutDic() const { return sucMutDic_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<PullToLoadMore>& pullToLoadMore() const { return pullToLoadMore_; }
  const std::shared_ptr<PullToRefreshView>& pullToRefresh() const { return pullToRefresh_; }

  // Row requests; the page answers all but the comment.
  bool answersRequest(Request request) const override;
  void clickCancelCallBack(const base::Value& record) override;
  void clickPayCallBack(const base::Value& record) override;
  void clickOrderDetailCallBack(const base::Value& record) override;
  void clickOrderRefundReqCallBack(const base::Value& record) override;
  void clickOrderSucCallBack(const base::Value& record) override;
  void clickRefundDetailCallBack(const base::Value& record) override;
  // No screen sends these two: the comment screen with the shop's dealer, and a booking
  // that goes nowhere.
  void clickCommentCallBack(const base::Value& record, const base::Value& shopDic);
  void clickBookCallBack(const base::Value& record, const base::Value& shopDic);
  // What the confirmation runs after paying `record`: the order leaves this page.
  RVConfirmOrder::Block payBlock(const base::Value& record);
  // What the refund request runs once the server took it: "state" "2" and the row redrawn.
  std::function<void()> refundBlock(const base::Value& record);

  // The group-buy password alert's buttons (1 "确定").
  void clickedButtonAtIndex(ui::AlertView& alert, long index) override;

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void pullToRefreshViewShouldRefresh(PullToRefreshView& view) override;
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override;

 protected:
  explicit RVMineOrderListCtr(unsigned long orderState);

 private:
  void applyPage(const std::string& startId, std::uint64_t generation, const base::Value& reply);
  void finishLoaders();
  void push(const std::shared_ptr<ui::ViewController>& screen, bool hidesBottomBar = true);
  // The four pages to load again, this one excepted.
  void resetPagesAfterChange();
  // Redraws the section of `record` (or the whole table when it is no longer listed).
  void reloadRecord(const base::Value& record);
  // Removes the order of `record` with its section (or reloads when it is not listed).
  void removeRecord(const base::Value& record);
  void confirmGroupBuy(const std::string& password);

  bool haveReload_ = false;
  std::string startid_ = kFirstPage;
  std::shared_ptr<PullToLoadMore> pullToLoadMore_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  unsigned long orderState_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
  base::Value dataArr_ = base::Value::array();
  base::Value sucMutDic_;
  std::weak_ptr<RVMineOrderViewController> parentCtr_;
  // First-page requests asked so far; replies of older ones are dropped.
  std::uint64_t firstPageGeneration_ = 0;
};
