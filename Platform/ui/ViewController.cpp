/*
 * Runs a controller's life: it loads the view on first use, steps through the appearance states,
 * keeps the parent and child links, and presents or dismisses other controllers. Appearance work
 * is a begin/end pair: begin runs the will-calls and records the children taken along, end runs
 * the did-calls on those recorded children. Present and dismiss wrap their changes to the window's
 * views in such pairs. Ownership runs downwards, with strong links to children and to the
 * presented controller and weak links back to parent and presenter. The two lists of appearance
 * steps are shared by the whole process.
 */
#include "Platform/ui/ViewController.hpp"

#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/Window.hpp"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// One pair of lists serves all controllers, so a step gets the controller it is running for as an
// argument.
struct Steps {
  std::vector<ViewController::AppearanceStep> willAppear;
  std::vector<ViewController::AppearanceStep> willDisappear;
};

Steps& steps() {
  static auto* s = new Steps;  // process-wide, never destroyed
  base::registerResetForTesting("ui::ViewController steps", &ViewController::removeAllAppearanceStepsForTesting);
  return *s;
}

// Iterating over the live list would break if a step registered another, because push_back may
// reallocate the vector under the loop.
void runSteps(const std::vector<ViewController::AppearanceStep>& list, ViewController& controller, bool animated) {
  auto copy = list;  // a step may register more steps: they run next time
  for (auto& step : copy) { step(controller, animated); }
}

}  // namespace

std::shared_ptr<ViewController> ViewController::create() {
  return std::shared_ptr<ViewController>(new ViewController);
}

std::shared_ptr<ViewController> ViewController::createWithNibName(std::string nibName) {
  auto controller = create();
  controller->nibName_ = std::move(nibName);
  return controller;
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
  // The hooks move to a local first, so a hook that calls addDestroyHook cannot disturb this loop.
  // A hook added that late is dropped without running.
  auto hooks = std::move(destroyHooks_);
  for (auto& hook : hooks) { hook(); }
}

// Methods that call out to overridable code hold the result in a local named keep, so a callback
// that releases the last outside owner cannot destroy the controller halfway through the method.
std::shared_ptr<ViewController> ViewController::self() {
  return base::weakSelf(this).lock();
}

// ---- the view

std::shared_ptr<View> ViewController::view() {
  // While loadView is still running and has set no view, this does not load again, and view()
  // returns null.
  loadViewIfNeeded();
  return view_;
}

void ViewController::loadViewIfNeeded() {
  // loadingView_ stops the recursion that would start when a loadView override asks for view()
  // before it has set one.
  if (view_ || loadingView_) { return; }
  runLoadView();
}

void ViewController::runLoadView() {
  auto keep = self();
  loadingView_ = true;
  loadView();
  loadingView_ = false;
  // The default loadView always leaves a view, so this fallback serves overrides that set none.
  // viewDidLoad can therefore count on a view being there.
  if (!view_) { setView(View::create(Screen::mainScreen()->bounds())); }
  viewDidLoad();
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ == view) { return; }
  // The old view's back link is cleared only if it still names this controller; another controller
  // may have taken the view over since.
  if (view_ && view_->viewController().get() == this) { view_->setViewController({}); }
  view_ = std::move(view);
  if (view_) { view_->setViewController(base::weakSelf(this).lock()); }
}

void ViewController::loadView() {
  std::string name = nibName_;
  // An explicit nib name wins even if it is not registered; the class name is tried only when no
  // name was given, and only if a nib of that name exists.
  if (name.empty() && SceneRegistry::hasNib(className())) { name = className(); }
  std::vector<std::shared_ptr<base::Object>> objects;
  // This controller goes along as the file's owner, so loading may already set view_ through the
  // owner's view connection. adoptNibView checks for that first.
  if (!name.empty()) { objects = SceneRegistry::loadNibNamed(name, shared_from_this()); }
  adoptNibView(objects);
}

void ViewController::loadViewFromNib(const SceneRegistry::NibFactory& file) {
  adoptNibView(SceneRegistry::loadNib(file, shared_from_this()));
}

