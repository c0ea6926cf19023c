/*
 * Checks that each send helper builds the right message, stores it and hands it to the chat
 * service, and that the peer receives the same content. A send returns a message at once; delivery
 * happens when the test environment runs its pending tasks. Tests therefore look at the returned
 * message first, run until idle, and then look at the same object and at the peer's copy.
 */
#include "Chat/ChatSendHelper.hpp"

#include "Chat/MessageExt.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/ui/Color.hpp"
#include "tests/Chat/ChatModelFixture.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace chat::test {
namespace {

using sdk::ChatBodyKind;
using sdk::ChatKind;

class ChatSendHelperTest : public ChatModelTest {
 protected:
  // The peer's copy of the last message it received; null when none arrived.
  std::shared_ptr<sdk::ChatMessage> peerGot() const {
    // Read this after env_.runUntilIdle(), since the peer hears nothing before the hub's tasks
    // have run.
    return peerHeard_->messages.empty() ? nullptr : peerHeard_->messages.back();
  }
};

TEST_F(ChatSendHelperTest, TextsTravelWithThePanelsFacesAsCodesAndTheExtensionAsGiven) {
  const base::Value ext = base::Value::dictionary({{"username", "13800000001"}, {"nickname", "老司机"}});
  // The first face has a code in the table and becomes [:D]; the second has none.
  auto message = ChatSendHelper::sendTextMessageWithString("好😃😀", kPeer, ChatKind::Single,
                                                           /*requireEncryption=*/false, ext);
  ASSERT_TRUE(message);
  // Answered at once, stored and on its way.
  EXPECT_EQ(message->deliveryState, sdk::ChatDeliveryState::Delivering);
  // The store holds the very object that was returned, so the later change of delivery state shows
  // through this pointer.
  EXPECT_EQ(me()->openConversation(kPeer, ChatKind::Single, false)->latestMessage(), message);
  EXPECT_EQ(message->bodies.at(0).text, "好[:D]😀");  // a face outside the table stays
  EXPECT_FALSE(message->isEncrypted);

  env_.runUntilIdle();
  EXPECT_EQ(message->deliveryState, sdk::ChatDeliveryState::Delivered);
  auto got = peerGot();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->bodies.at(0).text, "好[:D]😀");
  EXPECT_EQ(got->ext, ext);
  EXPECT_EQ(got->kind, ChatKind::Single);

  // The screen's dictionary is copied: changing it later changes no message.
  base::Value screenExt = base::Value::dictionary();
  auto early = ChatSendHelper::sendTextMessageWithString("在吗", kPeer, ChatKind::Single, false, screenExt);
  screenExt.set("nickname", "老司机");
  EXPECT_TRUE(early->ext.isDictionary());
  EXPECT_EQ(early->ext.size(), 0u);
  env_.runUntilIdle();
  // Sent before the peer's profile arrived: an empty extension, not none.
  ASSERT_TRUE(peerGot());
  EXPECT_TRUE(peerGot()->ext.isDictionary());
  EXPECT_EQ(peerGot()->ext.size(), 0u);

  // No extension at all stays none.
  EXPECT_TRUE(
      ChatSendHelper::sendTextMessageWithString("x", kPeer, ChatKind::Single, false, base::Value())->ext.isMissing());
}

TEST_F(ChatSendHelperTest, ImagesAlwaysGoAsImageJpgAtQualityPointSix) {
  // At scale 1 points and pixels agree, so the body size checked below is 160 by 120.
  auto picked = ui::Image::withColor(ui::Color::fromRGB(10, 82, 104), {160, 120}, /*scale=*/1);
  auto message = ChatSendHelper::sendImageMessageWithImage(picked, kPeer, ChatKind::Single, false, MessageExt::empty());
  const sdk::ChatBody& body = message->bodies.at(0);
  EXPECT_EQ(body.kind, ChatBodyKind::Image);
  EXPECT_EQ(body.displayName, "image.jpg");
  EXPECT_DOUBLE_EQ(body.compressionQuality, 0.6);
  EXPECT_EQ(body.size, (sdk::ChatSize{160, 120}));
  // The file handed to the service is the JPEG at that quality.
  auto bytes = base::Files::readFile(body.localPath);
  ASSERT_TRUE(bytes.ok()) << body.localPath;
  // Comparing with a fresh encoding at 0.6 shows that the quality was applied to the file and not
  // just noted in the body.
  EXPECT_EQ(bytes.value(), picked->jpegData(0.6));

  env_.runUntilIdle();
  EXPECT_EQ(message->deliveryState, sdk::ChatDeliveryState::Delivered);
  ASSERT_TRUE(peerGot());
  EXPECT_EQ(peerGot()->bodies.at(0).displayName, "image.jpg");

  // Nothing to send: the service fails it, nothing crashes.
  auto none = ChatSendHelper::sendImageMessageWithImage(nullptr, kPeer, ChatKind::Single, false, MessageExt::empty());
  env_.runUntilIdle();
  EXPECT_EQ(none->deliveryState, sdk::ChatDeliveryState::Failure);
}

