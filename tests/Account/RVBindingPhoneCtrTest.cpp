/*
 * Tests the screen on which an account without a phone binds one, from the input checks through
 * the code request to the final submission. Binding runs in two stages: the server accepts the
 * number, password and code, and then the chat sign-in with the new number has to succeed before
 * the number is stored and the screen closes. The tests answer the server requests themselves and
 * let a chat hub decide the sign-in by the accounts it has been given. Time is moved by hand, so
 * the countdown and the closing delay can be checked to a fraction of a second.
 */
#include "Account/RVBindingPhoneCtr.hpp"

#include "AppCore/SessionStore.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextField.hpp"
#include "Widgets/AppUtils+Binding.hpp"
#include "tests/Account/SignInFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace account::test {
namespace {

using base::Value;

// A social account without a phone, on the binding screen above another screen.
class RVBindingPhoneCtrTest : public SignInTest {
 protected:
  static constexpr const char* kNumber = "13800000111";

  // The fifth value, the phone, is empty, which makes this an account that still needs binding.
  // The other values matter too: the requests must carry this id and token, and the nickname must
  // outlive the binding.
  RVBindingPhoneCtrTest() {
    SessionStore::current().setSignedIn(true);
    SessionStore::current().setRecord(Value("77"), Value(""), Value("tk77"), Value("1"), Value(""), Value("微信车友"));
    push(below_);
    push(binding_);
  }

  // Sets the texts only; the caller presses the button, so a test can look at the screen in
  // between.
  void fill(const std::string& number, const std::string& password, const std::string& code) {
    binding_->phoneNm()->setText(number);
    binding_->pwd()->setText(password);
    binding_->code()->setText(code);
  }

  // Counts attempts and not successes: a sign-in the hub turns down is included. It also includes
  // those a test makes itself.
  size_t signIns() const { return chat_->client()->calls().count("signIn"); }

  std::shared_ptr<ui::ViewController> below_ = ui::ViewController::create();
  std::shared_ptr<RVBindingPhoneCtr> binding_ = RVBindingPhoneCtr::create();
};

// One filling of the form and its expected outcome; focus is ignored when the input is accepted.
struct BindingCheck {
  const char* number;
  const char* password;
  const char* code;
  const char* message;  // nullptr: accepted
  int focus;            // 0 number, 1 password, 2 code
};

// The rows try a number of ten digits and one of eleven that starts with 2, both refused.
// Passwords of 5 and 17 characters are refused as well, while 6 and 16 pass.
class BindingCheckTest : public RVBindingPhoneCtrTest, public testing::WithParamInterface<BindingCheck> {};

TEST_P(BindingCheckTest, RefusesInOrderWithAnAlertThatFocusesTheField) {
  const BindingCheck& c = GetParam();
  fill(c.number, c.password, c.code);
  ASSERT_TRUE(ui().tap(binding_->confirmBt()));
  // Accepted input raises no alert and sends one request, which is left unanswered here.
  if (!c.message) {
    EXPECT_FALSE(popup());
    EXPECT_EQ(sentCount("behavior=bindWithPhone"), 1u);
    return;
  }
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->title(), "温馨提示");
  EXPECT_EQ(popup()->message(), c.message);
  // The alert has to be closed and a second passed before the focus is checked, since the field is
  // focused after the alert and not underneath it.
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  env_.fastForwardBy(1);
  // Indexed by BindingCheck::focus, so the order here has to follow the numbering there.
  const std::shared_ptr<ui::TextField> fields[] = {binding_->phoneNm(), binding_->pwd(), binding_->code()};
  EXPECT_TRUE(fields[c.focus]->isFirstResponder());
  EXPECT_EQ(sentCount("behavior=bindWithPhone"), 0u);
}

// "12345" is both too short and without a code: the length is told first.
INSTANTIATE_TEST_SUITE_P(Inputs, BindingCheckTest,
                         testing::Values(BindingCheck{"1380000011", "secret1", "1234", "请输入正确的手机号码", 0},
                                         BindingCheck{"23800000111", "secret1", "1234", "请输入正确的手机号码", 0},
                                         BindingCheck{"13800000111", "12345", "", "密码长度至少为6位。", 1},
                                         BindingCheck{"13800000111", "12345678901234567", "1234",
                                                      "密码长度最长为16位。", 1},
                                         BindingCheck{"13800000111", "secret1", "", "请输入验证码", 2},
                                         BindingCheck{"13800000111", "123456", "1234", nullptr, 0},
                                         BindingCheck{"13800000111", "1234567890123456", "1234", nullptr, 0}));

