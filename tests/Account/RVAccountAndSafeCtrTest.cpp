/*
 * Drives the account list and the two editing screens it opens, one for the password and one for
 * the nickname, with server replies given by the test. Each test puts the list above a plain
 * screen, opens an editor through the list's own action, submits, and then answers the pending
 * request. The list and the editors share the stored session values: a successful edit writes them
 * and the list reads them again when it reappears. The longest test also follows the chat sign-in
 * through a password change and a restart of the chat service.
 */
#include "Account/RVAccountAndSafeCtr.hpp"

#include "Account/EditItemVC.hpp"
#include "Account/ModifyPwd.hpp"
#include "AppCore/Openers.hpp"
#include "AppCore/SessionStore.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableViewCell.hpp"
#include "Platform/ui/TextField.hpp"
#include "tests/Account/SignInFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace account::test {
namespace {

using base::Value;

// A signed-in user (id "10086") on the account list, which sits above another screen.
class AccountAndSafeTest : public SignInTest {
 protected:
  // The member initialisers have already created list_ when this body stores the record, which
  // works because the list is pushed only later, by openList(), and takes its values when it
  // appears.
  AccountAndSafeTest() {
    SessionStore::current().setRecord(Value("10086"), Value(""), Value("tk-1"), Value("1"), Value("13800000000"),
                                      Value("老王"));
    SessionStore::current().setSignedIn(true);
    SessionStore::current().setCity(Value("上海"), Value("2"));
    // Replaces the app's way to the binding screen with a counter, so a test can tell whether the
    // phone row asked for it without building the real screen. The lambda captures this and so
    // must not be called after the fixture has gone.
    openers().bindingPhone = [this] {
      ++bindingScreens_;
      return ui::ViewController::create();
    };
    push(below_);
  }

  void openList() { push(list_); }
  // Calls the list's action directly with a null sender instead of tapping a row, then gives the
  // push a second to finish. The cast yields null when another kind of screen is on top, so
  // callers assert the result before using it.
  template <class Screen>
  std::shared_ptr<Screen> openFromList(void (RVAccountAndSafeCtr::*action)(const std::shared_ptr<base::Object>&)) {
    ((*list_).*action)(nullptr);
    env_.fastForwardBy(1);
    return std::dynamic_pointer_cast<Screen>(nav_->topViewController());
  }

