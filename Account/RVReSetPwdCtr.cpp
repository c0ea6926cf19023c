/*
 * Lays out two password fields and a button, checks the input on the device and then sends it with
 * the username_ and verifycode_ that were set from outside. sureBtnClick is the entry point:
 * checkData must pass before the request goes out, and a successful reply leads through reset to a
 * delayed return to the root screen.
 */
#include "Account/RVReSetPwdCtr.hpp"

#include "Account/AccountForm.hpp"
#include "AppCore/ComData.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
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

// Both limits are allowed lengths: 6 and 16 pass, 5 and 17 are refused.
constexpr int kResetPasswordMin = 6;
constexpr int kResetPasswordMax = 16;

}  // namespace

std::shared_ptr<RVReSetPwdCtr> RVReSetPwdCtr::create() {
  return std::shared_ptr<RVReSetPwdCtr>(new RVReSetPwdCtr());
}

RVReSetPwdCtr::RVReSetPwdCtr() = default;

void RVReSetPwdCtr::viewDidLoad() {
  BaseController::viewDidLoad();
  UIInit();
}

void RVReSetPwdCtr::UIInit() {
  const double w = ui::Screen::mainScreen()->bounds().width();
  view()->setBackgroundColor(WQFramework::themeBgColor());
  setTitle("找回密码");

  // Two rows of 50 points make up the 100-point panel, with the separator between them at 50.
  auto panel = AccountForm::makePanel(w, 100);
  view()->addSubview(panel);
  AccountForm::addRowLabel(*panel, 10, "密码");
  AccountForm::addRowLabel(*panel, 60, "重复密码");
  AccountForm::addSeparator(*panel, 50, w);
  pwdField_ = AccountForm::makeField(ui::Rect(80, 10, w - 80, 40), "请输入密码");
  pwdField_->setTag(1);
  pwdField_->setReturnKeyType(ui::ReturnKeyType::next);
  pwdField_->setSecureTextEntry(true);
  panel->addSubview(pwdField_);
  rePwdField_ = AccountForm::makeField(ui::Rect(80, 60, w - 160, 40), "请再次输入密码");
  rePwdField_->setSecureTextEntry(true);
  panel->addSubview(rePwdField_);

  auto sure = AccountForm::makeWideButton(ui::Rect(45, panel->frame().maxY() + 60, w - 90, 40), "确定");
  sure->setAccessibilityIdentifier("sureBtn");
  sure->addTarget(ui::makeTargetAction(base::weakSelf(this).lock(), "sureBtnClick", &RVReSetPwdCtr::sureBtnClick),
                  ui::ControlEvent::kTouchUpInside);
  view()->addSubview(sure);
}

// Stops at the first rule that fails and hands refuseInput the field concerned, so the user sees
// one message at a time.
bool RVReSetPwdCtr::checkData() {
  // Counts UTF-16 units, not bytes or visible characters: a Chinese character in common use counts
  // as 1, most emoji as 2 or more.
  const size_t length = base::utf16Length(pwdField_->text());
  if (length == 0) {
    AccountForm::refuseInput("请输入密码", pwdField_);
    return false;
  }
  if (length < kResetPasswordMin) {
    AccountForm::refuseInput(fmt::format("密码长度至少为{}位。", kResetPasswordMin), pwdField_);
    return false;
  }
  if (length > kResetPasswordMax) {
    AccountForm::refuseInput(fmt::format("密码长度最长为{}位。", kResetPasswordMax), pwdField_);
    return false;
  }
  // Comes after the length checks, so the repeated password needs none of its own: if it equals
  // the first, its length is right too.
  if (pwdField_->text() != rePwdField_->text()) {
    AccountForm::refuseInput("两次密码不一致", rePwdField_);
    return false;
  }
  return true;
}

void RVReSetPwdCtr::sureBtnClick() {
  // checkData looks at the two fields alone; the user name and the code go out as they were set.
  if (!checkData()) { return; }
  AlertUtils::showLoadingWithMessage("重置密码中", view());
  auto [onReply, onFailure] = replyTo(this, &RVReSetPwdCtr::reset);
  ComData::shareInstance()->pwdRestWithUserName(base::Value(username_), base::Value(verifycode_),
                                                base::Value(pwdField_->text()), onReply, onFailure);
}

void RVReSetPwdCtr::reset(const base::Value& /*reply*/) {
  AlertUtils::showToastWithMessage("请记牢您的密码哦", view());
  // The delay leaves the message time to be read. The weak reference lets the screen go away in
  // the meantime, in which case nothing is popped.
  base::RunLoop::main().postDelayed(kPopDelaySeconds, [weak = base::weakSelf(this)] {
    if (auto screen = weak.lock()) { screen->popToHomeCtr(); }
  });
}

void RVReSetPwdCtr::popToHomeCtr() {
  if (auto navigation = navigationController()) { navigation->popToRootViewControllerAnimated(true); }
}
