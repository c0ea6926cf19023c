/*
 * Drives the chat screen against an in-process hub, a simulated audio backend and API requests
 * that the tests answer by hand. The fixture signs in the owner, the customer and a third user,
 * each with a separate store. A test either sends messages before open(), so that the list is
 * loaded from the store, or after it, so that they arrive in the shown chat. Nothing is delivered
 * until the environment runs, and clock time passes when a test moves it forward. Results are read
 * from the row list, the conversation's store and what the customer's client heard.
 */
#include "Chat/ChatViewController.hpp"

#include "AppCore/SessionStore.hpp"
#include "Chat/ChatComposer.hpp"
#include "Chat/ChatFullTextViewController.hpp"
#include "Chat/ChatLongText.hpp"
#include "Chat/ChatMedia.hpp"
#include "Chat/ChatServiceEvents.hpp"
#include "Chat/ConvertToCommonEmoticonsHelper.hpp"
#include "Chat/DXChatBarMoreView.hpp"
#include "Chat/DXMessageToolBar.hpp"
#include "Chat/MessageModel.hpp"
#include "Chat/MessageReadManager.hpp"
#include "Chat/UIResponder+Router.hpp"
#include "Chat/VXCDDeviceManager.hpp"
#include "Chat/VXChatBaseBubbleView.hpp"
#include "Chat/VXChatImageBubbleView.hpp"
#include "Chat/VXChatTextBubbleView.hpp"
#include "Chat/VXChatViewCell.hpp"
#include "Chat/VXVoiceConverter.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/NotificationCenter.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/base/UserDefaults.hpp"
#include "Platform/kit/ChatInputTextView.hpp"
#include "Platform/kit/ImageLoader.hpp"
#include "Platform/media/AudioBackend.hpp"
#include "Platform/media/AudioSession.hpp"
#include "Platform/sdk/ChatBackend.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatHub.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/BarButtonItem.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/Image.hpp"
#include "Platform/ui/ImagePicker.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Keyboard.hpp"
#include "Platform/ui/MenuController.hpp"
#include "Platform/ui/NavigationBar.hpp"
#include "Platform/ui/NavigationItem.hpp"
#include "Platform/ui/Pasteboard.hpp"
#include "tests/Chat/VoiceTestFiles.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace chat::test {
namespace {

namespace fs = std::filesystem;
using base::Value;
using sdk::ChatBody;
using sdk::ChatKind;

constexpr const char* kChatMe = "vrq9001";
constexpr const char* kChatPeer = "vrq9004";
constexpr const char* kChatThird = "vrq9002";
// Spelled as the screen's request spells it, because sent() and replyOk() look requests up by this
// string.
constexpr const char* kChatCard = "getPersionInfo";

/// Counts what a chat client hears.
class ChatTestEar : public sdk::ChatClientObserver {
 public:
  void onReadAck(const sdk::ChatReceipt& receipt) override { readAcks.push_back(receipt.messageId); }
  void onMessage(const std::shared_ptr<sdk::ChatMessage>& message) override { received.push_back(message); }
  // Both lists keep arrival order, so the back is the newest. Receipts are kept as message ids,
  // which the sender's and the receiver's copies share.
  std::vector<std::string> readAcks;
  std::vector<std::shared_ptr<sdk::ChatMessage>> received;
};

/// The chat screen of the signed-in test owner (vrq9001) on an in-process hub, with the
/// customer (vrq9004) and a third user as devices of their own, and a simulated speaker.
class ChatViewControllerTest : public appcore::test::ScreenWithImagesTest {
 protected:
  ChatViewControllerTest() {
    // The audio backend, the audio session and the device manager are shared by the whole process.
    // They are put into a known state before a screen exists, so that a voice left over from one
    // test cannot play into the next.
    media::AudioBackend::setCurrent(audio_);
    media::AudioSession::sharedInstance().resetForTesting();
    VXCDDeviceManager::resetForTesting();
    // Accounts must exist before the sign-ins below, which expect success. Each client has a
    // directory of its own, so the customer's stored copies never mix with the owner's.
    for (const char* user : {kChatMe, kChatPeer, kChatThird}) { hub_->addAccount(user, "pw"); }
    service_ = sdk::ChatService::create(hub_->connect(), home_.dir() / "chat");
    appDelegate_->setChatService(service_);
    signIn(*service_->client(), kChatMe);
    peer_ = sdk::ChatClient::create(hub_->connect(), home_.dir() / "peer" / "account");
    signIn(*peer_, kChatPeer);
    third_ = sdk::ChatClient::create(hub_->connect(), home_.dir() / "third" / "account");
    signIn(*third_, kChatThird);
    // Just the customer is listened to. What the third user receives is not recorded.
    peer_->addObserver(peerEar_);
    // The extension tests read this record back: its name and user id must travel with messages,
    // while its token must not.
    SessionStore::current().setRecord("9001", "http://127.0.0.1/static/avatar/9001.png", "sandbox-token-9001", "1",
                                      "13800000001", "测试车主");
  }
  ~ChatViewControllerTest() override {
    // Some tests have already left the screen by a kick, by a notification or by going back, so it
    // is popped just when it is still on top.
    if (screen_ && nav_->topViewController() == screen_) { nav_->popViewControllerAnimated(false); }
    screen_.reset();
    // Runs what the closing screen queued while the hub, the service and the clients are still
    // alive; members are destroyed after this body ends.
    env_.runUntilIdle();
    VXCDDeviceManager::resetForTesting();
    media::AudioBackend::setCurrent(nullptr);
  }

  void signIn(sdk::ChatClient& client, const std::string& user) {
    bool done = false;
    client.signIn(user, "pw", [&](const base::Result<sdk::AccountInfo>& result) {
      EXPECT_TRUE(result.ok());
      done = true;
    });
    env_.runUntilIdle();
    // The flag is set from the callback by reference, so the answer has to come within the run
    // above. A callback that never ran would otherwise go unnoticed.
    ASSERT_TRUE(done) << user;
  }

  // Opens the chat with the peer (or a group) and answers the peer's card.
  void open(const std::string& chatter = kChatPeer, ChatKind kind = ChatKind::Single, bool answerCard = true) {
    screen_ = ChatViewController::create(chatter, kind);
    screen_->setTitle("老客户");
    push(screen_);
    // Group chats and chat rooms ask for no card, so there is no request to answer. With
    // answerCard false the request stays pending and the test decides how it ends. A failed
    // assertion here leaves open() but not the test that called it.
    if (kind == ChatKind::Single && answerCard) {
      ASSERT_TRUE(replyOk(kChatCard, Value::dictionary({{"usernamehx", kChatPeer},
                                                        {"nickname", "老客户"},
                                                        {"avator", "http://127.0.0.1/static/avatar/9004.png"}})));
    }
    env_.runUntilIdle();
  }

  // The peer sends to us; the hub hands it over on a later turn.
  std::shared_ptr<sdk::ChatMessage> peerSends(ChatBody body, sdk::ChatClient* from = nullptr) {
    // Without a sender given, the customer sends. The result is the sender's own object; the
    // screen works on another copy, so compare the two by messageId and not by pointer.
    auto sender = from ? from : peer_.get();
    auto sent = sender->postMessage(
        sdk::ChatMessage::create(kChatMe, ChatKind::Single, {std::move(body)},
                                 Value::dictionary({{"nickname", "老客户"}, {"username", "13800000004"}})));
    env_.runUntilIdle();
    return sent;
  }

