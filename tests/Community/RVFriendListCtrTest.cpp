/*
 * Runs the friend page inside the message tab and checks its paging, search, deletion, taps,
 * request count and selection mode against scripted answers. The table keeps the friend requests'
 * row in section 0 and the friends in section 1, which exists only while there are friends.
 * openFriends() must come first in a test: it selects the page, answers the requests that causes
 * and notes how many there were, so later counts cover the test's own actions. Some tests also
 * work through state shared across screens: the session, the refresh flag and the single request
 * screen.
 */
#include "Community/RVFriendListCtr.hpp"

#include "AppCore/ComData.hpp"
#include "AppCore/SessionStore.hpp"
#include "Community/ApplyViewController.hpp"
#include "Community/RVFriendCell.hpp"
#include "Community/RVMessageCtr.hpp"
#include "Platform/ui/Font.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TextField.hpp"
#include "Platform/ui/TextLayout.hpp"
#include "Widgets/WQSegmentCtr.hpp"
#include "tests/Community/MessageTabFixture.hpp"
#include "tests/support/ScrollDriver.hpp"

#include <gtest/gtest.h>

namespace {

using base::Value;

/// The friend page as the message tab shows it.
class RVFriendListCtrTest : public community::test::MessageTabTest {
 protected:
  // The message tab on its friend page, the first page's request answered with `rows`.
  void openFriends(const Value& rows) {
    showAsRoot(messages_);
    // Lets the tab's delayed first reload happen now, so its requests don't fall in the middle of
    // a test.
    env_.fastForwardBy(WQSegmentCtr::kFirstReloadSeconds);
    // Selecting another page asks it twice: an empty list loads both times.
    messages_->selectPage(1);
    friends_ = messages_->friendListCtr();
    // Two identical requests are waiting, so both are answered at once. The count is taken
    // afterwards, and sentSinceOpen() starts from zero.
    replyAllOk("getFriendList", rows);
    opened_ = sent("getFriendList").size();
  }
  // Requests sent since the page opened.
  size_t sentSinceOpen() const { return sent("getFriendList").size() - opened_; }
  // Reads the page's data, not its cells, so rows outside the visible part are included.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& row : friends_->dataArr().items()) { out.push_back(row["nickname"].text()); }
    return out;
  }
  std::shared_ptr<RVFriendCell> friendCell(int row) {
    // The row counts within section 1, the friends; section 0 holds the requests' row.
    return std::dynamic_pointer_cast<RVFriendCell>(friends_->tableView()->cellForRowAtIndexPath({1, row}));
  }

  std::shared_ptr<RVMessageCtr> messages_ = RVMessageCtr::create();
  std::shared_ptr<RVFriendListCtr> friends_;
  size_t opened_ = 0;
  // Bound to the base fixture's window, which exists by now because base classes are constructed
  // first.
  ui::test::ScrollDriver scroll_{window_};
};

