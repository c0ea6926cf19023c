#include "Catalogue/RVHomeCtr.hpp"

std::shared_ptr<RVHomeCtr> RVHomeCtr::create() {
  auto screen = std::shared_ptr<RVHomeCtr>(new RVHomeCtr());
  screen->setTitle("RVHomeCtr");
  return screen;
}

RVHomeCtr::RVHomeCtr() = default;
