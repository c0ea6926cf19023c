#include "AppCore/AppDelegate+ChatService.hpp"
#include "AppCore/MessageTab.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/PendingRequests.hpp"
#include "Community/RVFriendListCtr.hpp"
#include "Community/RVMessageCtr.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/AlertView.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "tests/App/LaunchFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using base::Value;
using net::test::ScriptedReply;

// The fixture's profileRequests() finds these calls by the "getPersionInfo" part of the query, so
// the spelling has to stay the same in both places.
constexpr const char* kProfileRoute = "/velotrix-web/commons/other/Setting.quenx?behavior=getPersionInfo";

/// Stands in for the message tab's root screen: records the request counts it is told.
class UnapplyCountProbe : public ui::ViewController, public MessageTab {
 public:
  static std::shared_ptr<UnapplyCountProbe> create() {
    return std::shared_ptr<UnapplyCountProbe>(new UnapplyCountProbe());
  }
  void selectPage(long) override {}
  void setUnapplyCount(long count) override {
    // The count is stored before the hook runs, so a hook already finds it in counts.
    counts.push_back(count);
    if (onCount) { onCount(); }
  }
  // Holds one entry per call, in order. Comparing it with a one-element vector therefore also
  // proves that there was a single recount.
  std::vector<long long> counts;
  // Optional hook that lets a test sample other state at the very moment of a recount.
  std::function<void()> onCount;

 private:
  UnapplyCountProbe() = default;
};

/// Stands in for the pending-request list: keeps each request as it was handed over.
class RecordedRequests : public ui::ViewController, public PendingRequests {
 public:
  static std::shared_ptr<RecordedRequests> create() {
    return std::shared_ptr<RecordedRequests>(new RecordedRequests());
  }
  // The returned Value shares its items with list_, so a test that clears it or appends to it
  // changes what the app counts.
  base::Value dataSource() override { return list_; }
  void loadDataSourceFromLocalDB() override {}
  void addNewApply(const base::Value& applyInfo) override { list_.append(applyInfo); }
  void chatAnswerDone(const sdk::ChatAction&, const base::Status&) override {}

 private:
  RecordedRequests() = default;
  base::Value list_ = base::Value::array();
};

/// The app on its main screen with the chat account "me" signed in on the in-process hub,
/// and a second device "peer" that raises the events.
class ChatServiceEventsTest : public LaunchTest {
 protected:
  void SetUp() override {
    // Stored before launchAgain(), so that the app starts with the value in place.
    base::UserDefaults::standard().setObject("0", "isChoiceNeed");
    launchAgain();
    env_.fastForwardBy(0.1);
    ASSERT_TRUE(appDelegate_->mainTab());
    // Kept because the next line takes the app's own root off the stack; the test with the real
    // request list puts it back.
    messageRoot_ = messageNav()->viewControllers().front();
    messageNav()->setViewControllers({probe_});
    // The lambda holds its own shared pointer, so the recorder lives as long as the opener does.
    // Calling registerAppScenes() later replaces this opener with the app's.
    openers().pendingRequests = [requests = requests_] { return requests; };
    hub_->addAccount("me", "pw");
    hub_->addAccount("peer", "pw");
    client()->signIn("me", "pw", [](const auto&) {});
    peer_->registerClient("key", "cert", {});
    peer_->client()->signIn("peer", "pw", [](const auto&) {});
    // Both sign-ins finish only while the environment runs, so the login check has to come after
    // this.
    env_.runUntilIdle();
    ASSERT_TRUE(client()->loggedIn());
  }

