#include "AppCore/SessionEnd.hpp"

#include "AppCore/AppDelegate.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/sdk/ChatService.hpp"

namespace {

void showMainScreen(double delay) {
  auto show = [] {
    if (auto appDelegate = AppDelegate::delegate()) { appDelegate->showMainCtr(); }
  };
  if (delay <= 0) {
    show();
    return;
  }
  base::RunLoop::main().postDelayed(delay, show);  // the app delegate lives as long as the app
}

void forgetSession(const SessionEnd& how) {
  // Built before the keys go, so the request still carries "userid" and "tokenid".
  if (how.tellServer) {
    ComData::shareInstance()->logoutWithComplete([](const auto&, const auto&) {}, [](const auto&, const auto&) {});
  }
  if (how.beforeForgetting) { how.beforeForgetting(); }
  SessionStore::current().setSignedIn(false);
  auto& defaults = base::UserDefaults::standard();
  defaults.removeObjectForKey("userid");
  defaults.removeObjectForKey("tokenid");
  (void)defaults.synchronize();
  showMainScreen(how.mainScreenDelay);
}

}  // namespace

void SessionEnd::run() const {
  base::assertMainThread();
  // Logged out before the chat service forgets the account: a log-off cut short (the app
  // killed during it) leaves the person logged out, never logged in with no chat.
  SessionStore::current().setSignedIn(false);
  auto appDelegate = AppDelegate::delegate();
  auto service = appDelegate ? appDelegate->chatService() : nullptr;
  if (!service) {
    forgetSession(*this);
    return;
  }
  if (!afterChatLogOff) {
    service->client()->logOff(/*unbindDeviceToken=*/true, [](const auto&) {});
    forgetSession(*this);
    return;
  }
  // Captures the arguments only: the logout completes even if the asking screen is gone.
  service->client()->logOff(/*unbindDeviceToken=*/true, [how = *this](const auto&) { forgetSession(how); });
}
