#include "Community/RVCarmateTalkCtr.hpp"

#include <utility>

std::shared_ptr<RVCarmateTalkCtr> RVCarmateTalkCtr::initWithReqType(unsigned long need, std::string brandId) {
  return std::shared_ptr<RVCarmateTalkCtr>(new RVCarmateTalkCtr(need, std::move(brandId)));
}

RVCarmateTalkCtr::RVCarmateTalkCtr(unsigned long need, std::string brandId)
    : reqType_(need), brandId_(std::move(brandId)) {}

void RVCarmateTalkCtr::reRequstData() {}
