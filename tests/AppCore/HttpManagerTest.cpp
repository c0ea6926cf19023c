/*
 * Runs the HTTP client against a local scripted server and checks what a request sends, how a
 * reply becomes a success or a failure, and what a −899 reply does to the screen and the stored
 * session. A request test hands the handlers of an Outcome to a request, waits with waitFor,
 * waitForTransfers or a drained task environment, then reads the Outcome's counters and the
 * server's record. Requests go out through manager() with a path, or through comData() as named
 * operations. The network status, the session and the manager's goOnRequest flag outlive a single
 * request, so the order of steps within a test matters.
 */
#include "AppCore/HttpManager.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/CommonParams.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/PopupAlert.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Device.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "Platform/ui/ViewController.hpp"
#include "Platform/ui/Window.hpp"
#include "tests/AppCore/HttpManagerFixture.hpp"
#include "tests/support/ScriptedTransport.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using base::Value;
using net::test::ScriptedReply;

// Goes with code 997, the failure of a request that was not sent because the device is offline.
constexpr const char* kOffline = "网络异常，请检查网络状况";
// Goes with code 998 whatever the cause: a refused connection, an HTTP 500 and an unreadable body
// bring this text just as a real time-out does.
constexpr const char* kTimedOut = "连接超时，请稍后再试。";

// Turns the ordered form fields into a map so that a comparison ignores their order. If a name
// were sent twice, the later value would win here and the duplicate would go unseen.
std::map<std::string, std::string> fieldMap(const net::FormFields& fields) {
  std::map<std::string, std::string> map;
  for (const auto& field : fields) { map[field.name] = field.value; }
  return map;
}

using HttpManagerTest = ServerClientTest;

// Without a cache adapter the failure handler runs inside the call itself, which is why the
// counters are read with no wait in between. Callers must be ready for a handler that fires before
// the operation returns.
TEST_F(HttpManagerTest, OfflineFailsWith997BeforeTheOperationReturnsAndSendsNothing) {
  for (bool reported : {false, true}) {
    SCOPED_TRACE(reported ? "reported offline" : "not reported yet");
    // Puts the status back to unreported, which counts as offline: the first pass gets its 997
    // although setNetworkStatus was not called since the reset.
    DataUtils::resetForTesting();
    if (reported) { DataUtils::setNetworkStatus(false); }
    Outcome outcome;
    comData()->getCityListWithSuccess(outcome.success(), outcome.failure());
    EXPECT_EQ(outcome.failures, 1);  // already, inside the call
    EXPECT_EQ(outcome.msg, kOffline);
    ASSERT_TRUE(outcome.request);
    EXPECT_EQ(outcome.request->response()->code(), 997);
    // Empty because the request ended before any transfer was started for it.
    EXPECT_FALSE(outcome.request->operatora());
  }
  // Runs whatever the offline calls may have queued, so that a late send would show up in the
  // request count below.
  env_.runUntilIdle();

  DataUtils::setNetworkStatus(true);
  Outcome online;
  comData()->getMyRegisterCityWithSuccess(online.success(), online.failure());
  ASSERT_TRUE(waitFor(online));
  EXPECT_EQ(online.successes, 1);
  ASSERT_EQ(server_.requestCount(), 1u);  // the offline calls never reached the server
  EXPECT_EQ(pathAndQuery(server_.request(0)), "/velotrix-web/commons/home/Home.quenx?behavior=downCity");
}

