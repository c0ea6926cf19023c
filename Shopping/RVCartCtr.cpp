#include "Shopping/RVCartCtr.hpp"

std::shared_ptr<RVCartCtr> RVCartCtr::create() {
  auto screen = std::shared_ptr<RVCartCtr>(new RVCartCtr());
  screen->setTitle("RVCartCtr");
  return screen;
}

RVCartCtr::RVCartCtr() = default;
