/*
 * Shows one of several child controllers at a time above a tab bar. A tap goes from the bar to
 * selectTabByUser, which asks the delegate and then calls select; selection from code goes to
 * select directly and skips the delegate. Both select and setViewControllers swap the child views
 * between the begin and end of the appearance transitions, then call layoutChildren to place the
 * bar and the selected child. Until the container view is loaded just the list, index and bar
 * items change, and loadView installs the selected child later.
 */
#include "Platform/ui/TabBarController.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBar.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/View.hpp"

#include <algorithm>

namespace ui {

namespace {

// Passes its layout on to the controller, so a resize also moves the bar and the child. The owner
// is held weakly because the controller owns this view.
class TabBarControllerView : public View {
 public:
  static std::shared_ptr<TabBarControllerView> create(const Rect& frame, std::weak_ptr<TabBarController> owner) {
    auto view = std::shared_ptr<TabBarControllerView>(new TabBarControllerView(frame));
    view->owner_ = std::move(owner);
    return view;
  }
  void layoutSubviews() override {
    if (auto owner = owner_.lock()) { owner->frameChanged(); }
  }

 private:
  explicit TabBarControllerView(const Rect& frame) : View(frame) {}
  std::weak_ptr<TabBarController> owner_;
};

}  // namespace

std::shared_ptr<TabBarController> TabBarController::create() {
  return std::shared_ptr<TabBarController>(new TabBarController);
}

TabBarController::TabBarController() {
  Rect screen = Screen::mainScreen()->bounds();
  // Made with the controller rather than with the view, so items and selection can be set before
  // loadView.
  tabBar_ = TabBar::create(Rect(0, screen.height() - TabBar::kHeight, screen.width(), TabBar::kHeight));
}

std::shared_ptr<TabBarController> TabBarController::tabsSelf() {
  return base::weakSelf(this).lock();
}

void TabBarController::loadView() {
  // Wired here rather than in create() so subclasses made by their own factories hear
  // taps too; the bar can only be tapped once the view is loaded.
  std::weak_ptr<TabBarController> weak = tabsSelf();
  tabBar_->setTapHandler([weak](size_t index) {
    if (auto strong = weak.lock()) { strong->selectTabByUser(index); }
  });
  auto container = TabBarControllerView::create(Screen::mainScreen()->bounds(), tabsSelf());
  container->addSubview(tabBar_);
  setView(container);
  if (auto selected = selectedViewController()) { install(selected); }
  layoutChildren();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

void TabBarController::tabBarItemsChanged() {
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& c : controllers_) { items.push_back(c->tabBarItem()); }
  tabBar_->setItems(std::move(items));
  auto selected = selectedViewController();
  tabBar_->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  base::assertMainThread();
  auto keep = tabsSelf();
  std::vector<std::shared_ptr<ViewController>> list;
  for (auto& c : controllers) {
    // Leaves each controller in the list once: later steps find controllers by identity,
    // dereference them without a test, and must not make this one its own child.
    if (!c || c.get() == this || std::find(list.begin(), list.end(), c) != list.end()) { continue; }
    auto parent = c->parentViewController();
    if (parent && parent.get() != this) { continue; }  // belongs to another container
    list.push_back(c);
  }
  auto oldSelected = selectedViewController();
  bool visible = isViewLoaded() && isVisible();
  auto it = std::find(list.begin(), list.end(), oldSelected);
  // The selected controller stays selected wherever it lands. With B selected in A, B, C, the list
  // C, B gives index 1 without transitions, while A, C falls back to index 0. An empty list
  // selects nothing.
  size_t newIndex = it != list.end() ? static_cast<size_t>(it - list.begin()) : (list.empty() ? kNoSelection : 0);
  auto newSelected = newIndex < list.size() ? list[newIndex] : nullptr;
  bool changes = oldSelected != newSelected;
  // The outgoing child is told before its view is taken out below.
  if (changes && visible && oldSelected) { oldSelected->beginAppearanceTransition(false, animated); }
  for (auto& c : controllers_) {
    if (std::find(list.begin(), list.end(), c) == list.end()) {
      c->willMoveToParentViewController(nullptr);
      if (c->isViewLoaded() && c->viewIfLoaded()->superview() == viewIfLoaded()) {
        c->viewIfLoaded()->removeFromSuperview();
      }
    }
  }
  std::vector<std::shared_ptr<ViewController>> added;
  for (auto& c : list) {
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) {
      addChildViewController(c);
      added.push_back(c);
    }
  }
  // The old list lives to the end of the method, because removed controllers are still needed for
  // the final containment calls.
  auto old = std::move(controllers_);
  controllers_ = std::move(list);
  selected_ = newIndex;
  // Reads controllers_ and selected_, so both must be updated first.
  tabBarItemsChanged();
  if (changes && visible && newSelected) { newSelected->beginAppearanceTransition(true, animated); }
  if (newSelected) { install(newSelected); }
  layoutChildren();
  if (changes && visible && oldSelected) { oldSelected->endAppearanceTransition(); }
  if (changes && visible && newSelected) { newSelected->endAppearanceTransition(); }
  for (auto& c : old) {
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) {
      // Removed children leave the parent after their transition has ended.
      c->removeFromParentViewController();
    }
  }
  for (auto& c : added) { c->didMoveToParentViewController(keep); }
}

