#include "tools/sandbox/ChatAccounts.hpp"

#include "Platform/crypto/Md5.hpp"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <vector>

extern char** environ;

namespace sandbox {

bool createChatAccount(const std::string& usernamehx, const std::string& password) {
  // The app signs in to chat with the same digest it logs in with: upper-case hex MD5.
  return setChatPassword(usernamehx, crypto::md5Hex(password));
}

bool setChatPassword(const std::string& usernamehx, const std::string& digestIn) {
  const char* dir = getenv("VELOTRIX_CHAT_DIR");
  if (!dir || !*dir || usernamehx.empty()) { return true; }
  auto script = std::filesystem::path(VRQ_SANDBOX_FIXTURES).parent_path().parent_path() / "chat-server" / "chat-server";
  std::string digest = digestIn;
  for (char& c : digest) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  // No shell: the names go to the script as they are.
  std::vector<std::string> args{script.string(), "register", dir, usernamehx, digest};
  std::vector<char*> argv;
  for (auto& a : args) { argv.push_back(a.data()); }
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) { return false; }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) { return false; }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace sandbox
