#include "Community/PersonInfoCtr.hpp"

std::shared_ptr<PersonInfoCtr> PersonInfoCtr::create() {
  auto screen = std::shared_ptr<PersonInfoCtr>(new PersonInfoCtr());
  screen->setTitle("PersonInfoCtr");
  return screen;
}

PersonInfoCtr::PersonInfoCtr() {
  // Handlers are owned by this object, so `this` outlives them.
  answer("setInformation:", [this](const base::Value& information) { setInformation(information); });
}
