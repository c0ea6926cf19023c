/*
 * Launches the app against a test server and checks how the app delegate and its neighbours react
 * to events from outside: network changes, URLs handed back by other apps, WeChat responses, chat
 * messages and a login on another device. The fixture launches to the main screen first; a test
 * then raises the event, runs the loop where the effect is delayed, and reads the services' call
 * logs, the server's requests, the window or the stored defaults. Services, defaults and the
 * WeChat hand-off are shared across the process, so tests set the state they depend on before
 * acting.
 */
#include "Account/RVBindingPhoneCtr.hpp"
#include "AppCore/AppDelegate+ChatService.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/RVChoiceNeedView.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/AnimationLog.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "tests/App/LaunchFixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using base::Value;
using net::test::ScriptedReply;

/// The app launched once and on its main screen (the guide seen, the need chosen).
class AppDelegateTest : public LaunchTest {
 protected:
  // The need is stored before the launch because a main screen shown without one gets the choice
  // overlay. A failed ASSERT here keeps gtest from running the test body, so the tests can use
  // mainTab() without checking it again.
  void SetUp() override {
    base::UserDefaults::standard().setObject("0", "isChoiceNeed");
    launchAgain();
    env_.fastForwardBy(0.1);
    ASSERT_TRUE(appDelegate_->mainTab());
  }

  static std::shared_ptr<APPManager> services() { return APPManager::shareManager(); }
  static size_t calls(const sdk::InvocationLog& log, std::string_view name) { return log.count(name); }
};

// The log also holds whatever the launch registered, so a total of 1 after two more calls means
// that repeated loading registers nothing new.
TEST_F(AppDelegateTest, LoadManagerRegistersTheServicesOnce) {
  services()->loadManager();
  services()->loadManager();
  EXPECT_EQ(calls(services()->sharingService()->calls(), "setShareAppKey"), 1u);
  EXPECT_EQ(calls(services()->sharingService()->calls(), "configureWeChatShare"), 1u);
  EXPECT_EQ(calls(services()->sharingService()->calls(), "configureQQShare"), 1u);
  EXPECT_EQ(calls(services()->weChatApi()->calls(), "registerWeChatApp"), 1u);
}

TEST_F(AppDelegateTest, ReachabilityReportsAreStoredAsTheNetworkFlag) {
  // Emptied first, so that a flag left by the launch cannot pass for the report below.
  DataUtils::setNetworkStatus(std::nullopt);
  watcher_->setReachableForTesting(false);
  // The flag has three states. Negating the optional is true only while it is empty, so a stored
  // false would fail here.
  EXPECT_TRUE(!DataUtils::networkStatus());  // never inside the report
  env_.runUntilIdle();
  // An empty optional does not equal false, so this also proves that a value was stored.
  EXPECT_EQ(DataUtils::networkStatus(), false);
  watcher_->setReachableForTesting(true);
  env_.runUntilIdle();
  EXPECT_EQ(DataUtils::networkStatus(), true);
}

// A payment notice waiting for its next try goes as soon as the network is back.
TEST_F(AppDelegateTest, TheNetworkComingBackSendsTheWaitingPaymentNotices) {
  // Only the first notice meets this 503; the reply is used up by then, and the second attempt
  // gets the server's ordinary answer.
  server_.queueReply("/notify", ScriptedReply::text(503, "text/plain", "busy"));
  auto payment = services()->paymentService();
  // Scripts the outcome as paid, so no payment app is needed for the result to arrive.
  payment->presetResult(sdk::kPaymentPaid);
  // Counts by path, because the main screen sends requests of its own to the same server.
  auto notices = [this] {
    size_t count = 0;
    for (const auto& request : server_.requests()) { count += request.path == "/notify" ? 1 : 0; }
    return count;
  };
  bool heard = false;
  // The order text carries the notify_url, here pointing at the test server, which is where the
  // notice is sent.
  payment->submitPayment(
      "out_trade_no=\"VT9001-12\"&total_fee=\"500.00\"&notify_url=\"" + server_.url("/notify") + "\"", "veloTrix",
      [&heard](const Value&) { heard = true; });
  // Waits for both the payment's callback and the end of the first attempt, so the refused notice
  // is back in the queue before the network changes.
  ASSERT_TRUE(env_.runUntil([&] { return heard && !payment->isNotifying(); }, 10));
  // Going down first makes the next report a real return of the network. The count staying at 1
  // shows that losing the network sends nothing.
  watcher_->setReachableForTesting(false);
  env_.runUntilIdle();
  EXPECT_EQ(notices(), 1u);
  watcher_->setReachableForTesting(true);
  ASSERT_TRUE(env_.runUntil([&] { return notices() == 2 && !payment->isNotifying(); }, 10));
  // A delivered notice leaves the queue, so it will not be sent again.
  EXPECT_TRUE(payment->notices().notices().empty());
}

