/*
 * The conversation list screen is run against two chat services joined by an in-process hub, so
 * that messages posted by either side reach the rows as real conversations. Pushing the page loads
 * and prunes the client's conversations, while subReloadData() or refreshDataSource() turns them
 * into dataSource(), from which the cells are filled. Posting and signing in finish through the
 * task environment, hence the runUntilIdle() calls before results are read. The client's call log
 * shows what the page asked for. A second, parameterised fixture checks the cell's unread badge
 * without a list.
 */
#include "Chat/RVTalkListCtr.hpp"

#include "AppCore/Dates.hpp"
#include "AppCore/SessionStore.hpp"
#include "Chat/ChatListCell.hpp"
#include "Chat/ChatViewController.hpp"
#include "Chat/ConvertToCommonEmoticonsHelper.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TabBarController.hpp"
#include "tests/support/ScreenFixture.hpp"
#include "tests/support/ScrollDriver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace appcore::test {
namespace {

using base::Value;

// Used both in the session record and as the username in ownExt(), so that messages sent by "me"
// carry the phone of the signed-in user.
constexpr const char* kTalkListOwnPhone = "13800000001";

/// The list on a main screen's selected tab, with the chat account "me" signed in on the
/// in-process hub and "peer" and "p2" on a second device each.
class RVTalkListCtrTest : public ScreenWithImagesTest {
 protected:
  // The window, main tab and chat service are in place before a page is created. Accounts are
  // added before anyone signs in to them, and the sign-in is complete only after the loop has run.
  // The closing ASSERT keeps a test from running without a signed-in client.
  void SetUp() override {
    tabs_->setViewControllers({nav_});
    window_->setRootViewController(tabs_);
    appDelegate_->setMainTab(tabs_);
    appDelegate_->setChatService(me_);
    SessionStore::current().setRecord("9001", "", "tk", "1", kTalkListOwnPhone, "测试车主");
    // Other peers, such as "p3" or "u0", have no account. Posting to them still gives the sender a
    // conversation, which is all that the list needs.
    for (const char* user : {"me", "peer", "p2"}) { hub_->addAccount(user, "pw"); }
    me_->registerClient("key", "cert", {});
    me_->client()->signIn("me", "pw", [](const auto&) {});
    peer_->registerClient("key", "cert", {});
    peer_->client()->signIn("peer", "pw", [](const auto&) {});
    env_.runUntilIdle();
    ASSERT_TRUE(me_->client()->loggedIn());
  }

  std::shared_ptr<sdk::ChatClient> client() const { return me_->client(); }
  // A message from the peer with its extension, a minute after the last one.
  void peerSays(const std::string& text, Value ext) {
    env_.fastForwardBy(60);
    peer_->client()->postMessage(
        sdk::ChatMessage::create("me", sdk::ChatKind::Single, {sdk::ChatBody::textBody(text)}, std::move(ext)));
    env_.runUntilIdle();
  }
  void iSay(const std::string& to, sdk::ChatKind kind, sdk::ChatBody body, Value ext) {
    env_.fastForwardBy(60);
    client()->postMessage(sdk::ChatMessage::create(to, kind, {std::move(body)}, std::move(ext)));
    env_.runUntilIdle();
  }
  // A received message names its sender, so nickname and avator here are what the row shows.
  static Value peerExt() {
    return Value::dictionary({{"username", "13800000002"}, {"nickname", "老王"}, {"avator", "http://img/lw.png"}});
  }
  // In a sent message nickname is the sender's own. The row has to show the other side, which is
  // described by the two toperson_ entries.
  static Value ownExt() {
    return Value::dictionary({{"username", kTalkListOwnPhone},
                              {"nickname", "测试车主"},
                              {"toperson_nickname", "小李"},
                              {"toperson_avator", "http://img/xl.png"}});
  }
  // Answers the new group's id, or an empty string when the creation failed. The callback writes
  // to a local by reference, so the loop must run before the function returns.
  std::string groupWith(const std::string& subject) {
    std::string id;
    client()->createGroup(subject, "", {"peer"}, "", {}, [&](const auto& result) {
      if (result.ok()) { id = result.value().groupId; }
    });
    env_.runUntilIdle();
    return id;
  }
  // The page as the message tab shows it: pushed, then made current.
  std::shared_ptr<RVTalkListCtr> showList() {
    auto list = RVTalkListCtr::create();
    push(list);
    list->subReloadData();
    env_.runUntilIdle();
    return list;
  }
  // Asks the page for the cell and not the table, so it also works for rows that are off screen.
  // The explicit layout is what moves the detail text, the time and the badge into their labels.
  std::shared_ptr<ChatListCell> cellAt(RVTalkListCtr& list, int row) {
    auto cell =
        std::dynamic_pointer_cast<ChatListCell>(list.cellForRowAtIndexPath(*list.tableView(), ui::IndexPath{0, row}));
    cell->layoutSubviews();
    return cell;
  }
  std::vector<std::string> names(RVTalkListCtr& list) {
    std::vector<std::string> out;
    for (int row = 0; row < static_cast<int>(list.dataSource().size()); ++row) {
      out.push_back(cellAt(list, row)->name());
    }
    return out;
  }

