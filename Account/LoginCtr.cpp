/*
 * Shows the sign-in form and starts a session once the server accepts an account.
 * InterfaceFile::load builds the views and fills the outlets, which viewDidLoad, UIInit and the
 * layout pass use without null checks, so it has to run first. A password login goes through
 * checkData and a digest to ComData and then SessionStart. A social login first gets an account
 * from the sharing service, then asks the server, and ends in a session, a first registration or a
 * toast. Request callbacks hold the screen or its view weakly.
 */
#include "Account/LoginCtr.hpp"

#include "Account/AccountForm.hpp"
#include "Account/RVRegisterCtr.hpp"
#include "Account/RVforgetPwd.hpp"
#include "Account/SessionStart.hpp"
#include "Account/ThirdPartRegisterCtr.hpp"
#include "AppCore/APPManager.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/HttpRequest.hpp"
#include "AppCore/HttpResponse.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/sdk/QQService.hpp"
#include "Platform/sdk/SharingService.hpp"
#include "Platform/sdk/WeChatApi.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TapGestureRecognizer.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/WQImageUtils.hpp"

#include <fmt/format.h>

#include <vector>

namespace {

// Both limits are inclusive and count UTF-16 units: 6 and 16 pass, 5 and 17 are refused.
constexpr int kLoginPasswordMax = 16;
constexpr int kLoginPasswordMin = 6;
// Used to make the login button's background image in UIInit, not set as a plain background
// colour.
const ui::Color kLoginButtonColor = ui::Color::fromRGB(85, 179, 245);
// A 480-point-high screen: the form moves up by this much and does not scroll.
constexpr double kLoginSmallScreenHeight = 480;
constexpr double kLoginSmallScreenLift = 55;
constexpr double kLoginSmallScreenExtra = 500;

std::shared_ptr<ui::Label> loginLabel(const ui::Rect& frame, const std::string& text, const ui::Font& font,
                                      const ui::Color& color) {
  auto label = ui::Label::create(frame);
  label->setText(text);
  label->setFont(font);
  label->setTextColor(color);
  label->setTextAlignment(ui::TextAlignment::center);
  // Clear, so that the background picture set on the root view in UIInit shows through the label.
  label->setBackgroundColor(ui::Color::clear());
  return label;
}

// The placeholder's colour is not set here; UIInit turns it white for both fields.
std::shared_ptr<ui::TextField> loginField(const ui::Rect& frame, const std::string& placeholder, int tag) {
  auto field = ui::TextField::create(frame);
  field->setPlaceholder(placeholder);
  field->setTextColor(ui::Color::white());
  field->setFont(ui::Font::system(15));
  field->setTag(tag);
  field->setContentVerticalAlignment(ui::ContentVerticalAlignment::center);
  return field;
}

std::shared_ptr<ui::Button> loginTextButton(const ui::Rect& frame, const std::string& title,
                                            ui::ContentHorizontalAlignment alignment) {
  auto button = ui::Button::buttonWithType(ui::ButtonType::custom);
  button->setFrame(frame);
  button->setTitle(title);
  button->setTitleColor(ui::Color::white());
  button->titleLabel()->setFont(ui::Font::system(14));
  button->setContentHorizontalAlignment(alignment);
  return button;
}

}  // namespace

/// The interface file "LoginCtr": the form in a full-screen scroll view, wired to its
/// owner's outlets and actions.
class LoginCtr::InterfaceFile {
 public:
  // Returns the root view in a list, the form the nib loader takes. The owner arrives as a plain
  // object and is cast further down before its outlets are touched.
  static std::vector<std::shared_ptr<base::Object>> load(const std::shared_ptr<base::Object>& owner) {
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    const double w = screen.width();
    auto root = ui::View::create(screen);
    auto scroll = ui::ScrollView::create(screen);
    scroll->setBackgroundColor(ui::Color::clear());
    root->addSubview(scroll);

    scroll->addSubview(loginLabel(ui::Rect(0, 96, w, 40), "路骁会", ui::Font::boldSystem(30), ui::Color::white()));
    scroll->addSubview(loginLabel(ui::Rect(0, 138, w, 20), "买车 · 车险 · 保养 · 车友", ui::Font::system(13),
                                  ui::Color::fromWhite(1, 0.75)));

    // The rounded frame is a separate image view behind the field. The field starts 22 points
    // further right (52 against 30) and both end at w - 30, so the text keeps clear of the round
    // corner.
    auto phoneBg = ui::ImageView::create(ui::Rect(30, 190, w - 60, 44));
    auto phone = loginField(ui::Rect(52, 190, w - 82, 44), "手机号码/邮箱", 1);
    phone->setReturnKeyType(ui::ReturnKeyType::next);
    auto pwdBg = ui::ImageView::create(ui::Rect(30, 248, w - 60, 44));
    auto pwd = loginField(ui::Rect(52, 248, w - 82, 44), "密码", 2);
    pwd->setSecureTextEntry(true);
    pwd->setReturnKeyType(ui::ReturnKeyType::done);
    // Each background goes in before its field, since later subviews lie on top; reversed, the
    // frame would cover the text.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{phoneBg, phone, pwdBg, pwd}) {
      scroll->addSubview(view);
    }

