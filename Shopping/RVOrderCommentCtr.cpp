#include "Shopping/RVOrderCommentCtr.hpp"

std::shared_ptr<RVOrderCommentCtr> RVOrderCommentCtr::initWithDic(base::Value record) {
  auto screen = std::shared_ptr<RVOrderCommentCtr>(new RVOrderCommentCtr());
  screen->setTitle("RVOrderCommentCtr");
  screen->mutdic_ = std::move(record);
  return screen;
}

RVOrderCommentCtr::RVOrderCommentCtr() = default;
