#include "Community/RVPublishCarMateTalkCtr.hpp"

#include <utility>

std::shared_ptr<RVPublishCarMateTalkCtr> RVPublishCarMateTalkCtr::initWithBlock(Block block) {
  auto screen = std::shared_ptr<RVPublishCarMateTalkCtr>(new RVPublishCarMateTalkCtr(std::move(block)));
  screen->setTitle("RVPublishCarMateTalkCtr");
  return screen;
}

RVPublishCarMateTalkCtr::RVPublishCarMateTalkCtr(Block block) : block_(std::move(block)) {}
