#pragma once

#include "Platform/ui/Geometry.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class MenuPanel;
class Responder;
class View;

/// One command of the edit menu: a title and the action name it sends.
struct MenuItem {
  std::string title;
  std::string action;  // as the original spelt the selector ("copyMenuAction:")

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

/// The shared edit menu: items, a target rect in a view, and whether it shows. An
/// item's action travels the responder chain from the focus holder (else from the
/// target view): the first responder that answers it by name performs it (see
/// base::Object). The menu shows only the items someone on that chain answers, and
/// hides after an item was chosen. Showing and hiding post the will/did notifications.
/// While visible it is on screen as a MenuPanel over the target rect, whose items answer
/// taps; a touch elsewhere hides it. Main thread only.
class MenuController {
 public:
  static constexpr std::string_view kWillShowMenuNotification = "UIMenuControllerWillShowMenuNotification";
  static constexpr std::string_view kDidShowMenuNotification = "UIMenuControllerDidShowMenuNotification";
  static constexpr std::string_view kWillHideMenuNotification = "UIMenuControllerWillHideMenuNotification";
  static constexpr std::string_view kDidHideMenuNotification = "UIMenuControllerDidHideMenuNotification";

  static std::shared_ptr<MenuController> sharedMenuController();

  const std::vector<MenuItem>& menuItems() const { return items_; }
  void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
  void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);
  const Rect& targetRect() const { return targetRect_; }
  std::shared_ptr<View> targetView() const { return targetView_.lock(); }

  bool isMenuVisible() const { return visible_; }
  // Showing with no item anyone answers shows nothing.
  void setMenuVisible(bool visible, bool animated = false);
  bool lastVisibilityAnimated() const { return animated_; }
  void update() {}

  // The items someone on the chain answers, in order.
  std::vector<MenuItem> visibleMenuItems() const;
  // Chooses the item with that title as a tap would; false when it is not shown.
  bool performItem(std::string_view title);
  // The menu on screen while visible.
  std::shared_ptr<MenuPanel> panel() const { return panel_; }

  static void resetForTesting();

 private:
  MenuController() = default;
  void showPanel();
  std::shared_ptr<Responder> chainStart() const;

  std::vector<MenuItem> items_;
  Rect targetRect_;
  std::weak_ptr<View> targetView_;
  bool visible_ = false;
  bool animated_ = false;
  std::shared_ptr<MenuPanel> panel_;
};

}  // namespace ui
