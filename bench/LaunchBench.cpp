// Launch figures: process start to the first frame of the first-run guide and to the
// first frame of the main tab bar (the guide's start button pressed as soon as the
// guide is drawn), headless, over fresh homes. Process start is the moment before
// posix_spawn, so exec, dynamic linking and static set-up count. The peer in the same
// run is a trivial exec (/bin/true, spawn to exit); another velotrix build given as the
// second argument runs interleaved with this one (before/after on a busy machine).
// Medians over the runs; run it pinned:
//   taskset -c 3 build-rel/bench_LaunchBench [runs] [other-velotrix]
// Wall time on a shared machine is mostly noise; what launch costs is counted on the
// program stopped at the guide's first frame, over a fresh home each time:
//   valgrind --tool=callgrind velotrix --launch-timing=guide --home DIR   (instructions)
//   perf stat -e page-faults velotrix --launch-timing=guide --home DIR    (page faults)
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs the program, its standard output into `out`; false when it fails.
bool run(const std::vector<std::string>& args, std::string& out) {
  int fds[2];
  if (pipe(fds) != 0) { return false; }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) { argv.push_back(const_cast<char*>(a.c_str())); }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return false;
  }
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) { out.append(buffer, static_cast<size_t>(n)); }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  std::vector<std::pair<std::string, std::string>> programs = {
      {"", (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velotrix").string()}};
  if (argc > 2) { programs.emplace_back("other: ", argv[2]); }
  std::map<std::string, std::vector<double>> ms;
  for (int i = 0; i < runs; ++i) {
    std::string ignored;
    long long t0 = nowNs();
    if (!run({"/bin/true"}, ignored)) { return 1; }
    ms["exec /bin/true (peer)"].push_back(static_cast<double>(nowNs() - t0) / 1e6);
    for (const auto& [label, velotrix] : programs) {
      auto home = std::filesystem::temp_directory_path() / ("velotrix-launch-" + std::to_string(getpid()));
      std::filesystem::remove_all(home);
      std::filesystem::create_directories(home);
      std::string out;
      t0 = nowNs();
      bool ok = run({velotrix, "--launch-timing", "--home", home.string()}, out);
      long long end = nowNs();
      std::filesystem::remove_all(home);
      if (!ok) {
        std::fprintf(stderr, "%s --launch-timing failed:\n%s", velotrix.c_str(), out.c_str());
        return 1;
      }
      std::istringstream lines(out);
      std::string name;
      long long t = 0;
      while (lines >> name >> t) { ms[label + "start -> " + name].push_back(static_cast<double>(t - t0) / 1e6); }
      ms[label + "start -> exit"].push_back(static_cast<double>(end - t0) / 1e6);
    }
  }
  std::printf("%d runs, medians (ms):\n", runs);
  std::printf("  %-31s %8.2f\n", "exec /bin/true (peer)", median(ms["exec /bin/true (peer)"]));
  for (const auto& program : programs) {
    for (const char* step : {"start -> main", "start -> guide", "start -> tab", "start -> exit"}) {
      std::string key = program.first + step;
      std::printf("  %-31s %8.2f\n", key.c_str(), median(ms[key]));
    }
  }
  return 0;
}