// Presses the code button three times: with a bad number, with a number the server refuses, and
// with one it accepts. The countdown may start only on the third.
TEST_F(RVBindingPhoneCtrTest, TheCodeButtonCountsDownOnlyAfterTheServerSentTheCode) {
  EXPECT_EQ(binding_->title(), "绑定手机号码");
  EXPECT_EQ(binding_->getCodeLabel()->text(), "获取验证码");
  // The caption is a label lying inside the button, so the countdown is read from the label while
  // enabling is read from the button.
  EXPECT_EQ(binding_->getCodeLabel()->superview().get(), binding_->codeTime().get());
  shoot("account-binding");

  binding_->phoneNm()->setText("138");
  ASSERT_TRUE(ui().tap(binding_->codeTime()));
  ASSERT_TRUE(popup());
  EXPECT_EQ(popup()->message(), "请输入正确的手机号码");
  ASSERT_TRUE(driver().pressAlertButton("确定"));
  // A bad number stops at the alert and costs no request.
  EXPECT_EQ(sentCount("behavior=getBindCode"), 0u);

  binding_->phoneNm()->setText(kNumber);
  ASSERT_TRUE(ui().tap(binding_->codeTime()));
  EXPECT_EQ(overlayText(binding_->view()), "正在发送验证码");
  EXPECT_EQ(sentFields("behavior=getBindCode", {"username", "userid", "tokenid"}),
            Value::dictionary({{"username", kNumber}, {"userid", "77"}, {"tokenid", "tk77"}}));
  ASSERT_TRUE(answer("behavior=getBindCode", 0, Value(), "该手机号码已绑定其他账号"));
  EXPECT_EQ(overlayText(binding_->view()), "该手机号码已绑定其他账号");
  // After a refusal the user must be able to ask again at once, so the button stays enabled.
  EXPECT_TRUE(binding_->codeTime()->isEnabled());

  env_.fastForwardBy(2);
  ASSERT_TRUE(ui().tap(binding_->codeTime()));
  ASSERT_TRUE(answer("behavior=getBindCode", 1));
  EXPECT_EQ(overlayText(binding_->view()), "验证码已发送到13800000111");
  // The count begins at 59 as soon as the reply is handled, without waiting for a first tick.
  EXPECT_EQ(binding_->getCodeLabel()->text(), "59(S)");
  EXPECT_FALSE(binding_->codeTime()->isEnabled());
  env_.fastForwardBy(1.4);
  EXPECT_EQ(overlayText(binding_->view()), "验证码已发送到13800000111");  // a 1.5-s toast
  env_.fastForwardBy(3.6);
  shoot("account-binding-counting");
  // 1.4 s and 3.6 s make 5 s since the reply, and 59 less 5 is 54.
  EXPECT_EQ(binding_->getCodeLabel()->text(), "54(S)");
  // That makes 59 s in all, the point at which the count would reach zero; the label then offers a
  // new code and the button works again.
  env_.fastForwardBy(54);
  EXPECT_EQ(binding_->getCodeLabel()->text(), "重新获取");
  EXPECT_TRUE(binding_->codeTime()->isEnabled());
}

TEST_F(RVBindingPhoneCtrTest, ABindingSignsInWithTheNumberAndStoresOnlyItThenPops) {
  // Gives the hub a chat account for the new number, without which the sign-in after the server's
  // reply would fail.
  hub_->addAccount(kNumber, kDigest);
  // A chat account signed in already does not spare the sign-in with the new number.
  chat_->client()->signIn(kChatUser, kDigest, nullptr);
  env_.runUntilIdle();
  ASSERT_TRUE(chat_->client()->loggedIn());
  fill(kNumber, "secret1", "246810");
  ASSERT_TRUE(ui().tap(binding_->confirmBt()));
  EXPECT_EQ(overlayText(binding_->view()), "绑定中");
  // The password typed as "secret1" goes out as its digest, the same value that the hub's account
  // was given.
  EXPECT_EQ(sentFields("behavior=bindWithPhone", {"username", "password", "valicode", "userid", "tokenid"}),
            Value::dictionary({{"username", kNumber},
                               {"password", kDigest},
                               {"valicode", "246810"},
                               {"userid", "77"},
                               {"tokenid", "tk77"}}));
  ASSERT_TRUE(answer("behavior=bindWithPhone", 1));
  // One sign-in is the test's own with the other account, the second is made by the binding.
  EXPECT_EQ(signIns(), 2u);
  EXPECT_EQ(hub_->signedInSessions(kNumber), 1u);
  EXPECT_EQ(stored("username"), Value(kNumber));
  // Only the phone changes in the record; the nickname and the id must come through untouched.
  EXPECT_EQ(stored("nickname"), Value("微信车友"));
  EXPECT_EQ(stored("userid"), Value("77"));
  EXPECT_EQ(overlayText(binding_->view()), "");
  EXPECT_FALSE(Binding::isGotoBinding());

  // The screen is still there 0.99 s after the success and has been popped by 1.49 s.
  env_.fastForwardBy(0.99);
  EXPECT_EQ(nav_->topViewController(), binding_);
  env_.fastForwardBy(0.5);
  EXPECT_EQ(nav_->topViewController(), below_);
}

// Covers the two stages at which a binding can fail. A server refusal must never reach the chat,
// and a failed chat sign-in must not store the number even though the server has accepted it.
TEST_F(RVBindingPhoneCtrTest, ARefusalToastsAndAChatFailureStoresNothing) {
  fill(kNumber, "secret1", "000000");
  ASSERT_TRUE(ui().tap(binding_->confirmBt()));
  ASSERT_TRUE(answer("behavior=bindWithPhone", 0, Value(), "验证码错误或已过期"));
  EXPECT_EQ(overlayText(binding_->view()), "验证码错误或已过期");
  EXPECT_EQ(signIns(), 0u);

  env_.fastForwardBy(2);
  ASSERT_TRUE(ui().tap(binding_->confirmBt()));
  ASSERT_TRUE(answer("behavior=bindWithPhone", 1));  // the hub knows no such chat account
  // The attempt was made and counted, but the phone stays empty because storing waits for the
  // sign-in to succeed.
  EXPECT_EQ(signIns(), 1u);
  EXPECT_EQ(stored("username"), Value(""));
  EXPECT_EQ(overlayText(binding_->view()), "绑定中");
  // The spinner is still up right after the failed sign-in and is gone 11 s later. The screen
  // stays open, unlike after a successful binding.
  env_.fastForwardBy(11);
  EXPECT_EQ(overlayText(binding_->view()), "");
  EXPECT_EQ(nav_->topViewController(), binding_);
}

}  // namespace
}  // namespace account::test
