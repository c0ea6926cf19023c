/*
 * Lays out the registration form, requests a verification code, checks the input and registers the
 * account. A successful registration runs straight on into a login with the same number and
 * password, and SessionStart takes over from that reply. Two pieces of view state double as data:
 * the selected agreement box is the user's consent, and the visibility of whiteBg_ decides whether
 * an invitation code is sent.
 */
#include "Account/RVRegisterCtr.hpp"

#include "Account/AccountForm.hpp"
#include "Account/SessionStart.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <fmt/format.h>

namespace {

// A nickname may have 1 to 10 units and a password 6 to 16, limits included; checkData enforces
// both.
constexpr int kRegisterNickMax = 10;
constexpr int kRegisterPasswordMin = 6;
constexpr int kRegisterPasswordMax = 16;
constexpr const char* kRegisterCodeTitle = "免费获取";
constexpr double kRegisterCodeSentSeconds = 1.5;
// The agreement row sits this far below "我有邀请码", more while the invitation row shows.
constexpr double kRegisterAgreementGap = 10;
// The invitation row begins 5 points below the button and is 40 high, so it ends at 45; a gap of
// 60 leaves 15 points free beneath it.
constexpr double kRegisterAgreementGapWithInvite = 60;

// Changes the vertical position alone; x, width and height stay as they were laid out.
void registerMoveTop(ui::View& view, double top) {
  ui::Rect frame = view.frame();
  frame.origin.y = top;
  view.setFrame(frame);
}

}  // namespace

std::shared_ptr<RVRegisterCtr> RVRegisterCtr::create() {
  return std::shared_ptr<RVRegisterCtr>(new RVRegisterCtr());
}

RVRegisterCtr::RVRegisterCtr() = default;

void RVRegisterCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

