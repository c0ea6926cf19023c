#include "tools/sandbox/ChatAccounts.hpp"

#include "Platform/crypto/Md5.hpp"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

extern char** environ;

namespace sandbox {

bool createChatAccount(const std::string& usernamehx, const std::string& password) {
  // The app signs in to chat with the same digest it logs in with: upper-case hex MD5.
  return setChatPassword(usernamehx, crypto::md5Hex(password));
}

namespace {

// Starts the chat server's "register" for one account; 0 when it could not start (or
// there is no chat server to register with: then `skipped`).
pid_t startRegister(const std::string& usernamehx, const std::string& digestIn, bool& skipped) {
  skipped = false;
  const char* dir = getenv("VELOTRIX_CHAT_DIR");
  if (!dir || !*dir || usernamehx.empty()) {
    skipped = true;
    return 0;
  }
  // The chat server's tool; a test may name a stand-in.
  const char* tool = getenv("VELOTRIX_CHAT_TOOL");
  auto script = tool && *tool ? std::filesystem::path(tool)
                              : std::filesystem::path(VRQ_SANDBOX_FIXTURES).parent_path().parent_path() /
                                    "chat-server" / "chat-server";
  std::string digest = digestIn;
  for (char& c : digest) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  // No shell: the names go to the script as they are.
  std::vector<std::string> args{script.string(), "register", dir, usernamehx, digest};
  std::vector<char*> argv;
  for (auto& a : args) { argv.push_back(a.data()); }
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) { return 0; }
  return pid;
}

bool succeeded(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) { return false; }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool setChatPassword(const std::string& usernamehx, const std::string& digest) {
  bool skipped = false;
  pid_t pid = startRegister(usernamehx, digest, skipped);
  if (skipped) { return true; }
  return pid != 0 && succeeded(pid);
}

size_t createChatAccounts(const ChatAccountList& accounts, const std::atomic<bool>* stop) {
  // One at a time: the chat server's tool writes one account store, and side by side
  // they only wait for each other.
  size_t refused = 0;
  for (const auto& [name, digest] : accounts) {
    if (stop && *stop) { break; }
    if (!setChatPassword(name, digest)) { ++refused; }
  }
  return refused;
}

}  // namespace sandbox
