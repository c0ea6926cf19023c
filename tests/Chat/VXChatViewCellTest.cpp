/*
 * Checks chat rows from the message model to the event a tap raises: reuse identifier, row height,
 * bubble class, placement, delivery status and avatar. Most tests build models, put them in a
 * table through show() and read the finished cells from the host, which also collects the events
 * that the cells send up. State has to be set on a model before show(), since the cells take it up
 * when they are given the model. Heights are asked of the static methods without a cell, so the
 * tests also hold the two ways of computing a row together.
 */
#include "Chat/VXChatViewCell.hpp"

#include "Chat/MessageModelManager.hpp"
#include "Chat/VXChatAudioBubbleView.hpp"
#include "Chat/VXChatImageBubbleView.hpp"
#include "Chat/VXChatLocationBubbleView.hpp"
#include "Chat/VXChatTextBubbleView.hpp"
#include "Chat/VXChatTimeCell.hpp"
#include "Chat/VXChatVideoBubbleView.hpp"
#include "Platform/ui/ActivityIndicator.hpp"
#include "Platform/ui/Button.hpp"
#include "Platform/ui/ImageView.hpp"
#include "Platform/ui/Label.hpp"
#include "Platform/ui/TableView.hpp"
#include "tests/Chat/ChatRowTestSupport.hpp"
#include "tests/support/AppDriver.hpp"
#include "tests/support/ScreenFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using chatrowtest::ChatRowsHost;
using chatrowtest::eventModel;
using chatrowtest::imageModel;
using chatrowtest::locationModel;
using chatrowtest::model;
using chatrowtest::Side;
using chatrowtest::textModel;
using chatrowtest::voiceModel;
using sdk::ChatBodyKind;
using sdk::ChatDeliveryState;
using sdk::ChatKind;

// Sides are written as whether the user sent the message, then the kind of chat; both matter to
// the name line and the placement.
constexpr Side kSentSingle{true, ChatKind::Single};
constexpr Side kReceivedGroup{false, ChatKind::Group};

class VXChatViewCellTest : public appcore::test::ScreenWithImagesTest {
 protected:
  // Puts the models on screen, one row each. The layout has to run before cells are read, as it
  // makes the visible rows and gives them their frames, and the pending tasks are then run so that
  // nothing is still under way when a test looks.
  std::shared_ptr<ChatRowsHost> show(std::vector<std::shared_ptr<MessageModel>> models) {
    auto host = ChatRowsHost::create(std::move(models));
    push(host);
    host->table->layoutIfNeeded();
    env_.runUntilIdle();
    return host;
  }
  // Asks for the height with an empty table and a fixed index path, so the answer can depend only
  // on the model.
  static double rowHeight(const std::shared_ptr<MessageModel>& m) {
    auto table = ui::TableView::create();
    return VXChatViewCell::heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0), m);
  }
};

// The identifier decides which cells the table may reuse for one another, so it has to differ
// wherever the side or the bubble differs. Kinds without a bubble name get the bare side, as the
// rows for no body and for a command show.
TEST_F(VXChatViewCellTest, TheIdentifierNamesTheSideAndTheKind) {
  struct Case {
    ChatBodyKind kind;
    bool sender;
    const char* identifier;
  };
  const Case cases[] = {
      {ChatBodyKind::Text, true, "MessageCellSenderText"},
      {ChatBodyKind::Image, false, "MessageCellReceiverImage"},
      {ChatBodyKind::Video, true, "MessageCellSenderVideo"},
      {ChatBodyKind::Location, false, "MessageCellReceiverLocation"},
      {ChatBodyKind::Voice, true, "MessageCellSenderAudio"},
      {MessageModel::kNoBody, false, "MessageCellReceiver"},
      {ChatBodyKind::Command, true, "MessageCellSender"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VXChatViewBaseCell::cellIdentifierForMessageModel(*model(c.kind, {c.sender})), c.identifier);
  }
}