  // The list as letters: "t" for a time row, "m" for a message.
  std::string shape() const {
    std::string out;
    // A row is either a string, which is a time, or a message model. One letter for each row lets
    // a test check order and count in one comparison.
    for (const auto& row : screen_->rows()->rows()) { out += std::holds_alternative<std::string>(row) ? 't' : 'm'; }
    return out;
  }
  std::shared_ptr<MessageModel> modelAt(size_t row) const {
    // Null for a time row. In a list of shape "tm" the message is therefore at 1 and not at 0.
    const auto* model = std::get_if<std::shared_ptr<MessageModel>>(&screen_->rows()->rows().at(row));
    return model ? *model : nullptr;
  }
  std::shared_ptr<ui::TableViewCell> cellAt(size_t row) {
    auto table = screen_->tableView();
    auto index = ui::IndexPath::forRow(static_cast<int>(row), 0);
    // The table keeps cells for the rows in view, so the row is scrolled there before its cell is
    // asked for. This moves the list, and a cell fetched earlier may since have been reused for
    // another row.
    table->scrollToRowAtIndexPath(index, ui::TableViewScrollPosition::middle, false);
    return table->cellForRowAtIndexPath(index);
  }
  // An AMR voice of `samples` samples (8000 a second) in the test's home.
  std::string amrVoice(const std::string& name, int samples) {
    fs::path dir = home_.dir() / "voices";
    fs::create_directories(dir);
    voicetest::writeBytes(dir / (name + ".wav"), voicetest::wavBytes({}, voicetest::toneBytes(samples)));
    EXPECT_EQ(VXVoiceConverter::wavToAmr((dir / (name + ".wav")).string(), (dir / (name + ".amr")).string()), 0);
    // The WAV is removed so that one found beside an AMR file later must have been made by
    // playback.
    fs::remove(dir / (name + ".wav"));
    return (dir / (name + ".amr")).string();
  }
  const sdk::ChatMessage& lastPeerMessage() {
    EXPECT_FALSE(peerEar_->received.empty());
    // The reference stays valid when more messages arrive, because the listener keeps the message
    // itself alive. It keeps naming the older message, though, so call this again after each send.
    return *peerEar_->received.back();
  }

