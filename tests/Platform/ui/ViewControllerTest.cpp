/*
 * Checks how view controllers load their views, receive appearance calls, present one another,
 * contain children and join the responder chain. Where the order of calls matters, the controllers
 * write to one string log and the whole log is compared, so missing, extra and reordered entries
 * all fail. Appearance calls arrive inside the call that causes them, whereas completions wait
 * until the fixture's task environment is run.
 */
#include "Platform/ui/ViewController.hpp"

#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Platform/ui/TextField.hpp"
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

class ViewControllerTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;

  // Setting the root loads its view and making the window visible then sends the appearance calls,
  // so both have happened on return.
  std::shared_ptr<Window> shownWindow(std::shared_ptr<ViewController> root) {
    auto window = Window::create();
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
  }
};

TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstUse) {
  Log log;
  auto controller = LoggingController::create("a", &log);
  EXPECT_FALSE(controller->isViewLoaded());
  auto view = controller->view();
  ASSERT_TRUE(view);
  // The repeated call must return the same object, and the log below must still hold a single
  // didLoad.
  EXPECT_EQ(controller->view(), view);
  EXPECT_EQ(log, Log{"a didLoad"});
  EXPECT_EQ(view->viewController(), controller);
  // No window is involved, so this is the size a default view starts with. The extra parentheses
  // keep the comma from splitting the macro's arguments.
  EXPECT_EQ(view->bounds().size, (Size{320, 568}));
}

TEST_F(ViewControllerTest, ShowingTheWindowMakesTheRootAppear) {
  Log log;
  auto root = LoggingController::create("root", &log);
  auto window = Window::create();
  window->setRootViewController(root);
  EXPECT_EQ(log, Log{"root didLoad"});  // loaded, not yet shown
  window->makeKeyAndVisible();
  EXPECT_EQ(log, (Log{"root didLoad", "root willAppear", "root didAppear"}));
  EXPECT_EQ(root->appearanceState(), AppearanceState::appeared);
  EXPECT_EQ(root->view()->superview(), window);
  EXPECT_EQ(root->view()->frame(), window->bounds());
  window->makeKeyAndVisible();  // again: nothing more
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(ViewControllerTest, RootSwapDrivesAppearanceAndReleasesTheOldHierarchy) {
  Log log;
  auto first = LoggingController::create("first", &log);
  std::weak_ptr<ViewController> weakFirst = first;
  bool destroyed = false;
  first->addDestroyHook([&] { destroyed = true; });
  auto window = shownWindow(first);
  // Drops the test's own reference; while it lived, neither the hook nor the weak pointer could
  // show that the window had let go.
  first.reset();
  log.clear();

  auto second = LoggingController::create("second", &log);
  window->setRootViewController(second);
  // The old root finishes disappearing before the new one even loads its view.
  EXPECT_EQ(log, (Log{"first willDisappear", "first didDisappear", "second didLoad", "second willAppear",
                      "second didAppear"}));
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(weakFirst.expired());
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews()[0], second->view());
}

TEST_F(ViewControllerTest, OverlaysAddedToTheWindowLieOverTheRoot) {
  auto window = shownWindow(ViewController::create());
  auto overlay = View::create(Rect(0, 0, 100, 100));
  window->addSubview(overlay);
  // Appending the new root view would put it at index 1, over the overlay; the window has to place
  // it underneath, at index 0.
  window->setRootViewController(ViewController::create());
  ASSERT_EQ(window->subviews().size(), 2u);
  EXPECT_EQ(window->subviews()[1], overlay);
}

