#include "Catalogue/RVProductPirceIndexCtr.hpp"

std::shared_ptr<RVProductPirceIndexCtr> RVProductPirceIndexCtr::initWithInfor(base::Value information) {
  auto page = std::shared_ptr<RVProductPirceIndexCtr>(new RVProductPirceIndexCtr());
  page->information_ = std::move(information);
  return page;
}
