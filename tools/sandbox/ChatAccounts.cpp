#include "tools/sandbox/ChatAccounts.hpp"

#include "Platform/crypto/Md5.hpp"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace sandbox {

bool createChatAccount(const std::string& usernamehx, const std::string& password) {
  // The app signs in to chat with the same digest it logs in with: upper-case hex MD5.
  return setChatPassword(usernamehx, crypto::md5Hex(password));
}

namespace {

std::string upperCased(std::string text) {
  for (char& c : text) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  return text;
}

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
  std::string digest = upperCased(digestIn);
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

// Whether the chat server's tool has registered the account with this password already
// (it notes each one it registers): every sandbox start registers its fixture accounts,
// and each registration starts a whole Prosody.
bool alreadyRegistered(const std::string& usernamehx, const std::string& digest) {
  const char* dir = getenv("VELOTRIX_CHAT_DIR");
  const char* tool = getenv("VELOTRIX_CHAT_TOOL");
  if (!dir || !*dir || (tool && *tool) || usernamehx.empty()) { return false; }
  // The tool notes plain names only (lower-case letters and digits).
  bool plainName = std::all_of(usernamehx.begin(), usernamehx.end(),
                               [](unsigned char c) { return std::islower(c) || std::isdigit(c); });
  if (!plainName) { return false; }
  std::ifstream in(std::filesystem::path(dir) / "registered-accounts" / usernamehx, std::ios::binary);
  std::string noted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.is_open() && !noted.empty() && noted == upperCased(digest);
}

}  // namespace

bool setChatPassword(const std::string& usernamehx, const std::string& digest) {
  if (alreadyRegistered(usernamehx, digest)) { return true; }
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
