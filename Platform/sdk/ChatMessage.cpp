/*
 * Builds chat message bodies and whole messages, and turns bodies into base::Value dictionaries
 * and back. One dictionary layout serves both the store and the wire: toValue drops this device's
 * paths, states and quality for the wire, and fromValue reads either form, giving absent keys
 * their defaults. An outgoing message begins in create, which draws its id from newChatMessageId;
 * saveExtras works later, once the message's weak store pointer has been set.
 */
#include "Platform/sdk/ChatMessage.hpp"

#include "Platform/base/Clock.hpp"
#include "Platform/sdk/ChatStore.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <random>

namespace sdk {

namespace {

// The range is checked before the cast, so a stored 4 or -1 gives the fallback instead of an
// AttachmentState with no meaning.
AttachmentState chatAttachmentStateFrom(const base::Value& value, AttachmentState fallback) {
  if (!value.isNumber()) { return fallback; }
  auto state = value.integerValue();
  return state >= 0 && state <= 3 ? static_cast<AttachmentState>(state) : fallback;
}

ChatSize chatSizeFrom(const base::Value& value) {
  return ChatSize{value["w"].doubleValue(), value["h"].doubleValue()};
}

base::Value chatSizeValue(const ChatSize& size) {
  return base::Value::dictionary({{"w", size.width}, {"h", size.height}});
}

}  // namespace

ChatBody ChatBody::textBody(std::string text) {
  ChatBody body;
  body.kind = ChatBodyKind::Text;
  body.text = std::move(text);
  return body;
}

ChatBody ChatBody::imageBody(std::string path, std::string displayName, double compressionQuality) {
  ChatBody body;
  body.kind = ChatBodyKind::Image;
  body.localPath = std::move(path);
  body.displayName = std::move(displayName);
  body.compressionQuality = compressionQuality;
  body.attachmentState = AttachmentState::Done;  // our own file
  body.thumbnailState = AttachmentState::Done;
  // The full picture doubles as its own thumbnail. Copied from the body, since `path` has already
  // been moved from.
  body.thumbnailPath = body.localPath;
  return body;
}

ChatBody ChatBody::videoBody(std::string path, std::string displayName, std::string thumbnailPath, int duration) {
  ChatBody body;
  body.kind = ChatBodyKind::Video;
  body.localPath = std::move(path);
  body.displayName = std::move(displayName);
  body.thumbnailPath = std::move(thumbnailPath);
  body.duration = duration;
  body.attachmentState = AttachmentState::Done;
  body.thumbnailState = AttachmentState::Done;
  return body;
}

ChatBody ChatBody::voiceBody(std::string path, std::string displayName, int duration) {
  ChatBody body;
  body.kind = ChatBodyKind::Voice;
  body.localPath = std::move(path);
  body.displayName = std::move(displayName);
  body.duration = duration;
  body.attachmentState = AttachmentState::Done;
  return body;
}

ChatBody ChatBody::locationBody(double latitude, double longitude, std::string address) {
  ChatBody body;
  body.kind = ChatBodyKind::Location;
  body.latitude = latitude;
  body.longitude = longitude;
  body.address = std::move(address);
  return body;
}

ChatBody ChatBody::commandBody(std::string action) {
  ChatBody body;
  body.kind = ChatBodyKind::Command;
  // The action shares the text field and so the "text" key; only the kind tells a command from a
  // text.
  body.text = std::move(action);
  return body;
}

// Empty strings and zero sizes, lengths and durations are left out, and fromValue reads a missing
// key back as the same empty value.
base::Value ChatBody::toValue(bool forWire) const {
  auto v = base::Value::dictionary({{"kind", static_cast<int>(kind)}});
  auto put = [&](const char* key, const std::string& text) {
    if (!text.empty()) { v.set(key, text); }
  };
  put("text", text);
  put("name", displayName);
  put("remote", remotePath);
  put("thumbRemote", thumbnailRemotePath);
  put("address", address);
  // Zero is a valid coordinate, so the kind decides here, not the value: a place on the equator
  // still gets its "lat" of 0.
  if (kind == ChatBodyKind::Location) {
    v.set("lat", latitude);
    v.set("lng", longitude);
  }
  // One positive side is enough: 120 by 0 is written with both sides, 0 by 0 not at all.
  if (size.width > 0 || size.height > 0) { v.set("size", chatSizeValue(size)); }
  if (thumbnailSize.width > 0 || thumbnailSize.height > 0) { v.set("thumbSize", chatSizeValue(thumbnailSize)); }
  if (fileLength > 0) { v.set("length", static_cast<long long>(fileLength)); }
  if (duration > 0) { v.set("duration", duration); }
  if (!forWire) {
    put("local", localPath);
    put("thumb", thumbnailPath);
    v.set("state", static_cast<int>(attachmentState));
    v.set("thumbState", static_cast<int>(thumbnailState));
    if (compressionQuality > 0) { v.set("quality", compressionQuality); }
  }
  return v;
}

ChatBody ChatBody::fromValue(const base::Value& v) {
  ChatBody body;
  auto kind = v["kind"].isNumber() ? v["kind"].integerValue() : 1;
  // Checked before the cast: a kind of 0 or 7 becomes Text.
  body.kind = kind >= 1 && kind <= 6 ? static_cast<ChatBodyKind>(kind) : ChatBodyKind::Text;
  auto text = [&](const char* key) { return v[key].isText() ? v[key].text() : std::string(); };
  body.text = text("text");
  body.displayName = text("name");
  body.remotePath = text("remote");
  body.thumbnailRemotePath = text("thumbRemote");
  body.address = text("address");
  body.localPath = text("local");
  body.thumbnailPath = text("thumb");
  body.latitude = v["lat"].doubleValue();
  body.longitude = v["lng"].doubleValue();
  body.size = chatSizeFrom(v["size"]);
  body.thumbnailSize = chatSizeFrom(v["thumbSize"]);
  // A negative length or duration reads as 0, the value toValue leaves out.
  body.fileLength = std::max<std::int64_t>(0, v["length"].integerValue());
  body.duration = std::max(0, v["duration"].intValue());
  body.compressionQuality = v["quality"].doubleValue();
  // The wire form carries no states, so a received body starts Pending even though the sender's
  // own copy was Done.
  body.attachmentState = chatAttachmentStateFrom(v["state"], AttachmentState::Pending);
  body.thumbnailState = chatAttachmentStateFrom(v["thumbState"], AttachmentState::Pending);
  return body;
}

// Joins three hexadecimal parts: a random seed per process, the time in microseconds and a
// counter. The counter separates ids made within one microsecond, the seed those of different
// processes; being atomic, it can be raised from several threads.
std::string newChatMessageId() {
  static std::atomic<std::uint64_t> counter{0};
  // Drawn once, at the first call; a static local's initialisation makes concurrent first callers
  // wait for it.
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }();
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  return fmt::format("{:x}-{:x}-{:x}", seed & 0xffffffffffffULL, static_cast<std::uint64_t>(micros), ++counter);
}

std::shared_ptr<ChatMessage> ChatMessage::create(std::string to, ChatKind kind, std::vector<ChatBody> bodies,
                                                 base::Value ext) {
  auto message = std::make_shared<ChatMessage>();
  message->messageId = newChatMessageId();
  message->to = to;
  // `to` is copied on the line above and moved only here; the other way round, the receiver would
  // be lost.
  message->conversationId = std::move(to);
  message->kind = kind;
  // Seconds become whole milliseconds and the cast drops the rest: 12.3456 gives 12345.
  message->timestamp = static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000.0);
  message->bodies = std::move(bodies);
  message->ext = std::move(ext);
  message->isRead = true;  // our own
  return message;
}

// Locking keeps the store alive during the write; a store gone or never set answers false. The
// message is found by key(), which includes `from`, a field create leaves empty, so sender and
// conversation must match the stored ones.
bool ChatMessage::saveExtras() const {
  auto kept = store.lock();
  return kept && kept->updateExt(key(), ext);
}

}  // namespace sdk
