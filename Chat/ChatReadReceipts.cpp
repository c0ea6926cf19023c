/*
 * Decides when a read acknowledgement is due to a sender and passes read marks on to the stored
 * conversation. Acknowledging a given list and acknowledging what is shown both put each message
 * through one rule, which weighs the message, the app state and the visibility flag. The row list
 * is held weakly, so once it is gone the marking calls return without doing anything.
 */
#include "Chat/ChatReadReceipts.hpp"

#include "Chat/ChatRowsModel.hpp"
#include "Chat/ChatServiceAccess.hpp"
#include "Platform/base/Queues.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatConversation.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/ui/Application.hpp"

#include <utility>

namespace {

bool appInBackground() {
  auto app = ui::Application::sharedApplication();
  return app && app->applicationState() == ui::ApplicationState::background;
}

}  // namespace

std::shared_ptr<ChatReadReceipts> ChatReadReceipts::create(std::weak_ptr<ChatRowsModel> rows) {
  return std::shared_ptr<ChatReadReceipts>(new ChatReadReceipts(std::move(rows)));
}

void ChatReadReceipts::setIsInvisible(bool isInvisible) {
  isInvisible_ = isInvisible;
  // The flag must be stored first: shouldAck refuses every message while it still says invisible.
  if (!isInvisible_) { acknowledgeShown(); }
}

// A peer's text in a single chat passes with `read` false, a voice only with `read` true. A
// message without a body is treated like a text.
bool ChatReadReceipts::shouldAck(const sdk::ChatMessage& message, bool read) const {
  if (message.kind != sdk::ChatKind::Single || message.isReadAcked) { return false; }
  if (message.from == ChatServiceAccess::userName() || appInBackground() || isInvisible_) { return false; }
  const sdk::ChatBody* body = message.firstBody();
  if (!body) { return true; }
  switch (body->kind) {
    case sdk::ChatBodyKind::Voice:
    case sdk::ChatBodyKind::Video:
    case sdk::ChatBodyKind::Image:
      return read;
    default:
      return true;
  }
}

bool ChatReadReceipts::shouldMarkRead() const {
  return !appInBackground() && !isInvisible_;
}

void ChatReadReceipts::acknowledge(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages, bool read) {
  auto client = ChatServiceAccess::client();
  if (!client) { return; }
  for (const auto& message : messages) {
    if (message && shouldAck(*message, read)) { client->acknowledgeRead(message); }
  }
}

void ChatReadReceipts::markRead(const std::vector<std::shared_ptr<sdk::ChatMessage>>& messages) {
  auto rows = rows_.lock();
  auto conversation = rows ? rows->conversation() : nullptr;
  if (!conversation) { return; }
  // The task runs after this call returns, so it owns the conversation and a copy of the list.
  rows->queue().async([conversation, messages] {
    for (const auto& message : messages) {
      conversation->markMessageRead(message->messageId, message->from, true, message->occupantId);
    }
  });
}

void ChatReadReceipts::acknowledgeShown() {
  auto rows = rows_.lock();
  if (!rows) { return; }
  const auto shown = rows->messages();  // a copy: nothing may change the list under the loop
  // `read` keeps its default of false, so voices, pictures and videos are passed over here.
  acknowledge(shown);
  if (rows->conversation()) { rows->conversation()->markAllRead(); }
}
