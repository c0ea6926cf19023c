/*
 * Checks how a chat message is turned into the model that a bubble is drawn from. Most tests pass
 * in messages made by hand and compare the fields; the last one receives messages from a second
 * account, because it also looks at what was written to the store. The signed-in account decides
 * whether a message counts as sent or received, and for images that side in turn decides between
 * the remote address and the local file. A model keeps the message it was made from, so some
 * values follow later changes while others are copied once.
 */
#include "Chat/MessageModelManager.hpp"

#include "Chat/MessageExt.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/ui/Color.hpp"
#include "Platform/ui/Image.hpp"
#include "tests/Chat/ChatModelFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace chat::test {
namespace {

using sdk::ChatBody;
using sdk::ChatBodyKind;
using sdk::ChatKind;
using sdk::ChatMessage;

class MessageModelManagerTest : public ChatModelTest {
 protected:
  // A message as the chat service hands it out, made by hand.
  static std::shared_ptr<ChatMessage> made(const std::string& from, ChatKind kind, const std::string& groupSender,
                                           std::vector<ChatBody> bodies, base::Value ext = {}) {
    auto message = std::make_shared<ChatMessage>();
    // Built from the two senders, so messages with the same pair share an id. Do not rely on it to
    // tell such messages apart.
    message->messageId = "m-" + from + "-" + groupSender;
    message->from = from;
    // A single chat is always addressed to this account, even when it is also the sender, and the
    // conversation takes the sender's name. Groups and rooms share one fixed id as both receiver
    // and conversation.
    message->to = kind == ChatKind::Single ? kMe : "1420000000001";
    message->conversationId = kind == ChatKind::Single ? from : message->to;
    message->kind = kind;
    message->groupSenderName = groupSender;
    message->bodies = std::move(bodies);
    message->ext = std::move(ext);
    return message;
  }
  // Without an argument the extension is a missing value, which is not the same as an empty
  // dictionary.
  static std::shared_ptr<ChatMessage> text(const std::string& from, base::Value ext = {}) {
    return made(from, ChatKind::Single, "", {ChatBody::textBody("hi")}, std::move(ext));
  }
  // A 40 × 30 point picture file (scale 1).
  std::string pictureFile(const std::string& name) const {
    // The file's 40 × 30 matches none of the sizes the bodies declare, so a model that measured
    // the file instead of reading the body would be noticed.
    const auto path = home_.dir() / name;
    EXPECT_TRUE(ui::Image::withColor(ui::Color::red(), {40, 30})->writePngFile(path));
    return path.string();
  }
};

TEST_F(MessageModelManagerTest, TheSideIsJudgedByTheSenderOrInGroupsByTheGroupSenderNameAlone) {
  struct Case {
    const char* what;
    std::shared_ptr<ChatMessage> message;
    bool isSender;
    const char* username;
  };
  // In the group rows the plain sender and the group sender contradict each other on purpose: from
  // the peer but written by this account counts as sent, and the reverse as received. The room row
  // follows the same rule. In the last row the username must keep its capitals.
  const Case cases[] = {
      {"single chat from the peer", text(kPeer), false, kPeer},
      {"single chat from this account on another device", text(kMe), true, kMe},
      {"group message written here", made(kPeer, ChatKind::Group, kMe, {ChatBody::textBody("a")}), true, kMe},
      {"group message from the peer", made(kMe, ChatKind::Group, kPeer, {ChatBody::textBody("a")}), false, kPeer},
      {"room message written here", made("x", ChatKind::ChatRoom, kMe, {ChatBody::textBody("a")}), true, kMe},
      {"user names compare case by case", text("HX13800000001"), false, "HX13800000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto model = MessageModelManager::modelWithMessage(c.message);
    EXPECT_EQ(model->isSender(), c.isSender);
    EXPECT_EQ(model->username(), c.username);
    EXPECT_EQ(model->messageType(), c.message->kind);
    // Compares pointers: the model holds the very message it was given, not a copy.
    EXPECT_EQ(model->message(), c.message);
  }

  // Signed out: everything counts as received.
  bool loggedOff = false;
  // Logging off finishes later, through the task environment. The callback writes to a local flag
  // by reference, so the loop must run before this test goes on.
  me()->logOff(/*unbindDeviceToken=*/false, [&](const auto&) { loggedOff = true; });
  env_.runUntilIdle();
  ASSERT_TRUE(loggedOff);
  EXPECT_FALSE(MessageModelManager::modelWithMessage(text(kMe))->isSender());
  // The caller's form takes the account it is given.
  EXPECT_TRUE(MessageModelManager::modelWithMessage(text(kMe), sdk::AccountInfo{kMe})->isSender());
  // No account given means no message is ours, the same result as after logging off.
  EXPECT_FALSE(MessageModelManager::modelWithMessage(text(kMe), std::nullopt)->isSender());
}

TEST_F(MessageModelManagerTest, AvatarAndNicknameComeFromTheExtensionOnlyWhenNotEmpty) {
  auto none = MessageModelManager::modelWithMessage(text(kPeer));
  EXPECT_EQ(none->headImageURL(), std::nullopt);
  EXPECT_EQ(none->nickName(), std::nullopt);

  // Here the keys exist but hold empty texts, and the outcome must equal that of the message
  // without an extension.
  auto empty =
      MessageModelManager::modelWithMessage(text(kPeer, base::Value::dictionary({{"avator", ""}, {"nickname", ""}})));
  EXPECT_EQ(empty->headImageURL(), std::nullopt);
  EXPECT_EQ(empty->nickName(), std::nullopt);

  auto full = MessageModelManager::modelWithMessage(
      text(kPeer, base::Value::dictionary({{"avator", "http://img.example.cn/a/9004.jpg"}, {"nickname", "老客户"}})));
  EXPECT_EQ(full->headImageURL(), "http://img.example.cn/a/9004.jpg");
  EXPECT_EQ(full->nickName(), "老客户");

  // An address no URL can be made of gives no avatar rather than a broken one.
  for (const char* bad : {"http://img.example.cn/a b.jpg", "http://图片.cn/a.jpg", "http://x.cn/%zz"}) {
    // Each address fails for a different reason: a raw space, characters outside ASCII in the
    // host, and a percent sign not followed by two hex digits.
    auto model = MessageModelManager::modelWithMessage(text(kPeer, base::Value::dictionary({{"avator", bad}})));
    EXPECT_EQ(model->headImageURL(), std::nullopt) << bad;
  }
}

TEST_F(MessageModelManagerTest, BodiesFillTheFieldsOfTheirKind) {
  // Text: the codes become faces.
  auto textModel = MessageModelManager::modelWithMessage(
      made(kPeer, ChatKind::Single, "", {ChatBody::textBody("好[:D]"), ChatBody::textBody("[(D)]")}));
  // The second body holds another face code, so content that joined the bodies would show it.
  EXPECT_EQ(textModel->type(), ChatBodyKind::Text);
  EXPECT_EQ(textModel->content(), "好😃");  // the first body only

  // Images: a received one is fetched from the server, a sent one shows its thumbnail file.
  ChatBody image;
  image.kind = ChatBodyKind::Image;
  // This file is never written, yet both models are made. The full picture's path is passed on
  // unchecked, unlike that of the thumbnail.
  image.localPath = home_.dir() / "full.jpg";
  image.thumbnailPath = pictureFile("thumb.png");
  image.remotePath = "http://127.0.0.1:5280/upload/full.jpg";
  image.size = {640, 480};
  image.thumbnailSize = {120, 90};
  // Where the pictures are, never their pixels: the bubble decodes what it shows.
  const auto decodesBefore = ui::Image::decodeCount();
  // The same body is used for both sides, so the differences come from the sender alone. The
  // received model gets the remote address and an empty imagePath; the sent one gets the thumbnail
  // file and no address, although the body carries one.
  auto received = MessageModelManager::modelWithMessage(made(kPeer, ChatKind::Single, "", {image}));
  EXPECT_EQ(received->type(), ChatBodyKind::Image);
  EXPECT_EQ(received->size(), (ui::Size{640, 480}));
  EXPECT_EQ(received->thumbnailSize(), (ui::Size{120, 90}));
  EXPECT_EQ(received->localPath(), image.localPath);
  EXPECT_EQ(received->thumbnailImagePath(), image.thumbnailPath);
  EXPECT_EQ(received->imageRemoteURL(), image.remotePath);
  EXPECT_EQ(received->imagePath(), "");
  auto sent = MessageModelManager::modelWithMessage(made(kMe, ChatKind::Single, "", {image}));
  EXPECT_EQ(sent->imagePath(), image.thumbnailPath);
  EXPECT_EQ(sent->imageRemoteURL(), std::nullopt);
  EXPECT_EQ(sent->thumbnailRemoteURL(), std::nullopt);
  // A missing thumbnail file leaves both pictures empty.
  image.thumbnailPath = home_.dir() / "gone.png";
  // The body names a thumbnail, but nothing exists at that path, so the model reports no picture
  // instead of a path that cannot be opened.
  auto missing = MessageModelManager::modelWithMessage(made(kMe, ChatKind::Single, "", {image}));
  EXPECT_EQ(missing->imagePath(), "");
  EXPECT_EQ(missing->thumbnailImagePath(), "");

  // Video: the picture stands for the movie.
  ChatBody video = ChatBody::videoBody(home_.dir() / "movie.mp4", "video.mp4", pictureFile("movie.png"), 12);
  video.size = {320, 240};
  video.thumbnailSize = {80, 60};
  auto videoModel = MessageModelManager::modelWithMessage(made(kPeer, ChatKind::Single, "", {video}));
  EXPECT_EQ(videoModel->size(), (ui::Size{320, 240}));
  // The body's own thumbnail size of 80 × 60 is ignored for videos; both sizes are 320 × 240.
  EXPECT_EQ(videoModel->thumbnailSize(), videoModel->size());
  // The local path is that of the still picture, not of movie.mp4. Code that plays the movie has
  // to take its path from elsewhere, for example from the body.
  EXPECT_EQ(videoModel->localPath(), video.thumbnailPath);
  EXPECT_EQ(videoModel->thumbnailImagePath(), video.thumbnailPath);
  EXPECT_EQ(videoModel->imagePath(), video.thumbnailPath);
  // Covers the image and video models above together. Writing movie.png in between does not count,
  // as that encodes a picture and decodes none.
  EXPECT_EQ(ui::Image::decodeCount(), decodesBefore);

  auto place = MessageModelManager::modelWithMessage(
      made(kPeer, ChatKind::Single, "", {ChatBody::locationBody(31.2304, 121.4737, "上海市黄浦区人民广场")}));
  EXPECT_EQ(place->address(), "上海市黄浦区人民广场");
  EXPECT_DOUBLE_EQ(place->latitude(), 31.2304);
  EXPECT_DOUBLE_EQ(place->longitude(), 121.4737);

  ChatBody voice = ChatBody::voiceBody(home_.dir() / "v.amr", "audio", 7);
  voice.remotePath = "http://127.0.0.1:5280/upload/v.amr";
  // The extension is an empty dictionary, so it is present. A voice without any would be marked
  // and stored, which the last test covers.
  auto voiceModel =
      MessageModelManager::modelWithMessage(made(kPeer, ChatKind::Single, "", {voice}, base::Value::dictionary()));
  EXPECT_EQ(voiceModel->time(), 7);
  EXPECT_EQ(voiceModel->localPath(), voice.localPath);
  EXPECT_EQ(voiceModel->remotePath(), voice.remotePath);
  ASSERT_TRUE(voiceModel->chatVoice());
  // The voice is the message's body itself, seen under a second name; for a text model it is
  // empty.
  EXPECT_EQ(voiceModel->chatVoice(), voiceModel->messageBody());
  EXPECT_FALSE(voiceModel->isPlaying());
  EXPECT_FALSE(textModel->chatVoice());

  // No body: no kind and no bubble fields.
  auto bare = MessageModelManager::modelWithMessage(made(kPeer, ChatKind::Single, "", {}));
  // A message without bodies still gives a usable model. Check the type before touching the body,
  // which is null here.
  EXPECT_EQ(bare->type(), MessageModel::kNoBody);
  EXPECT_FALSE(bare->messageBody());
  EXPECT_EQ(bare->content(), "");
}

TEST_F(MessageModelManagerTest, StatusAndIdFollowTheLiveMessage) {
  auto message = text(kMe);
  message->isRead = true;
  auto model = MessageModelManager::modelWithMessage(message);
  EXPECT_TRUE(model->isRead());
  EXPECT_EQ(model->messageId(), message->messageId);
  // Both fields change after the model was made. The status is read through the message and shows
  // Failure, while the read mark keeps the value it had at creation.
  message->deliveryState = sdk::ChatDeliveryState::Failure;
  message->isRead = false;
  EXPECT_EQ(model->status(), sdk::ChatDeliveryState::Failure);
  EXPECT_TRUE(model->isRead());  // a copy
  // A null message gives a model without a body instead of a crash.
  EXPECT_EQ(MessageModelManager::modelWithMessage(nullptr)->type(), MessageModel::kNoBody);
}

TEST_F(MessageModelManagerTest, AVoiceWithoutAnyExtensionIsStoredUnplayedAndOneWithAnExtensionIsLeftAlone) {
  ASSERT_TRUE(base::Files::writeAtomically(home_.dir() / "v.amr", "#!AMR\n....").ok());
  // A fresh body for each message, so the two sends below do not share one.
  const auto voice = [&] { return ChatBody::voiceBody(home_.dir() / "v.amr", "audio", 3); };
  // From another client: no extension at all.
  auto foreign = receiveFromPeer(ChatMessage::create(kMe, ChatKind::Single, {voice()}));
  ASSERT_TRUE(foreign);
  // The precondition of this half: if the transport had added an empty dictionary, the case of a
  // missing extension would not be tested.
  ASSERT_TRUE(foreign->ext.isMissing());
  // Making the model has a side effect here. It writes the unplayed mark into the message and
  // saves it, as the comparison with the stored copy shows.
  auto model = MessageModelManager::modelWithMessage(foreign);
  EXPECT_FALSE(model->isPlayed());
  EXPECT_EQ(foreign->ext, base::Value::dictionary({{"isPlayed", false}}));
  auto stored = storedCopy(*foreign);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->ext, base::Value::dictionary({{"isPlayed", false}}));

  // From this app: a MessageExt without "isPlayed" stays as it came.
  auto ours = receiveFromPeer(
      ChatMessage::create(kMe, ChatKind::Single, {voice()}, base::Value::dictionary({{"nickname", "老客户"}})));
  ASSERT_TRUE(ours);
  EXPECT_FALSE(MessageModelManager::modelWithMessage(ours)->isPlayed());
  // Reads as unplayed without being rewritten: the absence of the mark already means false, so the
  // stored extension keeps its single entry.
  EXPECT_EQ(storedCopy(*ours)->ext, base::Value::dictionary({{"nickname", "老客户"}}));

  // Played once: the flag reads back from the store.
  MessageExt::setPlayed(ours->ext, true);
  // setPlayed() changes only the message in memory; this call puts it into the store. The next
  // check builds its model from the stored copy, so it would fail without the save.
  ASSERT_TRUE(ours->saveExtras());
  EXPECT_TRUE(MessageModelManager::modelWithMessage(storedCopy(*ours))->isPlayed());
  // ...and never travels back to the peer.
  EXPECT_FALSE(peer()->openConversation(kMe, ChatKind::Single, false)->latestMessage()->ext.contains("isPlayed"));
}

}  // namespace
}  // namespace chat::test