  std::shared_ptr<ui::TabBarController> tabs_ = ui::TabBarController::create();
  // Declared before the two services, since their initialisers call connect() on it. Each service
  // gets a directory of its own, so the two sides share nothing but the hub.
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<sdk::ChatService> me_ = sdk::ChatService::create(hub_->connect(), home_.dir() / "me");
  std::shared_ptr<sdk::ChatService> peer_ = sdk::ChatService::create(hub_->connect(), home_.dir() / "peer");
};

TEST_F(RVTalkListCtrTest, LoadDropsEmptyAndChatRoomConversationsFromTheStore) {
  peerSays("你好", peerExt());
  client()->openConversation("nobody", sdk::ChatKind::Single);
  client()->openConversation("room-1", sdk::ChatKind::ChatRoom);
  // All three are there before the page exists, so the drop to one below is the work of the load.
  ASSERT_EQ(client()->conversationList().size(), 3u);
  auto list = RVTalkListCtr::create();
  push(list);
  EXPECT_TRUE(list->dataSource().empty());  // until the page is made current
  ASSERT_EQ(client()->conversationList().size(), 1u);
  EXPECT_EQ(client()->conversationList()[0]->peer(), "peer");
  EXPECT_EQ(client()->calls().lastArguments("loadConversations")["appendToChat"], Value(false));
  // Both unwanted conversations go in a single call, with their messages.
  EXPECT_EQ(client()->calls().lastArguments("removeConversations"),
            Value::dictionary(
                {{"peers", Value::array({"nobody", "room-1"})}, {"deleteMessages", true}, {"appendToChat", false}}));

  // A conversation opened after the load is listed last, with no summary or time.
  client()->openConversation("later", sdk::ChatKind::Single);
  // This refills the rows from the client's current list without pruning again, so the empty
  // conversation "later" stays.
  list->subReloadData();
  ASSERT_EQ(list->dataSource().size(), 2u);
  EXPECT_EQ(list->dataSource()[1]->peer(), "later");
  auto cell = cellAt(*list, 1);
  EXPECT_EQ(cell->name(), "later");
  EXPECT_EQ(cell->detailMsg(), "");
  EXPECT_EQ(cell->time(), "");
}

TEST_F(RVTalkListCtrTest, RowsAreNewestFirstAndNamedFromTheLastMessage) {
  // The first emoticon of the table: its code goes into the message, and its face is expected in
  // the row.
  const auto& smile = ConvertToCommonEmoticonsHelper::table()[0];
  peerSays(std::string("在吗") + std::string(smile.code), peerExt());                     // from the peer
  iSay("p2", sdk::ChatKind::Single, sdk::ChatBody::textBody("明天见"), ownExt());         // sent by me
  iSay("p3", sdk::ChatKind::Single, sdk::ChatBody::textBody("hi"), Value::dictionary());  // empty extension
  auto list = showList();
  // Three sources of a name: "p3" falls back to the peer's id because its extension is empty, "小李"
  // is the toperson_nickname of a sent message, and "老王" is the nickname of a received one.
  EXPECT_EQ(names(*list), (std::vector<std::string>{"p3", "小李", "老王"}));

  auto own = cellAt(*list, 1);
  EXPECT_EQ(own->imageURL(), std::optional<std::string>("http://img/xl.png"));
  EXPECT_EQ(own->detailMsg(), "明天见");
  // Checked apart from the comparison below, which two empty strings would also pass.
  EXPECT_FALSE(own->time().empty());
  EXPECT_EQ(own->time(), dates::formattedTimeFromTimeInterval(list->dataSource()[1]->latestMessage()->timestamp));
  auto received = cellAt(*list, 2);
  EXPECT_EQ(received->imageURL(), std::optional<std::string>("http://img/lw.png"));
  EXPECT_EQ(received->unreadCount(), 1);
  EXPECT_EQ(received->detailMsg(), std::string("在吗") + std::string(smile.face));
  // A message that was sent does not count as unread, unlike the received one above.
  EXPECT_EQ(own->unreadCount(), 0);
  // With an empty extension there is no avatar address at all, rather than an empty one.
  EXPECT_FALSE(cellAt(*list, 0)->imageURL());

  // Rows alternate white and light grey.
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(cellAt(*list, row)->contentView()->backgroundColor(),
              row % 2 == 0 ? ui::Color::white() : ui::Color::fromRGB(246, 246, 246))
        << row;
  }
  picture("talk-list.png");
}

