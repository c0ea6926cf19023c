#pragma once

#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"
#include "Platform/ui/Geometry.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

/// The row model of one chat message: which side it stands on, who sent it, and the
/// fields of its first body that the cells and bubbles draw. Built by
/// MessageModelManager::modelWithMessage; the chat screen keeps one per message row.
/// Everything is a copy taken when the model was built except status() and
/// messageId(), which always answer the live message, and messageBody()/chatVoice(),
/// which point into it. Made on the main thread or the chat screen's formatting queue,
/// then used on the main thread only.
class MessageModel {
 public:
  // type() of a message without bodies: the cells give such a row no bubble.
  static constexpr sdk::ChatBodyKind kNoBody = static_cast<sdk::ChatBodyKind>(0);

  static std::shared_ptr<MessageModel> create() { return std::shared_ptr<MessageModel>(new MessageModel()); }

  // Kind of the first body; kNoBody without one.
  sdk::ChatBodyKind type() const { return type_; }
  void setType(sdk::ChatBodyKind type) {
    type_ = type;
    rowHeight_.reset();
  }
  // The delivery state and id of message(), asked each time (Pending / "" without one).
  sdk::ChatDeliveryState status() const;
  std::string messageId() const;

  // Sent by the signed-in chat account: drawn on the right.
  bool isSender() const { return isSender_; }
  void setIsSender(bool isSender) {
    isSender_ = isSender;
    rowHeight_.reset();
  }
  bool isRead() const { return isRead_; }
  void setIsRead(bool isRead) { isRead_ = isRead; }
  sdk::ChatKind messageType() const { return messageType_; }
  void setMessageType(sdk::ChatKind messageType) {
    messageType_ = messageType;
    rowHeight_.reset();
  }

  // The sender's avatar address and nickname from the message's extension; nothing
  // when the extension has none (or an empty text). The chat screen may replace the name.
  const std::optional<std::string>& headImageURL() const { return headImageURL_; }
  void setHeadImageURL(std::optional<std::string> url) { headImageURL_ = std::move(url); }
  const std::optional<std::string>& nickName() const { return nickName_; }
  void setNickName(std::optional<std::string> nickName) { nickName_ = std::move(nickName); }
  // The sender's chat user name (the group sender name in groups and rooms).
  const std::string& username() const { return username_; }
  void setUsername(std::string username) { username_ = std::move(username); }

  // Text: the text with the emoticon codes turned into faces.
  const std::string& content() const { return content_; }
  void setContent(std::string content);
  // Text: what the bubble shows of content(): all of it, or when it is too long for a
  // bubble (isCut) its first part (ChatLongText), the whole being read on the full-text screen.
  std::string_view bubbleContent() const { return std::string_view(content_).substr(0, bubbleLength_); }
  bool isCut() const { return bubbleLength_ < content_.size(); }

  // Images and videos: the picture's size in points; videos repeat it as thumbnailSize.
  ui::Size size() const { return size_; }
  void setSize(ui::Size size) {
    size_ = size;
    rowHeight_.reset();
  }
  ui::Size thumbnailSize() const { return thumbnailSize_; }
  void setThumbnailSize(ui::Size size) { thumbnailSize_ = size; }
  // Received images: the full image on the chat service.
  const std::optional<std::string>& imageRemoteURL() const { return imageRemoteURL_; }
  void setImageRemoteURL(std::optional<std::string> url) { imageRemoteURL_ = std::move(url); }
  // Never filled.
  const std::optional<std::string>& thumbnailRemoteURL() const { return thumbnailRemoteURL_; }
  void setThumbnailRemoteURL(std::optional<std::string> url) { thumbnailRemoteURL_ = std::move(url); }
  // Where the pictures are, never their pixels: the bubble decodes the one it shows at
  // its own size while it shows (a chat of many pictures would otherwise keep them all).
  // Sent images and videos: the thumbnail file; empty when none.
  const std::string& imagePath() const { return imagePath_; }
  void setImagePath(std::string path) { imagePath_ = std::move(path); }
  // Images and videos: the body's thumbnail file; empty when it is missing.
  const std::string& thumbnailImagePath() const { return thumbnailImagePath_; }
  void setThumbnailImagePath(std::string path) { thumbnailImagePath_ = std::move(path); }
  // Images and voices: the body's local file; videos: the thumbnail file, not the movie.
  const std::string& localPath() const { return localPath_; }
  void setLocalPath(std::string path) { localPath_ = std::move(path); }
  // Voices: the body's remote address.
  const std::string& remotePath() const { return remotePath_; }
  void setRemotePath(std::string path) { remotePath_ = std::move(path); }

  // Voices: duration in whole seconds.
  std::int64_t time() const { return time_; }
  void setTime(std::int64_t seconds) { time_ = seconds; }
  // Voices: the message's voice body (its local path changes once the file is fetched);
  // null for other kinds.
  const sdk::ChatBody* chatVoice() const;
  bool isPlaying() const { return isPlaying_; }
  void setIsPlaying(bool playing) { isPlaying_ = playing; }
  // Voices: played once; kept in the message's stored extension ("isPlayed").
  bool isPlayed() const { return isPlayed_; }
  void setIsPlayed(bool played) { isPlayed_ = played; }

  // Locations.
  const std::string& address() const { return address_; }
  void setAddress(std::string address) { address_ = std::move(address); }
  double latitude() const { return latitude_; }
  void setLatitude(double latitude) { latitude_ = latitude; }
  double longitude() const { return longitude_; }
  void setLongitude(double longitude) { longitude_ = longitude; }

  // The first body of message() (null without one) and the message itself.
  const sdk::ChatBody* messageBody() const;
  const std::shared_ptr<sdk::ChatMessage>& message() const { return message_; }
  void setMessage(std::shared_ptr<sdk::ChatMessage> message) { message_ = std::move(message); }

  // The list row's height, kept by the cell that measures it: it follows from the values
  // above, and a setter of one that changes it forgets it.
  const std::optional<double>& rowHeight() const { return rowHeight_; }
  void setRowHeight(double height) { rowHeight_ = height; }

 private:
  MessageModel() = default;

  sdk::ChatBodyKind type_ = kNoBody;
  bool isSender_ = false;
  bool isRead_ = false;
  sdk::ChatKind messageType_ = sdk::ChatKind::Single;
  std::optional<std::string> headImageURL_;
  std::optional<std::string> nickName_;
  std::string username_;
  std::string content_;
  size_t bubbleLength_ = 0;
  ui::Size size_;
  ui::Size thumbnailSize_;
  std::optional<std::string> imageRemoteURL_;
  std::optional<std::string> thumbnailRemoteURL_;
  std::string imagePath_;
  std::string thumbnailImagePath_;
  std::string localPath_;
  std::string remotePath_;
  std::int64_t time_ = 0;
  bool isPlaying_ = false;
  bool isPlayed_ = false;
  std::string address_;
  double latitude_ = 0;
  double longitude_ = 0;
  std::shared_ptr<sdk::ChatMessage> message_;
  std::optional<double> rowHeight_;
};
