#include "Platform/ui/MenuController.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/View.hpp"

namespace ui {

namespace {

void post(std::string_view name) {
  base::NotificationCenter::defaultCenter().postNotificationName(std::string(name));
}

}  // namespace

std::shared_ptr<MenuController> MenuController::sharedMenuController() {
  static auto* menu = new std::shared_ptr<MenuController>(new MenuController);  // process-wide, never destroyed
  base::registerResetForTesting("ui::MenuController", &MenuController::resetForTesting);
  return *menu;
}

void MenuController::resetForTesting() {
  auto menu = sharedMenuController();
  menu->items_.clear();
  menu->targetRect_ = Rect();
  menu->targetView_.reset();
  menu->visible_ = false;
  menu->animated_ = false;
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
  targetRect_ = rect;
  targetView_ = view;
}

std::shared_ptr<Responder> MenuController::chainStart() const {
  if (auto first = Keyboard::firstResponder()) { return first; }
  return targetView_.lock();
}

std::vector<MenuItem> MenuController::visibleMenuItems() const {
  std::vector<MenuItem> shown;
  auto start = chainStart();
  if (!start) { return shown; }
  for (auto& item : items_) {
    if (start->targetForAction(item.action)) { shown.push_back(item); }
  }
  return shown;
}

void MenuController::setMenuVisible(bool visible, bool animated) {
  animated_ = animated;
  if (visible == visible_) { return; }
  if (visible) {
    if (visibleMenuItems().empty()) { return; }
    post(kWillShowMenuNotification);
    visible_ = true;
    post(kDidShowMenuNotification);
  } else {
    post(kWillHideMenuNotification);
    visible_ = false;
    post(kDidHideMenuNotification);
  }
}

bool MenuController::performItem(std::string_view title) {
  if (!visible_) { return false; }
  auto start = chainStart();
  if (!start) { return false; }
  for (auto& item : visibleMenuItems()) {
    if (item.title != title) { continue; }
    auto target = start->targetForAction(item.action);
    setMenuVisible(false);
    if (target) { target->perform(item.action); }
    return true;
  }
  return false;
}

}  // namespace ui