// Each block below the panel is placed from the frame of the one above it, so the order of
// creation matters. clickInviteCode repeats the same offsets and has to be kept in step with the
// layout here.
void RVRegisterCtr::UIInit() {
  const double w = ui::Screen::mainScreen()->bounds().width();
  auto self = base::weakSelf(this).lock();
  view()->setBackgroundColor(WQFramework::themeBgColor());
  setTitle("注册");

  auto panel = AccountForm::makePanel(w, 200);
  view()->addSubview(panel);
  AccountForm::addRowLabel(*panel, 10, "手机号码");
  AccountForm::addRowLabel(*panel, 60, "昵  称");
  AccountForm::addRowLabel(*panel, 110, "密  码");
  AccountForm::addRowLabel(*panel, 160, "验 证 码");
  // Separators fall at 50, 100 and 150, between the four 50-point rows; the last row has none
  // below it.
  for (double y : {10.0, 60.0, 110.0}) { AccountForm::addSeparator(*panel, y + 40, w); }

  phoneTextField_ = AccountForm::makeField(ui::Rect(80, 10, w - 80, 40), "请输入手机号码");
  phoneTextField_->setReturnKeyType(ui::ReturnKeyType::next);
  phoneTextField_->setKeyboardType(ui::KeyboardType::numberPad);
  nameTextField_ = AccountForm::makeField(ui::Rect(80, 60, w - 80, 40), "请输入昵称");
  nameTextField_->setReturnKeyType(ui::ReturnKeyType::next);
  pwdTextField_ = AccountForm::makeField(ui::Rect(80, 110, w - 80, 40), "请输入密码");
  pwdTextField_->setTag(1);
  pwdTextField_->setReturnKeyType(ui::ReturnKeyType::next);
  pwdTextField_->setSecureTextEntry(true);
  // Ends at 80 + (w - 160) = w - 80, exactly where the code button begins.
  verificationCodeTextField_ = AccountForm::makeField(ui::Rect(80, 160, w - 160, 40), "请输入验证码");
  for (const auto& field : {phoneTextField_, nameTextField_, pwdTextField_, verificationCodeTextField_}) {
    panel->addSubview(field);
  }

  getCodeBt_ = AccountForm::makeCodeButton(ui::Rect(w - 80, 160, 70, 30), kRegisterCodeTitle);
  getCodeBt_->addTarget(ui::makeTargetAction(self, "clickGetCode", &RVRegisterCtr::clickGetCode),
                        ui::ControlEvent::kTouchUpInside);
  panel->addSubview(getCodeBt_);
  getCodeBt_->setAccessibilityIdentifier("getCodeBt");
  // Takes the button it works on, so it is created after getCodeBt_; clickGetCode starts it.
  countdown_ = CodeCountdown::create(getCodeBt_, kRegisterCodeTitle);

  hasInviteBt_ = ui::Button::buttonWithType(ui::ButtonType::custom);
  hasInviteBt_->setFrame(ui::Rect(0, panel->frame().maxY() + 5, 80, 20));
  hasInviteBt_->titleLabel()->setFont(ui::Font::system(12));
  hasInviteBt_->setTitle(std::string("我有邀请码"));
  // The theme colour is optional; without one the button keeps its default title colour.
  if (auto theme = WQFramework::themeColor()) { hasInviteBt_->setTitleColor(*theme); }
  // Unselected goes with the hidden invitation row below. The two must start out in agreement,
  // because clickInviteCode derives the row's visibility from this state.
  hasInviteBt_->setSelected(false);
  hasInviteBt_->addTarget(ui::makeTargetAction(self, "clickInviteCode:", &RVRegisterCtr::clickInviteCode),
                          ui::ControlEvent::kTouchUpInside);
  view()->addSubview(hasInviteBt_);
  const double inviteBottom = hasInviteBt_->frame().maxY();

  whiteBg_ = ui::View::create(ui::Rect(0, inviteBottom + 5, w, 40));
  whiteBg_->setBackgroundColor(ui::Color::white());
  whiteBg_->setHidden(true);
  AccountForm::addRowLabel(*whiteBg_, 0, "邀 请 码");
  invitacodeTextField_ = AccountForm::makeField(ui::Rect(80, 0, w - 80, 40), "请输入邀请码");
  invitacodeTextField_->setReturnKeyType(ui::ReturnKeyType::next);
  invitacodeTextField_->setKeyboardType(ui::KeyboardType::numberPad);
  whiteBg_->addSubview(invitacodeTextField_);
  view()->addSubview(whiteBg_);

  // Placed for the hidden invitation row. The box and the link beside it share one top and are
  // later moved together.
  agreementBtn_ = AccountForm::makeAgreementBox(ui::Rect(55, inviteBottom + kRegisterAgreementGap, 115, 36));
  agreementBtn_->addTarget(ui::makeTargetAction(self, "chooseBtnClick:", &RVRegisterCtr::chooseBtnClick),
                           ui::ControlEvent::kTouchUpInside);
  view()->addSubview(agreementBtn_);
  agreementBtt_ = AccountForm::makeAgreementLink(ui::Rect(165, inviteBottom + kRegisterAgreementGap, 80, 36));
  agreementBtt_->addTarget(ui::makeTargetAction(self, "clickAgreement", &RVRegisterCtr::clickAgreement),
                           ui::ControlEvent::kTouchUpInside);
  view()->addSubview(agreementBtt_);

  signUpBtn_ = AccountForm::makeWideButton(ui::Rect(45, agreementBtn_->frame().maxY() + 10, w - 90, 40), "注册");
  signUpBtn_->setAccessibilityIdentifier("signUpBtn");
  signUpBtn_->addTarget(ui::makeTargetAction(self, "regist:", &RVRegisterCtr::regist),
                        ui::ControlEvent::kTouchUpInside);
  view()->addSubview(signUpBtn_);
}

// Example: with the button ending at B, the agreement row sits at B + 10 and the sign-up button at
// B + 10 + 36 + 10 = B + 56. Showing the invitation row moves them to B + 60 and B + 106, and
// hiding it moves them back.
void RVRegisterCtr::clickInviteCode(const std::shared_ptr<ui::Button>& sender) {
  if (!sender) { return; }
  sender->setSelected(!sender->isSelected());
  const bool shown = sender->isSelected();
  whiteBg_->setHidden(!shown);
  const double top = hasInviteBt_->frame().maxY() + (shown ? kRegisterAgreementGapWithInvite : kRegisterAgreementGap);
  registerMoveTop(*agreementBtn_, top);
  registerMoveTop(*agreementBtt_, top);
  // Has to follow the agreement box's move, since it reads the box's new frame.
  registerMoveTop(*signUpBtn_, agreementBtn_->frame().maxY() + 10);
}

void RVRegisterCtr::chooseBtnClick(const std::shared_ptr<ui::Button>& sender) {
  // The selected state is the stored consent; checkData refuses to register without it.
  if (sender) { sender->setSelected(!sender->isSelected()); }
}

void RVRegisterCtr::clickAgreement() {}

