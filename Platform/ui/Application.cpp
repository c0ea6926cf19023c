/*
 * Runs the application's states (active, inactive, background) and plays the system around it:
 * windows, status bar, URLs, notifications and alerts. Life-cycle calls tell the delegate first
 * and then post the matching notification. The state also decides what a local notification does:
 * an active app gets it through the delegate, otherwise it becomes a banner whose time starts
 * running when the app leaves the background. Answers to notification registrations come later
 * through the run loop, and those tasks hold the application weakly.
 */
#include "Platform/ui/Application.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/ResetRegistry.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/ModalAlert.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"

#include <algorithm>
#include <limits>

namespace ui {

namespace {

std::shared_ptr<Application>& instance() {
  static auto* app = new std::shared_ptr<Application>;  // process-wide, never destroyed
  base::registerResetForTesting("ui::Application", &Application::resetForTesting);
  return *app;
}

// Gives 32 distinct raw bytes, 1, 8, 15 and so on up to 218, the same on each run. They are
// binary, not printable text.
std::string defaultDeviceToken() {
  std::string token;
  for (int i = 0; i < 32; ++i) { token.push_back(static_cast<char>(i * 7 + 1)); }
  return token;
}

std::string schemeOf(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) { return ""; }
  std::string scheme = url.substr(0, colon);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

}  // namespace

std::shared_ptr<Application> Application::sharedApplication() {
  auto& app = instance();
  if (!app) {
    app = std::shared_ptr<Application>(new Application);
    app->deviceToken_ = defaultDeviceToken();
  }
  return app;
}

// Cancels the timers as well as dropping the instance, because someone else may still hold the old
// application and its notifications would then fire.
void Application::resetForTesting() {
  auto& app = instance();
  if (app) {
    for (auto& handle : app->pendingFires_) { handle.cancel(); }
  }
  app.reset();
}

// Null when the delegate is not a Responder, which ends the chain here.
std::shared_ptr<Responder> Application::nextResponder() const {
  return std::dynamic_pointer_cast<Responder>(delegate_);
}

// ---- life cycle

void Application::post(std::string_view name) {
  base::NotificationCenter::defaultCenter().postNotificationName(std::string(name), {}, {}, shared_from_this());
}

bool Application::launch(const base::Value& options) {
  base::assertMainThread();
  // The flag is set before any callback, so a launch from inside the delegate is refused too.
  if (launched_) { return false; }
  launched_ = true;
  // Keeps the application alive should a callback drop the last other reference; the other methods
  // with a local keep do it for the same reason.
  auto keep = shared_from_this();
  state_ = ApplicationState::inactive;
  bool answer = true;
  if (auto d = delegate_) { answer = d->didFinishLaunchingWithOptions(*this, options); }
  post(kDidFinishLaunchingNotification);
  // Becomes active whatever the delegate answered; the answer is only passed on to the caller.
  becomeActive();
  return answer;
}

// The state changes last, so the delegate and observers still see active while they are told.
// becomeActive does the reverse and changes it first.
void Application::resignActive() {
  if (state_ != ApplicationState::active) { return; }
  auto keep = shared_from_this();
  if (auto d = delegate_) { d->applicationWillResignActive(*this); }
  post(kWillResignActiveNotification);
  state_ = ApplicationState::inactive;
}

// Acts only from inactive; from the background the way leads through enterForeground.
void Application::becomeActive() {
  if (state_ != ApplicationState::inactive) { return; }
  auto keep = shared_from_this();
  state_ = ApplicationState::active;
  if (auto d = delegate_) { d->applicationDidBecomeActive(*this); }
  post(kDidBecomeActiveNotification);
}

void Application::enterBackground() {
  if (state_ == ApplicationState::background) { return; }
  auto keep = shared_from_this();
  // An active app is thus told it resigns before it is told it is in the background; for an
  // inactive one this call does nothing.
  resignActive();
  state_ = ApplicationState::background;
  if (auto d = delegate_) { d->applicationDidEnterBackground(*this); }
  post(kDidEnterBackgroundNotification);
}

void Application::enterForeground() {
  if (state_ != ApplicationState::background) { return; }
  auto keep = shared_from_this();
  // An infinite end means the banner's time has not started. It starts now, so the banner shows
  // for kBannerSeconds after the return.
  if (banner_ && bannerUntil_ == std::numeric_limits<double>::infinity()) {
    bannerUntil_ = base::Clock::current().now() + kBannerSeconds;
  }
  if (auto d = delegate_) { d->applicationWillEnterForeground(*this); }
  post(kWillEnterForegroundNotification);
  // Set after the notices, which still see background, and before becomeActive, which would
  // otherwise return at once.
  state_ = ApplicationState::inactive;
  becomeActive();
}

void Application::setState(ApplicationState state) {
  base::assertMainThread();
  switch (state) {
    case ApplicationState::active:
      if (state_ == ApplicationState::background) {
        enterForeground();
      } else {
        becomeActive();
      }
      break;
    case ApplicationState::inactive:
      if (state_ == ApplicationState::background) {
        // Back from the background without becoming active (the original passes
        // through inactive on the way).
        auto keep = shared_from_this();
        if (banner_ && bannerUntil_ == std::numeric_limits<double>::infinity()) {
          bannerUntil_ = base::Clock::current().now() + kBannerSeconds;
        }
        if (auto d = delegate_) { d->applicationWillEnterForeground(*this); }
        post(kWillEnterForegroundNotification);
        state_ = ApplicationState::inactive;
      } else {
        resignActive();
      }
      break;
    case ApplicationState::background:
      enterBackground();
      break;
  }
}

// Only announces the end; the state and everything held stay as they are.
void Application::terminate() {
  auto keep = shared_from_this();
  if (auto d = delegate_) { d->applicationWillTerminate(*this); }
  post(kWillTerminateNotification);
}

void Application::receiveMemoryWarning() {
  auto keep = shared_from_this();
  if (auto d = delegate_) { d->applicationDidReceiveMemoryWarning(*this); }
  post(kDidReceiveMemoryWarningNotification);
}

// ---- windows

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> alive;
  for (auto& weak : windows_) {
    if (auto window = weak.lock()) { alive.push_back(window); }
  }
  return alive;
}

