/*
 * Runs an app under test as a child process against its own sandbox server, with one chat server
 * shared by the test binary on request. The sandbox starts first, because the app is given the
 * port it prints, and on the way down the app ends before the sandbox. Commands go to the app as
 * single JSON lines, one at a time: raw moves the lines, call matches ids, and value turns a reply
 * without a value into a test failure. Finding, tapping, scrolling and whole walks through screens
 * are built on these. The sandbox can also be queried past the app, by HTTP or by SQL on its
 * database file.
 */
#include "tests/tools/Session.hpp"

#include "Platform/crypto/Md5.hpp"
#include "tests/tools/SandboxFixture.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tools::test {

namespace {

// One Prosody for the whole test binary (each Session's users are new accounts on it),
// stopped when the binary ends. Started on the first Session that wants it.
class SessionChatServer {
 public:
  static SessionChatServer& shared() {
    static SessionChatServer server;
    return server;
  }
  // Stays 0 when the server did not start; the other members and the Session constructor test for
  // that.
  int port() const { return port_; }
  const std::filesystem::path& dir() const { return dir_; }
  // Stopped and started again on the same ports and data, as a server restart.
  bool stop() const { return port_ > 0 && run("stop") == 0; }
  bool start() const { return port_ > 0 && run("start") == 0; }
  ~SessionChatServer() {
    // A server that never started has nothing to stop, but its directory may still exist and is
    // removed either way. The error_code overload keeps a failed removal from throwing out of the
    // destructor.
    if (port_ > 0) { run("stop"); }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

 private:
  SessionChatServer() {
    // The process id keeps test binaries that run at the same time apart. Since ids are reused, a
    // leftover directory of that name is removed first.
    dir_ = std::filesystem::temp_directory_path() / ("velotrix-e2e-chat-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    if (run("start") != 0) { return; }
    std::ifstream ports(dir_ / "ports");
    // If the ports file is missing or holds no number, this ends up 0, which counts as not
    // started.
    int c2s = 0;
    ports >> c2s;
    port_ = c2s;
  }
  int run(const std::string& command) const {
    std::string script =
        (std::filesystem::path(VRQ_SANDBOX_FIXTURES).parent_path().parent_path() / "chat-server" / "chat-server")
            .string();
    // The quotes keep paths with spaces whole in the shell. Only standard output is dropped, so
    // the script's error messages still reach the test log.
    std::string line = "'" + script + "' " + command + " '" + dir_.string() + "' >/dev/null";
    return std::system(line.c_str());
  }
  std::filesystem::path dir_;
  int port_ = 0;
};

// Frames reported by the app are compared with these bounds, so they must match the size of the
// app's screen.
constexpr double kSessionScreenWidth = 320;
constexpr double kSessionScreenHeight = 568;

}  // namespace

nlohmann::ordered_json signedInDefaults(const FixtureAccount& account) {
  const std::string& id = account.userId;
  Session::Json defaults{{"isFirst", "isFirst"}};
  // The key is left out altogether when the account has no value for it, rather than stored as an
  // empty string.
  if (!account.choiceNeed.empty()) { defaults["isChoiceNeed"] = account.choiceNeed; }
  defaults["islogin"] = true;
  defaults["userid"] = id;
  // sandboxPostAs builds the token in the same way, so the app and direct posts can act for the
  // same account.
  defaults["tokenid"] = "sandbox-token-" + id;
  defaults["username"] = account.userName;
  defaults["nickname"] = account.nickname;
  defaults["usertype"] = account.userType;
  defaults["avator"] = account.avatar;
  if (!account.cityName.empty()) {
    // The user id is part of the key: for user 9001 it is "mycityname9001".
    defaults["mycityname" + id] = account.cityName;
    defaults["mycityid" + id] = account.cityId;
  }
  return defaults;
}

// Carries the isFirst entry as signedInDefaults does, but none of the sign-in keys.
nlohmann::ordered_json returningUser(const std::string& choiceNeed) {
  return Session::Json{{"isFirst", "isFirst"}, {"isChoiceNeed", choiceNeed}};
}

// Gives the MD5 digest in upper-case hex. The cast to unsigned char is needed because toupper is
// undefined for negative values of char.
std::string chatPassword(const std::string& password) {
  std::string digest = crypto::md5Hex(password);
  for (char& c : digest) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return digest;
}

std::string shotPath(const std::string& name) {
  std::error_code error;
  // Pictures go into a "shots" folder beside the running test binary. If the link cannot be read,
  // the temporary directory takes its place.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  auto folder = (error ? std::filesystem::temp_directory_path() : exe.parent_path()) / "shots";
  std::filesystem::create_directories(folder);
  return (folder / (name + ".png")).string();
}

std::filesystem::path samplePhoto() {
  // Climbs from tests/tools/Session.cpp to the root of the source tree, so moving this source file
  // to another depth breaks the path.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "Resources" / "kit" /
         "sample_photo.jpg";
}

// A step that fails records a test failure and returns early, leaving app_ empty. Commands then
// answer with a transport error, and the destructor checks each process before ending it.
Session::Session(const Json& defaults, std::vector<std::string> extraArgs, std::map<std::string, std::string> env,
                 bool chat) {
  // A walk may run two apps side by side: the second session of a test gets "-2".
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
  static std::string lastTest;
  static int sessionsOfTest = 0;
  // The statics outlive each Session: the first one in a test counts 1 and gets no suffix, the
  // next counts 2, and a new test name starts again at 1.
  sessionsOfTest = test == lastTest ? sessionsOfTest + 1 : 1;
  lastTest = test;
  dir_ = std::filesystem::temp_directory_path() /
         ("velotrix-e2e-" + std::to_string(::getpid()) + "-" + test +
          (sessionsOfTest > 1 ? "-" + std::to_string(sessionsOfTest) : std::string()));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_ / "home");
  if (chat) {
    auto& server = SessionChatServer::shared();
    if (server.port() <= 0) {
      ADD_FAILURE() << "the chat server did not start";
      return;
    }
    // Must be set before env is copied to sandboxEnv_, so that a sandbox started again later finds
    // the same chat directory.
    env["VELOTRIX_CHAT_DIR"] = server.dir().string();
    extraArgs.push_back("--chat");
    extraArgs.push_back(std::to_string(server.port()));
  }
  sandboxEnv_ = env;
  sandbox_ = std::make_unique<Child>(
      std::vector<std::string>{VRQ_SANDBOX, "--quiet", "--db", (dir_ / "sandbox.sqlite").string()}, env);
  // Reading this line also waits until the sandbox has come up. The app's --server argument needs
  // the port, so the app cannot be started earlier.
  auto portLine = sandbox_->readLine(30);
  if (!portLine) {
    ADD_FAILURE() << "the sandbox did not print its port";
    return;
  }
  // atoi gives 0 for a line that does not start with a number, and ready_ below then stays false.
  port_ = std::atoi(portLine->c_str());
  std::vector<std::string> argv{VRQ_VELOTRIX,      "--automation",
                                "--home",          (dir_ / "home").string(),
                                "--server",        "127.0.0.1:" + std::to_string(port_),
                                "--timeout-scale", std::to_string(kWalkTimeoutScale)};
  mockTime_ = std::find(extraArgs.begin(), extraArgs.end(), "--mock-time") != extraArgs.end();
  // Saved before --defaults is added, so that startApp can decide afresh whether to hand over
  // defaults.
  appArgs_ = argv;
  appArgs_.insert(appArgs_.end(), extraArgs.begin(), extraArgs.end());
  env_ = env;
  if (!defaults.is_null()) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the app starts.
    std::ofstream(dir_ / "defaults.json") << defaults.dump();
    argv.push_back("--defaults");
    argv.push_back((dir_ / "defaults.json").string());
  }
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  app_ = std::make_unique<Child>(argv, env);
  ready_ = port_ > 0 && app_->started();
}

