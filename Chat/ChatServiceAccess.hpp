#pragma once

#include "Platform/sdk/ChatTypes.hpp"

#include <memory>
#include <optional>
#include <string>

namespace sdk {
class ChatClient;
class ChatService;
}  // namespace sdk

/// The app's chat service as the chat screen's parts reach it. Each answers null (or
/// none, or empty) while the app has no chat service. Main thread only.
namespace ChatServiceAccess {

std::shared_ptr<sdk::ChatService> service();
std::shared_ptr<sdk::ChatClient> client();
// The signed-in chat account; read on the main thread, a formatting queue gets a copy.
std::optional<sdk::AccountInfo> account();
std::string userName();

}  // namespace ChatServiceAccess