  std::shared_ptr<sdk::ChatClient> client() const { return appDelegate_->chatService()->client(); }
  std::shared_ptr<ui::NavigationController> messageNav() const {
    // The message tab is the second one. This goes through mainTab(), so neither it nor tabBadge()
    // may be used once a test has set the main tab to null.
    return std::dynamic_pointer_cast<ui::NavigationController>(appDelegate_->mainTab()->viewControllers()[1]);
  }
  std::optional<std::string> tabBadge() const { return messageNav()->tabBarItem()->badgeValue(); }
  Value requests() const { return requests_->dataSource(); }
  // Texts from the app's tables.
  static std::string text(std::string_view key) { return base::Bundle::localizedString(key); }
  // Builds the expected text from the same table the app uses, so a reworded translation does not
  // break the tests.
  static std::string format(std::string_view key, std::initializer_list<Value> args) {
    return base::stringWithFormat(text(key), args);
  }
  std::shared_ptr<ui::AlertView> topAlert() const {
    ui::test::AppDriver driver(appDelegate_->window());
    return std::dynamic_pointer_cast<ui::AlertView>(driver.topAlert());
  }
  size_t alertCount() const { return ui::test::AppDriver(appDelegate_->window()).alerts().size(); }
  // Checks the front alert, then presses the button to close it, so that the next case and
  // alertCount() do not meet it again. A missing alert ends only this helper; the calling test
  // goes on.
  void expectAlert(const std::string& title, const std::string& message, const std::string& button) {
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), title);
    EXPECT_EQ(alert->message(), message);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), button);
    ui::test::AppDriver(appDelegate_->window()).pressAlertButton(button);
    env_.runUntilIdle();
  }
  // Messages from the peer that "me" has not read.
  void receiveUnread(int count) {
    for (int i = 0; i < count; ++i) {
      peer_->client()->postMessage(
          sdk::ChatMessage::create("me", sdk::ChatKind::Single, {sdk::ChatBody::textBody("在吗")}));
    }
    // The posts travel through the hub, so the messages count as unread only after the queue has
    // been drained.
    env_.runUntilIdle();
  }
  size_t profileRequests() const {
    size_t n = 0;
    // Counts requests as soon as the server has recorded them, whether or not their answers have
    // been handled.
    for (const auto& r : server_.requests()) { n += r.query.find("getPersionInfo") != std::string::npos ? 1 : 0; }
    return n;
  }

  std::shared_ptr<UnapplyCountProbe> probe_ = UnapplyCountProbe::create();
  std::shared_ptr<RecordedRequests> requests_ = RecordedRequests::create();
  std::shared_ptr<ui::ViewController> messageRoot_;  // the app's own message tab
  // The second device gets its own directory, so its stored data stays apart from that of "me".
  // The initializer needs hub_ and home_, which the base fixture has built by then.
  std::shared_ptr<sdk::ChatService> peer_ = sdk::ChatService::create(hub_->connect(), home_.dir() / "peer");
};

// Uses the plain LaunchTest fixture because the launch itself is the subject;
// ChatServiceEventsTest has already launched in SetUp().
TEST_F(LaunchTest, ALaunchFromARemoteNotificationSetsUpTheChatServiceAsAnyOther) {
  const Value options = Value::dictionary(
      {{"UIApplicationLaunchOptionsRemoteNotificationKey", Value::dictionary({{"aps", Value::dictionary()}})}});
  ASSERT_TRUE(ui::Application::sharedApplication()->launch(options));
  auto chat = appDelegate_->chatService();
  EXPECT_TRUE(chat->isRegistered());
  EXPECT_EQ(chat->appKey(), ChatService::kChatAppKey);
  // Exactly one registration: an observer added twice could hear each event twice.
  EXPECT_EQ(chat->client()->calls().count("addObserver"), 1u);
  EXPECT_EQ(chat->calls().count("forwardLaunch"), 1u);
  EXPECT_EQ(appDelegate_->connectionState(), 0u);
}

