#include "Shopping/RVRefundReqCtr.hpp"

std::shared_ptr<RVRefundReqCtr> RVRefundReqCtr::initWithData(base::Value record, Handle handleBlock) {
  auto screen = std::shared_ptr<RVRefundReqCtr>(new RVRefundReqCtr());
  screen->setTitle("RVRefundReqCtr");
  screen->dict_ = std::move(record);
  screen->handleBlock_ = std::move(handleBlock);
  return screen;
}

RVRefundReqCtr::RVRefundReqCtr() = default;
