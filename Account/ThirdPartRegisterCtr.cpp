/*
 * Builds the screen that registers a new social account and carries an accepted registration on
 * into a login and a started session. loadView hands InterfaceFile::load to the base class; load
 * creates the views, stores the terms box in the controller and connects both buttons, and
 * viewDidLoad then adds images and greeting. A tap on register passes checkData, sends the
 * registration, sends the login from its success callback and ends in SessionStart::run. The
 * callbacks keep the open id and a weak view instead of the controller, so the chain can finish
 * after the screen has gone.
 */
#include "Account/ThirdPartRegisterCtr.hpp"

#include "Account/AccountForm.hpp"
#include "Account/SessionStart.hpp"
#include "AppCore/ComData.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/Screen.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <vector>

namespace {

// The first registration's refused city request with this status opens the city list.
constexpr std::int64_t kThirdPartNoCityStatus = -1;

std::shared_ptr<ui::Label> thirdPartLabel(const ui::Rect& frame, const std::string& text, double size,
                                          const ui::Color& color) {
  auto label = ui::Label::create(frame);
  label->setText(text);
  label->setFont(ui::Font::system(size));
  label->setTextColor(color);
  label->setTextAlignment(ui::TextAlignment::center);
  label->setBackgroundColor(ui::Color::clear());
  return label;
}

}  // namespace

/// The interface file "ThirdPartRegisterCtr": a welcome text, the terms box and the
/// register button.
class ThirdPartRegisterCtr::InterfaceFile {
 public:
  // Lays the views out from the top at fixed heights: the panel fills 20 to 110, the box 125 to
  // 155, the button 175 to 219. Widths follow the screen, so a 320-point screen gives a box and
  // button of 280.
  static std::vector<std::shared_ptr<base::Object>> load(const std::shared_ptr<base::Object>& owner) {
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    const double w = screen.width();
    auto root = ui::View::create(screen);
    auto panel = AccountForm::makePanel(w, 90);
    panel->setFrame(ui::Rect(0, 20, w, 90));
    root->addSubview(panel);
    auto greeting = thirdPartLabel(ui::Rect(0, 0, w, 50), "", 16, ui::Color::black());
    // viewDidLoad finds this label again by tag 1, and its text stays empty until then.
    greeting->setTag(1);
    panel->addSubview(greeting);
    panel->addSubview(thirdPartLabel(ui::Rect(15, 50, w - 30, 30), "首次登录，注册后即可使用路骁会的全部服务", 13,
                                     WQFramework::themeTxtGrayColor()));

    auto box = ui::Button::buttonWithType(ui::ButtonType::custom);
    box->setFrame(ui::Rect(20, 125, w - 40, 30));
    box->setTitle(std::string("我已阅读并同意《服务协议》"));
    box->titleLabel()->setFont(ui::Font::system(13));
    box->setTitleColor(WQFramework::themeTxtGrayColor());
    box->setTitleEdgeInsets({0, 8, 0, 0});
    box->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
    box->setAccessibilityIdentifier("agreeBtn");
    root->addSubview(box);
    auto registerBt = AccountForm::makeWideButton(ui::Rect(20, 175, w - 40, 44), "注册并登录");
    registerBt->setAccessibilityIdentifier("registerBt");
    root->addSubview(registerBt);

    // With an owner of another type the views are still built and returned, but neither attached
    // nor connected to actions.
    if (auto s = std::dynamic_pointer_cast<ThirdPartRegisterCtr>(owner)) {
      s->setView(root);
      s->agreeBtn_ = box;
      box->addTarget(ui::makeTargetAction(s, "agree:", &ThirdPartRegisterCtr::agree), ui::ControlEvent::kTouchUpInside);
      registerBt->addTarget(ui::makeTargetAction(s, "register:", &ThirdPartRegisterCtr::registerAccount),
                            ui::ControlEvent::kTouchUpInside);
    }
    return {root};
  }
};

