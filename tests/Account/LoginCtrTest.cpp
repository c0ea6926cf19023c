/*
 * Drives the login form by taps and typing, and plays the server by answering its requests by
 * hand. A tap on the login button either raises an alert and sends nothing, or sends
 * `behavior=login`. An accepted answer signs in to the chat and starts the session, then a second
 * request, `behavior=downCity`, must be answered before the tab bar becomes the root. Mock time is
 * moved on after pushes and alerts so that their transitions finish before the next check.
 */
#include "Account/LoginCtr.hpp"

#include "Account/RVRegisterCtr.hpp"
#include "Account/RVforgetPwd.hpp"
#include "AppCore/APPManager.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/sdk/QQService.hpp"
#include "Platform/sdk/WeChatApi.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Screen.hpp"
#include "Platform/ui/ScrollView.hpp"
#include "Platform/ui/TextField.hpp"
#include "tests/Account/SignInFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace account::test {
namespace {

using base::Value;

class LoginCtrTest : public SignInTest {
 protected:
  // The form is created with the fixture but pushed only here, so a test can first set stored
  // defaults or the screen size that the form is to meet.
  void open() { push(login_); }
  void fill(const std::string& account, const std::string& password) {
    login_->phoneNm()->setText(account);
    login_->pwd()->setText(password);
  }

  std::shared_ptr<LoginCtr> login_ = LoginCtr::create();
};

TEST_F(LoginCtrTest, TheFormComesFromItsInterfaceFileUnderAHiddenBar) {
  // Stored before the form opens, which fills the account field from it.
  base::UserDefaults::standard().setObject("13800000000", "username");
  open();
  EXPECT_EQ(login_->title(), "登录");
  EXPECT_TRUE(login_->view()->isFromInterfaceFile());
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  EXPECT_EQ(login_->phoneNm()->text(), "13800000000");
  EXPECT_EQ(login_->phoneNmbg()->layer().cornerRadius(), 22);
  EXPECT_EQ(login_->phoneNm()->placeholderColor(), ui::Color::white());
  EXPECT_TRUE(login_->loginBt()->currentBackgroundImage());
  auto back = ui().findByAccessibilityId("back");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->frame(), ui::Rect(0, 20, 44, 44));
  EXPECT_TRUE(login_->mainscroll()->isScrollEnabled());
  EXPECT_EQ(login_->mainscroll()->contentInset(), ui::EdgeInsets{});
  shoot("account-login");

  ASSERT_TRUE(ui().tapText("注册"));
  env_.fastForwardBy(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<RVRegisterCtr>(nav_->topViewController()));
  // The hidden bar belongs to this form alone: it shows again on the next screen and hides once
  // more on the way back.
  EXPECT_FALSE(nav_->isNavigationBarHidden());
  ASSERT_TRUE(driver().goBack());
  env_.fastForwardBy(1);
  EXPECT_EQ(nav_->topViewController(), login_);
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  ASSERT_TRUE(ui().tapText("忘记密码"));
  env_.fastForwardBy(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<RVforgetPwd>(nav_->topViewController()));
}

TEST_F(LoginCtrTest, TheSocialRowIsHiddenAfterEveryLayoutPassInstalledOrNot) {
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed);
    APPManager::shareManager()->qqService()->setInstalled(installed);
    APPManager::shareManager()->weChatApi()->setInstalled(installed);
    // A new form for each pass, because the installed flags must be in place before it lays itself
    // out.
    auto login = LoginCtr::create();
    push(login);
    for (const auto& button : {login->qqLoginBt(), login->weixinLoginBt(), login->weiboLoginBt()}) {
      EXPECT_TRUE(button->isHidden());
      // The buttons are hidden but still wired, each with exactly one action.
      EXPECT_EQ(button->actionsForTarget(login.get(), ui::ControlEvent::kTouchUpInside).size(), 1u);
    }
    // The expected midpoint below, 160, is half of the 320-point screen width.
    EXPECT_TRUE(login->thridImg()->isHidden());
    // Neither installed: the Weibo button was centred before it was hidden.
    if (!installed) { EXPECT_EQ(login->weiboLoginBt()->frame().midX(), 160); }
  }
}

TEST_F(LoginCtrTest, OnA480PointScreenTheFormSitsHigherAndDoesNotScroll) {
  // Screen and window both shrink before `open`, so the first layout already sees 480 points.
  ui::Screen::mainScreen()->setSize({320, 480});
  window_->setFrame(ui::Rect(0, 0, 320, 480));
  open();
  EXPECT_FALSE(login_->mainscroll()->isScrollEnabled());
  EXPECT_EQ(login_->mainscroll()->contentInset(), (ui::EdgeInsets{-55, 0, 0, 0}));
  EXPECT_EQ(login_->mainscroll()->contentSize().height, login_->qqBt()->frame().maxY() + 500);
  // A top inset of -55 puts the resting offset at 55, which moves the form up by that much.
  EXPECT_EQ(login_->mainscroll()->contentOffset().y, 55);
  shoot("account-login-480");
}

TEST_F(LoginCtrTest, TheBackButtonAndATapOutsideTheFields) {
  open();
  // The field needs focus first, or the check after `clickScroll` would pass without proving
  // anything.
  ASSERT_TRUE(ui().tap(login_->phoneNm()));
  EXPECT_TRUE(login_->phoneNm()->isFirstResponder());
  login_->clickScroll();
  EXPECT_FALSE(login_->phoneNm()->isFirstResponder());
  ASSERT_TRUE(ui().tap(ui().findByAccessibilityId("back")));
  env_.fastForwardBy(1);
  EXPECT_NE(nav_->topViewController(), login_);
}

