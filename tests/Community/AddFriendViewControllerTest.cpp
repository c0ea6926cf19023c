/*
 * Drives the add-friend screen from a typed name to a sent request, checking the table, the alerts
 * and the chat client's call log along the way. A search only fills or keeps the one-row list.
 * Tapping that row either raises a refusal or opens the greeting prompt, whose answer sends the
 * request. The tests therefore search before they tap, and let the fixture's environment run until
 * idle before reading results.
 */
#include "Community/AddFriendViewController.hpp"

#include "Community/AddFriendCell.hpp"
#include "Community/ApplyViewController.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "tests/Community/PeopleFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace community::test {
namespace {

using base::Value;

class AddFriendViewControllerTest : public PeopleTest {
 protected:
  // The member initializer below has already created screen_ when this body runs, so it can be
  // pushed here, on top of the plain controller.
  AddFriendViewControllerTest() {
    push(ui::ViewController::create());  // something to go back to
    push(screen_);
  }
  // Types the name and presses the search button.
  void search(const std::string& name) {
    screen_->textField()->setText(name);
    screen_->searchAction();
    env_.runUntilIdle();
  }
  void tapRow() {
    // A failed ASSERT returns from this helper only. The calling test carries on, so callers still
    // check for the alert themselves.
    ASSERT_EQ(screen_->tableView()->numberOfRowsInSection(0), 1);
    screen_->didSelectRowAtIndexPath(*screen_->tableView(), ui::IndexPath::forRow(0, 0));
    env_.runUntilIdle();
  }

  std::shared_ptr<AddFriendViewController> screen_ = AddFriendViewController::create();
};

TEST_F(AddFriendViewControllerTest, SetsUpTheSearchFieldOverTheTable) {
  EXPECT_EQ(screen_->title(), "添加好友");
  EXPECT_EQ(screen_->headerView()->frame().height(), AddFriendViewController::kHeaderHeight);
  EXPECT_EQ(screen_->textField()->frame(), ui::Rect(10, 10, 300, 40));
  EXPECT_EQ(screen_->textField()->placeholder(), "输入要查找的好友账号");
  EXPECT_EQ(screen_->textField()->returnKeyType(), ui::ReturnKeyType::done);
  EXPECT_TRUE(ui().findByText("查找"));
  EXPECT_EQ(screen_->tableView()->numberOfRowsInSection(0), 0);
  picture("add_friend.png");
}

TEST_F(AddFriendViewControllerTest, TheTypedNameBecomesTheOneRow) {
  // The empty search comes first, while the list is still empty, so a size of 0 shows that no row
  // was made.
  search("");  // nothing typed: nothing happens
  EXPECT_EQ(screen_->dataSource().size(), 0u);
  search("stranger");
  ASSERT_EQ(screen_->dataSource().size(), 1u);
  auto cell = std::dynamic_pointer_cast<AddFriendCell>(
      screen_->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "stranger");
  EXPECT_EQ(cell->addLabel()->text(), "添加");
  EXPECT_EQ(cell->addLabel()->frame().y(), (AddFriendViewController::kRowHeight - AddFriendCell::kBadgeHeight) / 2);
  EXPECT_TRUE(client()->calls().callsNamed("requestBuddy").empty());  // no lookup
  picture("add_friend_result.png");
}

TEST_F(AddFriendViewControllerTest, RefusesTheOwnNameAndAUserWhoAlreadyAsked) {
  // Leaves one known row in the list, so that the refused names below can be seen not to replace
  // it.
  search("stranger");
  ApplyViewController::shareController()->addNewApply(
      Value::dictionary({{"username", "friend1"}, {"applyStyle", 0}, {"applyMessage", "hi"}}));
  ApplyViewController::shareController()->addNewApply(
      Value::dictionary({{"username", "group9"}, {"applyStyle", 2}, {"groupId", "g1"}, {"groupname", "车友群"}}));
  struct Case {
    const char* name;
    const char* message;  // nullptr: listed
  };
  // The order matters: group9 is listed and replaces the "stranger" row, so the refused names,
  // which expect that row, come before it. Its application has style 2 and a group, and unlike
  // friend1's style 0 request it does not block the search.
  const Case cases[] = {
      {"me", "不能添加自己为好友"},
      {"friend1", "'friend1'已经邀请过你了，请到申请列表里处理"},
      {"group9", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    search(c.name);
    auto alert = driver().topAlert();
    if (!c.message) {
      EXPECT_FALSE(alert);
      EXPECT_EQ(screen_->dataSource().at(0).text(), c.name);
      continue;
    }
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), c.message);
    EXPECT_EQ(screen_->dataSource().at(0).text(), "stranger");  // the list stays
    // Closes the alert so that topAlert() in the next round cannot return this one.
    EXPECT_TRUE(driver().pressAlertButton("确定"));
    env_.runUntilIdle();
  }
}