std::shared_ptr<ThirdPartRegisterCtr> ThirdPartRegisterCtr::initWithInfor(base::Value information) {
  return std::shared_ptr<ThirdPartRegisterCtr>(new ThirdPartRegisterCtr(std::move(information)));
}

ThirdPartRegisterCtr::ThirdPartRegisterCtr(base::Value information) : information_(std::move(information)) {}

void ThirdPartRegisterCtr::loadView() {
  // The interface file ships with the screen: it is never registered by name.
  loadViewFromNib(&InterfaceFile::load);
}

// Relies on load having set agreeBtn_, which is used here without a null check.
void ThirdPartRegisterCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  setTitle("第三方绑定");
  view()->setBackgroundColor(WQFramework::themeBgColor());
  agreeBtn_->setImage(ui::Image::named("agree"), ui::ControlState::kNormal);
  agreeBtn_->setImage(ui::Image::named("agreed"), ui::ControlState::kSelected);
  // The box starts ticked, so registration goes ahead unless the user unticks it.
  agreeBtn_->setSelected(true);
  if (auto greeting = std::dynamic_pointer_cast<ui::Label>(view()->viewWithTag(1))) {
    const base::Value name = information_["nickname"];
    // A nickname "Li" gives "欢迎，Li"; a missing, null or empty one gives plain "欢迎", without the
    // trailing comma.
    greeting->setText(name.isNil() || name.description().empty() ? "欢迎" : "欢迎，" + name.description());
  }
}

void ThirdPartRegisterCtr::agree(const std::shared_ptr<ui::Button>& sender) {
  if (sender) { sender->setSelected(!sender->isSelected()); }
}

// The button's selected state is the one record of consent, so agree() has no separate flag to
// keep in step.
bool ThirdPartRegisterCtr::checkData() {
  if (agreeBtn_->isSelected()) { return true; }
  AlertUtils::showAlert("温馨提示", "请同意服务事项", "确定", [] {});
  return false;
}

void ThirdPartRegisterCtr::registerAccount(const std::shared_ptr<ui::Button>&) {
  if (!checkData()) { return; }
  AlertUtils::showLoadingWithMessage("注册中", view());
  base::Value openId = information_["openid"];
  std::weak_ptr<ui::View> shown = view();
  ComData::shareInstance()->thirdPartRegisterWithOpenId(
      openId, information_["nickname"], base::Value(""), base::Value(""),
      [openId, shown](const auto&, const base::Value&) {
        // Losing the view skips just the overlay text; the login request below is still sent.
        if (auto v = shown.lock()) { AlertUtils::showLoadingWithMessage("注册成功，正在登录中", v); }
        ComData::shareInstance()->thirdPartLoginWithOpenId(
            openId,
            [shown](const auto&, const base::Value& reply) {
              base::Value data = reply["data"];
              SessionStart start;
              // The user name has to be read before the next line moves data away.
              start.userName = data["username"];
              start.loginInfo = std::move(data);
              // A first registration never signs in to the chat service.
              start.chatSignIn = SessionStart::ChatSignIn::skip;
              start.view = shown;
              start.cityListOnStatus = kThirdPartNoCityStatus;
              start.run();
            },
            [shown](const auto&, const std::string& message) {
              // The registration has already been accepted here; nothing of the session is stored,
              // and the screen stays for the user.
              if (auto v = shown.lock()) { AlertUtils::showToastWithMessage(message, v); }
            });
      },
      // A refusal is a 1-s toast like every other refusal (it also takes the overlay away).
      [shown](const auto&, const std::string& message) {
        if (auto v = shown.lock()) { AlertUtils::showToastWithMessage(message, v); }
      });
}

// Passes the same status as registerAccount, so a refusal is handled alike on both ways into the
// city step.
void ThirdPartRegisterCtr::getCityHandle() {
  SessionStart::getCityHandle(view(), kThirdPartNoCityStatus);
}
