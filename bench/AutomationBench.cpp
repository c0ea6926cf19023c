// Figures for the automation channel, measured as a client sees them: velotrix runs as a
// child process on mock time, on the home tab; each request is a JSON line out and one in.
#include "tests/tools/Child.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using Json = nlohmann::json;

class App {
 public:
  static App& shared() {
    static auto* app = new App();  // one app for all the figures; ended with the process
    return *app;
  }

  Json call(Json request) {
    request["id"] = ++id_;
    if (!child_->writeLine(request.dump())) { return Json{{"error", "write"}}; }
    auto line = child_->readLine(60);
    if (!line) { return Json{{"error", "no answer"}}; }
    Json reply = Json::parse(*line, nullptr, false);
    return reply.is_discarded() ? Json{{"error", "not JSON"}} : reply;
  }
  bool ready() const { return ready_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  App() {
    dir_ = std::filesystem::temp_directory_path() / ("velotrix-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "home");
    child_ = std::make_unique<tools::test::Child>(std::vector<std::string>{
        VRQ_VELOTRIX, "--automation", "--mock-time", "--home", (dir_ / "home").string(), "--server", "127.0.0.1:1"});
    // Through the guide to the home tab.
    call({{"command", "idle"}});
    for (int page = 0; page < 4; ++page) { call({{"command", "scroll"}, {"direction", "right"}}); }
    Json start = call({{"command", "find"}, {"using", "id"}, {"value", "start"}});
    call({{"command", "tap"}, {"element", start["value"]["element"]}});
    call({{"command", "advance"}, {"seconds", 1}});
    Json any = call({{"command", "find"}, {"using", "text"}, {"value", "随便逛逛"}});
    call({{"command", "tap"}, {"element", any["value"]["element"]}});
    call({{"command", "advance"}, {"seconds", 1}});
    ready_ = call({{"command", "idle"}}).value("value", false);
  }

  std::filesystem::path dir_;
  std::unique_ptr<tools::test::Child> child_;
  int id_ = 0;
  bool ready_ = false;
};

// find the home tab's bar button, tap it, wait for idle: three round trips.
void BM_FindTapIdleOnHomeTab(benchmark::State& state) {
  auto& app = App::shared();
  if (!app.ready()) {
    state.SkipWithError("the app did not reach the home tab");
    return;
  }
  for (auto _ : state) {
    Json found = app.call({{"command", "find"}, {"using", "class"}, {"value", "TabBarButton"}});  // the first: home
    Json tapped = app.call({{"command", "tap"}, {"element", found["value"]["element"]}});
    Json idle = app.call({{"command", "idle"}});
    if (!tapped.contains("value") || !idle.contains("value")) {
      state.SkipWithError("a request failed");
      break;
    }
  }
}
BENCHMARK(BM_FindTapIdleOnHomeTab)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A PNG of the full screen (640 × 1136 pixels) written to a file.
void BM_ScreenshotFullScreen(benchmark::State& state) {
  auto& app = App::shared();
  if (!app.ready()) {
    state.SkipWithError("the app did not reach the home tab");
    return;
  }
  std::string path = (app.dir() / "shot.png").string();
  for (auto _ : state) {
    Json shot = app.call({{"command", "screenshot"}, {"path", path}});
    if (!shot.contains("value")) {
      state.SkipWithError("the screenshot failed");
      break;
    }
  }
}
BENCHMARK(BM_ScreenshotFullScreen)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