TEST_F(RVTalkListCtrTest, SummaryTellsTheKindOfTheLastMessage) {
  // The body placed last in a message, and the summary that the row should show for it.
  struct Case {
    sdk::ChatBody body;
    std::string summary;
  };
  // A text of 210 KB: the row takes its first hundred characters (the emoticon code's four
  // among them), the code made a face.
  const auto& smile = ConvertToCommonEmoticonsHelper::table()[0];
  std::string longText(smile.code);
  std::string summary(smile.face);
  // The character takes three bytes in UTF-8, so 70 × 1024 of them make 215,040 bytes.
  for (int i = 0; i < 70 * 1024; ++i) { longText += "长"; }
  // The cut is counted before the code is replaced: 100 characters less the 4 of the code leave
  // 96, and the face then stands in for the code.
  for (int i = 0; i < 96; ++i) { summary += "长"; }
  const Case cases[] = {
      {sdk::ChatBody::textBody(longText), summary},
      {sdk::ChatBody::imageBody("/tmp/a.jpg", "image.jpg"), base::Bundle::localizedString("message.image1")},
      {sdk::ChatBody::videoBody("/tmp/a.mp4", "video.mp4"), base::Bundle::localizedString("message.vidio1")},
      {sdk::ChatBody::locationBody(31.2, 121.4, "上海"), base::Bundle::localizedString("message.location1")},
      {sdk::ChatBody::voiceBody("/tmp/a.amr", "audio", 3), base::Bundle::localizedString("message.voice1")},
      {sdk::ChatBody::commandBody("typing"), ""},
  };
  auto list = RVTalkListCtr::create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    auto conversation = sdk::ChatConversation::create("x", sdk::ChatKind::Single);
    // The text in front is a decoy: if the first body were used, the summary would be "先" in each
    // case.
    auto message = sdk::ChatMessage::create("x", sdk::ChatKind::Single, {sdk::ChatBody::textBody("先"), c.body});
    conversation->setLatestMessage(message);
    EXPECT_EQ(list->subTitleMessageByConversation(*conversation), c.summary);  // the last body counts
  }
  // Guards the comparisons above: if the lookup merely gave back its key, both sides would still
  // agree.
  EXPECT_NE(base::Bundle::localizedString("message.image1"), "message.image1");
}

