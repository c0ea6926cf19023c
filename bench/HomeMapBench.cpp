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
// And the whole road: the home tab asks for the nearby dealers, the reply comes over a real
// connection from a fake product server in a process of its own and is parsed, the dealer
// map page and the dealer list both take the rows, the map is drawn, then the list is
// shown and drawn. The dealers lie where the product server finds them, within 30 km of
// the user (about one in seven inside the 20 km the map shows), and, as the worst case,
// all on screen. Its "take in" is the app process's CPU (every thread: the reply is read
// and parsed off the main thread) from the ask to both pages filled and laid out; held and
// peak as above, over what the process held just before the ask.
// Targets: spread, 10,000 hold at most 100 MB more than 1,000, take at most 10x as long
// to take in, and a frame with them takes at most 16 ms; on screen, the first frame with
// 10,000 costs at most 4x the one with 1,000 and they hold at most 15 MB more; the road
// within 30 km, 10,000 hold at most 15 MB more than 1,000 and take at most 10x as long to
// take in (the road on screen is printed, the map's own targets above cover its pins).
// Prints the figures; exits non-zero when a target is missed.
//
// `bench_HomeMapBench --once onscreen|spread|road|roadonscreen COUNT [PNG]` measures one case in this
// process (and writes its last frame to PNG), for instruction counts, heap profiles and
// for looking at it:
//   valgrind --tool=callgrind --toggle-collect='*homeMapFirstFrame*' bench_HomeMapBench --once onscreen 10000
//   heaptrack bench_HomeMapBench --once road 10000
#include "AppCore/AppUtils.hpp"
#include "AppCore/DataUtils.hpp"
#include "AppCore/HttpManager.hpp"
#include "Catalogue/RVHomeCtr.hpp"
#include "Catalogue/RVMapViewCtr.hpp"
#include "Catalogue/RVSellerListViewCtr.hpp"
#include "Platform/base/Environment.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/TaskEnvironment.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/ui/NavigationController.hpp"
#include "Platform/ui/Window.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "tests/support/FakeProductServer.hpp"

#include <fmt/format.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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
constexpr double kNearbyKm = 30;           // how far the product server looks for dealers
constexpr double kKmPerDegree = 111.2;     // of latitude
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

// Every thread of the process.
double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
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

// The nearby dealers as the product server sends them: "data" of a ServerReply, each row
// with every key the home tab's pages read.
// `onScreen`: all inside the map's 20 km, else anywhere within the server's 30 km.
base::Value nearbyReply(int count, const std::string& server, bool onScreen) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> offset(-kOnScreenDegrees / 2, kOnScreenDegrees / 2);
  std::uniform_real_distribution<double> unit(0, 1);
  const char* brands[] = {"大众", "丰田", "本田", "福特", "别克"};
  auto rows = base::Value::array();
  for (int i = 0; i < count; ++i) {
    const std::string id = std::to_string(10000 + i);
    double dx = offset(random);
    double dy = offset(random);
    if (!onScreen) {  // evenly over the disc
      const double km = kNearbyKm * std::sqrt(unit(random));
      const double angle = 2 * M_PI * unit(random);
      dy = km * std::sin(angle) / kKmPerDegree;
      dx = km * std::cos(angle) / (kKmPerDegree * std::cos(kLatitude * M_PI / 180));
    }
    rows.append(base::Value::dictionary(
        {{"usertype", i % 7 == 0 ? 3 : 2},
         {"distributorid", id},
         {"disshopname", fmt::format("上海{}{}号4S店", brands[i % 5], i)},
         {"disaddress", fmt::format("上海市浦东新区张江路{}号", 100 + i)},
         {"disstarrate", fmt::format("{}.{}", 3 + i % 2, i % 10)},
         {"hadpay", 20 + i % 80},
         {"level1url", fmt::format("{}/velotrix-web/static/brand/{}.png", server, i % 5)},
         {"level2", base::Value::array({base::Value::dictionary(
                        {{"level2id", std::to_string(12 + i % 5)}, {"level2name", brands[i % 5]}})})},
         {"latitude", fmt::format("{:.6f}", kLatitude + dy)},
         {"longtitude", fmt::format("{:.6f}", kLongitude + dx)}}));
  }
  return base::Value::dictionary({{"status", 1}, {"msg", "成功"}, {"data", rows}});
}

// A fake product server in a child process (its memory and threads are not the measured
// app's) answering the nearby request with `count` dealers laid out as nearbyReply says; its URL, or "" when it did not
// start. It runs until `stop` is closed.
struct ServerProcess {
  pid_t pid = -1;
  int stop = -1;
  std::string url;
};

ServerProcess startServer(int count, bool onScreen) {
  int ready[2];
  int stop[2];
  if (pipe(ready) != 0 || pipe(stop) != 0) { return {}; }
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    close(stop[1]);
    net::test::FakeProductServer server;
    server.setWakesMainLoop(false);
    server.setReply("/velotrix-web/commons/home/Home.quenx?behavior=getUserAndDis",
                    net::test::ScriptedReply::json(nearbyReply(count, server.baseUrl(), onScreen)));
    const std::string url = server.baseUrl();
    if (write(ready[1], url.data(), url.size()) != static_cast<ssize_t>(url.size())) { _exit(1); }
    close(ready[1]);
    char byte = 0;
    while (read(stop[0], &byte, 1) > 0) {}
    server.stop();
    _exit(0);
  }
  close(ready[1]);
  close(stop[0]);
  ServerProcess process{pid, stop[1], {}};
  char buffer[128];
  ssize_t got = read(ready[0], buffer, sizeof buffer);
  close(ready[0]);
  if (got > 0) { process.url.assign(buffer, static_cast<size_t>(got)); }
  return process;
}