// Shows the merge rule for the fields added to each post. os, version and clientType replace the
// caller's values in both passes, while userid and tokenid do so only if a session is stored:
// "mine" is sent as it is in the first pass and becomes "10086" in the second. The pass without a
// session has to come first, since storeSession lasts for the rest of the test.
TEST_F(HttpManagerTest, CommonParamsReplaceOwnFieldsOnlyWhenTheSessionHasThem) {
  ui::Device::currentDevice()->setSystemVersion("8.1.2");
  // Mixes value types on purpose: the number 3 goes out as the text "3" and the array as the JSON
  // text "[1,2]". Both passes send this same dictionary, so a merge that wrote into it would also
  // spoil the second pass.
  Value own = Value::dictionary({{"userid", "mine"},
                                 {"tokenid", "own-token"},
                                 {"os", "android"},
                                 {"clientType", "7"},
                                 {"count", 3},
                                 {"ids", Value::array({1, 2})}});
  for (bool session : {false, true}) {
    SCOPED_TRACE(session ? "session stored" : "no session");
    if (session) { storeSession(); }
    Outcome outcome;
    manager()->post(HttpRequest::requestWithApi("/echo", own, outcome.success(), outcome.failure()));
    ASSERT_TRUE(waitFor(outcome));
    // The server keeps the requests of both passes, so the one just sent is the last.
    auto recorded = server_.request(server_.requestCount() - 1);
    EXPECT_EQ(recorded.contentType, "application/x-www-form-urlencoded; charset=utf-8");
    std::map<std::string, std::string> expected = {{"os", "ios"},
                                                   {"version", "8.100000"},
                                                   {"clientType", "0"},
                                                   {"count", "3"},
                                                   {"ids", "[1,2]"},
                                                   {"userid", session ? "10086" : "mine"},
                                                   {"tokenid", session ? "tk-1" : "own-token"}};
    EXPECT_EQ(fieldMap(recorded.fields), expected);
  }
  EXPECT_EQ(own["userid"], Value("mine"));  // the caller's dictionary is left alone
}

// The version is parsed as a number that ends at the second dot and is then printed with six
// decimals. "8.1.2" is read as 8.1 and sent as "8.100000", so the third part is lost, and an empty
// version becomes zero.
TEST_F(HttpManagerTest, VersionIsReadAsAFloatUpToTheSecondDot) {
  struct Case {
    const char* version;
    const char* sent;
  };
  for (const Case& c : {Case{"8.1", "8.100000"}, Case{"8.1.2", "8.100000"}, Case{"10", "10.000000"},
                        Case{"7.0.4", "7.000000"}, Case{"", "0.000000"}}) {
    EXPECT_EQ(CommonParams::versionText(c.version), c.sent) << c.version;
  }
}

