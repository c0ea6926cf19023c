/*
 * Answers from the held message, with a fallback when there is none, and keeps the text's derived
 * values in step with it.
 */
#include "Chat/MessageModel.hpp"

#include "Chat/ChatLongText.hpp"

#include <utility>

sdk::ChatDeliveryState MessageModel::status() const {
  return message_ ? message_->deliveryState : sdk::ChatDeliveryState::Pending;
}

std::string MessageModel::messageId() const {
  return message_ ? message_->messageId : std::string();
}

const sdk::ChatBody* MessageModel::messageBody() const {
  return message_ ? message_->firstBody() : nullptr;
}

const sdk::ChatBody* MessageModel::chatVoice() const {
  const sdk::ChatBody* body = messageBody();
  return body && body->kind == sdk::ChatBodyKind::Voice ? body : nullptr;
}

void MessageModel::setContent(std::string content) {
  content_ = std::move(content);
  // Must follow the assignment: bubbleContent cuts content_ at this length, so a length from the
  // old text would cut wrongly.
  bubbleLength_ = ChatLongText::bubbleLength(content_);
  rowHeight_.reset();
}
