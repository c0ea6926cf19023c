#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/base/Value.hpp"
#include "Platform/sdk/ChatTypes.hpp"

namespace sdk {

/// One chat message, shared between the service and the screens that show it. The
/// account side only passes messages on; bodies, delivery and read state come with
/// the messaging side.
struct ChatMessage {
  std::string messageId;
  std::string from;            // sender's chat user name
  std::string to;              // receiver's user name, or the group or room id
  std::string conversationId;  // the peer of the conversation it belongs to
  ChatKind kind = ChatKind::Single;
  std::int64_t timestamp = 0;  // milliseconds since 1970
  base::Value ext;             // the app's extension dictionary; missing when none
};

}  // namespace sdk
