#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <memory>
#include <string>

/// What the dealer list asks of its owner (the home tab).
class RVSellerListViewCtrDelegate {
 public:
  virtual ~RVSellerListViewCtrDelegate() = default;
  virtual void clickSellerCallBack(const base::Value& row) = 0;
  // The list was pulled down: fetch its rows again and end its pull-down state.
  virtual void getSellerList() = 0;
};

/// The nearby dealer list of the home tab: one 100-point RVNearSellerCell per
/// NearDealerRow, a pull-down that asks the owner for the rows again, and row taps handed
/// to the owner. The owner sets the rows and reloads the table. Main thread only.
class RVSellerListViewCtr : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public PullToRefreshViewDelegate {
 public:
  static constexpr double kHeaderHeight = 10;

  static std::shared_ptr<RVSellerListViewCtr> create();

  static constexpr base::ClassInfo kClass{"RVSellerListViewCtr", &ui::ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  std::shared_ptr<RVSellerListViewCtrDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVSellerListViewCtrDelegate> delegate) { delegate_ = std::move(delegate); }
  // The rows shown; the caller reloads the table.
  const base::Value& dataArr() const { return dataArr_; }
  void setDataArr(const base::Value& rows) { dataArr_ = rows.isArray() ? rows : base::Value::array(); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<PullToRefreshView>& pullToRefresh() const { return pullToRefresh_; }
  const base::Value& startid() const { return startid_; }

  void viewDidLoad() override;
  void UIInit();
  // Kept from the list's paging days: nothing calls it.
  void loadMoreData();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  bool answersHeightForHeaderInSection() const override { return true; }
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  bool answersViewForHeaderInSection() const override { return true; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void pullToRefreshViewShouldRefresh(PullToRefreshView& view) override;

 private:
  RVSellerListViewCtr() = default;
  void loadData();
  void refreshData();
  void getData();

  std::weak_ptr<RVSellerListViewCtrDelegate> delegate_;
  base::Value dataArr_ = base::Value::array();
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  base::Value startid_;
};
