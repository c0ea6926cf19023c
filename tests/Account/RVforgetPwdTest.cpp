/*
 * Checks password recovery in its two steps: the first screen asks for a code by phone, the second
 * sends the code with the new password. The fixture starts at a login screen and opens step one
 * from there, and openStep2 carries a number and a code on to step two. Both screens check their
 * fields in a fixed order and show one alert for the first fault, which the two tables cover. The
 * code is not verified until the final request, so a wrong one surfaces only in step two.
 */
#include "Account/RVforgetPwd.hpp"

#include "Account/LoginCtr.hpp"
#include "Account/RVReSetPwdCtr.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/TextField.hpp"
#include "tests/Account/SignInFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace account::test {
namespace {

using base::Value;

// Both recovery steps, pushed from a login screen as the user reaches them.
class RVforgetPwdTest : public SignInTest {
 protected:
  // Calls the button's handler directly and gives the push a second to finish before the top
  // screen is read. The cast yields null if another screen opened, so the first test asserts
  // forget_ before using it.
  RVforgetPwdTest() {
    push(login_);
    login_->forgetBtn(nullptr);
    env_.fastForwardBy(1);
    forget_ = std::dynamic_pointer_cast<RVforgetPwd>(nav_->topViewController());
  }

  // Relies on the terms box being ticked from the start, as step one refuses to go on otherwise.
  // The result is null when step two did not open, and callers assert it.
  std::shared_ptr<RVReSetPwdCtr> openStep2(const std::string& number = "13800000000",
                                           const std::string& code = "246810") {
    forget_->phoneTextField()->setText(number);
    forget_->verificationCodeTextField()->setText(code);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(ui().tapText("下一步"));
    env_.fastForwardBy(1);
    return std::dynamic_pointer_cast<RVReSetPwdCtr>(nav_->topViewController());
  }

  std::shared_ptr<LoginCtr> login_ = LoginCtr::create();
  std::shared_ptr<RVforgetPwd> forget_;
};

// The code request uses type 2, where registration uses type 1. The terms are not needed for it,
// but they are for moving on to step two.
TEST_F(RVforgetPwdTest, TheCodeGoesWithType2EvenUntickedAndOnlyASuccessStartsTheCountdown) {
  ASSERT_TRUE(forget_);
  EXPECT_EQ(forget_->title(), "找回密码");
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  shoot("account-forget");

  // One digit short of eleven, so an alert appears and no request goes out.
  forget_->phoneTextField()->setText("1380000000");
  ASSERT_TRUE(ui().tapText("免费获取"));
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->message(), "请输入正确的手机号码");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  env_.fastForwardBy(1);
  EXPECT_TRUE(forget_->phoneTextField()->isFirstResponder());
  EXPECT_EQ(sentCount("behavior=getregistercode"), 0u);

  forget_->phoneTextField()->setText("13800000000");
  ASSERT_TRUE(ui().tap(forget_->agreementBtn()));  // unticked: the code is still asked for
  EXPECT_FALSE(forget_->agreementBtn()->isSelected());
  ASSERT_TRUE(ui().tap(forget_->getCodeBt()));
  EXPECT_EQ(overlayText(forget_->view()), "正在发送验证码");
  EXPECT_EQ(sentFields("behavior=getregistercode", {"username", "valicodetype"}),
            Value::dictionary({{"username", "13800000000"}, {"valicodetype", "2"}}));
  // Sending does not disable the button; only a success does. This is what lets a second request
  // start before the first is answered.
  EXPECT_TRUE(forget_->getCodeBt()->isEnabled());  // while the request runs
  ASSERT_TRUE(answer("behavior=getregistercode", 0, Value(), "该号码未注册"));
  EXPECT_EQ(overlayText(forget_->view()), "该号码未注册");
  EXPECT_TRUE(forget_->getCodeBt()->isEnabled());

