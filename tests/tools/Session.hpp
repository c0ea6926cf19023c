#pragma once

#include "Platform/net/FormEncoding.hpp"
#include "tests/tools/Child.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tools::test {

/// How long a walk waits for the app by default: seconds of real time the app spends idle
/// without showing what the walk waits for. Time it spends working (a request in flight, a
/// task due) does not count, so a busy machine only makes the wait longer, never fail.
inline constexpr double kWalkTimeout = 20;
/// What ends a wait whatever the app is doing, so a hang still ends the test (real seconds).
inline constexpr double kHangTimeout = 240;
/// Walks run the app with its request time-outs this many times longer: on a busy machine a
/// request to the sandbox may take longer than the app would wait for it.
inline constexpr double kWalkTimeoutScale = 6;

/// A fixture account of the sandbox and how the walk finds it signed in.
struct FixtureAccount {
  std::string userId;
  std::string userName;
  std::string nickname;
  std::string userType = "1";
  std::string cityName = "上海";  // "": no stored city (launch asks the sandbox)
  std::string cityId = "2";
  std::string choiceNeed = "3";  // "": the need overlay still to come
  std::string avatar = "";
};

inline const FixtureAccount kTestOwner{.userId = "9001", .userName = "13800000001", .nickname = "测试车主"};
// The test owner with the new-car need already chosen (no need overlay on the home tab).
inline const FixtureAccount kTestOwnerCarNeed{
    .userId = "9001", .userName = "13800000001", .nickname = "测试车主", .choiceNeed = "0"};
inline const FixtureAccount kPaidOrdersBuyer{.userId = "9004", .userName = "13800000004", .nickname = "老客户"};

/// The user defaults of a returning user signed in to `account` on its standing session
/// ("sandbox-token-<id>"), guide seen.
nlohmann::ordered_json signedInDefaults(const FixtureAccount& account);

/// The user defaults of a returning user, signed out, who has seen the guide and chosen
/// `choiceNeed` ("3": none, so launch ends on the home tab without the need overlay).
nlohmann::ordered_json returningUser(const std::string& choiceNeed = "3");

/// The chat password the sandbox gave a fixture account: the login digest in upper case.
std::string chatPassword(const std::string& password);

/// Where a walk's screenshot goes: shots/<name>.png beside the test binary (in the build
/// directory, never the source tree), for a person to look at.
std::string shotPath(const std::string& name);

/// The picture walks hand to the image picker (in the source tree).
std::filesystem::path samplePhoto();

/// The sandbox and `velotrix --automation` as two child processes on a fresh home (chatting
/// through the test binary's Prosody, tools/chat-server), and the JSON-lines conversation
/// with the app.
class Session {
 public:
  using Json = nlohmann::ordered_json;
  using Rows = std::vector<std::vector<std::string>>;

  // `defaults`: a JSON object merged into the user defaults before launch (null: none).
  // `extraArgs` go to velotrix; `env` to both. `chat`: the app chats through the test
  // binary's local chat server (`--chat`), where the sandbox creates its users' accounts.
  explicit Session(const Json& defaults = nullptr, std::vector<std::string> extraArgs = {"--mock-time"},
                   std::map<std::string, std::string> env = {}, bool chat = true);
  ~Session();

  bool ready() const { return ready_; }
  // Whether the app runs on mock time (`--mock-time`, the default): its clock moves only
  // by advance().
  bool mockTime() const { return mockTime_; }
  const std::filesystem::path& dir() const { return dir_; }
  // The port of the local chat server the sessions of this binary share (0: not started).
  static int chatServerPort();
  // Its folder (what the sandbox gets as VELOTRIX_CHAT_DIR).
  static std::filesystem::path chatServerDir();
  int sandboxPort() const { return port_; }
  Child& app() { return *app_; }

  // Quits the app (end of input) and starts it again on the same home and sandbox, as a
  // user reopening it; the first defaults are not merged again, `defaults` when given
  // are. False when it did not start.
  bool restartApp(const Json& defaults = nullptr);
  // The two halves of restartApp, for what happens while the app is not running: the
  // app quits as the user quits it (false when it did not end cleanly), and starts again
  // (also after quit()).
  bool stopApp();
  bool startApp(const Json& defaults = nullptr);
  // The sandbox goes down as a server does (its database kept), and comes back on the
  // same port and database; false when it did not end cleanly or did not come back.
  bool stopSandbox();
  bool startSandbox();
  // The chat server the sessions share goes down, and comes back with its data.
  static bool stopChatServer();
  static bool startChatServer();
  // The chat server down for a walk: it comes back when this goes, unless back() brought it
  // back before (the other walks share it).
  class ChatServerAway {
   public:
    ChatServerAway() : down_(stopChatServer()) {}
    ~ChatServerAway() {
      if (down_) { startChatServer(); }
    }
    ChatServerAway(const ChatServerAway&) = delete;
    ChatServerAway& operator=(const ChatServerAway&) = delete;
    bool down() const { return down_; }
    bool back() {
      down_ = false;
      return startChatServer();
    }

   private:
    bool down_;
  };

  // Sends the request with the next id and answers the reply (checking the id), or
  // {"transport": "..."} when none came.
  Json call(Json request);
  // Sends a raw line and answers the reply line parsed; gives up on a reply after `seconds`.
  Json raw(const std::string& line, double seconds = 60);
  // The reply's value, failing the test (and answering null) on an error.
  Json value(Json request);
  // The tap on the element found by `using`/`value`; false (test failed) otherwise.
  bool tap(const std::string& by, const std::string& what);
  // Once the app is idle, closes the advertising pop-up when one shows (a start whose
  // images differ from those last received shows it over everything).
  void closeAdIfShown();