// A payment notice an earlier run of the app could not deliver goes at launch.
TEST_F(LaunchTest, ThePaymentNoticesOfAnEarlierRunGoAtLaunch) {
  // Stands for a notice that was tried once and kept on disk. This test uses LaunchTest directly,
  // since the launch in AppDelegateTest's SetUp would come before the file is written.
  const nlohmann::json kept{{"version", 1},
                            {"notices", nlohmann::json::array({{{"url", server_.url("/notify")},
                                                                {"out_trade_no", "VT9001-12"},
                                                                {"trade_no", "20261213000001"},
                                                                {"total_fee", "500.00"},
                                                                {"resultStatus", 9000},
                                                                {"attempts", 1}}})}};
  // Must be in place before launchAgain(), as the kept notices are picked up during the launch.
  ASSERT_TRUE(base::Files::writeAtomically(sdk::PaymentService::defaultNoticeFile(), kept.dump()).ok());
  launchAgain();
  auto payment = APPManager::shareManager()->paymentService();
  // The count takes in requests of any kind, which is why the loop below filters by path before
  // comparing.
  ASSERT_TRUE(env_.runUntil([&] { return server_.requestCount() > 0 && !payment->isNotifying(); }, 10));
  std::vector<std::string> sent;
  for (const auto& request : server_.requests()) {
    if (request.path == "/notify") { sent.push_back(request.field("trade_no")); }
  }
  // Comparing the whole list checks two things at once: the notice carried the kept trade number,
  // and it was sent exactly once.
  EXPECT_EQ(sent, std::vector<std::string>{"20261213000001"});
  EXPECT_TRUE(payment->notices().notices().empty());
}

constexpr auto kNone = ComData::Handoffs::WeChat::none;
constexpr auto kLogin = ComData::Handoffs::WeChat::login;
constexpr auto kShare = ComData::Handoffs::WeChat::share;

// One hand-back: the app it comes from, the WeChat flag before and after, and the single service
// that should be asked to handle it.
struct UrlCase {
  const char* name;
  const char* source;
  ComData::Handoffs::WeChat weChat;  // before the hand-back
  const char* service;               // "payment", "share" or "wechat"
  ComData::Handoffs::WeChat after;
};

class UrlRoutingTest : public AppDelegateTest, public testing::WithParamInterface<UrlCase> {};

TEST_P(UrlRoutingTest, RoutesBySourceApplication) {
  const UrlCase& c = GetParam();
  ComData::handoffs().weChat = c.weChat;
  auto app = ui::Application::sharedApplication();
  // The same URL is used in each case, so the source application and the flag alone decide the
  // route.
  const std::string url = std::string(APPManager::kWeChatAppId) + "://oauth?code=1";
  const bool handled = app->handleIncomingURL(url, c.source);

  // All three logs are read, so a URL offered to a second service as well would fail the case.
  const size_t paid = calls(services()->paymentService()->calls(), "processPaymentResult");
  const size_t shared = calls(services()->sharingService()->calls(), "handleShareURL");
  const size_t wechat = calls(services()->weChatApi()->calls(), "handleWeChatURL");
  EXPECT_EQ(paid, std::string(c.service) == "payment" ? 1u : 0u);
  EXPECT_EQ(shared, std::string(c.service) == "share" ? 1u : 0u);
  EXPECT_EQ(wechat, std::string(c.service) == "wechat" ? 1u : 0u);
  EXPECT_EQ(ComData::handoffs().weChat, c.after);
  // The WeChat app id's scheme is one both social services recognise.
  EXPECT_TRUE(handled);
}

