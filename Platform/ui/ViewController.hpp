#pragma once

#include "Platform/ui/Responder.hpp"
#include "Platform/ui/SceneRegistry.hpp"
#include "Platform/ui/StatusBarStyle.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class NavigationController;
class NavigationItem;
class StoryboardSegue;
class TabBarController;
class TabBarItem;
class View;
class Window;

// Where a controller is in its appearance cycle.
enum class AppearanceState { disappeared, appearing, appeared, disappearing };

/// One screen: a lazily loaded view, the appearance calls that containers and the window
/// drive (will/did appear and disappear, in the original's order: the outer controller
/// before the ones inside it), what the bars show for it (navigation item, tab bar item,
/// hides-bottom-bar-when-pushed, extended layout edges, status-bar style), child
/// controllers, modal presentation and storyboard segues.
///
/// Appearance calls come in pairs per transition, and a controller never gets two
/// will-appear calls without a disappear call between them. Transitions apply at once:
/// the did-calls come inside the call that caused them (push, pop, present, dismiss, tab
/// switch, root swap) whether animated or not; the animated flag is passed on and
/// recorded. Completion blocks of present and dismiss run on the run loop afterwards
/// (never inside the call), after the transition's duration when animated.
///
/// The base viewWillAppear / viewWillDisappear run the steps registered with
/// addWillAppearStep / addWillDisappearStep, after their own work: a subclass that does
/// not call its base class's method skips them, as screens did with the original's
/// swapped methods.
class ViewController : public Responder {
 public:
  // Seconds an animated push, pop, present or dismiss takes on the run-loop clock.
  static constexpr double kTransitionDuration = 0.35;

  static std::shared_ptr<ViewController> create();
  // The view will come from the interface file of that name (SceneRegistry) when it is
  // first asked for; an empty or unknown name gives a plain view.
  static std::shared_ptr<ViewController> createWithNibName(std::string nibName);
  ~ViewController() override;

  static constexpr base::ClassInfo kClass{"ViewController", &Responder::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }

  // ---- the view
  // Loads the view on first use: loadView, then viewDidLoad.
  std::shared_ptr<View> view();
  std::shared_ptr<View> viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded();
  // Setting a view marks it as this controller's root view (its next responder); null
  // unloads the view (viewDidLoad runs again on the next load).
  void setView(std::shared_ptr<View> view);
  // Makes the view. The default loads the interface file named by nibName(), else the
  // one named after className() when registered, else makes a plain view as big as
  // the screen.
  virtual void loadView();
  virtual void viewDidLoad() {}
  const std::string& nibName() const { return nibName_; }

