// velotrix: runs the app headless on the real clock, in a window (--window) or driven
// through the automation channel (--automation); --help lists the options.
#include "App/AppScenes.hpp"
#include "AppCore/APPManager.hpp"
#include "AppCore/AppDelegate.hpp"
#include "AppCore/HttpManager.hpp"
#include "AppCore/WQLocalManager.hpp"
#include "Platform/base/Files.hpp"
#include "Platform/base/RunLoop.hpp"
#include "Platform/kit/KitTransport.hpp"
#include "Platform/net/HttpTransport.hpp"
#include "Platform/sdk/ChatService.hpp"
#include "Platform/sdk/XmppBackend.hpp"
#include "Platform/ui/Application.hpp"
#include "Platform/ui/Font.hpp"
#include "Widgets/UIViewController+WQFramework.hpp"
#include "tools/velotrix/HostedRun.hpp"
#include "tools/velotrix/LaunchTiming.hpp"
#include "tools/velotrix/StandIns.hpp"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options {
  std::optional<std::string> home;
  std::optional<std::string> server;
  std::optional<int> chatPort;  // the XMPP server on loopback; the in-process hub without it
  geo::Coordinate position = WQLocalManager::kDefaultPosition;
  // A screen the app itself never opens, made the window's root right after launch.
  bool editInfo = false;
  // Multiplies the product server's and the pictures' request time-outs (scripts on a
  // busy machine, where a request on loopback may take longer than a phone would wait).
  double timeoutScale = 1;
  HostedRun hosted;
};

int usage(const char* problem) {
  std::fprintf(stderr, "velotrix: %s (velotrix --help lists the options)\n", problem);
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
    std::string problem;
    if (auto parsed = options.hosted.parse(argc, argv, i, problem); parsed != HostedRun::Parsed::notMine) {
      if (parsed == HostedRun::Parsed::bad) { return usage(problem.c_str()); }
      continue;
    }
    if (i + 1 >= argc) { return usage("missing value"); }
    std::string value = argv[++i];
    if (arg == "--home") {
      options.home = value;
    } else if (arg == "--server") {
      options.server = value;
    } else if (arg == "--chat") {
      const int port = std::atoi(value.c_str());
      if (port <= 0 || port > 65535) { return usage("--chat wants a port"); }
      options.chatPort = port;
    } else if (arg == "--start-screen") {
      if (value != "editInfo") { return usage("--start-screen knows only editInfo"); }
      options.editInfo = true;
    } else if (arg == "--timeout-scale") {
      char* end = nullptr;
      options.timeoutScale = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0' || !(options.timeoutScale > 0 && options.timeoutScale <= 100)) {
        return usage("--timeout-scale wants a factor above 0, at most 100");
      }
    } else if (arg == "--position") {
      auto position = WQLocalManager::parsePosition(value);
      if (!position.ok()) { return usage(position.error().text.c_str()); }
      options.position = position.value();
    } else {
      return usage("unknown option");
    }
  }

  if (options.hosted.help) {
    HostedRun::printHelp();
    return 0;
  }
  if (options.home) { base::Files::setHome(*options.home); }
  if (std::string problem; !options.hosted.mergeDefaults(problem)) { return usage(problem.c_str()); }
  // Screen-sized pictures (a few MB each) come and go with every frame and decode: kept in
  // the heap they are reused, not mapped afresh and faulted in page by page each time.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  // Fonts are set up on another thread while the rest starts; the first text waits for them.
  ui::Font::prepare();
  const std::string server = options.server.value_or(std::string(HttpManager::kDefaultServer));
  HttpManager::shareManager()->setBaseUrl(HttpManager::baseUrlForServer(server));
  if (options.timeoutScale != 1) {
    HttpManager::shareManager()->setTransport(net::HttpTransport::create({.timeoutScale = options.timeoutScale}));
    ui::kit::setDefaultTransportForTesting(net::HttpTransport::create({.timeoutScale = options.timeoutScale}));
  }
  pointReachabilityAt(server);
  WQLocalManager::simulateDevicePosition(options.position);
  // What the phone did at class load: the appearance hooks of every screen, then the storyboards.
  WQFramework::load();
  registerAppScenes();
  // A person or a script answers the payment app, the sharing sheet and the social logins.
  stand_ins::enableScreens(HttpManager::shareManager()->baseUrl());

  // The chat backend over the network, when there is one: its requests are work in flight.
  auto chatBackend = std::make_shared<std::shared_ptr<sdk::ChatBackend>>();
  auto launch = [launchTiming, chatPort = options.chatPort, chatBackend, editInfo = options.editInfo] {
    if (launchTiming) { launch_timing::start(); }
    auto app = ui::Application::sharedApplication();
    auto delegate = AppDelegate::create();
    if (chatPort) {
      sdk::XmppServerConfig chat;
      chat.port = *chatPort;
      *chatBackend = sdk::createXmppBackend(chat);
      delegate->setChatService(
          sdk::ChatService::create(*chatBackend, base::Files::libraryDir() / "appdata" / "chatservice"));
    }
    app->setDelegate(delegate);
    app->launch();
    // After the tasks the launch posted (the first-run guide takes over on the next one).
    if (editInfo) {
      base::RunLoop::main().post([] {
        if (auto appDelegate = AppDelegate::delegate()) { appDelegate->showEditInFor(); }
      });
    }
  };
  // Transfers to the product server, web pages and pictures, payment notices and chat
  // requests keep the app busy until their replies are handled.
  auto busy = [chatBackend] {
    for (const auto& shared : {HttpManager::shareManager()->transport(), ui::kit::defaultTransport()}) {
      auto transport = std::dynamic_pointer_cast<net::HttpTransport>(shared);
      if (transport && transport->pendingCount() > 0) { return true; }
    }
    if (APPManager::shareManager()->paymentService()->isNotifying()) { return true; }
    return *chatBackend && (*chatBackend)->hasWorkInFlight();
  };
  return options.hosted.run(launch, busy);
}