// One row of input and its expected outcome. `focusesPassword` has no effect when `message` is
// null, since the test returns before reading it.
struct LoginCheck {
  const char* account;
  const char* password;
  const char* message;  // nullptr: accepted
  bool focusesPassword;
};

class LoginCheckTest : public LoginCtrTest, public testing::WithParamInterface<LoginCheck> {};

// The account is checked before the password, so two empty fields complain about the account.
// Passwords of 6 to 16 UTF-16 units pass: three emoji make 6 units and are accepted, eight emoji
// and a letter make 17 and are too long.
TEST_P(LoginCheckTest, RefusesWithAnAlertThatFocusesTheField) {
  const LoginCheck& c = GetParam();
  open();
  fill(c.account, c.password);
  ASSERT_TRUE(ui().tap(login_->loginBt()));
  if (!c.message) {
    EXPECT_FALSE(popup());
    EXPECT_EQ(sentCount("behavior=login"), 1u);
    return;
  }
  auto alert = popup();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), c.message);
  EXPECT_EQ(alert->transitionStyle(), ui::PopupTransitionStyle::slideFromTop);
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  // Focus moves only after the alert is dismissed, so its transition has to finish first.
  env_.fastForwardBy(1);
  EXPECT_TRUE((c.focusesPassword ? login_->pwd() : login_->phoneNm())->isFirstResponder());
  EXPECT_EQ(sentCount("behavior=login"), 0u);
}

// The longest-password check comes before the shortest; lengths count UTF-16 units.
INSTANTIATE_TEST_SUITE_P(Inputs, LoginCheckTest,
                         testing::Values(LoginCheck{"13800000000", "secret1", nullptr, false},
                                         LoginCheck{"car.owner@example.com", "secret1", nullptr, false},
                                         LoginCheck{"23800000000", "secret1", "请输入正确账号", false},
                                         LoginCheck{"1380000000", "secret1", "请输入正确账号", false},
                                         LoginCheck{"", "", "请输入正确账号", false},
                                         LoginCheck{"13800000000", "", "请输入密码", true},
                                         LoginCheck{"13800000000", "12345", "密码长度至少为6位。", true},
                                         LoginCheck{"13800000000", "123456", nullptr, true},
                                         LoginCheck{"13800000000", "1234567890123456", nullptr, true},
                                         LoginCheck{"13800000000", "12345678901234567", "密码长度最长为16位。", true},
                                         LoginCheck{"13800000000", "😀😀😀", nullptr, true},
                                         LoginCheck{"13800000000", "😀😀😀😀😀😀😀😀a", "密码长度最长为16位。", true}));

TEST_F(LoginCtrTest, ALoginSendsTheDigestThenStartsTheSession) {
  open();
  ASSERT_TRUE(ui().tap(login_->phoneNm()));
  ASSERT_TRUE(ui().type("13800000000"));
  ASSERT_TRUE(ui().tap(login_->pwd()));
  ASSERT_TRUE(ui().type("secret1"));
  ASSERT_TRUE(ui().tap(login_->loginBt()));
  EXPECT_EQ(overlayText(login_->view()), "登录中");
  Value fields = sentFields("behavior=login");
  EXPECT_EQ(fields["username"], Value("13800000000"));
  // The request carries a digest, not the typed password.
  EXPECT_EQ(fields["password"], Value(kDigest));

  // Changes the field between request and answer, to show that the session takes the name that was
  // sent and not what the field holds later.
  login_->phoneNm()->setText("13999999999");  // edited while the server answers
  ASSERT_TRUE(answer("behavior=login", 1,
                     Value::dictionary({{"userid", "42"},
                                        {"avator", ""},
                                        {"tokenid", "tk"},
                                        {"usertype", "1"},
                                        {"nickname", "小明"},
                                        {"usernamehx", kChatUser}})));
  // The chat session opens under `usernamehx` from the answer, not under the phone number.
  EXPECT_EQ(hub_->signedInSessions(kChatUser), 1u);
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  EXPECT_EQ(SessionStore::current().userName(), Value("13800000000"));  // the account that logged in
  // Login alone doesn't leave the form: the overlay now waits for the city, and the root changes
  // after that answer.
  EXPECT_EQ(overlayText(login_->view()), "获取我的注册城市");
  ASSERT_TRUE(answer("behavior=downCity", 1, Value::dictionary({{"cityname", "上海"}, {"cityid", "310100"}})));
  EXPECT_TRUE(rootFirst()->isKindOfClass("TabBarController"));
  EXPECT_EQ(SessionStore::current().cityName(), Value("上海"));
}

TEST_F(LoginCtrTest, ARefusedLoginToastsTheMessageAndKeepsTheForm) {
  open();
  fill("13800000000", "secret1");
  ASSERT_TRUE(ui().tap(login_->loginBt()));
  // Status 0 marks a refusal, where the accepted login above used 1.
  ASSERT_TRUE(answer("behavior=login", 0, Value(), "密码错误"));
  EXPECT_EQ(overlayText(login_->view()), "密码错误");
  EXPECT_EQ(login_->phoneNm()->text(), "13800000000");
  EXPECT_EQ(login_->pwd()->text(), "secret1");
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  // `calls()` has no `signIn` entry, so a refused login never reached the chat client.
  EXPECT_EQ(chat_->client()->calls().count("signIn"), 0u);
  // Still showing at 0.99 s. The next step reaches 1.49 s, which leaves 0.49 s for the fade.
  env_.fastForwardBy(0.99);
  EXPECT_EQ(overlayText(login_->view()), "密码错误");
  env_.fastForwardBy(0.5);  // hidden at 1 s, gone once it has faded
  EXPECT_EQ(overlayText(login_->view()), "");
}

}  // namespace
}  // namespace account::test
