/*
 * Records what the application reports (registration, launch options, life-cycle events, push
 * token) in calls_ and hands on what the chat client needs. The first registration starts the
 * client's account restore, and each token goes to the client; launch options and events are only
 * recorded. These calls assert the main thread before they touch any state.
 */
#include "Platform/sdk/ChatService.hpp"

#include "Platform/base/RunLoop.hpp"

namespace sdk {

std::shared_ptr<ChatService> ChatService::create(std::shared_ptr<ChatBackend> backend,
                                                 std::filesystem::path storageDir) {
  // An empty directory has to stay an empty path: joined with the file name it would give a
  // relative "account.json" in the working directory.
  auto accountFile = storageDir.empty() ? std::filesystem::path() : storageDir / "account.json";
  // The constructor is private, out of make_shared's reach, hence the plain new.
  return std::shared_ptr<ChatService>(
      new ChatService(ChatClient::create(std::move(backend), std::move(accountFile)), CallClient::create()));
}

void ChatService::registerClient(const std::string& appKey, const std::string& apnsCertName, Options options) {
  base::assertMainThread();
  calls_.record("registerClient",
                base::Value::dictionary(
                    {{"appKey", appKey}, {"apnsCertName", apnsCertName}, {"consoleLogging", options.consoleLogging}}));
  if (registered_) { return; }
  // Set before the client starts, so a call arriving from within the restore returns above and
  // cannot start a second one.
  registered_ = true;
  appKey_ = appKey;
  apnsCertName_ = apnsCertName;
  options_ = options;
  client_->restoreAndAutoLogin();
}

void ChatService::forwardLaunch(const base::Value& launchOptions) {
  base::assertMainThread();
  calls_.record("forwardLaunch", base::Value::dictionary({{"launchOptions", launchOptions}}));
}

void ChatService::forwardAppEvent(AppEvent event) {
  base::assertMainThread();
  calls_.record("forwardAppEvent", base::Value::dictionary({{"event", appEventName(event)}}));
}

void ChatService::forwardDeviceToken(const std::string& token) {
  base::assertMainThread();
  calls_.record("forwardDeviceToken", base::Value::dictionary({{"token", token}}));
  client_->setDeviceToken(token);
}

const char* appEventName(AppEvent event) {
  switch (event) {
    case AppEvent::DidEnterBackground:
      return "didEnterBackground";
    case AppEvent::WillEnterForeground:
      return "willEnterForeground";
    case AppEvent::DidFinishLaunching:
      return "didFinishLaunching";
    case AppEvent::DidBecomeActive:
      return "didBecomeActive";
    case AppEvent::WillResignActive:
      return "willResignActive";
    case AppEvent::DidReceiveMemoryWarning:
      return "didReceiveMemoryWarning";
    case AppEvent::WillTerminate:
      return "willTerminate";
    case AppEvent::ProtectedDataWillBecomeUnavailable:
      return "protectedDataWillBecomeUnavailable";
    case AppEvent::ProtectedDataDidBecomeAvailable:
      return "protectedDataDidBecomeAvailable";
  }
  // Reached only by a value outside the listed events; with no default label, compilers can warn
  // about an enumerator left out.
  return "unknown";
}

}  // namespace sdk
