/*
 * Keeps a stack of view controllers in step with a navigation bar and with the view shown beneath
 * it. Push, pop and set calls first finish a running custom transition, then record the old and
 * new state in a Change, alter stack_ and, when the top differs, hand the Change to transition().
 * That syncs the bar, tells the delegate, begins the appearance calls and either calls finish() at
 * once or leaves it to an animator's completion. finish() swaps the views and settles parentage,
 * or restores the old stack on cancel. Layout goes through layoutChildren() and
 * frameForViewController(), which share the status bar offset.
 */
#include "Platform/ui/NavigationController.hpp"

#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBar.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/View.hpp"

#include <algorithm>

namespace ui {

namespace {

// The navigation controller's view: it places the bar and the top view when resized.
class NavigationView : public View {
 public:
  static std::shared_ptr<NavigationView> create(const Rect& frame, std::weak_ptr<NavigationController> owner) {
    auto view = std::shared_ptr<NavigationView>(new NavigationView(frame));
    // The owner is held weakly because the controller owns this view; a strong pointer would keep
    // both alive forever.
    view->owner_ = std::move(owner);
    return view;
  }
  void layoutSubviews() override {
    if (auto owner = owner_.lock()) { owner->frameChanged(); }
  }

 private:
  explicit NavigationView(const Rect& frame) : View(frame) {}
  std::weak_ptr<NavigationController> owner_;
};

bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const std::shared_ptr<ViewController>& c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root) {
  auto nav = std::shared_ptr<NavigationController>(new NavigationController);
  std::weak_ptr<NavigationController> weak = nav;
  // The bar belongs to the controller and stores this handler, so capturing a strong pointer would
  // form a cycle.
  nav->bar_->setBackHandler([weak] {
    if (auto strong = weak.lock()) { strong->popViewControllerAnimated(/*animated=*/true); }
  });
  // The stack is filled here rather than in the constructor because the stack methods call
  // navSelf(), which needs a shared pointer that already owns the object.
  if (root) { nav->setViewControllers({root}, /*animated=*/false); }
  return nav;
}

NavigationController::NavigationController() {
  bar_ = NavigationBar::create(
      Rect(0, Screen::kStatusBarHeight, Screen::mainScreen()->bounds().width(), NavigationBar::kHeight));
}

std::shared_ptr<NavigationController> NavigationController::navSelf() {
  return base::weakSelf(this).lock();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
  return bar_;
}

void NavigationController::loadView() {
  auto container = NavigationView::create(Screen::mainScreen()->bounds(), navSelf());
  // The bar goes in first so that install() can insert the top view below it, and setView() comes
  // before install(), which does nothing until the view is loaded.
  container->addSubview(bar_);
  setView(container);
  if (auto top = topViewController()) { install(top); }
  layoutChildren();
}

// ---- layout

double NavigationController::statusBarOffset() const {
  if (Application::sharedApplication()->isStatusBarHidden()) { return 0; }
  double y = 0;
  // Only the part of the status bar that overlaps this view counts: a view at y = 0 gets the full
  // height, one starting at or below the status bar's lower edge gets 0. Without a window y stays
  // 0, so the full height applies.
  if (auto v = viewIfLoaded(); v && v->window()) { y = v->convertPointToView({0, 0}, nullptr).y; }
  return std::max(0.0, Screen::kStatusBarHeight - y);
}

// Works before the view is loaded by using the screen's bounds instead. For example, in a view 480
// high with a status bar offset of 20, a controller that does not extend under the bar gets top 20
// + 44 = 64 and height 416; with the bar hidden it gets top 0 and height 480.
Rect NavigationController::frameForViewController(const ViewController& controller) const {
  auto v = viewIfLoaded();
  Rect b = v ? v->bounds() : Screen::mainScreen()->bounds();
  double top = 0;
  if (!barHidden_) {
    // The top edge flag alone is not enough: under an opaque bar the controller must also opt in
    // through extendedLayoutIncludesOpaqueBars().
    bool extendsTop = (controller.edgesForExtendedLayout() & RectEdge::kTop) &&
                      (bar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
    top = extendsTop ? 0 : statusBarOffset() + NavigationBar::kHeight;
  }
  double bottom = b.height();
  if (auto tabs = tabBarController()) {
    auto tabBar = tabs->tabBar();
    bool underTabBar = !tabBar->isHidden() && tabBar->isTranslucent();
    // Only a shown, translucent tab bar shortens the frame here, and only for a controller that
    // does not extend to the bottom edge.
    if (underTabBar && !(controller.edgesForExtendedLayout() & RectEdge::kBottom)) { bottom -= TabBar::kHeight; }
  }
  return Rect(0, top, b.width(), std::max(0.0, bottom - top));
}

void NavigationController::frameChanged() {
  layoutChildren();
}

void NavigationController::layoutChildren() {
  auto v = viewIfLoaded();
  if (!v) { return; }
  bar_->setFrame(Rect(0, statusBarOffset(), v->bounds().width(), NavigationBar::kHeight));
  bar_->setHidden(barHidden_);
  bar_->layoutIfNeeded();
  auto top = topViewController();
  // Places the top view only if it is already inside the container, so a layout pass never loads
  // or inserts a view; install() does that.
  if (top && top->isViewLoaded() && top->viewIfLoaded()->superview() == v) {
    top->viewIfLoaded()->setFrame(frameForViewController(*top));
    static_cast<ViewController&>(*top).layoutChildren();
  }
}

// Makes the controller's view the content below the bar. The frame is set before insertion, and a
// view that is already in place is only resized, so calling this again for the same controller is
// harmless.
void NavigationController::install(const std::shared_ptr<ViewController>& controller) {
  auto v = viewIfLoaded();
  if (!v || !controller) { return; }
  auto child = controller->view();
  child->setFrame(frameForViewController(*controller));
  if (child->superview() != v) { v->insertSubviewBelow(child, bar_); }
  static_cast<ViewController&>(*controller).layoutChildren();
}

// Does nothing for a null controller, an unloaded view or a view that now sits elsewhere. finish()
// relies on this, as it can call it twice for the same departing controller.
void NavigationController::removeView(const std::shared_ptr<ViewController>& controller) {
  auto v = viewIfLoaded();
  if (!v || !controller || !controller->isViewLoaded()) { return; }
  auto child = controller->viewIfLoaded();
  if (child->superview() == v) { child->removeFromSuperview(); }
}

// Rebuilds the bar's items from stack_, one per controller in the same order. It has to run after
// each change of stack_, the rollback of a cancelled transition included, or the title and back
// button would show the wrong items.
void NavigationController::syncBar() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& c : stack_) { items.push_back(c->navigationItem()); }
  bar_->setItems(std::move(items));
}