bool Session::stopSandbox() {
  if (!sandbox_) { return false; }
  // Anything but exit status 0 within 30 seconds fails the test. The handle is dropped even then,
  // so startSandbox can run afterwards.
  sandbox_->terminate();
  const auto status = sandbox_->wait(30);
  EXPECT_EQ(status, std::optional<int>(0)) << "the sandbox did not end cleanly";
  sandbox_.reset();
  return status == std::optional<int>(0);
}

bool Session::startSandbox() {
  // Refuses while a sandbox is still held, or when the first one never gave a port. The new
  // process opens the same database file, so stored data carries over.
  if (sandbox_ || port_ <= 0) { return false; }
  // The same port: the app's server address and the payment orders' notify URLs name it.
  sandbox_ = std::make_unique<Child>(
      std::vector<std::string>{VRQ_SANDBOX, "--quiet", "--db", (dir_ / "sandbox.sqlite").string(), "--port",
                               std::to_string(port_)},
      sandboxEnv_);
  auto portLine = sandbox_->readLine(30);
  EXPECT_TRUE(portLine) << "the sandbox did not come back on port " << port_;
  return portLine && std::atoi(portLine->c_str()) == port_;
}

bool Session::stopChatServer() {
  return SessionChatServer::shared().stop();
}

bool Session::startChatServer() {
  return SessionChatServer::shared().start();
}