  std::shared_ptr<ui::ViewController> below_ = ui::ViewController::create();
  std::shared_ptr<RVAccountAndSafeCtr> list_ = RVAccountAndSafeCtr::create();
  int bindingScreens_ = 0;
};

TEST_F(AccountAndSafeTest, TheListShowsTheStoredValuesAndReadsThemAgainOnEveryAppearance) {
  openList();
  EXPECT_EQ(list_->title(), "账号与安全");
  EXPECT_EQ(list_->nickName()->text(), "老王");
  EXPECT_EQ(list_->phoneNum()->text(), "13800000000");
  EXPECT_EQ(list_->city()->text(), "上海");
  EXPECT_FALSE(list_->modifyCell()->isHidden());
  EXPECT_TRUE(list_->table()->tableFooterView());
  shoot("account-safe");

  // A phone bound: the phone row does nothing.
  list_->bindingPhone(nullptr);
  EXPECT_EQ(bindingScreens_, 0);

  // Changed elsewhere while the list is covered: shown on return.
  auto edit = openFromList<EditItemVC>(&RVAccountAndSafeCtr::clickChangeName);
  ASSERT_TRUE(edit);
  // Written straight to the defaults, past the list and the session store, so the covered list can
  // learn of the change only by reading again. The phone number is kept under "username".
  base::UserDefaults::standard().setObject(Value("新名字"), "nickname");
  base::UserDefaults::standard().setObject(Value(""), "username");
  // Going back makes the list appear a second time, and that appearance is what refreshes the
  // labels.
  ASSERT_TRUE(driver().goBack());
  env_.fastForwardBy(1);
  EXPECT_EQ(list_->nickName()->text(), "新名字");
  EXPECT_EQ(list_->phoneNum()->text(), "");
  // With no phone stored, modifyCell is hidden; it was visible above while the number was there.
  EXPECT_TRUE(list_->modifyCell()->isHidden());
  shoot("account-safe-no-phone");

  // No phone: the phone row asks for the binding screen.
  list_->bindingPhone(nullptr);
  EXPECT_EQ(bindingScreens_, 1);
  // The action is called directly, so it opens the password screen even while modifyCell is
  // hidden.
  EXPECT_TRUE(openFromList<ModifyPwd>(&RVAccountAndSafeCtr::clickChangePwd));
}

// One set of inputs for the password screen and the outcome expected of it. For accepted inputs
// the focus is not looked at, so those rows carry a 0 without meaning.
struct PwdCheck {
  const char* oldPassword;
  const char* newPassword;
  const char* confirmation;
  const char* message;  // nullptr: accepted
  int focus;            // 0 old, 1 new, 2 confirmation
};

class ModifyPwdCheckTest : public AccountAndSafeTest, public testing::WithParamInterface<PwdCheck> {};

TEST_P(ModifyPwdCheckTest, RefusesWithAToastThatFocusesTheField) {
  const PwdCheck& c = GetParam();
  openList();
  auto modify = openFromList<ModifyPwd>(&RVAccountAndSafeCtr::clickChangePwd);
  ASSERT_TRUE(modify);
  modify->oldPwdField()->setText(c.oldPassword);
  modify->pwdField()->setText(c.newPassword);
  modify->confrimPwdField()->setText(c.confirmation);
  ASSERT_TRUE(ui().tapText("确定"));
  // Acceptance is seen in the spinner and in the request holding exactly the typed values; focus
  // does not matter then, so the test ends here.
  if (!c.message) {
    EXPECT_EQ(overlayText(modify->view()), "密码修改中");
    EXPECT_EQ(sentFields("behavior=alterpwd", {"oldpassword", "newpassword"}),
              Value::dictionary({{"oldpassword", c.oldPassword}, {"newpassword", c.newPassword}}));
    return;
  }
  EXPECT_EQ(overlayText(modify->view()), c.message);
  // The order must match the numbers in PwdCheck::focus, which index this array.
  const std::shared_ptr<ui::TextField> fields[] = {modify->oldPwdField(), modify->pwdField(),
                                                   modify->confrimPwdField()};
  EXPECT_TRUE(fields[c.focus]->isFirstResponder());
  // A refusal is decided on the device: nothing may have gone to the server.
  EXPECT_EQ(sentCount("behavior=alterpwd"), 0u);
}

// The rows sit on both sides of each limit: 5 and 17 characters are refused, 6 and 16 pass, for
// the old and the new password alike. In the rows with a bad new password the confirmation equals
// it, so only the length can be the cause; the mismatch row differs in its last digit alone.
INSTANTIATE_TEST_SUITE_P(Inputs, ModifyPwdCheckTest,
                         testing::Values(PwdCheck{"12345", "654321", "654321", "原密码长度为6-16位。", 0},
                                         PwdCheck{"12345678901234567", "654321", "654321", "原密码长度为6-16位。", 0},
                                         PwdCheck{"123456", "65432", "65432", "新密码长度为6-16位。", 1},
                                         PwdCheck{"123456", "65432109876543210", "65432109876543210",
                                                  "新密码长度为6-16位。", 1},
                                         PwdCheck{"123456", "654321", "654320", "两次密码不一致", 2},
                                         PwdCheck{"123456", "1234567890123456", "1234567890123456", nullptr, 0},
                                         PwdCheck{"1234567890123456", "654321", "654321", nullptr, 0}));

// Submits twice from one filling of the form: the first attempt is refused and must leave the
// fields as they were, so the second can succeed without typing again.
TEST_F(AccountAndSafeTest, APasswordChangeToastsThenClosesAndARefusalKeepsTheInput) {
  openList();
  auto modify = openFromList<ModifyPwd>(&RVAccountAndSafeCtr::clickChangePwd);
  ASSERT_TRUE(modify);
  EXPECT_EQ(modify->title(), "修改登录密码");
  EXPECT_EQ(modify->pwdField()->frame(), ui::Rect(20, 45, 295, 44));
  EXPECT_EQ(modify->confrimPwdField()->returnKeyType(), ui::ReturnKeyType::send);
  modify->oldPwdField()->setText("123456");
  modify->pwdField()->setText("abcdefg");
  modify->confrimPwdField()->setText("abcdefg");
  shoot("account-modify-pwd");
  // Send on the confirmation submits.
  ASSERT_TRUE(ui().tap(modify->confrimPwdField()));
  // Calls the delegate method that the keyboard's Send key would trigger; the tap before it puts
  // the focus on the confirmation field.
  modify->textFieldShouldReturn(*modify->confrimPwdField());
  ASSERT_TRUE(answer("behavior=alterpwd", 0, Value(), "原密码错误"));
  EXPECT_EQ(overlayText(modify->view()), "原密码错误");
  EXPECT_EQ(modify->oldPwdField()->text(), "123456");

  env_.fastForwardBy(2);
  ASSERT_TRUE(ui().tapText("确定"));
  ASSERT_TRUE(answer("behavior=alterpwd", 1));
  EXPECT_EQ(overlayText(modify->view()), "修改成功！");
  // The screen must still be open 0.99 s after the success and be gone by 1.49 s, which leaves
  // half a second for the delay to end and the pop to finish.
  env_.fastForwardBy(0.99);
  EXPECT_EQ(nav_->topViewController(), modify);
  env_.fastForwardBy(0.5);
  EXPECT_EQ(nav_->topViewController(), list_);
}

// The server gives the account's chat user the new password's digest, which ends the
// chat sign-in kept for the next launch with the old one. The kept sign-in takes the new
// one at once, whatever comes of the chat's new sign-in: the next launch signs in by itself
// also when the screen had gone before the server answered, when the chat server was away
// at the change (it comes back in this run, or only after a kill and a launch). A refused
// change leaves the chat alone.
TEST_F(AccountAndSafeTest, AfterAPasswordChangeTheNextLaunchStillSignsInToChat) {
  // The hub compares digests and not passwords, so the new account state has to be given in this
  // form.
  constexpr const char* kNewDigest = "E57E069F6D203DBB457506D0883BC19F";  // of "secret2"
  // The flags vary what happens between the request and its reply: the user leaves the screen, the
  // chat server cannot be reached, or the app ends before the server returns.
  struct Case {
    const char* name;
    bool screenLeft, serverAway, killed;
  };
  // All rounds run on one fixture, so each has to end as it began: chat server reachable, a fresh
  // chat service, and the screen below the list on top.
  for (const Case c : {Case{"the screen stays", false, false, false}, Case{"the screen left", true, false, false},
                       Case{"the chat server away, back in this run", false, true, false},
                       Case{"the chat server away, the app killed", false, true, true}}) {
    SCOPED_TRACE(c.name);
    // Puts the old digest back, since the round before left the account with the new one.
    hub_->addAccount(kChatUser, kDigest);
    auto chat = chat_->client();
    bool signedIn = false;
    // The callback writes to a local by reference, which is valid because the loop is run until
    // idle within the same round.
    chat->signIn(kChatUser, kDigest, [&](const auto& result) { signedIn = result.ok(); });
    env_.runUntilIdle();
    ASSERT_TRUE(signedIn);
    // Makes the client keep this sign-in for later launches, the very thing the password change
    // must not break.
    chat->setAutoLoginEnabled(true);

    openList();
    auto modify = openFromList<ModifyPwd>(&RVAccountAndSafeCtr::clickChangePwd);
    ASSERT_TRUE(modify);
    modify->oldPwdField()->setText("secret1");
    modify->pwdField()->setText("secret2");
    modify->confrimPwdField()->setText("secret2");
    ASSERT_TRUE(ui().tapText("确定"));
    ASSERT_TRUE(answer("behavior=alterpwd", 0, Value(), "原密码错误"));
    // The one sign-in counted is the test's own from the top of the round. A refused change must
    // add neither a new sign-in nor a passwordChanged call.
    EXPECT_EQ(chat->calls().count("signIn"), 1u);
    EXPECT_EQ(chat->calls().count("passwordChanged"), 0u);
    env_.fastForwardBy(2);
    ASSERT_TRUE(ui().tapText("确定"));
    if (c.screenLeft) {
      ASSERT_TRUE(driver().goBack());
      env_.fastForwardBy(1);
      // Gives up the test's own reference, so that it does not keep the closed screen alive when
      // the answer arrives.
      modify.reset();
    }
    // Done before the reply is given, because the app may sign in to chat as soon as it hears of
    // the success and must then meet the new digest.
    hub_->addAccount(kChatUser, kNewDigest);  // what the server does with the change
    // Also ahead of the reply, so that whatever the app tries with the chat right after the change
    // fails to reach the server.
    if (c.serverAway) { hub_->setReachable(false); }
    ASSERT_TRUE(answer("behavior=alterpwd", 1));
    // When the app lives on, the client has to be signed in again once the server is back, with
    // exactly one session and no leftover from the old password. The killed case skips this and
    // goes to the restart with the server still away.
    if (!c.killed) {
      env_.fastForwardBy(2);
      EXPECT_EQ(nav_->topViewController(), list_);
      hub_->setReachable(true);
      env_.runUntilIdle();
      EXPECT_TRUE(chat->loggedIn());
      EXPECT_EQ(hub_->signedInSessions(kChatUser), 1u);
    }

    // A quit (or a kill) and a launch: the chat service of the next run signs in by itself.
    appDelegate_->setChatService(nullptr);
    // The local pointer, the fixture's and the delegate's all have to be let go; any of them could
    // keep the old client running beside the new one.
    chat.reset();
    chat_.reset();
    env_.runUntilIdle();
    hub_->setReachable(true);
    // The new service opens the same directory as before, so the kept sign-in is all it has to go
    // on.
    chat_ = sdk::ChatService::create(hub_->connect(), home_.dir() / "chat");
    appDelegate_->setChatService(chat_);
    chat_->registerClient("key", "cert", {});
    env_.runUntilIdle();
    // The test makes no signIn call on the new client, so being logged in proves that the kept
    // sign-in held the new digest.
    EXPECT_TRUE(chat_->client()->loggedIn());
    // The killed case has not yet waited for the password screen to close; without this the step
    // back below would start from the wrong screen.
    if (c.killed) { env_.fastForwardBy(2); }
    // Leaves the list, so the next round can push the same list_ object again.
    ASSERT_TRUE(driver().goBack());
    env_.fastForwardBy(1);
  }
}

// A nickname to submit and the refusal expected for it, if any.
struct NickCase {
  const char* name;
  const char* message;  // nullptr: accepted
};

class EditItemCheckTest : public AccountAndSafeTest, public testing::WithParamInterface<NickCase> {};

// Lengths count UTF-16 units: an emoji counts two.
TEST_P(EditItemCheckTest, TheNicknameIsOneToTenUnitsSentAsTyped) {
  const NickCase& c = GetParam();
  openList();
  auto edit = openFromList<EditItemVC>(&RVAccountAndSafeCtr::clickChangeName);
  ASSERT_TRUE(edit);
  edit->nickNameTextField()->setText(c.name);
  ASSERT_TRUE(ui().tapText("确定"));
  if (!c.message) {
    EXPECT_EQ(overlayText(edit->view()), "修改中");
    // The name has to arrive unchanged, surrounding and inner spaces included, together with the
    // user's id and token.
    EXPECT_EQ(sentFields("behavior=modifynickname", {"nickname", "userid", "tokenid"}),
              Value::dictionary({{"nickname", c.name}, {"userid", "10086"}, {"tokenid", "tk-1"}}));
    return;
  }
  EXPECT_EQ(overlayText(edit->view()), c.message);
  EXPECT_TRUE(edit->nickNameTextField()->isFirstResponder());
  EXPECT_EQ(sentCount("behavior=modifynickname"), 0u);
}

// Ten Chinese characters are ten units and pass, eleven do not. Five emoji also make ten units and
// pass, while six make twelve and are refused. Names of spaces count as names, since nothing is
// trimmed.
INSTANTIATE_TEST_SUITE_P(Inputs, EditItemCheckTest,
                         testing::Values(NickCase{"", "昵称不能为空"}, NickCase{"一二三四五六七八九十", nullptr},
                                         NickCase{"一二三四五六七八九十一", "昵称太长"}, NickCase{"😀😀😀😀😀", nullptr},
                                         NickCase{"😀😀😀😀😀😀", "昵称太长"}, NickCase{"   ", nullptr},
                                         NickCase{" 老 王 ", nullptr}));

// Compares the stored nickname after a refusal and after a success, then checks that the list
// picks up the new one by reading it on its return.
TEST_F(AccountAndSafeTest, TheNicknameIsStoredOnSuccessOnlyAndShowsOnReturn) {
  openList();
  auto edit = openFromList<EditItemVC>(&RVAccountAndSafeCtr::clickChangeName);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->title(), "修改昵称");
  EXPECT_EQ(edit->nickNameTextField()->text(), "老王");
  shoot("account-edit-nickname");
  edit->nickNameTextField()->setText("小王");
  ASSERT_TRUE(ui().tapText("确定"));
  ASSERT_TRUE(answer("behavior=modifynickname", 0, Value(), "昵称含有敏感词"));
  EXPECT_EQ(overlayText(edit->view()), "昵称含有敏感词");
  // The typed name must not reach the store before the server has agreed to it.
  EXPECT_EQ(stored("nickname"), Value("老王"));

  env_.fastForwardBy(2);
  ASSERT_TRUE(ui().tapText("确定"));
  ASSERT_TRUE(answer("behavior=modifynickname", 1));
  EXPECT_EQ(overlayText(edit->view()), "修改成功");
  // Stored as soon as the reply is handled, while the editor is still open, so the value is ready
  // when the list reappears.
  EXPECT_EQ(stored("nickname"), Value("小王"));
  env_.fastForwardBy(1.5);
  EXPECT_EQ(nav_->topViewController(), list_);
  EXPECT_EQ(list_->nickName()->text(), "小王");
}

}  // namespace
}  // namespace account::test