TEST_F(ChatServiceEventsTest, BadgeRecountAddsPendingRequestsToUnreadMessages) {
  struct Case {
    int pending;
    int unread;
    std::optional<std::string> badge;
  };
  // The badge is the sum as text: 3 pending and 4 unread give "7". A sum of 0 removes the badge
  // instead of showing "0". The last row checks that unread messages count without any pending
  // request.
  const Case cases[] = {{0, 0, std::nullopt}, {3, 4, "7"}, {0, 5, "5"}};
  for (const auto& c : cases) {
    // Names the failing row in one number: 3 pending and 4 unread are traced as 304.
    SCOPED_TRACE(c.pending * 100 + c.unread);
    // The rows share one running app, so the leftovers of the row before are removed here. Without
    // this the third row would count 3 + 4 + 5 = 12 instead of 5.
    requests().mutableItems().clear();
    for (const auto& conversation : client()->conversationList()) { conversation->markAllRead(); }
    for (int i = 0; i < c.pending; ++i) { requests().append(Value::dictionary({{"username", "u"}})); }
    receiveUnread(c.unread);
    // Cleared after the messages have arrived, so a recount they might set off is not mixed with
    // the explicit one below.
    probe_->counts.clear();
    ChatService::setupUntreatedApplyCount(*appDelegate_);
    EXPECT_EQ(tabBadge(), c.badge);
    EXPECT_EQ(probe_->counts, std::vector<long long>{c.pending});  // 0 hides the label
  }
}

TEST_F(ChatServiceEventsTest, ReturningToTheForegroundRecountsBeforeTheServiceHearsIt) {
  receiveUnread(2);
  auto app = ui::Application::sharedApplication();
  app->enterBackground();
  // Counts the foreground events forwarded to the chat service up to the moment of the call; it is
  // used both during the recount and after it.
  auto forwardedForeground = [&] {
    size_t n = 0;
    for (const auto& call : appDelegate_->chatService()->calls().callsNamed("forwardAppEvent")) {
      n += call.arguments["event"].text() == "willEnterForeground" ? 1 : 0;
    }
    return n;
  };
  // Starts empty, so a recount that never happens fails the check below instead of passing as 0.
  std::optional<size_t> forwardedAtRecount;
  // Runs inside setUnapplyCount(). A sample of 0 means the service had not yet been told of the
  // foreground; 1 would mean the recount came too late.
  probe_->onCount = [&] { forwardedAtRecount = forwardedForeground(); };
  app->enterForeground();
  EXPECT_EQ(tabBadge(), std::optional<std::string>("2"));
  EXPECT_EQ(probe_->counts, std::vector<long long>{0});
  EXPECT_EQ(forwardedAtRecount, std::optional<size_t>(0));
  EXPECT_EQ(forwardedForeground(), 1u);
}

TEST_F(ChatServiceEventsTest, FriendRequestBecomesAPendingRequestAfterTheProfileFetch) {
  server_.setReply(
      kProfileRoute,
      ScriptedReply::json(Value::dictionary(
          {{"status", 1}, {"data", Value::dictionary({{"nickname", "老王"}, {"avator", "http://a/1.png"}})}})));
  ASSERT_TRUE(peer_->client()->requestBuddy("me", "我是老王").ok());
  ASSERT_TRUE(env_.runUntil([&] { return requests().size() == 1; }, 10));
  // runUntil() stops as soon as the row exists; this runs whatever is still queued before the
  // badge is read.
  env_.runUntilIdle();
  bool found = false;
  for (const auto& r : server_.requests()) {
    // The profile must be asked for the sender of the request, not for the signed-in account.
    if (r.query.find("getPersionInfo") != std::string::npos) { found = r.field("usernamehx") == "peer"; }
  }
  EXPECT_TRUE(found);
  // Compares the whole dictionary, so an extra or missing key fails too. The user name and message
  // come from the event, nickname and picture from the profile. The applyStyle is 0 for a friend
  // request and 2 for a group application.
  EXPECT_EQ(requests().at(0), Value::dictionary({{"title", "好友申请"},
                                                 {"username", "peer"},
                                                 {"nickname", "老王"},
                                                 {"avator", "http://a/1.png"},
                                                 {"applyMessage", "我是老王"},
                                                 {"applyStyle", 0}}));
  EXPECT_EQ(tabBadge(), std::optional<std::string>("1"));
  EXPECT_EQ(probe_->counts.back(), 1);

  // A profile without its values still gives a request.
  server_.setReply(kProfileRoute, ScriptedReply::json(Value::dictionary({{"status", 1}, {"data", Value::null()}})));
  appDelegate_->onBuddyRequest("u2", "你好");
  ASSERT_TRUE(env_.runUntil([&] { return requests().size() == 2; }, 10));
  // Missing profile values are stored as empty strings, not as null.
  EXPECT_EQ(requests().at(1)["nickname"], Value(""));
  EXPECT_EQ(requests().at(1)["avator"], Value(""));
}

