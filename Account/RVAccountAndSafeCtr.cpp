#include "Account/RVAccountAndSafeCtr.hpp"

std::shared_ptr<RVAccountAndSafeCtr> RVAccountAndSafeCtr::create() {
  auto screen = std::shared_ptr<RVAccountAndSafeCtr>(new RVAccountAndSafeCtr());
  screen->setTitle("RVAccountAndSafeCtr");
  return screen;
}

RVAccountAndSafeCtr::RVAccountAndSafeCtr() = default;
