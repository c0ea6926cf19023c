#pragma once

#include <memory>
#include <vector>

class ChatRowsModel;

namespace sdk {
struct ChatMessage;
}  // namespace sdk

/// When the chat screen tells senders it read their messages, and marks them read in the
/// store: only while the screen shows (not hidden behind another screen, the app not in the
/// background), only for single chats, and a picture, voice or video only once it is opened.
/// Main thread only.
class ChatReadReceipts {
 public:
  static std::shared_ptr<ChatReadReceipts> create(std::weak_ptr<ChatRowsModel> rows);

  bool isInvisible() const { return isInvisible_; }
  // Shown again, it acknowledges what is due among the messages shown and marks all read.
  void setIsInvisible(bool isInvisible);

  // The acknowledgement rule; `read`: the user opened the medium.
  bool shouldAck(const sdk::ChatMessage& message, bool read) const;
  bool shouldMarkRead() const;
  // Acknowledges each message the rule allows, now.
  void acknowledge(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages, bool read = false);
  // Marks the messages read in the store, on the rows' queue.
  void markRead(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages);
  // What is due among the messages shown, and the whole conversation read.
  void acknowledgeShown();

 private:
  explicit ChatReadReceipts(std::weak_ptr<ChatRowsModel> rows) : rows_(std::move(rows)) {}

  std::weak_ptr<ChatRowsModel> rows_;
  bool isInvisible_ = false;
};