TEST_F(AddFriendViewControllerTest, AFriendOrAContactAskedIsRefusedAndAnUnansweredOneMayBeAskedAgain) {
  befriend();
  ASSERT_TRUE(client()->requestBuddy("stranger", "x").ok());
  // The search lists both names as usual; the refusal comes at the tap, with its text in the
  // alert's title.
  search("friend1");
  tapRow();
  ASSERT_TRUE(driver().topAlert());
  EXPECT_EQ(driver().topAlert()->title(), "'friend1'已经是你的好友了");
  EXPECT_TRUE(driver().pressAlertButton("确定"));
  search("stranger");
  tapRow();
  ASSERT_TRUE(driver().topAlert());
  EXPECT_EQ(driver().topAlert()->title(), "你已经向'stranger'发送过请求了");
  EXPECT_TRUE(driver().pressAlertButton("确定"));
  EXPECT_EQ(client()->calls().callsNamed("requestBuddy").size(), 1u);  // only the set-up's
}

TEST_F(AddFriendViewControllerTest, TheGreetingSendsTheRequestAndCloses) {
  search("stranger");
  tapRow();
  ASSERT_TRUE(driver().topAlert());
  EXPECT_EQ(driver().topAlert()->message(), "说点什么吧");
  picture("add_friend_prompt.png");
  // Cancelling sends nothing even with text typed, and the row can be tapped again.
  ASSERT_TRUE(answerPrompt("取消", "取消"));
  EXPECT_TRUE(sentRequests().empty());
  tapRow();
  ASSERT_TRUE(answerPrompt("  ", "确定"));
  ASSERT_EQ(sentRequests().size(), 1u);
  EXPECT_EQ(sentRequests()[0]["username"].text(), "stranger");
  // Two spaces count as a greeting: they are sent unchanged after the sender's name and a
  // full-width colon.
  EXPECT_EQ(sentRequests()[0]["message"].text(), "me：  ");
  EXPECT_EQ(hint(), "发送申请成功");
  // The hint is read before the clock moves, since the screen has closed once this second is over.
  env_.fastForwardBy(1);
  EXPECT_NE(top(), screen_);
}

TEST_F(AddFriendViewControllerTest, ARefusedRequestKeepsTheScreen) {
  // Set before the prompt is answered, so that the request sent there is the one that fails.
  hub_->failNext(sdk::ChatHub::Operation::RequestBuddy, base::Error{sdk::kChatErrorNotFound, "no such user"});
  search("stranger");
  tapRow();
  ASSERT_TRUE(answerPrompt("", "确定"));
  // An empty greeting is replaced by a default sentence that starts with the sender's name. The
  // failed request is still among those sent.
  EXPECT_EQ(sentRequests().at(0)["message"].text(), "me邀请你加为好友");
  EXPECT_EQ(hint(), "发送申请失败，请重新操作");
  env_.fastForwardBy(1);
  EXPECT_EQ(top(), screen_);
  EXPECT_EQ(overlayText(screen_->view()), "");
}

}  // namespace
}  // namespace community::test
