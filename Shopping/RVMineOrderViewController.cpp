#include "Shopping/RVMineOrderViewController.hpp"

std::shared_ptr<RVMineOrderViewController> RVMineOrderViewController::create() {
  auto screen = std::shared_ptr<RVMineOrderViewController>(new RVMineOrderViewController());
  screen->setTitle("RVMineOrderViewController");
  return screen;
}

RVMineOrderViewController::RVMineOrderViewController() = default;