void ViewController::adoptNibView(const std::vector<std::shared_ptr<base::Object>>& objects) {
  if (!view_) {  // the file did not wire the owner's view: its first top-level view
    for (const auto& object : objects) {
      if (auto view = std::dynamic_pointer_cast<View>(object)) {
        setView(view);
        break;
      }
    }
  }
  if (!view_) { setView(View::create(Screen::mainScreen()->bounds())); }
}

// ---- appearance

void ViewController::viewWillAppear(bool animated) {
  runSteps(steps().willAppear, *this, animated);
}

void ViewController::viewWillDisappear(bool animated) {
  runSteps(steps().willDisappear, *this, animated);
}

void ViewController::addWillAppearStep(AppearanceStep step) {
  steps().willAppear.push_back(std::move(step));
}

void ViewController::addWillDisappearStep(AppearanceStep step) {
  steps().willDisappear.push_back(std::move(step));
}

void ViewController::removeAllAppearanceStepsForTesting() {
  steps() = Steps{};
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  if (!view_) { return shown; }
  for (auto& child : children_) {
    // Reads view_ directly, not view(), so looking for visible children never loads a child's
    // view. A child without a loaded view is left out.
    if (child->view_ && child->view_->isDescendantOfView(view_.get())) { shown.push_back(child); }
  }
  return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  base::assertMainThread();
  auto keep = self();
  if (appearing) {
    if (state_ == AppearanceState::appeared || state_ == AppearanceState::appearing) { return; }
    // Loading comes before the state change, so viewDidLoad still sees the old state and runs
    // ahead of the will-appear calls.
    loadViewIfNeeded();
    state_ = AppearanceState::appearing;
  } else {
    // Only a settled or already started disappearance is ignored. A controller that is still
    // appearing can turn round here: it goes to disappearing, and its end then gives
    // viewDidDisappear with no viewDidAppear before it.
    if (state_ == AppearanceState::disappeared || state_ == AppearanceState::disappearing) { return; }
    state_ = AppearanceState::disappearing;
  }
  transitionAnimated_ = animated;
  if (appearing) {
    containerWillAppear(animated);
    viewWillAppear(animated);
  } else {
    viewWillDisappear(animated);
  }
  // Children are collected after this controller's own will-calls, so child views placed during
  // those calls are included. The list is kept for the end call, which must reach the same
  // children even if some have left the view by then.
  transitionChildren_.clear();
  for (auto& child : childrenForAppearance()) {
    transitionChildren_.push_back(child);
    child->beginAppearanceTransition(appearing, animated);
  }
}

void ViewController::endAppearanceTransition() {
  auto keep = self();
  // Both values are read before any did-call, since a did-call may start another transition that
  // overwrites them.
  bool animated = transitionAnimated_;
  bool appeared = state_ == AppearanceState::appearing;
  if (appeared) {
    state_ = AppearanceState::appeared;
    viewDidAppear(animated);
  } else if (state_ == AppearanceState::disappearing) {
    state_ = AppearanceState::disappeared;
    viewDidDisappear(animated);
  } else {
    return;
  }
  // The list is moved out so that a child's did-call that starts a new transition here cannot
  // change the vector being walked. The links are weak, so children destroyed since the begin are
  // skipped.
  auto children = std::move(transitionChildren_);
  transitionChildren_.clear();
  for (auto& weak : children) {
    if (auto child = weak.lock()) { child->endAppearanceTransition(); }
  }
  if (appeared) { containerDidAppear(animated); }
}

// ---- bars

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  navigationItem()->setTitle(title_);
  auto item = tabBarItem();
  // The tab bar item keeps the first title it gets. After setTitle("Inbox") and then
  // setTitle("Inbox (3)"), the navigation item shows the second while the tab still says "Inbox".
  if (item->title().empty()) { item->setTitle(title_); }
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
  if (!navigationItem_) { navigationItem_ = NavigationItem::create(title_); }
  return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
  if (!tabBarItem_) { tabBarItem_ = TabBarItem::create(title_); }
  return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  tabBarItem_ = std::move(item);
  // Only a direct parent is told. Passing null drops the item, and the next tabBarItem() makes a
  // fresh one from the current title.
  if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent_.lock())) { tabs->tabBarItemsChanged(); }
}

void ViewController::setEdgesForExtendedLayout(unsigned edges) {
  edges_ = edges;
  // The parent places this controller's view, so it has to lay out again. Without a parent the
  // value is only stored.
  if (auto parent = parent_.lock()) { parent->layoutChildren(); }
}