TEST_F(ChatServiceEventsTest, AFriendRequestReachesTheRealRequestList) {
  // Has to run after SetUp(), whose recorder it replaces as the pendingRequests opener.
  registerAppScenes();  // the app's own pending-request list
  server_.setReply(kProfileRoute,
                   ScriptedReply::json(Value::dictionary(
                       {{"status", 1}, {"data", Value::dictionary({{"nickname", "老王"}, {"avator", ""}})}})));
  ASSERT_TRUE(peer_->client()->requestBuddy("me", "我是老王").ok());
  // Fetched once and then polled: the handle shares its items with the controller, so the new row
  // shows up in it.
  auto list = ApplyViewController::shareController()->dataSource();
  ASSERT_TRUE(env_.runUntil([&] { return list.size() == 1; }, 10));
  // The real list keeps its rows under other keys than it is handed: username is read back as
  // applicantUsername and applyMessage as reason.
  EXPECT_EQ(list.at(0)["applicantUsername"], Value("peer"));
  EXPECT_EQ(list.at(0)["reason"], Value("我是老王"));
  EXPECT_EQ(tabBadge(), std::optional<std::string>("1"));

  // The message tab's friend page shows the count on its red label.
  messageNav()->setViewControllers({messageRoot_});
  // The earlier recount told the probe, not the root just put back, so the real tab needs a
  // recount of its own.
  ChatService::setupUntreatedApplyCount(*appDelegate_);
  auto messages = std::dynamic_pointer_cast<RVMessageCtr>(messageRoot_);
  ASSERT_TRUE(messages && messages->friendListCtr());
  auto label = messages->friendListCtr()->unapplyCountLabel();
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), "1");
}

TEST_F(ChatServiceEventsTest, FriendRequestsWithoutValuesOrWithAFailedProfileLeaveNoTrace) {
  // An empty user name or an empty message ends the handling before the server is asked.
  appDelegate_->onBuddyRequest("", "你好");
  appDelegate_->onBuddyRequest("u1", "");
  env_.runUntilIdle();
  EXPECT_EQ(profileRequests(), 0u);

  server_.setReply(kProfileRoute, ScriptedReply::json(Value::dictionary({{"status", 0}, {"msg", "用户不存在"}})));
  appDelegate_->onBuddyRequest("u1", "你好");
  // The list is expected to stay empty, so the request itself is the only thing to wait for. The
  // two waits after it let the failed answer be handled; without them the zero checks could pass
  // too early.
  ASSERT_TRUE(env_.runUntil([&] { return profileRequests() == 1; }, 10));
  ASSERT_TRUE(waitForTransfers());
  env_.runUntilIdle();
  EXPECT_EQ(requests().size(), 0u);
  EXPECT_FALSE(tabBadge());
}

TEST_F(ChatServiceEventsTest, FriendRequestBeforeTheMainScreenIsStoredWithoutARecount) {
  server_.setReply(
      kProfileRoute,
      ScriptedReply::json(Value::dictionary({{"status", 1}, {"data", Value::dictionary({{"nickname", "n"}})}})));
  // Keeps the tabs reachable for the badge check, since the delegate's own pointer is cleared
  // next.
  auto tabs = appDelegate_->mainTab();
  appDelegate_->setMainTab(nullptr);
  appDelegate_->onBuddyRequest("u1", "你好");
  ASSERT_TRUE(env_.runUntil([&] { return requests().size() == 1; }, 10));
  EXPECT_FALSE(tabs->viewControllers()[1]->tabBarItem()->badgeValue());
  EXPECT_TRUE(probe_->counts.empty());
}

