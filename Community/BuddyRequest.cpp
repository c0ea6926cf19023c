#include "Community/BuddyRequest.hpp"

#include "AppCore/AppDelegate.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"

#include <algorithm>
#include <memory>

namespace {

std::shared_ptr<sdk::ChatClient> buddyChatClient() {
  auto delegate = AppDelegate::delegate();
  auto service = delegate ? delegate->chatService() : nullptr;
  return service ? service->client() : nullptr;
}

template <class Pred>
bool anyBuddy(const std::string& username, Pred pred) {
  auto client = buddyChatClient();
  if (!client) { return false; }
  const auto contacts = client->contactList();
  return std::any_of(contacts.begin(), contacts.end(),
                     [&](const sdk::ChatBuddy& buddy) { return buddy.username == username && pred(buddy); });
}

}  // namespace

namespace BuddyRequest {

std::string ownChatName() {
  auto client = buddyChatClient();
  auto account = client ? client->accountInfo() : std::nullopt;
  return account ? account->username : std::string();
}

bool didBuddyExist(const std::string& username) {
  return anyBuddy(username, [](const sdk::ChatBuddy& buddy) { return buddy.followState != 0; });
}

bool hasSendBuddyRequest(const std::string& username) {
  return anyBuddy(username,
                  [](const sdk::ChatBuddy& buddy) { return buddy.followState == 0 && buddy.isPendingApproval; });
}

std::string applyMessage(const std::string& greeting) {
  const std::string own = ownChatName();
  if (!greeting.empty()) { return base::stringWithFormat("%@：%@", {own, greeting}); }
  return localizedFormat("friend.somebodyInvite", own);
}

std::string localizedFormat(std::string_view key, const std::string& argument) {
  return base::stringWithFormat(base::Bundle::localizedString(key), {argument});
}

base::Status send(const std::string& username, const std::string& message) {
  auto client = buddyChatClient();
  if (!client) { return base::Error{sdk::kChatErrorNotLoggedIn, "no chat service"}; }
  return client->requestBuddy(username, message);
}

}  // namespace BuddyRequest
