/*
 * Drives the registration screen through taps and typed text, then checks the requests it sends
 * and the overlays, alerts and button states it shows. Time is advanced by hand through env_, so
 * toasts and the countdown can be checked to fractions of a second. A registration is a chain: the
 * clientreg answer sets off the login request, and the login answer leads to the chat sign-in and
 * the city request, so the answers must be given in that order. The table of form inputs runs on
 * the same fixture as the single tests.
 */
#include "Account/RVRegisterCtr.hpp"

#include "AppCore/SessionStore.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/TextField.hpp"
#include "tests/Account/SignInFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace account::test {
namespace {

using base::Value;

class RVRegisterCtrTest : public SignInTest {
 protected:
  // Default member initialisers run before this body, so screen_ already exists when it is pushed.
  RVRegisterCtrTest() { push(screen_); }

  // Leaves the terms box alone, since it starts ticked, and the invitation code, whose row starts
  // hidden. A test that needs either one changes it itself.
  void fill(const std::string& number, const std::string& nick, const std::string& password, const std::string& code) {
    screen_->phoneTextField()->setText(number);
    screen_->nameTextField()->setText(nick);
    screen_->pwdTextField()->setText(password);
    screen_->verificationCodeTextField()->setText(code);
  }
  // Data for a successful login answer. It holds no phone number, so the user name later read from
  // the session cannot come from here. usernamehx carries the chat account, and the chat sign-in
  // is then looked up on the hub under kChatUser.
  static Value loginData() {
    return Value::dictionary({{"userid", "7"},
                              {"avator", ""},
                              {"tokenid", "tk-7"},
                              {"usertype", "1"},
                              {"nickname", "新车主"},
                              {"usernamehx", kChatUser}});
  }

  std::shared_ptr<RVRegisterCtr> screen_ = RVRegisterCtr::create();
};

// Positions are compared with the bottom edge of the invitation button, which stays fixed while
// the rows below it move. With that edge at 225, the terms row sits at 235 while the invitation
// row is hidden and at 285 while it shows.
TEST_F(RVRegisterCtrTest, TheInvitationRowMovesTheRowsBelowIt) {
  EXPECT_EQ(screen_->title(), "注册");
  EXPECT_TRUE(screen_->whiteBg()->isHidden());
  EXPECT_TRUE(screen_->agreementBtn()->isSelected());
  EXPECT_EQ(screen_->getCodeBt()->currentTitle(), "免费获取");
  const double inviteBottom = screen_->hasInviteBt()->frame().maxY();
  EXPECT_EQ(inviteBottom, 225);
  EXPECT_EQ(screen_->agreementBtn()->frame().y(), inviteBottom + 10);
  shoot("account-register");

  ASSERT_TRUE(ui().tapText("我有邀请码"));
  EXPECT_FALSE(screen_->whiteBg()->isHidden());
  EXPECT_EQ(screen_->agreementBtn()->frame().y(), inviteBottom + 60);
  EXPECT_EQ(screen_->agreementBtt()->frame().y(), inviteBottom + 60);
  // The register button hangs 10 below the terms row, so it has to move by the same 50. A layout
  // that moved the terms row alone would fail here.
  EXPECT_EQ(screen_->signUpBtn()->frame().y(), screen_->agreementBtn()->frame().maxY() + 10);

  // A second tap must undo the first completely, bringing both rows back to their starting places.
  ASSERT_TRUE(ui().tap(screen_->hasInviteBt()));
  EXPECT_TRUE(screen_->whiteBg()->isHidden());
  EXPECT_EQ(screen_->agreementBtn()->frame().y(), inviteBottom + 10);
  EXPECT_EQ(screen_->signUpBtn()->frame().y(), screen_->agreementBtn()->frame().maxY() + 10);
}

// Three presses with three outcomes: a bad number is stopped on the device, a refusal by the
// server leaves the button usable for another try, and a success disables it and starts the
// countdown.
TEST_F(RVRegisterCtrTest, TheCodeButtonAsksWithType1AndCountsDownOnlyAfterASuccess) {
  // Ten digits starting with 2, so no request may go out; the count of 0 below proves it.
  screen_->phoneTextField()->setText("2380000000");
  ASSERT_TRUE(ui().tap(screen_->getCodeBt()));
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->message(), "请输入正确的手机号码");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  env_.fastForwardBy(1);
  EXPECT_TRUE(screen_->phoneTextField()->isFirstResponder());
  EXPECT_EQ(sentCount("behavior=getregistercode"), 0u);

  screen_->phoneTextField()->setText("13800000000");
  ASSERT_TRUE(ui().tap(screen_->getCodeBt()));
  EXPECT_EQ(overlayText(screen_->view()), "正在发送验证码");
  EXPECT_EQ(sentFields("behavior=getregistercode", {"username", "valicodetype"}),
            Value::dictionary({{"username", "13800000000"}, {"valicodetype", "1"}}));
  // Status 0 is a refusal, and its message is shown to the user as it stands.
  ASSERT_TRUE(answer("behavior=getregistercode", 0, Value(), "该号码已注册"));
  EXPECT_EQ(overlayText(screen_->view()), "该号码已注册");
  EXPECT_TRUE(screen_->getCodeBt()->isEnabled());

