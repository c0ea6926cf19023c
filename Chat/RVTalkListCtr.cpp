#include "Chat/RVTalkListCtr.hpp"

std::shared_ptr<RVTalkListCtr> RVTalkListCtr::create() {
  return std::shared_ptr<RVTalkListCtr>(new RVTalkListCtr());
}