void Application::windowCreated(const std::shared_ptr<Window>& window) {
  // Windows are held weakly, so entries of destroyed ones are cleared out whenever a new window is
  // made.
  std::erase_if(windows_, [](const auto& weak) { return weak.expired(); });
  windows_.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
  keyWindow_ = window;
}

// ---- status bar

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
  (void)animated;
  statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, bool animated) {
  (void)animated;
  statusBarHidden_ = hidden;
}

Rect Application::statusBarFrame() const {
  if (statusBarHidden_) { return Rect(); }
  return Rect(0, 0, Screen::mainScreen()->bounds().width(), Screen::kStatusBarHeight);
}

// Walks from the root controller to the one that decides. At each step a presented controller goes
// before a child named for the style, and a child that is the controller itself ends the walk.
StatusBarStyle Application::effectiveStatusBarStyle() const {
  if (!controllerBasedStatusBar_) { return statusBarStyle_; }
  auto window = keyWindow();
  if (!window || !window->rootViewController()) { return statusBarStyle_; }
  auto controller = window->rootViewController();
  // The limit of 64 steps ends the walk even if controllers point at each other in a circle.
  for (int guard = 0; guard < 64; ++guard) {
    if (auto presented = controller->presentedViewController()) {
      controller = presented;
      continue;
    }
    if (auto child = controller->childViewControllerForStatusBarStyle(); child && child != controller) {
      controller = child;
      continue;
    }
    break;
  }
  return controller->preferredStatusBarStyle();
}

// ---- URLs

bool Application::openURL(const std::string& url) {
  // Noted even when the URL cannot be opened.
  openedURLs_.push_back(url);
  return canOpenURL(url);
}

bool Application::canOpenURL(const std::string& url) const {
  std::string scheme = schemeOf(url);
  if (scheme.empty()) { return false; }
  // An entry here overrides the built-in list both ways: "tel" set to false refuses "tel:123". The
  // scheme is lower-cased by now, so only lower-case keys can match.
  if (auto it = schemes_.find(scheme); it != schemes_.end()) { return it->second; }
  return scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "sms" || scheme == "mailto" ||
         scheme == "app-settings";
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication,
                                    const base::Value& annotation) {
  auto d = delegate_;
  if (!d) { return false; }
  auto keep = shared_from_this();
  // An empty answer means the delegate does not handle this form and the shorter one is tried; an
  // explicit false is final.
  if (auto answer = d->openURL(*this, url, sourceApplication, annotation)) { return *answer; }
  if (auto answer = d->handleOpenURL(*this, url)) { return *answer; }
  return false;
}

