/*
 * Follows a login through a social platform from the login screen to a stored session, with the
 * platform's authorisation scripted in the sharing service. The authorised account goes to the
 * server as a behavior=thirdLogin request, and the status of the reply decides the road: success
 * stores the session, -5 opens the first registration, other refusals show their message. The
 * registration sends behavior=thirdReg and, once accepted, a second thirdLogin whose session is
 * stored without a chat sign-in. The outcome must be set before the login starts, and requests
 * stay pending until a test answers them.
 */
#include "Account/LoginCtr.hpp"
#include "Account/ThirdPartRegisterCtr.hpp"
#include "AppCore/APPManager.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/sdk/SharingService.hpp"
#include "Platform/ui/Button.hpp"
#include "tests/Account/SignInFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace account::test {
namespace {

using base::Value;

// The social road from the login screen; the platform's authorisation is the sharing
// service's scripted outcome.
class SocialLoginTest : public SignInTest {
 protected:
  SocialLoginTest() { push(login_); }

  // Fetched from the shared manager on each call, so the tests script the same service the login
  // screen uses.
  const std::shared_ptr<sdk::SharingService>& sharing() const { return APPManager::shareManager()->sharingService(); }
  // The QQ account "qq-open-1" ("QQ车主") authorised; the login sent.
  void authorise(unsigned choice = 1, const std::string& platform = sdk::kShareQQ) {
    // The outcome is scripted per platform, so it has to name the one that the choice leads to. It
    // is delivered through the run loop, after which the thirdLogin request is waiting for the
    // test's answer.
    sharing()->setLoginOutcome(platform, sdk::kShareSuccess, sdk::SocialAccount{"qq-open-1", "QQ车主"});
    login_->thridPartLogin(choice);
    env_.runUntilIdle();
  }
  // The password is the lower-case form of kDigest, while the hub accounts hold the upper-case
  // form. A chat sign-in with this data therefore works only if the login upper-cases it first.
  static Value loginData(const std::string& userName) {
    return Value::dictionary({{"userid", "55"},
                              {"avator", ""},
                              {"tokenid", "tk55"},
                              {"usertype", "1"},
                              {"nickname", "QQ车主"},
                              {"username", userName},
                              {"password", "e5e86212b9af265ceaa0d65f329d0f32"}});
  }
  size_t signIns() const { return chat_->client()->calls().count("signIn"); }
  // Null when the top screen is of another class, so tests assert the result before using it.
  std::shared_ptr<ThirdPartRegisterCtr> registration() const {
    return std::dynamic_pointer_cast<ThirdPartRegisterCtr>(nav_->topViewController());
  }

