/*
 * Binds a mobile number and a password to the account. getCode asks the server for a code; confirm
 * runs checkData, sends the bind request and, on its success, signs in to the chat, and the number
 * is stored after that sign-in succeeds. loadView must come first, because the interface file sets
 * the outlets that viewDidLoad and the actions use. The bind callbacks hold the screen weakly and
 * carry the number and digest as copies, so they can finish after the screen is gone.
 */
#include "Account/RVBindingPhoneCtr.hpp"

#include "Account/AccountForm.hpp"
#include "Account/SessionStart.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <fmt/format.h>

#include <vector>

namespace {

constexpr int kBindingPasswordMin = 6;
constexpr int kBindingPasswordMax = 16;
constexpr double kBindingSentToastSeconds = 1.5;
constexpr double kBindingPopDelay = 1.0;

}  // namespace

/// The interface file "RVBindingPhoneCtr": three rows (number, password, code with its
/// button) on a white panel and the bind button below.
class RVBindingPhoneCtr::InterfaceFile {
 public:
  // Builds the whole view tree first and then hands it to the owner. Being nested in the screen's
  // class, it may set the private outlets directly.
  static std::vector<std::shared_ptr<base::Object>> load(const std::shared_ptr<base::Object>& owner) {
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    const double w = screen.width();
    auto root = ui::View::create(screen);
    // The panel is three rows of 50: fields 40 high start at 5, 55 and 105, with separators at 50
    // and 100.
    auto panel = AccountForm::makePanel(w, 150);
    root->addSubview(panel);
    AccountForm::addRowLabel(*panel, 5, "手机号码");
    AccountForm::addRowLabel(*panel, 55, "密    码");
    AccountForm::addRowLabel(*panel, 105, "验 证 码");
    AccountForm::addSeparator(*panel, 50, w);
    AccountForm::addSeparator(*panel, 100, w);
    auto phone = AccountForm::makeField(ui::Rect(80, 5, w - 80, 40), "请输入手机号码");
    phone->setKeyboardType(ui::KeyboardType::numberPad);
    phone->setTag(1);
    auto pwd = AccountForm::makeField(ui::Rect(80, 55, w - 80, 40), "请输入6-16位密码");
    pwd->setSecureTextEntry(true);
    pwd->setTag(2);
    // Narrower than the other fields to leave room for the code button: on a width of 320 it runs
    // from 80 to 220 and the button from 225 to 310.
    auto code = AccountForm::makeField(ui::Rect(80, 105, w - 180, 40), "请输入验证码");
    code->setKeyboardType(ui::KeyboardType::numberPad);
    code->setTag(3);
    for (const auto& field : {phone, pwd, code}) { panel->addSubview(field); }
    auto codeTime = ui::Button::buttonWithType(ui::ButtonType::custom);
    codeTime->setFrame(ui::Rect(w - 95, 110, 85, 30));
    codeTime->layer().setCornerRadius(3);
    codeTime->setClipsToBounds(true);
    codeTime->setAccessibilityIdentifier("codeTime");
    panel->addSubview(codeTime);
    // Not added to a view here: viewDidLoad puts it on the code button, and getCodeLabel_ keeps it
    // alive until then.
    auto label = ui::Label::create(ui::Rect(0, 0, 85, 30));
    auto confirm = AccountForm::makeWideButton(ui::Rect(20, 180, w - 40, 44), "绑定");
    confirm->setAccessibilityIdentifier("confirmBt");
    root->addSubview(confirm);

    // For an owner of another type the cast gives null: no outlet or action is connected and the
    // root view is just returned.
    if (auto s = std::dynamic_pointer_cast<RVBindingPhoneCtr>(owner)) {
      s->setView(root);
      s->phoneNm_ = phone;
      s->pwd_ = pwd;
      s->code_ = code;
      s->codeTime_ = codeTime;
      s->getCodeLabel_ = label;
      s->confirmBt_ = confirm;
      codeTime->addTarget(ui::makeTargetAction(s, "getCode:", &RVBindingPhoneCtr::getCode),
                          ui::ControlEvent::kTouchUpInside);
      confirm->addTarget(ui::makeTargetAction(s, "confirm:", &RVBindingPhoneCtr::confirm),
                         ui::ControlEvent::kTouchUpInside);
    }
    return {root};
  }
};

std::shared_ptr<RVBindingPhoneCtr> RVBindingPhoneCtr::create() {
  return std::shared_ptr<RVBindingPhoneCtr>(new RVBindingPhoneCtr());
}

RVBindingPhoneCtr::RVBindingPhoneCtr() = default;

void RVBindingPhoneCtr::loadView() {
  // The interface file ships with the screen: it is never registered by name.
  loadViewFromNib(&InterfaceFile::load);
}

void RVBindingPhoneCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  view()->setBackgroundColor(WQFramework::themeBgColor());
  setTitle("绑定手机号码");
  code_->setDelegate(base::weakSelf(this));
  // Without a theme colour the button keeps the background it has.
  if (auto theme = WQFramework::themeColor()) { codeTime_->setBackgroundColor(*theme); }
  getCodeLabel_->setFont(ui::Font::system(14));
  getCodeLabel_->setTextColor(ui::Color::white());
  getCodeLabel_->setText(kFirstCodeTitle);
  getCodeLabel_->setTextAlignment(ui::TextAlignment::center);
  getCodeLabel_->setBackgroundColor(ui::Color::clear());
  codeTime_->addSubview(getCodeLabel_);
  // Needs the button and label from the interface file, and must exist before a code request is
  // answered, since that reply starts it.
  countdown_ = CodeCountdown::create(codeTime_, kEndCodeTitle, getCodeLabel_);
  confirmBt_->layer().setCornerRadius(10);
  confirmBt_->setClipsToBounds(true);
}

void RVBindingPhoneCtr::getCode(const std::shared_ptr<ui::Button>&) {
  clickGetCode();
}

void RVBindingPhoneCtr::clickGetCode() {
  // Copied once, so the confirmation names the number the code was sent to even if the field is
  // edited while the request runs.
  const std::string number = phoneNm_->text();
  if (!AppUtils::isValidateMobile(number)) {
    AccountForm::refuseInput("请输入正确的手机号码", phoneNm_);
    return;
  }
  AlertUtils::showToastWithMessage("正在发送验证码", view(), AlertUtils::kLoadingSeconds, /*beIndeter=*/true);
  auto [onReply, onFailure] = replyTo(this, [number](RVBindingPhoneCtr& screen, const base::Value&) {
    AlertUtils::showToastWithMessage(fmt::format("验证码已发送到{}", number), screen.view(), kBindingSentToastSeconds,
                                     /*beIndeter=*/false);
    // Started from the success reply, so a refused or failed request begins no countdown.
    screen.countdown_->start(base::weakSelf(&screen).lock());
  });
  ComData::shareInstance()->getPhoneCodeWithBind(base::Value(number), onReply, onFailure);
}

// Stops at the first failure, in the order number, password, code. The number is checked again
// here because it may have been edited since the code was requested.
bool RVBindingPhoneCtr::checkData() {
  if (!AppUtils::isValidateMobile(phoneNm_->text())) {
    AccountForm::refuseInput("请输入正确的手机号码", phoneNm_);
    return false;
  }
  const size_t length = base::utf16Length(pwd_->text());
  // With the upper check below, lengths 6 to 16 pass: 5 is refused as too short and 17 as too
  // long.
  if (length < kBindingPasswordMin) {
    AccountForm::refuseInput(fmt::format("密码长度至少为{}位。", kBindingPasswordMin), pwd_);
    return false;
  }
  if (length > kBindingPasswordMax) {
    AccountForm::refuseInput(fmt::format("密码长度最长为{}位。", kBindingPasswordMax), pwd_);
    return false;
  }
  // Tests for presence alone; the code itself goes to the server with the bind request.
  if (code_->text().empty()) {
    AccountForm::refuseInput("请输入验证码", code_);
    return false;
  }
  return true;
}

void RVBindingPhoneCtr::confirm(const std::shared_ptr<ui::Button>&) {
  if (!checkData()) { return; }
  AlertUtils::showLoadingWithMessage("绑定中", view());
  // What was sent is what the chat service and the store get, whatever the fields hold
  // by the time the server answers.
  std::string number = phoneNm_->text();
  // One digest serves both the bind request and the chat sign-in, so the two cannot differ if the
  // password field changes in between.
  std::string digest = AccountForm::passwordDigest(pwd_->text());
  ComData::shareInstance()->bindWithWithUserName(
      base::Value(number), base::Value(digest), base::Value(code_->text()),
      [weak = base::weakSelf(this), number, digest](const auto&, const base::Value&) {
        auto chat = SessionStart::chatClient();
        // Without a chat service the sign-in cannot succeed: as a failed one, silent.
        if (!chat) { return; }
        // Signs in even when a chat account is signed in already: the bound number is
        // the account's chat user from now on.
        chat->signIn(number, digest, [weak, number](const base::Result<sdk::AccountInfo>& result) {
          // A failure stores nothing: the overlay goes by its time-out and the next
          // guarded action opens this screen again.
          if (!result.ok()) { return; }
          // Set after a successful sign-in. The client is fetched again and tested because this
          // runs later, in the sign-in's callback.
          if (auto client = SessionStart::chatClient()) { client->setAutoLoginEnabled(true); }
          auto self = weak.lock();
          // Only the overlay depends on the screen still existing; the number below is stored
          // either way.
          if (self) { AlertUtils::hideToastInView(self->view()); }
          auto& defaults = base::UserDefaults::standard();
          defaults.setObject(base::Value(number), "username");
          defaults.synchronize();
          // Captures weak and not self, so the waiting task does not keep a closed screen alive;
          // lock is tried again when the delay ends.
          base::RunLoop::main().postDelayed(kBindingPopDelay, [weak] {
            if (auto screen = weak.lock()) { screen->popToParent(); }
          });
        });
      },
      [weak = base::weakSelf(this)](const auto&, const std::string& message) {
        // A failed bind signs in to no chat and stores nothing; the screen stays open with its
        // fields as they are, so confirm can be pressed again.
        if (auto self = weak.lock()) { AlertUtils::showToastWithMessage(message, self->view()); }
      });
}

void RVBindingPhoneCtr::popToParent() {
  if (auto navigation = navigationController()) { navigation->popViewControllerAnimated(true); }
}
