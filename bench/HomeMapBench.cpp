// What the home tab's dealer map costs as the nearby dealers grow: 1,000 and 10,000 rows
// spread over a square about 110 km a side round the user (the map shows 20 km of it), each
// size in a fresh child process so its memory is its own. Per size: main-thread CPU to take
// the rows in (the page's reset and the map's layout), what the process holds afterwards
// over what it held before (RSS), and the median CPU time of one window frame with them
// (CPU time: on a shared machine wall time is mostly waiting).
// Targets: 10,000 hold at most 100 MB more than 1,000, take at most 10x as long to take in,
// and a frame with them takes at most 16 ms. Prints the figures; exits non-zero when a
// target is missed.
#include "Catalogue/RVMapViewCtr.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"

#include <fmt/format.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kLatitude = 31.23;
constexpr double kLongitude = 121.47;
constexpr double kSpreadDegrees = 1.0;  // about 110 km of latitude
constexpr int kFrames = 15;

struct Figures {
  double takeInMs = 0;
  double heldMb = 0;
  double frameMs = 0;
};

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

double rssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

base::Value dealers(int count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> offset(-kSpreadDegrees / 2, kSpreadDegrees / 2);
  auto rows = base::Value::array();
  for (int i = 0; i < count; ++i) {
    rows.append(base::Value::dictionary({{"latitude", fmt::format("{:.6f}", kLatitude + offset(random))},
                                         {"longtitude", fmt::format("{:.6f}", kLongitude + offset(random))},
                                         {"usertype", i % 7 == 0 ? 3 : 2},
                                         {"disshopname", fmt::format("经销商 {}", i)},
                                         {"userid", std::to_string(10000 + i)}}));
  }
  return rows;
}

Figures measure(int count) {
  base::test::TaskEnvironment env;
  // A fresh home of its own (the child ends without removing it: a temp folder).
  std::string home = (std::filesystem::temp_directory_path() / "velotrix-homemap-XXXXXX").string();
  if (!::mkdtemp(home.data())) { std::abort(); }
  base::Files::setHome(home);
  base::Environment::setLocale("zh_CN");
  base::Environment::setTimeZone("Asia/Shanghai");
  auto window = ui::Window::create();
  window->makeKeyAndVisible();
  auto page = RVMapViewCtr::create(2);
  page->view()->setFrame(ui::Rect(0, 64, 320, 425));
  window->addSubview(page->view());
  env.runUntilIdle();
  page->setLoactionWithLog(fmt::format("{}", kLongitude), fmt::format("{}", kLatitude));
  env.fastForwardBy(1);
  (void)ui::WindowRenderer::render(*window);  // fonts and the empty map's first frame
  auto rows = dealers(count);

  Figures f;
  double before = rssMb();
  double start = threadCpuMs();
  page->resetAnnitations(rows);
  window->layoutIfNeeded();
  f.takeInMs = threadCpuMs() - start;
  env.runUntilIdle();

  std::vector<double> frames;
  for (int i = 0; i < kFrames; ++i) {
    double begin = threadCpuMs();
    auto frame = ui::WindowRenderer::render(*window);
    frames.push_back(threadCpuMs() - begin);
  }
  f.frameMs = median(frames);
  f.heldMb = rssMb() - before;
  return f;
}

// In a child, so each size starts from the same memory.
bool measureApart(int count, Figures& out) {
  int fds[2];
  if (pipe(fds) != 0) { return false; }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Figures f = measure(count);
    ssize_t written = write(fds[1], &f, sizeof f);
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  close(fds[1]);
  ssize_t got = read(fds[0], &out, sizeof out);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  Figures small, large;
  if (!measureApart(1000, small) || !measureApart(10000, large)) {
    std::fprintf(stderr, "a measurement failed\n");
    return 1;
  }
  std::printf("%-8s %12s %10s %10s\n", "dealers", "take in ms", "held MB", "frame ms");
  std::printf("%-8d %12.1f %10.1f %10.2f\n", 1000, small.takeInMs, small.heldMb, small.frameMs);
  std::printf("%-8d %12.1f %10.1f %10.2f\n", 10000, large.takeInMs, large.heldMb, large.frameMs);
  bool ok = true;
  auto check = [&ok](bool met, const std::string& what) {
    std::printf("%s %s\n", met ? "met   " : "MISSED", what.c_str());
    ok = ok && met;
  };
  check(large.heldMb - small.heldMb <= 100,
        fmt::format("10,000 hold {:.1f} MB more than 1,000 (<= 100)", large.heldMb - small.heldMb));
  check(large.takeInMs <= 10 * small.takeInMs,
        fmt::format("taking 10,000 in costs {:.1f}x 1,000 (<= 10)", large.takeInMs / small.takeInMs));
  check(large.frameMs <= 16, fmt::format("a frame with 10,000 takes {:.2f} ms (<= 16)", large.frameMs));
  return ok ? 0 : 1;
}
