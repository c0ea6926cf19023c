#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <memory>

/// Asked by a near-mates page for the mates of its need.
class RVNearMateListDelegate {
 public:
  virtual ~RVNearMateListDelegate() = default;
  virtual void getMateListWithType(unsigned long need) = 0;
};

/// One near-mates page: a table of NearMateRow for one need. Whenever it becomes the
/// current page of its segment container it writes its need as the temporary "reqtype"
/// and asks for rows the first time (the "全部" page also on its first two showings); a
/// pull-down asks again; a tapped row is broadcast as "clickNearMate:". It fetches
/// nothing itself: the home tab sets its rows. Main thread only.
class RVNearMateListCtr : public BaseController,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public PullToRefreshViewDelegate {
 public:
  static constexpr double kHeaderHeight = 10;

  // initWithReqType:
  static std::shared_ptr<RVNearMateListCtr> create(unsigned long reqType);

  static constexpr base::ClassInfo kClass{"RVNearMateListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  unsigned long reqType() const { return reqType_; }
  std::shared_ptr<RVNearMateListDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RVNearMateListDelegate> delegate) { delegate_ = std::move(delegate); }
  const base::Value& dataArr() const { return dataArr_; }
  // The caller reloads the table.
  void setDataArr(const base::Value& rows) { dataArr_ = rows.isArray() ? rows : base::Value::array(); }
  // Null until the segment container has laid the page out.
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<PullToRefreshView>& pullToRefresh() const { return pullToRefresh_; }
  bool needReload() const { return needReload_; }
  int indexOneLoadNum() const { return indexOneLoadNum_; }

  void viewDidLoad() override;
  void UIInitWithFrame(const ui::Rect& frame) override;
  void subReloadData() override;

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
  explicit RVNearMateListCtr(unsigned long reqType) : reqType_(reqType) {}
  void loadData();
  void refreshData();
  void getData();

  unsigned long reqType_;
  std::weak_ptr<RVNearMateListDelegate> delegate_;
  base::Value dataArr_ = base::Value::array();
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  bool needReload_ = false;
  int indexOneLoadNum_ = 0;
};