TEST_F(ChatServiceEventsTest, JoinApplicationsBecomePendingGroupRequests) {
  // "me" creates the group and so is the one who hears of applications to it.
  client()->createGroup("周末自驾", "", {}, "", {}, [](const auto&) {});
  env_.runUntilIdle();
  ASSERT_EQ(hub_->groups().size(), 1u);
  const std::string groupId = hub_->groups()[0].group.groupId;

  // The same applicant twice, without and with a reason, because each case has its own text in the
  // table.
  hub_->applyToJoin(groupId, "peer", "");
  hub_->applyToJoin(groupId, "peer", "我也去");
  env_.runUntilIdle();
  ASSERT_EQ(requests().size(), 2u);
  EXPECT_EQ(requests().at(0), Value::dictionary({{"title", "周末自驾"},
                                                 {"groupId", groupId},
                                                 {"username", "peer"},
                                                 {"groupname", "周末自驾"},
                                                 {"applyMessage", format("group.applyJoin", {"peer", "周末自驾"})},
                                                 {"applyStyle", 2}}));
  EXPECT_EQ(requests().at(1)["applyMessage"], Value(format("group.applyJoinWithName", {"peer", "周末自驾", "我也去"})));
  // If the key came back unchanged, both sides of the first row's message comparison would hold
  // the bare key and still agree.
  EXPECT_NE(text("group.applyJoin"), "group.applyJoin");  // the table has it
  EXPECT_FALSE(tabBadge());                               // applications do not recount

  // Without a group name the group is named by its id; without an id or applicant nothing.
  appDelegate_->onJoinApplication("g9", "", "peer", "", base::Ok{});
  appDelegate_->onJoinApplication("", "群", "peer", "", base::Ok{});
  appDelegate_->onJoinApplication("g9", "群", "", "", base::Ok{});
  ASSERT_EQ(requests().size(), 3u);
  EXPECT_EQ(requests().at(2)["groupname"], Value("g9"));
  EXPECT_EQ(alertCount(), 0u);

  // With an error no row is added and an alert is shown instead. Its text nests two formats: the
  // application sentence for "peer" and "群" comes first, then the error's description.
  appDelegate_->onJoinApplication("g9", "群", "peer", "", base::Error{sdk::kChatErrorServer, "server down"});
  EXPECT_EQ(requests().size(), 3u);
  expectAlert(text("error"), format("group.sendApplyFail", {format("group.applyJoin", {"peer", "群"}), "server down"}),
              text("ok"));
}