// ---- push notifications

bool Application::respondsToRegisterUserNotificationSettings() const {
  // Compares as numbers, since as text "10.0" would sort before "8.0".
  return base::Value(Device::currentDevice()->systemVersion()).doubleValue() >= 8.0;
}

void Application::registerUserNotificationSettings(unsigned types) {
  notificationTypes_ = types;
  auto weak = base::weakSelf(this);
  // The types are stored at once, but the delegate hears of them only when the run loop gets to
  // this task.
  base::RunLoop::main().post([weak, types] {
    auto app = weak.lock();
    if (!app) { return; }
    if (auto d = app->delegate_) { d->didRegisterUserNotificationSettings(*app, types); }
  });
}

void Application::registerForRemoteNotifications() {
  ++remoteRegistrations_;
  auto weak = base::weakSelf(this);
  base::RunLoop::main().post([weak] {
    auto app = weak.lock();
    if (!app) { return; }
    auto d = app->delegate_;
    // The error is looked up when the task runs, so one set after the registration call still
    // decides the outcome.
    if (app->remoteError_) {
      app->registeredRemote_ = false;
      if (d) { d->didFailToRegisterForRemoteNotificationsWithError(*app, *app->remoteError_); }
      return;
    }
    app->registeredRemote_ = true;
    if (d) { d->didRegisterForRemoteNotificationsWithDeviceToken(*app, app->deviceToken_); }
  });
}

void Application::registerForRemoteNotificationTypes(unsigned types) {
  notificationTypes_ = types;
  registerForRemoteNotifications();
}

void Application::receiveRemoteNotificationForTesting(const base::Value& userInfo) {
  auto keep = shared_from_this();
  if (auto d = delegate_) { d->didReceiveRemoteNotification(*this, userInfo); }
}

// ---- local notifications

void Application::scheduleLocalNotification(const LocalNotification& notification) {
  scheduled_.push_back(notification);
  // The fire date is wall-clock time. At 1000, a date of 1030 waits 30; a past date or 0 fires
  // within this call.
  double wait = notification.fireDate > 0 ? notification.fireDate - base::Clock::current().wallNow() : 0;
  if (wait <= 0) {
    fire(notification);
    return;
  }
  auto weak = base::weakSelf(this);
  // The notification is captured by value because the caller's object may be gone when the timer
  // runs.
  pendingFires_.push_back(base::RunLoop::main().postDelayed(wait, [weak, notification] {
    if (auto app = weak.lock()) { app->fire(notification); }
  }));
}

void Application::presentLocalNotificationNow(const LocalNotification& notification) {
  presented_.push_back(notification);
  fire(notification);
}

// Notifications already delivered, and a banner on show, are left alone.
void Application::cancelAllLocalNotifications() {
  for (auto& handle : pendingFires_) { handle.cancel(); }
  pendingFires_.clear();
  scheduled_.clear();
}

// An active application gets only the delegate call, with no banner and no badge change. Otherwise
// the newest notification replaces the banner, and the badge changes only if the notification
// carries a number, 0 included.
void Application::fire(const LocalNotification& notification) {
  auto keep = shared_from_this();
  if (state_ == ApplicationState::active) {
    if (auto d = delegate_) { d->didReceiveLocalNotification(*this, notification); }
    return;
  }
  delivered_.push_back(notification);
  banner_ = notification;
  bannerUntil_ = std::numeric_limits<double>::infinity();
  if (notification.applicationIconBadgeNumber) { badge_ = *notification.applicationIconBadgeNumber; }
}

// While the end is infinite the banner stays up however long the app is away; once a time is set,
// it is gone exactly at that time.
std::optional<LocalNotification> Application::banner() const {
  if (banner_ && base::Clock::current().now() < bannerUntil_) { return banner_; }
  return std::nullopt;
}

// ---- alerts

std::vector<std::shared_ptr<ModalAlert>> Application::alerts() const {
  return alerts_;
}

void Application::alertShown(const std::shared_ptr<ModalAlert>& alert) {
  // Showing the same alert again keeps its single entry and its place in the order.
  if (std::find(alerts_.begin(), alerts_.end(), alert) == alerts_.end()) { alerts_.push_back(alert); }
}

void Application::alertDismissed(const ModalAlert& alert) {
  // Matches by address, as the caller passes a reference and not a shared pointer.
  std::erase_if(alerts_, [&](const auto& shown) { return shown.get() == &alert; });
}

}  // namespace ui
