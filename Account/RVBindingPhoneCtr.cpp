#include "Account/RVBindingPhoneCtr.hpp"

std::shared_ptr<RVBindingPhoneCtr> RVBindingPhoneCtr::create() {
  auto screen = std::shared_ptr<RVBindingPhoneCtr>(new RVBindingPhoneCtr());
  screen->setTitle("RVBindingPhoneCtr");
  return screen;
}

RVBindingPhoneCtr::RVBindingPhoneCtr() = default;
