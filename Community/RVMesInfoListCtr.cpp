#include "Community/RVMesInfoListCtr.hpp"

#include <utility>

std::shared_ptr<RVMesInfoListCtr> RVMesInfoListCtr::initWithReqType(unsigned long need, std::string brandId) {
  return std::shared_ptr<RVMesInfoListCtr>(new RVMesInfoListCtr(need, std::move(brandId)));
}

RVMesInfoListCtr::RVMesInfoListCtr(unsigned long need, std::string brandId)
    : reqType_(need), brandId_(std::move(brandId)) {}