TEST_F(VXChatViewCellTest, RowHeightsComeFromTheBubbleClassHeightAndTheNameLine) {
  auto text = textModel("好");
  // The row uses the class height cut to whole points, and that height lacks the bubble's 40-point
  // minimum, so the frame of a shown bubble would give a wrong expectation here.
  const double textBubble = std::trunc(VXChatTextBubbleView::heightForBubbleWithObject(*text));
  struct Case {
    const char* name;
    std::shared_ptr<MessageModel> model;
    double height;
  };
  // A row is the bubble height plus 25, at least 50, plus 8. A voice bubble of 41 gives 41 + 25 +
  // 8 = 74, a location 111 + 33 = 144 and the fallback of 40 gives 73. By the same sum the
  // pictures leave 106 and 136 for their bubbles. The name line adds 4, and only to messages
  // received in a group or a chat room.
  const Case cases[] = {
      {"voice, single chat", voiceModel(5), 74},
      {"voice received in a group", voiceModel(5, kReceivedGroup), 78},
      {"voice sent in a group", voiceModel(5, {true, ChatKind::Group}), 74},
      {"voice received in a chat room", voiceModel(5, {false, ChatKind::ChatRoom}), 78},
      {"location", locationModel("人民广场"), 144},
      {"landscape picture", imageModel({400, 300}), 139},
      {"portrait picture", imageModel({300, 400}), 169},
      {"no bubble", model(MessageModel::kNoBody), 73},
      {"short text", text, std::max(50.0, textBubble + 25) + 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(rowHeight(c.model), c.height);
  }
  EXPECT_DOUBLE_EQ(VXChatViewCell::bubbleViewHeightForMessageModel(*model(MessageModel::kNoBody)), 40);
  auto table = ui::TableView::create();
  // The base class knows no bubble: its 48 points are the avatar's top of 8 plus its height of 40.
  EXPECT_DOUBLE_EQ(VXChatViewBaseCell::heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0), text), 48);
}

TEST_F(VXChatViewCellTest, EachKindGetsItsBubbleAndAnUnknownKindNone) {
  auto host = show({textModel("你好"), imageModel({10, 10}), model(ChatBodyKind::Video), locationModel("外滩"),
                    voiceModel(3), model(MessageModel::kNoBody)});
  // The order has to match the models passed to show() above, because the row number is the index
  // into both lists. The sixth model has no entry, as it gets no bubble.
  const char* classes[] = {"VXChatTextBubbleView", "VXChatImageBubbleView", "VXChatVideoBubbleView",
                           "VXChatLocationBubbleView", "VXChatAudioBubbleView"};
  for (int row = 0; row < 5; ++row) {
    auto bubble = host->cell(row)->bubbleView();
    ASSERT_TRUE(bubble) << row;
    EXPECT_EQ(bubble->className(), classes[row]);
    // Compares the pointers: the bubble has to hold the very model of its row, not one with equal
    // contents, since events later hand that model on.
    EXPECT_EQ(bubble->model(), host->models[static_cast<size_t>(row)]);
  }
  EXPECT_FALSE(host->cell(5)->bubbleView());
}

TEST_F(VXChatViewCellTest, SingleChatRowsShowNoNameAndStartAtTheAvatarTop) {
  auto host = show({voiceModel(3), voiceModel(3, kSentSingle)});
  auto received = host->cell(0);
  EXPECT_EQ(received->headImageView()->frame(), ui::Rect(5, 8, 40, 40));
  // The bubble starts 5 points after the avatar, 5 + 40 + 5 = 50, and shares its top of 8 because
  // no name line pushes it down.
  EXPECT_EQ(received->bubbleView()->frame(), ui::Rect(50, 8, 81, 41));
  EXPECT_TRUE(received->nameLabel()->isHidden());
  // The status view exists for sent rows only, so code that touches it on a received row has to
  // check for null first.
  EXPECT_FALSE(received->activityView());

  auto sent = host->cell(1);
  // Sent rows mirror the received ones in a 320-point width: 275 + 40 + 5 = 320. The bubble is
  // placed from its right edge, 275 - 5 = 270, so a wider one grows to the left and starts here at
  // 270 - 81 = 189.
  EXPECT_EQ(sent->headImageView()->frame(), ui::Rect(275, 8, 40, 40));
  EXPECT_EQ(sent->bubbleView()->frame(), ui::Rect(275 - 81 - 5, 8, 81, 41));
  EXPECT_TRUE(sent->nameLabel()->isHidden());
  EXPECT_DOUBLE_EQ(sent->headImageView()->layer().cornerRadius(), 3);
  EXPECT_TRUE(sent->headImageView()->clipsToBounds());
}

