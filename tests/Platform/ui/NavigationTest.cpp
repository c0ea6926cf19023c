/*
 * Drives a navigation controller through pushes, pops and stack replacement, and checks the stack,
 * the view frames, the bar's contents and the order of callbacks. The order is seen through one
 * string log that the logging controllers and the recording delegate both append to; tests clear
 * it after the setup, so that a comparison covers a single operation. Transitions without a custom
 * animator are checked right after the call, while those with one stay open until the animator
 * completes its context, either when the test clock is moved on or when the test does so by hand.
 */
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Transition.hpp"
#include "Platform/ui/View.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/Platform/ui/ControllerTestSupport.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using test::LoggingController;
using Log = std::vector<std::string>;

// Writes to the log the controllers use, so a test can see where the delegate's calls fall among
// the appearance callbacks. The log is borrowed and must outlive the delegate; the tests declare
// it first, so it is destroyed last.
class RecordingNavDelegate : public NavigationControllerDelegate {
 public:
  explicit RecordingNavDelegate(Log* log) : log_(log) {}
  void willShowViewController(NavigationController&, const std::shared_ptr<ViewController>& c, bool) override {
    log_->push_back("willShow " + c->title());
  }
  void didShowViewController(NavigationController&, const std::shared_ptr<ViewController>& c, bool) override {
    log_->push_back("didShow " + c->title());
  }
  // Hands back whatever animator the test has set. It starts out null, which leaves an animated
  // push to the controller's own transition. The recorded operation also tells whether the
  // controller asked at all.
  std::shared_ptr<AnimatedTransitioning> animationControllerForOperation(
      NavigationController&, NavigationOperation operation, const std::shared_ptr<ViewController>&,
      const std::shared_ptr<ViewController>&) override {
    lastOperation = operation;
    return animator;
  }
  std::shared_ptr<AnimatedTransitioning> animator;
  NavigationOperation lastOperation = NavigationOperation::none;

 private:
  Log* log_;
};

