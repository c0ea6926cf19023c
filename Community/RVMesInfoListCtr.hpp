#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/ObserverList.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class TapGestureRecognizer;
}  // namespace ui

/// The brand activity news of a need and a brand, a page of the message tab: a search
/// field and the need-and-brand filter over the news rows (ActivityRecord) in the
/// server's order, ten at a time (pull down for the first page, pull up for the next).
/// A row opens the activity's web page with a share button. The page loads on its first
/// showing only; afterwards on pulls, typing (each change fetches 0.5 s later) and a new
/// filter; a new keyword or filter lists from its first page. Main thread only.
class RVMesInfoListCtr : public BaseController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public PullToRefreshViewDelegate,
                         public PullToLoadMoreViewDelegate {
 public:
  static constexpr double kHeaderHeight = 40;
  static constexpr double kSearchDelaySeconds = 0.5;
  static constexpr const char* kPageSize = "10";

  // need: a NeedType (3 = any); brandId "0" = any brand.
  static std::shared_ptr<RVMesInfoListCtr> initWithReqType(unsigned long need, std::string brandId);

  static constexpr base::ClassInfo kClass{"RVMesInfoListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  unsigned long reqType() const { return reqType_; }
  const std::string& brandId() const { return brandId_; }
  const std::string& keyword() const { return keyword_; }
  const std::string& startid() const { return startid_; }
  const base::Value& dataArr() const { return dataArr_; }
  bool isHaveLoad() const { return isHaveLoad_; }
  // Null until the segment container has laid the page out.
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::TextField>& searchTF() const { return searchTF_; }
  const std::shared_ptr<ui::Button>& filterButton() const { return filterButton_; }
  const std::shared_ptr<PullToRefreshView>& pullToRefresh() const { return pullToRefresh_; }
  const std::shared_ptr<PullToLoadMore>& pullToLoadMore() const { return pullToLoadMore_; }
  // On the page's view while the keyboard is up, else null.
  const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }

  void viewDidLoad() override;
  void UIInitWithFrame(const ui::Rect& frame) override;
  void subReloadData() override;
  void loadData();
  void refreshData();
  void loadMoreData();
  void getData();
  void textFieldChange();
  void clickFilter();
  void clickBg();
  void keyboardDidShow() override;
  void keyboardDidHide() override;
  // The field sits in the page's header: the view does not slide for it.
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void pullToRefreshViewShouldRefresh(PullToRefreshView& view) override;
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override;

 protected:
  RVMesInfoListCtr(unsigned long need, std::string brandId);

 private:
  void applyPage(const std::string& cursor, const base::Value& reply);
  void pageFailed(const std::string& message);
  void finishLoaders();

  unsigned long reqType_;
  std::string brandId_;
  std::string keyword_;
  std::string startid_ = "0";
  base::Value dataArr_ = base::Value::array();
  bool isHaveLoad_ = false;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::TextField> searchTF_;
  std::shared_ptr<ui::Button> filterButton_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  std::shared_ptr<PullToLoadMore> pullToLoadMore_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
  std::vector<base::Subscription> observations_;
};