TEST_F(RVTalkListCtrTest, GroupRowsShowTheSubjectAndKeepItWithTheConversation) {
  const std::string groupId = groupWith("周末自驾");
  ASSERT_FALSE(groupId.empty());
  // The extension is empty, so the name in the row can come only from the group's subject.
  iSay(groupId, sdk::ChatKind::Group, sdk::ChatBody::textBody("出发"), Value::dictionary());
  auto list = showList();
  ASSERT_EQ(list->dataSource().size(), 1u);
  EXPECT_EQ(cellAt(*list, 0)->name(), "周末自驾");
  EXPECT_FALSE(cellAt(*list, 0)->imageURL());
  // Filling the row has written the subject and the public flag into the conversation's extras.
  const Value extras = list->dataSource()[0]->extras();
  EXPECT_EQ(extras["groupSubject"], Value("周末自驾"));
  EXPECT_EQ(extras["isPublic"], Value(false));
  picture("talk-list-group.png");

  // From the cache once cached, even when the groups are not known.
  list->dataSource()[0]->setExtras(Value::dictionary({{"groupSubject", "改名了"}, {"isPublic", true}}));
  EXPECT_EQ(cellAt(*list, 0)->name(), "改名了");

  // An unknown group keeps its id.
  auto unknown = sdk::ChatConversation::create("g-unknown", sdk::ChatKind::Group);
  EXPECT_EQ(list->lastMessageTimeByConversation(*unknown), "");
}

TEST_F(RVTalkListCtrTest, TapOpensTheChatScreenTitledByTheRow) {
  peerSays("在吗", peerExt());
  const std::string groupId = groupWith("周末自驾");
  iSay(groupId, sdk::ChatKind::Group, sdk::ChatBody::textBody("出发"), Value::dictionary());
  auto list = showList();
  ui::test::ScrollDriver scroll(window_);
  struct Case {
    int row;
    std::string chatter;
    bool isGroup;
    std::string title;
  };
  // The group spoke last and so is row 0. Its screen gets a fixed title although the row shows the
  // subject, while the single chat takes the name in its row.
  const Case cases[] = {{0, groupId, true, "临时讨论组"}, {1, "peer", false, "老王"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(scroll.tapRow(list->tableView(), ui::IndexPath{0, c.row}));
    // Lets the push animation finish before the top page is looked at.
    env_.fastForwardBy(0.5);
    auto chat = std::dynamic_pointer_cast<ChatViewController>(top());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->chatter(), c.chatter);
    EXPECT_EQ(chat->conversationType(), c.isGroup ? sdk::ChatKind::Group : sdk::ChatKind::Single);
    EXPECT_EQ(chat->title(), c.title);
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
    // The list acts as the chat screen's delegate. Asked for a nickname it answers the id it was
    // given, and it has no avatar to offer.
    EXPECT_EQ(chat->delelgate(), std::static_pointer_cast<ChatViewControllerDelegate>(list));
    EXPECT_TRUE(list->answersNickNameWithChatter());
    EXPECT_EQ(list->nickNameWithChatter("peer"), std::optional<std::string>("peer"));
    EXPECT_FALSE(list->avatarWithChatter("peer"));
    // The row must not still be selected when the user comes back.
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    // Popped without animation, so that the list is on top again for the next tap.
    nav_->popViewControllerAnimated(false);
    env_.runUntilIdle();
  }
}

TEST_F(RVTalkListCtrTest, ChatRoomRowsOpenAsChatRooms) {
  auto list = showList();
  // Opened after the page has loaded, because the load removes chat rooms from the client.
  client()->openConversation("room-2", sdk::ChatKind::ChatRoom);  // joined after the load
  // Nothing has told the page about the new conversation, so the rows are rebuilt by hand.
  list->refreshDataSource();
  ASSERT_EQ(list->dataSource().size(), 1u);
  ui::test::ScrollDriver scroll(window_);
  ASSERT_TRUE(scroll.tapRow(list->tableView(), ui::IndexPath{0, 0}));
  env_.fastForwardBy(0.5);
  auto chat = std::dynamic_pointer_cast<ChatViewController>(top());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->conversationType(), sdk::ChatKind::ChatRoom);
  EXPECT_EQ(chat->title(), "临时讨论组");
}

