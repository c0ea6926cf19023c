/*
 * Shows a fixed red panel, 400 points high, leaving a margin of 20 points on either side of the
 * screen's width.
 */
#include "Shopping/RVCommentCtr.hpp"

#include "Platform/ui/Screen.hpp"

std::shared_ptr<RVCommentCtr> RVCommentCtr::create() {
  return std::shared_ptr<RVCommentCtr>(new RVCommentCtr());
}

void RVCommentCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  auto panel = ui::View::create(ui::Rect(20, 0, ui::Screen::mainScreen()->bounds().width() - 40, 400));
  panel->setBackgroundColor(ui::Color::red());
  view()->addSubview(panel);
}
