#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// Creates the chat account of a user the sandbox registers: its "usernamehx", and for
// password the digest of `password` the app logs in with, so the user can chat at once. Only when VELOTRIX_CHAT_DIR
// names the folder of a chat server started by tools/chat-server; otherwise nothing happens. Answers false when the
// server refused the account.
bool createChatAccount(const std::string& usernamehx, const std::string& password);
// As above with the digest itself (what binding receives); an existing account's
// password is replaced, so a changed password keeps chat working.
bool setChatPassword(const std::string& usernamehx, const std::string& digest);
// Chat accounts as ("usernamehx", password digest).
using ChatAccountList = std::vector<std::pair<std::string, std::string>>;
// setChatPassword for each, in order, until `stop` (when given) turns true. Answers how
// many were refused.
size_t createChatAccounts(const ChatAccountList& accounts, const std::atomic<bool>* stop = nullptr);

}  // namespace sandbox
