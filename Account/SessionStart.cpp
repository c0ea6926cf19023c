#include "Account/SessionStart.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/HttpRequest.hpp"
#include "AppCore/HttpResponse.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/View.hpp"
#include "Widgets/AlertUtils.hpp"

#include <utility>

namespace {

// The registered city's name: nothing for a missing or null value, else its text
// trimmed of blanks and line breaks.
std::string sessionStartCityName(const base::Value& name) {
  if (name.isNil()) { return ""; }
  return base::trimWhitespaceAndNewlines(name.description());
}

template <class Step>
void sessionStartWithDelegate(Step step) {
  if (auto appDelegate = AppDelegate::delegate()) { step(*appDelegate); }
}

}  // namespace

SessionStart SessionStart::passwordLogin(base::Value loginInfo, std::string account, std::string passwordDigest,
                                         std::weak_ptr<ui::View> view) {
  SessionStart start;
  start.chatUserName = loginInfo["usernamehx"].isNil() ? "" : loginInfo["usernamehx"].description();
  start.loginInfo = std::move(loginInfo);
  start.userName = base::Value(std::move(account));
  start.chatSignIn = ChatSignIn::unlessSignedIn;
  start.chatPassword = std::move(passwordDigest);
  start.view = std::move(view);
  return start;
}

SessionStart SessionStart::registration(base::Value loginInfo, std::string number, std::string passwordDigest,
                                        std::weak_ptr<ui::View> view) {
  SessionStart start =
      passwordLogin(std::move(loginInfo), std::move(number), std::move(passwordDigest), std::move(view));
  start.chatSignIn = ChatSignIn::always;
  return start;
}

std::shared_ptr<sdk::ChatClient> SessionStart::chatClient() {
  auto appDelegate = AppDelegate::delegate();
  auto service = appDelegate ? appDelegate->chatService() : nullptr;
  return service ? service->client() : nullptr;
}

void SessionStart::run() const {
  base::assertMainThread();
  auto chat = chatClient();
  // A chat session left from another account (the login screen shown while it was still up)
  // gives way to this user's.
  const bool signedInAsThisUser =
      chat && chat->loggedIn() && chat->accountInfo() && chat->accountInfo()->username == chatUserName;
  const bool signIn =
      chatSignIn == ChatSignIn::always || (chatSignIn == ChatSignIn::unlessSignedIn && !signedInAsThisUser);
  if (!signIn) {
    // A user without a chat account of their own must not go on in the last one's.
    if (chatSignIn == ChatSignIn::skip && chat && chat->accountInfo()) {
      chat->logOff(/*unbindDeviceToken=*/true, [](const auto&) {});
    }
    finish(/*signedIn=*/false);
    return;
  }
  if (!chat) { return; }  // no chat service to sign in to: as a failed sign-in
  // Captures the values only: the session starts even if the screen has gone meanwhile.
  chat->signIn(chatUserName, chatPassword, [start = *this](const base::Result<sdk::AccountInfo>& result) {
    if (!result.ok()) { return; }
    start.finish(/*signedIn=*/true);
  });
}

void SessionStart::finish(bool signedIn) const {
  // The chat's automatic login is kept before the logged-in flag: an app killed between the
  // two starts logged out (the launch then ends the chat's session), never logged in with a
  // chat that does not sign in.
  if (signedIn) {
    if (auto chat = chatClient()) { chat->setAutoLoginEnabled(true); }
  }
  SessionStore::current().setSignedIn(true);
  SessionStore::current().setRecord(loginInfo["userid"], loginInfo["avator"], loginInfo["tokenid"],
                                    loginInfo["usertype"], userName, loginInfo["nickname"]);
  if (auto shown = view.lock()) { AlertUtils::hideToastInView(shown); }
  getCityHandle(view, cityListOnStatus);
}

void SessionStart::getCityHandle(std::weak_ptr<ui::View> view, std::optional<std::int64_t> cityListOnStatus) {
  base::assertMainThread();
  if (!SessionStore::current().cityName().isNil()) {
    sessionStartWithDelegate([](AppDelegate& app) { app.showMainCtr(); });
    return;
  }
  if (auto shown = view.lock()) { AlertUtils::showLoadingWithMessage("获取我的注册城市", shown); }
  // The overlay is left up on success: the window's root is replaced.
  ComData::shareInstance()->getMyRegisterCityWithSuccess(
      [](const auto&, const base::Value& reply) {
        base::Value data = reply["data"];
        std::string name = sessionStartCityName(data["cityname"]);
        if (name.empty()) {
          sessionStartWithDelegate([](AppDelegate& app) { app.showCityList(); });
          return;
        }
        SessionStore::current().setCity(base::Value(name), data["cityid"]);
        sessionStartWithDelegate([](AppDelegate& app) { app.showMainCtr(); });
      },
      [view, cityListOnStatus](const std::shared_ptr<HttpRequest>& request, const std::string& message) {
        // After −899 the expiry alert's logout shows the main screen: no other screen.
        if (request && HttpManager::endedBySessionExpiry(*request)) {
          if (auto shown = view.lock()) { AlertUtils::hideToastInView(shown); }
          return;
        }
        auto response = request ? request->response() : nullptr;
        if (cityListOnStatus && response && response->obj()["status"].integerValue() == *cityListOnStatus) {
          sessionStartWithDelegate([](AppDelegate& app) { app.showCityList(); });
          return;
        }
        if (auto shown = view.lock()) { AlertUtils::showToastWithMessage(message, shown); }
        sessionStartWithDelegate([](AppDelegate& app) { app.showLoginView(); });
      });
}