bool Session::restartApp(const Json& defaults) {
  // The app is started again even if it did not stop cleanly; the result is true only if both
  // steps went well.
  const bool stopped = stopApp();
  return startApp(defaults) && stopped;
}

bool Session::stopApp() {
  if (!app_) { return false; }
  // Closing its input is what asks the app to end; no signal is sent.
  app_->closeInput();
  const auto status = app_->wait(30);
  EXPECT_EQ(status, std::optional<int>(0)) << "velotrix did not end cleanly";
  app_.reset();
  return status == std::optional<int>(0);
}

// Null defaults start the app without --defaults on the home directory it had before. Any other
// value is written to the defaults file and passed along.
bool Session::startApp(const Json& defaults) {
  // After a quit() the ended app makes way; a running one stays the only one.
  if (app_ && app_->wait(0)) { app_.reset(); }
  if (app_) { return false; }
  auto argv = appArgs_;
  if (!defaults.is_null()) {
    std::ofstream(dir_ / "defaults.json") << defaults.dump();
    argv.push_back("--defaults");
    argv.push_back((dir_ / "defaults.json").string());
  }
  app_ = std::make_unique<Child>(argv, env_);
  return app_->started();
}

Session::~Session() {
  if (app_) {
    // The app goes first, so that its server is still there while it quits.
    app_->closeInput();  // end of input quits the app
    EXPECT_EQ(app_->wait(30), std::optional<int>(0)) << "velotrix did not end cleanly";
    app_.reset();
  }
  if (sandbox_) {
    sandbox_->terminate();
    EXPECT_EQ(sandbox_->wait(10), std::optional<int>(0)) << "the sandbox did not end cleanly";
    sandbox_.reset();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

// Asking for the port is enough to start the chat server, since shared() builds it on first use.
// The same holds for the directory.
int Session::chatServerPort() {
  return SessionChatServer::shared().port();
}

std::filesystem::path Session::chatServerDir() {
  return SessionChatServer::shared().dir();
}

// Never records a test failure itself: a broken pipe, a silent app or a line that is not JSON
// comes back as an object with the key "transport", which call looks for. The line must hold no
// line break, and dump() without an indent writes none.
Session::Json Session::raw(const std::string& line, double seconds) {
  if (!app_ || !app_->writeLine(line)) { return Json{{"transport", "cannot write to velotrix"}}; }
  auto reply = app_->readLine(seconds);
  if (!reply) { return Json{{"transport", "velotrix did not answer"}}; }
  Json parsed = Json::parse(*reply, nullptr, false);
  if (parsed.is_discarded()) { return Json{{"transport", "not JSON: " + *reply}}; }
  return parsed;
}

Session::Json Session::call(Json request) {
  // The id comes back in the reply, so a mismatch shows that requests and replies have fallen out
  // of step.
  int id = nextId_++;
  request["id"] = id;
  // A request that may wait answers once its own time-out has passed: the reply is awaited
  // beyond it, or a slow answer would be read as the next request's.
  const auto limit = request.find("timeout");
  const double waits = limit != request.end() && limit->is_number() ? limit->get<double>() : 0;
  // A request with a timeout of 5 is awaited for 65 seconds, one without a timeout for 60.
  Json reply = raw(request.dump(), std::max(60.0, waits + 60));
  if (!reply.contains("transport")) { EXPECT_EQ(reply["id"], id) << reply.dump(); }
  return reply;
}

Session::Json Session::value(Json request) {
  // Kept for the failure message, because the request is moved away in the next step.
  std::string sent = request.dump();
  Json reply = call(std::move(request));
  if (!reply.contains("value")) {
    ADD_FAILURE() << sent << " → " << reply.dump();
    // Null is neither an object nor equal to true, so callers can test the result directly and
    // stop.
    return nullptr;
  }
  return reply["value"];
}

bool Session::tap(const std::string& by, const std::string& what) {
  // Going through value makes an element that does not turn up a test failure, not just a false
  // result.
  Json found = value(waitRequest(by, what, kWalkTimeout));
  if (!found.is_object()) { return false; }
  return value({{"command", "tap"}, {"element", found["element"]}}) == true;
}

void Session::closeAdIfShown() {
  call({{"command", "idle"}});
  // Uses call because a missing ad is normal and must not fail the test. The idle request before
  // it gives an ad that is still on its way time to show.
  Json found = call({{"command", "find"}, {"using", "id"}, {"value", "adCloseButton"}});
  if (!found.contains("value") || !found["value"].is_object()) { return; }
  value({{"command", "tap"}, {"element", found["value"]["element"]}});
}

namespace {

// The texts a person would see, top to bottom as the tree lists them.
void collectShownTexts(const Session::Json& node, std::string& out) {
  if (!node.is_object()) { return; }
  // A hidden node adds no text of its own, but its children are still visited.
  if (node.value("visible", false) && node.contains("text")) { out += " | " + node["text"].get<std::string>(); }
  if (node.contains("children")) {
    for (const auto& child : node["children"]) { collectShownTexts(child, out); }
  }
}

}  // namespace

// The caller's timeout is sent as idleTimeout, while the overall timeout is at least kHangTimeout.
// call reads the latter to decide how long to await the reply.
Session::Json Session::waitRequest(const std::string& by, const std::string& what, double timeout) {
  return Json{{"command", "wait"},
              {"using", by},
              {"value", what},
              {"idleTimeout", timeout},
              {"timeout", std::max(timeout, kHangTimeout)}};
}

Session::Json Session::element(const std::string& by, const std::string& what, double timeout) {
  Json found = value(waitRequest(by, what, timeout));
  if (found.is_object()) { return found; }
  // What showed instead, so a failure on a loaded machine says where the app was.
  Json tree = call({{"command", "source"}});
  std::string shown;
  if (tree.contains("value") && tree["value"].is_array()) {
    for (const auto& root : tree["value"]) { collectShownTexts(root, shown); }
  }
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The name depends on the test alone, so a second wait that fails in the same test is given the
  // same picture path.
  std::string shot = std::string(test ? test->name() : "walk") + "-waited-in-vain";
  call({{"command", "screenshot"}, {"path", shotPath(shot)}});
  ADD_FAILURE() << "waiting for " << by << " \"" << what << "\"; on the screen:" << shown << " (picture "
                << shotPath(shot) << ")";
  return Json();
}

// For things that may rightly be absent: no test failure is recorded, and any reply without a
// value counts as absent.
bool Session::appears(const std::string& by, const std::string& what, double timeout) {
  return call(waitRequest(by, what, timeout)).contains("value");
}

bool Session::idle(double timeout) {
  return value({{"command", "idle"}, {"timeout", timeout}}) == true;
}

Session::Json Session::onScreen(const std::string& by, const std::string& what) {
  Json all = value({{"command", "findAll"}, {"using", by}, {"value", what}});
  if (!all.is_array()) { return nullptr; }
  // Stays null when nothing fits, which callers take as "not there" and not as a failure.
  Json top;
  for (const auto& e : all) {
    const Json& f = e["frame"];
    // A frame is x, y, width, height, and must lie wholly inside the screen. At y 100 with height
    // 44 it ends at 144 and fits; at y 540 it would end at 584, beyond 568, and is passed over.
    // Among those that fit, the smallest y wins.
    if (e.value("visible", false) && f[0].get<double>() >= 0 &&
        f[0].get<double>() + f[2].get<double>() <= kSessionScreenWidth &&
        f[1].get<double>() + f[3].get<double>() <= kSessionScreenHeight &&
        (top.is_null() || f[1].get<double>() < top["frame"][1].get<double>())) {
      top = e;
    }
  }
  return top;
}

Session::Json Session::shownTable() {
  Json all = value({{"command", "findAll"}, {"using", "class"}, {"value", "TableView"}});
  if (!all.is_array()) { return nullptr; }
  for (const auto& t : all) {
    // A table of a neighbouring page lies to the side with another x, so x 0 picks the one on the
    // current page.
    if (t.value("visible", false) && t["frame"][0].get<double>() == 0) { return t; }
  }
  return nullptr;
}

Session::Json Session::scrollToOnPage(const std::string& by, const std::string& what, int scrolls) {
  // Looks once more than it scrolls: with scrolls at 2 there are three looks and two scrolls
  // between them.
  for (int scroll = 0;; ++scroll) {
    Json all = call({{"command", "findAll"}, {"using", by}, {"value", what}});
    if (all["value"].is_array()) {
      for (const auto& e : all["value"]) {
        const double x = e["frame"][0].get<double>();
        // Only the left edge is checked, so the element returned may still lie above or below the
        // visible part.
        if (e.value("visible", false) && x >= 0 && x < kSessionScreenWidth) { return e; }
      }
    }
    if (scroll == scrolls) { return nullptr; }
    Json table = shownTable();
    if (!table.is_object() ||
        value({{"command", "scroll"}, {"element", table["element"]}, {"direction", "down"}, {"distance", 300}}) !=
            true ||
        !idle()) {
      return nullptr;
    }
  }
}

bool Session::scrollIntoView(const std::string& by, const std::string& what, double bottomBars) {
  constexpr double kNavigationBarBottom = 64;
  std::string direction = "down";
  for (int attempt = 0; attempt < 12; ++attempt) {
    Json all = call({{"command", "findAll"}, {"using", by}, {"value", what}});
    if (all["value"].is_array()) {
      for (const auto& one : all["value"]) {
        const Json& f = one["frame"];
        const double x = f[0].get<double>() + f[2].get<double>() / 2;
        if (x < 0 || x >= kSessionScreenWidth) { continue; }
        const double top = f[1].get<double>();
        const double bottom = top + f[3].get<double>();
        // With bottomBars at 49 the bottom edge may reach 568 - 49 = 519 at most, and the top edge
        // must be at 64 or lower down. Otherwise the element would be partly under a bar.
        if (top >= kNavigationBarBottom && bottom <= kSessionScreenHeight - bottomBars) { return true; }
        direction = top < kNavigationBarBottom ? "up" : "down";
        // The first match on this page settles the direction; later ones are not looked at. If
        // nothing matches, the last direction is kept, which is "down" at the start.
        break;
      }
    }
    value({{"command", "scroll"}, {"direction", direction}, {"distance", 150}});
    if (!idle()) { return false; }
  }
  ADD_FAILURE() << what << " stayed off the screen";
  return false;
}

void Session::pause(double seconds) {
  // Waits for a text that is not expected to show, so the time passes inside the app. It uses call
  // because this wait is meant to run out.
  call({{"command", "wait"}, {"using", "text"}, {"value", "（不会出现）"}, {"timeout", seconds}});
}

bool Session::poll(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangTimeout);
  // The condition is tested before the clock, so it runs at least once. Running out of time
  // returns false without recording a failure.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) { return false; }
    pause(0.1);
  }
  return true;
}

