#pragma once

#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <vector>

namespace ui {

class TabBar;
class TabBarController;

/// What a tab bar controller asks and tells its delegate; all optional.
class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  // Asked when the user taps a tab (also the selected one); false leaves the selection.
  virtual bool shouldSelectViewController(TabBarController& tabs, const std::shared_ptr<ViewController>& controller) {
    (void)tabs;
    (void)controller;
    return true;
  }
  virtual void didSelectViewController(TabBarController& tabs, const std::shared_ptr<ViewController>& controller) {
    (void)tabs;
    (void)controller;
  }
};

/// Controllers side by side behind a tab bar: the selected one's view fills the area
/// above the bar (or the whole view under a translucent bar), and the bar shows each
/// controller's tab bar item. A tap on a tab asks the delegate, then selects (a tap on
/// the selected tab of a navigation controller pops it to its root instead), then tells
/// the delegate; selecting from code asks and tells no one. The bar hides while the
/// selected navigation controller holds a controller that hides the bottom bar.
class TabBarController : public ViewController {
 public:
  static constexpr size_t kNoSelection = static_cast<size_t>(-1);

  static std::shared_ptr<TabBarController> create();

  static constexpr base::ClassInfo kClass{"TabBarController", &ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
  // Keeps the selected controller when it is still there, else selects the first.
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  size_t selectedIndex() const { return selected_; }
  // Out-of-range indexes are ignored.
  void setSelectedIndex(size_t index);
  std::shared_ptr<ViewController> selectedViewController() const;
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
  // What a tap on tab `index` does (see the class comment); true when it selected.
  bool selectTabByUser(size_t index);

  std::shared_ptr<TabBar> tabBar() const { return tabBar_; }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  // A child's tab bar item was replaced.
  void tabBarItemsChanged();
  // Called by the controller's view when its size changes.
  void frameChanged();

  std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override {
    return selectedViewController();
  }
  void loadView() override;

 protected:
  TabBarController();
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  void layoutChildren() override;

 private:
  std::shared_ptr<TabBarController> tabsSelf();
  void select(size_t index);
  void install(const std::shared_ptr<ViewController>& controller);
  bool hidesTabBar() const;

  std::vector<std::shared_ptr<ViewController>> controllers_;
  size_t selected_ = kNoSelection;
  std::shared_ptr<TabBar> tabBar_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