TEST_F(VXChatViewCellTest, GroupRowsShowTheNicknameAboveReceivedBubblesOnly) {
  auto host = show({voiceModel(3, kReceivedGroup), voiceModel(3, {true, ChatKind::Group})});
  auto received = host->cell(0);
  EXPECT_FALSE(received->nameLabel()->isHidden());
  EXPECT_EQ(received->nameLabel()->text(), "老张");
  EXPECT_EQ(received->nameLabel()->frame().origin, ui::Point(55, 8));
  EXPECT_DOUBLE_EQ(received->nameLabel()->frame().width(), 180);
  // The name line moves the bubble down by 17 points, from 8 to 25, while the sent row in the same
  // group keeps its top at 8.
  EXPECT_EQ(received->bubbleView()->frame().origin, ui::Point(50, 25));
  EXPECT_TRUE(host->cell(1)->nameLabel()->isHidden());
  EXPECT_EQ(host->cell(1)->bubbleView()->frame().origin.y, 8);
}

TEST_F(VXChatViewCellTest, TheDeliveryStateShowsLeftOfSentBubbles) {
  struct Case {
    const char* name;
    ChatDeliveryState state;
    bool readAcked;
    bool container;
    bool spinning;
    bool retry;
    bool read;
  };
  // The columns after the state are the read flag, then whether the container, the spinner, the
  // retry button and the read mark are visible. Pending and failed messages look alike, both
  // offering a retry. A delivered message that is not yet read shows nothing, so even the
  // container is hidden.
  const Case cases[] = {
      {"pending", ChatDeliveryState::Pending, false, true, false, true, false},
      {"delivering", ChatDeliveryState::Delivering, false, true, true, false, false},
      {"delivered and read", ChatDeliveryState::Delivered, true, true, false, false, true},
      {"delivered", ChatDeliveryState::Delivered, false, false, false, false, false},
      {"failed", ChatDeliveryState::Failure, false, true, false, true, false},
  };
  std::vector<std::shared_ptr<MessageModel>> models;
  for (const Case& c : cases) {
    auto m = voiceModel(2, kSentSingle);
    // Both fields are set on every message, so no case rests on the defaults of voiceModel().
    m->message()->deliveryState = c.state;
    m->message()->isReadAcked = c.readAcked;
    models.push_back(m);
  }
  auto host = show(models);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto cell = host->cell(static_cast<int>(i));
    EXPECT_EQ(!cell->activityView()->isHidden(), c.container);
    EXPECT_EQ(cell->activtiy()->isAnimating(), c.spinning);
    // Animating and visible are checked apart, since a spinner that has stopped could still be
    // showing.
    EXPECT_EQ(!cell->activtiy()->isHidden(), c.spinning);
    EXPECT_EQ(!cell->retryButton()->isHidden(), c.retry);
    EXPECT_EQ(!cell->hasRead()->isHidden(), c.read);
    const ui::Rect bubble = cell->bubbleView()->frame();
    const ui::Rect status = cell->activityView()->frame();
    // The container takes the width of the read mark when that is shown, and is otherwise a square
    // of 20.
    const double width = c.read ? cell->hasRead()->frame().width() : 20;
    // The container ends 5 points left of the bubble and is centred on its height. For a bubble at
    // (189, 8, 81, 41) a square one would lie at x = 189 - 20 - 5 = 164 and y = 28.5 - 10 = 18.5.
    // The frame is checked for hidden containers too.
    EXPECT_EQ(status, ui::Rect(bubble.x() - width - 5, bubble.midY() - 10, width, 20));
  }
}