INSTANTIATE_TEST_SUITE_P(Sources, UrlRoutingTest,
                         testing::Values(UrlCase{"AlipayFirst", "com.alipay.iphoneclient", kLogin, "payment", kLogin},
                                         UrlCase{"WeChatLogin", "com.tencent.xin", kLogin, "share", kNone},
                                         UrlCase{"WeChatShare", "com.tencent.xin", kShare, "share", kNone},
                                         UrlCase{"WeChatNoState", "com.tencent.xin", kNone, "wechat", kNone},
                                         UrlCase{"CaseSensitive", "COM.TENCENT.XIN", kLogin, "share", kLogin},
                                         UrlCase{"NoSource", "", kLogin, "share", kLogin}),
                         [](const testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// The first hand-back finds the flag at login, goes to sharing and resets it to none. The second,
// with the same URL and source, finds none and goes to the WeChat service, so each log ends at 1.
TEST_F(AppDelegateTest, WeixinStateIsConsumedOnce) {
  ComData::handoffs().weChat = ComData::Handoffs::WeChat::login;
  auto app = ui::Application::sharedApplication();
  const std::string url = std::string(APPManager::kWeChatAppId) + "://oauth?code=1";
  app->handleIncomingURL(url, "com.tencent.xin");
  app->handleIncomingURL(url, "com.tencent.xin");
  EXPECT_EQ(calls(services()->sharingService()->calls(), "handleShareURL"), 1u);
  EXPECT_EQ(calls(services()->weChatApi()->calls(), "handleWeChatURL"), 1u);
}

// A response and the exact title and message of the alert it should raise.
struct WeChatCase {
  sdk::WeChatResponse response;
  const char* title;
  const char* message;
};

TEST_F(AppDelegateTest, WeChatResponsesShowTheirResultInAnAlert) {
  using Kind = sdk::WeChatResponse::Kind;
  // A payment reports success for code 0 and otherwise adds the code and its text. The other kinds
  // show only the code, so the "x" of the last case does not appear.
  const WeChatCase cases[] = {
      {{Kind::Payment, 0, ""}, "支付结果", "支付结果：成功！"},
      {{Kind::Payment, -2, "用户取消"}, "支付结果", "支付结果：失败！retcode = -2, retstr = 用户取消"},
      {{Kind::SendMessage, 0, ""}, "发送媒体消息结果", "errcode:0"},
      {{Kind::Other, -1, "x"}, "", "errcode:-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    appDelegate_->onWeChatResponse(c.response);
    ui::test::AppDriver driver(appDelegate_->window());
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), c.title);
    EXPECT_EQ(alert->message(), c.message);
    // The delegate is the app delegate itself, so button presses in these alerts come back to it.
    EXPECT_EQ(alert->delegate(), std::shared_ptr<ui::AlertViewDelegate>(appDelegate_));
    // Closes the alert before the next response, so that topAlert() finds the new one in each
    // pass.
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    env_.runUntilIdle();
  }
}

TEST_F(AppDelegateTest, BackgroundMessagesRaiseANotificationBadgedWithPendingRequestsAndUnread) {
  // The list belongs to the shared controller; what is appended here is what the badge later
  // counts.
  auto requests = ApplyViewController::shareController()->dataSource();
  requests.append(Value::dictionary({{"applicantUsername", "a"}}));
  requests.append(Value::dictionary({{"applicantUsername", "b"}}));
  auto app = ui::Application::sharedApplication();
  // A null message is enough for the first checks: the notification's text is fixed and does not
  // come from the message.
  auto message = std::shared_ptr<sdk::ChatMessage>();

  appDelegate_->onMessage(message);  // in the foreground
  // Inactive is not yet background. Neither this state nor the foreground may raise a
  // notification, so the list is still empty below.
  app->resignActive();               // inactive
  appDelegate_->onMessage(message);
  EXPECT_TRUE(app->scheduledLocalNotifications().empty());

  app->enterBackground();
  appDelegate_->onMessage(message);
  ASSERT_EQ(app->scheduledLocalNotifications().size(), 1u);
  const auto& notification = app->scheduledLocalNotifications().front();
  EXPECT_EQ(notification.alertBody, "收到一条新消息");
  EXPECT_EQ(notification.soundName, ui::LocalNotification::kDefaultSoundName);
  // Two pending requests and no unread messages give 2.
  EXPECT_EQ(notification.applicationIconBadgeNumber, 2);

  // The person's own words from another device raise none.
  hub_->addAccount("me", "pw");
  // The delegate can recognise the person's own words only once an account is signed in, so "me"
  // signs in before the next messages.
  appDelegate_->chatService()->client()->signIn("me", "pw", [](const auto&) {});
  env_.runUntilIdle();
  auto own = sdk::ChatMessage::create("peer", sdk::ChatKind::Single, {sdk::ChatBody::textBody("hi")});
  own->from = "me";
  appDelegate_->onMessage(own);
  own->from = "peer";
  appDelegate_->onMessage(own);
  // The one from before plus the message from "peer"; the one from "me" added nothing.
  EXPECT_EQ(app->scheduledLocalNotifications().size(), 2u);
}

TEST_F(AppDelegateTest, ComingBackToTheForegroundClearsTheIconAndRecountsTheMessageTabBadge) {
  auto app = ui::Application::sharedApplication();
  // The message tab is the second one, index 1.
  auto messages = appDelegate_->mainTab()->viewControllers()[1]->tabBarItem();
  app->enterBackground();
  app->setApplicationIconBadgeNumber(4);
  app->enterForeground();
  EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
  // With nothing to count the badge is absent altogether, not "0".
  EXPECT_FALSE(messages->badgeValue());  // nothing pending

  ApplyViewController::shareController()->dataSource().append(Value::dictionary({{"applicantUsername", "a"}}));
  app->enterBackground();
  app->enterForeground();
  // One pending request is now in the list, so the recount on return gives "1".
  EXPECT_EQ(messages->badgeValue(), std::optional<std::string>("1"));
  auto forwarded = appDelegate_->chatService()->calls().callsNamed("forwardAppEvent");
  // Guards the back() below, which must not be called on an empty list.
  ASSERT_FALSE(forwarded.empty());
  EXPECT_EQ(forwarded.back().arguments["event"].text(), "didBecomeActive");
}

TEST_F(AppDelegateTest, LoginElsewhereLogsOutKeepingEverySessionValueButIdAndToken) {
  // The id and token stored here are what the logout request has to carry at the end of the test.
  storeSession("10086", "tk-1");
  SessionStore::current().setCity("深圳", "440300");
  auto before = appDelegate_->mainTab();
  // Reported twice on purpose: each report raises its own alert, and the button is pressed only on
  // the newest.
  appDelegate_->onLoggedInElsewhere();
  appDelegate_->onLoggedInElsewhere();
  ui::test::AppDriver driver(appDelegate_->window());
  ASSERT_EQ(driver.alerts().size(), 2u);  // one per report
  auto alert = std::dynamic_pointer_cast<ui::PopupAlert>(driver.alerts().back());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "你的账号在另一台手机登录，请重新登录");
  EXPECT_TRUE(SessionStore::current().isSignedIn());  // nothing happens before the button

  ASSERT_TRUE(driver.pressAlertButton("重新登录"));
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  EXPECT_EQ(defaultsValue("islogin"), Value(false));
  EXPECT_TRUE(defaultsValue("userid").isMissing());
  EXPECT_TRUE(defaultsValue("tokenid").isMissing());
  // These stay in the defaults after the logout; only the user id and the token are removed.
  for (const char* kept : {"username", "nickname", "avator", "usertype"}) {
    EXPECT_FALSE(defaultsValue(kept).isMissing()) << kept;
  }
  EXPECT_EQ(appDelegate_->mainTab(), appDelegate_->window()->rootViewController());
  // The logout builds a fresh main screen, so the one remembered before the alert is no longer in
  // use.
  EXPECT_NE(appDelegate_->mainTab(), before);
  // The chat session is ended too, and the device token is unbound from the account with it.
  EXPECT_EQ(appDelegate_->chatService()->client()->calls().lastArguments("logOff")["unbindDeviceToken"], Value(true));

  // The server still hears who logged out.
  // The main screen asks for its notice too; the logout is found by its behavior.
  auto logoutAt = [&]() -> std::optional<size_t> {
    for (const auto& r : server_.requests()) {
      if (r.query.find("logout") != std::string::npos) { return r.index; }
    }
    return std::nullopt;
  };
  // The logout request travels to the server on its own, so the test waits until it has arrived
  // before reading its fields.
  ASSERT_TRUE(env_.runUntil([&] { return logoutAt().has_value(); }, 10));
  // The request still carries the old id and token although both are gone from the defaults, so
  // they must be read before the session is cleared. Reversing that order would send the logout
  // without them.
  EXPECT_EQ(server_.request(*logoutAt()).field("userid"), "10086");
  EXPECT_EQ(server_.request(*logoutAt()).field("tokenid"), "tk-1");
}

