#include "Account/RVMineCtr.hpp"

std::shared_ptr<RVMineCtr> RVMineCtr::create() {
  auto screen = std::shared_ptr<RVMineCtr>(new RVMineCtr());
  screen->setTitle("RVMineCtr");
  return screen;
}

RVMineCtr::RVMineCtr() = default;