bool Session::advance(double seconds) {
  if (!mockTime_) {
    // On real time the same number of seconds is simply waited out, and this cannot fail.
    pause(seconds);
    return true;
  }
  return value({{"command", "advance"}, {"seconds", seconds}}) == true;
}

bool Session::settle(double seconds) {
  // On real time the app's clock runs by itself, and idle already waits out what is due soon.
  if (!mockTime_) { return idle(); }
  // The first result is kept instead of returned at once, so the clock moves even when the app was
  // not idle. The last idle then waits for what the advance set off.
  const bool idled = idle();
  const bool advanced = advance(seconds);
  return idled && advanced && idle();
}

bool Session::type(const std::string& by, const std::string& what, const std::string& text, bool clear) {
  Json field = element(by, what);
  if (!field.is_object()) { return false; }
  // With clear false this step is skipped and whatever the field already holds is left alone.
  if (clear && value({{"command", "clear"}, {"element", field["element"]}}) != true) { return false; }
  const bool typed = value({{"command", "type"}, {"element", field["element"]}, {"text", text}}) == true;
  EXPECT_TRUE(typed) << what;
  return typed;
}

bool Session::back() {
  // These ids are tried in order, and the search by position below is used only if neither is on
  // the screen. settle after the tap lets the change of screen finish before the caller goes on.
  for (const char* id : {"navigation.back", "back"}) {
    Json button = onScreen("id", id);
    if (button.is_object()) { return value({{"command", "tap"}, {"element", button["element"]}}) == true && settle(); }
  }
  // A screen's own left bar item (an image button without a name): the leftmost button
  // in the navigation bar.
  Json all = value({{"command", "findAll"}, {"using", "class"}, {"value", "Button"}});
  Json left;
  if (all.is_array()) {
    for (const auto& b : all) {
      const Json& f = b["frame"];
      const double x = f[0].get<double>() + f[2].get<double>() / 2;  // a negative spacer may move it left
      const double y = f[1].get<double>() + f[3].get<double>() / 2;
      // The centre is tested rather than the edge: a button at x -8 with width 44 has its centre
      // at 14 and still counts. If several qualify, the one furthest left is taken.
      if (b.value("visible", false) && x > 0 && x < 60 && y > 20 && y < 64 &&
          (left.is_null() || f[0].get<double>() < left["frame"][0].get<double>())) {
        left = b;
      }
    }
  }
  if (left.is_object()) { return value({{"command", "tap"}, {"element", left["element"]}}) == true && settle(); }
  ADD_FAILURE() << "no back button on the screen";
  return false;
}

