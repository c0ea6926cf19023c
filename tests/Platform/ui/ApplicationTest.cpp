/*
 * Drives the shared Application through launch, state changes, URLs, notifications and status bar
 * settings, and compares what its delegate and observers hear. Delegate methods and notification
 * observers append to one log, so a single list comparison checks their order relative to each
 * other. Tests clear that log between steps to look at one transition at a time. Work that the
 * application defers is run through env_ before the log is read.
 */
#include "Platform/ui/Application.hpp"

#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/support/AppDriver.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using Log = std::vector<std::string>;

// Deriving from Responder as well lets the delegate take a place in the responder chain, which the
// last test relies on. The log is borrowed through a raw pointer and has to outlive this object.
class RecordingAppDelegate : public ApplicationDelegate, public Responder {
 public:
  explicit RecordingAppDelegate(Log* log) : log_(log) {}
  bool didFinishLaunchingWithOptions(Application& app, const base::Value&) override {
    // The state is read during the callback, so the entry shows whether the application changed
    // state before or after telling its delegate.
    log_->push_back("delegate didFinishLaunching " + state(app));
    return true;
  }
  void applicationWillResignActive(Application& app) override {
    log_->push_back("delegate willResignActive " + state(app));
  }
  void applicationDidEnterBackground(Application& app) override {
    log_->push_back("delegate didEnterBackground " + state(app));
  }
  void applicationWillEnterForeground(Application& app) override {
    log_->push_back("delegate willEnterForeground " + state(app));
  }
  void applicationDidBecomeActive(Application& app) override {
    log_->push_back("delegate didBecomeActive " + state(app));
  }
  std::optional<bool> openURL(Application&, const std::string& url, const std::string& source,
                              const base::Value&) override {
    // No value means the delegate does not answer this call, and the application then tries
    // handleOpenURL. That differs from false, which is an answer and ends the matter. Returning
    // before the push keeps the unanswered call out of the log.
    if (!answersOpenURL) { return std::nullopt; }
    log_->push_back("openURL " + url + " from " + source);
    return source.find("com.alipay") != std::string::npos;
  }
  std::optional<bool> handleOpenURL(Application&, const std::string& url) override {
    log_->push_back("handleOpenURL " + url);
    return true;
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const std::string& token) override {
    // Only the length is logged, so expectations do not depend on the token's content.
    log_->push_back("token " + std::to_string(token.size()));
  }
  void didFailToRegisterForRemoteNotificationsWithError(Application&, const base::Error& error) override {
    log_->push_back("token failed " + error.text);
  }
  void didReceiveLocalNotification(Application&, const LocalNotification& n) override {
    log_->push_back("local " + n.alertBody);
  }
  bool answersOpenURL = true;

 private:
  // The expected strings use these numbers: 0 is active, 1 inactive and 2 background.
  static std::string state(Application& app) { return std::to_string(static_cast<int>(app.applicationState())); }
  Log* log_;
};

class ApplicationTest : public testing::Test {
 protected:
  base::test::TaskEnvironment env_;
  ApplicationTest() {
    app_ = Application::sharedApplication();
    delegate_ = std::make_shared<RecordingAppDelegate>(&log_);
    app_->setDelegate(delegate_);
    for (auto name : {Application::kDidFinishLaunchingNotification, Application::kDidBecomeActiveNotification,
                      Application::kWillResignActiveNotification, Application::kDidEnterBackgroundNotification,
                      Application::kWillEnterForegroundNotification}) {
      // The subscriptions are kept in tokens_, the last member declared and so the first
      // destroyed, while the log that the callbacks write to still exists.
      tokens_.push_back(base::NotificationCenter::defaultCenter().addObserverForName(
          std::string(name), [this](const base::Notification& n) {
            EXPECT_EQ(n.sender, app_);
            log_.push_back(n.name);
          }));
    }
  }

  Log log_;
  std::shared_ptr<Application> app_;
  std::shared_ptr<RecordingAppDelegate> delegate_;
  std::vector<base::Subscription> tokens_;
};