  env_.fastForwardBy(1.5);  // the toast covers the form while it shows
  ASSERT_TRUE(ui().tap(screen_->getCodeBt()));
  ASSERT_TRUE(answer("behavior=getregistercode", 1));
  EXPECT_EQ(overlayText(screen_->view()), "验证码已发送到13800000000");
  EXPECT_FALSE(screen_->getCodeBt()->isEnabled());
  // The first number appears together with the answer, not a second later, so the countdown runs
  // from 59 and lasts 59 seconds.
  EXPECT_EQ(screen_->getCodeBt()->currentTitle(), "59(S)");
  // Just short of the 1.5 s after which the form can be tapped again, so the message must still be
  // up.
  env_.fastForwardBy(1.49);
  EXPECT_EQ(overlayText(screen_->view()), "验证码已发送到13800000000");
  // At 21.49 s the toast no longer covers the form, so the invitation row can be opened while the
  // button is still counting.
  env_.fastForwardBy(20);
  ASSERT_TRUE(ui().tapText("我有邀请码"));
  shoot("account-register-counting");
  // 1.49 + 20 + 38 = 59.49 s since the success, past the 59 s of the countdown, so the button has
  // its first title back and can be pressed.
  env_.fastForwardBy(38);
  EXPECT_EQ(screen_->getCodeBt()->currentTitle(), "免费获取");
  EXPECT_TRUE(screen_->getCodeBt()->isEnabled());
}

// The running countdown keeps the screen alive after it has left the stack, and must let go of it
// at the end, or the screen would leak.
TEST_F(RVRegisterCtrTest, AScreenLeftDuringTheCountdownLivesUntilItEnds) {
  screen_->phoneTextField()->setText("13800000000");
  ASSERT_TRUE(ui().tap(screen_->getCodeBt()));
  ASSERT_TRUE(answer("behavior=getregistercode", 1));
  // A weak pointer watches the screen without owning it. Popping drops the stack's reference and
  // reset() the fixture's, so what still holds the screen after that is the countdown.
  std::weak_ptr<RVRegisterCtr> watch = screen_;
  nav_->popViewControllerAnimated(false);
  screen_.reset();
  // One second before the end the screen must still exist; at 59 s it must be gone.
  env_.fastForwardBy(58);
  EXPECT_FALSE(watch.expired());
  env_.fastForwardBy(1);
  EXPECT_TRUE(watch.expired());
}

// One filled-in form and the expected outcome. A row may break several rules at once, and message
// then names the one that is checked first.
struct RegisterCheck {
  const char* number;
  const char* nick;
  const char* password;
  const char* code;
  bool agreed;
  const char* message;  // nullptr: accepted
  int focus;            // 0 number, 1 nickname, 2 password, 3 code, -1 none
};

class RegisterCheckTest : public RVRegisterCtrTest, public testing::WithParamInterface<RegisterCheck> {};

// The order of checks is number, nickname, password, code, terms. An eleven-digit number and a
// ten-unit nickname pass; five emoji and a letter make 5 x 2 + 1 = 11 units and are refused.
TEST_P(RegisterCheckTest, RefusesInOrderWithAnAlertThatFocusesTheField) {
  const RegisterCheck& c = GetParam();
  fill(c.number, c.nick, c.password, c.code);
  if (!c.agreed) { ASSERT_TRUE(ui().tap(screen_->agreementBtn())); }
  ASSERT_TRUE(ui().tap(screen_->signUpBtn()));
  // An accepted form shows no alert and sends one request, so the alert checks further down do not
  // apply to it.
  if (!c.message) {
    EXPECT_FALSE(popup());
    EXPECT_EQ(sentCount("behavior=clientreg"), 1u);
    return;
  }
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->title(), "温馨提示");
  EXPECT_EQ(popup()->message(), c.message);
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  env_.fastForwardBy(1);
  const std::shared_ptr<ui::TextField> fields[] = {screen_->phoneTextField(), screen_->nameTextField(),
                                                   screen_->pwdTextField(), screen_->verificationCodeTextField()};
  // Checks all four fields, so a focus on the wrong one fails too. With focus at -1 the comparison
  // is false for each index, which means that none may have it.
  for (int i = 0; i < 4; ++i) { EXPECT_EQ(fields[i]->isFirstResponder(), i == c.focus) << i; }
  EXPECT_EQ(sentCount("behavior=clientreg"), 0u);
}

