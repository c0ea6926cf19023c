/*
 * Supplies the values and sub-pages that make the shared need page the one for need 0; loading,
 * layout and reporting stay in the base class.
 */
#include "Catalogue/RVProductDetailPriceCtr.hpp"

#include "Catalogue/ProductCommentCtr.hpp"

#include <utility>

std::shared_ptr<RVProductDetailPriceCtr> RVProductDetailPriceCtr::initWithInfor(base::Value information) {
  // std::make_shared cannot reach the protected constructor, hence the plain new.
  return std::shared_ptr<RVProductDetailPriceCtr>(new RVProductDetailPriceCtr(std::move(information)));
}

RVProductDetailPriceCtr::RVProductDetailPriceCtr(base::Value information)
    : RVProductDetailPage(Family{.need = 0,
                                 .intentionFormat = "意向金:¥%@",
                                 .intentionFontSize = 12,
                                 .intentionWidth = 120,
                                 .buyPercentWidth = 55,
                                 .popUpNeedsBothLists = true},
                          std::move(information)) {}

std::vector<std::string> RVProductDetailPriceCtr::subTitles() const {
  // Must stay in the order of the controllers that makeSubPages returns.
  return {"指数", "配置参数", "评论"};
}

std::vector<std::shared_ptr<ui::ViewController>> RVProductDetailPriceCtr::makeSubPages() {
  // Kept in members as well as returned, so the accessors reach the same objects the segments
  // show.
  productPriceIndexCtr_ = RVProductPirceIndexCtr::initWithInfor(information());
  productParamerterCtr_ = ProductParamerterCtr::initWithInfor(information());
  productCommentCtr_ = ProductCommentCtr::create();
  return {productPriceIndexCtr_, productParamerterCtr_, productCommentCtr_};
}
