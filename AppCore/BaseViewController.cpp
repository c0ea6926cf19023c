/*
 * Creates a plain screen that, after the base class has loaded, turns off layout beneath the bars.
 */
#include "AppCore/BaseViewController.hpp"

#include "Platform/ui/StatusBarStyle.hpp"

std::shared_ptr<BaseViewController> BaseViewController::create() {
  return std::shared_ptr<BaseViewController>(new BaseViewController);
}

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::kNone);
}