TEST_F(VXChatViewCellTest, AReadMarkIsAsWideAsItsLabel) {
  auto m = textModel("到了吗", kSentSingle);
  m->message()->isReadAcked = true;
  auto host = show({m});
  auto cell = host->cell(0);
  EXPECT_EQ(cell->hasRead()->text(), "已读");
  EXPECT_DOUBLE_EQ(cell->activityView()->frame().width(), cell->hasRead()->frame().width());
  // Shows that the mark is wider than the square used for the other states, so the width cannot
  // have been left at 20 by chance.
  EXPECT_GT(cell->hasRead()->frame().width(), 20);
  // The right edge is the fixed one: a wider label moves the container's left edge and keeps the
  // gap of 5 to the bubble.
  EXPECT_DOUBLE_EQ(cell->activityView()->frame().maxX(), cell->bubbleView()->frame().x() - 5);
}

// The cell is driven by hand instead of through a table, so it is certain that the same object
// gets both models. Both are sent voice messages and share an identifier, which is the condition
// for reuse. The read mark goes first because it widens the container, and the second model has to
// bring that back to 20.
TEST_F(VXChatViewCellTest, AReusedCellShowsOnlyTheNewModelsStateAndContent) {
  auto read = voiceModel(7, kSentSingle);
  read->message()->isReadAcked = true;
  auto cell = VXChatViewCell::create(read, VXChatViewBaseCell::cellIdentifierForMessageModel(*read));
  cell->setMessageModel(read);
  cell->layoutIfNeeded();
  EXPECT_FALSE(cell->hasRead()->isHidden());

  auto failed = voiceModel(42, kSentSingle);
  failed->message()->deliveryState = ChatDeliveryState::Failure;
  cell->setMessageModel(failed);
  cell->layoutIfNeeded();
  EXPECT_TRUE(cell->hasRead()->isHidden());
  EXPECT_FALSE(cell->retryButton()->isHidden());
  EXPECT_DOUBLE_EQ(cell->activityView()->frame().width(), 20);
  // The reused bubble has to take the new model as well; a length still reading as 7 would mean
  // that only the status had been updated.
  auto bubble = std::dynamic_pointer_cast<VXChatAudioBubbleView>(cell->bubbleView());
  ASSERT_TRUE(bubble);
  EXPECT_EQ(bubble->model(), failed);
  EXPECT_EQ(bubble->timeLabel()->text(), "42'");
}

TEST_F(VXChatViewCellTest, TheResendButtonRaisesItsEventWithTheCell) {
  auto m = textModel("在吗", kSentSingle);
  m->message()->deliveryState = ChatDeliveryState::Failure;
  auto host = show({m});
  auto cell = host->cell(0);
  ASSERT_TRUE(ui().tap(cell->retryButton())) << ui().dumpTree();
  ASSERT_EQ(host->events.size(), 1u);
  EXPECT_EQ(host->events[0].name, "kResendButtonTapEventName");
  // The event carries the cell and not the model, so the receiver can find both the row and its
  // message. The lookup returns a pointer, which has to be checked before it is followed.
  const auto* routed =
      Router::userInfoValue<std::shared_ptr<VXChatViewCell>>(host->events[0].userInfo, "kShouldResendCell");
  ASSERT_TRUE(routed);
  EXPECT_EQ(*routed, cell);
}