  std::shared_ptr<LoginCtr> login_ = LoginCtr::create();
};

// A choice number, the platform it should lead to, and whether the WeChat hand-off flag is set by
// it.
struct PlatformCase {
  unsigned choice;
  const char* platform;
  bool weixinState;
};

class SocialChoiceTest : public SocialLoginTest, public testing::WithParamInterface<PlatformCase> {};

TEST_P(SocialChoiceTest, TheChoiceNamesThePlatformAndOnlyWeChatSetsItsFlag) {
  const PlatformCase& c = GetParam();
  // The hand-off flag is shared by the whole process, so it is cleared first; otherwise a value
  // left by an earlier case could pass for one set here.
  ComData::handoffs().weChat = ComData::Handoffs::WeChat::none;
  authorise(c.choice, c.platform);
  EXPECT_EQ(sentFields("behavior=thirdLogin", {"openid"}), Value::dictionary({{"openid", "qq-open-1"}}));
  EXPECT_EQ(overlayText(login_->view()), "请稍候");
  EXPECT_EQ(ComData::handoffs().weChat,
            c.weixinState ? ComData::Handoffs::WeChat::login : ComData::Handoffs::WeChat::none);
}

// Choices 1 and 3 name QQ and Sina. The values 0 and 4 lie outside 1 to 3 and end at WeChat just
// as 2 does, setting the flag as well.
INSTANTIATE_TEST_SUITE_P(Choices, SocialChoiceTest,
                         testing::Values(PlatformCase{1, "qq", false}, PlatformCase{2, "wxsession", true},
                                         PlatformCase{3, "sina", false}, PlatformCase{0, "wxsession", true},
                                         PlatformCase{4, "wxsession", true}));

// The hidden buttons' actions, sent by name, start their platforms' logins.
TEST_F(SocialLoginTest, TheSocialActionsAreAnsweredByName) {
  for (const auto& [message, platform] :
       {std::pair{"qqLogin:", sdk::kShareQQ}, std::pair{"weixinLogin:", sdk::kShareWeChatSession},
        std::pair{"weiboLogin:", sdk::kShareSina}}) {
    // A cancelled authorisation ends each pass at the toast, with no request left waiting for the
    // next one.
    sharing()->setLoginOutcome(platform, sdk::kShareCancelled);
    ASSERT_TRUE(login_->answers(message)) << message;
    login_->perform(message);
    env_.runUntilIdle();
    EXPECT_EQ(sharing()->calls().lastArguments("platformLogin")["platform"], Value(platform)) << message;
    EXPECT_EQ(overlayText(login_->view()), "授权失败");
    // Lets the toast run out, so the next pass sees its own and not this one.
    env_.fastForwardBy(2);
  }
}

TEST_F(SocialLoginTest, AFailedOrEmptyAuthorisationToastsAndSendsNothing) {
  for (int code : {sdk::kShareCancelled, sdk::kShareFailed}) {
    // An account is supplied along with the failing code, so it is the code that stops the login
    // here.
    sharing()->setLoginOutcome(sdk::kShareSina, code, sdk::SocialAccount{"x", "y"});
    login_->weiboLogin(nullptr);
    env_.runUntilIdle();
    EXPECT_EQ(overlayText(login_->view()), "授权失败");
    env_.fastForwardBy(2);
  }
  // Success without an account for the platform.
  sharing()->setLoginOutcome(sdk::kShareSina, sdk::kShareSuccess);
  login_->weiboLogin(nullptr);
  env_.runUntilIdle();
  EXPECT_EQ(overlayText(login_->view()), "授权失败");
  // Covers the three attempts above: cancelled, failed, and successful without an account.
  EXPECT_EQ(sentCount("behavior=thirdLogin"), 0u);
}

// The replied user name, the chat session running beforehand, and how many chat sign-ins the login
// should add.
struct ServerLoginCase {
  const char* userName;
  const char* chatSignedInAs;  // a chat session up before the login, or null
  size_t signIns;              // sign-ins by the road
};

class SocialServerLoginTest : public SocialLoginTest, public testing::WithParamInterface<ServerLoginCase> {};

TEST_P(SocialServerLoginTest, StoresTheRepliedUserNameAndSignsInOnlyWithAPhoneAndNoChatAccount) {
  const ServerLoginCase& c = GetParam();
  // Both accounts share one password, so either can be signed in beforehand with kDigest.
  hub_->addAccount("13800000222", kDigest);
  hub_->addAccount("other", kDigest);
  if (c.chatSignedInAs) {
    chat_->client()->signIn(c.chatSignedInAs, kDigest, nullptr);
    env_.runUntilIdle();
  }
  // The sign-in made for the set-up is already in the log. With "other" running, the count is 1
  // here and 2 after the login, a difference of 1.
  const size_t before = signIns();
  authorise();
  ASSERT_TRUE(answer("behavior=thirdLogin", 1, loginData(c.userName)));
  EXPECT_EQ(signIns() - before, c.signIns);
  if (c.signIns) { EXPECT_EQ(hub_->signedInSessions("13800000222"), 1u); }  // with P upper-cased
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  EXPECT_EQ(stored("username"), Value(c.userName));
  EXPECT_EQ(stored("userid"), Value("55"));
  EXPECT_EQ(overlayText(login_->view()), "获取我的注册城市");
}

// A running chat session spares the sign-in only when it belongs to the replied account:
// 13800000222 over itself adds 0, over "other" it adds 1.
INSTANTIATE_TEST_SUITE_P(Replies, SocialServerLoginTest,
                         testing::Values(ServerLoginCase{"13800000222", nullptr, 1}, ServerLoginCase{"", nullptr, 0},
                                         ServerLoginCase{"13800000222", "13800000222", 0},
                                         ServerLoginCase{"13800000222", "other", 1}));

TEST_F(SocialLoginTest, AChatFailureStoresNothing) {
  authorise();
  ASSERT_TRUE(answer("behavior=thirdLogin", 1, loginData("13800000333")));  // no such chat account
  EXPECT_EQ(signIns(), 1u);
  EXPECT_FALSE(SessionStore::current().isSignedIn());
  // The failed chat sign-in puts up no message of its own at this point; the waiting text is still
  // there.
  EXPECT_EQ(overlayText(login_->view()), "请稍候");
}

// The same refusal is sent twice, once with a numeric status and once with text, and both must
// open the registration.
TEST_F(SocialLoginTest, AnUnknownAccountAsNumberOrTextOpensTheFirstRegistration) {
  for (Value status : {Value(-5), Value("-5")}) {
    authorise();
    auto id = pending("behavior=thirdLogin");
    ASSERT_TRUE(id);
    // The reply is built by hand because answer() takes the status as an int and could not send
    // "-5" as text.
    transport_->replyJson(*id, Value::dictionary({{"status", status}, {"msg", "该账号尚未注册"}}));
    env_.runUntilIdle();
    env_.fastForwardBy(1);
    auto screen = registration();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->information(), Value::dictionary({{"openid", "qq-open-1"}, {"nickname", "QQ车主"}}));
    EXPECT_EQ(overlayText(login_->view()), "");
    // Returns to the login screen, so the next pass and the -3 reply below start from the same
    // place.
    ASSERT_TRUE(driver().goBack());
    env_.fastForwardBy(1);
  }
  authorise();
  // A refusal other than -5 shows the server's message and leaves the login screen on top.
  ASSERT_TRUE(answer("behavior=thirdLogin", -3, Value(), "账号被冻结"));
  EXPECT_EQ(overlayText(login_->view()), "账号被冻结");
  EXPECT_EQ(nav_->topViewController(), login_);
}

