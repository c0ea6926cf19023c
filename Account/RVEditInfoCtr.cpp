#include "Account/RVEditInfoCtr.hpp"

#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/SceneRegistry.hpp"

std::shared_ptr<RVEditInfoCtr> RVEditInfoCtr::create() {
  auto screen = std::shared_ptr<RVEditInfoCtr>(new RVEditInfoCtr());
  screen->setTitle("RVEditInfoCtr");
  return screen;
}

RVEditInfoCtr::RVEditInfoCtr() = default;

void RVEditInfoCtr::registerScenes() {
  ui::SceneRegistry::registerScene("EditInfo", "editInfoNav",
                                   [] { return ui::NavigationController::create(RVEditInfoCtr::create()); });
}