// Slides the arriving view in from below over 0.3 s, as the kit's TopAnimatior does.
class SlideUpAnimator : public AnimatedTransitioning {
 public:
  double transitionDuration(const TransitionContext&) const override { return 0.3; }
  // The animator itself puts the arriving view into the container, then starts it one screen
  // height below its final frame. The start frame has to be set before the animation block, which
  // moves the view to the end state.
  void animateTransition(const std::shared_ptr<TransitionContext>& context) override {
    auto to = context->viewForKey(TransitionKey::to);
    context->containerView()->addSubview(to);
    Rect final = context->finalFrameForViewController(*context->viewControllerForKey(TransitionKey::to));
    to->setFrame(final.offsetBy(0, Screen::mainScreen()->bounds().height()));
    // The completion block is what ends the transition: until it calls completeTransition, the did
    // callbacks are held back. It captures the context by shared pointer, so the context lives as
    // long as the animation needs it.
    View::animateWithDuration(
        transitionDuration(*context), [to, final] { to->setFrame(final); },
        [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
  }
  // Keeps each result in a list, so a test can check the number of calls as well as the outcome.
  void animationEnded(bool completed) override { ended.push_back(completed); }
  std::vector<bool> ended;
};

class NavigationTest : public testing::Test {
 protected:
  // Supplies the clock that fastForwardBy moves. Declared before the window, it is destroyed after
  // it.
  base::test::TaskEnvironment env_;

  // Making the window visible runs the root's loading and appearance callbacks before this
  // returns, so a test that wants them in its log must set the delegate first. The fixture holds
  // the window for the rest of the test.
  void show(std::shared_ptr<ViewController> root) {
    window_ = Window::create();
    window_->setRootViewController(std::move(root));
    window_->makeKeyAndVisible();
  }
  std::shared_ptr<Window> window_;
};

TEST_F(NavigationTest, PushAndPopDriveAppearanceBetweenTheDelegatesCalls) {
  Log log;
  auto delegate = std::make_shared<RecordingNavDelegate>(&log);
  auto root = LoggingController::create("root", &log);
  auto nav = NavigationController::create(root);
  nav->setDelegate(delegate);
  show(nav);
  EXPECT_EQ(log, (Log{"root didLoad", "willShow root", "root willAppear", "root didAppear", "didShow root"}));

  log.clear();
  auto detail = LoggingController::create("detail", &log);
  // No animator is set here, so the whole sequence, up to didShow, is in the log without moving
  // the clock, although the callbacks are marked animated.
  nav->pushViewController(detail, /*animated=*/true);
  EXPECT_EQ(log,
            (Log{"detail didLoad", "willShow detail", "root willDisappear(animated)", "detail willAppear(animated)",
                 "root didDisappear(animated)", "detail didAppear(animated)", "didShow detail"}));
  EXPECT_EQ(nav->topViewController(), detail);
  EXPECT_EQ(detail->navigationController(), nav);
  EXPECT_TRUE(nav->lastTransitionAnimated());
  EXPECT_EQ(nav->lastOperation(), NavigationOperation::push);
  // The covered controller's view is taken out of the hierarchy, not just hidden behind the new
  // one.
  EXPECT_FALSE(root->view()->superview());
  EXPECT_EQ(detail->view()->superview(), nav->view());

  log.clear();
  // With the local reference dropped, the pointer returned by the pop should be the last owner.
  // Once that is reset too, an unexpired weak pointer would mean the navigation controller or
  // something else still holds the popped controller.
  std::weak_ptr<ViewController> weakDetail = detail;
  detail.reset();
  auto popped = nav->popViewControllerAnimated(/*animated=*/false);
  EXPECT_EQ(log, (Log{"willShow root", "detail willDisappear", "root willAppear", "detail didDisappear",
                      "root didAppear", "didShow root"}));
  EXPECT_FALSE(nav->lastTransitionAnimated());
  EXPECT_FALSE(popped->parentViewController());
  popped.reset();
  EXPECT_TRUE(weakDetail.expired());
  EXPECT_FALSE(nav->popViewControllerAnimated(true));  // the root stays
}

// With a, b and c on the stack, only c is visible, so a pop to the root moves c out and a in. The
// middle controller b is removed without any appearance callback.
TEST_F(NavigationTest, PopToRootSkipsTheMiddleControllersAppearance) {
  Log log;
  auto nav = NavigationController::create(LoggingController::create("a", &log));
  show(nav);
  nav->pushViewController(LoggingController::create("b", &log), false);
  nav->pushViewController(LoggingController::create("c", &log), false);
  log.clear();
  auto popped = nav->popToRootViewControllerAnimated(true);
  // The removed controllers come back in stack order, lowest first: b, then c. The size is
  // asserted because the next lines index into the result.
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0]->title(), "b");
  EXPECT_EQ(popped[1]->title(), "c");
  EXPECT_EQ(log, (Log{"c willDisappear(animated)", "a willAppear(animated)", "c didDisappear(animated)",
                      "a didAppear(animated)"}));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(nav->popToRootViewControllerAnimated(true).empty());
}

TEST_F(NavigationTest, PopToAControllerRemovesEverythingAboveIt) {
  auto nav = NavigationController::create(ViewController::create());
  show(nav);
  auto second = ViewController::create();
  nav->pushViewController(second, false);
  nav->pushViewController(ViewController::create(), false);
  nav->pushViewController(ViewController::create(), false);
  // The stack holds four controllers with the target second, so two are removed and the target
  // itself stays.
  EXPECT_EQ(nav->popToViewController(second, true).size(), 2u);
  EXPECT_EQ(nav->topViewController(), second);
  // A target that is not on the stack removes nothing and gives an empty result.
  EXPECT_TRUE(nav->popToViewController(ViewController::create(), true).empty());
}