  // ---- appearance
  virtual void viewWillAppear(bool animated);
  virtual void viewDidAppear(bool animated) { (void)animated; }
  virtual void viewWillDisappear(bool animated);
  virtual void viewDidDisappear(bool animated) { (void)animated; }
  // Around each layout pass of the controller's view (whatever its class).
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}
  AppearanceState appearanceState() const { return state_; }
  // Appeared or appearing.
  bool isVisible() const { return state_ == AppearanceState::appeared || state_ == AppearanceState::appearing; }
  // Containers drive the calls with these pairs: begin runs the will-call on this
  // controller and then on the children that show with it; end runs the did-calls.
  // A begin that would not change anything (appearing when already appeared) is ignored,
  // and so is its end.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  // True during the appearance calls of a push / pop, a present / dismiss.
  bool isMovingToParentViewController() const { return movingToParent_; }
  bool isMovingFromParentViewController() const { return movingFromParent_; }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }

  // The process-wide extension point (see the class comment). Steps run in the order added.
  using AppearanceStep = std::function<void(ViewController& controller, bool animated)>;
  static void addWillAppearStep(AppearanceStep step);
  static void addWillDisappearStep(AppearanceStep step);
  static void removeAllAppearanceStepsForTesting();

  // ---- what the bars show
  // Setting the title sets the navigation item's title too, and the tab bar item's when
  // that has none.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // Made on first use; never null.
  std::shared_ptr<NavigationItem> navigationItem();
  std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item);
  bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBar_ = hides; }
  // RectEdge bits; all edges unless set. A top edge under an opaque bar only counts with
  // extendedLayoutIncludesOpaqueBars.
  unsigned edgesForExtendedLayout() const { return edges_; }
  void setEdgesForExtendedLayout(unsigned edges);
  bool extendedLayoutIncludesOpaqueBars() const { return includesOpaqueBars_; }
  void setExtendedLayoutIncludesOpaqueBars(bool includes);
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsInsets_ = adjusts; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::defaultStyle; }
  virtual bool prefersStatusBarHidden() const { return false; }
  // The child whose preferred style counts instead of this controller's (null: this one).
  virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
  void setNeedsStatusBarAppearanceUpdate() { ++statusBarUpdates_; }
  int statusBarAppearanceUpdateCountForTesting() const { return statusBarUpdates_; }
  bool modalPresentationCapturesStatusBarAppearance() const { return capturesStatusBar_; }
  void setModalPresentationCapturesStatusBarAppearance(bool captures) { capturesStatusBar_ = captures; }

  // ---- child controllers
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // Calls willMoveToParentViewController(this) on the child (which leaves its old
  // parent first); the caller adds the view and calls didMoveToParentViewController.
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  // Calls didMoveToParentViewController(null); the caller called willMove(null) before.
  void removeFromParentViewController();
  virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
  virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
  // The nearest navigation / tab bar controller among the ancestors (this one excluded).
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;

  // ---- modal presentation
  // Presents over the whole window from the outermost ancestor (the window's root or a
  // presented controller): it disappears, the presented controller appears and its view
  // covers the window. Ignored (completion not run) when that ancestor already presents
  // one, or the controller is already presented or has a parent.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = nullptr);
  // On a presenting controller: dismisses what it presents (and anything presented on
  // top of that). On a presented one (or one inside it): asks its presenter. The
  // presenter appears again. Nothing to dismiss: the completion still runs, later.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const;
  // The animated flag of the last present or dismiss this controller made.
  bool lastPresentationAnimated() const { return lastPresentationAnimated_; }

  // ---- storyboards and interface files (SceneRegistry)
  // The storyboard and scene identifier this controller was made from; empty when made
  // in code.
  const std::string& storyboardName() const { return storyboardName_; }
  const std::string& storyboardIdentifier() const { return storyboardIdentifier_; }
  // Performs a segue registered for this controller's storyboard: asks
  // shouldPerformSegueWithIdentifier, makes the destination, calls prepareForSegue,
  // then pushes it (or presents it). False when there is no such segue or it was refused.
  bool performSegueWithIdentifier(const std::string& identifier, const std::shared_ptr<base::Object>& sender);
  virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier,
                                                const std::shared_ptr<base::Object>& sender) {
    (void)identifier;
    (void)sender;
    return true;
  }
  virtual void prepareForSegue(StoryboardSegue& segue, const std::shared_ptr<base::Object>& sender) {
    (void)segue;
    (void)sender;
  }
  // Called once on a controller made from a storyboard, after its factory built it.
  virtual void awakeFromNib() {}

  // ---- life
  // Runs when the controller is destroyed (the original's dealloc), in the order added,
  // after the subclass's destructor.
  void addDestroyHook(std::function<void()> hook);

  // The chain: the view's superview, else the parent, else the presenting controller.
  std::shared_ptr<Responder> nextResponder() const override;
  // The view's layout pass reports here; they call the two methods above.
  void viewWillLayoutSubviewsHook() override;
  void viewDidLayoutSubviewsHook() override;

 protected:
  ViewController();
  // The children that appear and disappear with this controller: by default the
  // children whose views are inside this controller's view.
  virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
  // Containers place their children's views here (after a size change or a change of
  // children); the default does nothing.
  virtual void layoutChildren() {}
  // Containers hear of their own appearance here, before viewWillAppear / after
  // viewDidAppear run (so a subclass overriding those cannot skip them).
  virtual void containerWillAppear(bool animated) { (void)animated; }
  virtual void containerDidAppear(bool animated) { (void)animated; }
  std::shared_ptr<ViewController> self();
  // For a loadView of a class that keeps its interface file to itself: the file's view
  // (the one it wires to the owner's view, else its first top-level view), else a plain
  // view as big as the screen.
  void loadViewFromNib(const SceneRegistry::NibFactory& file);

 private:
  friend class NavigationController;
  friend class TabBarController;
  friend class Window;
  friend class SceneRegistry;

  void runLoadView();
  // The view of a loaded file's objects (see loadViewFromNib), else a plain one.
  void adoptNibView(const std::vector<std::shared_ptr<base::Object>>& objects);
  void dismissPresented(bool animated, std::function<void()> completion);
  // The controller presented last on top of this one (this one when none).
  std::shared_ptr<ViewController> topOfPresentedChain();
  std::shared_ptr<ViewController> outermost();
  std::shared_ptr<Window> windowForPresentation() const;
  static void postCompletion(bool animated, std::function<void()> completion);

  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  std::string nibName_;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  bool hidesBottomBar_ = false;
  unsigned edges_ = RectEdge::kAll;
  bool includesOpaqueBars_ = false;
  bool adjustsInsets_ = true;
  bool capturesStatusBar_ = false;
  int statusBarUpdates_ = 0;

  AppearanceState state_ = AppearanceState::disappeared;
  bool transitionAnimated_ = false;
  std::vector<std::weak_ptr<ViewController>> transitionChildren_;
  bool movingToParent_ = false;
  bool movingFromParent_ = false;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;

  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  bool lastPresentationAnimated_ = false;
  // The field beneath that had the keyboard when this controller presented: it gets it
  // back on the dismissal.
  std::weak_ptr<View> focusBeforePresenting_;

  std::string storyboardName_;
  std::string storyboardIdentifier_;
  std::vector<std::function<void()>> destroyHooks_;
};

}  // namespace ui