TEST_F(ViewControllerTest, PresentAndDismissGiveThePresenterItsCallsBack) {
  Log log;
  auto root = LoggingController::create("root", &log);
  auto window = shownWindow(root);
  log.clear();
  auto modal = LoggingController::create("modal", &log);
  int presented = 0;
  // Both controllers get all their appearance calls before this returns, interleaved as will,
  // will, did, did. Only the completion waits, here for the length of the transition.
  root->presentViewController(modal, /*animated=*/true, [&] { ++presented; });
  EXPECT_EQ(log, (Log{"modal didLoad", "root willDisappear(animated)", "modal willAppear(animated)",
                      "root didDisappear(animated)", "modal didAppear(animated)"}));
  EXPECT_EQ(root->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), root);
  EXPECT_EQ(window->subviews().back(), modal->view());
  EXPECT_EQ(presented, 0);  // never inside the call
  env_.fastForwardBy(ViewController::kTransitionDuration);
  EXPECT_EQ(presented, 1);

  log.clear();
  int dismissed = 0;
  // Called on the presented controller, this ends its own presentation. Even without animation the
  // completion does not run inside the call; it needs a turn of the environment.
  modal->dismissViewControllerAnimated(/*animated=*/false, [&] { ++dismissed; });
  EXPECT_EQ(log, (Log{"modal willDisappear", "root willAppear", "modal didDisappear", "root didAppear"}));
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_FALSE(modal->presentingViewController());
  EXPECT_FALSE(modal->view()->superview());
  EXPECT_EQ(dismissed, 0);
  env_.runUntilIdle();
  EXPECT_EQ(dismissed, 1);
}

// A screen presented over a field that has the keyboard is not covered by it (keys would
// type into the field it hides); the field gets the keyboard back on the dismissal.
TEST_F(ViewControllerTest, PresentingTakesTheKeyboardFromTheScreenBeneathUntilTheDismissal) {
  auto root = ViewController::create();
  auto window = shownWindow(root);
  auto field = TextField::create(Rect(10, 100, 200, 30));
  root->view()->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(Keyboard::isVisible());

  auto modal = ViewController::create();
  root->presentViewController(modal, false);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(Keyboard::isVisible());
  modal->dismissViewControllerAnimated(false);
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(Keyboard::isVisible());

  // Without a focused field beneath, nothing takes the keyboard on the dismissal.
  field->resignFirstResponder();
  root->presentViewController(modal, false);
  modal->dismissViewControllerAnimated(false);
  EXPECT_FALSE(Keyboard::firstResponder());
  // The keyboard is reached through static calls and is not part of the fixture, so its state
  // would carry over into later tests in the same process.
  Keyboard::resetForTesting();
}

TEST_F(ViewControllerTest, PresentingFromAChildUsesTheOutermostController) {
  Log log;
  auto child = LoggingController::create("child", &log);
  auto nav = NavigationController::create(child);
  auto window = shownWindow(nav);
  auto modal = ViewController::create();
  // The request goes up to the container: nav becomes the presenter, and the child disappears
  // along with it.
  child->presentViewController(modal, false);
  EXPECT_EQ(nav->presentedViewController(), modal);
  EXPECT_EQ(modal->presentingViewController(), nav);
  EXPECT_EQ(child->appearanceState(), AppearanceState::disappeared);
  // A second presentation from the same place is refused.
  auto other = ViewController::create();
  // A refused request sets no presenter and drops the completion instead of delaying it, which is
  // why the queue is drained before checking.
  bool ran = false;
  child->presentViewController(other, false, [&] { ran = true; });
  EXPECT_FALSE(other->presentingViewController());
  env_.runUntilIdle();
  EXPECT_FALSE(ran);
  // A controller inside the presented one dismisses it.
  modal->dismissViewControllerAnimated(false);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(child->appearanceState(), AppearanceState::appeared);
}

// Steps are registered on the class, so they run for containers as well as screens. They hang on
// the base implementation, so an override that does not pass the call on skips them.
TEST_F(ViewControllerTest, RegisteredStepsRunAfterTheBaseWillAppearAndWillDisappear) {
  Log log;
  ViewController::addWillAppearStep([&](ViewController& c, bool animated) {
    log.push_back(c.title() + " step appear" + (animated ? "(animated)" : ""));
  });
  ViewController::addWillDisappearStep([&](ViewController& c, bool) { log.push_back(c.title() + " step disappear"); });
  auto root = LoggingController::create("root", &log);
  auto nav = NavigationController::create(root);
  auto window = shownWindow(nav);
  // The entry with a leading space comes from the navigation controller, whose title is empty. The
  // root's step precedes its willAppear entry because the controller passes the call to the base
  // before it logs.
  EXPECT_EQ(log, (Log{"root didLoad", " step appear", "root step appear", "root willAppear", "root didAppear"}));

  log.clear();
  auto careless = LoggingController::create("careless", &log);
  careless->setPassesOn(false);
  nav->pushViewController(careless, /*animated=*/true);
  // The careless screen never passes the call on: no step runs for it.
  EXPECT_EQ(log, (Log{"careless didLoad", "root step disappear", "root willDisappear(animated)",
                      "careless willAppear(animated)", "root didDisappear(animated)", "careless didAppear(animated)"}));
}

