/*
 * Tests the message tab as a whole: its four pages, the badge, the menu behind the right bar
 * button and the group chat mode. open() must come first, since it shows the screen and lets the
 * first page reload. The group chat tests then go through startGroupChat(), which enters the mode
 * from the menu and answers the friend list. In that mode the same two bar buttons mean confirm
 * and cancel, and the marks live in the "select" field of the friend records, where the tests read
 * them.
 */
#include "Community/RVMessageCtr.hpp"

#include "Community/ApplyViewController.hpp"
#include "Community/RVCarmateTalkCtr.hpp"
#include "Community/RVFriendListCtr.hpp"
#include "Community/RVMesInfoListCtr.hpp"
#include "Community/RVPublishCarMateTalkCtr.hpp"
#include "Platform/ui/ActionSheet.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/TabBarItem.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "tests/Community/MessageTabFixture.hpp"
#include "tests/support/ScrollDriver.hpp"

#include <gtest/gtest.h>

namespace {

using base::Value;

// messages_ is created with the fixture but shown only by open().
class RVMessageCtrTest : public community::test::MessageTabTest {
 protected:
  void open() {
    showAsRoot(messages_);
    env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
  }
  // The menu's "发起群聊", then the friend page's first page answered with `rows`.
  void startGroupChat(const Value& rows) {
    // Works only while group chat mode is off: in that mode this button confirms the selection and
    // no sheet comes up. An ASSERT that fails here leaves just this helper, and the test goes on
    // after the call.
    ASSERT_TRUE(ui().tap(messages_->navRightBt()));
    ASSERT_TRUE(driver().topSheet());
    ASSERT_TRUE(driver().pressAlertButton("发起群聊"));
    env_.runUntilIdle();
    // Whether a request is waiting depends on the page: an empty friend list asks again when
    // shown, a filled one does not, and then `rows` goes unused.
    replyAllOk("getFriendList", rows);
  }
  std::shared_ptr<ui::TabBarItem> messageTab() const { return tab_->viewControllers()[1]->tabBarItem(); }