    auto login = ui::Button::buttonWithType(ui::ButtonType::custom);
    login->setFrame(ui::Rect(30, 316, w - 60, 44));
    login->setTitle(std::string("登录"));
    login->setTitleColor(ui::Color::white());
    login->titleLabel()->setFont(ui::Font::system(17));
    login->layer().setCornerRadius(22);
    login->setClipsToBounds(true);
    login->setAccessibilityIdentifier("loginBt");
    scroll->addSubview(login);
    auto registerBt = loginTextButton(ui::Rect(30, 372, 90, 30), "注册", ui::ContentHorizontalAlignment::left);
    auto forget = loginTextButton(ui::Rect(w - 120, 372, 90, 30), "忘记密码", ui::ContentHorizontalAlignment::right);
    scroll->addSubview(registerBt);
    scroll->addSubview(forget);

    auto thrid = ui::ImageView::create(ui::Rect(30, 440, w - 60, 20));
    scroll->addSubview(thrid);
    std::shared_ptr<ui::Button> social[3];
    const char* socialTitles[] = {"QQ", "微信", "微博"};
    for (int i = 0; i < 3; ++i) {
      social[i] = ui::Button::buttonWithType(ui::ButtonType::custom);
      // The three buttons stand at x 45, 135 and 225, each 50 points wide. viewDidLayoutSubviews
      // may move them.
      social[i]->setFrame(ui::Rect(45 + 90 * i, 470, 50, 50));
      social[i]->setTitle(std::string(socialTitles[i]));
      social[i]->setTitleColor(ui::Color::white());
      scroll->addSubview(social[i]);
    }

    auto screenOwner = std::dynamic_pointer_cast<LoginCtr>(owner);
    // With an owner of another type the views are still built and returned, but no outlet is
    // filled and no action is wired.
    if (screenOwner) {
      LoginCtr& s = *screenOwner;
      s.setView(root);
      s.mainscroll_ = scroll;
      s.phoneNm_ = phone;
      s.pwd_ = pwd;
      s.phoneNmbg_ = phoneBg;
      s.pwdBg_ = pwdBg;
      s.loginBt_ = login;
      s.qqLoginBt_ = social[0];
      s.weixinLoginBt_ = social[1];
      s.weiboLoginBt_ = social[2];
      s.qqBt_ = social[0];  // the same button: the bottom of the form on small screens
      s.thridImg_ = thrid;
      login->addTarget(ui::makeTargetAction(screenOwner, "loginBtnClick:", &LoginCtr::loginBtnClick),
                       ui::ControlEvent::kTouchUpInside);
      registerBt->addTarget(ui::makeTargetAction(screenOwner, "registerClick:", &LoginCtr::registerClick),
                            ui::ControlEvent::kTouchUpInside);
      forget->addTarget(ui::makeTargetAction(screenOwner, "forgetBtn:", &LoginCtr::forgetBtn),
                        ui::ControlEvent::kTouchUpInside);
      social[0]->addTarget(ui::makeTargetAction(screenOwner, "qqLogin:", &LoginCtr::qqLogin),
                           ui::ControlEvent::kTouchUpInside);
      social[1]->addTarget(ui::makeTargetAction(screenOwner, "weixinLogin:", &LoginCtr::weixinLogin),
                           ui::ControlEvent::kTouchUpInside);
      social[2]->addTarget(ui::makeTargetAction(screenOwner, "weiboLogin:", &LoginCtr::weiboLogin),
                           ui::ControlEvent::kTouchUpInside);
      // The fields follow the form's keyboard rules: the view slides above the keyboard
      // and Next moves from the account to the password.
      phone->setDelegate(screenOwner);
      pwd->setDelegate(screenOwner);
    }
    return {root};
  }
};

std::shared_ptr<LoginCtr> LoginCtr::create() {
  return std::shared_ptr<LoginCtr>(new LoginCtr());
}