  // Members are destroyed from the last to the first, so the screen goes before the clients and
  // the clients before the hub they are connected to.
  std::shared_ptr<media::SimulatedAudioBackend> audio_ = media::SimulatedAudioBackend::create();
  std::shared_ptr<sdk::ChatHub> hub_ = sdk::ChatHub::create();
  std::shared_ptr<sdk::ChatService> service_;
  std::shared_ptr<sdk::ChatClient> peer_;
  std::shared_ptr<sdk::ChatClient> third_;
  std::shared_ptr<ChatTestEar> peerEar_ = std::make_shared<ChatTestEar>();
  std::shared_ptr<ChatViewController> screen_;
};

TEST_F(ChatViewControllerTest, ASingleChatAsksThePeersCardAndSendsItWithEveryLaterMessage) {
  open(kChatPeer, ChatKind::Single, /*answerCard=*/false);
  // Opening the chat asks once. The waiting hint checked below stays up until that request is
  // answered.
  ASSERT_EQ(sent(kChatCard).size(), 1u);
  EXPECT_EQ(field(sent(kChatCard)[0], "usernamehx"), kChatPeer);
  EXPECT_EQ(overlayText(screen_->view()), "请稍候");
  EXPECT_EQ(shape(), "");  // a new conversation: nothing stored

  // Before the card: an empty extension, not none.
  screen_->composer()->didSendText("早上好");
  env_.runUntilIdle();
  EXPECT_EQ(shape(), "tm");  // the first message is far from 1970
  EXPECT_TRUE(lastPeerMessage().ext.isDictionary());
  EXPECT_EQ(lastPeerMessage().ext.size(), 0u);

  ASSERT_TRUE(replyOk(kChatCard, Value::dictionary({{"usernamehx", kChatPeer},
                                                    {"nickname", "老客户"},
                                                    {"avator", "http://127.0.0.1/static/avatar/9004.png"}})));
  EXPECT_EQ(overlayText(screen_->view()), "");
  screen_->composer()->didSendText("");  // nothing is sent
  screen_->composer()->didSendText("车到了吗");
  env_.runUntilIdle();
  // One more message and not two: the empty text was dropped. No time row either, since no clock
  // time passed between the sends.
  EXPECT_EQ(shape(), "tmm");
  const Value& ext = lastPeerMessage().ext;
  // Five keys describe the sender, as in a group chat, and two more, both starting with toperson_,
  // come from the card.
  EXPECT_EQ(ext.size(), 7u);
  EXPECT_FALSE(ext.contains("tokenid")) << "the session token stays in the app";
  EXPECT_EQ(ext["toperson_nickname"].description(), "老客户");
  EXPECT_EQ(ext["toperson_avator"].description(), "http://127.0.0.1/static/avatar/9004.png");
  EXPECT_EQ(ext["nickname"].description(), "测试车主");
  EXPECT_EQ(ext["userid"].description(), "9001");
}

TEST_F(ChatViewControllerTest, WhatIsTypedInTheToolBarGoesOutOnReturn) {
  open();
  ASSERT_TRUE(ui().tap(screen_->composer()->chatToolBar()->inputTextView()));
  EXPECT_TRUE(screen_->composer()->chatToolBar()->inputTextView()->isFirstResponder());
  // The line break stands for the return key. It sends the text and is not part of it, as the
  // content check below shows.
  ASSERT_TRUE(ui().type("今天下午3点到店\n"));
  env_.runUntilIdle();
  ASSERT_EQ(shape(), "tm");
  EXPECT_EQ(modelAt(1)->content(), "今天下午3点到店");
  EXPECT_EQ(lastPeerMessage().firstBody()->text, "今天下午3点到店");
  // A tap on the list closes the keyboard.
  ASSERT_TRUE(ui().tapAt(ui::Point(160, 400)));
  EXPECT_FALSE(screen_->composer()->chatToolBar()->inputTextView()->isFirstResponder());
}

TEST_F(ChatViewControllerTest, AFailedCardLeavesItsMessageInASpinnerAndTheExtensionEmpty) {
  open(kChatPeer, ChatKind::Single, /*answerCard=*/false);
  ASSERT_TRUE(replyFail(kChatCard, "该用户不存在"));
  EXPECT_EQ(overlayText(screen_->view()), "该用户不存在");
  // Ten seconds are enough for the hint to go away by itself; nothing in the test dismisses it.
  env_.fastForwardBy(10);
  EXPECT_EQ(overlayText(screen_->view()), "");
  screen_->composer()->didSendText("在吗");
  env_.runUntilIdle();
  // The failed card does not block sending. The extension is as empty as it was before the answer.
  EXPECT_EQ(lastPeerMessage().ext.size(), 0u);
}

TEST_F(ChatViewControllerTest, AGroupChatCarriesTheSenderKeysButTheTokenFromTheStart) {
  open("group-42", ChatKind::Group);
  EXPECT_TRUE(sent(kChatCard).empty());
  // A deep copy, so that removing the token here leaves the session's own record untouched.
  Value expected = SessionStore::current().record().deepCopy();
  expected.remove("tokenid");
  EXPECT_EQ(screen_->composer()->extDic(), expected);
  EXPECT_EQ(screen_->composer()->extDic().size(), 5u);
}

TEST_F(ChatViewControllerTest, AGroupShowsWhoWroteEachReceivedMessageAndAcknowledgesNothing) {
  std::string groupId;
  peer_->createGroup("试驾群", "周末试驾", {kChatMe}, "欢迎", sdk::ChatGroupStyle{},
                     [&](const base::Result<sdk::ChatGroup>& group) {
                       ASSERT_TRUE(group.ok());
                       // The hub chooses the group's id, so the test has to wait for this callback
                       // before it can open the chat.
                       groupId = group.value().groupId;
                     });
  env_.runUntilIdle();
  ASSERT_FALSE(groupId.empty());
  open(groupId, ChatKind::Group);
  auto sent = peer_->postMessage(sdk::ChatMessage::create(groupId, ChatKind::Group,
                                                          {ChatBody::textBody("周六上午十点店门口集合")},
                                                          Value::dictionary({{"nickname", "老客户"}, {"avator", ""}})));
  env_.runUntilIdle();
  screen_->composer()->didSendText("收到，准时到");
  env_.runUntilIdle();
  ASSERT_EQ(shape(), "tmm");
  // The shown name comes from the message's extension, while the user name is the account that
  // sent it.
  EXPECT_EQ(modelAt(1)->nickName(), std::optional<std::string>("老客户"));
  EXPECT_EQ(modelAt(1)->username(), kChatPeer);
  EXPECT_TRUE(modelAt(2)->isSender());
  // The message counts as read locally, as the next check shows, yet no receipt goes to its
  // author. Receipts belong to single chats.
  EXPECT_TRUE(peerEar_->readAcks.empty());
  EXPECT_EQ(screen_->conversation()->unreadMessagesCount(), 0);
  picture("chat_group.png");
  {  // the back arrow where the bar's own back button draws it, not against the edge
    auto items = driver().visibleViewController()->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    auto back = std::dynamic_pointer_cast<ui::Button>(items.back()->customView());
    ASSERT_TRUE(back);
    // Laid out first, since the image view's frame inside the button is not settled before that.
    // The conversion to nullptr gives window coordinates.
    back->layoutIfNeeded();
    const ui::Rect arrow = back->imageView()->convertRectToView(back->imageView()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(arrow.x(), ui::NavigationBar::kEdgeMargin);
  }
}

TEST_F(ChatViewControllerTest, TimeRowsStandBetweenMessagesMoreThanAMinuteApart) {
  struct Case {
    const char* label;
    std::vector<double> gaps;  // seconds before each further message
    const char* shape;
  };
  // The limit is exclusive: 60 seconds add no row and 61 do. In the last case the third message is
  // 45 seconds after its neighbour but 75 after the message under the time row, so the distance is
  // measured from the last time row and not between neighbours.
  const Case cases[] = {
      {"60 s apart", {60}, "tmm"},
      {"61 s apart", {61}, "tmtm"},
      {"30 s then 45 s", {30, 45}, "tmmtm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts with an empty store; otherwise the messages of the case before would be
    // loaded too and lengthen the shape.
    service_->client()->removeConversation(kChatPeer, /*deleteMessages=*/true);
    peerSends(ChatBody::textBody("第一条"));
    for (double gap : c.gaps) {
      env_.fastForwardBy(gap);
      peerSends(ChatBody::textBody("又一条"));
    }
    // Opened after the messages arrived, so the rows come from one formatting of the stored list
    // and not from appending.
    open();
    EXPECT_EQ(shape(), c.shape);
    nav_->popViewControllerAnimated(false);
    screen_.reset();
    env_.runUntilIdle();
  }
}

// Listed at its arrival: a time still to come would show and keep it last.
TEST_F(ChatViewControllerTest, AMessageStampedByAPeerWhoseClockRunsAheadIsStillListed) {
  auto early = sdk::ChatMessage::create(kChatMe, ChatKind::Single, {ChatBody::textBody("我的表快了五分钟")},
                                        Value::dictionary({}));
  // Timestamps are in milliseconds, so this is 300,000 ms ahead of the test's clock.
  early->timestamp += 5 * 60 * 1000;
  peer_->postMessage(early);
  env_.runUntilIdle();
  open();
  EXPECT_EQ(shape(), "tm");
  ASSERT_EQ(screen_->rows()->messages().size(), 1u);
  // The clock answers in seconds, hence the factor. The stored time is no later than now, although
  // the sender claimed five minutes more.
  EXPECT_LE(screen_->rows()->messages()[0]->timestamp, base::Clock::current().wallNow() * 1000);
}

// A pull reads the twenty messages before the oldest one shown and formats only those:
// the rows shown stay the same objects and are not measured again. Their opening time
// row goes only where a formatting of the whole list would drop it.
TEST_F(ChatViewControllerTest, APullDownPutsTheTwentyEarlierMessagesInFront) {
  for (int i = 0; i < 5; ++i) {
    peerSends(ChatBody::textBody("早" + std::to_string(i)));
    env_.fastForwardBy(1);
  }
  // The last early message is sent at second 4 and the next one at second 125. The gap of 121
  // seconds earns a time row of its own.
  env_.fastForwardBy(120);  // the five earliest stand apart
  // Forty messages a second apart span 39 seconds, so they need a single time row between them.
  for (int i = 0; i < 40; ++i) {
    peerSends(ChatBody::textBody("消息" + std::to_string(i)));
    env_.fastForwardBy(1);
  }
  open();
  // Opening loads one page of twenty, here the messages numbered 20 to 39.
  ASSERT_EQ(screen_->rows()->messages().size(), 20u);
  EXPECT_EQ(shape(), "t" + std::string(20, 'm'));
  auto shown = screen_->rows()->rows();
  // A running total, so the test compares differences and does not expect a fixed value.
  const auto measured = VXChatViewCell::measuredRowCount();

  screen_->slimeRefreshStartRefresh(*screen_->slimeView());
  env_.runUntilIdle();
  ASSERT_EQ(screen_->rows()->messages().size(), 40u);
  EXPECT_EQ(shape(), "t" + std::string(40, 'm'));  // all within a minute: one time row
  EXPECT_EQ(VXChatViewCell::measuredRowCount() - measured, 20u);
  // The first row shown was the old time row, which is gone, so the comparison starts at 1. The
  // new time row and twenty messages now stand in front: old row 1 is at 21, old row 20 at 40.
  for (size_t i = 1; i < shown.size(); ++i) { EXPECT_EQ(screen_->rows()->rows()[20 + i], shown[i]) << i; }
  EXPECT_EQ(modelAt(1)->content(), "消息0");

  screen_->slimeRefreshStartRefresh(*screen_->slimeView());
  env_.runUntilIdle();
  // Just five messages are left, so this page is short. The time row above message 0 survives
  // because the five are two minutes older.
  ASSERT_EQ(screen_->rows()->messages().size(), 45u);
  EXPECT_EQ(shape(), "t" + std::string(5, 'm') + "t" + std::string(40, 'm'));  // two minutes apart
  EXPECT_EQ(modelAt(1)->content(), "早0");
  screen_->slimeRefreshStartRefresh(*screen_->slimeView());
  env_.runUntilIdle();
  EXPECT_EQ(screen_->rows()->messages().size(), 45u);  // nothing earlier
  // 45 messages and 2 time rows. The table agrees with the row list after a pull that found
  // nothing.
  EXPECT_EQ(screen_->tableView()->numberOfRowsInSection(0), 47);
}

TEST_F(ChatViewControllerTest, ATextArrivingInTheShownSingleChatIsAcknowledgedAndRead) {
  open();
  auto sent = peerSends(ChatBody::textBody("你好"));
  EXPECT_EQ(shape(), "tm");
  // The receipt carries the id the sender knows, so its own object is enough for the comparison.
  EXPECT_EQ(peerEar_->readAcks, std::vector<std::string>{sent->messageId});
  EXPECT_EQ(screen_->conversation()->unreadMessagesCount(), 0);

  // A message of another conversation leaves the list alone.
  peerSends(ChatBody::textBody("我是别人"), third_.get());
  EXPECT_EQ(shape(), "tm");

  // Hidden, an arriving image only joins the list; showing again acknowledges no image.
  screen_->setIsInvisible(true);
  peerSends(ChatBody::textBody("还在吗"));
  EXPECT_EQ(screen_->conversation()->unreadMessagesCount(), 1);
  EXPECT_EQ(peerEar_->readAcks.size(), 1u);
  screen_->setIsInvisible(false);
  // Two separate moments are checked: the message is marked during the call itself, and the peer
  // hears of it after the environment has run.
  EXPECT_TRUE(screen_->rows()->messages().back()->isReadAcked) << "acknowledged in the call, not after a worker";
  env_.runUntilIdle();
  EXPECT_EQ(peerEar_->readAcks.size(), 2u);
  EXPECT_EQ(screen_->conversation()->unreadMessagesCount(), 0);
}

// A standard client may send a text up to the chat server's stanza limit (256 KB), far
// past what our tool bar sends. Its row lays out the same first part whatever the length;
// a tap on the bubble opens the whole, laid out a piece or two at a time as it is read.
TEST_F(ChatViewControllerTest, ALongTextShowsItsFirstPartAndTheWholeOnATap) {
  const std::string standardClient = "vrq9005";
  hub_->addAccount(standardClient, "pw");
  // A bare connection to the hub stands in for the other client, so the text goes out without
  // passing through this app's sending code.
  auto wire = hub_->connect();
  wire->signIn(standardClient, "pw", [](const auto&) {});
  env_.runUntilIdle();
  open(standardClient);
  auto textOf = [](size_t bytes) {
    std::string text;
    // Whole lines are added until the size is reached, so the text may be longer than asked by
    // part of a line. Every text starts with the same lines, which is why the three bubbles must
    // look alike.
    while (text.size() < bytes) { text += "周末一起去自驾吧？We could leave at 8 [:D] 走京藏高速。\n"; }
    return text;
  };
  const size_t sizes[] = {20 * 1024, 210 * 1024, 256 * 1024};
  for (size_t bytes : sizes) {
    auto message =
        sdk::ChatMessage::create(kChatMe, ChatKind::Single, {ChatBody::textBody(textOf(bytes))}, Value::dictionary({}));
    wire->sendMessage(*message, [](const auto&) {});
    env_.runUntilIdle();
  }
  ASSERT_EQ(shape(), "tmmm");
  auto bubbleAt = [&](size_t row) {
    auto cell = std::dynamic_pointer_cast<VXChatViewCell>(cellAt(row));
    return std::dynamic_pointer_cast<VXChatTextBubbleView>(cell ? cell->bubbleView() : nullptr);
  };
  ASSERT_TRUE(bubbleAt(1));
  const std::string shown = bubbleAt(1)->textLabel()->attributedText()->string();
  EXPECT_EQ(shown, std::string(modelAt(1)->bubbleContent()) + "…\n查看全文");
  // The ending is an ellipsis, a line break and four characters, so 6 on top of the bubble's
  // limit. The prefix covering the whole string means that it has no more characters than that.
  EXPECT_EQ(base::characterPrefixLength(shown, ChatLongText::kBubbleCharacters + 6), shown.size());
  for (size_t row = 2; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(modelAt(row)->isCut());
    EXPECT_EQ(bubbleAt(row)->textLabel()->attributedText()->string(), shown);
    // Equal heights show that the cost of laying out the row does not grow with the text.
    EXPECT_EQ(modelAt(row)->rowHeight(), modelAt(1)->rowHeight());
  }

  screen_->scrollViewToBottom(false);
  picture("chat_long_text.png");

  // The longest text is opened. The second of clock time lets the new screen finish appearing
  // before top() is read.
  ASSERT_TRUE(ui().tap(bubbleAt(3)));
  env_.fastForwardBy(1);
  auto full = std::dynamic_pointer_cast<ChatFullTextViewController>(top());
  ASSERT_TRUE(full);
  EXPECT_EQ(full->text(), modelAt(3)->content());
  EXPECT_LE(full->piecesShown(), 2u);
  picture("chat_full_text.png");
  auto& table = *full->tableView();
  // Scrolling to the end makes the screen add the next pieces. The step limit ends the loop even
  // if the screen never reported itself complete.
  for (size_t steps = 0; !full->isComplete() && steps < 1000; ++steps) {
    const size_t before = full->piecesShown();
    table.setContentOffset(table.maximumContentOffset());
    env_.runUntilIdle();
    // Every scroll must bring something, but never more than two pieces, so that a long text is
    // not laid out in one go.
    ASSERT_GT(full->piecesShown(), before);
    ASSERT_LE(full->piecesShown() - before, 2u);
  }
  ASSERT_TRUE(full->isComplete());
  std::string whole;
  for (size_t i = 0; i < full->piecesShown(); ++i) {
    const std::string_view piece = full->pieceAt(i);
    EXPECT_EQ(base::characterPrefixLength(piece, ChatLongText::kPieceCharacters), piece.size()) << i;
    whole += piece;
  }
  // The pieces join without loss or overlap. The comparison is with the converted text, since the
  // codes for faces were turned into emoji before the split.
  EXPECT_EQ(whole, ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(textOf(256 * 1024)));
  EXPECT_EQ(table.numberOfRowsInSection(0), static_cast<int>(full->piecesShown()));
}

TEST_F(ChatViewControllerTest, ALinkTappedInABubbleOpensAndTheAvatarsTapIsIgnored) {
  peerSends(ChatBody::textBody("看看 http://127.0.0.1/car/42"));
  open();
  ASSERT_EQ(shape(), "tm");
  auto cell = std::dynamic_pointer_cast<VXChatViewCell>(cellAt(1));
  ASSERT_TRUE(cell && cell->bubbleView());
  auto app = ui::Application::sharedApplication();
  // The list of opened addresses belongs to the shared application, so the test counts from here
  // and does not assume that it is empty.
  const size_t before = app->openedURLs().size();
  ASSERT_TRUE(ui().tap(cell->headImageView()));  // kRouterEventChatHeadImageTapEventName: nothing
  EXPECT_EQ(app->openedURLs().size(), before);
  // The event is raised from the bubble and travels up to the screen, which spares the test from
  // finding where the link is drawn.
  Router::routerEventWithName(*cell->bubbleView(), kRouterEventTextURLTapEventName,
                              RouterUserInfo{{kRouterEventURLKey, std::string("http://127.0.0.1/car/42")}});
  ASSERT_EQ(app->openedURLs().size(), before + 1);
  EXPECT_EQ(app->openedURLs().back(), "http://127.0.0.1/car/42");
}

TEST_F(ChatViewControllerTest, LongPressOffersCopyForTextsAndDeleteTakesALoneTimeRowAlong) {
  peerSends(ChatBody::textBody("第一条"));
  env_.fastForwardBy(120);
  peerSends(ChatBody::textBody("第二条"));
  // The location follows the second text at once, so both stand under the same time row.
  peerSends(ChatBody::locationBody(31.23, 121.47, "上海市浦东新区"));
  open();
  ASSERT_EQ(shape(), "tmtmm");
  auto menu = ui::MenuController::sharedMenuController();

  ASSERT_TRUE(ui().longPress(cellAt(1)));
  EXPECT_EQ(menu->visibleMenuItems().size(), 2u);
  EXPECT_TRUE(menu->performItem("复制"));
  EXPECT_EQ(ui::Pasteboard::generalPasteboard()->string(), std::optional<std::string>("第一条"));

  ASSERT_TRUE(ui().longPress(cellAt(4)));
  ASSERT_EQ(menu->visibleMenuItems().size(), 1u);  // a location: delete only
  EXPECT_TRUE(menu->performItem("删除"));
  // The second text still stands under the second time row, so that row stays.
  EXPECT_EQ(shape(), "tmtm");

  ASSERT_TRUE(ui().longPress(cellAt(1)));
  EXPECT_TRUE(menu->performItem("删除"));
  // Deleting the first text left its time row directly before another time row, with no message of
  // its own.
  EXPECT_EQ(shape(), "tm");  // its time row went with it
  // Rebuilding the rows from the messages would bring back a row that had been removed from the
  // display alone.
  screen_->rows()->reformat();
  env_.runUntilIdle();
  EXPECT_EQ(shape(), "tm");  // and it does not come back
  EXPECT_EQ(screen_->conversation()->loadMessages(20, 0).size(), 1u);
}

// Two members of a group who both number a message "1": deleting one leaves the other's,
// on the screen and in the store.
TEST_F(ChatViewControllerTest, DeletingAMessageLeavesAnotherMembersOfTheSameId) {
  std::string groupId;
  peer_->createGroup("试驾群", "周末试驾", {kChatMe, kChatThird}, "欢迎", sdk::ChatGroupStyle{},
                     [&](const base::Result<sdk::ChatGroup>& group) {
                       ASSERT_TRUE(group.ok());
                       groupId = group.value().groupId;
                     });
  env_.runUntilIdle();
  ASSERT_FALSE(groupId.empty());
  open(groupId, ChatKind::Group);
  for (auto [client, text] : {std::pair{peer_.get(), "第一条"}, std::pair{third_.get(), "第二条"}}) {
    auto message = sdk::ChatMessage::create(groupId, ChatKind::Group, {ChatBody::textBody(text)});
    // Set before posting, so both clients send the same id. Just the sender tells the two messages
    // apart.
    message->messageId = "1";
    client->postMessage(message);
    // Run after each send to fix the order of arrival: the customer's message is row 1 and the
    // third user's is row 2.
    env_.runUntilIdle();
  }
  ASSERT_EQ(shape(), "tmm");

  ASSERT_TRUE(ui().longPress(cellAt(1)));
  EXPECT_TRUE(ui::MenuController::sharedMenuController()->performItem("删除"));
  EXPECT_EQ(shape(), "tm");
  // Formatting again and then reading the store shows that the deletion reached the right message
  // in both places.
  screen_->rows()->reformat();
  env_.runUntilIdle();
  EXPECT_EQ(shape(), "tm");
  auto left = screen_->conversation()->loadMessages(20, 0);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->bodies.at(0).text, "第二条");
}

// In a room hiding addresses, two occupants went by one nickname and both sent id 5: a
// row made anew (a picture fetched, say) is the one of its own occupant.
TEST_F(ChatViewControllerTest, ARowMadeAnewIsItsOccupantsWhereTwoShareANicknameAndAnId) {
  const std::string room = "room1";
  open(room, ChatKind::ChatRoom);
  auto said = [&](const std::string& occupant, const std::string& text) {
    auto message = sdk::ChatMessage::create(room, ChatKind::ChatRoom, {ChatBody::textBody(text)});
    message->messageId = "5";
    // The sender address and the id are the same for both messages; the occupant id is the one
    // thing that differs.
    message->from = room + "@conference.localhost/bee";
    message->conversationId = room;
    message->occupantId = occupant;
    return message;
  };
  auto first = said("occ-b", "EX_B");
  auto second = said("occ-c", "EX_C");
  // Put straight into the row list, so no hub is involved and the pointers can be compared below.
  screen_->rows()->append(first);
  screen_->rows()->append(second);
  env_.runUntilIdle();
  ASSERT_EQ(shape(), "tmm");

  auto again = said("occ-c", "EX_C");
  screen_->reloadTableViewDataWithMessage(again);
  env_.runUntilIdle();
  // The first row keeps its object and the second takes the new one. A match by id and address
  // alone would have replaced the first.
  EXPECT_EQ(modelAt(1)->message(), first);
  EXPECT_EQ(modelAt(2)->message(), again);
}

TEST_F(ChatViewControllerTest, TappingAVoicePlaysItsWavThroughTheSpeakerUntilItEnds) {
  // 16,000 samples at 8,000 a second last two seconds, which the end of the test relies on.
  peerSends(ChatBody::voiceBody(amrVoice("peer", 16000), "audio", 2));
  open();
  ASSERT_EQ(shape(), "tm");
  env_.runUntilIdle();  // the voice file was fetched and the row rebuilt
  auto model = modelAt(1);
  ASSERT_TRUE(model);
  ASSERT_EQ(model->message()->firstBody()->attachmentState, sdk::AttachmentState::Done);
  // Fetching the file does not count as playing, so the unplayed mark is still there.
  EXPECT_FALSE(model->isPlayed());

  auto bubble = std::dynamic_pointer_cast<VXChatViewCell>(cellAt(1))->bubbleView();
  ASSERT_TRUE(ui().tap(bubble));
  EXPECT_TRUE(screen_->media()->isPlayingAudio());
  ASSERT_EQ(audio_->played().size(), 1u);
  EXPECT_EQ(audio_->played()[0].sampleCount, 16000u);
  EXPECT_EQ(audio_->played()[0].format.sampleRate, 8000);
  const std::string local = model->message()->firstBody()->localPath;
  // Playback converts the AMR file and leaves the WAV beside it under the same name.
  EXPECT_TRUE(fs::exists(fs::path(local).replace_extension("wav")));
  EXPECT_TRUE(modelAt(1)->isPlaying());
  EXPECT_TRUE(modelAt(1)->isPlayed());
  // Through the speaker; to the ear it moves to the receiver, and back.
  auto& session = media::AudioSession::sharedInstance();
  EXPECT_EQ(session.category(), media::AudioSession::Category::playback);
  screen_->media()->proximitySensorChanged(/*isCloseToUser=*/true);
  EXPECT_EQ(session.category(), media::AudioSession::Category::playAndRecord);
  screen_->media()->proximitySensorChanged(/*isCloseToUser=*/false);
  EXPECT_EQ(session.category(), media::AudioSession::Category::playback);

  // Just before the end, at 1.9 seconds, the voice still plays; at 2.1 it has stopped by itself
  // and the row's state has been reset.
  env_.fastForwardBy(1.9);
  EXPECT_TRUE(screen_->media()->isPlayingAudio());
  env_.fastForwardBy(0.2);
  EXPECT_FALSE(screen_->media()->isPlayingAudio());
  EXPECT_FALSE(modelAt(1)->isPlaying());
  // Played once: stored in the message, so a rebuilt list keeps the dot away.
  EXPECT_TRUE(screen_->conversation()->loadMessages(1, 0).at(0)->ext["isPlayed"].boolValue());
}

TEST_F(ChatViewControllerTest, AReceivedImageIsAcknowledgedOnlyOnceItsPictureIsOpened) {
  ASSERT_FALSE(ui::ImagePicker::libraryPhotos().empty());
  // The thumbnail is fetched on arrival, but that sends no receipt. The full picture is fetched by
  // the tap below.
  auto sent = peerSends(ChatBody::imageBody(ui::ImagePicker::libraryPhotos().front().string(), "image.jpg", 0.6));
  open();
  ASSERT_EQ(shape(), "tm");
  EXPECT_EQ(modelAt(1)->message()->firstBody()->thumbnailState, sdk::AttachmentState::Done);
  EXPECT_TRUE(peerEar_->readAcks.empty());  // shown is not opened

  // Opened while typing: the keyboard does not stay over the picture.
  auto input = screen_->composer()->chatToolBar()->inputTextView();
  // Gives the input the focus first, so the test can see it lost while the picture is open and
  // returned when the picture is closed.
  ASSERT_TRUE(ui().tap(input));
  auto bubble = std::dynamic_pointer_cast<VXChatViewCell>(cellAt(1))->bubbleView();
  ASSERT_TRUE(ui().tap(bubble));
  env_.runUntilIdle();
  EXPECT_EQ(peerEar_->readAcks, std::vector<std::string>{sent->messageId});
  EXPECT_EQ(modelAt(1)->message()->firstBody()->attachmentState, sdk::AttachmentState::Done);
  auto browser = MessageReadManager::defaultManager()->photoNavigationController();
  ASSERT_TRUE(browser);
  EXPECT_TRUE(browser->presentingViewController());
  EXPECT_EQ(MessageReadManager::defaultManager()->photos().size(), 1u);
  // Coming back from the picture must not jump to the end of the list, away from the picture just
  // seen.
  EXPECT_FALSE(screen_->isScrollToBottom());
  EXPECT_FALSE(ui::Keyboard::isVisible());
  EXPECT_FALSE(input->isFirstResponder());
  browser->dismissViewControllerAnimated(false);
  EXPECT_TRUE(input->isFirstResponder());  // back to typing
}

// A picture that arrives while the chat is open shows at once, not the failed-image
// picture; one whose fetch failed is fetched again by a tap on it.
TEST_F(ChatViewControllerTest, APictureArrivingInTheOpenChatIsFetchedAndAFailedOneByATap) {
  ASSERT_FALSE(ui::ImagePicker::libraryPhotos().empty());
  const std::string photo = ui::ImagePicker::libraryPhotos().front().string();
  open();
  // Fails a single download, the thumbnail of the next picture. Later ones succeed, so the tap
  // below can mend the row.
  hub_->failNext(sdk::ChatHub::Operation::Download, base::Error{sdk::kChatErrorNetwork, "the server went away"});
  peerSends(ChatBody::imageBody(photo, "image.jpg", 0.6));
  ASSERT_EQ(shape(), "tm");
  EXPECT_EQ(modelAt(1)->message()->firstBody()->thumbnailState, sdk::AttachmentState::Failed);
  EXPECT_EQ(modelAt(1)->thumbnailImagePath(), "");

  auto bubble = std::dynamic_pointer_cast<VXChatViewCell>(cellAt(1))->bubbleView();
  ASSERT_TRUE(ui().tap(bubble));
  // The tap fetches the thumbnail again. As the last check shows, this counts as no opening and
  // sends no receipt.
  env_.runUntilIdle();
  EXPECT_EQ(modelAt(1)->message()->firstBody()->thumbnailState, sdk::AttachmentState::Done);
  EXPECT_NE(modelAt(1)->thumbnailImagePath(), "");

  peerSends(ChatBody::imageBody(photo, "image.jpg", 0.6));
  ASSERT_EQ(shape(), "tmm");
  EXPECT_EQ(modelAt(2)->message()->firstBody()->thumbnailState, sdk::AttachmentState::Done) << "fetched on arrival";
  EXPECT_NE(modelAt(2)->thumbnailImagePath(), "");
  EXPECT_TRUE(peerEar_->readAcks.empty()) << "shown is not opened";
}

// A chat of many pictures holds the pixels of what it shows, not of every picture it has:
// scrolled through from end to end, the decoded pixels are those of its bubbles and what
// the image loader keeps within its budget (each of these rows used to keep its whole
// 1280 × 960 photo, 4.9 MB), and once the chat is left only the loader's memory keeps any.
TEST_F(ChatViewControllerTest, PicturesScrolledThroughHoldOnlyWhatTheScreenShows) {
  ASSERT_FALSE(ui::ImagePicker::libraryPhotos().empty());
  const std::string photo = ui::ImagePicker::libraryPhotos().front().string();
  open();
  // The first row also brings the icons every row draws, which stay decoded for good.
  peerSends(ChatBody::imageBody(photo, "image.jpg", 0.6));
  // Taken after the first picture, so that the shared icons and that picture's own pixels are part
  // of the starting point.
  const std::size_t before = ui::Image::decodedBytesHeld();
  constexpr int kPictures = 50;  // more than the loader keeps
  for (int i = 1; i < kPictures; ++i) { peerSends(ChatBody::imageBody(photo, "image.jpg", 0.6)); }
  const std::string rows = shape();
  ASSERT_EQ(std::count(rows.begin(), rows.end(), 'm'), kPictures);
  auto heldSinceOpened = [before] {
    const std::size_t held = ui::Image::decodedBytesHeld();
    // The sizes are unsigned. Falling below the starting point must give 0 and not wrap round to a
    // huge number.
    return held > before ? held - before : 0;
  };

  auto table = screen_->tableView();
  // 120 points at two pixels a point give 240 a side, at 4 bytes a pixel: 230,400 bytes for one
  // bubble.
  constexpr std::size_t kBubblePixels = 240 * 240 * 4;
  std::size_t mostBeyondBubbles = 0;
  size_t shown = 0;
  // Moves half a screen at a time so that no row is skipped. The offset is held at the end of the
  // content, and the loop leaves after measuring there.
  for (double y = 0;; y += table->bounds().height() / 2) {
    table->setContentOffset(ui::Point(0, std::min(y, table->contentSize().height - table->bounds().height())));
    table->layoutIfNeeded();
    env_.runUntilIdle();
    // Cells waiting for reuse still hold their last picture, so they count as bubbles along with
    // the visible ones.
    size_t bubbles = table->reusableCellCount("MessageCellReceiverImage");
    for (const auto& cell : table->visibleCells()) {
      auto row = std::dynamic_pointer_cast<VXChatViewCell>(cell);
      auto bubble = row ? std::dynamic_pointer_cast<VXChatImageBubbleView>(row->bubbleView()) : nullptr;
      if (!bubble) { continue; }
      // Each at the size it shows at (no size sent: 120 × 120 points), at the screen's scale.
      const auto& image = bubble->imageView()->image();
      ASSERT_TRUE(image);
      EXPECT_EQ(image->size(), bubble->imageView()->frame().size);
      EXPECT_EQ(image->pixelWidth(), 240);
      ++shown;
      ++bubbles;
    }
    const std::size_t held = heldSinceOpened();
    // What is held beyond the bubbles' own share, never below 0. The largest value of the whole
    // scroll is compared with the loader's limit.
    mostBeyondBubbles = std::max(mostBeyondBubbles, held - std::min(held, bubbles * kBubblePixels));
    if (y >= table->contentSize().height - table->bounds().height()) { break; }
  }
  // Steps overlap by half a screen, so a picture may be counted twice; the total is a lower bound
  // and not an exact count.
  EXPECT_GE(shown, static_cast<size_t>(kPictures));
  EXPECT_LE(mostBeyondBubbles, ui::ImageLoader::kDefaultMemoryLimitBytes);

  std::weak_ptr<ChatViewController> gone = screen_;
  std::weak_ptr<ui::TableView> goneTable = table;
  // The test's own pointer would keep the table alive and make the check for its release fail.
  table.reset();
  nav_->popViewControllerAnimated(false);
  screen_.reset();
  env_.runUntilIdle();
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(goneTable.expired());
  // After the chat is gone, what remains must be explained by the loader's memory. Emptying that
  // has to bring the count back to the start.
  EXPECT_LE(heldSinceOpened(), ui::ImageLoader::shared()->memoryCost());
  ui::ImageLoader::shared()->clearMemory();
  EXPECT_EQ(heldSinceOpened(), 0u) << "the pictures went with the chat";
}

TEST_F(ChatViewControllerTest, ASecondTapStopsTheVoiceAndAnotherVoiceTakesOver) {
  peerSends(ChatBody::voiceBody(amrVoice("a", 24000), "audio", 3));
  peerSends(ChatBody::voiceBody(amrVoice("b", 24000), "audio", 3));
  open();
  ASSERT_EQ(shape(), "tmm");
  env_.runUntilIdle();
  auto bubbleOf = [&](size_t row) { return std::dynamic_pointer_cast<VXChatViewCell>(cellAt(row))->bubbleView(); };
  ASSERT_TRUE(ui().tap(bubbleOf(1)));
  // No clock time passes between the taps, so the first three-second voice is still playing when
  // the second one is tapped.
  ASSERT_TRUE(ui().tap(bubbleOf(2)));
  EXPECT_FALSE(modelAt(1)->isPlaying());
  EXPECT_TRUE(modelAt(2)->isPlaying());
  // Two starts are recorded, one for each voice. The tap that follows stops the second voice.
  EXPECT_EQ(audio_->played().size(), 2u);
  ASSERT_TRUE(ui().tap(bubbleOf(2)));
  EXPECT_FALSE(modelAt(2)->isPlaying());
  EXPECT_FALSE(screen_->media()->isPlayingAudio());
  // The device manager is asked as well as the screen, since the screen's state could be reset
  // while the sound went on.
  EXPECT_FALSE(VXCDDeviceManager::sharedInstance()->isPlaying());
}

TEST_F(ChatViewControllerTest, ARecordedVoiceIsSentAndPlaysBackFromTheWavBesideItsAmr) {
  // A square wave that changes sign every 40 samples, so the recording has real content to encode.
  audio_->setMicrophoneSignal([](std::int64_t i) { return std::int16_t(i % 80 < 40 ? 12000 : -12000); });
  open();
  auto device = VXCDDeviceManager::sharedInstance();
  bool started = false;
  device->asyncStartRecordingWithFileName("walk1",
                                          [&](std::optional<base::Error> error) { started = !error.has_value(); });
  ASSERT_TRUE(started);
  env_.fastForwardBy(2.5);
  std::string amr;
  long long seconds = 0;
  device->asyncStopRecordingWithCompletion([&](const std::string& path, long long s, std::optional<base::Error> e) {
    EXPECT_FALSE(e.has_value());
    amr = path;
    seconds = s;
  });
  // Waits for a condition and not for idleness: the path arrives when the recording has been
  // converted.
  ASSERT_TRUE(env_.runUntil([&] { return !amr.empty(); }));
  screen_->composer()->sendAudioMessage(ChatBody::voiceBody(amr, "audio", static_cast<int>(seconds)));
  env_.runUntilIdle();
  ASSERT_EQ(shape(), "tm");
  EXPECT_TRUE(modelAt(1)->isSender());
  // 2.5 seconds recorded are reported as 2, since the duration counts whole seconds.
  EXPECT_EQ(lastPeerMessage().firstBody()->duration, 2);

  ASSERT_TRUE(ui().tap(std::dynamic_pointer_cast<VXChatViewCell>(cellAt(1))->bubbleView()));
  ASSERT_EQ(audio_->played().size(), 1u);
  // Every 32-byte AMR frame after the 6-byte header decodes to 160 samples.
  EXPECT_EQ(audio_->played()[0].sampleCount, (fs::file_size(amr) - 6) / 32 * 160);
  EXPECT_GE(audio_->played()[0].sampleCount, 2u * 8000);
  EXPECT_TRUE(fs::exists(fs::path(amr).replace_extension("wav")));
}

TEST_F(ChatViewControllerTest, HoldingTheRecordButtonSendsAVoiceAndATapIsTooShort) {
  audio_->setMicrophoneSignal([](std::int64_t i) { return std::int16_t(i % 80 < 40 ? 12000 : -12000); });
  open();
  auto bar = screen_->composer()->chatToolBar();
  ASSERT_TRUE(ui().tap(bar->styleChangeButton()));  // to record mode
  auto record = bar->recordButton();
  ASSERT_FALSE(record->isHidden());

  ASSERT_TRUE(ui().tap(record));
  EXPECT_EQ(overlayText(screen_->view()), "录音时间太短了");
  // A press that was too short disables the button for about a second: it is still off after 0.9
  // and on again after 1.1.
  EXPECT_FALSE(record->isEnabled());
  env_.fastForwardBy(0.9);
  EXPECT_FALSE(record->isEnabled());
  env_.fastForwardBy(0.2);
  EXPECT_TRUE(record->isEnabled());
  EXPECT_EQ(shape(), "");

  ASSERT_TRUE(ui().longPress(record, 2.5));
  // The voice is sent once its conversion is done, so the test waits for the row to appear.
  ASSERT_TRUE(env_.runUntil([&] { return shape() == "tm"; }));
  EXPECT_EQ(modelAt(1)->type(), sdk::ChatBodyKind::Voice);
  // Holding for 2.5 seconds gives a voice of 2, rounded down as for a direct recording.
  EXPECT_EQ(modelAt(1)->time(), 2);
  EXPECT_EQ(lastPeerMessage().firstBody()->displayName, "audio");
}

TEST_F(ChatViewControllerTest, APictureFromTheAlbumIsSentAndTheScreenIsShownAgain) {
  open();
  auto more = std::dynamic_pointer_cast<DXChatBarMoreView>(screen_->composer()->chatToolBar()->moreView());
  ASSERT_TRUE(more);
  ASSERT_TRUE(ui().tap(screen_->composer()->chatToolBar()->moreButton()));
  ASSERT_TRUE(ui().tap(more->photoButton()));
  env_.runUntilIdle();
  ASSERT_TRUE(screen_->composer()->imagePicker());
  // The stored flag and the invisible state go together: both are set while the picker is up and
  // both must be cleared when it closes.
  EXPECT_TRUE(base::UserDefaults::standard().boolForKey("isShowPicker"));
  EXPECT_TRUE(screen_->isInvisible());
  ASSERT_TRUE(screen_->composer()->imagePicker()->pickLibraryPhoto(0));
  // Time for the picker to close and for the picture to be sent.
  env_.fastForwardBy(1);
  EXPECT_FALSE(base::UserDefaults::standard().boolForKey("isShowPicker"));
  EXPECT_FALSE(screen_->isInvisible());
  ASSERT_EQ(shape(), "tm");
  EXPECT_EQ(modelAt(1)->type(), sdk::ChatBodyKind::Image);
  EXPECT_EQ(lastPeerMessage().firstBody()->displayName, "image.jpg");
}

TEST_F(ChatViewControllerTest, AMovieThatCannotBeMadeMp4IsNotSentAndTheCameraFileGoes) {
  ui::ImagePicker::setSourceTypeAvailable(
      ui::ImagePickerSourceType::camera, true,
      {std::string(ui::ImagePicker::kMediaTypeImage), std::string(ui::ImagePicker::kMediaTypeMovie)});
  const auto sample = home_.dir() / "sample.mov";
  // Plain text under a movie's name, so the picker accepts the file and the conversion is the step
  // that fails.
  voicetest::writeBytes(sample, "not a movie");
  ui::ImagePicker::setSampleMovie(sample);
  open();
  // Calls the action directly, since the camera has been declared available just above and the way
  // to the button is covered elsewhere.
  screen_->composer()->moreViewTakePicAction(
      *std::dynamic_pointer_cast<DXChatBarMoreView>(screen_->composer()->chatToolBar()->moreView()));
  env_.runUntilIdle();
  auto picker = screen_->composer()->imagePicker();
  ASSERT_TRUE(picker);
  picker->setCameraCaptureMode(ui::ImagePickerCameraCaptureMode::video);
  ASSERT_TRUE(picker->startVideoCapture());
  picker->stopVideoCapture();
  env_.fastForwardBy(1);
  EXPECT_EQ(overlayText(window_), "视频转换失败");
  EXPECT_EQ(shape(), "");
  // The failure must still bring the screen back to its visible state, or arriving messages would
  // stay unread.
  EXPECT_FALSE(screen_->isInvisible());
  EXPECT_TRUE(fs::exists(sample));  // only the picker's copy is removed
}

TEST_F(ChatViewControllerTest, AFailedDeliveryOffersResendWhichSendsTheSameMessageAgain) {
  open();
  // Fails one send. The resend is the next operation and goes through.
  hub_->failNext(sdk::ChatHub::Operation::SendMessage, base::Error{sdk::kChatErrorServer, "down"});
  screen_->composer()->didSendText("发不出去");
  env_.runUntilIdle();
  ASSERT_EQ(shape(), "tm");
  EXPECT_EQ(modelAt(1)->message()->deliveryState, sdk::ChatDeliveryState::Failure);
  auto cell = std::dynamic_pointer_cast<VXChatViewCell>(cellAt(1));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(ui().tap(cell->retryButton()));
  env_.runUntilIdle();
  EXPECT_EQ(modelAt(1)->message()->deliveryState, sdk::ChatDeliveryState::Delivered);
  // The same id reaches the peer, so the retry reuses the stored message and does not make a
  // second one.
  EXPECT_EQ(lastPeerMessage().messageId, modelAt(1)->message()->messageId);
}

TEST_F(ChatViewControllerTest, LeavingAnEmptyChatRemovesItsConversationAndKeepsOneWithMessages) {
  open();
  screen_->back();
  env_.runUntilIdle();
  // With create false a missing conversation is answered with null; otherwise the check itself
  // would make the conversation it looks for.
  EXPECT_EQ(service_->client()->openConversation(kChatPeer, ChatKind::Single, /*create=*/false), nullptr);
  open();
  screen_->composer()->didSendText("留个言");
  env_.runUntilIdle();
  screen_->back();
  env_.runUntilIdle();
  EXPECT_NE(service_->client()->openConversation(kChatPeer, ChatKind::Single, /*create=*/false), nullptr);
}

TEST_F(ChatViewControllerTest, AChatRoomJoinedTwiceIsRememberedOnceAndAKickPopsTheScreen) {
  bool joined = false;
  // Joined once outside the screen, so that the join made by the screen is the second one.
  service_->client()->joinChatRoom("room-7", [&](const sdk::ChatRoom&, const base::Status&) { joined = true; });
  env_.runUntilIdle();
  ASSERT_TRUE(joined);
  open("room-7", ChatKind::ChatRoom);  // answered 1044: counts as joined
  // The key ends with the user's name, so each account remembers its own rooms.
  const Value rooms = base::UserDefaults::standard().objectForKey(std::string("OnceJoinedChatrooms_") + kChatMe);
  ASSERT_TRUE(rooms.isDictionary());
  EXPECT_TRUE(rooms.contains("room-7"));
  hub_->kickFromRoom("room-7", kChatMe);
  env_.runUntilIdle();
  EXPECT_TRUE(screen_->events()->isKicked());
  // The kick is noted at once, while leaving the screen takes some clock time.
  env_.fastForwardBy(1);
  EXPECT_NE(nav_->topViewController(), screen_);
}

TEST_F(ChatViewControllerTest, AFailedJoinHintsAndKeepsTheScreenWhileALateJoinIsLeftAgain) {
  hub_->failNext(sdk::ChatHub::Operation::JoinChatRoom, base::Error{sdk::kChatErrorServer, "refused"});
  open("room-8", ChatKind::ChatRoom);
  EXPECT_EQ(overlayText(window_), "加入room-8失败");
  EXPECT_EQ(nav_->topViewController(), screen_);
  // The room is remembered after a successful join, so a refused one leaves no entry.
  EXPECT_FALSE(
      base::UserDefaults::standard().objectForKey(std::string("OnceJoinedChatrooms_") + kChatMe).isDictionary());
  nav_->popViewControllerAnimated(false);
  screen_.reset();
  env_.runUntilIdle();

  // Gone before the join answers: the room is left and its conversation removed.
  auto late = ChatViewController::create("room-9", ChatKind::ChatRoom);
  push(late);
  nav_->popViewControllerAnimated(false);
  // Drops the test's own reference, so the screen can be gone by the time the join is answered in
  // the run below.
  late.reset();
  env_.runUntilIdle();
  EXPECT_TRUE(hub_->roomMembers("room-9").empty());
  EXPECT_EQ(service_->client()->openConversation("room-9", ChatKind::ChatRoom, /*create=*/false), nullptr);
}

TEST_F(ChatViewControllerTest, AnOfflineBatchReloadsTheListFromTheStore) {
  open();
  std::vector<std::shared_ptr<sdk::ChatMessage>> batch;
  for (const char* text : {"离线一", "离线二"}) {
    auto message =
        sdk::ChatMessage::create(kChatMe, ChatKind::Single, {ChatBody::textBody(text)}, Value::dictionary({}));
    // The batch is handed to the hub without a sending client, so the sender and the conversation
    // are filled in here.
    message->from = kChatPeer;
    message->conversationId = kChatPeer;
    batch.push_back(message);
  }
  hub_->sendOfflineBatch(kChatMe, batch);
  env_.runUntilIdle();
  EXPECT_EQ(shape(), "tmm");
  // The chat is on screen, so messages that came as a batch are read just like single ones.
  EXPECT_EQ(screen_->conversation()->unreadMessagesCount(), 0);
}

TEST_F(ChatViewControllerTest, TheNotificationsTheScreenFollows) {
  open("group-5", ChatKind::Group);
  auto& center = base::NotificationCenter::defaultCenter();
  center.postNotificationName(ChatViewController::kCallOutNotification,
                              Value::dictionary({{"chatter", "group-5"}, {"type", 0}}));
  EXPECT_TRUE(screen_->isInvisible());
  center.postNotificationName(ChatViewController::kCallCloseNotification);
  EXPECT_FALSE(screen_->isInvisible());

  auto call = service_->client()->postMessage(sdk::ChatMessage::create(
      "group-5", ChatKind::Group, {ChatBody::textBody("语音通话 00:42")}, Value::dictionary({})));
  // The message went straight to the client, which the screen does not follow for its own sends.
  // This notification is what adds the row.
  ChatViewController::postInsertCallMessage(call);
  env_.runUntilIdle();
  EXPECT_EQ(shape(), "tm");

  center.postNotificationName(std::string(ui::Application::kDidBecomeActiveNotification));
  env_.runUntilIdle();
  // Coming back to the foreground must not add the messages a second time.
  EXPECT_EQ(shape(), "tm");

  center.postNotificationName(ChatViewController::kRemoveAllMessagesNotification, Value("another-group"));
  // The notification carries the group's id, and a screen showing another group ignores it.
  EXPECT_EQ(shape(), "tm");
  center.postNotificationName(ChatViewController::kRemoveAllMessagesNotification, Value("group-5"));
  EXPECT_EQ(shape(), "");
  EXPECT_EQ(overlayText(window_), "没有消息");
  // The messages are gone from the store too, so opening the chat again would not bring them back.
  EXPECT_EQ(screen_->conversation()->loadMessages(20, 0).size(), 0u);

  center.postNotificationName(ChatViewController::kExitGroupNotification);
  env_.fastForwardBy(1);
  EXPECT_NE(nav_->topViewController(), screen_);
}

TEST_F(ChatViewControllerTest, PictureOfEveryKindOfMessage) {
  peerSends(ChatBody::textBody("你好，请问这款车[:D]现在有优惠吗？链接 http://127.0.0.1/car/42 里有详情"));
  peerSends(ChatBody::voiceBody(amrVoice("kinds", 40000), "audio", 5));
  peerSends(ChatBody::locationBody(31.2304, 121.4737, "上海市黄浦区人民大道200号"));
  // Five minutes between what was received and what is sent below, which puts the second time row
  // in the middle of the shape.
  env_.fastForwardBy(300);
  open();
  ASSERT_FALSE(ui::ImagePicker::libraryPhotos().empty());
  auto image = ui::Image::fromFile(ui::ImagePicker::libraryPhotos().front());
  ASSERT_TRUE(image.ok());
  screen_->composer()->sendImageMessage(image.value());
  screen_->composer()->didSendText("有的，周末到店试驾送保养一次😃");
  screen_->composer()->sendAudioMessage(ChatBody::voiceBody(amrVoice("mine", 8000), "audio", 1));
  // The folder was made by amrVoice() above, so this has to come after a voice.
  const auto movie = home_.dir() / "voices" / "clip.mp4";
  voicetest::writeBytes(movie, std::string(2048, 'v'));
  screen_->composer()->sendVideoMessage(
      ChatBody::videoBody(movie.string(), "video.mp4", ui::ImagePicker::libraryPhotos().front().string(), 8));
  env_.runUntilIdle();
  // Three received messages, then a time row and four sent ones: the picture, the text, the voice
  // and the video.
  EXPECT_EQ(shape(), "tmmmtmmmm");
  screen_->scrollViewToBottom(false);
  picture("chat_kinds_bottom.png");
  screen_->tableView()->setContentOffset(ui::Point(0, 0));
  env_.runUntilIdle();
  picture("chat_kinds_top.png");
}

}  // namespace
}  // namespace chat::test