TEST_F(ViewControllerTest, TitleFeedsTheNavigationAndTabBarItems) {
  auto controller = ViewController::create();
  controller->setTitle("首页");
  EXPECT_EQ(controller->navigationItem()->title(), "首页");
  EXPECT_EQ(controller->tabBarItem()->title(), "首页");
  // A title set on the item itself wins from then on, so the controller's next title no longer
  // reaches the tab bar.
  controller->tabBarItem()->setTitle("Home");
  controller->setTitle("消息");
  EXPECT_EQ(controller->tabBarItem()->title(), "Home");  // has its own
}

TEST_F(ViewControllerTest, ChildControllersKnowTheirParentAndGetAppearanceWithIt) {
  Log log;
  auto parent = LoggingController::create("parent", &log);
  auto child = LoggingController::create("child", &log);
  // Containment goes in this order: link the controllers, insert the child's view, tell the child
  // that the move is done. Removal gives its notice before the link is cut.
  parent->addChildViewController(child);
  parent->view()->addSubview(child->view());
  child->didMoveToParentViewController(parent);
  EXPECT_EQ(child->parentViewController(), parent);
  ASSERT_EQ(parent->childViewControllers().size(), 1u);
  // Reading the two views above loaded them; this drops their didLoad entries.
  log.clear();
  auto window = shownWindow(parent);
  // Each phase reaches the parent first, then the child, which gets one call per phase although
  // only the parent was given to the window.
  EXPECT_EQ(log, (Log{"parent willAppear", "child willAppear", "parent didAppear", "child didAppear"}));
  child->willMoveToParentViewController(nullptr);
  child->removeFromParentViewController();
  EXPECT_FALSE(child->parentViewController());
  EXPECT_TRUE(parent->childViewControllers().empty());
}

TEST_F(ViewControllerTest, ResponderChainGoesFromViewToControllerToSuperviewToWindowToApplication) {
  auto controller = ViewController::create();
  auto window = shownWindow(controller);
  auto label = View::create();
  controller->view()->addSubview(label);
  EXPECT_EQ(label->nextResponder(), controller->view());
  // A controller sits between its own view and that view's superview, so the chain reaches the
  // window only through the controller.
  EXPECT_EQ(controller->view()->nextResponder(), controller);
  EXPECT_EQ(controller->nextResponder(), window);
  EXPECT_EQ(window->nextResponder(), Application::sharedApplication());
}

TEST_F(ViewControllerTest, OwnViewReportsItsLayoutPasses) {
  Log log;
  auto controller = LoggingController::create("a", &log);
  auto window = shownWindow(controller);
  // Settles layout still pending from the showing, to give a stable base count. How many passes
  // that took is left open; only the later increase of one is exact.
  window->layoutIfNeeded();
  int before = controller->layoutCount();
  EXPECT_GE(before, 1);
  controller->view()->setNeedsLayout();
  controller->view()->layoutIfNeeded();
  EXPECT_EQ(controller->layoutCount(), before + 1);
}

TEST_F(ViewControllerTest, AViewOfAnyClassReportsItsLayoutPasses) {
  Log log;
  auto controller = LoggingController::create("a", &log);
  // Assigned before the window asks for a view, so the label replaces the default one. Layout
  // reports must therefore not depend on a special view class.
  controller->setView(Label::create(Rect(0, 0, 320, 568)));
  auto window = shownWindow(controller);
  window->layoutIfNeeded();
  int before = controller->layoutCount();
  EXPECT_GE(before, 1);
  controller->view()->setNeedsLayout();
  controller->view()->layoutIfNeeded();
  EXPECT_EQ(controller->layoutCount(), before + 1);
}

}  // namespace
}  // namespace ui