  env_.fastForwardBy(1.5);
  ASSERT_TRUE(ui().tap(forget_->getCodeBt()));
  ASSERT_TRUE(answer("behavior=getregistercode", 1));
  EXPECT_EQ(overlayText(forget_->view()), "验证码已发送到13800000000");
  EXPECT_EQ(forget_->getCodeBt()->currentTitle(), "59(S)");
  EXPECT_FALSE(forget_->getCodeBt()->isEnabled());
  // 5 + 53.999 = 58.999 s, so the button is still disabled. One more millisecond completes the 59
  // s and frees it.
  env_.fastForwardBy(5);
  shoot("account-forget-counting");
  env_.fastForwardBy(53.999);
  EXPECT_FALSE(forget_->getCodeBt()->isEnabled());
  env_.fastForwardBy(0.001);
  EXPECT_EQ(forget_->getCodeBt()->currentTitle(), "免费获取");
}

// Two requests are under way at once, and the second success must replace the running countdown
// and not add another beside it.
TEST_F(RVforgetPwdTest, TwoQuickSuccessesLeaveOneCountdown) {
  forget_->phoneTextField()->setText("13800000000");
  ASSERT_TRUE(ui().tap(forget_->getCodeBt()));
  env_.fastForwardBy(1.5);                      // the 1 s toast has gone, the reply has not come
  ASSERT_TRUE(ui().tap(forget_->getCodeBt()));  // sent again
  EXPECT_EQ(sentCount("behavior=getregistercode"), 2u);
  ASSERT_TRUE(answer("behavior=getregistercode", 1));
  // One second into the first countdown the second success arrives and sets the title back to 59.
  env_.fastForwardBy(1);
  ASSERT_TRUE(answer("behavior=getregistercode", 1));
  EXPECT_EQ(forget_->getCodeBt()->currentTitle(), "59(S)");
  // Had the first countdown gone on, it would have ended 58 s after the second success and freed
  // the button a second early. Here the title still reads 1(S) at 58.999 s.
  env_.fastForwardBy(58.999);
  EXPECT_EQ(forget_->getCodeBt()->currentTitle(), "1(S)");
  env_.fastForwardBy(0.001);
  EXPECT_TRUE(forget_->getCodeBt()->isEnabled());
}

// One input for step one with the alert it leads to. There is no accepted case in this table;
// openStep2 covers that path.
struct ForgetCheck {
  const char* number;
  const char* code;
  bool agreed;
  const char* message;
  bool focusesCode;
};

class ForgetCheckTest : public RVforgetPwdTest, public testing::WithParamInterface<ForgetCheck> {};

// Order of checks: number, code, terms. After the alert the screen must still be step one.
TEST_P(ForgetCheckTest, StepOneRefusesInOrder) {
  const ForgetCheck& c = GetParam();
  forget_->phoneTextField()->setText(c.number);
  forget_->verificationCodeTextField()->setText(c.code);
  if (!c.agreed) { ASSERT_TRUE(ui().tap(forget_->agreementBtn())); }
  ASSERT_TRUE(ui().tapText("下一步"));
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->title(), "温馨提示");
  EXPECT_EQ(popup()->message(), c.message);
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  env_.fastForwardBy(1);
  EXPECT_EQ(nav_->topViewController(), forget_);
  EXPECT_EQ(forget_->verificationCodeTextField()->isFirstResponder(), c.focusesCode);
  // Exactly one of the two fields has the focus. For the unticked terms that is the number field,
  // even though its text is valid.
  EXPECT_EQ(forget_->phoneTextField()->isFirstResponder(), !c.focusesCode);
}

// The first number has eleven digits but starts with 2, so the length alone is not enough.
INSTANTIATE_TEST_SUITE_P(Inputs, ForgetCheckTest,
                         testing::Values(ForgetCheck{"23800000000", "1", true, "请输入正确的手机号码", false},
                                         ForgetCheck{"13800000000", "", true, "请输入验证码", true},
                                         ForgetCheck{"13800000000", "1", false, "请同意服务协议", false}));