TEST_F(VXChatViewCellTest, TapsOnAvatarsAndBubblesReachTheScreenWithTheRowsModel) {
  auto video = imageModel({300, 400});
  // A video is made from an image model by changing its type, which keeps the picture size that
  // the bubble needs. This has to come before show(), as the type picks the bubble class.
  video->setType(ChatBodyKind::Video);
  auto host = show({voiceModel(3), locationModel("外滩"), imageModel({400, 300}, kSentSingle), video});
  // Looks the bubble up at each use instead of keeping it, so it is the one the row holds at that
  // moment.
  auto videoBubble = [&] { return std::dynamic_pointer_cast<VXChatVideoBubbleView>(host->cell(3)->bubbleView()); };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<ui::View>()> view;
    const char* event;
    int row;
  };
  // The views are given as functions so that each is fetched just before its tap. The avatar and
  // the voice bubble share row 0 and show that one row can raise two different events.
  const Case cases[] = {
      {"avatar", [&] { return host->cell(0)->headImageView(); }, "kRouterEventChatHeadImageTapEventName", 0},
      {"voice", [&] { return host->cell(0)->bubbleView(); }, "kRouterEventAudioBubbleTapEventName", 0},
      {"location", [&] { return host->cell(1)->bubbleView(); }, "kRouterEventLocationBubbleTapEventName", 1},
      {"image", [&] { return host->cell(2)->bubbleView(); }, "kRouterEventImageBubbleTapEventName", 2},
      {"video play button", [&] { return videoBubble()->videoPlayButton(); }, "kRouterEventChatCellVideoTapEventName",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first makes the count below mean that this one tap raised exactly one event, with
    // nothing passed on twice by an enclosing view.
    host->events.clear();
    ASSERT_TRUE(ui().tap(c.view()));
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0].name, c.event);
    EXPECT_EQ(eventModel(host->events[0]), host->models[static_cast<size_t>(c.row)]);
  }
  // Outside its play button a video bubble reports the picture.
  host->events.clear();
  // A point near the bubble's top left corner, away from the play button. With no target view the
  // conversion gives window coordinates, which tapAt() works in.
  ui::Point corner = videoBubble()->convertPointToView({20, 15}, nullptr);
  ASSERT_TRUE(ui().tapAt(corner));
  ASSERT_EQ(host->events.size(), 1u);
  EXPECT_EQ(host->events[0].name, "kRouterEventImageBubbleTapEventName");
  EXPECT_EQ(eventModel(host->events[0]), video);
}

// The tap goes the whole way from a point through the character index to the link. The link starts
// at index 2, so 1 lies before it, 2 is its first character, which does not count as inside, and 3
// is the first index that opens it.
TEST_F(VXChatViewCellTest, ATapOnALinkRaisesItsUrlExceptOnItsFirstCharacter) {
  auto host = show({textModel("官网www.velotrix.cn欢迎")});
  auto bubble = std::dynamic_pointer_cast<VXChatTextBubbleView>(host->cell(0)->bubbleView());
  ASSERT_TRUE(bubble);
  const ui::Rect label = bubble->textLabel()->frame();
  // Find the points where the caret index under the finger is the link's start and the one after.
  std::optional<ui::Point> atStart;
  std::optional<ui::Point> inside;
  std::optional<ui::Point> before;
  // Steps of a quarter point are far smaller than a character at this font size, so no index is
  // jumped over, and the test needs no knowledge of glyph widths.
  for (double x = label.x(); x < label.maxX(); x += 0.25) {
    ui::Point p{x, label.midY()};
    auto index = bubble->characterIndexAtPoint(p);
    // Points past the end of the text have no index, and reading an empty optional would be
    // undefined.
    if (!index) { continue; }
    if (*index == 1 && !before) { before = p; }
    if (*index == 2 && !atStart) { atStart = p; }
    if (*index == 3 && !inside) { inside = p; }
  }
  ASSERT_TRUE(atStart && inside && before);
  for (auto p : {*before, *atStart}) {
    ASSERT_TRUE(ui().tapAt(bubble->convertPointToView(p, nullptr)));
    // The taps do land, as the assertion above shows, yet raise nothing, not even an event for the
    // bubble itself. The list is therefore still empty when the tap inside the link is counted.
    EXPECT_TRUE(host->events.empty());
  }
  ASSERT_TRUE(ui().tapAt(bubble->convertPointToView(*inside, nullptr)));
  ASSERT_EQ(host->events.size(), 1u);
  EXPECT_EQ(host->events[0].name, "kRouterEventTextURLTapEventName");
  const auto* url = Router::userInfoValue<std::string>(host->events[0].userInfo, "url");
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "http://www.velotrix.cn");
  EXPECT_EQ(eventModel(host->events[0]), host->models[0]);
}

