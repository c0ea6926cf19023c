#include "tools/sandbox/ChatAccounts.hpp"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

extern char** environ;

namespace sandbox {

bool createChatAccount(const std::string& usernamehx, const std::string& password) {
  const char* dir = getenv("VELOTRIX_CHAT_DIR");
  if (!dir || !*dir || usernamehx.empty()) { return true; }
  auto script = std::filesystem::path(VRQ_SANDBOX_FIXTURES).parent_path().parent_path() / "chat-server" / "chat-server";
  // No shell: the names go to the script as they are.
  std::vector<std::string> args{script.string(), "register", dir, usernamehx, password};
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