// Replies are judged in two stages. A transfer that fails, an HTTP error, an unaccepted content
// type or a body that is not a JSON dictionary gives 998 with the client's own text. Otherwise the
// code is the reply's status and the text is its msg, and only status 1 is a success.
TEST_F(HttpManagerTest, RepliesBecomeSuccessOrFailureByTheirStatus) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    bool success;
    int code;
    // Expected on the response in every case, and in the failure handler as well when the case
    // fails.
    std::string msg;
  };
  // The edge cases of reading a status: text is converted, so "1" succeeds and "3" fails with 3,
  // and a missing status counts as 0. 4294967297 is 2^32 + 1 and would turn into 1, a success, if
  // it were cut to 32 bits; it is clamped to 2147483647 and stays a failure. A missing or null msg
  // becomes an empty text. The body {"status":1} succeeds as text/javascript but fails as
  // text/plain, so the content type is checked before the body counts.
  const std::vector<Case> cases = {
      {"status 1", ScriptedReply::json(Value::dictionary({{"status", 1}, {"data", Value::array({1})}})), true, 1, ""},
      {"status text 1", ScriptedReply::json(Value::dictionary({{"status", "1"}, {"msg", "好"}})), true, 1, "好"},
      {"text/javascript", ScriptedReply::text(200, "text/javascript; charset=UTF-8", R"({"status":1})"), true, 1, ""},
      {"no status", ScriptedReply::json(Value::dictionary({{"msg", "参数错误"}})), false, 0, "参数错误"},
      {"failure status", ScriptedReply::json(Value::dictionary({{"status", -5}, {"msg", "未注册"}})), false, -5,
       "未注册"},
      {"failure without msg", ScriptedReply::json(Value::dictionary({{"status", "3"}})), false, 3, ""},
      {"null msg", ScriptedReply::json(Value::dictionary({{"status", 0}, {"msg", nullptr}})), false, 0, ""},
      {"huge status", ScriptedReply::text(200, "application/json", R"({"status":4294967297})"), false, 2147483647, ""},
      {"HTTP 500", ScriptedReply::text(500, "application/json", R"({"status":1})"), false, 998, kTimedOut},
      {"HTML", ScriptedReply::text(200, "text/html", "<html><body>502 Bad Gateway</body></html>"), false, 998,
       kTimedOut},
      {"wrong content type", ScriptedReply::text(200, "text/plain", R"({"status":1})"), false, 998, kTimedOut},
      {"broken JSON", ScriptedReply::text(200, "application/json", R"({"status":1,)"), false, 998, kTimedOut},
      {"JSON array", ScriptedReply::text(200, "application/json", R"([{"status":1}])"), false, 998, kTimedOut},
      {"JSON text", ScriptedReply::text(200, "application/json", R"("ok")"), false, 998, kTimedOut},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // A path for each case keeps the replies apart. The server needs the "/velotrix-web" prefix
    // and the request does not, because the base URL already ends with it.
    std::string api = "/case/" + std::to_string(i);
    server_.setReply("/velotrix-web" + api, c.reply);
    Outcome outcome;
    manager()->post(HttpRequest::requestWithApi(api, outcome.success(), outcome.failure()));
    ASSERT_TRUE(waitFor(outcome));
    // Gives a handler called a second time the chance to run, so that the exact counts below would
    // catch it.
    env_.runUntilIdle();
    EXPECT_EQ(outcome.successes, c.success ? 1 : 0);
    EXPECT_EQ(outcome.failures, c.success ? 0 : 1);
    const auto& response = outcome.request->response();
    EXPECT_EQ(response->code(), c.code);
    EXPECT_EQ(response->msg(), c.msg);
    EXPECT_FALSE(response->isCache());
    if (c.success) {
      // The success handler receives the whole reply dictionary, status included, and not just its
      // "data" entry.
      EXPECT_EQ(outcome.reply, response->obj());
      EXPECT_TRUE(outcome.reply.isDictionary());
    } else {
      EXPECT_EQ(outcome.msg, c.msg);
    }
  }
}

// A connection that never opens ends like any other failed transfer, with 998. No reply means no
// status, so the session-expiry flag must stay as it was.
TEST_F(HttpManagerTest, RefusedConnectionFailsWith998AndKeepsTheExpiryState) {
  net::test::RefusingPort refusing;
  manager()->setBaseUrl(HttpManager::baseUrlForServer(refusing.url("")));
  // False is the state an expiry alert leaves behind. Starting from it makes an unwanted reset to
  // true visible.
  manager()->setGoOnRequest(false);
  Outcome outcome;
  comData()->getCityListWithSuccess(outcome.success(), outcome.failure());
  ASSERT_TRUE(waitFor(outcome));
  EXPECT_EQ(outcome.failures, 1);
  EXPECT_EQ(outcome.msg, kTimedOut);
  EXPECT_EQ(outcome.request->response()->code(), 998);
  EXPECT_FALSE(manager()->goOnRequest());  // only a reply with a status moves it
}

/// A window with a root screen, the app delegate owning it and a chat service, and a
/// stored session with the per-user values around it.
class SessionExpiryTest : public ServerClientTest {
 protected:
  SessionExpiryTest() {
    // The main screen shown after logging out is built through this opener; a bare tab bar
    // controller stands in, so none of the real tabs are needed.
    openers().mainTab = [] { return ui::TabBarController::create(); };
    window_ = ui::Window::create();
    window_->setRootViewController(ui::ViewController::create());
    window_->makeKeyAndVisible();
    appDelegate_ = AppDelegate::create();
    appDelegate_->setWindow(window_);
    appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
    ui::Application::sharedApplication()->setDelegate(appDelegate_);
    storeSession();
    // Comes after storeSession because the city is kept under keys that end in the user id, such
    // as mycityname10086.
    SessionStore::current().setCity("深圳", "440300");
    AppUtils::setMyLantitudeDist("22.5", "113.9");
    server_.setDefaultReply(ScriptedReply::json(Value::dictionary({{"status", -899}, {"msg", "登录超时"}})));
  }

