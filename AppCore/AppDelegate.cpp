/*
 * Drives the app from launch onward: it builds the window and the chat service, replaces the
 * window's root screen, and answers URLs, chat messages and WeChat results coming from outside.
 * Launch order matters, since the observers must be in place before the chat service starts and
 * the bar appearance before the launch screen is made. Screens are fetched through openers(), so
 * this code depends on no screen class of its own. A login change reaches loginStateChange both by
 * notification and by one direct call at launch.
 */
#include "AppCore/AppDelegate.hpp"

#include "AppCore/APPManager.hpp"
#include "AppCore/AppDelegate+ChatService.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/PendingRequests.hpp"
#include "AppCore/SessionEnd.hpp"
#include "AppCore/ThemeManager.hpp"
#include "AppCore/WQLocalManager.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/Window.hpp"

#include <fmt/format.h>

namespace {

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::create() {
  // The constructor is private, so std::make_shared could not reach it; the object is made with
  // new and handed straight to its owner.
  return std::shared_ptr<AppDelegate>(new AppDelegate());
}

std::shared_ptr<AppDelegate> AppDelegate::delegate() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::sharedApplication()->delegate());
}

// Callbacks and delegate registrations below take their handle from here instead of holding a raw
// pointer to the delegate.
std::shared_ptr<AppDelegate> AppDelegate::selfPtr() {
  return base::weakSelf(this).lock();
}

// ---- launch and life cycle

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& app, const base::Value& options) {
  base::assertMainThread();
  // Each step relies on the ones before it.
  WQLocalManager::sharedInstance()->loadCurrLocation();
  window_ = ui::Window::create(ui::Screen::mainScreen()->bounds());
  // The URL routing needs the sharing service and WeChat registered.
  APPManager::shareManager()->loadManager();
  auto self = selfPtr();
  // Registered before the chat service starts, so a login result posted during its setup is
  // already heard. The closure holds only a weak pointer: it does not keep the delegate alive, and
  // a notification that outlives the delegate does nothing.
  base::NotificationCenter::defaultCenter().addObserver(
      self, kLoginStateChangeNotification, [weak = std::weak_ptr<AppDelegate>(self)](const base::Notification& n) {
        if (auto delegate = weak.lock()) { delegate->loginStateChange(&n); }
      });
  connectionState_ = 0;
  // A service given earlier through setChatService is kept, and then no hub is created either.
  // Otherwise the hub is stored as a member so that it lives as long as the delegate.
  if (!chatService_) {
    chatHub_ = sdk::ChatHub::create();
    chatService_ = sdk::ChatService::create(chatHub_->connect(), base::Files::libraryDir() / "appdata" / "chatservice");
  }
  ChatService::chatServiceApplication(*this, app, options);
  // Loads the pending requests of a chat account that logs in by itself.
  loginStateChange(nullptr);
  // Must come before the launch screen is requested, so that the bar settings are in place when
  // its views are made.
  customAppearance();
  // Without a launch screen the window is still shown, with just its white background.
  if (auto launch = openers().launch()) { window_->setRootViewController(launch); }
  window_->setBackgroundColor(ui::Color::white());
  window_->makeKeyAndVisible();
  return true;
}

// Resets just the number on the icon; the badge recount for the same event belongs to the observer
// installed by ChatService::setupNotifiers.
void AppDelegate::applicationWillEnterForeground(ui::Application& app) {
  app.setApplicationIconBadgeNumber(0);
}

void AppDelegate::loginStateChange(const base::Notification* notification) {
  // Either condition is enough. With automatic login enabled the requests load whatever the
  // notification carries; without it, only a numeric object that is true loads them. The launch
  // call passes null, so it does nothing unless automatic login is on.
  const bool autoLogin = chatService_ && chatService_->client()->autoLoginEnabled();
  const bool loggedIn = notification && notification->object.isNumber() && notification->object.boolValue();
  if (!autoLogin && !loggedIn) { return; }
  if (auto requests = openers().pendingRequests()) { requests->loadDataSourceFromLocalDB(); }
}

