#include "Community/ApplyViewController.hpp"

#include "AppCore/AppDelegate+ChatService.hpp"
#include "AppCore/ComData.hpp"
#include "AppCore/Openers.hpp"
#include "Community/ApplyFriendCell.hpp"
#include "Community/InvitationManager.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/AlertUtils.hpp"
#include "tests/Community/MessageTabFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using base::Value;

Value friendRequestInfo(const std::string& user, const std::string& message) {
  return Value::dictionary({{"title", "好友申请"},
                            {"username", user},
                            {"nickname", "老客户"},
                            {"avator", ""},
                            {"applyMessage", message},
                            {"applyStyle", 0}});
}

Value joinInfo(const std::string& user, const std::string& groupId, const std::string& groupName) {
  return Value::dictionary({{"title", groupName},
                            {"username", user},
                            {"groupId", groupId},
                            {"groupname", groupName},
                            {"applyMessage", user + "申请加入群组"},
                            {"applyStyle", 2}});
}

class ApplyViewControllerTest : public community::test::MessageTabTest {
 protected:
  std::shared_ptr<ApplyViewController> requests_ = ApplyViewController::shareController();

  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const auto& entry : requests_->dataSource().items()) {
      out.push_back(entry["applicantUsername"].text() + ":" + entry["reason"].text());
    }
    return out;
  }
  size_t stored() {
    return InvitationManager::sharedInstance()
        .applyEmtitiesWithloginUser("vrq9001")
        .value_or(std::vector<ApplyEntity>{})
        .size();
  }
  std::shared_ptr<ApplyFriendCell> row(int index) {
    return std::dynamic_pointer_cast<ApplyFriendCell>(
        requests_->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, index}));
  }
  // vrq9003 asks to join a group of ours and vrq9004 (on the client returned) to be our
  // friend; the screen accepts both while the chat server is away.
  std::shared_ptr<sdk::ChatClient> acceptBothWhileTheChatServerIsAway() {
    auto other = sdk::ChatClient::create(hub_->connect(), home_.dir() / "other" / "account.json");
    other->signIn("vrq9004", "pw", [](const auto&) {});
    env_.runUntilIdle();
    EXPECT_TRUE(other->requestBuddy("vrq9001", "你好").ok());
    std::optional<sdk::ChatGroup> group;
    chat()->createGroup("周末自驾", "", {}, "", {}, [&](const auto& made) { group = made.value(); });
    env_.runUntilIdle();
    if (!group) {
      ADD_FAILURE() << "no group";
      return other;
    }
    requests_->addNewApply(joinInfo("vrq9003", group->groupId, group->subject));
    requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));
    push(requests_);
    hub_->setReachable(false);
    env_.runUntilIdle();
    EXPECT_TRUE(ui().tap(row(1)->addButton()));  // the join application
    EXPECT_TRUE(ui().tap(row(0)->addButton()));  // the friend request
    EXPECT_TRUE(replyOk("addfriend"));
    env_.runUntilIdle();
    return other;
  }
};

TEST_F(ApplyViewControllerTest, NewRequestsGoOnTopAndRepeatedFriendRequestsOnlyMove) {
  requests_->addNewApply(Value::dictionary({{"applyStyle", 0}, {"applyMessage", "no user"}}));
  requests_->addNewApply(Value());
  EXPECT_TRUE(requests_->dataSource().items().empty());

  requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));
  requests_->addNewApply(friendRequestInfo("vrq9003", "我是经销商"));
  requests_->addNewApply(friendRequestInfo("vrq9004", "再加一次"));
  EXPECT_EQ(listed(), (std::vector<std::string>{"vrq9004:再加一次", "vrq9003:我是经销商"}));
  EXPECT_EQ(stored(), 2u);
  auto kept = InvitationManager::sharedInstance().applyEmtitiesWithloginUser("vrq9001");
  EXPECT_EQ(kept->front().reason, Value("你好"));  // the stored copy keeps its reason

  // A join application names its group: a second one is a second row.
  requests_->addNewApply(joinInfo("vrq9004", "g1", "周末自驾"));
  requests_->addNewApply(joinInfo("vrq9004", "g2", "上海车友会"));
  EXPECT_EQ(requests_->dataSource().size(), 4u);
  EXPECT_EQ(stored(), 4u);

  // The list comes back from the store at the next login, oldest first.
  requests_->loadDataSourceFromLocalDB();
  EXPECT_EQ(listed().front(), "vrq9004:你好");
  EXPECT_EQ(requests_->dataSource().size(), 4u);
}

