/*
 * Keeps two parallel lists for the chat screen, the messages and the rows made from them, and
 * reports each change of the rows to a delegate. Loading and formatting are posted to a serial
 * queue with copies or shared pointers of what they need, and the reply applies the result if the
 * model still exists. Because the queue is serial, time tag resets and formatting take effect in
 * the order they were posted. Between a post and its reply the rows may change, so replies work
 * from the current rows and not from remembered positions.
 */
#include "Chat/ChatRowsModel.hpp"

#include "Chat/ChatHistoryPager.hpp"
#include "Chat/ChatServiceAccess.hpp"
#include "Chat/MessageModel.hpp"
#include "Chat/MessageModelManager.hpp"
#include "Platform/base/Clock.hpp"
#include "Platform/base/Object.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/base/TaskAndReply.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatMessage.hpp"

#include <algorithm>
#include <utility>

namespace {

// Carries messages and rows back in one reply, so that both lists are replaced together.
struct LoadedPage {
  ChatRowsModel::Messages messages;
  ChatRowsModel::Rows rows;
};

}  // namespace

std::shared_ptr<ChatRowsModel> ChatRowsModel::create(std::weak_ptr<ChatRowsModelDelegate> delegate) {
  return std::shared_ptr<ChatRowsModel>(new ChatRowsModel(std::move(delegate)));
}

ChatRowsModel::ChatRowsModel(std::weak_ptr<ChatRowsModelDelegate> delegate)
    : delegate_(std::move(delegate)), queue_(base::SerialQueue::create("com.velotrix.chatMessageQueue")) {}

void ChatRowsModel::setConversation(std::shared_ptr<sdk::ChatConversation> conversation) {
  conversation_ = std::move(conversation);
  // With the messages gone, the next loadNewest asks for one page of 20 and not for the old window
  // plus a page.
  messages_.clear();
}

std::shared_ptr<MessageModel> ChatRowsModel::modelAt(size_t row) const {
  if (row >= rows_.size()) { return nullptr; }
  const auto* model = std::get_if<std::shared_ptr<MessageModel>>(&rows_[row]);
  return model ? *model : nullptr;
}

// Scans from the oldest row and answers the first match, skipping time rows. An empty occupant is
// no wildcard: it matches just the messages whose own occupant is empty.
std::optional<size_t> ChatRowsModel::rowOfMessage(const std::string& messageId, const std::string& sender,
                                                  const std::string& occupant) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    auto model = modelAt(i);
    const auto* message = model ? model->message().get() : nullptr;
    if (message && message->messageId == messageId && message->from == sender && message->occupantId == occupant) {
      return i;
    }
  }
  return std::nullopt;
}

void ChatRowsModel::loadNewest(std::function<void()> afterLoad) {
  // The window grows with what is shown: 0 messages ask for 20, 35 ask for 55.
  const int count = static_cast<int>(messages_.size()) + kPageSize;
  base::postTaskAndReply(
      *queue_,
      [conversation = conversation_, count, tag = timeTag_, account = ChatServiceAccess::account()] {
        LoadedPage page;
        if (!conversation) { return page; }
        // The bound is in milliseconds, one past now. If now is 1000000 and the latest message is
        // stamped 1005000, the bound rises from 1000001 to 1005001.
        auto before = static_cast<std::int64_t>(base::Clock::current().wallNow() * 1000 + 1);
        // A peer whose clock runs ahead stamps its messages in our future: they are still
        // the newest, not hidden until our clock catches up.
        if (auto latest = conversation->latestMessage()) { before = std::max(before, latest->timestamp + 1); }
        page.messages = conversation->loadMessages(count, before);
        if (!page.messages.empty()) { page.rows = ChatHistoryPager::format(tag->ms, page.messages, account); }
        return page;
      },
      [weak = weak_from_this(), afterLoad = std::move(afterLoad)](LoadedPage page) {
        auto self = weak.lock();
        if (!self) { return; }
        // An empty page leaves both lists as they are and the delegate is not told, but
        // `afterLoad` still runs.
        if (!page.messages.empty()) { self->applyLoaded(std::move(page.messages), std::move(page.rows)); }
        if (afterLoad) { afterLoad(); }
      });
}