void AppDelegate::customAppearance() {
  ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::lightContent);
  // A theme without this colour falls back to black, which keeps the white titles and buttons
  // readable.
  const ui::Color theme =
      ThemeManager::sharedManager().colorForKey("theme_color").value_or(ui::Color::fromRGB(0, 0, 0));
  const ui::TextAttributes white{std::nullopt, ui::Color::white(), std::nullopt};

  auto& navigationBar = ui::Appearance::navigationBar();
  // The bars take a background image rather than a colour, so the theme colour is wrapped in a 1
  // by 1 image.
  navigationBar.backgroundImage = ui::Image::withColor(theme, {1, 1}, 1);
  navigationBar.titleTextAttributes = ui::TextAttributes{ui::Font::system(18), ui::Color::white(), std::nullopt};
  navigationBar.tintColor = ui::Color::white();

  ui::Appearance::tabBarItem().titleTextAttributes[ui::ControlState::kNormal] = white;
  ui::Appearance::searchBar().backgroundImage = ui::Image::withColor(theme, {1, 1}, 1);

  auto& barButton = ui::Appearance::barButtonItem();
  if (auto arrow = ui::Image::named("ic_arrow_left_white")) {
    // The insets mark the edges that keep their size when the image is stretched to the button's
    // width, so the arrow is not distorted.
    barButton.backButtonBackgroundImage[ui::ControlState::kNormal] = arrow->resizable({0, 13, 0, 1});
  }
  // The smallest 64-bit integer on both axes: back buttons show the arrow alone.
  constexpr double kFarAway = -9223372036854775808.0;
  barButton.backButtonTitlePositionAdjustment = ui::Offset{kFarAway, kFarAway};
  barButton.titleTextAttributes[ui::ControlState::kNormal] = white;
}

// ---- root screens

void AppDelegate::showMainCtr() {
  base::assertMainThread();
  auto tab = openers().mainTab();
  // Stored before the window check, so mainTab() already returns the new screen even when there is
  // no window to show it in.
  mainTab_ = tab ? tab : ui::TabBarController::create();
  // The window comes from the application's registered delegate, which need not be this object;
  // window_ serves only when no such delegate exists.
  auto appDelegate = delegate();
  auto window = appDelegate ? appDelegate->window() : window_;
  if (!window) { return; }
  window->setRootViewController(mainTab_);
  // Only the key's presence counts: a stored false suppresses the overlay just as a true does.
  if (base::UserDefaults::standard().containsKey("isChoiceNeed")) { return; }
  // One cross-dissolve over the new main screen, the overlay's own layout unanimated.
  ui::View::transitionWithView(window, 0.25, ui::AnimationOption::kTransitionCrossDissolve, [] {
    // The previous setting is saved and put back, because the switch is global: leaving it off
    // would stop animations elsewhere, and forcing it on would override a caller that had disabled
    // them.
    const bool animations = ui::View::areAnimationsEnabled();
    ui::View::setAnimationsEnabled(false);
    if (auto keyWindow = ui::Application::sharedApplication()->keyWindow()) {
      if (auto overlay = openers().needChoiceOverlay()) { keyWindow->addSubview(overlay); }
    }
    ui::View::setAnimationsEnabled(animations);
  });
}

void AppDelegate::showLoginView() {
  if (!window_) { return; }
  if (auto login = openers().login()) { window_->setRootViewController(ui::NavigationController::create(login)); }
}

void AppDelegate::showCityList() {
  if (!window_) { return; }
  if (auto cities = openers().registrationCity()) {
    window_->setRootViewController(ui::NavigationController::create(cities));
  }
}

void AppDelegate::showEditInFor() {
  if (!window_) { return; }
  if (auto form = openers().editInfo()) { window_->setRootViewController(form); }
}