TEST_F(ApplicationTest, LifeCycleCallsTheDelegateThenPostsInPlatformOrder) {
  EXPECT_EQ(app_->applicationState(), ApplicationState::inactive);
  EXPECT_TRUE(app_->launch());
  // Launching goes all the way to active. In each pair the delegate comes before the notification,
  // and the state moves from 1 to 0 between the pairs.
  EXPECT_EQ(log_, (Log{"delegate didFinishLaunching 1", "UIApplicationDidFinishLaunchingNotification",
                       "delegate didBecomeActive 0", "UIApplicationDidBecomeActiveNotification"}));
  log_.clear();
  app_->setState(ApplicationState::background);
  // Going from active to background passes through resigning first. The state still reads 0 in
  // that call and already reads 2 in didEnterBackground.
  EXPECT_EQ(log_, (Log{"delegate willResignActive 0", "UIApplicationWillResignActiveNotification",
                       "delegate didEnterBackground 2", "UIApplicationDidEnterBackgroundNotification"}));
  EXPECT_EQ(app_->applicationState(), ApplicationState::background);
  log_.clear();
  app_->setState(ApplicationState::active);
  // On the way back, willEnterForeground still sees 2, since the state changes only after it.
  EXPECT_EQ(log_, (Log{"delegate willEnterForeground 2", "UIApplicationWillEnterForegroundNotification",
                       "delegate didBecomeActive 0", "UIApplicationDidBecomeActiveNotification"}));
  log_.clear();
  app_->setState(ApplicationState::inactive);
  EXPECT_EQ(log_, (Log{"delegate willResignActive 0", "UIApplicationWillResignActiveNotification"}));
  app_->setState(ApplicationState::inactive);  // already there: nothing
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_FALSE(app_->launch());  // once only
}

TEST_F(ApplicationTest, IncomingURLsAskOpenURLWithTheSourceFirst) {
  EXPECT_TRUE(app_->handleIncomingURL("alipay://result", "com.alipay.iphoneclient"));
  // The delegate's false is returned as it is; the log below has no handleOpenURL entry for this
  // URL.
  EXPECT_FALSE(app_->handleIncomingURL("wx123://pay", "com.tencent.xin"));
  delegate_->answersOpenURL = false;
  EXPECT_TRUE(app_->handleIncomingURL("qq://share"));
  EXPECT_EQ(log_, (Log{"openURL alipay://result from com.alipay.iphoneclient",
                       "openURL wx123://pay from com.tencent.xin", "handleOpenURL qq://share"}));
  app_->setDelegate(nullptr);
  // With no delegate to ask, the URL counts as not handled.
  EXPECT_FALSE(app_->handleIncomingURL("qq://share"));
}

TEST_F(ApplicationTest, OutgoingURLsAreRecordedAndCheckedByScheme) {
  EXPECT_TRUE(app_->openURL("tel://4008001234"));
  EXPECT_TRUE(app_->openURL(std::string(Application::kOpenSettingsURLString)));
  EXPECT_FALSE(app_->openURL("weixin://"));
  app_->setCanOpenScheme("weixin", true);
  EXPECT_TRUE(app_->canOpenURL("weixin://app"));
  // The refused URL is listed too, so openedURLs holds attempts, not successes. The canOpenURL
  // query adds nothing.
  EXPECT_EQ(app_->openedURLs(), (Log{"tel://4008001234", "app-settings:", "weixin://"}));
}

TEST_F(ApplicationTest, RemoteRegistrationDeliversTheTokenLater) {
  EXPECT_TRUE(app_->respondsToRegisterUserNotificationSettings());
  Device::currentDevice()->setSystemVersion("7.1");
  // The answer follows the device's system version: at 7.1 the method counts as absent, yet
  // calling it below still stores the types.
  EXPECT_FALSE(app_->respondsToRegisterUserNotificationSettings());
  app_->registerUserNotificationSettings(NotificationType::kBadge | NotificationType::kSound |
                                         NotificationType::kAlert);
  EXPECT_EQ(app_->registeredNotificationTypes(), 7u);
  app_->registerForRemoteNotifications();
  EXPECT_TRUE(log_.empty());  // never inside the call
  env_.runUntilIdle();
  EXPECT_EQ(log_, Log{"token 32"});
  EXPECT_TRUE(app_->isRegisteredForRemoteNotifications());
  // The error makes the next registration fail, again through the queue. Only its text reaches the
  // log, not the code.
  app_->setRemoteRegistrationErrorForTesting(base::Error{3010, "no push in the simulator"});
  app_->registerForRemoteNotifications();
  env_.runUntilIdle();
  EXPECT_EQ(log_.back(), "token failed no push in the simulator");
}

