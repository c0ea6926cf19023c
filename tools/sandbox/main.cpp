// velotrix-sandbox: the local product server for running and testing the app.
//
//   velotrix-sandbox [--port N] [--db FILE [--reset]] [--fixtures DIR] [--quiet]
//
// Prints the port it listens on as the first line of standard output, then serves until
// SIGINT or SIGTERM. The data of --db FILE is kept across runs (--reset starts it afresh
// from the fixtures); without it the data lives in a file removed at the end.
#include "tools/sandbox/Server.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

int usage(const char* problem) {
  std::fprintf(stderr,
               "velotrix-sandbox: %s\nusage: velotrix-sandbox [--port N] [--db FILE [--reset]] [--fixtures DIR] "
               "[--quiet]\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sandbox::Server::Options options;
  options.fixtures = VRQ_SANDBOX_FIXTURES;
  bool quiet = false;
  std::string db;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help") {
      usage("the local product server");
      return 0;
    }
    if (arg == "--quiet") {
      quiet = true;
      continue;
    }
    if (arg == "--reset") {
      options.reset = true;
      continue;
    }
    if (i + 1 >= argc) { return usage("missing value"); }
    std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      long port = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || port < 0 || port > 65535) { return usage("bad --port"); }
      options.port = static_cast<int>(port);
    } else if (arg == "--db") {
      db = value;
    } else if (arg == "--fixtures") {
      options.fixtures = value;
    } else {
      return usage("unknown option");
    }
  }
  const bool temporary = db.empty();
  if (temporary) {
    db = (std::filesystem::temp_directory_path() / ("velotrix-sandbox-" + std::to_string(getpid()) + ".sqlite"))
             .string();
    options.reset = true;  // a file left by an earlier process of the same id is no data of ours
  }
  options.database = db;
  if (quiet) {
    options.log = [](const std::string&) {};
  }

  // The signals are taken by sigwait below, not by a handler, in every thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  auto server = sandbox::Server::start(options);
  if (!server.ok()) {
    std::fprintf(stderr, "velotrix-sandbox: %s\n", server.error().text.c_str());
    return 1;
  }
  std::printf("%d\n", server.value()->port());
  std::fflush(stdout);
  if (!quiet) {
    std::fprintf(stderr, "sandbox: listening on %s (data in %s)\n", server.value()->baseUrl().c_str(), db.c_str());
  }
  int received = 0;
  sigwait(&signals, &received);
  server.value()->stop();
  if (temporary) {
    server.value().reset();  // closes the file first
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) { std::filesystem::remove(db + suffix, ignored); }
  }
  return 0;
}