TEST_F(ApplyViewControllerTest, WithoutAChatAccountTheListStaysEmpty) {
  requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));
  chat()->logOff(false, [](const auto&) {});
  env_.runUntilIdle();
  requests_->loadDataSourceFromLocalDB();
  EXPECT_TRUE(requests_->dataSource().items().empty());
  EXPECT_EQ(stored(), 1u);  // kept for the next login
}

// A logout and another account's login in the same run: the list, its count and its
// table are the new account's, and the first account finds its own again.
TEST_F(ApplyViewControllerTest, AnotherAccountSignedInListsItsOwnRequestsNotThoseOfTheOneBefore) {
  auto signInAs = [this](const char* name) {
    chat()->logOff(false, [](const auto&) {});
    env_.runUntilIdle();
    chat()->signIn(name, "pw", [](const auto&) {});
    env_.runUntilIdle();
  };
  requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));
  ASSERT_EQ(requests_->dataSource().size(), 1u);

  signInAs("vrq9003");
  EXPECT_TRUE(requests_->dataSource().items().empty());
  EXPECT_EQ(requests_->tableView()->numberOfRowsInSection(0), 0);
  requests_->addNewApply(friendRequestInfo("vrq9004", "也加你"));
  EXPECT_EQ(listed(), std::vector<std::string>{"vrq9004:也加你"});
  EXPECT_EQ(InvitationManager::sharedInstance()
                .applyEmtitiesWithloginUser("vrq9003")
                .value_or(std::vector<ApplyEntity>{})
                .size(),
            1u);
  EXPECT_EQ(stored(), 1u);

  signInAs("vrq9001");
  EXPECT_EQ(listed(), std::vector<std::string>{"vrq9004:你好"});
}

TEST_F(ApplyViewControllerTest, RowsShowTheApplicantOrTheGroupNotice) {
  requests_->addNewApply(joinInfo("vrq9003", "g1", "周末自驾"));
  Value noNick = friendRequestInfo("vrq9004", "");
  noNick.remove("nickname");
  requests_->addNewApply(noNick);
  push(requests_);
  EXPECT_EQ(requests_->title(), base::Bundle::localizedString("title.apply"));
  auto friendRow = row(0);
  ASSERT_TRUE(friendRow);
  EXPECT_EQ(friendRow->titleLabel()->text(), "vrq9004");
  EXPECT_EQ(friendRow->contentLabel()->frame(), ui::Rect());  // no reason: the title takes the row
  auto groupRow = row(1);
  ASSERT_TRUE(groupRow);
  EXPECT_EQ(groupRow->titleLabel()->text(), base::Bundle::localizedString("title.groupApply"));
  EXPECT_EQ(groupRow->contentLabel()->text(), "vrq9003申请加入群组");
  picture("apply-two-requests.png");
  {  // the back arrow where the bar's own back button draws it, not against the edge
    auto items = driver().visibleViewController()->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    auto back = std::dynamic_pointer_cast<ui::Button>(items.back()->customView());
    ASSERT_TRUE(back);
    back->layoutIfNeeded();
    const ui::Rect arrow = back->imageView()->convertRectToView(back->imageView()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(arrow.x(), ui::NavigationBar::kEdgeMargin);
  }
}

TEST_F(ApplyViewControllerTest, RowHeightsFollowTheReason) {
  EXPECT_EQ(ApplyFriendCell::heightWithContent(""), 60);
  EXPECT_EQ(ApplyFriendCell::heightWithContent("你好"), 60);
  const std::string longReason(60, 'x');
  const double text =
      ui::TextLayout::boundingSize(longReason, ui::Font::system(14), ui::Size{140, 0}, ui::LineBreakMode::charWrap)
          .height;
  ASSERT_GT(text, 20);
  EXPECT_DOUBLE_EQ(ApplyFriendCell::heightWithContent(longReason), text + 40);
}

TEST_F(ApplyViewControllerTest, AcceptingAFriendRequestAddsTheFriendAndClosesAfterASecond) {
  auto other = sdk::ChatClient::create(hub_->connect(), home_.dir() / "other" / "account.json");
  other->signIn("vrq9004", "pw", [](const auto&) {});
  env_.runUntilIdle();
  ASSERT_TRUE(other->requestBuddy("vrq9001", "你好").ok());
  env_.runUntilIdle();
  requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));
  push(requests_);
  ASSERT_TRUE(ui().tap(row(0)->addButton()));
  // Gone from the list at once, before the server answers; stored until the chat server
  // has the answer.
  EXPECT_TRUE(requests_->dataSource().items().empty());
  EXPECT_EQ(stored(), 1u);
  ASSERT_EQ(sent("addfriend").size(), 1u);
  EXPECT_EQ(field(sent("addfriend")[0], "friendusernamehx"), "vrq9004");
  EXPECT_EQ(overlayText(requests_->view()), "接受中");

  EXPECT_TRUE(other->contactList().at(0).isPendingApproval) << "the chat server waits for the product server";
  ASSERT_TRUE(replyOk("addfriend"));
  env_.runUntilIdle();
  EXPECT_EQ(overlayText(requests_->view()), "成功");
  EXPECT_EQ(stored(), 0u);
  EXPECT_TRUE(ComData::handoffs().refreshFriendList);
  // The request ends on the chat server too: the requester has a friend, not a request sent.
  EXPECT_EQ(other->contactList(), (std::vector<sdk::ChatBuddy>{{"vrq9001", 1, false}}));
  env_.fastForwardBy(0.9);
  EXPECT_EQ(top(), requests_);
  env_.fastForwardBy(0.5);
  EXPECT_NE(top(), requests_);
}

