/*
 * Drives the screen that shows another member and lets the user ask for friendship. A test opens
 * the screen on a record, taps the add button, answers the prompt if one appears, and then looks
 * at the hint on the window, the alert and the requests recorded by the chat client. The checks on
 * the record and on the signed-in account come before any prompt, and the prompt comes before any
 * request. PeopleTest supplies the signed-in session and the chat server in the process.
 */
#include "Community/PersonInfoCtr.hpp"

#include "AppCore/SessionStore.hpp"
#include "Community/BuddyRequest.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "tests/Community/PeopleFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace community::test {
namespace {

using base::Value;

// A record that passes the checks before the prompt: it has a chat account, is not yet a friend
// and has a user name. Tests change single keys of it, so any refusal comes from the changed key
// or from the session.
Value personMate() {
  return Value::dictionary({{"ischat", 1},
                            {"nickname", "老司机"},
                            {"avator", "http://img.test/a.png"},
                            {"bgurl", "http://img.test/bg.jpg"},
                            {"username", "13912345005"},
                            {"usernamehx", "stranger"},
                            {"requirementtype", 2},
                            {"requirementbatch", "吉利"},
                            {"isfriend", 0}});
}

class PersonInfoScreenTest : public PeopleTest {
 protected:
  // The record is set before the push, so the screen already has it when it is shown. Each call
  // makes a new screen and points screen_ at it, which lets loops open one per case.
  void open(const Value& info) {
    screen_ = PersonInfoCtr::create();
    screen_->setInformation(info);
    push(screen_);
  }
  void tapAdd() {
    ASSERT_TRUE(ui().tap(screen_->addFriend()));
    env_.runUntilIdle();
  }

  std::shared_ptr<PersonInfoCtr> screen_;
};

TEST_F(PersonInfoScreenTest, ShowsTheMemberUnderTheHeader) {
  open(personMate());
  EXPECT_EQ(screen_->title(), "老司机");
  EXPECT_EQ(screen_->nameLabel()->text(), "老司机");
  // The number keeps its first three and last four digits: 13912345005 becomes 139, four stars,
  // 5005.
  EXPECT_EQ(screen_->phone()->text(), "139****5005");
  EXPECT_EQ(screen_->requirement()->text(), "我要保养");
  EXPECT_EQ(screen_->brand()->text(), "吉利");
  EXPECT_EQ(screen_->backgroundImage()->frame(), ui::Rect(0, -120, 320, 320));
  EXPECT_EQ(screen_->avatar()->frame(), ui::Rect(20, 170, 50, 50));
  EXPECT_EQ(screen_->nameLabel()->frame().x(), 80);
  EXPECT_EQ(screen_->nameLabel()->frame().y(), 210);
  EXPECT_EQ(screen_->tableView()->tableHeaderView()->frame().height(), PersonInfoCtr::kHeaderHeight);
  EXPECT_EQ(screen_->addFriend()->layer().cornerRadius(), 5);
  picture("person_info.png");
}

TEST_F(PersonInfoScreenTest, PhoneAndNeedFollowTheirRules) {
  struct Case {
    Value username;
    Value need;
    const char* phone;
    const char* shown;
  };
  const Case cases[] = {
      {"13912345005", 0, "139****5005", "我要买车"},
      {"1391234500", 1, "1391234500", "我要买车险"},  // ten digits: as it is
      {"", 3, "未绑定", "随便看看"},                  // no user name keeps the caption
      {Value(), Value(), "未绑定", "我要买车"},       // a missing need reads 0
      {"wx_laozhou", 5, "wx_laozhou", "暂无"},        // an unknown need keeps the caption
  };
  // A fresh record for each case keeps one case's changes out of the next. Masking applies to the
  // eleven-digit number; the ten-digit one and the one starting with wx_ are shown unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    Value info = personMate();
    info.set("username", c.username);
    info.set("requirementtype", c.need);
    open(info);
    EXPECT_EQ(screen_->phone()->text(), c.phone);
    EXPECT_EQ(screen_->requirement()->text(), c.shown);
  }
}

TEST_F(PersonInfoScreenTest, RefusalsComeFirstInTheirOrderAndSendNothing) {
  struct Case {
    const char* name;
    const char* key;
    Value value;
    const char* userType;
    bool phoneBound;
    const char* hint;
  };
  // The rows fix the order of the checks: the friend who meets a non-member gets the friend hint,
  // so friendship is tested before membership. isfriend counts both as the number 1 and as the
  // text "1". An empty username ends the tap without a hint.
  const Case cases[] = {
      // An incomplete account is refused even before the phone binding.
      {"incomplete", "usernamehx", "", "1", false, "对方账号信息不完整，不能加为好友"},
      {"friend", "isfriend", 1, "1", true, "已经是好友了"},
      {"friend, non-member", "isfriend", "1", "2", true, "已经是好友了"},
      {"non-member", "isfriend", 0, "2", true, "非会员不能加好友"},
      {"no user name", "username", "", "1", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the session record that PeopleTest set, since the member type and the bound phone
    // are read from there and not from the member's record.
    SessionStore::current().setRecord("7", "", "token7", c.userType, c.phoneBound ? "13800000000" : "", "小王");
    Value info = personMate();
    info.set(c.key, c.value);
    open(info);
    tapAdd();
    EXPECT_EQ(hint(), c.hint);
    EXPECT_FALSE(driver().topAlert());
    EXPECT_EQ(top(), screen_);
    EXPECT_TRUE(sentRequests().empty());
    env_.fastForwardBy(3);  // the hint goes
  }
}

TEST_F(PersonInfoScreenTest, AnUnboundPhoneOpensTheBindingInstead) {
  SessionStore::current().setRecord("7", "", "token7", "1", "", "小王");
  open(personMate());
  tapAdd();
  env_.fastForwardBy(1);
  EXPECT_EQ(top()->title(), "RVBindingPhoneCtr");
  EXPECT_FALSE(driver().topAlert());
}

TEST_F(PersonInfoScreenTest, AContactAlreadyFollowedOrAskedIsRefusedWithAnAlert) {
  befriend();
  // Together with befriend() this sets up both states: friend1 is a contact, stranger has a
  // request waiting.
  ASSERT_TRUE(client()->requestBuddy("stranger", "x").ok());  // asked, no answer yet
  struct Case {
    const char* username;
    const char* title;
  };
  const Case cases[] = {
      {"friend1", "'friend1'已经是你的好友了"},
      {"stranger", "你已经向'stranger'发送过请求了"},
  };
  // Counted after the setup, because the request to stranger made above is already in the list.
  const size_t before = sentRequests().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.username);
    Value info = personMate();
    info.set("username", c.username);
    open(info);
    tapAdd();
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), c.title);
    EXPECT_EQ(alert->message(), "");
    picture(std::string("person_info_refused_") + c.username + ".png");
    EXPECT_TRUE(driver().pressAlertButton("确定"));
    env_.runUntilIdle();
  }
  EXPECT_EQ(sentRequests().size(), before);
}