void ChatRowsModel::applyLoaded(Messages loaded, Rows rows) {
  messages_ = std::move(loaded);
  // The delegate needs the count from before the swap, so it is taken ahead of the assignment.
  const size_t oldCount = rows_.size();
  rows_ = std::move(rows);
  if (auto delegate = delegate_.lock()) { delegate->rowsLoaded(oldCount); }
}

void ChatRowsModel::loadEarlier() {
  if (messages_.empty()) {  // nothing shown yet: the newest page, as at the start
    // The reset is queued ahead of the load, so the load formats with a cleared tag.
    resetTimeTag();
    loadNewest();
    return;
  }
  if (!conversation_) { return; }
  base::postTaskAndReply(
      *queue_,
      [conversation = conversation_, oldest = messages_.front(), account = ChatServiceAccess::account()] {
        return ChatHistoryPager::olderPage(*conversation, *oldest, kPageSize, account);
      },
      [weak = weak_from_this()](ChatHistoryPager::Page page) {
        auto self = weak.lock();
        if (!self || page.messages.empty()) { return; }
        // The seam is judged against the old first row, so this has to come before either list
        // changes. The erase must also precede the insert, or it would take the first row of the
        // new page.
        const bool seamGoes = ChatHistoryPager::firstTimeRowGoes(page, self->rows_);
        self->messages_.insert(self->messages_.begin(), page.messages.begin(), page.messages.end());
        if (seamGoes) { self->rows_.erase(self->rows_.begin()); }
        // The rows are copied, not moved, and the page stays whole for the counts reported below.
        self->rows_.insert(self->rows_.begin(), page.rows.begin(), page.rows.end());
        if (auto delegate = self->delegate_.lock()) {
          delegate->rowsPrepended(page.rows.size(), page.messages.size(), seamGoes);
        }
      });
}

void ChatRowsModel::append(const std::shared_ptr<sdk::ChatMessage>& message) {
  if (!message) { return; }
  // The message list runs ahead of the rows until the reply. Appends made in quick succession
  // still get their rows in order, as the queue handles them one by one.
  messages_.push_back(message);
  base::postTaskAndReply(
      *queue_,
      [tag = timeTag_, message, account = ChatServiceAccess::account()] {
        return ChatHistoryPager::format(tag->ms, {message}, account);
      },
      [weak = weak_from_this()](Rows rows) {
        auto self = weak.lock();
        if (!self) { return; }
        // The index is read in the reply, not at the call, as other rows may have come or gone in
        // between.
        const size_t first = self->rows_.size();
        std::move(rows.begin(), rows.end(), std::back_inserter(self->rows_));
        if (auto delegate = self->delegate_.lock()) { delegate->rowsAppended(first); }
      });
}

// Formats on the queue like every other formatting, so the time tag has one owner.
void ChatRowsModel::reformat() {
  base::postTaskAndReply(
      *queue_,
      [tag = timeTag_, messages = messages_, account = ChatServiceAccess::account()] {
        // Clearing the tag in the same task as the formatting leaves no gap for another task to
        // move it.
        tag->ms = 0;
        return ChatHistoryPager::format(tag->ms, messages, account);
      },
      [weak = weak_from_this()](Rows rows) {
        auto self = weak.lock();
        if (!self) { return; }
        self->rows_ = std::move(rows);
        if (auto delegate = self->delegate_.lock()) { delegate->rowsReformatted(); }
      });
}

