#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class MessageModel;

namespace base {
class SerialQueue;
}  // namespace base

namespace sdk {
class ChatConversation;
struct ChatMessage;
}  // namespace sdk

/// Told of each change of the chat screen's rows, on the main thread, once it is made.
class ChatRowsModelDelegate {
 public:
  virtual ~ChatRowsModelDelegate() = default;
  // The newest messages replaced the rows, of which there were `oldCount`.
  virtual void rowsLoaded(size_t oldCount) = 0;
  // Rows from `first` to the end were added.
  virtual void rowsAppended(size_t first) = 0;
  // The messages shown were formatted anew: fresh time rows.
  virtual void rowsReformatted() = 0;
  // `rows` rows of `messages` earlier messages were put in front, after the time row that
  // opened the list went when `firstRowWent`.
  virtual void rowsPrepended(size_t rows, size_t messages, bool firstRowWent) = 0;
  // The row's model or its message's state changed.
  virtual void rowChanged(size_t row) = 0;
  // These rows (ascending, as they were numbered before) went.
  virtual void rowsRemoved(const std::vector<size_t>& rows) = 0;
  // Anything else: every row may have changed.
  virtual void rowsReset() = 0;
};

/// The chat screen's rows: the messages shown, oldest first, with a time row before each
/// one more than a minute from the time row before it. Loading and formatting run on a
/// serial queue of its own, the only place that reads and moves the time tag; the rows
/// change on the main thread only, and each change is told to the delegate.
class ChatRowsModel : public std::enable_shared_from_this<ChatRowsModel> {
 public:
  // A row of the list: a time text or a message.
  using Row = std::variant<std::string, std::shared_ptr<MessageModel>>;
  using Rows = std::vector<Row>;
  using Messages = std::vector<std::shared_ptr<sdk::ChatMessage>>;
  // The display name of a chat user, or none.
  using NickName = std::function<std::optional<std::string>(const std::string& chatter)>;

  static constexpr int kPageSize = 20;
  // Messages further apart than this get a time row between them (milliseconds).
  static constexpr std::int64_t kTimeRowGapMs = 60 * 1000;

  static std::shared_ptr<ChatRowsModel> create(std::weak_ptr<ChatRowsModelDelegate> delegate);

  // A new conversation (or none) forgets the messages; the rows follow at the next load.
  void setConversation(std::shared_ptr<sdk::ChatConversation> conversation);
  const std::shared_ptr<sdk::ChatConversation>& conversation() const { return conversation_; }
  const Messages& messages() const { return messages_; }
  const Rows& rows() const { return rows_; }
  // The queue the rows are formatted on; the screen's other store work goes there too.
  base::SerialQueue& queue() const { return *queue_; }

  // The message row's model; null for a time row or past the end.
  std::shared_ptr<MessageModel> modelAt(size_t row) const;
  // The row of the message with that id from that sender (ids are unique per sender only),
  // and in a room of that occupant (two members may go by one nickname; empty on our own).
  std::optional<size_t> rowOfMessage(const std::string& messageId, const std::string& sender,
                                     const std::string& occupant = {}) const;

  // The newest window (the messages shown plus a page) replaces the rows; `afterLoad`
  // runs after that, also when there was nothing to load.
  void loadNewest(std::function<void()> afterLoad = {});
  // The page before the oldest message shown goes in front; with nothing shown, the newest.
  void loadEarlier();
  // The message is shown at once; its rows follow once formatted.
  void append(const std::shared_ptr<sdk::ChatMessage>& message);
  // The messages shown formatted anew from a cleared time tag.
  void reformat();
  // The row of the message (same id, sender and occupant) of this conversation gets a model made anew, with
  // the nick name `nickName` gives for the sender (else the sender's user name).
  void rebuild(const std::shared_ptr<sdk::ChatMessage>& message, NickName nickName);
  // `change` runs on the shown message of that id from that sender (not at all when none
  // is shown); then every row is shown again.
  void changeMessage(const std::string& messageId, const std::string& sender,
                     const std::function<void(sdk::ChatMessage& shown)>& change);
  // The row (every row) is shown again: its model's state changed in place.
  void refreshRow(size_t row);
  void refreshAll();
  // A message row put in place at once, its model made on the main thread.
  void replaceRow(size_t row, std::shared_ptr<MessageModel> model);
  // Deletes the row's message from the store and its rows, with the time row before it
  // when no other message shares it. Nothing for a time row or the first row.
  void removeRow(size_t row);
  // Deletes every message of the conversation and every row.
  void removeAll();
  // The next formatting starts with a time row.
  void resetTimeTag();

 private:
  explicit ChatRowsModel(std::weak_ptr<ChatRowsModelDelegate> delegate);
  void applyLoaded(Messages loaded, Rows rows);

  std::weak_ptr<ChatRowsModelDelegate> delegate_;
  std::shared_ptr<sdk::ChatConversation> conversation_;
  Messages messages_;
  Rows rows_;
  std::shared_ptr<base::SerialQueue> queue_;
  // The time of the last time row formatted (ms); read and written on the queue only.
  struct TimeTag {
    std::int64_t ms = 0;
  };
  std::shared_ptr<TimeTag> timeTag_ = std::make_shared<TimeTag>();
};
