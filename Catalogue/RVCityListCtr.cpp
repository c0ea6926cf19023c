#include "Catalogue/RVCityListCtr.hpp"

std::shared_ptr<RVCityListCtr> RVCityListCtr::create(std::int64_t selectType, base::Value cityName) {
  auto screen = std::shared_ptr<RVCityListCtr>(new RVCityListCtr(selectType, std::move(cityName)));
  screen->setTitle("RVCityListCtr");
  return screen;
}

RVCityListCtr::RVCityListCtr(std::int64_t selectType, base::Value cityName)
    : selectType_(selectType), cityName_(std::move(cityName)) {}