TEST_F(AppDelegateTest, RootOperationsReplaceTheWindowsRoot) {
  appDelegate_->showLoginView();
  // Each of these operations wraps its screen in a new navigation controller, so the cast is
  // repeated after every change of root.
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->viewControllers().front()->className(), "LoginCtr");

  storeSession();
  // The city is stored before the list opens, because the list takes its current city from the
  // session.
  SessionStore::current().setCity("杭州", "330100");
  appDelegate_->showCityList();
  nav = std::dynamic_pointer_cast<ui::NavigationController>(root());
  ASSERT_TRUE(nav);
  auto cities = std::dynamic_pointer_cast<RVCityListCtr>(nav->viewControllers().front());
  ASSERT_TRUE(cities);
  EXPECT_EQ(cities->selectType(), 1);
  EXPECT_EQ(cities->cityName(), Value("杭州"));

  appDelegate_->showEditInFor();
  nav = std::dynamic_pointer_cast<ui::NavigationController>(root());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->viewControllers().front()->className(), "RVEditInfoCtr");
  EXPECT_TRUE(appDelegate_->mainTab());  // kept while another root shows
}

TEST_F(AppDelegateTest, EveryMainScreenGetsTheOverlayUntilANeedIsStored) {
  // Takes back the need that SetUp stored, so that the next main screen has to ask for it.
  base::UserDefaults::standard().removeObjectForKey("isChoiceNeed");
  auto window = appDelegate_->window();
  // The overlay is added to the window itself and not to the root's view, so it is counted among
  // the window's subviews.
  auto overlays = [&] {
    int count = 0;
    for (const auto& view : window->subviews()) { count += view->isKindOfClass("RVChoiceNeedView") ? 1 : 0; }
    return count;
  };
  appDelegate_->showMainCtr();
  EXPECT_EQ(overlays(), 1);
  // Reads the newest record, so it has to come straight after showMainCtr(), before anything else
  // animates.
  const ui::AnimationLog::Record* transition = ui::AnimationLog::last();
  ASSERT_TRUE(transition);
  EXPECT_EQ(transition->kind, ui::AnimationLog::Kind::transition);
  EXPECT_EQ(transition->duration, 0.25);
  EXPECT_EQ(transition->options, ui::AnimationOption::kTransitionCrossDissolve);
  EXPECT_EQ(transition->view.lock(), window);
  // The switch for animations is global; left off, it would silence later animations everywhere.
  EXPECT_TRUE(ui::View::areAnimationsEnabled());  // restored after the unanimated add
  base::UserDefaults::standard().setObject("2", "isChoiceNeed");
  // The first overlay is still in the window, so a count of 1 means that this call added none.
  appDelegate_->showMainCtr();
  EXPECT_EQ(overlays(), 1);  // no second one
}

