/*
 * Fills in the maintenance variant of the shared detail page, with need 2 and a price and a
 * comment tab. applyToSubPages() takes the maintenance rows, limits and distance out of a record
 * and gives them to the price page; the comment page gets nothing from it.
 */
#include "Catalogue/RVProductDetailMaintainCtr.hpp"

#include "AppCore/ParamPair.hpp"
#include "Catalogue/ProductCommentCtr.hpp"
#include "Catalogue/ProductRecord.hpp"

#include <utility>

std::shared_ptr<RVProductDetailMaintainCtr> RVProductDetailMaintainCtr::initWithInfor(base::Value information) {
  return std::shared_ptr<RVProductDetailMaintainCtr>(new RVProductDetailMaintainCtr(std::move(information)));
}

RVProductDetailMaintainCtr::RVProductDetailMaintainCtr(base::Value information)
    : RVProductDetailPage(Family{.need = 2,
                                 .intentionFormat = "意向金：¥%@",
                                 .intentionFontSize = 13,
                                 .intentionWidth = 125,
                                 .buyPercentWidth = 50,
                                 .popUpNeedsBothLists = false},
                          std::move(information)) {}

std::vector<std::string> RVProductDetailMaintainCtr::subTitles() const {
  return {"价格", "评论"};
}

// Same order as subTitles(). The typed members are kept because applyToSubPages() needs the price
// page itself, not just a ui::ViewController.
std::vector<std::shared_ptr<ui::ViewController>> RVProductDetailMaintainCtr::makeSubPages() {
  productMaintainPriceCtr_ = RVProductDetailMaintainPriceCtr::create();
  productCommentCtr_ = ProductCommentCtr::create();
  return {productMaintainPriceCtr_, productCommentCtr_};
}

void RVProductDetailMaintainCtr::applyToSubPages(const base::Value& record) {
  const ProductOfferRecord offer = ProductOfferRecord::from(record);
  // Without maintenance rows the price page is left untouched, so an empty list neither clears its
  // texts nor reloads its chart.
  if (offer.maintainIndex.size() == 0 || !productMaintainPriceCtr_) { return; }
  productMaintainPriceCtr_->setDistanceArr(offer.maintainIndex, offer.maintainMax, offer.maintainMin,
                                           offer.maintainDistance);
}