TEST_F(NavigationTest, PushingAControllerTwiceOrNullDoesNothing) {
  auto root = ViewController::create();
  auto nav = NavigationController::create(root);
  // The stack holds a controller at most once: pushing the root again, or null, leaves the size at
  // 1.
  nav->pushViewController(root, false);
  nav->pushViewController(nullptr, false);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, ViewGoesBelowAnOpaqueBarAndUnderATranslucentOne) {
  auto root = ViewController::create();
  auto nav = NavigationController::create(root);
  show(nav);
  // The bar covers y 20 to 64. A view kept clear of it therefore starts at 64 and is 568 − 64 =
  // 504 high, while one that extends under it fills the full 568.
  EXPECT_EQ(nav->navigationBar()->frame(), Rect(0, 20, 320, 44));
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 320, 568));  // translucent bar, all edges
  nav->navigationBar()->setTranslucent(false);
  auto detail = ViewController::create();
  nav->pushViewController(detail, false);
  EXPECT_EQ(detail->view()->frame(), Rect(0, 64, 320, 504));
  auto plain = ViewController::create();
  nav->navigationBar()->setTranslucent(true);
  // Without extended edges the view stays below the bar even though the bar is translucent, which
  // gives the same frame as the opaque case. The edges are set before the push, so the first
  // layout already uses them.
  plain->setEdgesForExtendedLayout(RectEdge::kNone);
  nav->pushViewController(plain, false);
  EXPECT_EQ(plain->view()->frame(), Rect(0, 64, 320, 504));
  // Hiding the bar gives its space back to the view on top at once, even though the change is
  // animated and the view does not extend its edges.
  nav->setNavigationBarHidden(true, /*animated=*/true);
  EXPECT_TRUE(nav->navigationBar()->isHidden());
  EXPECT_TRUE(nav->lastBarHiddenAnimated());
  EXPECT_EQ(plain->view()->frame(), Rect(0, 0, 320, 568));
}

TEST_F(NavigationTest, BarShowsTitleItemsAndABackButtonThatPops) {
  auto root = ViewController::create();
  root->setTitle("首页");
  auto nav = NavigationController::create(root);
  show(nav);
  test::AppDriver driver(window_);
  auto bar = nav->navigationBar();
  ASSERT_TRUE(bar->titleLabel());
  EXPECT_EQ(bar->titleLabel()->text(), "首页");
  EXPECT_FALSE(bar->backButton());

  auto detail = ViewController::create();
  detail->setTitle("详情");
  // The action's lambda captures this counter by reference, so it must outlive the taps.
  int rightTaps = 0;
  auto right =
      BarButtonItem::create("完成", BarButtonItemStyle::bordered,
                            makeTargetAction(std::shared_ptr<const void>(detail),
                                             "rightItemClick:", [&](const std::shared_ptr<base::Object>& sender) {
                                               // The action receives the bar button item as its
                                               // sender, not the view that draws it.
                                               EXPECT_TRUE(std::dynamic_pointer_cast<BarButtonItem>(sender));
                                               ++rightTaps;
                                             }));
  detail->navigationItem()->setRightBarButtonItem(right);
  nav->pushViewController(detail, true);
  EXPECT_EQ(bar->titleLabel()->text(), "详情");
  ASSERT_TRUE(bar->backButton());
  // The back button carries the title of the controller it leads back to, not of the one on show.
  EXPECT_EQ(bar->backButton()->currentTitle(), "首页");
  EXPECT_TRUE(driver.tapBarButton("完成"));
  EXPECT_EQ(rightTaps, 1);
  // A title change shows at once.
  detail->navigationItem()->setTitle("新标题");
  EXPECT_EQ(bar->titleLabel()->text(), "新标题");

  EXPECT_TRUE(driver.goBack());
  EXPECT_EQ(nav->topViewController(), root);
  EXPECT_TRUE(nav->lastTransitionAnimated());
  EXPECT_FALSE(driver.goBack());  // no back button on the root
}