TEST_F(AppDelegateTest, PhoneBindingGateAsksOnlyWithoutABoundPhone) {
  struct Case {
    Value userName;
    bool goToBinding;
  };
  // A missing or null name leads to the binding screen. A phone stored as a number counts as bound
  // just as one stored as text does.
  const Case cases[] = {
      {Value(), true}, {"", true}, {Value::null(), true}, {"13800000000", false}, {13800000000LL, false}};
  auto home = std::dynamic_pointer_cast<ui::NavigationController>(appDelegate_->mainTab()->viewControllers()[0]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userName.description());
    // Only the user name varies between the cases; the other values are fillers that stay the
    // same.
    SessionStore::current().setRecord("1", "", "t", "1", c.userName, "n");
    // The stack is measured before the call, so the check sees exactly one push or none.
    const size_t before = home->viewControllers().size();
    EXPECT_EQ(Binding::isGotoBinding(), c.goToBinding);
    ASSERT_EQ(home->viewControllers().size(), before + (c.goToBinding ? 1 : 0));
    if (c.goToBinding) {
      auto binding = std::dynamic_pointer_cast<RVBindingPhoneCtr>(home->topViewController());
      ASSERT_TRUE(binding);
      EXPECT_TRUE(binding->hidesBottomBarWhenPushed());
      // Takes the pushed screen off again without animation, so the next case starts from the same
      // stack.
      home->popToRootViewControllerAnimated(false);
    }
  }
}

