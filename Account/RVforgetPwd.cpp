/*
 * Collects a mobile number and an SMS code for password recovery and hands both to the reset
 * screen. UIInit builds the form and ties the countdown to the code button; clickGetCode asks the
 * server for a code and starts that countdown once the reply arrives. nextBtnClick lets checkData
 * judge the input and then pushes RVReSetPwdCtr. Here the code only has to be present: its value
 * is passed on, not compared with anything.
 */
#include "Account/RVforgetPwd.hpp"

#include "Account/AccountForm.hpp"
#include "Account/RVReSetPwdCtr.hpp"
#include "AppCore/AppUtils.hpp"
#include "AppCore/ComData.hpp"
#include "Platform/ui/Action.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AlertUtils.hpp"
#include "Widgets/ScreenReply.hpp"
#include "Widgets/UIColor+WQFramework.hpp"

#include <fmt/format.h>

namespace {

constexpr const char* kForgetCodeTitle = "免费获取";
// The server's code type for password recovery (registration asks with 1).
constexpr int kForgetCodeType = 2;

}  // namespace

std::shared_ptr<RVforgetPwd> RVforgetPwd::create() {
  return std::shared_ptr<RVforgetPwd>(new RVforgetPwd());
}

RVforgetPwd::RVforgetPwd() = default;

void RVforgetPwd::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

void RVforgetPwd::UIInit() {
  const double w = ui::Screen::mainScreen()->bounds().width();
  auto self = base::weakSelf(this).lock();
  view()->setBackgroundColor(WQFramework::themeBgColor());
  setTitle("找回密码");

  // Two rows of 50 with a separator between them. The panel comes first because the controls under
  // it are placed from its bottom edge.
  auto panel = AccountForm::makePanel(w, 100);
  view()->addSubview(panel);
  AccountForm::addRowLabel(*panel, 10, "手机号码");
  AccountForm::addRowLabel(*panel, 60, "验 证 码");
  AccountForm::addSeparator(*panel, 50, w);
  phoneTextField_ = AccountForm::makeField(ui::Rect(80, 10, w - 80, 40), "请输入手机号码");
  phoneTextField_->setTag(1);
  phoneTextField_->setReturnKeyType(ui::ReturnKeyType::next);
  phoneTextField_->setKeyboardType(ui::KeyboardType::numberPad);
  panel->addSubview(phoneTextField_);
  // Leaves 80 on the right for the code button: at a width of 320 the field runs from 80 to 240
  // and the button from 240 to 310.
  verificationCodeTextField_ = AccountForm::makeField(ui::Rect(80, 60, w - 160, 40), "请输入验证码");
  panel->addSubview(verificationCodeTextField_);

  getCodeBt_ = AccountForm::makeCodeButton(ui::Rect(w - 80, 60, 70, 30), kForgetCodeTitle);
  getCodeBt_->addTarget(ui::makeTargetAction(self, "clickGetCode", &RVforgetPwd::clickGetCode),
                        ui::ControlEvent::kTouchUpInside);
  panel->addSubview(getCodeBt_);
  getCodeBt_->setAccessibilityIdentifier("getCodeBt");
  // Needs the finished button, so it follows makeCodeButton. Both get the same title constant and
  // should keep doing so.
  countdown_ = CodeCountdown::create(getCodeBt_, kForgetCodeTitle);

  agreementBtn_ = AccountForm::makeAgreementBox(ui::Rect(55, panel->frame().maxY() + 15, 115, 36));
  agreementBtn_->addTarget(ui::makeTargetAction(self, "chooseBtnClick:", &RVforgetPwd::chooseBtnClick),
                           ui::ControlEvent::kTouchUpInside);
  view()->addSubview(agreementBtn_);
  auto terms = AccountForm::makeAgreementLink(ui::Rect(165, panel->frame().maxY() + 15, 80, 36));
  terms->addTarget(ui::makeTargetAction(self, "clickAgreement", &RVforgetPwd::clickAgreement),
                   ui::ControlEvent::kTouchUpInside);
  view()->addSubview(terms);

  // The agreement row above covers 15 to 51 below the panel, so starting at 60 leaves a gap of 9.
  auto next = AccountForm::makeWideButton(ui::Rect(45, panel->frame().maxY() + 60, w - 90, 40), "下一步");
  next->setAccessibilityIdentifier("nextBtn");
  next->addTarget(ui::makeTargetAction(self, "nextBtnClick", &RVforgetPwd::nextBtnClick),
                  ui::ControlEvent::kTouchUpInside);
  view()->addSubview(next);
}

void RVforgetPwd::clickGetCode() {
  const std::string number = phoneTextField_->text();
  if (!AppUtils::isValidateMobile(number)) {
    AccountForm::refuseInput("请输入正确的手机号码", phoneTextField_);
    return;
  }
  AlertUtils::showToastWithMessage("正在发送验证码", view());
  // The number is captured by value, so the message names the one the code was requested for even
  // if the field is edited meanwhile. Starting the countdown here and not on the tap means it runs
  // only after a reply.
  auto [onReply, onFailure] = replyTo(this, [number](RVforgetPwd& screen, const base::Value&) {
    AlertUtils::showToastWithMessage(fmt::format("验证码已发送到{}", number), screen.view());
    screen.countdown_->start(base::weakSelf(&screen).lock());
  });
  // The type goes out as the text "2", not as a number.
  ComData::shareInstance()->getLoginCodeOrResetPassWordWhitUserName(
      base::Value(number), base::Value(fmt::format("{}", kForgetCodeType)), onReply, onFailure);
}

// The button's selected state is the only record of the user's consent; checkData reads it from
// agreementBtn_.
void RVforgetPwd::chooseBtnClick(const std::shared_ptr<ui::Button>& sender) {
  if (sender) { sender->setSelected(!sender->isSelected()); }
}

void RVforgetPwd::clickAgreement() {}

// Checks number, code and terms in that order and stops at the first failure: with a valid number,
// no code and an unticked box, only the missing code is reported. The number must pass the same
// test as in clickGetCode.
bool RVforgetPwd::checkData() {
  if (!AppUtils::isValidateMobile(phoneTextField_->text())) {
    AccountForm::refuseInput("请输入正确的手机号码", phoneTextField_);
    return false;
  }
  if (verificationCodeTextField_->text().empty()) {
    AccountForm::refuseInput("请输入验证码", verificationCodeTextField_);
    return false;
  }
  if (!agreementBtn_->isSelected()) {
    AccountForm::refuseInput("请同意服务协议", phoneTextField_);
    return false;
  }
  return true;
}

void RVforgetPwd::nextBtnClick() {
  if (!checkData()) { return; }
  // Each tap that passes makes a new reset screen. It gets the number and the code before the
  // push, so both are set by the time it is shown.
  auto reset = RVReSetPwdCtr::create();
  reset->setUsername(phoneTextField_->text());
  reset->setVerifycode(verificationCodeTextField_->text());
  if (auto navigation = navigationController()) { navigation->pushViewController(reset, /*animated=*/true); }
}

void RVforgetPwd::backBtnClick() {
  if (auto navigation = navigationController()) { navigation->popViewControllerAnimated(true); }
}
