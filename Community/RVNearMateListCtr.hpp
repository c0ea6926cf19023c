#pragma once

#include "AppCore/BaseController.hpp"
#include "AppCore/NearbyModel.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <memory>
#include <utility>

/// One near-mates page: a table of the mates of one need in the home tab's NearbyModel.
/// Whenever it becomes the current page of its segment container it writes its need as
/// the model's need and asks the model for mates the first time (the "全部" page also on
/// its first two showings); a pull-down asks again; a tapped row goes to the model
/// (NearbyModel::tapMate). It fetches nothing itself: the home tab sets the model's mates.
/// Main thread only.
class RVNearMateListCtr : public BaseController,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public PullToRefreshViewDelegate,
                          public NearbyObserver {
 public:
  static constexpr double kHeaderHeight = 10;

  // initWithReqType:, on the model whose mates of that need it shows.
  static std::shared_ptr<RVNearMateListCtr> create(unsigned long reqType, std::shared_ptr<NearbyModel> nearby);

  static constexpr base::ClassInfo kClass{"RVNearMateListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  unsigned long reqType() const { return reqType_; }
  // The rows shown: the model's mates of the page's need.
  base::Value dataArr() const;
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

  // NearbyObserver: the page of the need reloads its table, or ends its pull-down.
  void nearbyMatesChanged(unsigned long need) override;
  void nearbyMatesLoaded(unsigned long need) override;

 private:
  RVNearMateListCtr(unsigned long reqType, std::shared_ptr<NearbyModel> nearby)
      : reqType_(reqType), nearby_(std::move(nearby)) {}
  void loadData();
  void refreshData();
  void getData();

  unsigned long reqType_;
  std::shared_ptr<NearbyModel> nearby_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  bool needReload_ = false;
  int indexOneLoadNum_ = 0;
};