void TabBarController::setSelectedIndex(size_t index) {
  if (index >= controllers_.size()) { return; }
  select(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  auto it = std::find(controllers_.begin(), controllers_.end(), controller);
  if (it == controllers_.end()) { return; }
  select(static_cast<size_t>(it - controllers_.begin()));
}

// Returns false when the tap is refused: index out of range, item disabled, or the delegate says
// no. A tap on the tab already selected counts as accepted.
bool TabBarController::selectTabByUser(size_t index) {
  base::assertMainThread();
  if (index >= controllers_.size()) { return false; }
  auto keep = tabsSelf();
  auto controller = controllers_[index];
  if (!controller->tabBarItem()->isEnabled()) { return false; }
  if (auto d = delegate()) {
    if (!d->shouldSelectViewController(*this, controller)) { return false; }
  }
  if (index == selected_) {
    // Tapping the current tab again takes its navigation stack back to the root; the delegate
    // still hears of the selection afterwards.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller)) {
      nav->popToRootViewControllerAnimated(/*animated=*/true);
    }
  } else {
    select(index);
  }
  if (auto d = delegate()) { d->didSelectViewController(*this, controller); }
  return true;
}

// Callers check the range; the index is used here without a test. Selecting the current tab does
// nothing, so no transitions are sent for it.
void TabBarController::select(size_t index) {
  base::assertMainThread();
  if (index == selected_) { return; }
  auto keep = tabsSelf();
  auto from = selectedViewController();
  auto to = controllers_[index];
  bool visible = isViewLoaded() && isVisible();
  // Loaded before the transition begins, so the child has its view when it is told that it will
  // appear.
  to->loadViewIfNeeded();
  if (visible) {
    if (from) { from->beginAppearanceTransition(false, false); }
    to->beginAppearanceTransition(true, false);
  }
  if (from && from->isViewLoaded() && from->viewIfLoaded()->superview() == viewIfLoaded()) {
    from->viewIfLoaded()->removeFromSuperview();
  }
  selected_ = index;
  tabBar_->setSelectedItem(to->tabBarItem());
  install(to);
  layoutChildren();
  if (visible) {
    if (from) { from->endAppearanceTransition(); }
    to->endAppearanceTransition();
  }
}

void TabBarController::install(const std::shared_ptr<ViewController>& controller) {
  auto v = viewIfLoaded();
  // Without a container view nothing is installed, and the child's view is not loaded here either.
  if (!v || !controller) { return; }
  auto child = controller->view();
  // Goes below the bar so that the bar stays on top.
  if (child->superview() != v) { v->insertSubviewBelow(child, tabBar_); }
}

bool TabBarController::hidesTabBar() const {
  auto selected = selectedViewController();
  auto nav = std::dynamic_pointer_cast<NavigationController>(selected);
  if (!nav) { return false; }
  // Looks at the whole stack, not just its top, so the bar stays hidden while further screens are
  // pushed over the one that asked for it.
  for (auto& c : nav->viewControllers()) {
    if (c->hidesBottomBarWhenPushed()) { return true; }
  }
  return false;
}

void TabBarController::frameChanged() {
  layoutChildren();
}

void TabBarController::layoutChildren() {
  auto v = viewIfLoaded();
  if (!v) { return; }
  Rect b = v->bounds();
  bool hidden = hidesTabBar();
  tabBar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
  tabBar_->setHidden(hidden);
  tabBar_->layoutIfNeeded();
  auto selected = selectedViewController();
  if (selected && selected->isViewLoaded() && selected->viewIfLoaded()->superview() == v) {
    // In a container 568 high an opaque bar leaves the child 519 points. Under a translucent or
    // hidden bar the child gets the full 568.
    bool shorten = !hidden && !tabBar_->isTranslucent();
    selected->viewIfLoaded()->setFrame(Rect(0, 0, b.width(), shorten ? b.height() - TabBar::kHeight : b.height()));
    // Comes after the frame is set, so a child that is itself a container lays out to its new
    // size.
    static_cast<ViewController&>(*selected).layoutChildren();
  }
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
  if (auto selected = selectedViewController()) { return {selected}; }
  return {};
}

}  // namespace ui
