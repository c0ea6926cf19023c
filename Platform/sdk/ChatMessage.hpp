#pragma once

#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

class ChatStore;

/// Width and height in points.
struct ChatSize {
  double width = 0;
  double height = 0;
  bool operator==(const ChatSize&) const = default;
};

/// One part of a message: a text, an image, a video, a location, a voice or a command.
/// Fields that do not belong to the kind stay empty. Files travel by their remote
/// address; the local paths are this device's copies (empty until fetched).
struct ChatBody {
  ChatBodyKind kind = ChatBodyKind::Text;
  std::string text;           // text; the action of a command
  std::string displayName;    // file name shown ("image.jpg", "audio", "video.mp4")
  std::string localPath;      // the file on this device
  std::string remotePath;     // the file on the server
  std::string thumbnailPath;  // image and video thumbnail on this device
  std::string thumbnailRemotePath;
  ChatSize size;  // image and video
  ChatSize thumbnailSize;
  std::int64_t fileLength = 0;    // bytes
  int duration = 0;               // voice and video, seconds
  double compressionQuality = 0;  // outgoing images: 0 to 1, 0 keeps the file as it is
  double latitude = 0;
  double longitude = 0;
  std::string address;
  AttachmentState attachmentState = AttachmentState::Pending;
  AttachmentState thumbnailState = AttachmentState::Pending;

  static ChatBody textBody(std::string text);
  static ChatBody imageBody(std::string path, std::string displayName, double compressionQuality = 0);
  static ChatBody videoBody(std::string path, std::string displayName, std::string thumbnailPath = {},
                            int duration = 0);
  static ChatBody voiceBody(std::string path, std::string displayName, int duration);
  static ChatBody locationBody(double latitude, double longitude, std::string address);
  static ChatBody commandBody(std::string action);

  bool hasFile() const {
    return kind == ChatBodyKind::Image || kind == ChatBodyKind::Video || kind == ChatBodyKind::Voice;
  }
  // The body as stored and sent (without this device's paths and states when `forWire`).
  base::Value toValue(bool forWire) const;
  // Unknown or mistyped fields read as empty; a kind out of range reads as text.
  static ChatBody fromValue(const base::Value& value);
  bool operator==(const ChatBody&) const = default;
};

/// Which stored message: an id is unique only per sender in a conversation (simple clients
/// count 1, 2, 3, and two members of a room may both send "1"), and in a room that writes
/// occupant ids per occupant: two members may go by one nickname, one after the other.
struct ChatMessageKey {
  std::string messageId;
  std::string sender;
  std::string peer;           // the conversation
  std::string occupant = {};  // ChatMessage::occupantId
  bool operator==(const ChatMessageKey&) const = default;
  auto operator<=>(const ChatMessageKey&) const = default;
};

/// One chat message, shared between the service and the screens that show it. The
/// service updates the delivery and read state of the message it handed out (postMessage,
/// onMessage); loadMessages hands out fresh copies from the store.
struct ChatMessage {
  std::string messageId;
  std::string from;            // sender's chat user name
  std::string to;              // receiver's user name, or the group or room id
  std::string conversationId;  // the peer of the conversation it belongs to
  ChatKind kind = ChatKind::Single;
  std::int64_t timestamp = 0;  // milliseconds since 1970
  ChatDeliveryState deliveryState = ChatDeliveryState::Pending;
  bool isRead = false;
  bool isReadAcked = false;      // sent: the peer read it; received: we told the peer
  bool isDeliveryAcked = false;  // sent: the peer's device has it
  std::string groupSenderName;   // group and room messages: who wrote it (own name on own)
  // Group and room messages: the occupant id the room wrote for who said it (the same for
  // one account under any nickname); empty on the person's own and where the room writes none.
  std::string occupantId;
  std::vector<ChatBody> bodies;
  bool isEncrypted = false;
  base::Value ext;  // the app's extension dictionary; missing when none
  // The same ext as JSON text, set only for the span of one send or one receipt (the
  // service serialises it once for the store and the wire, and keeps a received one as it
  // came); empty otherwise, and never taken for ext once the app has the message.
  std::string extJson;
  // How the backend that delivered it knows it again (ChatBackend::messagesKept); 0: none.
  std::uint64_t wireMark = 0;
  // A group message as it came from its room: where the group picks up again once this one
  // is kept (the store writes it with the message, in the same batch). Empty otherwise.
  GroupResumePoint roomPoint;
  // How the backend came by it, for telling words said now from a copy of one kept before
  // (not stored). `handedAgain`: the server or the room kept it and hands it out again
  // (offline storage, a room's history or archive). `withoutId`: its sender gave it no id
  // and the server none (messageId is the backend's own: for one the server kept, the same
  // for each copy, and for two alike of one stamp). `handedBefore`: the server's stamps say
  // it handed this one to the account before, which had not counted it (it may be kept here).
  bool handedAgain = false;
  bool withoutId = false;
  bool handedBefore = false;

  // Sent messages are created by the app; this makes one with a fresh id and the time now.
  static std::shared_ptr<ChatMessage> create(std::string to, ChatKind kind, std::vector<ChatBody> bodies,
                                             base::Value ext = {});
  const ChatBody* firstBody() const { return bodies.empty() ? nullptr : &bodies.front(); }
  ChatMessageKey key() const { return {messageId, from, conversationId, occupantId}; }
  // Keeps the current ext in this device's chat store only; it is never sent. False when
  // the message is not stored here (not yet posted, deleted, or the store is gone).
  // Safe from any thread.
  bool saveExtras() const;

  std::weak_ptr<ChatStore> store;  // where saveExtras writes; set by the service
};

// A new message id, unique across devices and runs.
std::string newChatMessageId();

// Whether a group or room message's sender names an account. Where the room told no account,
// it is the occupant's address in the room ("room@service/nick"), which no account name can be.
inline bool chatSenderIsAccount(const std::string& sender) {
  return sender.find('/') == std::string::npos;
}

}  // namespace sdk