TEST_F(VXChatViewCellTest, AvatarsShowThePlaceholderUntilTheirPictureArrives) {
  auto withUrl = voiceModel(3);
  withUrl->setHeadImageURL(std::string("http://img.test/head.jpg"));
  auto host = show({voiceModel(3), withUrl});
  auto placeholder = ui::Image::named("chatListCellHead");
  ASSERT_TRUE(placeholder);
  for (int row : {0, 1}) {
    ASSERT_TRUE(host->cell(row)->headImageView()->image()) << row;
    // Compares the encoded pictures, so the test holds whether or not both views share one image
    // object.
    EXPECT_EQ(host->cell(row)->headImageView()->image()->pngData(), placeholder->pngData()) << row;
  }
  // Two rows but one request: the model without an address starts no loading. The request is left
  // unanswered here, which is why the second row still shows the placeholder.
  ASSERT_EQ(images_->started().size(), 1u);
  EXPECT_EQ(images_->started()[0].request.url, "http://img.test/head.jpg");
}

TEST_F(VXChatViewCellTest, TheTimeRowIsCentredGreyAndNotSelectable) {
  auto cell = VXChatTimeCell::create();
  EXPECT_EQ(cell->reuseIdentifier(), "MessageCellTime");
  EXPECT_EQ(cell->textLabel()->textAlignment(), ui::TextAlignment::center);
  EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::gray());
  EXPECT_EQ(cell->textLabel()->font(), ui::Font::system(14));
  EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::none);
  EXPECT_TRUE(cell->backgroundColor().isClear());
}

TEST_F(VXChatViewCellTest, RowsOfMessagesAsTheModelFactoryMakesThem) {
  const sdk::AccountInfo me{"vx9001"};
  auto voice = sdk::ChatMessage::create("vx9001", ChatKind::Single, {sdk::ChatBody::voiceBody("", "audio", 9)},
                                        base::Value::dictionary({{"nickname", "老客户"}}));
  // The sender differs from the account, so this single chat row counts as received. Its nickname
  // is set but stays hidden, because single chats have no name line.
  voice->from = "vx9004";
  auto mine = sdk::ChatMessage::create("group1", ChatKind::Group, {sdk::ChatBody::locationBody(31.2, 121.4, "外滩")});
  mine->from = "group1";
  mine->groupSenderName = "vx9001";  // own message in a group, judged by the group sender name
  auto theirs = sdk::ChatMessage::create("group1", ChatKind::Group, {sdk::ChatBody::textBody("[:D]好的")});
  // The two sender fields contradict each other on purpose: in a group the account is compared
  // with the group sender name, so this message is received although its sender field names the
  // user.
  theirs->from = "vx9001";  // whatever the sender field says
  theirs->groupSenderName = "vx9004";
  theirs->ext = base::Value::dictionary({{"nickname", "老客户"}});

  auto host = show({MessageModelManager::modelWithMessage(voice, me), MessageModelManager::modelWithMessage(mine, me),
                    MessageModelManager::modelWithMessage(theirs, me)});
  EXPECT_EQ(host->cell(0)->reuseIdentifier(), "MessageCellReceiverAudio");
  EXPECT_FALSE(std::dynamic_pointer_cast<VXChatAudioBubbleView>(host->cell(0)->bubbleView())->isReadView()->isHidden());
  EXPECT_TRUE(host->cell(0)->nameLabel()->isHidden());
  EXPECT_EQ(host->cell(1)->reuseIdentifier(), "MessageCellSenderLocation");
  // A sent row has no name line even in a group, so the bubble stays at 8; the received one below
  // starts at 25.
  EXPECT_EQ(host->cell(1)->bubbleView()->frame().y(), 8);
  EXPECT_EQ(host->cell(2)->reuseIdentifier(), "MessageCellReceiverText");
  EXPECT_EQ(host->cell(2)->nameLabel()->text(), "老客户");
  EXPECT_EQ(host->cell(2)->bubbleView()->frame().origin, ui::Point(50, 25));
  EXPECT_DOUBLE_EQ(host->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 74);
}