TEST_F(RVFriendListCtrTest, PagesAfterTheLastRowsListId) {
  openFriends(friendRows(10));
  auto first = sent("getFriendList");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(field(first[0], "startid"), "0");
  EXPECT_EQ(field(first[0], "offset"), "10");
  EXPECT_EQ(field(first[0], "keyword"), "");
  EXPECT_EQ(friends_->tableView()->numberOfSections(), 2);
  EXPECT_EQ(friends_->tableView()->numberOfRowsInSection(1), 10);
  picture("friends-first-page.png");

  friends_->PullToLoadMoreViewShouldRefresh(*friends_->pullToLoadMore());
  ASSERT_EQ(sentSinceOpen(), 1u);
  // The cursor is the list id of the last row held, 9001 here, not the number of rows, which would
  // be 10.
  EXPECT_EQ(field(sent("getFriendList").back(), "startid"), "9001");
  base::Value more = base::Value::array({friendRow(8001, "老王")});
  ASSERT_TRUE(replyOk("getFriendList", more));
  EXPECT_EQ(names().back(), "老王");

  // An empty later page keeps the rows.
  friends_->PullToLoadMoreViewShouldRefresh(*friends_->pullToLoadMore());
  ASSERT_TRUE(replyOk("getFriendList", ""));
  EXPECT_EQ(names().size(), 11u);
  EXPECT_EQ(overlayText(friends_->view()), "没有更多数据了");

  // A first page that comes back empty clears the list, without a toast.
  friends_->pullToRefreshViewShouldRefresh(*friends_->pullToRefresh());
  // Gives the previous toast time to pass, so an empty overlay below means this answer raised
  // none.
  env_.fastForwardBy(1);
  ASSERT_TRUE(replyOk("getFriendList", Value::array()));
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(overlayText(friends_->view()), "");
  // With no friends left, section 1 is gone and just the requests' row remains, which can't be
  // deleted.
  EXPECT_EQ(friends_->tableView()->numberOfSections(), 1);
  EXPECT_FALSE(friends_->tableView()->swipeToDeleteRowAtIndexPath({0, 0}));  // the request row
  picture("friends-empty.png");

  // Pull-up on an empty list, or after a row without a list id, sends nothing.
  friends_->PullToLoadMoreViewShouldRefresh(*friends_->pullToLoadMore());
  friends_->pullToRefreshViewShouldRefresh(*friends_->pullToRefresh());
  Value noId = friendRow(9101, "QQ车友");
  // The next page's cursor comes from this field, so without it there is nothing to ask from.
  noId.remove("maillistid");
  ASSERT_TRUE(replyOk("getFriendList", Value::array({noId})));
  friends_->PullToLoadMoreViewShouldRefresh(*friends_->pullToLoadMore());
  // The four are two pull-ups, 9001 and the one after it, and two pull-downs. The other two
  // pull-ups, on the empty list and after the row without an id, added none.
  EXPECT_EQ(sentSinceOpen(), 4u);
}

// Two friends: the list ends at the second; no empty rows' separators below it.
TEST_F(RVFriendListCtrTest, TheListEndsAtItsLastRow) {
  openFriends(friendRows(2));
  ASSERT_EQ(friends_->tableView()->numberOfRowsInSection(1), 2);
  ASSERT_TRUE(friends_->tableView()->tableFooterView());
  // A plain table fills the space under its rows with blank, separated ones unless it has a
  // footer; one of zero height prevents that without taking space.
  EXPECT_EQ(friends_->tableView()->tableFooterView()->frame().height(), 0);
  picture("friends-two-rows.png");
}

TEST_F(RVFriendListCtrTest, AFailureShowsTheMessageAndKeepsTheRows) {
  openFriends(friendRows(3));
  friends_->pullToRefreshViewShouldRefresh(*friends_->pullToRefresh());
  ASSERT_TRUE(replyFail("getFriendList", "服务器繁忙"));
  EXPECT_EQ(overlayText(friends_->view()), "服务器繁忙");
  // The rows are replaced when a good answer arrives, not when the refresh starts, so a failure
  // has nothing to restore.
  EXPECT_EQ(names().size(), 3u);
}

