/*
 * Turns a text, picture, voice, video or location into a message body and hands it to the chat
 * client. The overloads with a group flag translate it into a chat kind and call their
 * counterpart, which prepares the body; these in turn end in sendMessage, where the message is
 * created, given its encryption flag and posted. A failure on the way, such as a picture that
 * cannot be written, does not stop the call: the caller still gets what sendMessage answers. No
 * state is kept between calls.
 */
#include "Chat/ChatSendHelper.hpp"

#include "Chat/ChatServiceAccess.hpp"
#include "Chat/ConvertToCommonEmoticonsHelper.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"

#include <utility>

namespace {

// Where outgoing images are written before the chat service uploads them (the voice
// recordings' folder).
constexpr const char* kChatSendBufferFolder = "Library/appdata/chatbuffer";

// Just two kinds can come out of the flag, so a caller that needs another kind has to use the
// overloads taking a ChatKind.
sdk::ChatKind chatSendKindOf(bool isChatGroup) {
  return isChatGroup ? sdk::ChatKind::Group : sdk::ChatKind::Single;
}

// The image as the JPEG the chat service sends; "" when there is none or it cannot be
// written, which the service then reports as a failed send.
std::string chatSendWriteImage(const ui::ImagePtr& image, const ChatImageOptions& options) {
  // Missing image, failed encoding and failed writing all give the same empty path, so the caller
  // cannot tell them apart.
  if (!image) { return {}; }
  const std::string bytes = image->jpegData(options.compressionQuality);
  if (bytes.empty()) { return {}; }
  // Each file is named with a newly made message id, so that a picture sent later does not
  // overwrite one still waiting for upload. The id serves as a file name here and is not handed to
  // the message.
  const auto path = base::Files::home() / kChatSendBufferFolder / (sdk::newChatMessageId() + ".jpg");
  if (!base::Files::writeAtomically(path, bytes).ok()) { return {}; }
  return path.string();
}

}  // namespace

ChatSendHelper::MessagePtr ChatSendHelper::sendTextMessageWithString(std::string_view text,
                                                                     const std::string& toUsername,
                                                                     sdk::ChatKind messageType, bool requireEncryption,
                                                                     const base::Value& ext) {
  // Peers on other clients have no faces of their own: send the codes.
  const std::string converted = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(text);
  // The body is built from the converted text, so the stored message holds the codes and not the
  // faces the user typed.
  return sendMessage(toUsername, sdk::ChatBody::textBody(converted), messageType, requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendImageMessageWithImage(const ui::ImagePtr& image,
                                                                     const std::string& toUsername,
                                                                     sdk::ChatKind messageType, bool requireEncryption,
                                                                     const base::Value& ext) {
  ChatImageOptions options;
  // One options value feeds both the encoder and the body, so the quality stated in the message
  // matches the file, 0.6 for each picture.
  options.compressionQuality = kImageCompressionQuality;
  const std::string path = chatSendWriteImage(image, options);
  // The body is made even when the path is empty. The send then goes on, and the user sees a
  // failed message in place of none.
  sdk::ChatBody body = sdk::ChatBody::imageBody(path, kImageDisplayName, options.compressionQuality);
  // Without an image there is nothing to measure and both sizes keep the body's defaults.
  // Otherwise the thumbnail is given the full size: an 800 by 600 picture states 800 by 600 twice.
  if (image) {
    const ui::Size size = image->size();
    body.size = sdk::ChatSize{size.width, size.height};
    body.thumbnailSize = body.size;
  }
  return sendMessage(toUsername, std::move(body), messageType, requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendVoice(const sdk::ChatBody& voice, const std::string& toUsername,
                                                     sdk::ChatKind messageType, bool requireEncryption,
                                                     const base::Value& ext) {
  // The caller's body is copied into sendMessage's by-value parameter, so the caller may go on
  // using its own. sendVideo does the same.
  return sendMessage(toUsername, voice, messageType, requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendVideo(const sdk::ChatBody& video, const std::string& toUsername,
                                                     sdk::ChatKind messageType, bool requireEncryption,
                                                     const base::Value& ext) {
  return sendMessage(toUsername, video, messageType, requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendLocationLatitude(double latitude, double longitude,
                                                                std::string_view address, const std::string& toUsername,
                                                                sdk::ChatKind messageType, bool requireEncryption,
                                                                const base::Value& ext) {
  // The address arrives as a view, so the body is given a string of its own that does not depend
  // on the caller's buffer.
  return sendMessage(toUsername, sdk::ChatBody::locationBody(latitude, longitude, std::string(address)), messageType,
                     requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendTextMessageWithString(std::string_view text,
                                                                     const std::string& toUsername, bool isChatGroup,
                                                                     bool requireEncryption, const base::Value& ext) {
  // The converted flag is a ChatKind, which selects the overload above and not this one again. The
  // other four flag overloads work the same way.
  return sendTextMessageWithString(text, toUsername, chatSendKindOf(isChatGroup), requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendImageMessageWithImage(const ui::ImagePtr& image,
                                                                     const std::string& toUsername, bool isChatGroup,
                                                                     bool requireEncryption, const base::Value& ext) {
  return sendImageMessageWithImage(image, toUsername, chatSendKindOf(isChatGroup), requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendVoice(const sdk::ChatBody& voice, const std::string& toUsername,
                                                     bool isChatGroup, bool requireEncryption, const base::Value& ext) {
  return sendVoice(voice, toUsername, chatSendKindOf(isChatGroup), requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendVideo(const sdk::ChatBody& video, const std::string& toUsername,
                                                     bool isChatGroup, bool requireEncryption, const base::Value& ext) {
  return sendVideo(video, toUsername, chatSendKindOf(isChatGroup), requireEncryption, ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendLocationLatitude(double latitude, double longitude,
                                                                std::string_view address, const std::string& toUsername,
                                                                bool isChatGroup, bool requireEncryption,
                                                                const base::Value& ext) {
  return sendLocationLatitude(latitude, longitude, address, toUsername, chatSendKindOf(isChatGroup), requireEncryption,
                              ext);
}

ChatSendHelper::MessagePtr ChatSendHelper::sendMessage(const std::string& username, sdk::ChatBody body,
                                                       sdk::ChatKind messageType, bool requireEncryption,
                                                       const base::Value& ext) {
  // Each send operation ends here, so this one check covers them all. For a picture it comes after
  // the file has been written.
  base::assertMainThread();
  // A copy: the screen's dictionary must not change messages already sent, nor theirs it.
  auto message = sdk::ChatMessage::create(username, messageType, {std::move(body)}, ext.deepCopy());
  // The flag is set before posting, so the client receives the message already complete.
  message->isEncrypted = requireEncryption;
  auto client = ChatServiceAccess::client();
  // With no client nothing is posted, so the failure has to be set here by hand. The caller still
  // gets a message it can show, but no outcome will follow for it.
  if (!client) {
    message->deliveryState = sdk::ChatDeliveryState::Failure;
    return message;
  }
  // The answer is what the client returns, so callers should go on with that pointer.
  return client->postMessage(message);
}