// The numbers are the choices thridPartLogin takes: 1 for QQ, 2 for WeChat, 3 for Weibo. The
// button actions below pass the same ones, so both ways in must change together.
LoginCtr::LoginCtr() {
  // The social buttons never show; a walk starts their logins by these names.
  answer("qqLogin:", [this](const base::Value&) { thridPartLogin(1); });
  answer("weixinLogin:", [this](const base::Value&) { thridPartLogin(2); });
  answer("weiboLogin:", [this](const base::Value&) { thridPartLogin(3); });
}

void LoginCtr::loadView() {
  // The interface file ships with the screen: it is never registered by name.
  loadViewFromNib(&InterfaceFile::load);
}

void LoginCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  // Runs before the small-screen code, once the base class has done its own set-up; the outlets it
  // uses were filled while the view was loaded.
  UIInit();
  mainscroll_->addGestureRecognizer(
      ui::TapGestureRecognizer::create(base::weakSelf(this).lock(), "clickScroll", &LoginCtr::clickScroll));
  const ui::Rect screen = ui::Screen::mainScreen()->bounds();
  // An exact match: a screen of any other height keeps the scroll view's ordinary size, inset and
  // scrolling.
  if (screen.height() == kLoginSmallScreenHeight) {
    // The QQ button ends at y 520 (470 + 50), so the content is 1,020 points high. That is far
    // more than the 480 visible, and the offset of 55 set below lies within the content.
    mainscroll_->setContentSize({screen.width(), qqBt_->frame().maxY() + kLoginSmallScreenExtra});
    mainscroll_->setScrollEnabled(false);
    mainscroll_->setContentInset({-kLoginSmallScreenLift, 0, 0, 0});
    // The resting offset of that inset: the form shows 55 points higher.
    mainscroll_->setContentOffset({0, kLoginSmallScreenLift});
  }
}

void LoginCtr::UIInit() {
  setTitle("登录");
  if (auto background = ui::Image::named("loginbg.jpg")) {
    view()->setBackgroundColor(ui::Color::fromPatternImage(background));
  }
  // As the navigation controller's delegate this screen gets willShowViewController, which decides
  // whether the bar shows. It is handed over weakly, so the navigation does not own the screen
  // through it.
  if (auto navigation = navigationController()) { navigation->setDelegate(base::weakSelf(this)); }

  for (const auto& frame : {phoneNmbg_, pwdBg_}) {
    frame->layer().setBorderColor(ui::Color::white());
    frame->layer().setBorderWidth(1);
    // Clipping goes with the corner radius: 22 is half of the 44-point height, which makes both
    // ends round.
    frame->setClipsToBounds(true);
    frame->layer().setCornerRadius(22);
  }
  phoneNm_->setPlaceholderColor(ui::Color::white());
  pwd_->setPlaceholderColor(ui::Color::white());

  auto backButton = ui::Button::buttonWithType(ui::ButtonType::custom);
  backButton->setFrame(ui::Rect(0, 20, 44, 44));
  if (auto arrow = ui::Image::named("ic_arrow_left_white")) { backButton->setImage(arrow->resizable({0, 13, 0, 1})); }
  backButton->setAccessibilityIdentifier("back");
  backButton->addTarget(ui::makeTargetAction(base::weakSelf(this).lock(), "back", &LoginCtr::back),
                        ui::ControlEvent::kTouchUpInside);
  // Added to the root view rather than the scroll view, so it stays in place when the form scrolls
  // or is lifted, and above the form, so it receives its own taps.
  view()->addSubview(backButton);

  // Pre-fills the last stored account. A nil or empty value leaves the field empty, so its
  // placeholder shows.
  base::Value stored = base::UserDefaults::standard().objectForKey("username");
  if (!stored.isNil() && !stored.description().empty()) { phoneNm_->setText(stored.description()); }

  const auto& services = APPManager::shareManager();
  // A button is hidden only when its service exists and reports that the app is not installed. The
  // layout pass reads these flags to place the others; Weibo has no such check.
  if (services->qqService() && !services->qqService()->qqInstalled()) { qqLoginBt_->setHidden(true); }
  if (services->weChatApi() && !services->weChatApi()->weChatInstalled()) { weixinLoginBt_->setHidden(true); }

  // The image is made from the button's bounds, so the frame has to be set already, as it is in
  // InterfaceFile::load.
  loginBt_->setBackgroundImage(WQImageUtils::createImageWithColor(kLoginButtonColor, loginBt_->bounds()));
}

