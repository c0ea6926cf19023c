/*
 * Looks up the signed-in chat account's contacts and sends friend requests through its chat
 * client. Each call fetches the client afresh from the app delegate, so a missing delegate,
 * service or client shows up as an empty name, false or an error. In send, the server's answer and
 * a timer compete to report one result through shared state.
 */
#include "Community/BuddyRequest.hpp"

#include "AppCore/AppDelegate.hpp"
#include "Platform/base/Bundle.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/base/Strings.hpp"
#include "Platform/sdk/ChatClient.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Widgets/AlertUtils.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

std::shared_ptr<sdk::ChatClient> buddyChatClient() {
  auto delegate = AppDelegate::delegate();
  auto service = delegate ? delegate->chatService() : nullptr;
  return service ? service->client() : nullptr;
}

// Only contacts whose user name matches exactly reach pred; when several match, one that pred
// accepts is enough.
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

void send(const std::string& username, const std::string& message, std::function<void(const base::Status&)> told) {
  auto client = buddyChatClient();
  if (!client) { return told(base::Error{sdk::kChatErrorNotLoggedIn, "no chat service"}); }
  struct Outcome {
    std::function<void(const base::Status&)> told;  // emptied once told
    base::CancelHandle wait;
  };
  // Both callbacks below hold this state, so it outlives the call.
  auto outcome = std::make_shared<Outcome>();
  outcome->told = std::move(told);
  const base::Status taken = client->requestBuddy(username, message, [outcome](const base::Status& status) {
    outcome->wait.cancel();
    // Taking told out before calling it lets only the first of answer and timer report. Finding it
    // empty here means the caller has already been told.
    if (auto once = std::exchange(outcome->told, nullptr)) { return once(status); }
    // Shown as sent while the server was away; the user learns it did not go after all.
    if (!status.ok()) { AlertUtils::showHint(base::Bundle::localizedString("friend.sendApplyFail")); }
  });
  // Returning here keeps the timer from being posted, so no ok can follow the error.
  if (!taken.ok()) { return std::exchange(outcome->told, nullptr)(taken); }
  // If the answer came before this line, told is already empty and the timer does nothing.
  outcome->wait = base::RunLoop::main().postDelayed(kSendWaitSeconds, [outcome] {
    if (auto once = std::exchange(outcome->told, nullptr)) { once(base::Ok{}); }
  });
}

}  // namespace BuddyRequest
