/*
 * Keeps the edit menu's items and asks the responder chain, afresh on each call, which of them
 * someone answers. Showing builds a MenuPanel whose callbacks lead back here: a chosen title to
 * performItem, a touch elsewhere to setMenuVisible(false).
 */
#include "Platform/ui/MenuController.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/MenuPanel.hpp"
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
  menu->panel_.reset();
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
  targetRect_ = rect;
  targetView_ = view;
}

// The focus holder wins over the target view. With neither the result is null, so no item shows.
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
  // Recorded even when the visibility does not change or no item can be shown.
  animated_ = animated;
  if (visible == visible_) { return; }
  if (visible) {
    if (visibleMenuItems().empty()) { return; }
    post(kWillShowMenuNotification);
    visible_ = true;
    showPanel();
    post(kDidShowMenuNotification);
  } else {
    post(kWillHideMenuNotification);
    // The flag and the panel pointer are cleared before the panel is dismissed, so a nested call
    // to hide returns at once.
    visible_ = false;
    if (auto panel = std::exchange(panel_, nullptr)) {
      panel->dismissWithClickedButtonIndex(ModalAlert::kNoButton, animated);
    }
    post(kDidHideMenuNotification);
  }
}

void MenuController::showPanel() {
  std::vector<std::string> titles;
  for (auto& item : visibleMenuItems()) { titles.push_back(item.title); }
  Rect target = targetRect_;
  // The panel wants screen points, so the rect is converted out of its view. If the view is gone,
  // the rect is used as it stands.
  if (auto view = targetView_.lock()) { target = view->convertRectToView(targetRect_, nullptr); }
  // The shared menu lives for the whole process: the panel's calls can reach it.
  panel_ = MenuPanel::create(
      titles, target, [this](const std::string& title) { performItem(title); }, [this] { setMenuVisible(false); });
  panel_->show();
}

bool MenuController::performItem(std::string_view title) {
  if (!visible_) { return false; }
  auto start = chainStart();
  if (!start) { return false; }
  for (auto& item : visibleMenuItems()) {
    // With two shown items of the same title, the first one is performed.
    if (item.title != title) { continue; }
    // The target is looked up before hiding, because observers of the hide notifications could
    // move the focus. The menu is already hidden when the action runs.
    auto target = start->targetForAction(item.action);
    setMenuVisible(false);
    if (target) { target->perform(item.action); }
    return true;
  }
  return false;
}

}  // namespace ui