TEST_F(NavigationTest, CustomViewsAndFixedSpacesArePlacedFromTheEdges) {
  auto root = ViewController::create();
  auto nav = NavigationController::create(root);
  show(nav);
  auto custom = Button::create(Rect(0, 0, 21, 21));
  auto space = BarButtonItem::createWithSystemItem(BarButtonSystemItem::fixedSpace);
  space->setWidth(-8);
  // The items are set after the controller is on screen, and the bar must lay them out at once.
  // They run from the left edge in list order, so the negative space comes first to pull the
  // custom view outwards.
  root->navigationItem()->setLeftBarButtonItems({space, BarButtonItem::createWithCustomView(custom)});
  auto titleView = View::create(Rect(0, 0, 200, 30));
  root->navigationItem()->setTitleView(titleView);
  auto bar = nav->navigationBar();
  EXPECT_EQ(custom->superview(), bar);
  EXPECT_EQ(custom->frame(), Rect(0, 11.5, 21, 21));  // 8 margin − 8 space
  EXPECT_EQ(titleView->superview(), bar);
  // Both custom views are centred in the bar's height of 44: (44 − 21) / 2 = 11.5 for the button
  // and (44 − 30) / 2 = 7 here. Across the bar, (320 − 200) / 2 = 60.
  EXPECT_EQ(titleView->frame(), Rect(60, 7, 200, 30));
  EXPECT_FALSE(bar->titleLabel());
}

TEST_F(NavigationTest, BackButtonFollowsTheAppearanceRegistry) {
  auto arrow = Image::withColor(Color::white(), {22, 30}, 2)->resizable({0, 13, 0, 1});
  // The registry is shared, not owned by one bar, and is filled in before the push that creates
  // the back button.
  Appearance::barButtonItem().backButtonBackgroundImage[ControlState::kNormal] = arrow;
  Appearance::barButtonItem().backButtonTitlePositionAdjustment = Offset{-9.2e18, -9.2e18};
  auto root = ViewController::create();
  root->setTitle("首页");
  auto nav = NavigationController::create(root);
  show(nav);
  nav->pushViewController(ViewController::create(), false);
  auto back = nav->navigationBar()->backButton();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->currentTitle(), "");  // the title is pushed off the bar: the arrow alone
  // The title is dropped from the drawing but kept as the accessibility label, so the button can
  // still be found by name. Its width comes from the image, 22 points.
  EXPECT_EQ(back->accessibilityLabel(), "首页");
  EXPECT_EQ(back->currentBackgroundImage(), arrow);
  EXPECT_EQ(back->frame().width(), 22);
}

TEST_F(NavigationTest, DelegateMayHideTheBarBeforeTheControllerAppears) {
  class Hider : public NavigationControllerDelegate {
   public:
    void willShowViewController(NavigationController& nav, const std::shared_ptr<ViewController>& c,
                                bool animated) override {
      // Runs for each controller about to show and sets the bar both ways: hidden for the one
      // titled "login", shown again for the untitled one pushed later.
      nav.setNavigationBarHidden(c->title() == "login", animated);
    }
  };
  auto hider = std::make_shared<Hider>();
  auto login = ViewController::create();
  login->setTitle("login");
  auto nav = NavigationController::create(login);
  nav->setDelegate(hider);
  show(nav);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_EQ(login->view()->frame().y(), 0);
  nav->pushViewController(ViewController::create(), true);
  EXPECT_FALSE(nav->isNavigationBarHidden());
}

TEST_F(NavigationTest, CustomAnimatorFinishesThePushWhenItCompletes) {
  Log log;
  auto delegate = std::make_shared<RecordingNavDelegate>(&log);
  auto animator = std::make_shared<SlideUpAnimator>();
  delegate->animator = animator;
  auto root = LoggingController::create("root", &log);
  auto nav = NavigationController::create(root);
  nav->setDelegate(delegate);
  show(nav);
  log.clear();
  auto detail = LoggingController::create("detail", &log);
  nav->pushViewController(detail, /*animated=*/true);
  EXPECT_EQ(delegate->lastOperation, NavigationOperation::push);
  EXPECT_EQ(nav->topViewController(), detail);  // the stack changes at once
  EXPECT_TRUE(nav->isTransitioning());
  EXPECT_EQ(log,
            (Log{"detail didLoad", "willShow detail", "root willDisappear(animated)", "detail willAppear(animated)"}));
  EXPECT_EQ(detail->view()->frame(), Rect(0, 0, 320, 568));  // the animation's end state, at once
  // The animation lasts 0.3 s. At 0.29 s the log still has its four entries from the start; the
  // last 0.01 s runs the completion, which adds both did callbacks and didShow.
  env_.fastForwardBy(0.29);
  EXPECT_EQ(log.size(), 4u);
  env_.fastForwardBy(0.01);
  EXPECT_EQ(log,
            (Log{"detail didLoad", "willShow detail", "root willDisappear(animated)", "detail willAppear(animated)",
                 "root didDisappear(animated)", "detail didAppear(animated)", "didShow detail"}));
  EXPECT_FALSE(nav->isTransitioning());
  EXPECT_FALSE(root->view()->superview());
  // A single entry shows that the animator ran for the push alone: showing the root earlier did
  // not use it, though it was already set.
  EXPECT_EQ(animator->ended, std::vector<bool>{true});
  // An unanimated pop does not ask for an animator.
  delegate->lastOperation = NavigationOperation::none;
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(delegate->lastOperation, NavigationOperation::none);
}