void LoginCtr::viewDidLayoutSubviews() {
  BaseController::viewDidLayoutSubviews();
  const double w = ui::Screen::mainScreen()->bounds().width();
  ui::Rect weibo = weiboLoginBt_->frame();
  const bool qqHidden = qqLoginBt_->isHidden();
  const bool weixinHidden = weixinLoginBt_->isHidden();
  // With neither QQ nor WeChat on show, Weibo alone is centred; at a width of 400 its 50 points
  // start at x 175.
  if (qqHidden && weixinHidden) {
    weibo.origin.x = (w - weibo.width()) / 2;
    weiboLoginBt_->setFrame(weibo);
  } else if (qqHidden != weixinHidden) {
    const auto& shown = qqHidden ? weixinLoginBt_ : qqLoginBt_;
    ui::Rect frame = shown->frame();
    // Two buttons share the leftover width as three equal gaps. At a width of 400 with 50-point
    // buttons each gap is 100, so the buttons start at x 100 and 250 and 100 points remain on the
    // right.
    const double gap = (w - frame.width() - weibo.width()) / 3;
    frame.origin.x = gap;
    shown->setFrame(frame);
    weibo.origin.x = frame.maxX() + gap;
    weiboLoginBt_->setFrame(weibo);
  }
  // The social row never shows; its actions stay wired for when it will.
  weiboLoginBt_->setHidden(true);
  weixinLoginBt_->setHidden(true);
  qqLoginBt_->setHidden(true);
  thridImg_->setHidden(true);
}

void LoginCtr::willShowViewController(ui::NavigationController& navigation,
                                      const std::shared_ptr<ui::ViewController>& controller, bool animated) {
  // Hides the bar for a login screen and brings it back for anything else, including a null
  // controller. The kind test also covers subclasses, and the screen's own back button stands in
  // for the bar.
  navigation.setNavigationBarHidden(controller && controller->isKindOfClass(kClass.name), animated);
}

void LoginCtr::clickScroll() {
  // Ends editing for whichever field below the view has the focus, so a tap beside the fields puts
  // the keyboard away.
  view()->endEditing(true);
}

void LoginCtr::back() {
  if (auto navigation = navigationController()) { navigation->popViewControllerAnimated(true); }
}

// Stops at the first failing rule, so one alert shows at a time and its button returns the focus
// to the field concerned. The account may be a mobile number or an e-mail address.
bool LoginCtr::checkData() {
  const std::string& account = phoneNm_->text();
  if (!AppUtils::isValidateMobile(account) && !AppUtils::isValidEmail(account)) {
    AccountForm::refuseInput("请输入正确账号", phoneNm_);
    return false;
  }
  const size_t length = base::utf16Length(pwd_->text());
  // Tested before the minimum: an empty password also falls below 6 but is to be asked for, not
  // called too short.
  if (length == 0) {
    AccountForm::refuseInput("请输入密码", pwd_);
    return false;
  }
  if (length > kLoginPasswordMax) {
    AccountForm::refuseInput(fmt::format("密码长度最长为{}位。", kLoginPasswordMax), pwd_);
    return false;
  }
  if (length < kLoginPasswordMin) {
    AccountForm::refuseInput(fmt::format("密码长度至少为{}位。", kLoginPasswordMin), pwd_);
    return false;
  }
  return true;
}

void LoginCtr::loginBtnClick(const std::shared_ptr<ui::Button>&) {
  if (!checkData()) { return; }
  AlertUtils::showLoadingWithMessage("登录中", view());
  // The session stores the account and signs in to chat with the digest that were
  // sent, whatever the fields hold by the time the server answers.
  std::string account = phoneNm_->text();
  std::string digest = AccountForm::passwordDigest(pwd_->text());
  // A weak view is enough for the callbacks: they need it for messages only, and the request does
  // not keep the form alive.
  std::weak_ptr<ui::View> shown = view();
  ComData::shareInstance()->loginWithUserName(
      base::Value(account), base::Value(digest),
      [account, digest, shown](const auto&, const base::Value& reply) {
        // Does not ask whether the screen still exists: the server has accepted the login, so the
        // session starts even if the form was closed meanwhile.
        SessionStart::passwordLogin(reply["data"], account, digest, shown).run();
      },
      [shown](const auto&, const std::string& message) {
        if (auto view = shown.lock()) { AlertUtils::showToastWithMessage(message, view); }
      });
}

void LoginCtr::registerClick(const std::shared_ptr<ui::Button>&) {
  if (auto navigation = navigationController()) { navigation->pushViewController(RVRegisterCtr::create(), true); }
}

void LoginCtr::forgetBtn(const std::shared_ptr<ui::Button>&) {
  if (auto navigation = navigationController()) { navigation->pushViewController(RVforgetPwd::create(), true); }
}