// The shortest-password check comes before the longest; lengths count UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RegisterCheckTest,
    testing::Values(RegisterCheck{"13800000000", "小明", "secret1", "123456", true, nullptr, -1},
                    RegisterCheck{"1380000000", "", "", "", false, "请输入正确的手机号码", 0},
                    RegisterCheck{"13800000000", "", "", "", false, "必须填写昵称。", 1},
                    RegisterCheck{"13800000000", "一二三四五六七八九十", "secret1", "1", true, nullptr, -1},
                    RegisterCheck{"13800000000", "一二三四五六七八九十一", "", "", false, "昵称长度最多为10位。", 1},
                    RegisterCheck{"13800000000", "😀😀😀😀😀a", "", "", false, "昵称长度最多为10位。", 1},
                    RegisterCheck{"13800000000", "小明", "", "", false, "密码长度至少为6位。", 2},
                    RegisterCheck{"13800000000", "小明", "12345", "", false, "密码长度至少为6位。", 2},
                    RegisterCheck{"13800000000", "小明", "12345678901234567", "", false, "密码长度最长为16位。", 2},
                    RegisterCheck{"13800000000", "小明", "1234567890123456", "", false, "请输入验证码", 3},
                    RegisterCheck{"13800000000", "小明", "secret1", "123456", false, "请同意服务事项", -1}));

// Follows a registration to the end. The password goes out as typed in clientreg but as a digest
// in login, so the two requests must not share one password value.
TEST_F(RVRegisterCtrTest, RegistersInClearThenLogsInWithTheDigestAndAlwaysSignsInToChat) {
  // The chat client is already signed in as somebody else. Registration must still sign in the new
  // user and not take the existing chat session as good enough.
  hub_->addAccount("other", "pw");
  chat_->client()->signIn("other", "pw", nullptr);
  env_.runUntilIdle();
  fill("13800000000", "新车主", "secret1", "654321");
  ASSERT_TRUE(ui().tapText("我有邀请码"));
  screen_->invitacodeTextField()->setText("8888");
  ASSERT_TRUE(ui().tap(screen_->hasInviteBt()));  // hidden again: not sent
  ASSERT_TRUE(ui().tap(screen_->signUpBtn()));
  EXPECT_EQ(overlayText(screen_->view()), "正在注册");
  // invitacode is among the fields asked for but absent from the expected result, which shows that
  // the request left it out although the field holds text.
  EXPECT_EQ(
      sentFields("behavior=clientreg", {"verifycode", "username", "nickname", "password", "invitacode"}),
      Value::dictionary(
          {{"verifycode", "654321"}, {"username", "13800000000"}, {"nickname", "新车主"}, {"password", "secret1"}}));
  ASSERT_TRUE(answer("behavior=clientreg", 1));
  // The message contains a no-break space, written as an escape because it looks like an ordinary
  // space and a plain one would not compare equal.
  EXPECT_EQ(overlayText(screen_->view()), "注册成功,\u00A0正在登录中");
  EXPECT_EQ(sentFields("behavior=login", {"username", "password"}),
            Value::dictionary({{"username", "13800000000"}, {"password", kDigest}}));
  ASSERT_TRUE(answer("behavior=login", 1, loginData()));
  EXPECT_EQ(hub_->signedInSessions(kChatUser), 1u);
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  EXPECT_EQ(SessionStore::current().userName(), Value("13800000000"));
  EXPECT_EQ(SessionStore::current().nickName(), Value("新车主"));
  // With an empty city name in the answer, the app goes to the city list and not to a main screen.
  ASSERT_TRUE(answer("behavior=downCity", 1, Value::dictionary({{"cityname", ""}})));
  EXPECT_EQ(rootFirst()->title(), "cities");
}

// Counterpart of the hidden-row case above: the same typed code is sent when the row is open at
// the moment of registering.
TEST_F(RVRegisterCtrTest, TheInvitationCodeGoesWhileItsRowShows) {
  fill("13800000000", "新车主", "secret1", "654321");
  ASSERT_TRUE(ui().tapText("我有邀请码"));
  screen_->invitacodeTextField()->setText("8888");
  ASSERT_TRUE(ui().tap(screen_->signUpBtn()));
  EXPECT_EQ(sentFields("behavior=clientreg")["invitacode"], Value("8888"));
}

// The two failures look different to the user: a refused registration replaces the overlay with
// the server's message, while a failed login after it leaves the progress text up and its own
// message unseen.
TEST_F(RVRegisterCtrTest, ARefusedRegistrationToastsAndAFailedLoginLeavesTheOverlayToItsTimeOut) {
  fill("13800000000", "新车主", "secret1", "654321");
  ASSERT_TRUE(ui().tap(screen_->signUpBtn()));
  ASSERT_TRUE(answer("behavior=clientreg", 0, Value(), "验证码错误"));
  EXPECT_EQ(overlayText(screen_->view()), "验证码错误");
  EXPECT_EQ(sentCount("behavior=login"), 0u);

  env_.fastForwardBy(1.5);
  ASSERT_TRUE(ui().tap(screen_->signUpBtn()));
  ASSERT_TRUE(answer("behavior=clientreg", 1));
  ASSERT_TRUE(answer("behavior=login", 0, Value(), "登录失败"));
  EXPECT_EQ(overlayText(screen_->view()), "注册成功,\u00A0正在登录中");
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  // No answer removes the overlay here; it goes by itself within these 10.5 s, and the user stays
  // signed out.
  env_.fastForwardBy(10.5);
  EXPECT_EQ(overlayText(screen_->view()), "");
}

}  // namespace
}  // namespace account::test