TEST_F(NavigationTest, CancelledCustomTransitionUndoesThePop) {
  class Cancelling : public AnimatedTransitioning {
   public:
    double transitionDuration(const TransitionContext&) const override { return 0.3; }
    // Only stores the context and starts nothing, so the transition stays open until the test
    // completes it. The parameter hides the field of the same name, hence the explicit this.
    void animateTransition(const std::shared_ptr<TransitionContext>& context) override { this->context = context; }
    std::shared_ptr<TransitionContext> context;
  };
  Log log;
  auto delegate = std::make_shared<RecordingNavDelegate>(&log);
  auto root = LoggingController::create("root", &log);
  auto nav = NavigationController::create(root);
  nav->setDelegate(delegate);
  show(nav);
  auto detail = LoggingController::create("detail", &log);
  nav->pushViewController(detail, false);
  auto animator = std::make_shared<Cancelling>();
  // Set after the unanimated push, so that the pop is the one transition this animator receives.
  delegate->animator = animator;
  log.clear();
  nav->popViewControllerAnimated(true);
  EXPECT_EQ(nav->topViewController(), root);
  ASSERT_TRUE(animator->context);
  // The cancel must come before the completion: it turns transitionWasCancelled to true, so
  // completeTransition gets false and the pop is undone. The stack had already changed when the
  // pop began, and now detail returns to the top.
  animator->context->cancelInteractiveTransition();
  animator->context->completeTransition(!animator->context->transitionWasCancelled());
  EXPECT_EQ(nav->topViewController(), detail);
  EXPECT_EQ(detail->view()->superview(), nav->view());
  EXPECT_FALSE(root->view()->superview());
  EXPECT_EQ(detail->appearanceState(), AppearanceState::appeared);
  EXPECT_EQ(root->appearanceState(), AppearanceState::disappeared);
  // The first two appearance entries belong to the pop; the cancel then sends the opposite will
  // callbacks, and the did callbacks follow in that reversed direction. Root never gets didAppear,
  // and the delegate gets no didShow.
  EXPECT_EQ(log, (Log{"willShow root", "detail willDisappear(animated)", "root willAppear(animated)",
                      "root willDisappear(animated)", "detail willAppear(animated)", "root didDisappear(animated)",
                      "detail didAppear(animated)"}));
  animator->context->completeTransition(true);  // a second call does nothing
  EXPECT_EQ(nav->topViewController(), detail);
}

TEST_F(NavigationTest, SetViewControllersReplacesTheStack) {
  Log log;
  auto a = LoggingController::create("a", &log);
  auto nav = NavigationController::create(a);
  show(nav);
  auto b = LoggingController::create("b", &log);
  auto c = LoggingController::create("c", &log);
  log.clear();
  nav->setViewControllers({b, c}, false);
  EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{b, c}));
  EXPECT_FALSE(a->parentViewController());
  // Only the new top controller loads its view and appears. The lower one, b, leaves no entry in
  // the log, yet it has its own item in the bar, which makes two.
  EXPECT_EQ(log, (Log{"c didLoad", "a willDisappear", "c willAppear", "a didDisappear", "c didAppear"}));
  EXPECT_EQ(nav->navigationBar()->items().size(), 2u);
}

}  // namespace
}  // namespace ui
