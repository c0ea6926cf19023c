/*
 * Runs whole app launches on mock time and checks which screen ends up as the window's root and
 * what start-up leaves in the chat service, the session store and the server's request log. Each
 * test first prepares what launch reads (user defaults, session, chat hub, scripted server reply),
 * then calls launch() for a first run or launchAgain() for one after the guide. The root begins as
 * FirstViewCtr and is replaced only as env_ runs tasks or moves the clock, so the order of
 * launching, advancing and checking is part of each test. Later tests act on the resulting screens
 * through the drivers.
 */
#include "Account/LoginCtr.hpp"
#include "App/FirstViewCtr.hpp"
#include "App/RVTabbarCtr.hpp"
#include "App/UserGuideCtr.hpp"
#include "AppCore/SessionStore.hpp"
#include "Catalogue/RVChoiceNeedView.hpp"
#include "Catalogue/RVCityListCtr.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/Appearance.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Control.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "tests/App/LaunchFixture.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/ScrollDriver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using base::Value;
using net::test::ScriptedReply;

// Null when the root is of another class, so the result serves both as a check of the current
// screen and as access to it.
template <class T>
std::shared_ptr<T> rootAs(const std::shared_ptr<ui::ViewController>& root) {
  return std::dynamic_pointer_cast<T>(root);
}

// The overlay is a direct subview of the window, a sibling of the root's view, so the search
// doesn't descend into the view tree. Null means that no need is being asked for.
std::shared_ptr<RVChoiceNeedView> needOverlay(const std::shared_ptr<ui::Window>& window) {
  for (const auto& view : window->subviews()) {
    if (auto overlay = std::dynamic_pointer_cast<RVChoiceNeedView>(view)) { return overlay; }
  }
  return nullptr;
}

// Everything here is checked straight after launch(), with no task run and no time passed. That is
// why the root is still FirstViewCtr even though this is a first launch, which goes on to the
// guide once the loop runs.
TEST_F(LaunchTest, LaunchSetsUpServicesChatAndAppearanceThenShowsTheLaunchScreen) {
  auto app = ui::Application::sharedApplication();
  // Starts from a badge other than zero, so that the 0 expected below shows that launch cleared
  // it.
  app->setApplicationIconBadgeNumber(7);
  launch();

  auto window = appDelegate_->window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_FALSE(window->isHidden());
  EXPECT_EQ(window->backgroundColor(), ui::Color::white());
  EXPECT_TRUE(rootAs<FirstViewCtr>(root()));
  EXPECT_EQ(appDelegate_->connectionState(), 0u);

  // Start-up services, once.
  auto services = APPManager::shareManager();
  EXPECT_EQ(services->sharingService()->calls().lastArguments("setShareAppKey")["appKey"].text(),
            APPManager::kShareAppKey);
  EXPECT_EQ(services->sharingService()->calls().count("configureWeChatShare"), 1u);
  EXPECT_EQ(services->sharingService()->calls().count("configureQQShare"), 1u);
  EXPECT_EQ(services->weChatApi()->appId(), APPManager::kWeChatAppId);
  EXPECT_TRUE(watcher_->isRunning());

  // Chat service: registration, observer (removed before added), launch forwarded.
  auto chat = appDelegate_->chatService();
  EXPECT_EQ(chat->appKey(), "rudededu204#velotrix");
  EXPECT_EQ(chat->apnsCertName(), "novjtqzOzb");
  EXPECT_TRUE(chat->consoleLogging());
  EXPECT_TRUE(chat->client()->contactAutoFetchEnabled());
  const auto& clientCalls = chat->client()->calls().calls();
  ASSERT_GE(clientCalls.size(), 2u);
  EXPECT_EQ(chat->client()->calls().count("addObserver"), 1u);
  EXPECT_EQ(chat->calls().count("forwardLaunch"), 1u);
  EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
  EXPECT_EQ(app->remoteRegistrationCount(), 1);
  EXPECT_EQ(app->registeredNotificationTypes(),
            ui::NotificationType::kBadge | ui::NotificationType::kSound | ui::NotificationType::kAlert);
  // The launch notification reaches the chat service through the observed events.
  auto forwarded = chat->calls().callsNamed("forwardAppEvent");
  // Stops the test on an empty list, since front() on it would be undefined.
  ASSERT_FALSE(forwarded.empty());
  EXPECT_EQ(forwarded.front().arguments["event"].text(), "didFinishLaunching");

  // No automatic chat login: the pending requests are not loaded.
  EXPECT_EQ(ApplyViewController::shareController()->loadCountForTesting(), 0);

  // Bars.
  EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::lightContent);
  EXPECT_TRUE(ui::Appearance::navigationBar().backgroundImage);
  EXPECT_EQ(ui::Appearance::navigationBar().tintColor, ui::Color::white());
  auto& back = ui::Appearance::barButtonItem();
  // Has to hold before the next check, which dereferences the entry for this state.
  ASSERT_TRUE(back.backButtonBackgroundImage.count(ui::ControlState::kNormal));
  EXPECT_EQ(back.backButtonBackgroundImage[ui::ControlState::kNormal]->capInsets(), (ui::EdgeInsets{0, 13, 0, 1}));
  ASSERT_TRUE(back.backButtonTitlePositionAdjustment);
  EXPECT_EQ(back.backButtonTitlePositionAdjustment->horizontal, -9223372036854775808.0);
}