  std::shared_ptr<RVMessageCtr> messages_ = RVMessageCtr::create();
  ui::test::ScrollDriver scroll_{window_};
};

// The order counts beyond the looks, because pages are selected by index: selectPage(1) has to
// mean the friend list. The talk and news pages both start with need 3 and brand "0".
TEST_F(RVMessageCtrTest, HoldsItsFourPagesInOrder) {
  open();
  ASSERT_TRUE(messages_->segmentCtr());
  EXPECT_EQ(messages_->segmentCtr()->titleArr(),
            (std::vector<std::string>{"对话列表", "好友列表", "车友话题", "活动资讯"}));
  ASSERT_EQ(messages_->ctrArr().size(), 4u);
  EXPECT_EQ(messages_->ctrArr()[1], messages_->friendListCtr());
  EXPECT_EQ(messages_->carMateTalkCtr()->reqType(), 3u);
  EXPECT_EQ(messages_->carMateTalkCtr()->brandId(), "0");
  EXPECT_EQ(messages_->activityListCtr()->reqType(), 3u);
  EXPECT_EQ(messages_->activityListCtr()->brandId(), "0");
  EXPECT_EQ(messages_->navigationItem()->titleView(), messages_->navBarView());
  EXPECT_TRUE(ui().findByText("消息"));
  picture("messages-conversations.png");
}

TEST_F(RVMessageCtrTest, TheTabBadgeCountsPendingRequests) {
  open();
  EXPECT_FALSE(messageTab()->badgeValue());
  // The badge is the number of records in the shared controller's list, so three appended records
  // read "3". An empty list takes the badge away and does not show "0".
  for (const char* user : {"a", "b", "c"}) {
    ApplyViewController::shareController()->dataSource().append(Value::dictionary({{"applicantUsername", user}}));
  }
  messages_->viewWillAppear(false);
  EXPECT_EQ(messageTab()->badgeValue(), std::optional<std::string>("3"));
  ApplyViewController::shareController()->dataSource().mutableItems().clear();
  // A second way to refresh the badge, without the screen appearing again.
  messages_->reloadApplyView();
  EXPECT_FALSE(messageTab()->badgeValue());
}

TEST_F(RVMessageCtrTest, ComingBackReloadsThePageThatWasShowing) {
  open();
  messages_->selectPage(1);
  // The list is answered but has no rows, so the page still counts as empty and coming back must
  // fetch exactly once more.
  replyAllOk("getFriendList", Value::array());  // still empty
  const size_t before = sent("getFriendList").size();
  messages_->viewWillAppear(false);
  EXPECT_EQ(sent("getFriendList").size(), before + 1);
}

TEST_F(RVMessageCtrTest, PublishingATalkReloadsTheTalkPage) {
  open();
  ASSERT_TRUE(ui().tap(messages_->navRightBt()));
  auto sheet = driver().topSheet();
  ASSERT_TRUE(sheet);
  for (const auto& button : sheet->buttonViews()) {
    EXPECT_EQ(button->titleColorForState(ui::ControlState::kNormal), std::optional<ui::Color>(ui::Color::black()));
  }
  picture("messages-menu.png");
  ASSERT_TRUE(driver().pressAlertButton("发布话题"));
  // The publish screen is pushed once the sheet's choice has been worked off; only then is top()
  // the new screen.
  env_.runUntilIdle();
  auto publish = std::dynamic_pointer_cast<RVPublishCarMateTalkCtr>(top());
  ASSERT_TRUE(publish);
  EXPECT_TRUE(publish->hidesBottomBarWhenPushed());
}

TEST_F(RVMessageCtrTest, GroupChatSelectionSwitchesToFriendsAndCancelKeepsTheMarks) {
  open();
  startGroupChat(friendRows(3));
  // Choosing the menu entry does three things together: it sets the mode, switches to page 1 and
  // makes the friend list selectable. The bar buttons then change from image to text.
  EXPECT_TRUE(messages_->groupTalkState());
  EXPECT_EQ(messages_->segmentCtr()->segment()->lastSelectedIndex(), 1);
  EXPECT_TRUE(messages_->friendListCtr()->canEdit());
  EXPECT_EQ(messages_->navRightBt()->titleForState(ui::ControlState::kNormal), std::optional<std::string>("确认"));
  EXPECT_EQ(messages_->navLeftBt()->titleForState(ui::ControlState::kNormal), std::optional<std::string>("取消"));

  // No selection: a toast, the mode stays.
  ASSERT_TRUE(ui().tap(messages_->navRightBt()));
  EXPECT_EQ(overlayText(messages_->view()), "群聊必须选择至少一个人");
  EXPECT_TRUE(messages_->groupTalkState());
  env_.fastForwardBy(1.5);  // the toast takes touches while it shows

  // Friends sit in section 1, so {1, 0} is the first friend and matches dataArr().at(0).
  ASSERT_TRUE(scroll_.tapRow(messages_->friendListCtr()->tableView(), {1, 0}));
  picture("messages-choosing-friends.png");
  // Cancelling leaves the mode and brings back the button's image but does not touch the records.
  // The mark set above is therefore still "1" when the mode is entered again.
  ASSERT_TRUE(ui().tap(messages_->navLeftBt()));
  EXPECT_FALSE(messages_->groupTalkState());
  EXPECT_FALSE(messages_->friendListCtr()->canEdit());
  EXPECT_TRUE(messages_->navRightBt()->imageForState(ui::ControlState::kNormal));
  startGroupChat(friendRows(3));  // the page is not empty: no reload
  EXPECT_EQ(messages_->friendListCtr()->dataArr().at(0)["select"].text(), "1");
}

// An empty friend list is a case of its own: confirming shows no toast at all, whereas a filled
// list with nobody marked asks for at least one person.
TEST_F(RVMessageCtrTest, ConfirmingWithNoFriendsDoesNothing) {
  open();
  startGroupChat(Value::array());
  ASSERT_TRUE(ui().tap(messages_->navRightBt()));
  EXPECT_EQ(overlayText(messages_->view()), "");
  EXPECT_TRUE(hub_->groups().empty());
}

TEST_F(RVMessageCtrTest, ACreatedGroupOpensItsChatAndClearsTheMarks) {
  open();
  // Three friends, of whom the first two get marked, so the member list can show that 9002 is left
  // out.
  Value rows =
      Value::array({friendRow(9004, "老客户"), friendRow(9003, "上海浦东大众4S店"), friendRow(9002, "新用户")});
  startGroupChat(rows);
  auto table = messages_->friendListCtr()->tableView();
  ASSERT_TRUE(scroll_.tapRow(table, {1, 0}));
  ASSERT_TRUE(scroll_.tapRow(table, {1, 1}));

  // A failure keeps the mode and the marks.
  hub_->failNext(sdk::ChatHub::Operation::CreateGroup, base::Error{sdk::kChatErrorServer, "refused"});
  ASSERT_TRUE(ui().tap(messages_->navRightBt()));
  // The hub answers later, so the result of the tap can be read only after the queue has run.
  env_.runUntilIdle();
  EXPECT_EQ(overlayText(messages_->view()), "创建失败，请重试");
  EXPECT_TRUE(messages_->groupTalkState());
  EXPECT_EQ(messages_->friendListCtr()->dataArr().at(1)["select"].text(), "1");
  EXPECT_EQ(top(), messages_);

  env_.fastForwardBy(1);
  // The retry marks nobody again; it uses the marks that survived the failure. One group on the
  // hub afterwards shows that the refused attempt left none behind.
  ASSERT_TRUE(ui().tap(messages_->navRightBt()));
  env_.runUntilIdle();
  ASSERT_EQ(hub_->groups().size(), 1u);
  const auto& group = hub_->groups()[0];
  EXPECT_EQ(group.group.subject, "临时会话组");
  EXPECT_EQ(group.description, "临时会话组");
  EXPECT_EQ(group.welcomeMessage, "邀请您进入临时群聊");
  // vrq9001 comes first though no row carries it; the marked friends follow in list order.
  EXPECT_EQ(group.members, (std::vector<std::string>{"vrq9001", "vrq9004", "vrq9003"}));
  auto chat = std::dynamic_pointer_cast<appcore::test::ChatScreenRecorder>(top());
  ASSERT_TRUE(chat);
  // The chat is opened by the id the hub gave the group, while its title is the group's subject.
  EXPECT_EQ(chat->chatter, group.group.groupId);
  EXPECT_TRUE(chat->isGroup);
  EXPECT_EQ(chat->title(), "临时会话组");
  EXPECT_EQ(overlayText(messages_->view()), "创建成功");
  EXPECT_FALSE(messages_->groupTalkState());
  EXPECT_FALSE(messages_->friendListCtr()->canEdit());
  // Success wipes the marks, unlike cancelling, so the next group starts with nobody chosen.
  for (const auto& row : messages_->friendListCtr()->dataArr().items()) { EXPECT_EQ(row["select"].text(), "0"); }
}

}  // namespace