void ViewController::setExtendedLayoutIncludesOpaqueBars(bool includes) {
  includesOpaqueBars_ = includes;
  if (auto parent = parent_.lock()) { parent->layoutChildren(); }
}

// ---- children

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) { return; }
  if (child->parent_.lock().get() == this) { return; }
  // Runs before any link changes, so inside this call parentViewController() still gives the old
  // parent.
  child->willMoveToParentViewController(self());
  if (auto old = child->parent_.lock()) {
    auto keep = child;
    std::erase(old->children_, child);
  }
  child->parent_ = self();
  children_.push_back(child);
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) { return; }
  // The parent's list may hold the last strong reference; without this one the erase could destroy
  // the controller before the lines below run.
  auto keep = self();
  std::erase(parent->children_, keep);
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Follows parent links only. A presented controller does not find the navigation controller of
  // the screen that presented it.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) { return nav; }
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) { return tabs; }
  }
  return nullptr;
}

// ---- presentation

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  if (auto presenting = presenting_.lock()) { return presenting; }
  // presentViewController refuses a controller that has a parent, so for one nested in a presented
  // container the link is found on an ancestor.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto presenting = p->presenting_.lock()) { return presenting; }
  }
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::outermost() {
  auto top = self();
  while (auto parent = top->parent_.lock()) { top = parent; }
  return top;
}

std::shared_ptr<ViewController> ViewController::topOfPresentedChain() {
  auto top = self();
  while (top->presented_) { top = top->presented_; }
  return top;
}

std::shared_ptr<Window> ViewController::windowForPresentation() const {
  auto base = const_cast<ViewController*>(this)->outermost();
  // Walks down to the bottom of the presentation chain, so every controller stacked on a root
  // resolves to that root's window. The result is null when the root's view is not loaded or not
  // in a window.
  while (auto presenting = base->presenting_.lock()) { base = presenting; }
  if (auto window = base->view_ ? base->view_->window() : nullptr) { return std::dynamic_pointer_cast<Window>(window); }
  return nullptr;
}

