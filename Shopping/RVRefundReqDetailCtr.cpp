#include "Shopping/RVRefundReqDetailCtr.hpp"

#include "AppCore/SceneNames.hpp"

std::shared_ptr<RVRefundReqDetailCtr> RVRefundReqDetailCtr::create() {
  auto screen = std::shared_ptr<RVRefundReqDetailCtr>(new RVRefundReqDetailCtr());
  screen->setTitle("RVRefundReqDetailCtr");
  return screen;
}

RVRefundReqDetailCtr::RVRefundReqDetailCtr() {
  answer(scenes::kSetOrderId, [this](const base::Value& id) { orderId_ = id.isNil() ? "" : id.description(); });
}
