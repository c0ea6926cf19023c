/*
 * Runs a program with pipes on its standard input and output, trades lines with it and collects
 * its exit status. Output arrives in arbitrary chunks, so readLine() gathers them in buffer_ and
 * cuts off one line per call. Only wait() reaps the process, and it keeps the result in status_;
 * terminate() and the destructor check that first, so a pid the system may have reused is not
 * signalled.
 */
#include "tests/tools/Child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace tools::test {

namespace {

using Steady = std::chrono::steady_clock;

int millisecondsLeft(Steady::time_point deadline) {
  // Clamped at 0 because poll() takes a negative timeout as no limit.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

Steady::time_point after(double seconds) {
  return Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps our pipe ends out of the child, which would otherwise hold its own input
  // open and never see its end. The copies dup2 makes on 0 and 1 lack the flag and survive.
  if (pipe2(toChild, O_CLOEXEC) != 0) { return; }
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> args;
  for (auto& a : argv) { args.push_back(const_cast<char*>(a.c_str())); }
  args.push_back(nullptr);
  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    // Splits at the first '=', so "A=b=c" becomes A with value "b=c".
    if (eq != std::string::npos) { merged[entry.substr(0, eq)] = entry.substr(eq + 1); }
  }
  for (auto& [k, v] : env) { merged[k] = v; }
  std::vector<std::string> entries;
  for (auto& [k, v] : merged) { entries.push_back(k + "=" + v); }
  // Pointers are taken only once entries is full, since its growth would move the strings.
  std::vector<char*> envp;
  for (auto& e : entries) { envp.push_back(const_cast<char*>(e.c_str())); }
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) { pid_ = -1; }
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  // With our copy of the write end closed, read() reports end of output once the child's side
  // closes.
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  signal(SIGPIPE, SIG_IGN);  // a child that died must fail a write, not end the test
}

Child::~Child() {
  // End of input lets a child that reads until then finish by itself before any signal.
  closeInput();
  if (pid_ > 0 && !status_) {
    if (!wait(5)) { terminate(); }
  }
  if (out_ >= 0) { close(out_); }
}

bool Child::writeLine(const std::string& line) {
  if (in_ < 0) { return false; }
  std::string data = line + "\n";
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(in_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) { continue; }
    if (n <= 0) { return false; }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::string> Child::readLine(double seconds) {
  auto deadline = after(seconds);
  for (;;) {
    // Looked at before polling, so a line already received is returned even when no time is left.
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    if (out_ < 0) { return std::nullopt; }
    pollfd p{out_, POLLIN, 0};
    int ready = poll(&p, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) { continue; }
    if (ready <= 0) { return std::nullopt; }
    char chunk[4096];
    ssize_t n = read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) { continue; }
    if (n <= 0) { return std::nullopt; }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void Child::closeInput() {
  if (in_ >= 0) {
    close(in_);
    in_ = -1;
  }
}

std::optional<int> Child::wait(double seconds) {
  if (status_ || pid_ <= 0) { return status_; }
  auto deadline = after(seconds);
  // The process's descriptor becomes readable when it exits.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Exit code 3 gives 3; death by SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    // Tested after waitpid, so wait(0) still collects a child that has already exited.
    if (Steady::now() >= deadline || pidfd < 0) { break; }
    pollfd p{pidfd, POLLIN, 0};
    poll(&p, 1, millisecondsLeft(deadline));
  }
  if (pidfd >= 0) { close(pidfd); }
  return status_;
}

void Child::terminate() {
  if (pid_ <= 0 || status_) { return; }
  kill(pid_, SIGTERM);
  // A sanitized process checks for leaks as it ends, which takes seconds on a busy machine.
  if (!wait(30)) {
    kill(pid_, SIGKILL);
    wait(3);
  }
}

}  // namespace tools::test