// The new password goes out as typed, not as a digest, together with the number and code carried
// over from step one.
TEST_F(RVforgetPwdTest, StepTwoSendsTheNewPasswordAsTypedThenReturnsToTheLoginASecondLater) {
  auto reset = openStep2();
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->username(), "13800000000");
  EXPECT_EQ(reset->verifycode(), "246810");
  EXPECT_EQ(sentCount("behavior=getregistercode"), 0u);  // the code is not checked in step 1
  reset->pwdField()->setText("newpass9");
  reset->rePwdField()->setText("newpass9");
  shoot("account-reset");
  ASSERT_TRUE(ui().tapText("确定"));
  EXPECT_EQ(overlayText(reset->view()), "重置密码中");
  EXPECT_EQ(sentFields("behavior=forgotpwd", {"username", "verifycode", "password"}),
            Value::dictionary({{"username", "13800000000"}, {"verifycode", "246810"}, {"password", "newpass9"}}));
  ASSERT_TRUE(answer("behavior=forgotpwd", 1));
  EXPECT_EQ(overlayText(reset->view()), "请记牢您的密码哦");
  // The reminder stays readable for one second: at 0.999 s nothing has moved, and at 1 s the
  // animated pop begins.
  env_.fastForwardBy(0.999);
  EXPECT_EQ(nav_->topViewController(), reset);
  env_.fastForwardBy(0.001);
  EXPECT_EQ(nav_->lastOperation(), ui::NavigationOperation::pop);
  EXPECT_TRUE(nav_->lastTransitionAnimated());
  env_.fastForwardBy(1);
  // A single screen is left, so step one has gone together with step two and the user cannot go
  // back into a finished recovery.
  EXPECT_EQ(nav_->viewControllers().size(), 1u);  // the fixture's first screen
}

// Waits 3 s, well past the one second after which a success leaves, so a delayed pop would be
// noticed. The user can correct the input and try again.
TEST_F(RVforgetPwdTest, ARefusedResetToastsAndStays) {
  auto reset = openStep2();
  ASSERT_TRUE(reset);
  reset->pwdField()->setText("newpass9");
  reset->rePwdField()->setText("newpass9");
  ASSERT_TRUE(ui().tapText("确定"));
  ASSERT_TRUE(answer("behavior=forgotpwd", 0, Value(), "验证码错误"));
  EXPECT_EQ(overlayText(reset->view()), "验证码错误");
  env_.fastForwardBy(3);
  EXPECT_EQ(nav_->topViewController(), reset);
}

// One pair of passwords and the outcome. A null message means accepted, and focusesRepeated then
// has no effect.
struct ResetCheck {
  const char* password;
  const char* repeated;
  const char* message;
  bool focusesRepeated;
};

class ResetCheckTest : public RVforgetPwdTest, public testing::WithParamInterface<ResetCheck> {};

// The shortest-password check comes before the longest; lengths count UTF-16 units.
TEST_P(ResetCheckTest, StepTwoRefusesInOrder) {
  const ResetCheck& c = GetParam();
  auto reset = openStep2();
  ASSERT_TRUE(reset);
  reset->pwdField()->setText(c.password);
  reset->rePwdField()->setText(c.repeated);
  ASSERT_TRUE(ui().tapText("确定"));
  // Accepted pairs send one request and show no alert, so the focus checks below are skipped.
  if (!c.message) {
    EXPECT_FALSE(popup());
    EXPECT_EQ(sentCount("behavior=forgotpwd"), 1u);
    return;
  }
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->message(), c.message);
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  env_.fastForwardBy(1);
  EXPECT_EQ(reset->rePwdField()->isFirstResponder(), c.focusesRepeated);
  EXPECT_EQ(reset->pwdField()->isFirstResponder(), !c.focusesRepeated);
  EXPECT_EQ(sentCount("behavior=forgotpwd"), 0u);
}

// Covers both limits from each side: 5 is refused and 6 accepted, 16 accepted and 17 refused.
// Three emoji are accepted because they make 3 x 2 = 6 units.
INSTANTIATE_TEST_SUITE_P(Inputs, ResetCheckTest,
                         testing::Values(ResetCheck{"", "", "请输入密码", false},
                                         ResetCheck{"12345", "12345", "密码长度至少为6位。", false},
                                         ResetCheck{"123456", "123456", nullptr, false},
                                         ResetCheck{"1234567890123456", "1234567890123456", nullptr, false},
                                         ResetCheck{"12345678901234567", "", "密码长度最长为16位。", false},
                                         ResetCheck{"😀😀😀", "😀😀😀", nullptr, false},
                                         ResetCheck{"secret1", "", "两次密码不一致", true},
                                         ResetCheck{"secret1", "secret2", "两次密码不一致", true}));

}  // namespace
}  // namespace account::test