TEST_F(RVFriendListCtrTest, SearchesFromTheFirstPageWithTheTypedKeyword) {
  openFriends(friendRows(3));
  ASSERT_TRUE(ui().tap(friends_->searchTextField()));
  EXPECT_FALSE(friends_->cancelBtn()->isHidden());
  // Waits out the animation. The field then gives up 50 points to the cancel button: 320 - 30 =
  // 290 becomes 240, and the button begins where the field ends.
  env_.fastForwardBy(0.3);
  EXPECT_DOUBLE_EQ(friends_->searchTextField()->frame().width(), 320 - 50 - 30);
  EXPECT_DOUBLE_EQ(friends_->cancelBtn()->frame().x(), friends_->searchTextField()->frame().maxX());
  picture("friends-searching.png");
  ASSERT_TRUE(ui().type("老客户"));
  ASSERT_TRUE(ui().pressReturn());
  ASSERT_EQ(sentSinceOpen(), 1u);
  EXPECT_EQ(field(sent("getFriendList").back(), "keyword"), "老客户");
  // A search starts over from 0 whatever was loaded before, and its answer replaces the list
  // instead of adding to it.
  EXPECT_EQ(field(sent("getFriendList").back(), "startid"), "0");
  ASSERT_TRUE(replyOk("getFriendList", Value::array({friendRow(9004, "老客户")})));
  EXPECT_EQ(names(), std::vector<std::string>{"老客户"});
  EXPECT_FALSE(friends_->cancelBtn()->isHidden());

  ASSERT_TRUE(ui().tap(friends_->cancelBtn()));
  env_.fastForwardBy(0.3);
  EXPECT_EQ(friends_->searchTextField()->text(), "");
  EXPECT_TRUE(friends_->cancelBtn()->isHidden());
  EXPECT_DOUBLE_EQ(friends_->searchTextField()->frame().width(), 320 - 30);
  // The one request is the search itself. Cancelling resets the field and its button but leaves
  // the list as it was.
  EXPECT_EQ(sentSinceOpen(), 1u);  // nothing reloads
}

TEST_F(RVFriendListCtrTest, DeletingTheOnlyFriendRemovesTheSectionAndAFailureKeepsTheRow) {
  openFriends(Value::array({friendRow(9004, "老客户")}));
  ASSERT_TRUE(scroll_.swipeToDelete(friends_->tableView(), {1, 0}));
  ASSERT_EQ(sent("delfriend").size(), 1u);
  // Deletion names the friend by friendid, 16004, while paging uses the list id, 9004 for the same
  // row. The two must not be mixed up.
  EXPECT_EQ(field(sent("delfriend")[0], "friendid"), "16004");
  EXPECT_EQ(overlayText(friends_->view()), "正在删除好友");
  ASSERT_TRUE(replyFail("delfriend", "好友不存在"));
  EXPECT_EQ(overlayText(friends_->view()), "好友不存在");
  // The row stays until the server confirms, so a refusal leaves the list intact.
  EXPECT_EQ(names().size(), 1u);

  env_.fastForwardBy(1);
  ASSERT_TRUE(scroll_.swipeToDelete(friends_->tableView(), {1, 0}));
  ASSERT_TRUE(replyOk("delfriend"));
  EXPECT_TRUE(names().empty());
  // Removing the last friend takes the count from two sections to one, so the table has to drop
  // the section along with its row.
  EXPECT_EQ(friends_->tableView()->numberOfSections(), 1);
}

TEST_F(RVFriendListCtrTest, ATapOpensASingleChatOrTheRequests) {
  openFriends(friendRows(2));
  ASSERT_TRUE(scroll_.tapRow(friends_->tableView(), {1, 0}));
  env_.runUntilIdle();
  // The chat screen is replaced by a recorder that keeps the arguments it was opened with.
  auto chat = std::dynamic_pointer_cast<appcore::test::ChatScreenRecorder>(top());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->chatter, "vrq9002");
  EXPECT_FALSE(chat->isGroup);
  EXPECT_EQ(chat->title(), "车友2");
  EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
  // Back to the list, without animation, so the next tap lands on it and not on the chat.
  nav_->popViewControllerAnimated(false);
  env_.runUntilIdle();

  ASSERT_TRUE(scroll_.tapRow(friends_->tableView(), {0, 0}));
  env_.runUntilIdle();
  // The same shared instance is shown each time, so its pending requests are the ones counted on
  // the friend page.
  EXPECT_EQ(top(), ApplyViewController::shareController());
}