  // Picks the alerts now on screen by their message, skipping other kinds of alert. Unpressed
  // alerts stay in the application's list, so the number found grows with each new expiry alert.
  std::vector<std::shared_ptr<ui::PopupAlert>> expiryAlerts() const {
    std::vector<std::shared_ptr<ui::PopupAlert>> found;
    for (const auto& alert : ui::Application::sharedApplication()->alerts()) {
      auto popup = std::dynamic_pointer_cast<ui::PopupAlert>(alert);
      if (popup && popup->message() == "登录超时，请重新登录") { found.push_back(popup); }
    }
    return found;
  }

  // Sends one request per reply, all at once, and waits until every one has completed.
  void sendAll(const std::vector<ScriptedReply>& replies, Outcome& outcome) {
    for (const auto& reply : replies) {
      // The number runs on across calls, so a later batch cannot change the reply of a path used
      // before.
      std::string api = "/r/" + std::to_string(sent_++);
      server_.setReply("/velotrix-web" + api, reply);
      manager()->post(HttpRequest::requestWithApi(api, outcome.success(), outcome.failure()));
    }
    ASSERT_TRUE(waitForTransfers());
    // Lets the work queued by the completions run before the caller counts alerts or reads the
    // flag.
    env_.runUntilIdle();
  }

  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<AppDelegate> appDelegate_;
  int sent_ = 0;
};

// Follows goOnRequest through its states. The first −899 shows an alert and sets it to false, and
// further −899 replies then show none. A reply with any other status sets it back to true, while a
// failed transfer leaves it alone. The alert count therefore goes 1 after two expired replies,
// still 1 after a broken and an expired one, 2 after a refusal and two expired ones, and 3 after a
// success and one more.
TEST_F(SessionExpiryTest, OneAlertUntilAReplyWithAnotherStatusCompletes) {
  const ScriptedReply expired = ScriptedReply::json(Value::dictionary({{"status", -899}}));
  const ScriptedReply ok = ScriptedReply::json(Value::dictionary({{"status", 1}}));
  // A failure for its caller, yet it re-arms the alert: what counts is that a status other than
  // −899 arrived, not that the request succeeded.
  const ScriptedReply refused = ScriptedReply::json(Value::dictionary({{"status", 0}, {"msg", "no"}}));
  const ScriptedReply broken = ScriptedReply::text(500, "text/html", "oops");

  Outcome expiredOutcome;
  sendAll({expired, expired}, expiredOutcome);
  ASSERT_EQ(expiryAlerts().size(), 1u);
  auto alert = expiryAlerts().front();
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
  EXPECT_EQ(alert->transitionStyle(), ui::PopupTransitionStyle::slideFromTop);
  EXPECT_FALSE(manager()->goOnRequest());

  Outcome others;
  sendAll({broken}, others);  // a transfer failure changes nothing
  sendAll({expired}, expiredOutcome);
  EXPECT_EQ(expiryAlerts().size(), 1u);

  sendAll({refused}, others);  // any other status re-arms it
  EXPECT_TRUE(manager()->goOnRequest());
  sendAll({expired, expired}, expiredOutcome);
  EXPECT_EQ(expiryAlerts().size(), 2u);

  sendAll({ok}, others);
  sendAll({expired}, expiredOutcome);
  EXPECT_EQ(expiryAlerts().size(), 3u);

  // Every −899 request ends once, in its failure handler with no text of its own: the
  // alert speaks, the caller only takes its spinner away.
  EXPECT_EQ(expiredOutcome.successes, 0);
  // One Outcome adds up over the batches: 2 + 1 + 2 + 1 expired requests, including those that
  // showed no alert.
  EXPECT_EQ(expiredOutcome.failures, 6);
  EXPECT_EQ(expiredOutcome.msg, "");
  ASSERT_TRUE(expiredOutcome.request);
  EXPECT_TRUE(HttpManager::endedBySessionExpiry(*expiredOutcome.request));
  EXPECT_EQ(others.successes, 1);
  EXPECT_EQ(others.failures, 2);
  EXPECT_TRUE(SessionStore::current().isSignedIn());  // nothing happens before the button
}

