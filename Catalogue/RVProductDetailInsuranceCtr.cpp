/*
 * Fills in the insurance variant of the shared detail page: its settings, two tabs and the
 * hand-over of the price data. makeSubPages() keeps its pages in members as well as returning
 * them, so that applyToSubPages() can later reach the price page.
 */
#include "Catalogue/RVProductDetailInsuranceCtr.hpp"

#include "Catalogue/ProductCommentCtr.hpp"
#include "Catalogue/ProductRecord.hpp"

#include <utility>

std::shared_ptr<RVProductDetailInsuranceCtr> RVProductDetailInsuranceCtr::initWithInfor(base::Value information) {
  return std::shared_ptr<RVProductDetailInsuranceCtr>(new RVProductDetailInsuranceCtr(std::move(information)));
}

RVProductDetailInsuranceCtr::RVProductDetailInsuranceCtr(base::Value information)
    : RVProductDetailPage(Family{.need = 1,
                                 .intentionFormat = "意向金：¥%@",
                                 .intentionFontSize = 13,
                                 .intentionWidth = 125,
                                 .buyPercentWidth = 50,
                                 .popUpNeedsBothLists = false},
                          std::move(information)) {}

std::vector<std::string> RVProductDetailInsuranceCtr::subTitles() const {
  return {"价格", "评论"};
}

// The pages are in the same order as subTitles(), price first and comments second; change both
// together.
std::vector<std::shared_ptr<ui::ViewController>> RVProductDetailInsuranceCtr::makeSubPages() {
  productInsurancePriceCtr_ = RVProductDetailInsurancePriceCtr::create();
  productCommentCtr_ = ProductCommentCtr::create();
  return {productInsurancePriceCtr_, productCommentCtr_};
}

void RVProductDetailInsuranceCtr::applyToSubPages(const base::Value& record) {
  const base::Value index = ProductOfferRecord::from(record).insuranceIndex;
  // An empty index is not passed on, so the price page keeps what it showed; the null test covers
  // a call before makeSubPages() has run.
  if (index.size() > 0 && productInsurancePriceCtr_) { productInsurancePriceCtr_->setInsuranceData(index); }
}
