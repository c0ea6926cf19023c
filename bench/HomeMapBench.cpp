// What the home tab's dealer map costs as the nearby dealers grow: 1,000 and 10,000 rows,
// each size in a fresh child process so its memory is its own, in two layouts:
// - spread over a square about 110 km a side round the user (the map shows 20 km of it),
//   so most pins are off screen;
// - all on screen, inside the 20 km the map shows, so every pin has a view and is drawn.
// Per case: main-thread CPU to take the rows in (the page's reset and the map's layout),
// to the end of the first frame with them (taking in, the turn's passes, the first
// render), what the process holds afterwards over what it held before (RSS) and the most
// it held meanwhile (peak RSS over the same start), and the
// median CPU time of one later frame (CPU time: on a shared machine wall time is mostly
// waiting).
// Targets: spread, 10,000 hold at most 100 MB more than 1,000, take at most 10x as long
// to take in, and a frame with them takes at most 16 ms; on screen, the first frame with
// 10,000 costs at most 4x the one with 1,000 and they hold at most 15 MB more.
// Prints the figures; exits non-zero when a target is missed.
//
// `bench_HomeMapBench --once onscreen|spread COUNT [PNG]` measures one case in this process
// (and writes its last frame to PNG), for instruction counts and for looking at it:
//   valgrind --tool=callgrind --toggle-collect='*homeMapFirstFrame*' bench_HomeMapBench --once onscreen 10000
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
constexpr double kSpreadDegrees = 1.0;     // about 110 km of latitude
constexpr double kOnScreenDegrees = 0.15;  // inside the 20 km square the map shows
constexpr int kFrames = 15;

struct Figures {
  double takeInMs = 0;
  double firstFrameMs = 0;
  double heldMb = 0;
  double peakMb = 0;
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

// The most the process has held so far.
double peakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

base::Value dealers(int count, double spread) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> offset(-spread / 2, spread / 2);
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

// Taking the rows in and showing them: the page's reset, the turn's layout and display
// passes, the first frame. Apart, so instruction counts can be limited to it.
__attribute__((noinline)) void homeMapFirstFrame(RVMapViewCtr& page, ui::Window& window,
                                                 base::test::TaskEnvironment& env, const base::Value& rows,
                                                 Figures& f) {
  double start = threadCpuMs();
  page.resetAnnitations(rows);
  window.layoutIfNeeded();
  f.takeInMs = threadCpuMs() - start;
  env.runUntilIdle();
  (void)ui::WindowRenderer::render(window);
  f.firstFrameMs = threadCpuMs() - start;
}

// `png`: where the last frame goes as a picture (none when empty).
Figures measure(int count, double spread, const std::string& png = {}) {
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
  auto rows = dealers(count, spread);

  Figures f;
  double before = rssMb();
  homeMapFirstFrame(*page, *window, env, rows, f);

  std::vector<double> frames;
  for (int i = 0; i < kFrames; ++i) {
    double begin = threadCpuMs();
    auto frame = ui::WindowRenderer::render(*window);
    frames.push_back(threadCpuMs() - begin);
  }
  f.frameMs = median(frames);
  if (!png.empty()) {
    auto frame = ui::WindowRenderer::render(*window);
    if (!frame || !frame->writePngFile(png)) { std::abort(); }
  }
  f.heldMb = rssMb() - before;
  f.peakMb = peakRssMb() - before;
  return f;
}

// In a child, so each size starts from the same memory.
bool measureApart(int count, double spread, Figures& out) {
  int fds[2];
  if (pipe(fds) != 0) { return false; }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Figures f = measure(count, spread);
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

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--once") {
    Figures f = measure(std::atoi(argv[3]), std::string(argv[2]) == "onscreen" ? kOnScreenDegrees : kSpreadDegrees,
                        argc == 5 ? argv[4] : "");
    std::printf("take in %.1f ms, first frame %.1f ms, held %.1f MB, peak %.1f MB, frame %.2f ms\n", f.takeInMs,
                f.firstFrameMs, f.heldMb, f.peakMb, f.frameMs);
    return 0;
  }
  Figures small, large, smallOn, largeOn;
  if (!measureApart(1000, kSpreadDegrees, small) || !measureApart(10000, kSpreadDegrees, large) ||
      !measureApart(1000, kOnScreenDegrees, smallOn) || !measureApart(10000, kOnScreenDegrees, largeOn)) {
    std::fprintf(stderr, "a measurement failed\n");
    return 1;
  }
  std::printf("%-10s %-8s %12s %15s %10s %10s %10s\n", "layout", "dealers", "take in ms", "first frame ms", "held MB",
              "peak MB", "frame ms");
  auto row = [](const char* layout, int count, const Figures& f) {
    std::printf("%-10s %-8d %12.1f %15.1f %10.1f %10.1f %10.2f\n", layout, count, f.takeInMs, f.firstFrameMs, f.heldMb,
                f.peakMb, f.frameMs);
  };
  row("spread", 1000, small);
  row("spread", 10000, large);
  row("on screen", 1000, smallOn);
  row("on screen", 10000, largeOn);
  bool ok = true;
  auto check = [&ok](bool met, const std::string& what) {
    std::printf("%s %s\n", met ? "met   " : "MISSED", what.c_str());
    ok = ok && met;
  };
  check(large.heldMb - small.heldMb <= 100,
        fmt::format("spread: 10,000 hold {:.1f} MB more than 1,000 (<= 100)", large.heldMb - small.heldMb));
  check(large.takeInMs <= 10 * small.takeInMs,
        fmt::format("spread: taking 10,000 in costs {:.1f}x 1,000 (<= 10)", large.takeInMs / small.takeInMs));
  check(large.frameMs <= 16, fmt::format("spread: a frame with 10,000 takes {:.2f} ms (<= 16)", large.frameMs));
  check(largeOn.firstFrameMs <= 4 * smallOn.firstFrameMs,
        fmt::format("on screen: the first frame with 10,000 costs {:.1f}x 1,000 (<= 4)",
                    largeOn.firstFrameMs / smallOn.firstFrameMs));
  check(largeOn.heldMb - smallOn.heldMb <= 15,
        fmt::format("on screen: 10,000 hold {:.1f} MB more than 1,000 (<= 15)", largeOn.heldMb - smallOn.heldMb));
  return ok ? 0 : 1;
}
