// velotrix: runs the app headless on the real clock. With --shot it renders the key
// window to a PNG after the given number of seconds and exits.
//
//   velotrix [--home DIR] [--server URL] [--position LAT,LON] [--shot FILE --after SECONDS]
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "App/AppScenes.hpp"
#include "AppCore/APPManager.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/WQLocalManager.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/WindowRenderer.hpp"
#include "Widgets/UIViewController+WQFramework.hpp"
#include "LaunchTiming.hpp"

namespace {

struct Options {
  std::optional<std::string> home;
  std::optional<std::string> server;
  geo::Coordinate position = WQLocalManager::kDefaultPosition;
  std::optional<std::string> shot;
  double after = 3;
};

int usage(const char* problem) {
  std::fprintf(stderr,
               "velotrix: %s\nusage: velotrix [--home DIR] [--server URL] [--position LAT,LON] "
               "[--shot FILE --after SECONDS]\n",
               problem);
  return 2;
}

// The host and port the reachability watcher probes: the product server's.
void pointReachabilityAt(std::string_view server) {
  std::string_view rest = server;
  int port = 80;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    if (rest.substr(0, scheme) == "https") { port = 443; }
    rest.remove_prefix(scheme + 3);
  }
  rest = rest.substr(0, rest.find('/'));
  std::string host(rest);
  if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = std::string(rest.substr(0, colon));
    port = std::atoi(std::string(rest.substr(colon + 1)).c_str());
  }
  if (!host.empty() && port > 0) { APPManager::shareManager()->setReachabilityTarget(host, port); }
}

}  // namespace

int main(int argc, char** argv) {
  const bool launchTiming = launch_timing::claim(argc, argv);  // bench/LaunchBench
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) { return usage("missing value"); }
    std::string value = argv[++i];
    if (arg == "--home") {
      options.home = value;
    } else if (arg == "--server") {
      options.server = value;
    } else if (arg == "--position") {
      auto position = WQLocalManager::parsePosition(value);
      if (!position.ok()) { return usage(position.error().text.c_str()); }
      options.position = position.value();
    } else if (arg == "--shot") {
      options.shot = value;
    } else if (arg == "--after") {
      char* end = nullptr;
      options.after = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0' || options.after < 0) { return usage("bad --after"); }
    } else {
      return usage("unknown option");
    }
  }

  if (options.home) { base::Files::setHome(*options.home); }
  const std::string server = options.server.value_or(std::string(HttpManager::kDefaultServer));
  HttpManager::shareManager()->setBaseUrl(HttpManager::baseUrlForServer(server));
  pointReachabilityAt(server);
  WQLocalManager::simulateDevicePosition(options.position);
  // What the phone did at class load: the appearance hooks of every screen, then the storyboards.
  WQFramework::load();
  registerAppScenes();

  auto& loop = base::RunLoop::main();
  int status = 0;
  if (options.shot) {
    loop.postDelayed(options.after, [&] {
      auto key = ui::Application::sharedApplication()->keyWindow();
      if (!key || !ui::WindowRenderer::writePng(*key, *options.shot)) {
        std::fprintf(stderr, "velotrix: could not write %s\n", options.shot->c_str());
        status = 1;
      }
      loop.quit();
    });
  }
  if (launchTiming) { launch_timing::start(); }
  auto app = ui::Application::sharedApplication();
  app->setDelegate(AppDelegate::create());
  app->launch();
  loop.run();
  return status;
}