void ViewController::postCompletion(bool animated, std::function<void()> completion) {
  if (!completion) { return; }
  // A delay of 0 still goes through the run loop, so the completion never runs before the caller
  // gets control back.
  base::RunLoop::main().postDelayed(animated ? kTransitionDuration : 0, std::move(completion));
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  base::assertMainThread();
  if (!controller || controller.get() == this) { return; }
  if (controller->presenting_.lock() || controller->parent_.lock()) { return; }
  // Each presenter holds one presented controller. If A presents B, a further present on A is
  // ignored, but one on B works, because B has no parent and is its own outermost controller.
  auto presenter = outermost();
  if (presenter->presented_) { return; }  // already presenting: the original refuses with a warning
  auto keep = self();
  presenter->lastPresentationAnimated_ = animated;
  presenter->presented_ = controller;
  controller->presenting_ = presenter;

  auto window = windowForPresentation();
  // Read before the transitions below, which change the presenter's state. When the presenter is
  // not visible, the links and the view are still set up but no appearance calls are made.
  bool visible = presenter->isVisible();
  // The keyboard does not stay over the presented screen, typing into a field it hides.
  presenter->focusBeforePresenting_.reset();
  auto focused = std::dynamic_pointer_cast<View>(Keyboard::firstResponder());
  // Focus is remembered only if it was inside the presenter's view and was really given up;
  // otherwise the dismissal has nothing to restore.
  if (focused && presenter->view_ && focused->isDescendantOfView(presenter->view_.get()) &&
      Keyboard::resignFocus(/*forced=*/true)) {
    presenter->focusBeforePresenting_ = focused;
  }
  controller->loadViewIfNeeded();
  controller->beingPresented_ = true;
  if (visible) {
    // The order seen from outside is presenter will-disappear, controller will-appear, view added
    // and laid out, presenter did-disappear, controller did-appear.
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
  }
  if (window) {
    window->addPresentedView(controller->view_);
    controller->layoutChildren();
  }
  if (visible) {
    presenter->endAppearanceTransition();
    controller->endAppearanceTransition();
  }
  controller->beingPresented_ = false;
  postCompletion(animated, std::move(completion));
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  base::assertMainThread();
  auto keep = self();
  // A presenting controller (or the outermost one of this controller) dismisses what it
  // presents; a presented one asks its presenter.
  auto base = outermost();
  // With A presenting B and B presenting C, a call on C or on B removes C alone, and a call on A
  // removes both.
  if (base->presented_) {
    base->dismissPresented(animated, std::move(completion));
    return;
  }
  if (auto presenter = base->presenting_.lock()) {
    presenter->dismissPresented(animated, std::move(completion));
    return;
  }
  postCompletion(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
  auto keep = self();
  lastPresentationAnimated_ = animated;
  // Everything presented from here up, topmost first.
  std::vector<std::shared_ptr<ViewController>> chain;
  // The strong references in chain keep the dismissed controllers alive until this method returns,
  // even after the links between them are cut.
  for (auto c = presented_; c; c = c->presented_) { chain.insert(chain.begin(), c); }
  auto window = windowForPresentation();
  bool visible = !chain.empty() && chain.front()->isVisible();
  for (auto& c : chain) { c->beingDismissed_ = true; }
  // Only the topmost controller and this one get appearance calls, because those in between
  // disappeared when they were covered. With A, B and C stacked and A dismissing, C disappears, A
  // appears and B hears nothing.
  if (visible) {
    chain.front()->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);
  }
  for (auto& c : chain) {
    if (window && c->view_ && c->view_->superview() == window) { c->view_->removeFromSuperview(); }
  }
  if (visible) {
    chain.front()->endAppearanceTransition();
    endAppearanceTransition();
  }
  // The flags and links are cleared after the did-calls, so viewDidDisappear can still ask
  // isBeingDismissed() and presentingViewController().
  for (auto& c : chain) {
    c->beingDismissed_ = false;
    c->presenting_.reset();
  }
  for (auto& c : chain) { c->presented_.reset(); }
  presented_.reset();
  auto focused = focusBeforePresenting_.lock();
  focusBeforePresenting_.reset();
  // Focus goes back only if nothing took it during the appearance calls and the remembered view is
  // still in a window.
  if (focused && !Keyboard::firstResponder() && focused->window()) { focused->becomeFirstResponder(); }
  postCompletion(animated, std::move(completion));
}

// ---- storyboards

bool ViewController::performSegueWithIdentifier(const std::string& identifier,
                                                const std::shared_ptr<base::Object>& sender) {
  auto keep = self();
  auto info = SceneRegistry::segue(storyboardName_, storyboardIdentifier_, identifier);
  if (!info) { return false; }
  // Asked before the destination is made, so a refusal creates no controller.
  if (!shouldPerformSegueWithIdentifier(identifier, sender)) { return false; }
  auto destination = SceneRegistry::instantiateViewController(storyboardName_, info->destination);
  if (!destination) { return false; }
  StoryboardSegue segue(identifier, keep, destination, info->kind);
  prepareForSegue(segue, sender);
  auto nav = std::dynamic_pointer_cast<NavigationController>(keep);
  // A navigation controller performing the segue pushes onto itself; any other looks among its
  // ancestors. A push segue with no navigation controller around is presented instead.
  if (!nav) { nav = navigationController(); }
  if (info->kind == SegueKind::push && nav) {
    nav->pushViewController(destination, /*animated=*/true);
  } else {
    presentViewController(destination, /*animated=*/true);
  }
  return true;
}

// ---- life

void ViewController::addDestroyHook(std::function<void()> hook) {
  // Empty hooks are dropped here because calling an empty std::function throws, and the calls
  // happen in the destructor. A hook must not hold a strong pointer to this controller, or the
  // controller would own itself and never be destroyed.
  if (hook) { destroyHooks_.push_back(std::move(hook)); }
}

void ViewController::viewWillLayoutSubviewsHook() {
  viewWillLayoutSubviews();
}

void ViewController::viewDidLayoutSubviewsHook() {
  viewDidLayoutSubviews();
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
  if (view_) {
    if (auto superview = view_->superview()) { return superview; }
  }
  if (auto parent = parent_.lock()) { return parent; }
  // Null for a controller with no superview, parent or presenter, which ends the chain.
  return presenting_.lock();
}

}  // namespace ui
