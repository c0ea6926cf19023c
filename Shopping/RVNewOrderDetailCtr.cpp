#include "Shopping/RVNewOrderDetailCtr.hpp"

std::shared_ptr<RVNewOrderDetailCtr> RVNewOrderDetailCtr::initWithOrderArr(std::vector<std::string> orderIdArr,
                                                                           unsigned long orderDetailState) {
  auto screen = std::shared_ptr<RVNewOrderDetailCtr>(new RVNewOrderDetailCtr());
  screen->setTitle("RVNewOrderDetailCtr");
  screen->orderIdArr_ = std::move(orderIdArr);
  screen->orderDetailState_ = orderDetailState;
  return screen;
}

RVNewOrderDetailCtr::RVNewOrderDetailCtr() = default;