bool Session::openLoginGate() {
  if (!settle()) { return false; }
  closeAdIfShown();
  // The login button shows up after tapping the second tab from the left, as openTab counts from
  // 0.
  return openTab(1) && settle() && waitFor("id", "loginBt");
}

bool Session::logIn(const std::string& account, const std::string& password) {
  // Each step runs only if the one before it succeeded. The last text serves as the sign that the
  // login went through.
  return openLoginGate() && type("text", "手机号码/邮箱", account) && type("text", "密码", password) &&
         tap("id", "loginBt") && idle() && waitFor("text", "附近经销商");
}

bool Session::tapWhenUncovered(const std::string& by, const std::string& what) {
  if (!waitFor(by, what)) { return false; }
  // Until it can be tapped, or kHangTimeout has passed: a spinner on a busy machine may stay
  // long, and a ticking countdown keeps the app from ever being idle meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangTimeout);
  while (std::chrono::steady_clock::now() < deadline) {
    Json found = onScreen(by, what);
    if (found.is_object()) {
      Json reply = call({{"command", "tap"}, {"element", found["element"]}});
      if (reply.contains("value")) { return true; }
      // Both errors can pass by themselves: something still covers the element, or its handle went
      // out of date between the search and the tap. The element is therefore looked up afresh in
      // each round, and any other error ends the attempt.
      if (reply["error"]["error"] != "element not interactable" &&
          reply["error"]["error"] != "stale element reference") {
        ADD_FAILURE() << what << ": " << reply.dump();
        return false;
      }
    }
    // On mock time a toast or a transition ends only as the app's clock moves.
    // On real time a spinner goes when its request ends, however long that takes.
    if (mockTime_) {
      advance(0.1);
      idle();
    } else {
      // Busy still after a second is no failure: a countdown may tick all along.
      call({{"command", "idle"}, {"timeout", 1}});
      pause(0.1);
    }
  }
  ADD_FAILURE() << what << " stayed covered or off the screen";
  return false;
}