void ChatRowsModel::rebuild(const std::shared_ptr<sdk::ChatMessage>& message, NickName nickName) {
  if (!message || !conversation_ || message->conversationId != conversation_->peer()) { return; }
  // The row is found again on the main thread: the list may have changed meanwhile.
  base::postTaskAndReply(
      *queue_,
      [message, account = ChatServiceAccess::account()] {
        return MessageModelManager::modelWithMessage(message, account);
      },
      [weak = weak_from_this(), nickName = std::move(nickName), id = message->messageId, sender = message->from,
       occupant = message->occupantId](std::shared_ptr<MessageModel> model) {
        auto self = weak.lock();
        if (!self || !model) { return; }
        auto index = self->rowOfMessage(id, sender, occupant);
        if (!index) { return; }
        // The name comes from the model still in the row, so it must be read before replaceRow.
        // `nickName` may be empty or give nothing; the user name then stands.
        const std::string oldName = self->modelAt(*index)->username();
        std::optional<std::string> nick = nickName ? nickName(oldName) : std::nullopt;
        model->setNickName(nick.value_or(oldName));
        self->replaceRow(*index, std::move(model));
      });
}

void ChatRowsModel::changeMessage(const std::string& messageId, const std::string& sender,
                                  const std::function<void(sdk::ChatMessage& shown)>& change) {
  // No occupant is passed, so a message that has one is not found and `change` does not run.
  auto index = rowOfMessage(messageId, sender);
  if (!index) { return; }
  change(*modelAt(*index)->message());
  refreshAll();
}

void ChatRowsModel::refreshRow(size_t row) {
  if (row >= rows_.size()) { return; }
  if (auto delegate = delegate_.lock()) { delegate->rowChanged(row); }
}

void ChatRowsModel::refreshAll() {
  if (auto delegate = delegate_.lock()) { delegate->rowsReset(); }
}

void ChatRowsModel::replaceRow(size_t row, std::shared_ptr<MessageModel> model) {
  if (row >= rows_.size()) { return; }
  rows_[row] = std::move(model);
  if (auto delegate = delegate_.lock()) { delegate->rowChanged(row); }
}

void ChatRowsModel::removeRow(size_t row) {
  // Refusing row 0 also keeps the `row - 1` lookups below within the list.
  if (row == 0 || row >= rows_.size()) { return; }
  auto model = modelAt(row);
  if (!model || !model->message()) { return; }
  // The three keys are copied because the model's row and its entry in the message list are both
  // about to go.
  const std::string id = model->message()->messageId;
  const std::string sender = model->message()->from;
  const std::string occupant = model->message()->occupantId;  // two members may go by one name
  if (conversation_) { conversation_->deleteMessage(id, sender, occupant); }
  std::erase_if(messages_, [&](const auto& message) {
    return message->messageId == id && message->from == sender && message->occupantId == occupant;
  });
  std::vector<size_t> gone{row};
  // Both neighbours are examined before anything is erased. In [time, A, time, B], removing A at
  // row 1 also takes the time row at 0 and reports {0, 1}; in [time, A, B] the time row stays for
  // B and just {1} is reported.
  const bool timeBefore = std::holds_alternative<std::string>(rows_[row - 1]);
  const bool timeOrEndAfter = row + 1 >= rows_.size() || std::holds_alternative<std::string>(rows_[row + 1]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  if (timeBefore && timeOrEndAfter) {
    // The higher row went first, so `row - 1` still points at the time row.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row - 1));
    gone.insert(gone.begin(), row - 1);
  }
  if (auto delegate = delegate_.lock()) { delegate->rowsRemoved(gone); }
}

void ChatRowsModel::removeAll() {
  if (conversation_) { conversation_->deleteAllMessages(); }
  messages_.clear();
  resetTimeTag();
  rows_.clear();
  refreshAll();
}

void ChatRowsModel::resetTimeTag() {
  // The tag is touched on the queue alone, so this is posted too; formatting queued earlier still
  // sees the old value. The task shares ownership of the tag and can outlive the model.
  queue_->async([tag = timeTag_] { tag->ms = 0; });
}