// Nobody accepted it: the row comes back with the failure said, and a second tap works.
TEST_F(ApplyViewControllerTest, AFailedAddListsTheRequestAgainWithTheFailureSaid) {
  struct Failure {
    const char* what;
    std::function<void()> answer;
    const char* said;
  };
  const Failure failures[] = {
      {"refused", [&] { ASSERT_TRUE(replyFail("addfriend", "该用户不存在")); }, "该用户不存在"},
      {"no answer",
       [&] {
         auto id = transport_->findPending("behavior=addfriend");
         ASSERT_TRUE(id);
         transport_->fail(*id, base::Error{28, "timed out"});
         env_.runUntilIdle();
       },
       "连接超时，请稍后再试。"},
  };
  requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));
  push(requests_);
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    ASSERT_TRUE(ui().tap(row(0)->addButton()));
    EXPECT_TRUE(requests_->dataSource().items().empty());
    failure.answer();
    EXPECT_EQ(overlayText(requests_->view()), failure.said);
    ASSERT_EQ(listed(), std::vector<std::string>{"vrq9004:你好"});
    EXPECT_EQ(row(0)->titleLabel()->text(), "老客户");
    EXPECT_EQ(stored(), 1u);
    EXPECT_FALSE(ComData::handoffs().refreshFriendList);
    env_.fastForwardBy(AlertUtils::kToastSeconds);  // the toast goes and the row can be tapped
  }
  EXPECT_EQ(sent("addfriend").size(), 2u);
}

TEST_F(ApplyViewControllerTest, RejectingAFriendRequestTheServiceRefusesKeepsIt) {
  requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));  // never asked on the chat server
  push(requests_);
  ASSERT_TRUE(ui().tap(row(0)->refuseButton()));
  env_.runUntilIdle();
  EXPECT_EQ(requests_->dataSource().size(), 1u);
  EXPECT_EQ(stored(), 1u);
  EXPECT_TRUE(ui().findByText(base::Bundle::localizedString("rejectFail")));

  // Once the request really is on the server, rejecting it succeeds.
  auto other = sdk::ChatClient::create(hub_->connect(), "");
  other->signIn("vrq9004", "pw", [](const auto&) {});
  env_.runUntilIdle();
  ASSERT_TRUE(other->requestBuddy("vrq9001", "你好").ok());
  env_.runUntilIdle();
  ASSERT_TRUE(ui().tap(row(0)->refuseButton()));
  env_.runUntilIdle();
  EXPECT_TRUE(requests_->dataSource().items().empty());
  EXPECT_EQ(stored(), 0u);
  EXPECT_TRUE(sent("addfriend").empty());
}

TEST_F(ApplyViewControllerTest, GroupRequestsAnswerTheChatServiceOnly) {
  // A group invitation (style 1) accepted: only the row goes.
  Value invitation = joinInfo("vrq9003", "g9", "自驾群");
  invitation.set("applyStyle", 1);
  requests_->addNewApply(invitation);
  push(requests_);
  ASSERT_TRUE(ui().tap(row(0)->addButton()));
  EXPECT_TRUE(requests_->dataSource().items().empty());

  // A join application to a group that is not ours: the service refuses, the row stays.
  requests_->addNewApply(joinInfo("vrq9004", "no-such-group", "周末自驾"));
  ASSERT_TRUE(ui().tap(row(0)->addButton()));
  env_.runUntilIdle();
  EXPECT_EQ(requests_->dataSource().size(), 1u);
  EXPECT_TRUE(ui().findByText(base::Bundle::localizedString("acceptFail")));

  // Rejected, it goes with a reason naming the group.
  ASSERT_TRUE(ui().tap(row(0)->refuseButton()));
  EXPECT_TRUE(requests_->dataSource().items().empty());
  auto declined = chat()->calls().callsNamed("declineJoinApplication");
  ASSERT_EQ(declined.size(), 1u);
  EXPECT_NE(declined[0].arguments["reason"].text().find("周末自驾"), std::string::npos);
  EXPECT_TRUE(sent("addfriend").empty());
}