  // --- Walk steps (each fails the test with the app's reply where it says so).
  // The element once it shows, or null (test failed) after the app has been idle
  // `timeout` seconds without it (or after kHangTimeout).
  Json element(const std::string& by, const std::string& what, double timeout = kWalkTimeout);
  // Whether it showed so (the test failed where not).
  bool waitFor(const std::string& by, const std::string& what, double timeout = kWalkTimeout) {
    return element(by, what, timeout).is_object();
  }
  // Whether it shows before the app has been idle `timeout` seconds; not showing is no failure.
  bool appears(const std::string& by, const std::string& what, double timeout);
  // Nothing due and no transfer running, within `timeout` real seconds (a hang guard).
  bool idle(double timeout = kHangTimeout);
  // The topmost element found that is visible and wholly on the screen (pages side by side
  // and rows below the screen exist too), or null.
  Json onScreen(const std::string& by, const std::string& what);
  // The visible table whose left edge is the screen's (of pages side by side, the one
  // shown), or null.
  Json shownTable();
  // Scrolls the shown table down until a visible element found so shows on its page (the
  // screen's width; rows may run below it); the element, or null (no failure).
  Json scrollToOnPage(const std::string& by, const std::string& what, int scrolls = 8);
  // Lets `seconds` of real time pass (a wait for what never shows ends after its time-out).
  void pause(double seconds);
  // Whether `condition` (a look at the app or the sandbox) holds, asked every 0.1 s of real
  // time until it does or kHangTimeout has passed: for what the app's idle signal cannot
  // tell (a countdown ticking keeps it busy). Not holding is no failure.
  bool poll(const std::function<bool()>& condition);
  // Lets `seconds` of the app's clock pass: mock time moves on, real time is waited.
  bool advance(double seconds);
  // Once nothing is due, lets `seconds` of mock time pass (pushes, pops and toasts end),
  // then waits until idle again; on real time, only waits until idle.
  bool settle(double seconds = 1);
  // Types `text` into the element found by `using`/`value` once it shows; `clear` first
  // empties it. False (test failed) where not.
  bool type(const std::string& by, const std::string& what, const std::string& text, bool clear = false);
  // Taps the back button of the navigation bar shown (the bar's own or a screen's "back").
  bool back();
  // Signed out, the message tab's gate: opens the login screen (the ad pop-up closed first).
  bool openLoginGate();
  // The gate, then the password login; ends on the home tab once the login and the chat
  // sign-in have answered.
  bool logIn(const std::string& account, const std::string& password);
  // Scrolls the screen a little at a time until the element (of twins side by side, the
  // one whose centre is on the screen) lies wholly below the navigation bar and above the
  // bottom `bottomBars` points (rows off a table are not made, so not found meanwhile).
  bool scrollIntoView(const std::string& by, const std::string& what, double bottomBars);
  // Taps the on-screen element once a toast or spinner over it has gone (a toast stays a
  // second of real time); found again each time, as a transition may replace it.
  bool tapWhenUncovered(const std::string& by, const std::string& what);
  // From the home tab (ad pop-up closed) through the dealer list to `dealer` and its
  // `product`, tapped once the dealer's products have loaded.
  bool openProduct(const std::string& dealer, const std::string& product);
  // Taps the tab bar's item `index` (of its buttons, left to right), closing the ad pop-up
  // first when it shows.
  bool openTab(int index);
  // On the order confirmation: "结算" → "支付宝支付" → the payment app answers `status`.
  // Whether the answer was handed back to the waiting payment.
  bool payWithAlipay(int status);
  // The same with the payment app's answer given before the payment (a preset).
  bool payWithPreset(int status);
  // A screenshot at shotPath(name).
  bool screenshot(const std::string& name);
  // "quit", then the app's clean exit.
  bool quit();
  // The user defaults the app has stored ("values" of its preferences file).
  Json storedDefaults() const;
  // A wait for the element that gives up after the app has been idle `timeout` seconds
  // without it, or after kHangTimeout whatever it does.
  static Json waitRequest(const std::string& by, const std::string& what, double timeout = kWalkTimeout);

  // --- The sandbox beside the app (never through it).
  // The rows of a query on the sandbox's database, as texts.
  Rows rows(const std::string& sql) const;
  // A form POST to /velotrix-web<api> with "os" added; the reply parsed, or null.
  Json sandboxPost(const std::string& api, net::FormFields form) const;
  // The same as `userId` on its standing session.
  Json sandboxPostAs(const std::string& userId, const std::string& api, net::FormFields form) const;
  // The password login as the app sends it: the reply, or null.
  Json sandboxLogin(const std::string& account, const std::string& password) const;
  // The verification code of `type` last sent to `number` ("" when none).
  std::string sandboxCode(const std::string& number, const std::string& type) const;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Child> sandbox_;
  std::map<std::string, std::string> sandboxEnv_;
  std::unique_ptr<Child> app_;
  std::vector<std::string> appArgs_;  // without the defaults
  std::map<std::string, std::string> env_;
  int port_ = 0;
  int nextId_ = 1;
  bool ready_ = false;
  bool mockTime_ = false;
};

}  // namespace tools::test
