#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools::test {

/// A program run as a child process with pipes on its standard input and output (its
/// standard error goes where ours does), for the end-to-end tests. Lines are read with
/// a real-time limit, so a child that hangs fails the test instead of stopping it. The
/// destructor ends a child still running (SIGTERM, then SIGKILL) and reaps it.
class Child {
 public:
  // `env` entries are added to (or replace) our environment. Extra descriptors: none.
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool writeLine(const std::string& line);
  // The next line of standard output, without its newline; nullopt at end of output or
  // after `seconds`.
  std::optional<std::string> readLine(double seconds = 30);
  void closeInput();
  // Waits up to `seconds` for the exit; the exit status, or nullopt (still running).
  std::optional<int> wait(double seconds = 30);
  // SIGTERM, then SIGKILL when it has not ended 30 s later.
  void terminate();

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};

}  // namespace tools::test
