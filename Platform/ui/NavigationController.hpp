#pragma once

#include "Platform/ui/Transition.hpp"
#include "Platform/ui/ViewController.hpp"

#include <memory>
#include <vector>

namespace ui {

class NavigationBar;
class NavigationController;

// Numbered as the original's.
enum class NavigationOperation { none = 0, push = 1, pop = 2 };

/// What a navigation controller tells its delegate; all optional.
class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  // Before the controller's appearance calls (a delegate may hide the bar here).
  virtual void willShowViewController(NavigationController& navigation,
                                      const std::shared_ptr<ViewController>& controller, bool animated) {
    (void)navigation;
    (void)controller;
    (void)animated;
  }
  virtual void didShowViewController(NavigationController& navigation,
                                     const std::shared_ptr<ViewController>& controller, bool animated) {
    (void)navigation;
    (void)controller;
    (void)animated;
  }
  // A custom animation for an animated push or pop; null for the standard one.
  virtual std::shared_ptr<AnimatedTransitioning> animationControllerForOperation(
      NavigationController& navigation, NavigationOperation operation, const std::shared_ptr<ViewController>& from,
      const std::shared_ptr<ViewController>& to) {
    (void)navigation;
    (void)operation;
    (void)from;
    (void)to;
    return nullptr;
  }
};

/// A stack of controllers under a navigation bar. Push, pop, pop to a controller and
/// pop to the root change the stack at once and record the animated flag; the top
/// controller's view fills the area below the bar (or under a translucent bar, as its
/// extended-layout edges allow) and above a shown tab bar. While the controller is on
/// screen, the departing and arriving controllers get their appearance calls inside the
/// call, between the delegate's will-show and did-show. With a custom animator (asked
/// for animated pushes and pops only), the stack changes at once, the will-calls come
/// at once, and the rest waits for the animator's completeTransition: finished, or
/// undone when cancelled. Pushing a controller that is already in a stack, or null,
/// does nothing.
class NavigationController : public ViewController {
 public:
  static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);

  static constexpr base::ClassInfo kClass{"NavigationController", &ViewController::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // Null (and nothing happens) with one controller or none.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  // The controllers taken off, bottom first; empty when `controller` is not in the stack
  // or already on top.
  std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                   bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // What the user sees: a controller presented by this one (or its top), else the top.
  std::shared_ptr<ViewController> visibleViewController() const;
  // The animated flag and the kind of the last stack change.
  bool lastTransitionAnimated() const { return lastAnimated_; }
  NavigationOperation lastOperation() const { return lastOperation_; }
  bool isTransitioning() const { return context_ != nullptr; }

  std::shared_ptr<NavigationBar> navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  bool lastBarHiddenAnimated() const { return barHiddenAnimated_; }

  void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  // The frame the controller's view gets when it is on top.
  Rect frameForViewController(const ViewController& controller) const;

  // Called by the controller's view when its size changes.
  void frameChanged();

  StatusBarStyle preferredStatusBarStyle() const override;
  std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override;
  void loadView() override;

 protected:
  NavigationController();
  std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
  void layoutChildren() override;
  void containerWillAppear(bool animated) override;
  void containerDidAppear(bool animated) override;

 private:
  std::shared_ptr<NavigationController> navSelf();
  void syncBar();
  void install(const std::shared_ptr<ViewController>& controller);
  void removeView(const std::shared_ptr<ViewController>& controller);
  void tabBarNeedsUpdate();
  // One change of the top: the stack is already changed; `oldStack` restores it when a
  // custom transition is cancelled.
  struct Change {
    std::shared_ptr<ViewController> from;
    std::shared_ptr<ViewController> to;
    NavigationOperation operation = NavigationOperation::none;
    bool animated = false;
    bool visible = false;
    std::vector<std::shared_ptr<ViewController>> removed;
    std::vector<std::shared_ptr<ViewController>> added;
    std::vector<std::shared_ptr<ViewController>> oldStack;
    std::shared_ptr<AnimatedTransitioning> animator;
  };
  void transition(Change change);
  void finish(const Change& change, bool completed);
  double statusBarOffset() const;
  void finishPendingTransition();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;
  bool barHiddenAnimated_ = false;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  bool lastAnimated_ = false;
  NavigationOperation lastOperation_ = NavigationOperation::none;
  std::weak_ptr<ViewController> shownTop_;  // the top the delegate last heard of
  bool pendingDidShow_ = false;
  std::shared_ptr<TransitionContext> context_;
};

}  // namespace ui