bool Session::openProduct(const std::string& dealer, const std::string& product) {
  if (!waitFor("class", "TabBar") || !idle()) { return false; }
  closeAdIfShown();
  return tap("id", "mapListButton") && waitFor("text", dealer) && tap("text", dealer) && waitFor("text", product) &&
         idle() && tap("text", product);
}

bool Session::openTab(int index) {
  if (element("class", "TabBar").is_null()) { return false; }
  closeAdIfShown();
  Json all = value({{"command", "findAll"}, {"using", "class"}, {"value", "TabBarButton"}});
  std::vector<Json> buttons;
  if (all.is_array()) {
    for (const auto& b : all) {
      if (b.value("visible", false)) { buttons.push_back(b); }
    }
  }
  // Sorting by the left edge makes the index count from the left, starting at 0, whatever order
  // the app lists the buttons in.
  std::sort(buttons.begin(), buttons.end(),
            [](const Json& a, const Json& b) { return a["frame"][0].get<double>() < b["frame"][0].get<double>(); });
  if (index < 0 || index >= static_cast<int>(buttons.size())) {
    ADD_FAILURE() << "no tab " << index << " of " << buttons.size();
    return false;
  }
  return value({{"command", "tap"}, {"element", buttons[index]["element"]}}) == true;
}

