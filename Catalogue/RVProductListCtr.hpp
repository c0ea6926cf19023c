#pragma once

#include "AppCore/BaseController.hpp"
#include "AppCore/Openers.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/kit/PageDots.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TableView.hpp"
#include "Widgets/PullToLoadMore.hpp"
#include "Widgets/PullToRefreshView.hpp"

#include <cstdint>
#include <memory>
#include <string>

class RVProductFilterList;
namespace ui {
class TapGestureRecognizer;
}  // namespace ui

/// The shop window of one dealer: an advertising banner across the top, a car-type
/// filter behind the right bar button "筛选", and the dealer's products ten at a time
/// (pull down for the first page, pull up for the next). A product opens the product
/// detail. Opened by the home tab (openers().productList).
class RVProductListCtr : public BaseController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public PullToLoadMoreViewDelegate,
                         public PullToRefreshViewDelegate {
 public:
  static constexpr double kBannerHeight = 70;
  static constexpr double kBannerAdvanceSeconds = 3;
  static constexpr const char* kPageSize = "10";

  // initWithInfo: {"distributorid", "disshopname", "reqtype", "brandid"}; also answers
  // the message "initWithInfo:" (the automation channel's way in) before its view loads.
  static std::shared_ptr<RVProductListCtr> create(base::Value information = {});
  // The same information from the home tab's query.
  static std::shared_ptr<RVProductListCtr> create(const ProductListQuery& query);
  ~RVProductListCtr() override;

  static constexpr base::ClassInfo kClass{"RVProductListCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  void viewDidLoad() override;
  // The banner advances only while the screen shows it.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Paging: loadData starts again from the first page; loadMoreData asks for the page
  // after the last row shown (nothing, and the footer stops at once, with no rows).
  void loadData();
  void refreshData();
  void loadMoreData();
  void getData();
  // Banner.
  void getAdData();
  void switchFocusImageItems();
  void clickImg(const std::shared_ptr<ui::TapGestureRecognizer>& sender);
  void clickCloseAd();
  // Opens the car-type filter, or closes it while it is open.
  void rightItemClick();

  const base::Value& information() const { return information_; }
  const base::Value& dataArr() const { return dataArr_; }
  const std::string& startid() const { return startid_; }
  const std::string& carTypeId() const { return carTypeId_; }
  const base::Value& reqType() const { return reqType_; }
  const base::Value& imgDataArr() const { return imgDataArr_; }
  bool isFilterList() const { return isFilterList_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::ScrollView>& headScrollView() const { return headScrollView_; }
  const std::shared_ptr<ui::Button>& closeBt() const { return closeBt_; }
  const std::shared_ptr<ui::PageDots>& pageControl() const { return pageControl_; }
  const std::shared_ptr<PullToLoadMore>& pullToLoadMore() const { return pullToLoadMore_; }
  const std::shared_ptr<PullToRefreshView>& pullToRefresh() const { return pullToRefresh_; }
  const std::shared_ptr<ui::Button>& navRightBt() const { return navRightBt_; }
  const std::shared_ptr<ui::View>& preV() const { return preV_; }
  const std::shared_ptr<RVProductFilterList>& filterList() const { return filterList_; }
  // True while the banner's next advance is scheduled.
  bool isBannerAdvanceScheduledForTesting() const { return bannerAdvance_.has_value(); }

  // Table.
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // The banner's dots follow its offset; the table's scrolling is ignored.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void pullToRefreshViewShouldRefresh(PullToRefreshView& view) override;
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override;

 protected:
  explicit RVProductListCtr(base::Value information);

 private:
  void applyBanner(const base::Value& reply);
  void buildLoaders();
  void finishLoaders();
  void scheduleBannerAdvance();
  void stopBannerAdvance();
  void applyPage(const std::string& cursor, std::uint64_t generation, const base::Value& reply);

  base::Value information_;
  base::Value dataArr_ = base::Value::array();
  std::string startid_ = "0";
  base::Value imgDataArr_ = base::Value::array();
  std::shared_ptr<ui::ScrollView> headScrollView_;
  std::shared_ptr<ui::Button> closeBt_;
  std::shared_ptr<ui::PageDots> pageControl_;
  std::shared_ptr<PullToLoadMore> pullToLoadMore_;
  std::shared_ptr<PullToRefreshView> pullToRefresh_;
  std::shared_ptr<ui::Button> navRightBt_;
  std::string carTypeId_ = "0";
  base::Value reqType_;
  std::shared_ptr<ui::View> preV_;
  std::shared_ptr<RVProductFilterList> filterList_;
  std::shared_ptr<ui::TableView> tableView_;
  bool isFilterList_ = false;

  // Replies of first-page requests older than the newest one are dropped.
  std::uint64_t firstPageGeneration_ = 0;
  // Set once the ads arrived, until the banner is closed: the advance should run while shown.
  bool bannerRuns_ = false;
  std::optional<base::CancelHandle> bannerAdvance_;
};