TEST_F(PersonInfoScreenTest, TheGreetingPromptSendsTheRequest) {
  struct Case {
    const char* typed;
    const char* button;
    const char* sent;  // nullptr: nothing sent
  };
  // The greeting is put together from the chat user name, a full-width colon and the typed text:
  // "me" plus "hi" gives "me：hi". Two blanks count as typed text and are sent untrimmed; an empty
  // field gets the fixed invitation instead.
  const Case cases[] = {
      {"你好，一起去试驾", "确定", "me：你好，一起去试驾"},
      {"  ", "确定", "me：  "},
      {"", "确定", "me邀请你加为好友"},
      {"算了", "取消", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const size_t before = sentRequests().size();
    open(personMate());
    tapAdd();
    auto alert = driver().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "说点什么吧");
    EXPECT_EQ(alert->alertViewStyle(), ui::AlertViewStyle::plainTextInput);
    ASSERT_TRUE(answerPrompt(c.typed, c.button));
    if (!c.sent) {
      EXPECT_EQ(sentRequests().size(), before);
      EXPECT_EQ(hint(), "");
      continue;
    }
    ASSERT_EQ(sentRequests().size(), before + 1);
    // The request goes to the record's usernamehx, not to its username, which holds the phone
    // number.
    EXPECT_EQ(sentRequests().back()["username"].text(), "stranger");
    EXPECT_EQ(sentRequests().back()["message"].text(), c.sent);
    EXPECT_EQ(hint(), "发送申请成功");
    EXPECT_EQ(top(), screen_);  // the screen stays
    EXPECT_EQ(overlayText(screen_->view()), "");
    // Lets the success hint run out, because the cancelled case at the end expects no hint on the
    // window.
    env_.fastForwardBy(3);
  }
}

TEST_F(PersonInfoScreenTest, ARefusedRequestSaysSo) {
  // Set up before the tap, so the first request that reaches the server is the one to fail. The
  // prompt still appears, as the failure comes after it is answered.
  hub_->failNext(sdk::ChatHub::Operation::RequestBuddy, base::Error{sdk::kChatErrorNotFound, "no such user"});
  open(personMate());
  tapAdd();
  ASSERT_TRUE(answerPrompt("hi", "确定"));
  EXPECT_EQ(hint(), "发送申请失败，请重新操作");
  EXPECT_EQ(top(), screen_);
  picture("person_info_failed.png");
}

// With the chat server away the request is kept and goes out once it is back: the screen
// waits a moment for an answer, then says it is sent, not that it failed.
TEST_F(PersonInfoScreenTest, ARequestMadeWhileTheChatServerIsAwayIsSentWhenItIsBack) {
  // The second client has to sign in while the server can still be reached; it is needed later to
  // accept the request.
  auto asked = sdk::ChatClient::create(hub_->connect(), "");
  asked->signIn("stranger", "pw", [](const auto&) {});
  hub_->setReachable(false);
  env_.runUntilIdle();
  open(personMate());
  tapAdd();
  ASSERT_TRUE(answerPrompt("hi", "确定"));
  EXPECT_EQ(overlayText(screen_->view()), "正在发送申请...");
  // Steps to 0.1 seconds before the end of the wait, then over it, so the progress text must last
  // the full kSendWaitSeconds. The limit is taken from BuddyRequest, and a changed wait needs no
  // change here.
  env_.fastForwardBy(BuddyRequest::kSendWaitSeconds - 0.1);
  EXPECT_EQ(overlayText(screen_->view()), "正在发送申请...");
  env_.fastForwardBy(0.1);
  EXPECT_EQ(hint(), "发送申请成功");
  EXPECT_EQ(overlayText(screen_->view()), "");

  hub_->setReachable(true);
  env_.runUntilIdle();
  EXPECT_TRUE(client()->pendingActions().empty());
  // On the server now: the one asked can accept it.
  std::optional<bool> accepted;
  ASSERT_TRUE(asked->acceptBuddyRequest("me", [&](const base::Status& s) { accepted = s.ok(); }).ok());
  env_.runUntilIdle();
  EXPECT_EQ(accepted, true);
  // Acceptance reaches the asking side as well: stranger now stands in the contact list of "me".
  EXPECT_EQ(client()->contactList(), (std::vector<sdk::ChatBuddy>{{"stranger", 1, false}}));
}

}  // namespace
}  // namespace community::test