// ---- URLs

std::optional<bool> AppDelegate::openURL(ui::Application&, const std::string& url, const std::string& sourceApplication,
                                         const base::Value&) {
  auto& services = *APPManager::shareManager();
  // The identifier is matched by substring, so "com.alipay.iphoneclient" takes this branch too.
  // The answer is true at once, without waiting for the payment's result.
  if (contains(sourceApplication, "com.alipay")) {
    // The result reaches the payment's own handler given to submitPayment.
    services.paymentService()->processPaymentResult(url, [](const base::Value&) {});
    return true;
  }
  if (contains(sourceApplication, "com.tencent.xin")) {
    // This is a reference into the shared hand-off state, reset before the URL is passed on, so a
    // login or share started while the URL is handled keeps its own mark. With a login pending,
    // the first WeChat URL goes to the sharing service and the next one to WeChat's API.
    auto& handBack = ComData::handoffs().weChat;
    if (handBack != ComData::Handoffs::WeChat::none) {
      handBack = ComData::Handoffs::WeChat::none;
      return services.sharingService()->handleShareURL(url);
    }
    return services.weChatApi()->handleWeChatURL(url, std::weak_ptr<sdk::WeChatObserver>(selfPtr()));
  }
  return services.sharingService()->handleShareURL(url);
}

// This callback carries no source application, so there is nothing to route by.
std::optional<bool> AppDelegate::handleOpenURL(ui::Application&, const std::string& url) {
  return APPManager::shareManager()->sharingService()->handleShareURL(url);
}

// ---- chat service events

void AppDelegate::onLoggedInElsewhere() {
  auto alert = ui::PopupAlert::create("温馨提示", "你的账号在另一台手机登录，请重新登录");
  alert->setTransitionStyle(ui::PopupTransitionStyle::slideFromTop);
  // The session ends only in this button's handler; showing the alert changes nothing by itself.
  alert->addButtonWithTitle("重新登录", ui::PopupButtonType::defaultType,
                            [](ui::PopupAlert&) { SessionEnd::loggedInElsewhere().run(); });
  alert->show();
}

void AppDelegate::onMessage(const std::shared_ptr<sdk::ChatMessage>& message) {
  auto app = ui::Application::sharedApplication();
  if (app->applicationState() != ui::ApplicationState::background) { return; }
  // The person's own words, said from another device or before this one, are nothing new.
  auto account = chatService() ? chatService()->client()->accountInfo() : std::nullopt;
  // When the message is null or no account is known, the sender cannot be compared and the
  // notification still goes out.
  if (message && account && message->from == account->username) { return; }
  ui::LocalNotification notification;
  notification.soundName = std::string(ui::LocalNotification::kDefaultSoundName);
  notification.alertBody = "收到一条新消息";
  // With 2 pending requests and 3 unread messages the badge becomes 5.
  notification.applicationIconBadgeNumber = ChatService::pendingAndUnreadCount(*this);
  app->scheduleLocalNotification(notification);
}

// ---- WeChat

void AppDelegate::onWeChatResponse(const sdk::WeChatResponse& response) {
  std::string title;
  // Default text for the kinds not handled below, which also keep an empty title. A media message
  // gets a title but keeps this text; a payment replaces both.
  std::string message = fmt::format("errcode:{}", response.errCode);
  if (response.kind == sdk::WeChatResponse::Kind::SendMessage) {
    title = "发送媒体消息结果";
  } else if (response.kind == sdk::WeChatResponse::Kind::Payment) {
    title = "支付结果";
    message = response.errCode == 0
                  ? "支付结果：成功！"
                  : fmt::format("支付结果：失败！retcode = {}, retstr = {}", response.errCode, response.errStr);
  }
  ui::AlertView::create(title, message, std::weak_ptr<ui::AlertViewDelegate>(selfPtr()), std::string("OK"))->show();
}