void stopServer(ServerProcess& process) {
  if (process.pid <= 0) { return; }
  close(process.stop);
  int status = 0;
  waitpid(process.pid, &status, 0);
  process.pid = -1;
}

// The whole road on the home tab, against the server at `url`; aborts when the rows never
// arrive.
Figures measureRoad(int count, const std::string& url, const std::string& png = {}) {
  net::HttpTransport::initializeCurl();  // before any thread
  base::test::TaskEnvironment env;
  std::string home = (std::filesystem::temp_directory_path() / "velotrix-homeroad-XXXXXX").string();
  if (!::mkdtemp(home.data())) { std::abort(); }
  base::Files::setHome(home);
  base::Environment::setLocale("zh_CN");
  base::Environment::setTimeZone("Asia/Shanghai");
  DataUtils::setNetworkStatus(true);
  HttpManager::shareManager()->setBaseUrl(HttpManager::baseUrlForServer(url));
  // The own position the list's distances are measured from; no fix, so the home asks
  // only when told to.
  AppUtils::setMyLantitudeDist(fmt::format("{:f}", kLatitude), fmt::format("{:f}", kLongitude));

  auto window = ui::Window::create();
  auto homeTab = RVHomeCtr::create();
  window->setRootViewController(ui::NavigationController::create(homeTab));
  window->makeKeyAndVisible();
  env.runUntilIdle();
  homeTab->sellerMapViewCtr()->setLoactionWithLog(fmt::format("{:f}", kLongitude), fmt::format("{:f}", kLatitude));
  env.fastForwardBy(1);
  (void)ui::WindowRenderer::render(*window);  // fonts and the empty home's first frame

  Figures f;
  double before = rssMb();
  double start = processCpuMs();
  homeTab->reLoadLocationWithLat(fmt::format("{:f}", kLatitude), fmt::format("{:f}", kLongitude));
  const auto& list = *homeTab->sellerListViewCtr();
  if (!env.runUntil([&] { return list.dataArr().size() == static_cast<size_t>(count); }, 60)) { std::abort(); }
  window->layoutIfNeeded();
  f.takeInMs = processCpuMs() - start;
  env.runUntilIdle();
  (void)ui::WindowRenderer::render(*window);
  f.firstFrameMs = processCpuMs() - start;
  homeTab->navRightBtClick();  // the list
  window->layoutIfNeeded();
  env.runUntilIdle();
  auto frame = ui::WindowRenderer::render(*window);
  if (!png.empty() && (!frame || !frame->writePngFile(png))) { std::abort(); }
  f.heldMb = rssMb() - before;
  f.peakMb = peakRssMb() - before;
  return f;
}

// In a child, so each size starts from the same memory.
bool measureRoadApart(int count, bool onScreen, Figures& out) {
  ServerProcess server = startServer(count, onScreen);
  if (server.url.empty()) {
    stopServer(server);
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) { return false; }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Figures f = measureRoad(count, server.url);
    ssize_t written = write(fds[1], &f, sizeof f);
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  close(fds[1]);
  ssize_t got = read(fds[0], &out, sizeof out);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  stopServer(server);
  return got == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    const int count = std::atoi(argv[3]);
    const std::string layout = argv[2];
    const std::string png = argc == 5 ? argv[4] : "";
    Figures f;
    if (layout == "road" || layout == "roadonscreen") {
      ServerProcess server = startServer(count, layout == "roadonscreen");
      if (server.url.empty()) { return 1; }
      f = measureRoad(count, server.url, png);
      stopServer(server);
    } else {
      f = measure(count, layout == "onscreen" ? kOnScreenDegrees : kSpreadDegrees, png);
    }
    std::printf("take in %.1f ms, first frame %.1f ms, held %.1f MB, peak %.1f MB, frame %.2f ms\n", f.takeInMs,
                f.firstFrameMs, f.heldMb, f.peakMb, f.frameMs);
    return 0;
  }
  Figures small, large, smallOn, largeOn, smallRoad, largeRoad, smallRoadOn, largeRoadOn;
  if (!measureApart(1000, kSpreadDegrees, small) || !measureApart(10000, kSpreadDegrees, large) ||
      !measureApart(1000, kOnScreenDegrees, smallOn) || !measureApart(10000, kOnScreenDegrees, largeOn) ||
      !measureRoadApart(1000, false, smallRoad) || !measureRoadApart(10000, false, largeRoad) ||
      !measureRoadApart(1000, true, smallRoadOn) || !measureRoadApart(10000, true, largeRoadOn)) {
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
  row("road", 1000, smallRoad);
  row("road", 10000, largeRoad);
  row("road on", 1000, smallRoadOn);
  row("road on", 10000, largeRoadOn);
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
  check(largeRoad.heldMb - smallRoad.heldMb <= 15,
        fmt::format("road: 10,000 hold {:.1f} MB more than 1,000 (<= 15)", largeRoad.heldMb - smallRoad.heldMb));
  check(largeRoad.takeInMs <= 10 * smallRoad.takeInMs,
        fmt::format("road: taking 10,000 in costs {:.1f}x 1,000 (<= 10)", largeRoad.takeInMs / smallRoad.takeInMs));
  std::printf("road on screen: 10,000 hold %.1f MB more than 1,000, take %.1fx as long to take in\n",
              largeRoadOn.heldMb - smallRoadOn.heldMb, largeRoadOn.takeInMs / smallRoadOn.takeInMs);
  return ok ? 0 : 1;
}
