#include "App/FirstViewCtr.hpp"

#include "App/UserGuideCtr.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/base/Object.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/Window.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"

namespace {

bool isTallDisplay() {
  ui::Size mode = ui::Screen::mainScreen()->currentModeSize();
  return mode.width == 640 && mode.height == 1136;
}

// The registered city's name, trimmed; empty when the reply has none.
std::string registeredCityName(const base::Value& data) {
  base::Value name = data["cityname"];
  if (name.isNil()) { return ""; }
  return base::trimWhitespaceAndNewlines(name.description());
}

}  // namespace

std::shared_ptr<FirstViewCtr> FirstViewCtr::create() {
  return std::shared_ptr<FirstViewCtr>(new FirstViewCtr());
}

FirstViewCtr::FirstViewCtr() = default;

void FirstViewCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  const bool seenGuide = base::UserDefaults::standard().containsKey("isFirst");
  // On the first launch the guide replaces this screen before any frame is drawn: its
  // picture would be decoded (a full-screen PNG, several milliseconds) for nothing.
  UIInit(seenGuide);
  if (seenGuide) {
    next_ = base::RunLoop::main().postDelayed(kNextDelaySeconds, [weak = base::weakSelf(this)] {
      if (auto self = weak.lock()) { self->nextCtrl(); }
    });
    return;
  }
  // The window is still installing this screen's view while it loads, so the guide takes
  // over on the next task of the run loop: before any timer, without the 0.1 s delay.
  base::RunLoop::main().post([] {
    auto appDelegate = AppDelegate::delegate();
    if (appDelegate && appDelegate->window()) { appDelegate->window()->setRootViewController(UserGuideCtr::create()); }
  });
}

void FirstViewCtr::UIInit(bool withPicture) {
  auto imageView = ui::ImageView::create(ui::Screen::mainScreen()->bounds());
  if (withPicture) { imageView->setImage(ui::Image::named(isTallDisplay() ? "Default-568h" : "Default")); }
  view()->addSubview(imageView);
}

void FirstViewCtr::nextCtrl() {
  auto appDelegate = AppDelegate::delegate();
  if (!appDelegate) { return; }
  if (!SessionStore::current().isSignedIn() || !SessionStore::current().cityName().isNil()) {
    appDelegate->showMainCtr();
    return;
  }
  AlertUtils::showLoadingWithMessage("获取我的注册城市", view());
  // The handlers route through the delegate; the screen is only needed for the toast,
  // and a screen already replaced must not route a second time.
  ScreenReply handlers = replyTo(
      this,
      [](FirstViewCtr&, const base::Value& reply) {
        auto appDelegate = AppDelegate::delegate();
        if (!appDelegate) { return; }
        base::Value data = reply["data"];
        std::string name = registeredCityName(data);
        if (name.empty()) {
          appDelegate->showCityList();
          return;
        }
        SessionStore::current().setCity(name, data["cityid"]);
        appDelegate->showMainCtr();
      },
      [](FirstViewCtr& screen, const std::string& message) {
        auto appDelegate = AppDelegate::delegate();
        if (!appDelegate) { return; }
        AlertUtils::showToastWithMessage(message, screen.view());
        appDelegate->showLoginView();
      });
  // After −899 the expiry alert's logout shows the main screen: no login screen under it.
  FailureBlock onFailure = [toLogin = std::move(handlers.failure), shown = std::weak_ptr<ui::View>(view())](
                               const std::shared_ptr<HttpRequest>& request, const std::string& message) {
    if (request && HttpManager::endedBySessionExpiry(*request)) {
      if (auto view = shown.lock()) { AlertUtils::hideToastInView(view); }
      return;
    }
    toLogin(request, message);
  };
  ComData::shareInstance()->getMyRegisterCityWithSuccess(handlers.success, onFailure);
}