void RVRegisterCtr::clickGetCode() {
  // A copy is taken so that the confirmation names the number the code was requested for, even if
  // the field is edited before the reply.
  const std::string number = phoneTextField_->text();
  if (!AppUtils::isValidateMobile(number)) {
    AccountForm::refuseInput("请输入正确的手机号码", phoneTextField_);
    return;
  }
  AlertUtils::showLoadingWithMessage("正在发送验证码", view());
  // The countdown starts in the reply and not on the tap, so a failed request does not start it.
  auto [onReply, onFailure] = replyTo(this, [number](RVRegisterCtr& screen, const base::Value&) {
    AlertUtils::showToastWithMessage(fmt::format("验证码已发送到{}", number), screen.view(), kRegisterCodeSentSeconds,
                                     /*beIndeter=*/false);
    screen.countdown_->start(base::weakSelf(&screen).lock());
  });
  ComData::shareInstance()->getLoginCodeOrResetPassWordWhitUserName(
      base::Value(number), base::Value(fmt::format("{}", 1)), onReply, onFailure);
}

// Goes through the form from top to bottom and stops at the first problem. regist sends nothing
// unless this returns true.
bool RVRegisterCtr::checkData() {
  if (!AppUtils::isValidateMobile(phoneTextField_->text())) {
    AccountForm::refuseInput("请输入正确的手机号码", phoneTextField_);
    return false;
  }
  // Length is counted in UTF-16 units, so ten common Chinese characters fit the limit, while an
  // emoji that takes two units uses up two places.
  const size_t nick = base::utf16Length(nameTextField_->text());
  if (nick == 0) {
    AccountForm::refuseInput("必须填写昵称。", nameTextField_);
    return false;
  }
  if (nick > kRegisterNickMax) {
    AccountForm::refuseInput(fmt::format("昵称长度最多为{}位。", kRegisterNickMax), nameTextField_);
    return false;
  }
  const size_t password = base::utf16Length(pwdTextField_->text());
  // An empty password has length 0 and is caught here too, with the message about the minimum
  // length.
  if (password < kRegisterPasswordMin) {
    AccountForm::refuseInput(fmt::format("密码长度至少为{}位。", kRegisterPasswordMin), pwdTextField_);
    return false;
  }
  if (password > kRegisterPasswordMax) {
    AccountForm::refuseInput(fmt::format("密码长度最长为{}位。", kRegisterPasswordMax), pwdTextField_);
    return false;
  }
  if (verificationCodeTextField_->text().empty()) {
    AccountForm::refuseInput("请输入验证码", verificationCodeTextField_);
    return false;
  }
  if (!agreementBtn_->isSelected()) {
    // No text field belongs to this rule, so there is none to pass.
    AccountForm::refuseInput("请同意服务事项", nullptr);
    return false;
  }
  return true;
}

// Registration and login are chained through nested callbacks: the login request is sent from the
// reply to the registration, because the account must exist first.
void RVRegisterCtr::regist(const std::shared_ptr<ui::Button>&) {
  if (!checkData()) { return; }
  AlertUtils::showLoadingWithMessage("正在注册", view());
  // Hiding the row does not clear its field, so a code typed and then hidden again is left out
  // here and an empty string is sent.
  const std::string invitation = whiteBg_->isHidden() ? "" : invitacodeTextField_->text();
  // The login that follows uses what was registered, whatever the fields hold by then.
  std::string number = phoneTextField_->text();
  // Copied into the callbacks together with the number, since the login needs it after the
  // registration reply.
  std::string password = pwdTextField_->text();
  // The callbacks hold this weak reference and not the screen. If the screen closes, the messages
  // are skipped but the login still goes ahead.
  std::weak_ptr<ui::View> shown = view();
  ComData::shareInstance()->registerWithcode(
      base::Value(verificationCodeTextField_->text()), base::Value(number), base::Value(nameTextField_->text()),
      base::Value(password), base::Value(invitation),
      [number, password, shown](const auto&, const base::Value&) {
        // An ASCII comma and a no-break space, unlike the social road's full-width comma.
        if (auto view = shown.lock()) { AlertUtils::showLoadingWithMessage("注册成功,\u00A0正在登录中", view); }
        // Computed once and used twice: for the login request and for the session that starts from
        // its reply.
        std::string digest = AccountForm::passwordDigest(password);
        // A failed login leaves the overlay to its time-out: the account exists and the
        // user can log in from the login screen.
        ComData::shareInstance()->loginWithUserName(
            base::Value(number), base::Value(digest),
            [number, digest, shown](const auto&, const base::Value& reply) {
              SessionStart::registration(reply["data"], number, digest, shown).run();
            },
            [](const auto&, const std::string&) {});
      },
      [shown](const auto&, const std::string& message) {
        // A refused registration shows the message it came with and leaves the fields filled in,
        // so the user can correct them and try again.
        if (auto view = shown.lock()) { AlertUtils::showToastWithMessage(message, view); }
      });
}

void RVRegisterCtr::getCityHandle() {
  // Passes this screen's view along; the work itself is done in SessionStart.
  SessionStart::getCityHandle(view());
}