TEST_F(ApplicationTest, LocalNotificationsInTheBackgroundShowAndSetTheBadge) {
  app_->launch();
  log_.clear();
  LocalNotification note;
  note.alertBody = "收到一条新消息";
  note.soundName = std::string(LocalNotification::kDefaultSoundName);
  note.applicationIconBadgeNumber = 5;
  app_->scheduleLocalNotification(note);  // active: the delegate hears it
  EXPECT_EQ(log_, Log{"local 收到一条新消息"});
  // While the application is active the badge number is left for the delegate to deal with; the
  // same note sets it to 5 in the background.
  EXPECT_EQ(app_->applicationIconBadgeNumber(), 0);
  app_->enterBackground();
  app_->scheduleLocalNotification(note);
  EXPECT_EQ(app_->applicationIconBadgeNumber(), 5);
  ASSERT_EQ(app_->deliveredLocalNotifications().size(), 1u);
  // Both calls count as scheduled, but only the one made in the background counts as delivered.
  EXPECT_EQ(app_->scheduledLocalNotifications().size(), 2u);
  // A later one fires when the clock gets there.
  note.fireDate = base::Clock::current().wallNow() + 60;
  note.applicationIconBadgeNumber = 7;
  app_->scheduleLocalNotification(note);
  env_.fastForwardBy(59);
  EXPECT_EQ(app_->applicationIconBadgeNumber(), 5);
  // The fire date is 60 seconds ahead: after 59 the badge is still 5, and the last second brings
  // it to 7.
  env_.fastForwardBy(1);
  EXPECT_EQ(app_->applicationIconBadgeNumber(), 7);
  app_->presentLocalNotificationNow(note);
  EXPECT_EQ(app_->presentedLocalNotifications().size(), 1u);
}

TEST_F(ApplicationTest, StatusBarStyleComesFromTheControllersOrTheApplication) {
  class Light : public ViewController {
   public:
    static std::shared_ptr<Light> create() { return std::shared_ptr<Light>(new Light); }
    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::lightContent; }
  };
  auto window = Window::create();
  auto nav = NavigationController::create(Light::create());
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  EXPECT_EQ(app_->keyWindow(), window);
  EXPECT_EQ(app_->effectiveStatusBarStyle(), StatusBarStyle::defaultStyle);  // the bar decides
  nav->setNavigationBarHidden(true);
  EXPECT_EQ(app_->effectiveStatusBarStyle(), StatusBarStyle::lightContent);  // then the top screen
  app_->setViewControllerBasedStatusBarAppearance(false);
  app_->setStatusBarStyle(StatusBarStyle::lightContent);
  // The bar is shown again to prove that it no longer has a say once controller-based appearance
  // is off.
  nav->setNavigationBarHidden(false);
  EXPECT_EQ(app_->effectiveStatusBarStyle(), StatusBarStyle::lightContent);
  EXPECT_EQ(app_->statusBarFrame(), Rect(0, 0, 320, 20));
  app_->setStatusBarHidden(true);
  EXPECT_EQ(app_->statusBarFrame(), Rect());
}

TEST_F(ApplicationTest, WindowsEndTheResponderChainAtTheApplicationThenItsDelegate) {
  auto window = Window::create();
  EXPECT_EQ(window->nextResponder(), app_);
  // The delegate has two base classes, so it is cast to its Responder part before the addresses
  // are compared.
  EXPECT_EQ(app_->nextResponder().get(), static_cast<Responder*>(delegate_.get()));
  EXPECT_EQ(app_->windows().size(), 1u);
  // Creating a window registers it with the application but does not make it key; that takes
  // makeKeyAndVisible.
  EXPECT_FALSE(app_->keyWindow());
}

}  // namespace
}  // namespace ui
