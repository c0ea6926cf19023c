#pragma once

#include "Platform/base/Result.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/ui/Geometry.hpp"
#include "Platform/ui/Responder.hpp"
#include "Platform/ui/StatusBarStyle.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Application;
class ModalAlert;
class Window;

// Numbered as the original's (the app compares the state with 2).
enum class ApplicationState { active = 0, inactive = 1, background = 2 };

// Notification types, bits as the original's.
struct NotificationType {
  static constexpr unsigned kNone = 0;
  static constexpr unsigned kBadge = 1u << 0;
  static constexpr unsigned kSound = 1u << 1;
  static constexpr unsigned kAlert = 1u << 2;
};

/// A local notification as the app fills it in.
struct LocalNotification {
  static constexpr std::string_view kDefaultSoundName = "UILocalNotificationDefaultSoundName";

  double fireDate = 0;  // wall-clock seconds since 1970; 0 or past: at once
  std::string alertBody;
  std::string alertAction;
  std::string soundName;
  std::optional<long> applicationIconBadgeNumber;
  base::Value userInfo;
};

/// What the application tells its delegate; all optional. For the URL hand-backs the
/// application must know whether the delegate answers: nullopt means "not answered".
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunchingWithOptions(Application& app, const base::Value& options) {
    (void)app;
    (void)options;
    return true;
  }
  virtual void applicationWillResignActive(Application& app) { (void)app; }
  virtual void applicationDidEnterBackground(Application& app) { (void)app; }
  virtual void applicationWillEnterForeground(Application& app) { (void)app; }
  virtual void applicationDidBecomeActive(Application& app) { (void)app; }
  virtual void applicationWillTerminate(Application& app) { (void)app; }
  virtual void applicationDidReceiveMemoryWarning(Application& app) { (void)app; }
  // application:openURL:sourceApplication:annotation:, asked first.
  virtual std::optional<bool> openURL(Application& app, const std::string& url, const std::string& sourceApplication,
                                      const base::Value& annotation) {
    (void)app;
    (void)url;
    (void)sourceApplication;
    (void)annotation;
    return std::nullopt;
  }
  // application:handleOpenURL:, asked when the above is not answered.
  virtual std::optional<bool> handleOpenURL(Application& app, const std::string& url) {
    (void)app;
    (void)url;
    return std::nullopt;
  }
  virtual void didRegisterUserNotificationSettings(Application& app, unsigned types) {
    (void)app;
    (void)types;
  }
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& app, const std::string& token) {
    (void)app;
    (void)token;
  }
  virtual void didFailToRegisterForRemoteNotificationsWithError(Application& app, const base::Error& error) {
    (void)app;
    (void)error;
  }
  virtual void didReceiveRemoteNotification(Application& app, const base::Value& userInfo) {
    (void)app;
    (void)userInfo;
  }
  virtual void didReceiveLocalNotification(Application& app, const LocalNotification& notification) {
    (void)app;
    (void)notification;
  }
};

/// The running application: its delegate, its windows and key window, its state and
/// life cycle, icon badge, status bar, URLs out and in, push registration, local
/// notifications, and the alerts and sheets on screen (so tests find them).
///
/// Life cycle: tests (and the app's main) move the state; each step calls the delegate
/// and then posts the notification, with the application as sender, in the platform's
/// order: going to the background is will-resign-active (state still active), then
/// did-enter-background (state background); coming back is will-enter-foreground (state
/// still background), then did-become-active (state active). Before launch the state is
/// inactive. Completions (device token, did-dismiss of alerts) come on the run loop,
/// never inside the call.
class Application : public Responder {
 public:
  static constexpr std::string_view kDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
  static constexpr std::string_view kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
  static constexpr std::string_view kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
  static constexpr std::string_view kDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
  static constexpr std::string_view kWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
  static constexpr std::string_view kWillTerminateNotification = "UIApplicationWillTerminateNotification";
  static constexpr std::string_view kDidReceiveMemoryWarningNotification =
      "UIApplicationDidReceiveMemoryWarningNotification";
  static constexpr std::string_view kProtectedDataWillBecomeUnavailable =
      "UIApplicationProtectedDataWillBecomeUnavailable";
  static constexpr std::string_view kProtectedDataDidBecomeAvailable = "UIApplicationProtectedDataDidBecomeAvailable";
  // The system settings page, for openURL.
  static constexpr std::string_view kOpenSettingsURLString = "app-settings:";

  static std::shared_ptr<Application> sharedApplication();

  static constexpr base::ClassInfo kClass{"Application", &Responder::kClass};
  const base::ClassInfo& classInfo() const override { return kClass; }
  // The delegate, when it is a responder; else the end of the chain.
  std::shared_ptr<Responder> nextResponder() const override;

  // The application keeps its delegate for the whole process, as the original's main
  // does.
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  // ---- life cycle
  ApplicationState applicationState() const { return state_; }
  // did-finish-launching (delegate, then notification), then did-become-active. The
  // delegate's answer is returned. A second launch does nothing and answers false.
  bool launch(const base::Value& options = {});
  // Moves to `state` through the steps between (see the class comment).
  void setState(ApplicationState state);
  void resignActive();     // active → inactive (an incoming call, the notification centre)
  void becomeActive();     // inactive → active
  void enterBackground();  // → background, resigning active first
  void enterForeground();  // background → active
  void terminate();
  void receiveMemoryWarning();