TEST_F(RVFriendListCtrTest, WithoutABoundPhoneATapOpensTheBinding) {
  // The page gets its binding screen from this hook, so a plain titled controller can stand in its
  // place.
  openers().bindingPhone = [] {
    auto binding = ui::ViewController::create();
    binding->setTitle("RVBindingPhoneCtr");
    return binding;
  };
  openFriends(friendRows(2));
  // Set after the page has opened: the phone is looked up at the tap, not remembered from loading.
  SessionStore::current().setRecord("9001", "", "token9001", "1", "", "测试车主");
  ASSERT_TRUE(scroll_.tapRow(friends_->tableView(), {1, 0}));
  env_.runUntilIdle();
  EXPECT_EQ(top()->title(), "RVBindingPhoneCtr");
}

TEST_F(RVFriendListCtrTest, TheRequestCountShowsOnlyWhenSomethingIsPendingAndWidensForItsText) {
  openFriends(friendRows(2));
  auto label = friends_->unapplyCountLabel();
  EXPECT_TRUE(label->isHidden());
  for (int i = 0; i < 12; ++i) {
    ApplyViewController::shareController()->dataSource().append(Value::dictionary({{"applicantUsername", "a"}}));
  }
  friends_->subReloadData();
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), "12");
  const double textWidth = ui::TextLayout::boundingSize("12", label->font(), ui::Size{50, 20}).width;
  // At least 20 points wide, more if the text needs it. x stays at 36, so the label grows to the
  // right.
  EXPECT_DOUBLE_EQ(label->frame().width(), std::max(20.0, textWidth));
  EXPECT_EQ(label->frame().x(), 36);
  picture("friends-twelve-pending.png");

  // The chat set-up's recount through the message tab.
  messages_->setUnapplyCount(0);
  EXPECT_TRUE(label->isHidden());
  messages_->setUnapplyCount(3);
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), "3");
}

TEST_F(RVFriendListCtrTest, TheRefreshFlagReloadsOnceAndIsRemoved) {
  openFriends(friendRows(2));
  // A one-time signal between screens. The first subReloadData() takes it, clears it and sends a
  // single request; the second finds neither the flag nor an empty list and sends nothing.
  ComData::handoffs().refreshFriendList = true;
  friends_->subReloadData();
  EXPECT_FALSE(ComData::handoffs().refreshFriendList);
  EXPECT_EQ(sentSinceOpen(), 1u);
  ASSERT_TRUE(replyOk("getFriendList", friendRows(3)));
  friends_->subReloadData();
  EXPECT_EQ(sentSinceOpen(), 1u);  // a non-empty list does not reload
}

TEST_F(RVFriendListCtrTest, InTheSelectionModeATapTogglesOnlyThatRowsMark) {
  openFriends(friendRows(3));
  EXPECT_TRUE(friendCell(0)->selectedImgView()->isHidden());
  EXPECT_EQ(friendCell(0)->avatarImgView()->frame().x(), 15);
  friends_->setCanEdit(true);
  friends_->tableView()->reloadData();
  EXPECT_FALSE(friendCell(0)->selectedImgView()->isHidden());
  // The mark pushes the content 30 points to the right: the avatar from 15 to 45, with the name 50
  // further on at 95.
  EXPECT_EQ(friendCell(0)->avatarImgView()->frame().x(), 45);
  EXPECT_EQ(friendCell(0)->name()->frame().x(), 95);
  EXPECT_FALSE(friends_->tableView()->swipeToDeleteRowAtIndexPath({1, 0}));

  ASSERT_TRUE(scroll_.tapRow(friends_->tableView(), {1, 1}));
  EXPECT_EQ(friends_->dataArr().at(1)["select"].text(), "1");
  // A row never tapped has no select field, while one tapped twice holds "0". Code that reads the
  // selection has to take both as not selected.
  EXPECT_TRUE(friends_->dataArr().at(0)["select"].isMissing());
  EXPECT_EQ(top(), messages_);  // no chat opened
  ASSERT_TRUE(scroll_.tapRow(friends_->tableView(), {1, 1}));
  EXPECT_EQ(friends_->dataArr().at(1)["select"].text(), "0");
}

}  // namespace