TEST_F(AppDelegateTest, DealerChatContactLookupHandsBackTheDataOrShowsTheFailure) {
  auto homeView = std::dynamic_pointer_cast<ui::NavigationController>(appDelegate_->mainTab()->viewControllers()[0])
                      ->viewControllers()
                      .front()
                      ->view();
  // Counts the progress overlays directly on the home screen's view, where the lookup shows its
  // waiting text.
  auto toasts = [&] {
    int count = 0;
    for (const auto& view : homeView->subviews()) { count += view->isKindOfClass("ProgressOverlay") ? 1 : 0; }
    return count;
  };
  // Set as the default reply, so it answers whichever request comes, the main screen's own as well
  // as the lookup.
  server_.setDefaultReply(
      ScriptedReply::json(Value::dictionary({{"status", 1}, {"data", Value::dictionary({{"usernamehx", "d1"}})}})));
  std::vector<Value> handed;
  auto block = [&](const Value& data) { handed.push_back(data); };
  Binding::getVelotrixWithDistriId("42", block);
  EXPECT_EQ(toasts(), 1);  // "请稍候" on the selected tab's first screen
  ASSERT_TRUE(env_.runUntil([&] { return !handed.empty(); }, 10));
  // Tells the lookups apart by their distributorid field, in order of arrival.
  auto lookups = [&] {
    std::vector<std::string> ids;  // the main screen's notice request carries none
    for (const auto& r : server_.requests()) {
      if (!r.field("distributorid").empty()) { ids.push_back(r.field("distributorid")); }
    }
    return ids;
  };
  EXPECT_EQ(lookups(), std::vector<std::string>{"42"});
  // The callback receives the reply's "data" part, not the whole reply.
  EXPECT_EQ(handed.front()["usernamehx"], Value("d1"));
  env_.fastForwardBy(1);  // the hidden toast has gone
  EXPECT_EQ(toasts(), 0);

  // Status 0 makes the second lookup fail, so its message should be shown and the callback left
  // alone.
  server_.setDefaultReply(ScriptedReply::json(Value::dictionary({{"status", 0}, {"msg", "没有联系人"}})));
  Binding::getVelotrixWithDistriId("43", block);
  // The request reaching the server does not mean the reply has been handled. Waiting for the
  // transfers and then running the loop lets the handler finish; without that, the unchanged count
  // below would prove nothing.
  ASSERT_TRUE(env_.runUntil([&] { return lookups().size() == 2; }, 10));
  ASSERT_TRUE(waitForTransfers());
  env_.runUntilIdle();
  // Still the one entry from the first lookup, so the failure did not call the block.
  EXPECT_EQ(handed.size(), 1u);
  ui::test::UiDriver ui(homeView);
  EXPECT_TRUE(ui.findByText("没有联系人"));
}

}  // namespace
}  // namespace appcore::test