  // ---- windows
  // Windows alive, in the order made.
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  void windowCreated(const std::shared_ptr<Window>& window);
  void setKeyWindow(const std::shared_ptr<Window>& window);

  // ---- badge and status bar
  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long number) { badge_ = number; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false);
  // (0, 0, screen width, 20), or the zero rect while hidden.
  Rect statusBarFrame() const;
  // Whether controllers choose the status bar style (true, as the platform's default)
  // or the application's style applies (the Info.plist switch).
  bool viewControllerBasedStatusBarAppearance() const { return controllerBasedStatusBar_; }
  void setViewControllerBasedStatusBarAppearance(bool controllerBased) { controllerBasedStatusBar_ = controllerBased; }
  // The style shown now: the key window's controllers' choice (following presented
  // controllers and childViewControllerForStatusBarStyle) or the application's.
  StatusBarStyle effectiveStatusBarStyle() const;

  // ---- URLs
  // Records the URL and answers canOpenURL.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // By scheme: http, https, tel, sms, mailto and the settings page open unless set
  // otherwise; other schemes only when a test says so.
  bool canOpenURL(const std::string& url) const;
  void setCanOpenScheme(std::string scheme, bool can) { schemes_[std::move(scheme)] = can; }
  // Another application hands a URL over: asks the delegate's openURL with the source,
  // else its handleOpenURL; false when neither answers.
  bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = "",
                         const base::Value& annotation = {});

  // ---- push notifications
  // Whether this system offers registerUserNotificationSettings (8.0 and later).
  bool respondsToRegisterUserNotificationSettings() const;
  void registerUserNotificationSettings(unsigned types);
  unsigned registeredNotificationTypes() const { return notificationTypes_; }
  // Registration answers later on the run loop with the device token (or the error set
  // by the test) through the delegate.
  void registerForRemoteNotifications();
  void registerForRemoteNotificationTypes(unsigned types);
  bool isRegisteredForRemoteNotifications() const { return registeredRemote_; }
  int remoteRegistrationCount() const { return remoteRegistrations_; }
  void setDeviceTokenForTesting(std::string token) { deviceToken_ = std::move(token); }
  const std::string& deviceTokenForTesting() const { return deviceToken_; }
  void setRemoteRegistrationErrorForTesting(std::optional<base::Error> error) { remoteError_ = std::move(error); }
  // A push arrives: the delegate's didReceiveRemoteNotification.
  void receiveRemoteNotificationForTesting(const base::Value& userInfo);

  // ---- local notifications
  // Recorded; one due now fires at once, a later one when the run-loop clock gets there.
  // Firing in the background shows it (recorded in deliveredLocalNotifications) and
  // sets the icon badge to its number when it has one; in the foreground it goes to the
  // delegate's didReceiveLocalNotification.
  void scheduleLocalNotification(const LocalNotification& notification);
  void presentLocalNotificationNow(const LocalNotification& notification);
  void cancelAllLocalNotifications();
  const std::vector<LocalNotification>& scheduledLocalNotifications() const { return scheduled_; }
  const std::vector<LocalNotification>& presentedLocalNotifications() const { return presented_; }
  const std::vector<LocalNotification>& deliveredLocalNotifications() const { return delivered_; }
  // The banner the system shows over the app: the last notification delivered in the
  // background, up to kBannerSeconds after the app came back to the foreground.
  static constexpr double kBannerSeconds = 4;
  std::optional<LocalNotification> banner() const;

  // ---- alerts and sheets on screen, oldest first
  std::vector<std::shared_ptr<ModalAlert>> alerts() const;
  void alertShown(const std::shared_ptr<ModalAlert>& alert);
  void alertDismissed(const ModalAlert& alert);

  // A fresh application for the next test: no delegate, windows, alerts or records;
  // state inactive; badge 0; status bar style default and shown.
  static void resetForTesting();

 private:
  Application() = default;
  void post(std::string_view name);
  void fire(const LocalNotification& notification);

  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::inactive;
  bool launched_ = false;
  std::vector<std::weak_ptr<Window>> windows_;
  std::weak_ptr<Window> keyWindow_;
  long badge_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::defaultStyle;
  bool statusBarHidden_ = false;
  bool controllerBasedStatusBar_ = true;
  std::vector<std::string> openedURLs_;
  std::map<std::string, bool, std::less<>> schemes_;
  unsigned notificationTypes_ = NotificationType::kNone;
  bool registeredRemote_ = false;
  int remoteRegistrations_ = 0;
  std::string deviceToken_;
  std::optional<base::Error> remoteError_;
  std::vector<LocalNotification> scheduled_;
  std::vector<LocalNotification> presented_;
  std::vector<LocalNotification> delivered_;
  std::optional<LocalNotification> banner_;
  double bannerUntil_ = 0;
  std::vector<base::CancelHandle> pendingFires_;
  std::vector<std::shared_ptr<ModalAlert>> alerts_;
};

}  // namespace ui
