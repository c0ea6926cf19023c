#include "Community/RVMessageCtr.hpp"

std::shared_ptr<RVMessageCtr> RVMessageCtr::create() {
  auto screen = std::shared_ptr<RVMessageCtr>(new RVMessageCtr());
  screen->setTitle("RVMessageCtr");
  return screen;
}

RVMessageCtr::RVMessageCtr() = default;
