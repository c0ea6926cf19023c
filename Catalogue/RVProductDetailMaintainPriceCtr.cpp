#include "Catalogue/RVProductDetailMaintainPriceCtr.hpp"

std::shared_ptr<RVProductDetailMaintainPriceCtr> RVProductDetailMaintainPriceCtr::create() {
  return std::shared_ptr<RVProductDetailMaintainPriceCtr>(new RVProductDetailMaintainPriceCtr());
}

void RVProductDetailMaintainPriceCtr::setDistanceArr(const base::Value& rows, const std::string& /*maxDistance*/,
                                                     const std::string& /*minDistance*/,
                                                     const std::string& /*aveDistance*/) {
  dataArr_ = rows;
}