// The first registration, reached with status -5.
class ThirdPartRegisterTest : public SocialLoginTest {
 protected:
  // Runs the whole road up to the registration. A constructor cannot hold gtest's ASSERT checks,
  // so the test itself has to check that screen_ is set.
  ThirdPartRegisterTest() {
    authorise();
    answer("behavior=thirdLogin", -5, Value(), "该账号尚未注册");
    env_.fastForwardBy(1);
    screen_ = registration();
  }
  std::shared_ptr<ThirdPartRegisterCtr> screen_;
};

TEST_F(ThirdPartRegisterTest, TheTermsMustBeTickedThenItRegistersAndLogsInWithoutChat) {
  ASSERT_TRUE(screen_);
  EXPECT_EQ(screen_->title(), "第三方绑定");
  EXPECT_TRUE(screen_->view()->isFromInterfaceFile());
  // The terms start out ticked, so the first tap below unticks them.
  EXPECT_TRUE(screen_->agreeBtn()->isSelected());
  shoot("account-third-register");
  ASSERT_TRUE(ui().tap(screen_->agreeBtn()));
  EXPECT_FALSE(screen_->agreeBtn()->isSelected());
  shoot("account-third-register-unticked");
  ASSERT_TRUE(ui().tapText("注册并登录"));
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->message(), "请同意服务事项");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  // The check comes before any request: with the terms unticked, only the popup appears.
  EXPECT_EQ(sentCount("behavior=thirdReg"), 0u);

  ASSERT_TRUE(ui().tap(screen_->agreeBtn()));
  ASSERT_TRUE(ui().tapText("注册并登录"));
  EXPECT_EQ(overlayText(screen_->view()), "注册中");
  EXPECT_EQ(sentFields("behavior=thirdReg", {"openid", "nickname", "requirementtype", "reqbrandid"}),
            Value::dictionary(
                {{"openid", "qq-open-1"}, {"nickname", "QQ车主"}, {"requirementtype", ""}, {"reqbrandid", ""}}));
  // A refused registration keeps the screen open, so the same button can be tapped again below.
  ASSERT_TRUE(answer("behavior=thirdReg", 0, Value(), "注册失败"));
  EXPECT_EQ(overlayText(screen_->view()), "注册失败");  // a 1-s toast
  env_.fastForwardBy(1.5);
  EXPECT_EQ(overlayText(screen_->view()), "");

  ASSERT_TRUE(ui().tapText("注册并登录"));
  ASSERT_TRUE(answer("behavior=thirdReg", 1));
  EXPECT_EQ(overlayText(screen_->view()), "注册成功，正在登录中");
  // The first of the two was sent by the fixture; the second follows the accepted registration
  // without another tap.
  EXPECT_EQ(sentCount("behavior=thirdLogin"), 2u);
  // With the account in the hub and a phone in the reply, the login screen's road would sign in to
  // chat. The count of 0 below shows that the registration skips that step.
  hub_->addAccount("13800000222", kDigest);
  ASSERT_TRUE(answer("behavior=thirdLogin", 1, loginData("13800000222")));
  EXPECT_EQ(signIns(), 0u);  // never on this road
  EXPECT_EQ(stored("username"), Value("13800000222"));
  EXPECT_TRUE(SessionStore::current().isSignedIn());
  // A refused city request with status -1 opens the city list without a toast.
  ASSERT_TRUE(answer("behavior=downCity", -1, Value(), "未设置城市"));
  EXPECT_EQ(rootFirst()->title(), "cities");
}

}  // namespace
}  // namespace account::test