// Draws all bubble kinds in both directions and in several states, as three pictures of one table.
// The states are spread over the rows: read, delivering, failed and playing, along with a picture
// that has no size and an address long enough to widen its bubble.
TEST_F(VXChatViewCellTest, PictureOfEveryKindSentAndReceived) {
  // Pictures of one colour, as the files the models point at.
  auto pictureFile = [&](const char* name, ui::Color color, ui::Size size) {
    const auto path = home_.dir() / name;
    // ASSERT_TRUE would not compile here, because it returns without a value and this lambda
    // returns a string.
    EXPECT_TRUE(ui::Image::withColor(color, size)->writePngFile(path));
    return path.string();
  };
  auto sentImage = imageModel({400, 300}, kSentSingle);
  sentImage->setImagePath(pictureFile("photo.png", ui::Color::fromRGB(90, 140, 200), {40, 30}));
  auto video = imageModel({300, 400}, kReceivedGroup);
  video->setType(ChatBodyKind::Video);
  video->setThumbnailImagePath(pictureFile("video.png", ui::Color::fromRGB(60, 60, 70), {30, 40}));
  // The received video gets the same file as thumbnail and as picture, while the sent one below
  // has only the picture path.
  video->setImagePath(video->thumbnailImagePath());
  auto sentVideo = imageModel({640, 360}, kSentSingle);
  sentVideo->setType(ChatBodyKind::Video);
  sentVideo->setImagePath(pictureFile("sent-video.png", ui::Color::fromRGB(120, 90, 60), {64, 36}));
  sentVideo->message()->deliveryState = ChatDeliveryState::Delivering;
  auto sentText = textModel("明天上午来店里保养，顺便看看 www.velotrix.cn 上的新车", kSentSingle);
  sentText->message()->isReadAcked = true;
  auto failed = voiceModel(12, kSentSingle);
  failed->message()->deliveryState = ChatDeliveryState::Failure;
  auto playing = voiceModel(60, kReceivedGroup);
  playing->setIsPlaying(true);
  auto host =
      show({textModel("你好，请问这款车还有现车吗？", kReceivedGroup), sentText, imageModel({0, 0}, kReceivedGroup),
            sentImage, video, sentVideo, locationModel("上海市浦东新区张江高科技园区碧波路690号", kReceivedGroup),
            locationModel("人民广场", kSentSingle), voiceModel(3, kReceivedGroup), failed, playing});
  host->table->setBackgroundColor(ui::Color::fromRGB(238, 236, 234));
  picture("chat_rows_1.png");
  // Row 3 is the sent picture. The layout after each scroll makes the rows that came into view
  // before the picture is taken.
  host->table->scrollToRowAtIndexPath(ui::IndexPath::forRow(3, 0), ui::TableViewScrollPosition::top, false);
  host->table->layoutIfNeeded();
  picture("chat_rows_2.png");
  // The content height less the visible height is the largest offset, which puts the last row at
  // the bottom edge.
  host->table->setContentOffset({0, host->table->contentSize().height - host->table->bounds().height()});
  host->table->layoutIfNeeded();
  picture("chat_rows_3.png");
}

}  // namespace
