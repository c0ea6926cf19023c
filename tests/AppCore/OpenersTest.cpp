/*
 * Exercises the factories held by openers(), from which AppDelegate gets the screens it puts at
 * the root of the window. A test assigns a lambda to an opener, calls the delegate or the opener
 * itself, and checks the title of the screen that comes out. An opener without a factory answers
 * null, and the delegate then leaves the root as it was. The openers outlive a single test, so one
 * test checks that they start out unset.
 */
#include "AppCore/Openers.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/PendingRequests.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/AppCore/AppCoreFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace appcore::test {
namespace {

// The app core opens the screens of the libraries above it through typed openers only.
class OpenersTest : public AppCoreTest {
 protected:
  // Members are initialised before this body runs, so the delegate and the window both exist here.
  OpenersTest() { delegate_->setWindow(window_); }

  static std::shared_ptr<ui::ViewController> titled(const std::string& title) {
    auto screen = ui::ViewController::create();
    screen->setTitle(title);
    return screen;
  }
  // An empty text means that the root is not a navigation controller or that its stack is empty.
  std::string rootTitle() const {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(window_->rootViewController());
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front()->title() : "";
  }

  std::shared_ptr<AppDelegate> delegate_ = AppDelegate::create();
  std::shared_ptr<ui::Window> window_ = ui::Window::create();
};

TEST_F(OpenersTest, RootOperationsShowTheOpenedScreensAndKeepTheRootWithoutThem) {
  auto before = ui::ViewController::create();
  window_->setRootViewController(before);
  delegate_->showLoginView();
  delegate_->showCityList();
  delegate_->showEditInFor();
  EXPECT_EQ(window_->rootViewController(), before);

  openers().login = [] { return titled("login"); };
  delegate_->showLoginView();
  EXPECT_EQ(rootTitle(), "login");
  openers().registrationCity = [] { return titled("cities"); };
  delegate_->showCityList();
  EXPECT_EQ(rootTitle(), "cities");
}

TEST_F(OpenersTest, AnUnsetOpenerAnswersNullAndASetOneGetsTheCallersArguments) {
  EXPECT_FALSE(openers().chat);
  EXPECT_EQ(openers().chat("vrq1", true), nullptr);
  EXPECT_EQ(openers().pendingRequests(), nullptr);

  std::string chatter;
  bool group = false;
  // Captures locals by reference, so this factory must not be called once the test body has ended.
  openers().chat = [&](const std::string& name, bool isGroup) {
    chatter = name;
    group = isGroup;
    return titled("chat");
  };
  EXPECT_EQ(openers().chat("vrq1", true)->title(), "chat");
  EXPECT_EQ(chatter, "vrq1");
  EXPECT_TRUE(group);
  // Setting again replaces the factory.
  openers().chat = [](const std::string&, bool) { return titled("other"); };
  EXPECT_EQ(openers().chat("vrq2", false)->title(), "other");
}

TEST_F(OpenersTest, ATestStartsWithNoOpenerSetByAnEarlierOne) {
  // The test before this one set the chat opener; the task environment's reset undid it.
  EXPECT_FALSE(openers().chat);
  // Still set when the body ends, so if the test is repeated in one process, the check above
  // passes only when the reset has run in between.
  openers().chat = [](const std::string&, bool) { return titled("chat"); };
}

}  // namespace
}  // namespace appcore::test