TEST_F(LaunchTest, AnAutomaticChatLoginKeptFromTheLastRunLoadsThePendingRequestsAtLaunch) {
  // The last run signed in with automatic login on.
  ASSERT_NO_FATAL_FAILURE(lastRunSignedInToChat());
  // The app's own flag is separate from the chat's automatic login, and the helper leaves it
  // alone. With the flag off, launch would log the chat off instead of restoring it, and nothing
  // would be loaded.
  SessionStore::current().setSignedIn(true);
  // The chat service is registered (step 6) before loginStateChange runs (step 7), so
  // the restored automatic login is seen at launch.
  launch();
  EXPECT_TRUE(appDelegate_->chatService()->client()->autoLoginEnabled());
  EXPECT_EQ(ApplyViewController::shareController()->loadCountForTesting(), 1);
}

// The chat account kept from the last run signs in by itself at launch. A chat server out
// of reach then is waited for without a word: the app stays on its screens and signs in
// once the server is back (its groups fetched then). Only the server's refusal of the
// account is told, with the alert.
class AwayChatServerLaunchTest : public LaunchTest, public testing::WithParamInterface<bool> {};

// Both runs share the first half, a minute with the server away, and part only when it returns:
// with false the kept login is accepted, with true it is refused.
TEST_P(AwayChatServerLaunchTest, TheAutomaticChatLoginWaitsForTheServerAndOnlyARefusalIsTold) {
  const bool refused = GetParam();
  ASSERT_NO_FATAL_FAILURE(lastRunSignedInToChat());
  SessionStore::current().setSignedIn(true);
  // Cut off only after the helper has run, because its sign-in needs a hub that answers.
  hub_->setReachable(false);
  std::vector<Value> posted;
  // Observes from before the launch, so that a post made during start-up would be recorded too.
  auto token = base::NotificationCenter::defaultCenter().addObserverForName(
      "loginStateChange", [&](const base::Notification& n) { posted.push_back(n.object); });
  // Skips the guide, so the main screen can come up while the chat is still waiting; mainTab()
  // below depends on it.
  launchAgain();
  env_.fastForwardBy(60);
  ui::test::AppDriver driver(appDelegate_->window());
  EXPECT_TRUE(driver.alerts().empty()) << "an away server is no failed login";
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(appDelegate_->mainTab());
  auto chat = appDelegate_->chatService()->client();
  EXPECT_FALSE(chat->loggedIn());
  // The account stays known while the chat is offline: not logged in doesn't mean that the account
  // was dropped.
  EXPECT_EQ(chat->accountInfo(), sdk::AccountInfo{"u1"});

  // Done while the hub is still out of reach, so the app first learns of the refusal when the
  // connection returns.
  if (refused) { hub_->signInElsewhere("u1"); }  // the kept login no longer works
  hub_->setReachable(true);
  env_.runUntilIdle();
  EXPECT_EQ(chat->loggedIn(), !refused);
  EXPECT_EQ(chat->calls().count("fetchMyGroups"), refused ? 0u : 1u);
  if (!refused) {
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_TRUE(posted.empty());
    return;
  }
  // One failure gives exactly one post: the minute of waiting added none, and the refusal isn't
  // reported twice.
  EXPECT_EQ(posted, std::vector<Value>{false});
  auto alert = driver.topAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), base::Bundle::localizedString("login.errorAutoLogin"));
}