void NavigationController::tabBarNeedsUpdate() {
  if (auto tabs = tabBarController()) {
    // The call goes through the base class reference for access, and still dispatches virtually.
    static_cast<ViewController&>(*tabs).layoutChildren();
  } else {
    layoutChildren();
  }
}

// The bar changes at once in either case; the animated flag is only recorded for
// lastBarHiddenAnimated().
void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  barHidden_ = hidden;
  barHiddenAnimated_ = animated;
  layoutChildren();
}

// ---- appearance

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
  if (auto top = topViewController()) { return {top}; }
  return {};
}

void NavigationController::containerWillAppear(bool animated) {
  auto top = topViewController();
  if (!top) { return; }
  // The delegate hears of a top controller only once: transition() also sets shownTop_, so
  // reappearing with the same top sends nothing. pendingDidShow_ carries the matching did-show
  // over to containerDidAppear().
  if (shownTop_.lock() != top) {
    shownTop_ = top;
    pendingDidShow_ = true;
    if (auto d = delegate()) { d->willShowViewController(*this, top, animated); }
  }
  install(top);
  // Runs after the delegate call, which may have hidden or shown the bar.
  layoutChildren();
}

void NavigationController::containerDidAppear(bool animated) {
  if (!pendingDidShow_) { return; }
  // Cleared before the delegate is called, so a nested appearance call cannot send did-show twice.
  pendingDidShow_ = false;
  if (auto top = topViewController()) {
    if (auto d = delegate()) { d->didShowViewController(*this, top, animated); }
  }
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) { return presented; }
  auto top = topViewController();
  if (top && top->presentedViewController()) { return top->presentedViewController(); }
  return top;
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const {
  return bar_->barStyle() == BarStyle::black ? StatusBarStyle::lightContent : StatusBarStyle::defaultStyle;
}

std::shared_ptr<ViewController> NavigationController::childViewControllerForStatusBarStyle() const {
  // With the bar hidden its style says nothing about what lies behind the status bar, so the top
  // controller is named instead.
  return barHidden_ ? topViewController() : nullptr;
}

