#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableView.hpp"
#include "Widgets/PullToLoadMore.hpp"

#include <memory>
#include <string>

class RVDealerDetailContact;
class RVDealerDetailHeadVIewCtr;

/// The shop page of one dealer ("商铺详情"): its header, the brand it represents, its
/// activity news ten at a time (pull up for more; a row opens the news page) and, at
/// the bottom, "马上联系" with the contact sheet. The opener sets the dealer and the
/// need, then pushes it.
class RVDealerDetailCtr : public BaseController,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate,
                          public PullToLoadMoreViewDelegate {
 public:
  static constexpr double kRowHeight = 150;
  static constexpr double kFirstNewsDelaySeconds = 1.0;
  static constexpr const char* kPageSize = "10";

  static std::shared_ptr<RVDealerDetailCtr> create();

  static constexpr base::ClassInfo kClass{"RVDealerDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // Set by the opener before the page loads.
  void setDistributorid(base::Value distributorid) { distributorid_ = std::move(distributorid); }
  const base::Value& distributorid() const { return distributorid_; }
  void setReqType(unsigned long reqType) { reqType_ = reqType; }
  unsigned long reqType() const { return reqType_; }

  // The page, the dealer detail at once and the first news page a second later.
  void viewDidLoad() override;
  void UIInit();
  void dataInit();
  // News paging: loadData asks for the first page, loadMoreData for the page after the
  // rows loaded so far (by their count).
  void loadData();
  void refreshData();
  void loadMoreData();
  void getData();
  // "马上联系".
  void clickTalk();

  const base::Value& dataDic() const { return dataDic_; }
  const base::Value& dataArr() const { return dataArr_; }
  const std::string& startid() const { return startid_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<RVDealerDetailHeadVIewCtr>& ctr() const { return ctr_; }
  const std::shared_ptr<ui::ImageView>& brandImg() const { return brandImg_; }
  const std::shared_ptr<ui::Label>& brandLabel() const { return brandLabel_; }
  const std::shared_ptr<ui::Button>& talkButton() const { return talkButton_; }
  const std::shared_ptr<PullToLoadMore>& pullToLoadMore() const { return pullToLoadMore_; }
  const std::shared_ptr<RVDealerDetailContact>& contact() const { return contact_; }

  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  // Opens the row's "jumpurl" in the web page; a row without one is only deselected.
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void PullToLoadMoreViewShouldRefresh(PullToLoadMore& view) override;

 protected:
  RVDealerDetailCtr() = default;

 private:
  void applyDealer(const base::Value& reply);
  void newsFailed(const std::string& message);
  void applyNews(const std::string& cursor, const base::Value& reply);

  base::Value distributorid_;
  unsigned long reqType_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<RVDealerDetailHeadVIewCtr> ctr_;
  std::shared_ptr<ui::ImageView> brandImg_;
  std::shared_ptr<ui::Label> brandLabel_;
  std::shared_ptr<ui::Button> talkButton_;
  std::shared_ptr<PullToLoadMore> pullToLoadMore_;
  std::shared_ptr<RVDealerDetailContact> contact_;
  base::Value dataDic_;
  base::Value dataArr_ = base::Value::array();
  std::string startid_ = "0";
};
