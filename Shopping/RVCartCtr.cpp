#include "Shopping/RVCartCtr.hpp"

#include "AppCore/SceneNames.hpp"

std::shared_ptr<RVCartCtr> RVCartCtr::create() {
  auto screen = std::shared_ptr<RVCartCtr>(new RVCartCtr());
  screen->setTitle("RVCartCtr");
  return screen;
}

RVCartCtr::RVCartCtr() {
  answer(scenes::kSetIsFromProduct, [this](const base::Value& flag) { isFromProduct_ = flag.boolValue(); });
}
