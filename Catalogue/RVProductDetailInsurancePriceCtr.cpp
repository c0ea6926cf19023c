#include "Catalogue/RVProductDetailInsurancePriceCtr.hpp"

std::shared_ptr<RVProductDetailInsurancePriceCtr> RVProductDetailInsurancePriceCtr::create() {
  return std::shared_ptr<RVProductDetailInsurancePriceCtr>(new RVProductDetailInsurancePriceCtr());
}

void RVProductDetailInsurancePriceCtr::setInsuranceData(const base::Value& record) {
  insuranceData_ = record;
}
