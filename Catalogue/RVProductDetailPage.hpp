#pragma once

#include "AppCore/BaseController.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ProgressView.hpp"
#include "Platform/ui/ScrollView.hpp"

#include <memory>
#include <string>
#include <vector>

class RVProductDetailPage;
class WQSegmentCtr;

/// What the product detail hears from its need pages: the page's ProductDetailRecord
/// (null for none) and the page that sends it.
class RVProductDetailPageDelegate {
 public:
  virtual ~RVProductDetailPageDelegate() = default;
  virtual void selectFeedback(const base::Value& record, RVProductDetailPage& sender) = 0;
  // The page asks the server for its record: until it reports, it has no offer to show.
  virtual void offerLoading(RVProductDetailPage& sender) { (void)sender; }
};
using RVProductDetailPriceDelegate = RVProductDetailPageDelegate;
using RVProductDetailInsuranceDelegate = RVProductDetailPageDelegate;
using RVProductDetailMaintainDelegate = RVProductDetailPageDelegate;

/// One need page of the product detail (car price, insurance, maintenance): the
/// deposit, sold share and count, the group-buy row, the promotion and discount lines,
/// and the product's sub-pages. It loads the detail record for its need the first time
/// it becomes current, hands every record to its delegate (after a failed load its kept
/// record, or none) and, until the detail
/// screen's header has scrolled away, passes its scrolling on to the detail screen.
/// The three needs differ only in what Family holds and in the hooks below.
class RVProductDetailPage : public BaseController, public ui::ScrollViewDelegate {
 public:
  struct Family {
    int need = 0;
    const char* intentionFormat = "";  // "意向金:¥%@" or with a full-width colon
    double intentionFontSize = 12;
    double intentionWidth = 120;
    double buyPercentWidth = 55;
    bool popUpNeedsBothLists = true;
  };

  static constexpr base::ClassInfo kClass{"RVProductDetailPage", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  static constexpr const char* kNoTeamBuy = "暂无团购活动";
  static constexpr const char* kNoDiscount = "暂无优惠信息";
  static constexpr const char* kNoPromotion = "暂无促销信息";

  // The "labelTitle" values of a promotion or discount list joined with "、"; "" for none.
  static std::string joinTitles(const base::Value& list);

  const Family& family() const { return family_; }
  // {"productid", "distributorid", "scrollh"}, given at creation.
  const base::Value& information() const { return information_; }
  void setDelegate(std::weak_ptr<RVProductDetailPageDelegate> delegate) { delegate_ = std::move(delegate); }
  // The last record loaded; null until one arrives. Nothing clears it.
  const base::Value& dataDict() const { return dataDict_; }

  void UIInitWithFrame(const ui::Rect& frame) override;
  // Loads while there is no record (every time: a second call before the reply sends a
  // second request); with a record, reports it again and sends nothing.
  void subReloadData() override;
  void loadData();
  void updateUIWithData(const base::Value& record);
  // The group-buy row: opens "teambuyUrl" when there is one.
  void clickAdInfo();
  // The offer row: the group-buy policy pop-up on the key window, by the family's rule.
  void clickBuyInfo();
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  const std::shared_ptr<ui::ScrollView>& mainScroll() const { return mainScroll_; }
  const std::shared_ptr<ui::Label>& intentionLabel() const { return intentionLabel_; }
  const std::shared_ptr<ui::Label>& buyPercentLabel() const { return buyPercentLabel_; }
  const std::shared_ptr<ui::ProgressView>& buyPercentProgress() const { return buyPercentProgress_; }
  const std::shared_ptr<ui::Label>& buyNumLabel() const { return buyNumLabel_; }
  const std::shared_ptr<ui::Label>& adInfo() const { return adInfo_; }
  const std::shared_ptr<ui::Label>& cuInfoLabel() const { return cuInfoLabel_; }
  const std::shared_ptr<ui::Label>& huiInfoLabel() const { return huiInfoLabel_; }
  const std::shared_ptr<ui::View>& adRow() const { return adRow_; }
  const std::shared_ptr<ui::View>& offerRow() const { return offerRow_; }
  const std::shared_ptr<WQSegmentCtr>& segmentCtr() const { return segmentCtr_; }

 protected:
  RVProductDetailPage(Family family, base::Value information);

  // The sub-pages' tab titles and controllers, made once when the page is built.
  virtual std::vector<std::string> subTitles() const = 0;
  virtual std::vector<std::shared_ptr<ui::ViewController>> makeSubPages() = 0;
  // After a successful load, before the record is reported.
  virtual void applyToSubPages(const base::Value& record) { (void)record; }

 private:
  void applyDetail(const base::Value& reply);
  void detailFailed(const std::string& message);
  void report();
  // Widens the sold-share column to its text, moving the bar and the count after it.
  void placeBuyPercent();

  Family family_;
  base::Value information_;
  std::weak_ptr<RVProductDetailPageDelegate> delegate_;
  base::Value dataDict_;
  std::shared_ptr<ui::ScrollView> mainScroll_;
  std::shared_ptr<ui::Label> intentionLabel_;
  std::shared_ptr<ui::Label> buyPercentLabel_;
  std::shared_ptr<ui::ProgressView> buyPercentProgress_;
  std::shared_ptr<ui::Label> buyNumLabel_;
  std::shared_ptr<ui::Label> adInfo_;
  std::shared_ptr<ui::Label> cuInfoLabel_;
  std::shared_ptr<ui::Label> huiInfoLabel_;
  std::shared_ptr<ui::View> adRow_;
  std::shared_ptr<ui::View> offerRow_;
  std::shared_ptr<WQSegmentCtr> segmentCtr_;
};