// Answered while the chat server is away: the row goes, the stored request stays (the next
// launch would list it again) until the server has the answer, and "成功" waits for it too.
TEST_F(ApplyViewControllerTest, TheStoredRequestGoesOnlyOnceTheChatServerHasTheAnswer) {
  auto other = acceptBothWhileTheChatServerIsAway();
  EXPECT_TRUE(requests_->dataSource().items().empty());
  EXPECT_EQ(stored(), 2u);
  EXPECT_NE(overlayText(requests_->view()), "成功");
  EXPECT_FALSE(ui().findByText(base::Bundle::localizedString("acceptFail")));
  EXPECT_EQ(hub_->groups().at(0).members, std::vector<std::string>{"vrq9001"});

  hub_->setReachable(true);
  env_.runUntilIdle();
  EXPECT_EQ(stored(), 0u);
  EXPECT_EQ(overlayText(requests_->view()), "成功");
  EXPECT_EQ(hub_->groups().at(0).members, (std::vector<std::string>{"vrq9001", "vrq9003"}));
  EXPECT_EQ(other->contactList(), (std::vector<sdk::ChatBuddy>{{"vrq9001", 1, false}}));
}

// Answered while the chat server is away, and the app quits before it is back: the next
// launch does not list the requests again (answering a friend request again would add the
// friend on the product server twice), and their stored copies go once the server has the
// answers, which only this run hears of.
TEST_F(ApplyViewControllerTest, AnAnswerSentOnlyAtTheNextLaunchEndsItsStoredRequestThen) {
  chat()->setAutoLoginEnabled(true);  // as a login leaves it
  auto other = acceptBothWhileTheChatServerIsAway();
  ASSERT_EQ(stored(), 2u);

  // The app quits; the server comes back; the app starts again.
  nav_->setViewControllers({ui::ViewController::create()}, /*animated=*/false);
  requests_.reset();
  ApplyViewController::resetForTesting();
  std::weak_ptr<sdk::ChatClient> quit = chat();
  appDelegate_->setChatService(sdk::ChatService::create(hub_->connect(), home_.dir() / "chat"));
  env_.runUntilIdle();
  ASSERT_TRUE(quit.expired());
  hub_->setReachable(true);
  openers().pendingRequests = [] { return ApplyViewController::shareController(); };
  ChatService::chatServiceApplication(*appDelegate_, *ui::Application::sharedApplication(), Value());
  requests_ = ApplyViewController::shareController();
  requests_->loadDataSourceFromLocalDB();  // the launch's login-state change
  EXPECT_TRUE(listed().empty()) << "answered already";
  EXPECT_EQ(stored(), 2u);

  env_.runUntilIdle();
  ASSERT_TRUE(chat()->loggedIn());
  EXPECT_EQ(stored(), 0u);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(hub_->groups().at(0).members, (std::vector<std::string>{"vrq9001", "vrq9003"}));
  EXPECT_EQ(other->contactList(), (std::vector<sdk::ChatBuddy>{{"vrq9001", 1, false}}));
  EXPECT_EQ(sent("addfriend").size(), 1u);
}

// An answer the server refuses for good in a later run: its request is listed again, to be
// answered anew.
TEST_F(ApplyViewControllerTest, AnAnswerRefusedInALaterRunListsItsRequestAgain) {
  requests_->addNewApply(friendRequestInfo("vrq9004", "你好"));  // never asked on the chat server
  openers().pendingRequests = [] { return ApplyViewController::shareController(); };
  ChatService::registerChatServiceNotification(*appDelegate_);
  hub_->setReachable(false);
  env_.runUntilIdle();
  ASSERT_TRUE(chat()->declineBuddyRequest("vrq9004", "").ok());  // given by an earlier run
  env_.runUntilIdle();
  requests_->loadDataSourceFromLocalDB();
  EXPECT_TRUE(listed().empty());
  hub_->setReachable(true);
  env_.runUntilIdle();
  EXPECT_EQ(listed(), std::vector<std::string>{"vrq9004:你好"});
  EXPECT_EQ(stored(), 1u);
}

}  // namespace