TEST_F(ChatSendHelperTest, VoiceVideoAndLocationBodiesGoAsMade) {
  // The file holds just an AMR header line and filler; the duration of 4 comes from the caller and
  // not from the file.
  ASSERT_TRUE(base::Files::writeAtomically(home_.dir() / "rec.amr", "#!AMR\n....").ok());
  auto voice = ChatSendHelper::sendVoice(sdk::ChatBody::voiceBody(home_.dir() / "rec.amr", "audio", 4), kPeer,
                                         ChatKind::Single, false, MessageExt::empty());
  EXPECT_EQ(voice->bodies.at(0).kind, ChatBodyKind::Voice);
  EXPECT_EQ(voice->bodies.at(0).duration, 4);

  ASSERT_TRUE(base::Files::writeAtomically(home_.dir() / "clip.mp4", "....").ok());
  auto video = ChatSendHelper::sendVideo(sdk::ChatBody::videoBody(home_.dir() / "clip.mp4", "video.mp4"), kPeer,
                                         ChatKind::Single, false, MessageExt::empty());
  EXPECT_EQ(video->bodies.at(0).kind, ChatBodyKind::Video);

  auto place = ChatSendHelper::sendLocationLatitude(31.2304, 121.4737, "上海市黄浦区人民广场", kPeer, ChatKind::Single,
                                                    /*requireEncryption=*/true, MessageExt::empty());
  EXPECT_TRUE(place->isEncrypted);
  env_.runUntilIdle();
  // Three sends made in a row arrive in the order they were made, which the indexes below rely on.
  ASSERT_EQ(peerHeard_->messages.size(), 3u);
  EXPECT_EQ(peerHeard_->messages[0]->bodies.at(0).duration, 4);
  EXPECT_EQ(peerHeard_->messages[1]->bodies.at(0).kind, ChatBodyKind::Video);
  const sdk::ChatBody& got = peerHeard_->messages[2]->bodies.at(0);
  EXPECT_EQ(got.address, "上海市黄浦区人民广场");
  EXPECT_DOUBLE_EQ(got.latitude, 31.2304);
  EXPECT_DOUBLE_EQ(got.longitude, 121.4737);
}

TEST_F(ChatSendHelperTest, TheGroupFlagFormsGiveSingleOrGroupChatsNeverRooms) {
  const base::Value ext = MessageExt::empty();
  // The type of the third argument picks the overload: a bool chooses between single and group,
  // while a ChatKind is passed on unchanged. The bool after it is the encryption flag.
  EXPECT_EQ(ChatSendHelper::sendTextMessageWithString("a", kPeer, /*isChatGroup=*/false, false, ext)->kind,
            ChatKind::Single);
  EXPECT_EQ(ChatSendHelper::sendTextMessageWithString("a", "1420000000001", /*isChatGroup=*/true, false, ext)->kind,
            ChatKind::Group);
  EXPECT_EQ(ChatSendHelper::sendLocationLatitude(1, 2, "a", "1420000000001", true, false, ext)->kind, ChatKind::Group);
  EXPECT_EQ(ChatSendHelper::sendVoice(sdk::ChatBody::voiceBody("v.amr", "audio", 1), kPeer, false, false, ext)->kind,
            ChatKind::Single);
  // The kind form passes rooms through.
  EXPECT_EQ(ChatSendHelper::sendTextMessageWithString("a", "room-1", ChatKind::ChatRoom, false, ext)->kind,
            ChatKind::ChatRoom);
  // Lets the queued sends finish while the fixture's hub and clients still exist.
  env_.runUntilIdle();
}

TEST_F(ChatSendHelperTest, WithoutAChatServiceTheMessageComesBackFailed) {
  // From here on me() cannot be used, because it reaches the client through the delegate's
  // service.
  appDelegate_->setChatService(nullptr);
  auto message = ChatSendHelper::sendTextMessageWithString("a", kPeer, ChatKind::Single, false, base::Value());
  ASSERT_TRUE(message);
  EXPECT_EQ(message->deliveryState, sdk::ChatDeliveryState::Failure);
  // The message is filled in before the service is needed, so the recipient is known even for a
  // failed send.
  EXPECT_EQ(message->to, kPeer);
}

}  // namespace
}  // namespace chat::test