TEST_F(RVTalkListCtrTest, SwipeDeletesTheConversationAndDisbandsAGroup) {
  peerSays("在吗", peerExt());
  const std::string groupId = groupWith("周末自驾");
  iSay(groupId, sdk::ChatKind::Group, sdk::ChatBody::textBody("出发"), Value::dictionary());
  auto list = showList();
  ui::test::ScrollDriver scroll(window_);

  // The group message is the newer one, so the single chat is row 1. A deletion by hand passes
  // appendToChat as true, where the clean-up at load passes false.
  ASSERT_TRUE(scroll.swipeToDelete(list->tableView(), ui::IndexPath{0, 1}));  // the single chat
  EXPECT_EQ(client()->calls().lastArguments("removeConversations"),
            Value::dictionary({{"peers", Value::array({"peer"})}, {"deleteMessages", true}, {"appendToChat", true}}));
  EXPECT_EQ(client()->calls().count("disbandGroup"), 0u);
  ASSERT_EQ(list->dataSource().size(), 1u);
  // The table and the data source must shrink together, or the next swipe would work on a row that
  // no longer matches its conversation.
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 1);
  // Either outcome will do: the conversation is gone, or it is there without messages. The false
  // argument is what allows a null answer here.
  EXPECT_TRUE(client()->openConversation("peer", sdk::ChatKind::Single, false) == nullptr ||
              client()->openConversation("peer", sdk::ChatKind::Single, false)->loadMessages(10, 0).empty());

  // With the single chat gone, the group has moved up to row 0.
  ASSERT_TRUE(scroll.swipeToDelete(list->tableView(), ui::IndexPath{0, 0}));  // the group
  EXPECT_EQ(client()->calls().lastArguments("disbandGroup")["groupId"], Value(groupId));
  EXPECT_TRUE(list->dataSource().empty());
}

TEST_F(RVTalkListCtrTest, ChatEventsAndAPullRebuildTheRows) {
  auto list = showList();
  EXPECT_TRUE(list->dataSource().empty());
  // No reload is called here: the page hears of the message from the client and rebuilds its rows
  // by itself.
  peerSays("在吗", peerExt());  // the unread count changes
  ASSERT_EQ(list->dataSource().size(), 1u);
  EXPECT_EQ(cellAt(*list, 0)->unreadCount(), 1);

  // A conversation the client holds but did not announce shows after a pull.
  client()->openConversation("quiet", sdk::ChatKind::Single);
  ui::test::ScrollDriver scroll(window_);
  // The offset is negative because the content is pulled down, and it goes ten points past the
  // distance at which the refresh view lets go.
  ASSERT_TRUE(scroll.drag(list->tableView(), ui::Point{0, -(ui::ElasticRefreshView::kBreakDistance + 10)}));
  env_.runUntilIdle();
  EXPECT_EQ(list->dataSource().size(), 2u);
  EXPECT_FALSE(list->slimeView()->isLoading());
  // The refresh has ended completely: no space is left open above the first row.
  EXPECT_EQ(list->tableView()->contentInset().top, 0);

  // Gone with the page: it no longer hears the client.
  std::weak_ptr<RVTalkListCtr> weak = list;
  nav_->popViewControllerAnimated(false);
  list.reset();
  env_.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  // Has no check of its own: a message arriving now would reach a destroyed page if that page were
  // still registered with the client.
  peerSays("还在吗", peerExt());
}