void LoginCtr::qqLogin(const std::shared_ptr<ui::Button>&) {
  thridPartLogin(1);
}
void LoginCtr::weixinLogin(const std::shared_ptr<ui::Button>&) {
  thridPartLogin(2);
}
void LoginCtr::weiboLogin(const std::shared_ptr<ui::Button>&) {
  thridPartLogin(3);
}

// Authorises with the chosen platform, then sends that platform's user id to the server. Choice 3
// is Sina and 1 is QQ; any other value falls to WeChat.
void LoginCtr::thridPartLogin(unsigned choice) {
  sdk::SharePlatform platform;
  if (choice == 3) {
    platform = sdk::kShareSina;
  } else if (choice == 1) {
    platform = sdk::kShareQQ;
  } else {
    platform = sdk::kShareWeChatSession;
    // While set, a URL WeChat hands back goes to the sharing service, which completes this.
    ComData::handoffs().weChat = ComData::Handoffs::WeChat::login;
  }
  auto sharing = APPManager::shareManager()->sharingService();
  // Without a sharing service there is no platform to ask, so the attempt ends in a toast and
  // nothing is sent.
  if (!sharing) {
    AlertUtils::showToastWithMessage("授权失败", view());
    return;
  }
  // The screen and the service are both captured weakly, so this callback keeps neither alive
  // while the user is away in the other app.
  sharing->platformLogin(
      platform, [weak = base::weakSelf(this), platform,
                 service = std::weak_ptr<sdk::SharingService>(sharing)](const sdk::ShareResponse& response) {
        auto self = weak.lock();
        if (!self) { return; }
        auto sharingNow = service.lock();
        // Read only now, because the account is a result of the authorisation. A service that has
        // gone gives no account, which the test below treats like a refusal.
        auto account = sharingNow ? sharingNow->account(platform) : std::nullopt;
        // A success without the platform's account (or its user id) has nothing to send: as a refusal.
        if (response.responseCode != sdk::kShareSuccess || !account || account->userId.empty()) {
          AlertUtils::showToastWithMessage("授权失败", self->view());
          return;
        }
        AlertUtils::showLoadingWithMessage("请稍候", self->view());
        std::weak_ptr<ui::View> shown = self->view();
        ComData::shareInstance()->thirdPartLoginWithOpenId(
            base::Value(account->userId),
            [shown](const auto&, const base::Value& reply) {
              base::Value data = reply["data"];
              const base::Value userName = data["username"];
              // A nil name becomes an empty string before the test below, so a missing and an
              // empty name both skip the chat sign-in.
              const std::string chatUser = userName.isNil() ? "" : userName.description();
              SessionStart start;
              start.userName = userName;
              // Signs in as the bound phone unless there is none or a chat account is signed in.
              start.chatSignIn =
                  chatUser.empty() ? SessionStart::ChatSignIn::skip : SessionStart::ChatSignIn::unlessSignedIn;
              start.chatUserName = chatUser;
              // The server's password value is only upper-cased, not put through passwordDigest:
              // hashing it here would give a different string.
              start.chatPassword = base::upperCase(data["password"].isNil() ? "" : data["password"].description());
              // Moved last, after the user name and the password have been read from `data`;
              // moving it earlier would leave those reads with an emptied value.
              start.loginInfo = std::move(data);
              start.view = shown;
              start.run();
            },
            [weak, account = *account](const std::shared_ptr<HttpRequest>& request, const std::string& message) {
              auto screen = weak.lock();
              if (!screen) { return; }
              // Takes the waiting message away before either outcome, so it does not linger on
              // this form under the registration screen.
              AlertUtils::hideToastInView(screen->view());
              auto reply = request ? request->response() : nullptr;
              // The server knows no account with that openid: its first registration.
              if (reply && !reply->obj()["status"].isNil() && reply->obj()["status"].integerValue() == -5) {
                // `account` is the callback's own copy, so the id and the name handed to
                // registration are those of this attempt, whatever the service holds by now.
                auto registration = ThirdPartRegisterCtr::initWithInfor(
                    base::Value::dictionary({{"openid", account.userId}, {"nickname", account.userName}}));
                if (auto navigation = screen->navigationController()) {
                  navigation->pushViewController(registration, /*animated=*/true);
                }
                // Leaves before the toast below: opening the registration takes the place of the
                // server's error message.
                return;
              }
              AlertUtils::showToastWithMessage(message, screen->view());
            });
      });
}

void LoginCtr::getCityHandle() {
  // Only passes this screen's view on; the work is done in SessionStart.
  SessionStart::getCityHandle(view());
}