// Pressing the button ends the session locally: the two session keys are removed, the chat client
// is logged off with its device token unbound, and a new main tab becomes the window's root. The
// profile, city and position values stay in the defaults.
TEST_F(SessionExpiryTest, TheAlertsButtonLogsOutOnThisDeviceAndShowsTheMainScreen) {
  // Taken before the button is pressed, so that its recorded calls can be read whatever the logout
  // does to the chat service.
  auto chat = appDelegate_->chatService()->client();
  Outcome outcome;
  // The status arrives as text here and must be recognised as an expiry just like the number.
  sendAll({ScriptedReply::json(Value::dictionary({{"status", "-899"}}))}, outcome);
  ui::test::AppDriver driver(window_);
  ASSERT_TRUE(driver.pressAlertButton("确定"));
  env_.fastForwardBy(1);  // the alert's exit animation

  auto& defaults = base::UserDefaults::standard();
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  EXPECT_FALSE(defaults.containsKey("userid"));
  EXPECT_FALSE(defaults.containsKey("tokenid"));
  for (const char* kept : {"username", "nickname", "avator", "usertype", "mycityname10086", "mycityid10086",
                           "mylatitude", "mylongtitude"}) {
    EXPECT_TRUE(defaults.containsKey(kept)) << kept;
  }
  EXPECT_EQ(chat->calls().count("logOff"), 1u);
  EXPECT_EQ(chat->calls().lastArguments("logOff")["unbindDeviceToken"], Value(true));
  ASSERT_TRUE(appDelegate_->mainTab());
  EXPECT_EQ(window_->rootViewController(), appDelegate_->mainTab());
  EXPECT_TRUE(expiryAlerts().empty());
  EXPECT_FALSE(manager()->goOnRequest());  // still dropping −899 until another status
  EXPECT_EQ(server_.requestCount(), 1u);   // the server is not told
  EXPECT_EQ(outcome.successes, 0);
  EXPECT_EQ(outcome.failures, 1);
}

TEST_F(HttpManagerTest, UploadTimesOutAfterSixtySecondsOtherRequestsAfterTen) {
  {
    // Nominal time-outs, as handed to the transport.
    auto scripted = net::test::ScriptedTransport::create();
    manager()->setTransport(scripted);
    storeSession();
    comData()->getCityListWithSuccess(nullptr, nullptr);
    comData()->uploadImgs(
        {"jpeg"}, nullptr, [](std::int64_t, std::int64_t) {}, nullptr);
    // A multipart body posted directly still gets 10 seconds, so the longer limit belongs to the
    // upload operation and not to the kind of body.
    auto multipart = HttpRequest::requestWithApi("/multipart", nullptr, nullptr);
    multipart->setBodyBlock([](net::MultipartBody& body) { body.appendFilePart("x", "f", "f.png", "image/png"); });
    manager()->post(multipart);
    // Has to stop the test on a mismatch, because the next lines index three entries in the order
    // the requests were posted.
    ASSERT_EQ(scripted->started().size(), 3u);
    EXPECT_EQ(scripted->started()[0].request.timeoutSeconds, 10);
    EXPECT_EQ(scripted->started()[1].request.timeoutSeconds, 60);
    EXPECT_EQ(scripted->started()[2].request.timeoutSeconds, 10);
    manager()->setTransport(nullptr);
  }
  env_.runUntilIdle();  // the dropped transport fails its transfers, which lets their requests go

  // And on the wire, scaled down: 10 s → 0.2 s, 60 s → 1.2 s.
  manager()->setTransport(net::HttpTransport::create({.timeoutScale = 0.02}));
  // The server holds its replies back, so nothing but a time-out can end the two requests below.
  server_.setDefaultReply(ScriptedReply::held());
  Outcome upload;
  Outcome plain;
  comData()->uploadImgs(
      {"jpeg"}, upload.success(), [](std::int64_t, std::int64_t) {}, upload.failure());
  // Started after the upload but due to end before it, at 0.2 s against 1.2 s. The order of
  // completion can then only come from the different limits.
  comData()->getCityListWithSuccess(plain.success(), plain.failure());
  ASSERT_TRUE(waitFor(plain));
  EXPECT_EQ(plain.msg, kTimedOut);
  EXPECT_FALSE(upload.done());
  ASSERT_TRUE(waitFor(upload));
  EXPECT_EQ(upload.failures, 1);
  EXPECT_EQ(upload.msg, kTimedOut);
  EXPECT_EQ(upload.request->response()->code(), 998);
  server_.releaseAll();
}

