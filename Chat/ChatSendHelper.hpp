#pragma once

#include "Chat/ChatImageOptions.hpp"
#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/ui/Image.hpp"

#include <memory>
#include <string>
#include <string_view>

/// Turns what the user composed into one message body, wraps it in a message to the
/// peer with the chat screen's MessageExt and posts it to the app's chat client. Each
/// operation answers the posted message at once (already stored, delivery state
/// Delivering or Failure); the outcome follows as onMessageSent. Nothing is validated
/// here: an empty text or receiver goes to the chat service, which fails it. The
/// extension is copied onto the message (a missing one stays missing, an empty
/// dictionary stays an empty dictionary). Main thread only.
class ChatSendHelper {
 public:
  ChatSendHelper() = delete;

  using MessagePtr = std::shared_ptr<sdk::ChatMessage>;

  // Every outgoing image: its display name and JPEG quality, whatever was picked.
  static constexpr const char* kImageDisplayName = "image.jpg";
  static constexpr double kImageCompressionQuality = 0.6;

  // The text after the panel's faces are turned into their codes ("😃" → "[:D]").
  static MessagePtr sendTextMessageWithString(std::string_view text, const std::string& toUsername,
                                              sdk::ChatKind messageType, bool requireEncryption,
                                              const base::Value& ext);
  // The image encoded as "image.jpg" at quality 0.6 into the chat buffer folder. A null
  // image, or one that cannot be written, is posted without a file and fails.
  static MessagePtr sendImageMessageWithImage(const ui::ImagePtr& image, const std::string& toUsername,
                                              sdk::ChatKind messageType, bool requireEncryption,
                                              const base::Value& ext);
  // `voice` / `video`: the body the chat screen made from the recorded or exported file
  // (sdk::ChatBody::voiceBody / videoBody).
  static MessagePtr sendVoice(const sdk::ChatBody& voice, const std::string& toUsername, sdk::ChatKind messageType,
                              bool requireEncryption, const base::Value& ext);
  static MessagePtr sendVideo(const sdk::ChatBody& video, const std::string& toUsername, sdk::ChatKind messageType,
                              bool requireEncryption, const base::Value& ext);
  static MessagePtr sendLocationLatitude(double latitude, double longitude, std::string_view address,
                                         const std::string& toUsername, sdk::ChatKind messageType,
                                         bool requireEncryption, const base::Value& ext);

  // The same with a group flag for the kind: false is a single chat, true a group chat
  // (never a chat room).
  static MessagePtr sendTextMessageWithString(std::string_view text, const std::string& toUsername, bool isChatGroup,
                                              bool requireEncryption, const base::Value& ext);
  static MessagePtr sendImageMessageWithImage(const ui::ImagePtr& image, const std::string& toUsername,
                                              bool isChatGroup, bool requireEncryption, const base::Value& ext);
  static MessagePtr sendVoice(const sdk::ChatBody& voice, const std::string& toUsername, bool isChatGroup,
                              bool requireEncryption, const base::Value& ext);
  static MessagePtr sendVideo(const sdk::ChatBody& video, const std::string& toUsername, bool isChatGroup,
                              bool requireEncryption, const base::Value& ext);
  static MessagePtr sendLocationLatitude(double latitude, double longitude, std::string_view address,
                                         const std::string& toUsername, bool isChatGroup, bool requireEncryption,
                                         const base::Value& ext);

  // The common end: a message to `username` with the one body, the encryption flag,
  // the kind and the extension, posted with postMessage. Without a chat service (before
  // launch) the message is answered unposted, in delivery state Failure.
  static MessagePtr sendMessage(const std::string& username, sdk::ChatBody body, sdk::ChatKind messageType,
                                bool requireEncryption, const base::Value& ext);
};