// Here the payment command is sent after the payment screen has shown, and its answer must say
// handedBack. payWithPreset sends the same command before checkout.
bool Session::payWithAlipay(int status) {
  if (!tap("text", "结算") || !waitFor("text", "支付宝支付") ||
      value({{"command", "press"}, {"title", "支付宝支付"}}) != true || !idle()) {
    return false;
  }
  // The payment app's screen shows the order; the script answers for the person.
  EXPECT_TRUE(waitFor("text", "确认支付"));
  Json paid = value({{"command", "payment"}, {"resultStatus", status}});
  EXPECT_EQ(paid["handedBack"], true) << paid.dump();
  return paid.is_object() && paid["handedBack"] == true;
}

bool Session::payWithPreset(int status) {
  // Must come before the order is placed, because the answer has to be waiting when the payment
  // starts. The reply says preset instead of handedBack.
  Json preset = value({{"command", "payment"}, {"resultStatus", status}});
  EXPECT_EQ(preset["preset"], true) << preset.dump();
  if (!tap("text", "结算") || !waitFor("text", "支付宝支付") ||
      value({{"command", "press"}, {"title", "支付宝支付"}}) != true || !idle()) {
    return false;
  }
  // Answered at once: the payment app's screen never shows.
  return !appears("text", "确认支付", 0.5);
}

bool Session::screenshot(const std::string& name) {
  return value({{"command", "screenshot"}, {"path", shotPath(name)}}).is_object();
}

bool Session::quit() {
  bool answered = value({{"command", "quit"}}) == true;
  // app_ is kept after the process has ended; startApp notices that and drops it before starting a
  // new one.
  return answered && app_->wait(30) == std::optional<int>(0);
}

Session::Json Session::storedDefaults() const {
  std::ifstream in(dir_ / "home" / "Library" / "Preferences" / "velotrix.plist.json");
  std::stringstream text;
  text << in.rdbuf();
  // A missing or unreadable file gives empty text, which does not parse, so the result is an empty
  // object, just as when nothing is stored.
  Json parsed = Json::parse(text.str(), nullptr, false);
  return parsed.is_discarded() ? Json::object() : parsed.value("values", Json::object());
}

Session::Rows Session::rows(const std::string& sql) const {
  return sandbox::test::databaseRows(dir_ / "sandbox.sqlite", sql);
}

Session::Json Session::sandboxPost(const std::string& api, net::FormFields form) const {
  httplib::Client client("127.0.0.1", port_);
  form.push_back({"os", "ios"});
  auto res = client.Post(("/velotrix-web" + api).c_str(), net::formEncode(form), "application/x-www-form-urlencoded");
  // No answer and an answer that is not JSON both give null, without a test failure, so the caller
  // has to check.
  if (!res) { return nullptr; }
  Json reply = Json::parse(res->body, nullptr, false);
  return reply.is_discarded() ? Json() : reply;
}

Session::Json Session::sandboxPostAs(const std::string& userId, const std::string& api, net::FormFields form) const {
  form.push_back({"userid", userId});
  form.push_back({"tokenid", "sandbox-token-" + userId});
  return sandboxPost(api, std::move(form));
}

Session::Json Session::sandboxLogin(const std::string& account, const std::string& password) const {
  // The password is digested here, so callers pass it as the user would type it.
  return sandboxPost("/commons/login/ClientLogin.quenx?behavior=login",
                     {{"version", "7.0"},
                      {"clientType", "0"},
                      {"username", account},
                      {"password", sandbox::test::appDigest(password)}});
}

std::string Session::sandboxCode(const std::string& number, const std::string& type) const {
  httplib::Client client("127.0.0.1", port_);
  auto res = client.Get(("/sandbox/codes?username=" + number).c_str());
  if (!res) { return ""; }
  Json reply = Json::parse(res->body, nullptr, false);
  // An empty string stands for no answer, a broken reply, a number without codes, or no code of
  // this type.
  if (reply.is_discarded() || !reply["data"].is_object()) { return ""; }
  return reply["data"].value(type, "");
}

}  // namespace tools::test