TEST_F(RVTalkListCtrTest, AvatarReplacesThePlaceholderOnceLoaded) {
  peerSays("在吗", peerExt());
  auto list = showList();
  // Taken from the table this time, since the cell on screen is the one whose image is to change.
  auto cell = std::dynamic_pointer_cast<ChatListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->placeholderImage());
  EXPECT_EQ(cell->imageView()->image(), cell->placeholderImage());
  // Counts the requests started for the peer's avatar. Each comparison adds 0 or 1, and requests
  // for other images are left out.
  auto requests = [&] {
    size_t n = 0;
    for (const auto& started : images_->started()) { n += started.request.url.find("lw.png") != std::string::npos; }
    return n;
  };
  // Neither a second layout nor a rebuild with equal values may ask for the avatar again, so the
  // count stays at one while the first request is still unanswered.
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  list->refreshDataSource();  // the same values again
  env_.runUntilIdle();
  EXPECT_EQ(requests(), 1u);

  // A picture from the app's own resources serves as the reply, so the bytes are a PNG that can be
  // decoded.
  auto face = ui::Image::named("groupPublicHeader");
  ASSERT_TRUE(images_->reply(images_->findPending("lw.png").value(), {200, "image/png", face->pngData()}));
  env_.runUntilIdle();
  // Fetched anew, so the check applies to whichever cell the table now shows for row 0.
  cell = std::dynamic_pointer_cast<ChatListCell>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_TRUE(cell->imageView()->image());
  EXPECT_NE(cell->imageView()->image(), cell->placeholderImage());
}

// Scrolling 300 conversations a screen at a time gives cells, and asks avatars, only for
// the rows that come on screen: a screen costs the same at the end of the list as at
// its top.
TEST_F(RVTalkListCtrTest, AScreenScrolledFillsOnlyTheRowsThatComeOnScreen) {
  for (int i = 0; i < 300; ++i) {
    Value ext = ownExt();
    // A different address per conversation, so that the requests for avatars can be counted row by
    // row.
    ext.set("toperson_avator", "http://img/u" + std::to_string(i) + ".png");
    client()->postMessage(sdk::ChatMessage::create("u" + std::to_string(i), sdk::ChatKind::Single,
                                                   {sdk::ChatBody::textBody("车还在吗")}, ext));
  }
  env_.runUntilIdle();
  auto list = showList();
  auto& table = *list->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 300);
  const double screen = table.bounds().height();
  // The cast drops the fraction, and the two extra rows allow for those cut off at the upper and
  // lower edges. A screen of six and a half rows gives 6 + 2 = 8.
  const auto perScreen = static_cast<std::uint64_t>(screen / ChatListCell::kRowHeight) + 2;
  // Starts one screen down, because showList() has already filled the first.
  for (double y = screen; y < table.maximumContentOffset().y; y += screen) {
    // Both counters are read before the move, so the limits apply to this screen alone and not to
    // the running total.
    const auto filled = list->cellsFilled();
    const size_t avatars = images_->started().size();
    table.setContentOffset({0, y});
    env_.runUntilIdle();
    EXPECT_LE(list->cellsFilled() - filled, perScreen) << y;
    EXPECT_LE(images_->started().size() - avatars, perScreen) << y;
  }
  // Catches rows being filled over and over, which could slip through the limit per screen.
  EXPECT_LE(list->cellsFilled(), 300u + 2 * perScreen);  // each row once, give or take the edges
}

TEST_F(RVTalkListCtrTest, NetworkBandIsTheHeaderOnlyWhileDisconnected) {
  auto list = showList();
  auto band = list->networkStateView();
  EXPECT_EQ(band->frame(), ui::Rect(0, 0, list->tableView()->frame().width(), 44));
  EXPECT_FALSE(list->tableView()->tableHeaderView());  // never shown by the app itself
  // isConnect() and networkChanged() are two ways to the same result, so each is taken through
  // disconnecting and connecting. The header is the same band view each time, not a new one.
  list->isConnect(false);
  EXPECT_EQ(list->tableView()->tableHeaderView(), band);
  ui::test::UiDriver ui(band);
  EXPECT_TRUE(ui.findByText(base::Bundle::localizedString("network.disconnection")));
  picture("talk-list-disconnected.png");
  list->isConnect(true);
  EXPECT_FALSE(list->tableView()->tableHeaderView());
  list->networkChanged(sdk::ConnectionState::Disconnected);
  EXPECT_EQ(list->tableView()->tableHeaderView(), band);
  list->networkChanged(sdk::ConnectionState::Connected);
  EXPECT_FALSE(list->tableView()->tableHeaderView());
}