/// Keeps replies in memory; called from the background queue.
class MemoryCache : public CacheAdapter {
 public:
  void writeObj(const Value& obj, const std::string& key) override {
    std::lock_guard lock(mutex_);
    entries_[key] = obj;
  }
  Value readObjWithId(const std::string& key) override {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    // A missing key gives an empty Value, which the manager treats as a miss. A hit is copied
    // deeply, so a receiver that changes its reply leaves the stored entry intact.
    return it == entries_.end() ? Value() : it->second.deepCopy();
  }
  size_t size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Value> entries_;
};

// With an adapter set, a successful reply is stored, and an offline request is looked up before it
// fails. A hit ends in the success handler marked as cached, and a miss ends with the usual 997.
TEST_F(HttpManagerTest, ACacheAdapterKeepsSuccessfulRepliesAndAnswersOffline) {
  storeSession();
  auto cache = std::make_shared<MemoryCache>();
  auto reply = Value::dictionary({{"status", 1}, {"data", "cached"}});
  server_.setReply("/velotrix-web/cached", ScriptedReply::json(reply));
  auto send = [&](const char* api, Outcome& outcome) {
    auto request = HttpRequest::requestWithApi(api, outcome.success(), outcome.failure());
    request->setCacheAdapter(cache);
    manager()->post(request);
  };
  Outcome online;
  send("/cached", online);
  ASSERT_TRUE(waitFor(online));
  env_.runUntilIdle();  // the write on the background queue is done
  ASSERT_EQ(cache->size(), 1u);
  // The key joins the path with the signed-in user's id, which keeps the replies of different
  // accounts apart.
  EXPECT_EQ(cache->readObjWithId("/cached?uid=10086"), reply);

  DataUtils::setNetworkStatus(false);
  Outcome hit;
  Outcome miss;
  send("/cached", hit);
  send("/other", miss);
  // Differs from an offline request without an adapter, which has already failed at this point.
  EXPECT_FALSE(hit.done() || miss.done());  // answered from the background queue, later
  env_.runUntilIdle();
  ASSERT_TRUE(hit.done() && miss.done());
  EXPECT_EQ(hit.reply, reply);
  EXPECT_TRUE(hit.request->response()->isCache());
  EXPECT_EQ(miss.msg, kOffline);
  EXPECT_EQ(miss.request->response()->code(), 997);
  EXPECT_EQ(server_.requestCount(), 1u);
}

// Values are joined as they are, so the space in "x y" stays a space. A value containing & or =
// could not be told apart from a separator in the result.
TEST_F(HttpManagerTest, ParamsTextJoinsKeysWithoutEscaping) {
  EXPECT_EQ(HttpManager::dictParams2String(Value::dictionary()), "");
  EXPECT_EQ(HttpManager::dictParams2String(Value::dictionary({{"a", "x y"}, {"b", 2}})), "a=x y&b=2");
}

TEST_F(HttpManagerTest, BaseUrlIsTheServerWithTheContextPath) {
  EXPECT_EQ(HttpManager::baseUrlForServer("example.com:8080"), "http://example.com:8080/velotrix-web");
  EXPECT_EQ(HttpManager::baseUrlForServer("http://127.0.0.1:5/"), "http://127.0.0.1:5/velotrix-web");
}

}  // namespace
}  // namespace appcore::test
