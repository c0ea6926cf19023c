#pragma once

#include "AppCore/BaseController.hpp"
#include "Catalogue/ProductRecord.hpp"
#include "Catalogue/RVProductDetailPage.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TableView.hpp"

#include <memory>
#include <optional>
#include <string>

class RVDealerDetailContact;
class RVProductDetailInsuranceCtr;
class RVProductDetailMaintainCtr;
class RVProductDetailPriceCtr;
class WQSegmentCtr;

/// One product a dealer sells (openers().productDetail), the road from browsing to
/// buying: picture, name and guide price; a page of offers per need ("车价", "车险",
/// "保养"); contact, shop, add-to-cart and buy-now at the bottom; a small menu (messages,
/// home, report an error), the cart and the purchase explanation.
///
/// Only the page on show sets the screen: a report from another page changes nothing
/// (that page reports again when it becomes current). Until a record with stock, a
/// sale product and a deposit arrives, both buy buttons are grey and do nothing; until
/// any record arrives, contact does nothing.
class ProductDetailCtr : public BaseController,
                         public RVProductDetailPageDelegate,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public ui::ActionSheetDelegate {
 public:
  static constexpr int kMainScrollTag = 101;
  static constexpr double kScrollRange = 401;
  static constexpr double kSegmentTop = 238;
  static constexpr int kErrorSheetTag = 202;
  static constexpr int kContactSheetTag = 201;
  static constexpr const char* kPageScrollh = "401.000000";

  static std::shared_ptr<ProductDetailCtr> create();

  static constexpr base::ClassInfo kClass{"ProductDetailCtr", &BaseController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // The ProductRecord, kept by reference; set before the screen is shown (also by the
  // message "setInformation:", for the automation channel's pushScene).
  void setInformation(base::Value information);
  const base::Value& information() const { return information_; }
  // The page on show, which is the need (0 car price, 1 insurance, 2 maintenance).
  unsigned long reqType() const { return reqType_; }

  void viewDidLoad() override;

  // Buying follows the record of the page on show: an offer in stock lights both buy
  // buttons; no record, or stock 0, greys them ("已抢光"). While that page is still
  // loading, they are grey with "马上抢": nothing is sold under a tab before its offer shows.
  void selectFeedback(const base::Value& record, RVProductDetailPage& sender) override;
  void offerLoading(RVProductDetailPage& sender) override;

  // Bottom bar.
  void clickTalk();
  void dealerDetailBtnClick();
  void clickAddCart();
  void clickBuy();
  // The scene's controls: the menu, the cart and the purchase explanation.
  // The sender's selected state is the menu's: selected shows it, deselected removes it.
  void clickMore(const std::shared_ptr<ui::Button>& sender);
  void clickCart(const std::shared_ptr<ui::Button>& sender);
  void buyInfoTip(const std::shared_ptr<ui::Button>& sender);

  // The one-line group that "马上抢" hands to the confirmation.
  base::Value buyGroup() const;

  // Menu table.
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
  bool answersHeightForRowAtIndexPath() const override { return true; }
  double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  double heightForHeaderInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // Keeps the main scroll view between 0 and 401.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // The report sheet (the contact sheet is the contact's own).
  void clickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
  void willPresentActionSheet(ui::ActionSheet& sheet) override;

  const std::shared_ptr<ui::ScrollView>& mainScroll() const { return mainScroll_; }
  const std::shared_ptr<ui::ImageView>& productDetailImg() const { return productDetailImg_; }
  const std::shared_ptr<ui::Label>& productName() const { return productName_; }
  const std::shared_ptr<ui::Label>& price() const { return price_; }
  const std::shared_ptr<ui::Button>& talkButton() const { return talkButton_; }
  const std::shared_ptr<ui::Button>& shopButton() const { return shopButton_; }
  const std::shared_ptr<ui::Button>& addCartBt() const { return addCartBt_; }
  const std::shared_ptr<ui::Button>& buyBt() const { return buyBt_; }
  const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }
  const std::shared_ptr<ui::Button>& cartButton() const { return cartButton_; }
  const std::shared_ptr<ui::Button>& buyInfoButton() const { return buyInfoButton_; }
  const std::shared_ptr<ui::TableView>& itemTableView() const { return itemTableView_; }
  const std::shared_ptr<RVProductDetailPriceCtr>& productPriceCtr() const { return productPriceCtr_; }
  const std::shared_ptr<RVProductDetailInsuranceCtr>& productInsuranceCtr() const { return productInsuranceCtr_; }
  const std::shared_ptr<RVProductDetailMaintainCtr>& productMaintainCtr() const { return productMaintainCtr_; }
  const std::shared_ptr<WQSegmentCtr>& segmentCtr() const { return segmentCtr_; }
  const std::shared_ptr<RVDealerDetailContact>& contact() const { return contact_; }
  const base::Value& selectDict() const { return selectDict_; }
  const base::Value& intention() const { return intention_; }
  const base::Value& sellProductId() const { return sellProductId_; }
  // The report sheet while it shows.
  std::shared_ptr<ui::ActionSheet> errorSheet() const { return errorSheet_.lock(); }

 protected:
  ProductDetailCtr();

 private:
  void UIAndDataInit();
  void buildHeader(double width);
  void buildBottomBar(double width, double top);
  void setBuyable(bool buyable);
  // Whether `page` is the page of the tab on show.
  bool isOnShow(const RVProductDetailPage& page) const;
  void showErrorSheet();
  void openMessages();

  base::Value information_;
  ProductRecord product_;  // information_ as read once
  unsigned long reqType_ = 0;
  base::Value selectDict_;
  base::Value intention_;
  base::Value sellProductId_;
  base::Value itemDataArr_ = base::Value::array();
  std::shared_ptr<RVDealerDetailContact> contact_;
  std::shared_ptr<ui::ScrollView> mainScroll_;
  std::shared_ptr<ui::ImageView> productDetailImg_;
  std::shared_ptr<ui::Label> productName_;
  std::shared_ptr<ui::Label> price_;
  std::shared_ptr<ui::Button> talkButton_;
  std::shared_ptr<ui::Button> shopButton_;
  std::shared_ptr<ui::Button> addCartBt_;
  std::shared_ptr<ui::Button> buyBt_;
  std::shared_ptr<ui::Button> moreButton_;
  std::shared_ptr<ui::Button> cartButton_;
  std::shared_ptr<ui::Button> buyInfoButton_;
  std::shared_ptr<ui::TableView> itemTableView_;
  std::shared_ptr<RVProductDetailPriceCtr> productPriceCtr_;
  std::shared_ptr<RVProductDetailInsuranceCtr> productInsuranceCtr_;
  std::shared_ptr<RVProductDetailMaintainCtr> productMaintainCtr_;
  std::shared_ptr<WQSegmentCtr> segmentCtr_;
  std::weak_ptr<ui::ActionSheet> errorSheet_;
};