// A count with the text and font size expected of its badge. When text is null the badge is hidden
// and fontSize is not looked at.
struct BadgeCase {
  std::int64_t count;
  const char* text;  // nullptr: hidden
  double fontSize;
};

class ChatListCellBadgeTest : public ScreenTest, public testing::WithParamInterface<BadgeCase> {};

TEST_P(ChatListCellBadgeTest, BadgeShowsTheCountInItsSize) {
  const BadgeCase& c = GetParam();
  auto cell = ChatListCell::create(ui::TableViewCellStyle::value1, ChatListCell::kIdentifier);
  cell->setFrame(ui::Rect(0, 0, 320, ChatListCell::kRowHeight));
  cell->setUnreadCount(c.count);
  // The badge is brought up to date by the layout, so it is read after this call.
  cell->layoutSubviews();
  auto badge = cell->unreadLabel();
  if (!c.text) {
    EXPECT_TRUE(badge->isHidden());
    // A hidden badge has no text or size worth checking.
    return;
  }
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(badge->text(), c.text);
  EXPECT_EQ(badge->font().pointSize(), c.fontSize);
  // The red background has to survive both highlighting and selection, or the count would be lost
  // on a pressed row.
  cell->setHighlighted(true, false);
  cell->setSelected(true, false);
  EXPECT_EQ(badge->backgroundColor(), ui::Color::red());
}

// Zero and a negative count both hide the badge. The other counts cover one, two and three digits,
// and are shown in full, without a cap at 99.
INSTANTIATE_TEST_SUITE_P(Counts, ChatListCellBadgeTest,
                         testing::Values(BadgeCase{0, nullptr, 0}, BadgeCase{-3, nullptr, 0}, BadgeCase{5, "5", 13},
                                         BadgeCase{9, "9", 10}, BadgeCase{42, "42", 12}, BadgeCase{99, "99", 10},
                                         BadgeCase{120, "120", 10}));

TEST_F(RVTalkListCtrTest, CellLaysOutItsParts) {
  auto cell = ChatListCell::create(ui::TableViewCellStyle::value1, ChatListCell::kIdentifier);
  cell->setFrame(ui::Rect(0, 0, 320, ChatListCell::kRowHeight));
  cell->setName("老王");
  // The name reaches its label without a layout, unlike the detail text and the time, which are
  // checked after layoutSubviews().
  EXPECT_EQ(cell->textLabel()->text(), "老王");  // at once
  cell->setDetailMsg("在吗");
  cell->setTime("12:30");
  cell->layoutSubviews();
  // The columns fit the width of 320: the image ends at 10 + 45 = 55, the texts start ten points
  // later at 65 and end at 65 + 175 = 240, and there the time begins and runs to 240 + 80 = 320.
  EXPECT_EQ(cell->imageView()->frame(), ui::Rect(10, 7, 45, 45));
  EXPECT_EQ(cell->textLabel()->frame(), ui::Rect(65, 7, 175, 20));
  EXPECT_EQ(cell->detailLabel()->frame(), ui::Rect(65, 30, 175, 20));
  EXPECT_EQ(cell->timeLabel()->frame(), ui::Rect(240, 7, 80, 16));
  EXPECT_EQ(cell->detailLabel()->text(), "在吗");
  EXPECT_EQ(cell->timeLabel()->text(), "12:30");
  // One point high and starting at 59, so the separator ends at 60, across the full width.
  EXPECT_EQ(cell->lineView()->frame(), ui::Rect(0, 59, 320, 1));
}

}  // namespace
}  // namespace appcore::test
