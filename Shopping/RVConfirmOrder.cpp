#include "Shopping/RVConfirmOrder.hpp"

#include "AppCore/SceneNames.hpp"

std::shared_ptr<RVConfirmOrder> RVConfirmOrder::initWithArrData(base::Value arrData, std::string price, Block block) {
  auto screen = std::shared_ptr<RVConfirmOrder>(new RVConfirmOrder());
  screen->setTitle("RVConfirmOrder");
  screen->arrData_ = std::move(arrData);
  screen->price_ = std::move(price);
  screen->fBlock_ = block ? std::move(block) : [] {};
  return screen;
}

RVConfirmOrder::RVConfirmOrder() {
  answer(scenes::kSetIsFromProduct, [this](const base::Value& flag) { isFromProduct_ = flag.boolValue(); });
  answer(scenes::kConfirmOrderInit, [this](const base::Value& input) {
    arrData_ = input["arrData"];
    price_ = input["price"].isNil() ? std::string() : input["price"].description();
  });
}
