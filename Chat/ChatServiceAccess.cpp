/*
 * Walks from the app delegate to its chat service, that service's client and the client's
 * signed-in account, each step built on the one before. A missing link at one step empties the
 * later answers.
 */
#include "Chat/ChatServiceAccess.hpp"

#include "AppCore/AppDelegate.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"

namespace ChatServiceAccess {

std::shared_ptr<sdk::ChatService> service() {
  auto app = AppDelegate::delegate();
  return app ? app->chatService() : nullptr;
}

std::shared_ptr<sdk::ChatClient> client() {
  auto chat = service();
  return chat ? chat->client() : nullptr;
}

std::optional<sdk::AccountInfo> account() {
  auto chat = client();
  return chat ? chat->accountInfo() : std::nullopt;
}

std::string userName() {
  auto signedIn = account();
  return signedIn ? signedIn->username : std::string();
}

}  // namespace ChatServiceAccess