TEST_F(ChatServiceEventsTest, GroupOutcomesAreToldInAlerts) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string message;
  };
  const Case cases[] = {
      {"RefusedWithReason", [&] { appDelegate_->onJoinRefused("owner", "车友会", "人满了", base::Ok{}); }, "人满了"},
      {"RefusedWithoutReason", [&] { appDelegate_->onJoinRefused("owner", "车友会", "", base::Ok{}); },
       format("group.beRefusedToJoin", {"车友会"})},
      {"InvitationAccepted",
       [&] {
         appDelegate_->onInvitationAccepted({"g1", "车友会", false}, base::Ok{});
       },
       format("group.agreedAndJoined", {"车友会"})},
      {"InvitationAcceptedNoSubject",
       [&] {
         // An empty subject falls back to the group id, here "g1".
         appDelegate_->onInvitationAccepted({"g1", "", false}, base::Ok{});
       },
       format("group.agreedAndJoined", {"g1"})},
      {"Kicked",
       [&] {
         // The 1 stands for being removed by others; the same call with 0 after the loop is
         // leaving by ourselves.
         appDelegate_->onGroupLeft({"g1", "车友会", false}, 1, base::Ok{});
       },
       format("group.beKicked", {"车友会"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.raise();
    expectAlert(text("prompt"), c.message, text("ok"));
  }
  // An accepted invitation with an error and leaving by ourselves say nothing.
  appDelegate_->onInvitationAccepted({"g1", "车友会", false}, base::Error{sdk::kChatErrorServer, "x"});
  appDelegate_->onGroupLeft({"g1", "车友会", false}, 0, base::Ok{});
  EXPECT_EQ(alertCount(), 0u);
}

TEST_F(ChatServiceEventsTest, HubRaisedRefusalReachesTheApplicant) {
  peer_->client()->createGroup("自驾群", "", {}, "", {}, [](const auto&) {});
  env_.runUntilIdle();
  ASSERT_EQ(hub_->groups().size(), 1u);
  // The roles are turned round: the peer owns the group and "me" is refused, so the event takes
  // the whole way through the hub. The empty reason brings up the default text with the group's
  // name.
  hub_->refuseJoin("me", hub_->groups()[0].group.groupId, "");
  env_.runUntilIdle();
  // Taken before expectAlert(), which closes the alert.
  EXPECT_TRUE(ui::test::AppDriver(appDelegate_->window()).writeScreenshot(shotPath("chat-join-refused")));
  expectAlert(text("prompt"), format("group.beRefusedToJoin", {"自驾群"}), text("ok"));
}

TEST_F(ChatServiceEventsTest, AutomaticLoginImportsLoadsAndRefreshesGroupsOrReportsTheFailure) {
  appDelegate_->onAutoLoginStarting(sdk::AccountInfo{"me"}, base::Ok{});
  EXPECT_EQ(client()->calls().count("importOldStore"), 1u);
  // The counts add up over the test, so a count that stays at 1 shows that the failed start
  // imported nothing.
  appDelegate_->onAutoLoginStarting(sdk::AccountInfo{"me"}, base::Error{sdk::kChatErrorNetwork, "offline"});
  EXPECT_EQ(client()->calls().count("importOldStore"), 1u);

  appDelegate_->onAutoLoginFinished(sdk::AccountInfo{"me"}, base::Ok{});
  EXPECT_EQ(client()->calls().count("fetchMyGroups"), 1u);
  EXPECT_EQ(alertCount(), 0u);

  // The observer hears NO before the alert is shown.
  size_t alertsWhenPosted = 99;
  auto token = base::NotificationCenter::defaultCenter().addObserverForName(
      "loginStateChange", [&](const base::Notification&) { alertsWhenPosted = alertCount(); });
  appDelegate_->onAutoLoginFinished(sdk::AccountInfo{"me"}, base::Error{sdk::kChatErrorAuthentication, "bad"});
  EXPECT_EQ(alertsWhenPosted, 0u);
  EXPECT_EQ(client()->calls().count("fetchMyGroups"), 1u);
  expectAlert(text("prompt"), text("login.errorAutoLogin"), text("ok"));
}

TEST_F(ChatServiceEventsTest, PushTokenIsForwardedAndAFailedBindingIsReported) {
  // Enters through the application's delegate, as a token from the system would, and has to arrive
  // at the hub under the signed-in account.
  ui::Application::sharedApplication()->delegate()->didRegisterForRemoteNotificationsWithDeviceToken(
      *ui::Application::sharedApplication(), "tok-1");
  env_.runUntilIdle();
  EXPECT_EQ(hub_->deviceToken("me"), "tok-1");

  appDelegate_->onDeviceTokenBound(base::Ok{});
  EXPECT_EQ(alertCount(), 0u);
  appDelegate_->onDeviceTokenBound(base::Error{sdk::kChatErrorServer, "x"});
  // This alert has an empty title and a fixed "OK", unlike the others, whose title and button come
  // from the table.
  expectAlert("", text("apns.failToBindDeviceToken"), "OK");
}

TEST_F(ChatServiceEventsTest, ConnectionStatesAreKept) {
  hub_->setReachable(false);
  env_.runUntilIdle();
  // The state is 1 while the hub cannot be reached and goes back to 0 once it can.
  EXPECT_EQ(appDelegate_->connectionState(), 1u);
  hub_->setReachable(true);
  env_.runUntilIdle();
  EXPECT_EQ(appDelegate_->connectionState(), 0u);
}

}  // namespace
}  // namespace appcore::test
