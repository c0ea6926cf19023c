/*
 * Adds centre accessors and screen areas to the frame functions that the header takes over from
 * Position. The areas are computed from the main screen's application frame at every call, so a
 * view made from them keeps its size when that frame changes later.
 */
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/View.hpp"
#include "Widgets/UIView+Frame.hpp"

namespace Frame {

namespace {

constexpr double kStatusBarHeight = 20;
constexpr double kNavigationBarHeight = 44;

}  // namespace

double centerX(const ui::View& view) {
  return view.center().x;
}
double centerY(const ui::View& view) {
  return view.center().y;
}

void setCenterX(ui::View& view, double x) {
  view.setCenter({x, view.center().y});
}
void setCenterY(ui::View& view, double y) {
  view.setCenter({view.center().x, y});
}

ui::Rect mainFrame() {
  ui::Rect app = ui::Screen::mainScreen()->applicationFrame();
  return ui::Rect(0, 0, app.width(), app.height() - kStatusBarHeight - kNavigationBarHeight);
}

ui::Rect fullScreenBound() {
  return ui::Screen::mainScreen()->applicationFrame();
}

std::shared_ptr<ui::View> initWithMainFrame() {
  return ui::View::create(mainFrame());
}

}  // namespace Frame
