#include "Community/RVMessageCtr.hpp"

#include "AppCore/SceneNames.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/WQSegmentCtr.hpp"

std::shared_ptr<RVMessageCtr> RVMessageCtr::create() {
  auto screen = std::shared_ptr<RVMessageCtr>(new RVMessageCtr());
  screen->setTitle("RVMessageCtr");
  return screen;
}

RVMessageCtr::RVMessageCtr() {
  answer(scenes::kMessageSelectPage, [this](const base::Value& index) {
    view();  // the container comes with the view
    if (segmentCtr_) { segmentCtr_->setSelect(static_cast<long>(index.integerValue())); }
  });
  answer(scenes::kSetUnapplyCount, [](const base::Value&) {});
}

namespace {

// The conversation list lives in the chat subsystem: made by its scene name.
std::shared_ptr<ui::ViewController> conversationPage() {
  auto page = scenes::instantiate(scenes::kConversationList);
  return page ? page : BaseController::create();
}

}  // namespace

void RVMessageCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  segmentCtr_ = WQSegmentCtr::create(ui::Rect(0, 0, screen.width(), screen.height() - 49 - 44 - 20), {"对话列表"},
                                     {conversationPage()}, 2);
  view()->addSubview(segmentCtr_->view());
}
