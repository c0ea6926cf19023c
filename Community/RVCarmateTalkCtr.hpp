#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/ObserverList.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/TableView.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The "车友话题" page of the message tab: car-mate talks of a need and a brand in pages
/// of 10, narrowed by a search keyword (fetched 0.5 s after each change) and by the
/// brand and need chooser, pulled down to reload and up for more. A tapped talk opens
/// its detail, whose back block puts the detail's current record in place of the row.
///
/// A search change and a filter choice start again from the first page; only the reply
/// of the latest fetch is applied, so a slow reply for an older keyword never replaces
/// a newer list. A row's height comes from its record, once; a further page inserts its
/// rows, so a page costs its own rows and what is on screen, however long the list.
/// Main thread only.
class RVCarmateTalkCtr : public BaseController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public PullToRefreshViewDelegate,
                         public PullToLoadMoreViewDelegate {
 public:
  static constexpr const char* kPageSize = "10";
  static constexpr double kHeaderHeight = 40;
  static constexpr double kSearchDelaySeconds = 0.5;

  // need: a NeedType (3 = any); brandId "0" = any brand.
  static std::shared_ptr<RVCarmateTalkCtr> initWithReqType(unsigned long need, std::string brandId);

  static constexpr base::ClassInfo kClass{"RVCarmateTalkCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Loads the first page again (after a talk was published).
  void reRequstData();

  unsigned long reqType() const { return reqType_; }
  const std::string& brandId() const { return brandId_; }
  const std::string& keyword() const { return keyword_; }
  const std::string& startid() const { return startid_; }
  const base::Value& dataArr() const { return dataArr_; }
  bool isHaveLoad() const { return isHaveLoad_; }
  // A keyboard is shown (the page's own record of it, from its notifications).
  bool keyboardShown() const { return keyboardShown_; }
  // Null until the container has laid the page out.
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<PullToRefreshView>& pullToRefresh() const { return pullToRefresh_; }
  const std::shared_ptr<PullToLoadMore>& pullToLoadMore() const { return pullToLoadMore_; }
  const std::shared_ptr<ui::TextField>& searchTF() const { return searchTF_; }
  const std::shared_ptr<ui::Button>& filterBt() const { return filterBt_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }
  // What the list has cost so far: rows measured and cells filled.
  std::uint64_t rowsMeasured() const { return rowsMeasured_; }
  std::uint64_t cellsFilled() const { return cellsFilled_; }

  void viewDidLoad() override;
  void UIInitWithFrame(const ui::Rect& frame) override;
  void subReloadData() override;

  // The page sits side by side with the others in its container: it never slides with
  // the keyboard as a whole screen does.
  void textFieldDidBeginEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;

  void clickFilter();
  void textFieldChange();

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void pullToRefreshViewShouldRefresh(PullToRefreshView& view) override;
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override;

 protected:
  RVCarmateTalkCtr(unsigned long need, std::string brandId);

 private:
  void loadData();
  void loadMoreData();
  void getData();
  void applyPage(const std::string& cursor, std::uint64_t generation, const base::Value& reply);
  void finishLoaders();
  void keyboardDidShowOnPage();
  void keyboardWillHideOnPage();
  void clickBg();
  void replaceRow(size_t index, const base::Value& record);
  // Takes the reply's rows after those held, measuring each.
  void appendRows(const base::Value& data);
  double measure(const base::Value& record);

  unsigned long reqType_;
  std::string brandId_;
  std::string keyword_;
  std::string startid_ = "0";
  base::Value dataArr_ = base::Value::array();
  std::vector<double> rowHeights_;  // one per row of dataArr_
  std::uint64_t rowsMeasured_ = 0;
  std::uint64_t cellsFilled_ = 0;
  bool isHaveLoad_ = false;
  bool keyboardShown_ = false;
  std::uint64_t fetchGeneration_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  std::shared_ptr<PullToLoadMore> pullToLoadMore_;
  std::shared_ptr<ui::TextField> searchTF_;
  std::shared_ptr<ui::Button> filterBt_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
  base::Subscription textChange_;
  base::Subscription keyboardShow_;
  base::Subscription keyboardHide_;
};