// With an empty prefix the names carry only the suffix: false runs as "Back" and true as
// "Refused".
INSTANTIATE_TEST_SUITE_P(, AwayChatServerLaunchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Refused" : "Back"; });

// The observer must tell a true number from both false and a value of another type; only the first
// raises the load count.
TEST_F(LaunchTest, LoginStateChangeLoadsPendingRequestsOnlyForALogin) {
  launch();
  auto requests = ApplyViewController::shareController();
  auto post = [](Value object) {
    base::NotificationCenter::defaultCenter().postNotification(
        base::Notification{"loginStateChange", std::move(object), {}, nullptr});
  };
  post(false);
  post("YES");  // not a number
  EXPECT_EQ(requests->loadCountForTesting(), 0);
  post(true);
  EXPECT_EQ(requests->loadCountForTesting(), 1);
  // A failed automatic login (at its start or its end) posts NO, which loads nothing.
  std::vector<Value> posted;
  // Added after the posts made by hand, so the list holds only what the delegate's own callbacks
  // send.
  auto token = base::NotificationCenter::defaultCenter().addObserverForName(
      "loginStateChange", [&](const base::Notification& n) { posted.push_back(n.object); });
  // Of these three calls the first and the last carry an error and each posts false. The
  // successful one in the middle posts nothing, which gives two entries, and the load count stays
  // at the 1 left by post(true).
  appDelegate_->onAutoLoginStarting(sdk::AccountInfo{"u1"}, base::Error{sdk::kChatErrorNetwork, "offline"});
  appDelegate_->onAutoLoginFinished(sdk::AccountInfo{"u1"}, base::Ok{});
  appDelegate_->onAutoLoginFinished(sdk::AccountInfo{"u1"}, base::Error{sdk::kChatErrorAuthentication, "bad"});
  EXPECT_EQ(posted, (std::vector<Value>{false, false}));
  EXPECT_EQ(requests->loadCountForTesting(), 1);
}

TEST_F(LaunchTest, FirstLaunchShowsTheGuideAtOnceWithoutAServerCall) {
  storeSession();  // logged in without a city: still no registered-city call
  launch();
  // Runs the tasks already due without moving the clock, so a guide put behind a delay, like the
  // main screen's, would fail the next check.
  env_.runUntilIdle();  // no time passes
  EXPECT_TRUE(rootAs<UserGuideCtr>(root()));
  // Goes well past the tenth of a second after which a later launch changes its root, to show that
  // no such switch replaces the guide.
  env_.fastForwardBy(1);
  EXPECT_TRUE(rootAs<UserGuideCtr>(root()));
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(LaunchTest, LaterLaunchShowsTheMainScreenAfterATenthOfASecond) {
  storeSession();
  // With a city stored there is nothing to ask the server for, hence the request count of 0 below.
  SessionStore::current().setCity("深圳", "440300");
  launchAgain();
  // Pins the delay from both sides: at 0.099 s the launch screen is still there, and the 0.001 s
  // that follows completes the tenth.
  env_.fastForwardBy(0.099);
  EXPECT_TRUE(rootAs<FirstViewCtr>(root()));
  env_.fastForwardBy(0.001);
  auto tabs = rootAs<RVTabbarCtr>(root());
  ASSERT_TRUE(tabs);
  EXPECT_EQ(appDelegate_->mainTab(), tabs);
  EXPECT_EQ(server_.requestCount(), 0u);
  // No need chosen yet: the overlay comes over the main screen.
  EXPECT_TRUE(needOverlay(appDelegate_->window()));
}

// One server answer to the registered-city request, with the screen and the stored city it must
// lead to.
struct CityCase {
  const char* name;
  ScriptedReply reply;
  const char* expectedRoot;  // class of the new root's first screen
  Value storedCity;          // what getMyCityName answers afterwards
};

class RegisteredCityTest : public LaunchTest, public testing::WithParamInterface<CityCase> {};

// For a session without a city the launch screen stays until the server has answered, and the
// answer decides the next root: main screen, city chooser or login.
TEST_P(RegisteredCityTest, LoggedInUserWithoutACityGetsTheRegisteredOne) {
  const CityCase& c = GetParam();
  storeSession();
  server_.setDefaultReply(c.reply);
  launchAgain();
  // Reaches the end of the launch delay; the reply takes further turns of the loop, so the next
  // line waits for the root to change.
  env_.fastForwardBy(0.1);
  ASSERT_TRUE(env_.runUntil([&] { return !rootAs<FirstViewCtr>(root()); }, 10));
  // The registered-city request; a city chooser shown then asks for its list too.
  ASSERT_GE(server_.requestCount(), 1u);
  EXPECT_NE(server_.request(0).query.find("downCity"), std::string::npos);

  // A screen may be wrapped in a navigation controller, in which case its bottom screen is
  // compared with the expected class. A tab bar controller is compared as it is.
  std::shared_ptr<ui::ViewController> first = root();
  if (auto nav = rootAs<ui::NavigationController>(root())) { first = nav->viewControllers().front(); }
  if (auto tabs = rootAs<ui::TabBarController>(root())) { first = tabs; }
  EXPECT_TRUE(first->isKindOfClass(c.expectedRoot)) << first->className();
  EXPECT_EQ(SessionStore::current().cityName(), c.storedCity);
  // Applies only to the cases that end in the city chooser; for the others the cast gives null and
  // nothing is checked.
  if (auto cities = std::dynamic_pointer_cast<RVCityListCtr>(first)) { EXPECT_EQ(cities->selectType(), 1); }
}

// A name is trimmed before it is judged: " \n上海\t " is stored as "上海" and opens the main screen,
// while "  " trims to nothing and, like a null name, opens the city chooser. A status of 0 or a
// reply that isn't JSON leads to login. Except in the first case, no city is stored.
INSTANTIATE_TEST_SUITE_P(
    Replies, RegisteredCityTest,
    testing::Values(
        CityCase{"TrimmedName",
                 ScriptedReply::json(Value::dictionary(
                     {{"status", 1}, {"data", Value::dictionary({{"cityname", " \n上海\t "}, {"cityid", "310100"}})}})),
                 "RVTabbarCtr", "上海"},
        CityCase{"NullName",
                 ScriptedReply::json(Value::dictionary(
                     {{"status", 1}, {"data", Value::dictionary({{"cityname", Value::null()}, {"cityid", "1"}})}})),
                 "RVCityListCtr", Value()},
        CityCase{
            "BlankName",
            ScriptedReply::json(Value::dictionary({{"status", 1}, {"data", Value::dictionary({{"cityname", "  "}})}})),
            "RVCityListCtr", Value()},
        CityCase{"Refused", ScriptedReply::json(Value::dictionary({{"status", 0}, {"msg", "没有注册城市"}})),
                 "LoginCtr", Value()},
        CityCase{"HtmlReply", ScriptedReply::text(500, "text/html", "<html></html>"), "LoginCtr", Value()}),
    [](const testing::TestParamInfo<CityCase>& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, LoggedOutOnlyTheHomeTabCanBeSelected) {
  // The value a choice in the overlay leaves behind, so launch doesn't put the overlay over the
  // tabs.
  base::UserDefaults::standard().setObject("0", "isChoiceNeed");
  launchAgain();
  env_.fastForwardBy(0.1);
  ASSERT_FALSE(needOverlay(appDelegate_->window())) << defaultsValue("isChoiceNeed").description();
  ui::test::AppDriver driver(appDelegate_->window());
  auto tabs = driver.tabBarController();
  ASSERT_TRUE(tabs);
  // No session is stored, so each pick is turned down: the selection stays on the home tab, and
  // the login screen is pushed onto that tab's own navigation stack.
  for (size_t tab : {RVTabbarCtr::kMessages, RVTabbarCtr::kCart, RVTabbarCtr::kMine}) {
    SCOPED_TRACE(tab);
    ASSERT_TRUE(driver.pickTab(tab));
    EXPECT_EQ(tabs->selectedIndex(), RVTabbarCtr::kHome);
    auto home = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    auto login = std::dynamic_pointer_cast<LoginCtr>(home->topViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());
    EXPECT_EQ(home->lastOperation(), ui::NavigationOperation::push);
    EXPECT_TRUE(home->lastTransitionAnimated());
    // Takes the login screen off again before the next turn. Left there, it would satisfy the next
    // tab's check even if that pick had pushed nothing.
    home->popToRootViewControllerAnimated(false);
    env_.runUntilIdle();
  }

  // Changes the flag without a new launch, which shows that the session is consulted at each pick
  // and not once when the tabs are built.
  SessionStore::current().setSignedIn(true);
  ASSERT_TRUE(driver.pickTab(RVTabbarCtr::kMine));
  EXPECT_EQ(tabs->selectedIndex(), RVTabbarCtr::kMine);
}

TEST_F(LaunchTest, TheGuideScrollsOnlyAcrossItsPagesAndItsStartButtonShowsTheMainScreen) {
  launch();
  env_.runUntilIdle();
  auto window = appDelegate_->window();
  ASSERT_TRUE(rootAs<UserGuideCtr>(root()));
  ui::test::UiDriver driver(window);
  ui::test::ScrollDriver scroller(window);
  // The guide's pages all lie in this one scroll view, which the drags and picture checks below
  // work on.
  auto pages = std::dynamic_pointer_cast<ui::ScrollView>(driver.findByClass("ScrollView"));
  ASSERT_TRUE(pages);

  // Vertical drags and pulls before the first page leave it where it is.
  EXPECT_TRUE(scroller.dragBy(pages, {0, -120}));
  EXPECT_EQ(pages->contentOffset(), (ui::Point{0, 0}));
  EXPECT_TRUE(scroller.dragBy(pages, {-80, 0}));
  EXPECT_EQ(pages->contentOffset(), (ui::Point{0, 0}));

  // Pictures are decoded as their pages come into view: only the first at launch.
  auto pageImage = [&](int page) {
    auto view = std::dynamic_pointer_cast<ui::ImageView>(pages->subviews().at(static_cast<size_t>(page)));
    return view ? view->image() : nullptr;
  };
  EXPECT_TRUE(pageImage(0));
  EXPECT_FALSE(pageImage(1));
  EXPECT_FALSE(pageImage(UserGuideCtr::kPages - 1));

  // The start button lies on the last page only.
  EXPECT_FALSE(driver.tap(driver.findByAccessibilityId("start")));
  // Pages are one screen width of 320 apart, so page 2 lies at 640. Going one page at a time lets
  // each picture be checked as its page arrives, and ends on the page with the start button.
  for (int page = 1; page < UserGuideCtr::kPages; ++page) {
    ASSERT_TRUE(scroller.drag(pages, {320.0 * page, 0}));
    EXPECT_TRUE(pageImage(page)) << page;
  }
  // Scrolling to the end doesn't count as having seen the guide; the flag is written by the start
  // button. Checked just before the tap to tell the two apart.
  EXPECT_FALSE(base::UserDefaults::standard().containsKey("isFirst"));
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityId("start")));

  EXPECT_EQ(defaultsValue("isFirst"), Value("isFirst"));
  auto tabs = rootAs<RVTabbarCtr>(root());
  ASSERT_TRUE(tabs);
  EXPECT_EQ(server_.requestCount(), 0u);
  auto overlay = needOverlay(window);
  ASSERT_TRUE(overlay);
  env_.fastForwardBy(0.6);  // the need buttons have flown out

  // The tab items are drawn in their own colours, the home one selected.
  auto home = tabs->viewControllers()[0]->tabBarItem();
  ASSERT_TRUE(home->selectedImage());
  // In this mode the picture keeps its own colours instead of being used as a mask for the bar's
  // tint.
  EXPECT_EQ(home->selectedImage()->renderingMode(), ui::Image::RenderingMode::alwaysOriginal);
  ui::test::AppDriver app(window);
  EXPECT_TRUE(app.writeScreenshot(shotPath("main-with-need-overlay")));
  std::printf("screenshot: %s\n", shotPath("main-with-need-overlay").c_str());

  // A choice takes the overlay away and shows the main screen.
  ASSERT_TRUE(driver.tapText("我要买车"));
  // The overlay leaves with an animation, so it is gone only once that time has passed on the mock
  // clock.
  env_.fastForwardBy(RVChoiceNeedView::kChoiceSeconds);
  EXPECT_FALSE(needOverlay(window));
  // The same value that LoggedOutOnlyTheHomeTabCanBeSelected stores beforehand to launch without
  // the overlay.
  EXPECT_EQ(defaultsValue("isChoiceNeed"), Value("0"));
  EXPECT_TRUE(app.writeScreenshot(shotPath("main")));
  std::printf("screenshot: %s\n", shotPath("main").c_str());
}

}  // namespace
}  // namespace appcore::test