// ---- stack changes

void NavigationController::finishPendingTransition() {
  // The local copy keeps the context alive while it completes, because finish() resets context_
  // during that call. A transition already marked as cancelled is completed as cancelled, which
  // restores the old stack.
  if (auto context = context_) { context->completeTransition(/*didComplete=*/!context->transitionWasCancelled()); }
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  base::assertMainThread();
  if (!controller || controller->parentViewController() || controller->presentingViewController()) { return; }
  // Holds a reference for the whole call, since delegate and appearance callbacks may drop the
  // last outside one.
  auto keep = navSelf();
  // Has to come before `from` and oldStack are read, because completing a cancelled transition
  // puts the previous stack back.
  finishPendingTransition();
  Change change;
  change.from = topViewController();
  change.to = controller;
  change.operation = NavigationOperation::push;
  change.animated = animated;
  change.oldStack = stack_;
  change.added = {controller};
  addChildViewController(controller);
  stack_.push_back(controller);
  transition(std::move(change));
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  auto keep = navSelf();
  // Settled before the size check, as a rollback can change how many controllers there are.
  finishPendingTransition();
  if (stack_.size() < 2) { return nullptr; }
  auto from = stack_.back();
  popToViewController(stack_[stack_.size() - 2], animated);
  return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  base::assertMainThread();
  auto keep = navSelf();
  finishPendingTransition();
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  if (it == stack_.end() || controller == stack_.back()) { return {}; }
  Change change;
  change.from = stack_.back();
  change.to = controller;
  change.operation = NavigationOperation::pop;
  change.animated = animated;
  change.oldStack = stack_;
  // With the stack A, B, C, D and a pop to B, removed becomes C, D and the stack A, B. The copy in
  // oldStack was taken beforehand for a rollback.
  change.removed.assign(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  for (auto& popped : change.removed) { popped->willMoveToParentViewController(nullptr); }
  // Copied for the return value because `change` is moved into transition() next.
  auto popped = change.removed;
  transition(std::move(change));
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) { return {}; }
  return popToViewController(stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  base::assertMainThread();
  auto keep = navSelf();
  finishPendingTransition();
  std::vector<std::shared_ptr<ViewController>> list;
  for (auto& c : controllers) {
    // Drops nulls, the controller itself and repeats; of duplicates the first position wins.
    if (!c || contains(list, c) || c.get() == this) { continue; }
    auto parent = c->parentViewController();
    if (parent && parent.get() != this) { continue; }  // belongs to another container
    list.push_back(c);
  }
  Change change;
  change.from = topViewController();
  change.to = list.empty() ? nullptr : list.back();
  change.animated = animated;
  change.oldStack = stack_;
  // The differences are taken against the old stack, so this must precede the assignment to
  // stack_. Going from A, B, C to A, D, B gives removed C and added D.
  for (auto& c : stack_) {
    if (!contains(list, c)) { change.removed.push_back(c); }
  }
  for (auto& c : list) {
    if (!contains(stack_, c)) { change.added.push_back(c); }
  }
  // A new top that was already in the stack counts as a pop, as B does in that example; a new one,
  // or an empty list, counts as a push.
  change.operation = change.to && contains(stack_, change.to) ? NavigationOperation::pop : NavigationOperation::push;
  for (auto& c : change.removed) { c->willMoveToParentViewController(nullptr); }
  for (auto& c : change.added) { addChildViewController(c); }
  stack_ = std::move(list);
  // Going from A, B to just B, for instance, alters only what lies below the top, so parentage and
  // the bar are updated without appearance or delegate calls.
  if (change.from == change.to) {  // same top: no appearance change
    syncBar();
    for (auto& c : change.removed) {
      removeView(c);
      c->removeFromParentViewController();
    }
    for (auto& c : change.added) { c->didMoveToParentViewController(keep); }
    tabBarNeedsUpdate();
    return;
  }
  transition(std::move(change));
}

void NavigationController::transition(Change change) {
  auto keep = navSelf();
  lastAnimated_ = change.animated;
  lastOperation_ = change.operation;
  syncBar();
  tabBarNeedsUpdate();
  // Stored in the change so that finish() sends the end calls exactly when the begin calls were
  // sent here, even if visibility changes during an animation.
  change.visible = isViewLoaded() && isVisible();
  if (!change.visible) {
    finish(change, /*completed=*/true);
    return;
  }
  auto& from = change.from;
  auto& to = change.to;
  if (to) {
    to->loadViewIfNeeded();
    if (change.operation == NavigationOperation::push) { to->movingToParent_ = true; }
    // Recorded here so that containerWillAppear() does not announce this controller again;
    // finish() sends its did-show, hence the cleared pending flag.
    shownTop_ = to;
    pendingDidShow_ = false;
    if (auto d = delegate()) { d->willShowViewController(*this, to, change.animated); }
  }
  if (from && change.operation == NavigationOperation::pop) { from->movingFromParent_ = true; }
  if (change.animated && from && to) {
    if (auto d = delegate()) {
      change.animator = d->animationControllerForOperation(*this, change.operation, from, to);
    }
  }
  if (from) { from->beginAppearanceTransition(false, change.animated); }
  if (to) { to->beginAppearanceTransition(true, change.animated); }
  if (change.animator) {
    to->loadViewIfNeeded();
    std::weak_ptr<NavigationController> weak = keep;
    auto animator = change.animator;
    TransitionContext::Parts parts;
    parts.container = viewIfLoaded();
    parts.from = from;
    parts.to = to;
    parts.fromInitialFrame = from->isViewLoaded() ? from->viewIfLoaded()->frame() : Rect();
    // Computed after will-show, so a bar the delegate hid there is already taken into account.
    parts.toFinalFrame = frameForViewController(*to);
    parts.animated = true;
    // The callback keeps its own copy of the change, since it may run long after this call
    // returns. The controller is captured weakly because it owns the context that holds this
    // callback.
    parts.onComplete = [weak, change](bool completed) {
      if (auto nav = weak.lock()) { nav->finish(change, completed); }
    };
    context_ = TransitionContext::create(std::move(parts));
    // An animator may complete inside animateTransition(), and finish() then resets context_; this
    // copy keeps the context valid until the call returns.
    auto context = context_;
    animator->animateTransition(context);
    return;
  }
  finish(change, /*completed=*/true);
}

void NavigationController::finish(const Change& change, bool completed) {
  auto keep = navSelf();
  // Cleared first, so a callback below that changes the stack does not try to complete this
  // transition a second time.
  context_.reset();
  const auto& from = change.from;
  const auto& to = change.to;
  if (completed) {
    if (from != to) { removeView(from); }
    // If the navigation view is not loaded yet, loadView() installs the top later.
    if (to && isViewLoaded()) { install(to); }
    if (change.visible) {
      if (from) { from->endAppearanceTransition(); }
      if (to) { to->endAppearanceTransition(); }
    }
    // Covers the controllers between the old and new top as well, whose removal was announced with
    // willMoveToParentViewController(nullptr) when the stack changed.
    for (auto& c : change.removed) {
      removeView(c);
      c->removeFromParentViewController();
    }
    for (auto& c : change.added) { c->didMoveToParentViewController(keep); }
    if (to) { to->movingToParent_ = false; }
    if (from) { from->movingFromParent_ = false; }
    if (change.visible && to) {
      if (auto d = delegate()) { d->didShowViewController(*this, to, change.animated); }
    }
    if (change.animator) { change.animator->animationEnded(true); }
    return;
  }
  // Cancelled: back to the old stack, the departing controller on top again.
  stack_ = change.oldStack;
  // Only an animator's completion leads here, so the appearance calls have begun for both
  // controllers and are now reversed: `to` disappears and `from` appears again.
  syncBar();
  tabBarNeedsUpdate();
  if (to) { to->beginAppearanceTransition(false, change.animated); }
  if (from) { from->beginAppearanceTransition(true, change.animated); }
  removeView(to);
  install(from);
  if (to) { to->endAppearanceTransition(); }
  if (from) { from->endAppearanceTransition(); }
  // Added controllers became children before the transition, so they are released with the full
  // pair of calls.
  for (auto& c : change.added) {
    c->willMoveToParentViewController(nullptr);
    c->removeFromParentViewController();
  }
  // These were told they would leave but never did; naming this controller as the parent again
  // closes that announcement.
  for (auto& c : change.removed) { c->didMoveToParentViewController(keep); }
  if (to) { to->movingToParent_ = false; }
  if (from) { from->movingFromParent_ = false; }
  // Puts back the controller that is on screen again, so that a later appearance does not announce
  // it as new.
  shownTop_ = from;
  if (change.animator) { change.animator->animationEnded(false); }
}

}  // namespace ui
