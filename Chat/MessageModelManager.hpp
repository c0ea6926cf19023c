#pragma once

#include "Chat/MessageModel.hpp"
#include "Platform/sdk/ChatMessage.hpp"
#include "Platform/sdk/ChatTypes.hpp"

#include <memory>
#include <optional>

/// Turns a chat message into its row model: the side it stands on, the sender's avatar
/// and nickname from its MessageExt, and the fields of its first body. No state.
class MessageModelManager {
 public:
  MessageModelManager() = delete;

  // A new model, never null; null `message` gives an empty one. Reads the signed-in
  // account of the app's chat client (none: every message counts as received). A voice
  // message without any extension gets {"isPlayed": NO} stored in the chat store.
  // Main thread.
  static std::shared_ptr<MessageModel> modelWithMessage(const std::shared_ptr<sdk::ChatMessage>& message);
  // The same with the account read by the caller: the form for the chat screen's
  // formatting queue, which reads the account on the main thread first.
  static std::shared_ptr<MessageModel> modelWithMessage(const std::shared_ptr<sdk::ChatMessage>& message,
                                                        const std::optional<sdk::AccountInfo>& account);
};
